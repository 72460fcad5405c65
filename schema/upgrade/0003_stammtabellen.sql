-- Master tables of the master-data window (modules 800-990) that had none yet.
-- The same tables are in the numbered files of their subsystems; no rows here (see README).

-- 030_sales.sql
CREATE GENERATOR gen_stichwort_nr;
CREATE GENERATOR gen_dokgruppe_nr;
CREATE GENERATOR gen_doktyp_nr;
CREATE GENERATOR gen_dokzuordnung_nr;

-- Key words of sales (module 811).
CREATE TABLE t_stichwort (
  nr INTEGER NOT NULL,
  stichwort VARCHAR(60),
  bezeichnung VARCHAR(60),
  wurde_modifiziert d_Boolean DEFAULT 1,
  letzte_aenderung_am TIMESTAMP,
  letzte_aenderung_vom VARCHAR(31),
  CONSTRAINT pk_stichwort PRIMARY KEY (nr)
);
CREATE INDEX ix_stichwort_stichwort ON t_stichwort (stichwort);

-- Document groups (t_dokus.dokgruppe, module 951).
CREATE TABLE t_dokgruppe (
  nr INTEGER NOT NULL,
  dokgruppename VARCHAR(60),
  wurde_modifiziert d_Boolean DEFAULT 1,
  letzte_aenderung_am TIMESTAMP,
  letzte_aenderung_vom VARCHAR(31),
  CONSTRAINT pk_dokgruppe PRIMARY KEY (nr)
);

-- Document types (t_dokus.doktyp; 1 = article document, module 952).
CREATE TABLE t_doktyp (
  nr INTEGER NOT NULL,
  doktypname VARCHAR(60),
  wurde_modifiziert d_Boolean DEFAULT 1,
  letzte_aenderung_am TIMESTAMP,
  letzte_aenderung_vom VARCHAR(31),
  CONSTRAINT pk_doktyp PRIMARY KEY (nr)
);

-- Which document groups and types an employee group keeps (module 954).
CREATE TABLE t_dokzuordnung (
  nr INTEGER NOT NULL,
  dokgruppe INTEGER,
  doktyp INTEGER,
  magruppe INTEGER,
  pflicht d_Boolean DEFAULT 0,
  bemerkung VARCHAR(200),
  wurde_modifiziert d_Boolean DEFAULT 1,
  letzte_aenderung_am TIMESTAMP,
  letzte_aenderung_vom VARCHAR(31),
  CONSTRAINT pk_dokzuordnung PRIMARY KEY (nr)
);
CREATE INDEX ix_dokzuordnung_magruppe ON t_dokzuordnung (magruppe);

SET TERM ^ ;
CREATE TRIGGER t_stichwort_bi0 FOR t_stichwort ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.nr IS NULL) THEN NEW.nr = GEN_ID(gen_stichwort_nr, 1);
END^

CREATE TRIGGER t_stichwort_biu9 FOR t_stichwort ACTIVE BEFORE INSERT OR UPDATE POSITION 9 AS
BEGIN
  NEW.letzte_aenderung_am = CURRENT_TIMESTAMP;
  NEW.letzte_aenderung_vom = CURRENT_USER;
  IF (INSERTING) THEN
  BEGIN
    IF (NEW.wurde_modifiziert IS NULL) THEN NEW.wurde_modifiziert = 1;
  END
  ELSE IF (NEW.wurde_modifiziert IS NOT DISTINCT FROM OLD.wurde_modifiziert) THEN
    NEW.wurde_modifiziert = 1;
END^

CREATE TRIGGER t_dokgruppe_bi0 FOR t_dokgruppe ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.nr IS NULL) THEN NEW.nr = GEN_ID(gen_dokgruppe_nr, 1);
END^

CREATE TRIGGER t_dokgruppe_biu9 FOR t_dokgruppe ACTIVE BEFORE INSERT OR UPDATE POSITION 9 AS
BEGIN
  NEW.letzte_aenderung_am = CURRENT_TIMESTAMP;
  NEW.letzte_aenderung_vom = CURRENT_USER;
  IF (INSERTING) THEN
  BEGIN
    IF (NEW.wurde_modifiziert IS NULL) THEN NEW.wurde_modifiziert = 1;
  END
  ELSE IF (NEW.wurde_modifiziert IS NOT DISTINCT FROM OLD.wurde_modifiziert) THEN
    NEW.wurde_modifiziert = 1;
END^

CREATE TRIGGER t_doktyp_bi0 FOR t_doktyp ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.nr IS NULL) THEN NEW.nr = GEN_ID(gen_doktyp_nr, 1);
END^

CREATE TRIGGER t_doktyp_biu9 FOR t_doktyp ACTIVE BEFORE INSERT OR UPDATE POSITION 9 AS
BEGIN
  NEW.letzte_aenderung_am = CURRENT_TIMESTAMP;
  NEW.letzte_aenderung_vom = CURRENT_USER;
  IF (INSERTING) THEN
  BEGIN
    IF (NEW.wurde_modifiziert IS NULL) THEN NEW.wurde_modifiziert = 1;
  END
  ELSE IF (NEW.wurde_modifiziert IS NOT DISTINCT FROM OLD.wurde_modifiziert) THEN
    NEW.wurde_modifiziert = 1;
END^

CREATE TRIGGER t_dokzuordnung_bi0 FOR t_dokzuordnung ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.nr IS NULL) THEN NEW.nr = GEN_ID(gen_dokzuordnung_nr, 1);
END^

CREATE TRIGGER t_dokzuordnung_biu9 FOR t_dokzuordnung ACTIVE BEFORE INSERT OR UPDATE POSITION 9 AS
BEGIN
  NEW.letzte_aenderung_am = CURRENT_TIMESTAMP;
  NEW.letzte_aenderung_vom = CURRENT_USER;
  IF (INSERTING) THEN
  BEGIN
    IF (NEW.wurde_modifiziert IS NULL) THEN NEW.wurde_modifiziert = 1;
  END
  ELSE IF (NEW.wurde_modifiziert IS NOT DISTINCT FROM OLD.wurde_modifiziert) THEN
    NEW.wurde_modifiziert = 1;
END^

SET TERM ; ^

-- 040_shipping.sql
CREATE GENERATOR gen_wa_zuordnung_nr;

-- Goods-tag and packaging-label reports per customer article: form_typ "L" goods tag,
-- "P" packaging label; wa_typ lists t_wa_report numbers separated by blanks or commas (module 819).
CREATE TABLE t_wa_zuordnung (
  nr INTEGER NOT NULL,
  sonpr_nr INTEGER,
  form_typ CHAR(1),
  wa_typ VARCHAR(60),
  bemerkung VARCHAR(200),
  wurde_modifiziert d_Boolean DEFAULT 1,
  letzte_aenderung_am TIMESTAMP,
  letzte_aenderung_vom VARCHAR(31),
  CONSTRAINT pk_wa_zuordnung PRIMARY KEY (nr)
);
CREATE INDEX ix_wa_zuordnung_1 ON t_wa_zuordnung (sonpr_nr, form_typ);

SET TERM ^ ;
CREATE TRIGGER t_wa_zuordnung_bi0 FOR t_wa_zuordnung ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.nr IS NULL) THEN NEW.nr = GEN_ID(gen_wa_zuordnung_nr, 1);
END^

CREATE TRIGGER t_wa_zuordnung_biu9 FOR t_wa_zuordnung ACTIVE BEFORE INSERT OR UPDATE POSITION 9 AS
BEGIN
  NEW.letzte_aenderung_am = CURRENT_TIMESTAMP;
  NEW.letzte_aenderung_vom = CURRENT_USER;
  IF (INSERTING) THEN
  BEGIN
    IF (NEW.wurde_modifiziert IS NULL) THEN NEW.wurde_modifiziert = 1;
  END
  ELSE IF (NEW.wurde_modifiziert IS NOT DISTINCT FROM OLD.wurde_modifiziert) THEN
    NEW.wurde_modifiziert = 1;
END^

SET TERM ; ^

-- 050_invoicing.sql
CREATE GENERATOR gen_provision_nr;
CREATE GENERATOR gen_fibu_summen_nr;

-- Commission rates per representative, optionally per customer or article group (module 828).
CREATE TABLE t_provision (
  nr INTEGER NOT NULL,
  vertreter INTEGER,
  kdnr INTEGER,
  artikelnr INTEGER,
  prov_satz NUMERIC(15,2),
  gueltig_von d_date,
  gueltig_bis d_date,
  bezeichnung VARCHAR(60),
  wurde_modifiziert d_Boolean DEFAULT 1,
  letzte_aenderung_am TIMESTAMP,
  letzte_aenderung_vom VARCHAR(31),
  CONSTRAINT pk_provision PRIMARY KEY (nr)
);
CREATE INDEX ix_provision_vertreter ON t_provision (vertreter);

-- Monthly totals per account and plant for the accounting checks (module 870).
CREATE TABLE t_fibu_summen (
  nr INTEGER NOT NULL,
  jahr INTEGER,
  monat INTEGER,
  werk SMALLINT DEFAULT 1,
  konto INTEGER,
  bezeichnung VARCHAR(60),
  summe NUMERIC(15,2),
  wurde_modifiziert d_Boolean DEFAULT 1,
  letzte_aenderung_am TIMESTAMP,
  letzte_aenderung_vom VARCHAR(31),
  CONSTRAINT pk_fibu_summen PRIMARY KEY (nr)
);
CREATE INDEX ix_fibu_summen_jahr_monat_werk ON t_fibu_summen (jahr, monat, werk);

SET TERM ^ ;
CREATE TRIGGER t_provision_bi0 FOR t_provision ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.nr IS NULL) THEN NEW.nr = GEN_ID(gen_provision_nr, 1);
END^

CREATE TRIGGER t_provision_biu9 FOR t_provision ACTIVE BEFORE INSERT OR UPDATE POSITION 9 AS
BEGIN
  NEW.letzte_aenderung_am = CURRENT_TIMESTAMP;
  NEW.letzte_aenderung_vom = CURRENT_USER;
  IF (INSERTING) THEN
  BEGIN
    IF (NEW.wurde_modifiziert IS NULL) THEN NEW.wurde_modifiziert = 1;
  END
  ELSE IF (NEW.wurde_modifiziert IS NOT DISTINCT FROM OLD.wurde_modifiziert) THEN
    NEW.wurde_modifiziert = 1;
END^

CREATE TRIGGER t_fibu_summen_bi0 FOR t_fibu_summen ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.nr IS NULL) THEN NEW.nr = GEN_ID(gen_fibu_summen_nr, 1);
END^

CREATE TRIGGER t_fibu_summen_biu9 FOR t_fibu_summen ACTIVE BEFORE INSERT OR UPDATE POSITION 9 AS
BEGIN
  NEW.letzte_aenderung_am = CURRENT_TIMESTAMP;
  NEW.letzte_aenderung_vom = CURRENT_USER;
  IF (INSERTING) THEN
  BEGIN
    IF (NEW.wurde_modifiziert IS NULL) THEN NEW.wurde_modifiziert = 1;
  END
  ELSE IF (NEW.wurde_modifiziert IS NOT DISTINCT FROM OLD.wurde_modifiziert) THEN
    NEW.wurde_modifiziert = 1;
END^

SET TERM ; ^

-- 080_timerecording.sql
CREATE GENERATOR gen_ze_la_gruppe_nr;
CREATE GENERATOR gen_ze_la_variante_nr;
CREATE GENERATOR gen_ze_gzart_nr;

-- Wage type groups (module 924).
CREATE TABLE t_ze_la_gruppe (
  nr INTEGER NOT NULL,
  bezeichnung VARCHAR(60),
  wurde_modifiziert d_Boolean DEFAULT 1,
  letzte_aenderung_am TIMESTAMP,
  letzte_aenderung_vom VARCHAR(31),
  CONSTRAINT pk_ze_la_gruppe PRIMARY KEY (nr)
);

-- Variants of the wage type rule programme (t_ze_la_regel.variantennr, t_ze_magruppe.variantennr;
-- module 925).
CREATE TABLE t_ze_la_variante (
  nr INTEGER NOT NULL,
  werk SMALLINT DEFAULT 1,
  bezeichnung VARCHAR(60),
  wurde_modifiziert d_Boolean DEFAULT 1,
  letzte_aenderung_am TIMESTAMP,
  letzte_aenderung_vom VARCHAR(31),
  CONSTRAINT pk_ze_la_variante PRIMARY KEY (nr)
);

-- Kinds of working-time balance rows (t_ze_gzkonto.gzart; module 926).
CREATE TABLE t_ze_gzart (
  nr INTEGER NOT NULL,
  bezeichnung VARCHAR(60),
  wurde_modifiziert d_Boolean DEFAULT 1,
  letzte_aenderung_am TIMESTAMP,
  letzte_aenderung_vom VARCHAR(31),
  CONSTRAINT pk_ze_gzart PRIMARY KEY (nr)
);

SET TERM ^ ;
CREATE TRIGGER t_ze_la_gruppe_bi0 FOR t_ze_la_gruppe ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.nr IS NULL) THEN NEW.nr = GEN_ID(gen_ze_la_gruppe_nr, 1);
END^

CREATE TRIGGER t_ze_la_gruppe_biu9 FOR t_ze_la_gruppe ACTIVE BEFORE INSERT OR UPDATE POSITION 9 AS
BEGIN
  NEW.letzte_aenderung_am = CURRENT_TIMESTAMP;
  NEW.letzte_aenderung_vom = CURRENT_USER;
  IF (INSERTING) THEN
  BEGIN
    IF (NEW.wurde_modifiziert IS NULL) THEN NEW.wurde_modifiziert = 1;
  END
  ELSE IF (NEW.wurde_modifiziert IS NOT DISTINCT FROM OLD.wurde_modifiziert) THEN
    NEW.wurde_modifiziert = 1;
END^

CREATE TRIGGER t_ze_la_variante_bi0 FOR t_ze_la_variante ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.nr IS NULL) THEN NEW.nr = GEN_ID(gen_ze_la_variante_nr, 1);
END^

CREATE TRIGGER t_ze_la_variante_biu9 FOR t_ze_la_variante ACTIVE BEFORE INSERT OR UPDATE POSITION 9 AS
BEGIN
  NEW.letzte_aenderung_am = CURRENT_TIMESTAMP;
  NEW.letzte_aenderung_vom = CURRENT_USER;
  IF (INSERTING) THEN
  BEGIN
    IF (NEW.wurde_modifiziert IS NULL) THEN NEW.wurde_modifiziert = 1;
  END
  ELSE IF (NEW.wurde_modifiziert IS NOT DISTINCT FROM OLD.wurde_modifiziert) THEN
    NEW.wurde_modifiziert = 1;
END^

CREATE TRIGGER t_ze_gzart_bi0 FOR t_ze_gzart ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.nr IS NULL) THEN NEW.nr = GEN_ID(gen_ze_gzart_nr, 1);
END^

CREATE TRIGGER t_ze_gzart_biu9 FOR t_ze_gzart ACTIVE BEFORE INSERT OR UPDATE POSITION 9 AS
BEGIN
  NEW.letzte_aenderung_am = CURRENT_TIMESTAMP;
  NEW.letzte_aenderung_vom = CURRENT_USER;
  IF (INSERTING) THEN
  BEGIN
    IF (NEW.wurde_modifiziert IS NULL) THEN NEW.wurde_modifiziert = 1;
  END
  ELSE IF (NEW.wurde_modifiziert IS NOT DISTINCT FROM OLD.wurde_modifiziert) THEN
    NEW.wurde_modifiziert = 1;
END^

SET TERM ; ^

-- 090_warehouse.sql
CREATE GENERATOR gen_warengruppe_nr;
CREATE GENERATOR gen_lieferstop_nr;
CREATE GENERATOR gen_inventur_nr;
CREATE GENERATOR gen_lagername_nr;
CREATE GENERATOR gen_lagerart_nr;
CREATE GENERATOR gen_lagerartmerkmal_nr;
CREATE GENERATOR gen_lagerart_zuordnung_nr;
CREATE GENERATOR gen_lagerreihe_nr;

-- Goods groups (t_artikel.warengruppe; module 830).
CREATE TABLE t_warengruppe (
  nr INTEGER NOT NULL,
  bezeichnung VARCHAR(60),
  wurde_modifiziert d_Boolean DEFAULT 1,
  letzte_aenderung_am TIMESTAMP,
  letzte_aenderung_vom VARCHAR(31),
  CONSTRAINT pk_warengruppe PRIMARY KEY (nr)
);

-- Delivery stops of suppliers, optionally for one goods number (module 834).
CREATE TABLE t_lieferstop (
  nr INTEGER NOT NULL,
  lieferantennr INTEGER,
  warennr INTEGER,
  gueltig_von d_date,
  gueltig_bis d_date,
  bezeichnung VARCHAR(60),
  wurde_modifiziert d_Boolean DEFAULT 1,
  letzte_aenderung_am TIMESTAMP,
  letzte_aenderung_vom VARCHAR(31),
  CONSTRAINT pk_lieferstop PRIMARY KEY (nr)
);
CREATE INDEX ix_lieferstop_lieferantennr ON t_lieferstop (lieferantennr);

-- Stock counts per store and customer article (module 832).
CREATE TABLE t_inventur (
  nr INTEGER NOT NULL,
  inventurdatum d_date,
  werk SMALLINT DEFAULT 1,
  lagernr INTEGER,
  sonpr_nr INTEGER,
  menge NUMERIC(15,3),
  bemerkung VARCHAR(200),
  wurde_modifiziert d_Boolean DEFAULT 1,
  letzte_aenderung_am TIMESTAMP,
  letzte_aenderung_vom VARCHAR(31),
  CONSTRAINT pk_inventur PRIMARY KEY (nr)
);
CREATE INDEX ix_inventur_inventurdatum_werk ON t_inventur (inventurdatum, werk);
CREATE INDEX ix_inventur_sonpr_nr ON t_inventur (sonpr_nr);

-- Warehouses (module 883).
CREATE TABLE t_lagername (
  nr INTEGER NOT NULL,
  werk SMALLINT DEFAULT 1,
  bezeichnung VARCHAR(60),
  wurde_modifiziert d_Boolean DEFAULT 1,
  letzte_aenderung_am TIMESTAMP,
  letzte_aenderung_vom VARCHAR(31),
  CONSTRAINT pk_lagername PRIMARY KEY (nr)
);

-- Storage kinds (module 880).
CREATE TABLE t_lagerart (
  nr INTEGER NOT NULL,
  bezeichnung VARCHAR(60),
  wurde_modifiziert d_Boolean DEFAULT 1,
  letzte_aenderung_am TIMESTAMP,
  letzte_aenderung_vom VARCHAR(31),
  CONSTRAINT pk_lagerart PRIMARY KEY (nr)
);

-- Features of a storage kind (module 881).
CREATE TABLE t_lagerartmerkmal (
  nr INTEGER NOT NULL,
  lagerart INTEGER,
  bezeichnung VARCHAR(60),
  wurde_modifiziert d_Boolean DEFAULT 1,
  letzte_aenderung_am TIMESTAMP,
  letzte_aenderung_vom VARCHAR(31),
  CONSTRAINT pk_lagerartmerkmal PRIMARY KEY (nr)
);
CREATE INDEX ix_lagerartmerkmal_lagerart ON t_lagerartmerkmal (lagerart);

-- Storage kinds of the stores t_lager (module 882).
CREATE TABLE t_lagerart_zuordnung (
  nr INTEGER NOT NULL,
  lagerart INTEGER,
  lagernr INTEGER,
  bemerkung VARCHAR(200),
  wurde_modifiziert d_Boolean DEFAULT 1,
  letzte_aenderung_am TIMESTAMP,
  letzte_aenderung_vom VARCHAR(31),
  CONSTRAINT pk_lagerart_zuordnung PRIMARY KEY (nr)
);
CREATE INDEX ix_lagerart_zuordnung_lagernr ON t_lagerart_zuordnung (lagernr);

-- Rows of a store t_lager (module 884).
CREATE TABLE t_lagerreihe (
  nr INTEGER NOT NULL,
  lagernr INTEGER,
  reihe VARCHAR(20),
  plaetze INTEGER,
  bezeichnung VARCHAR(60),
  wurde_modifiziert d_Boolean DEFAULT 1,
  letzte_aenderung_am TIMESTAMP,
  letzte_aenderung_vom VARCHAR(31),
  CONSTRAINT pk_lagerreihe PRIMARY KEY (nr)
);
CREATE INDEX ix_lagerreihe_lagernr ON t_lagerreihe (lagernr);

SET TERM ^ ;
CREATE TRIGGER t_warengruppe_bi0 FOR t_warengruppe ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.nr IS NULL) THEN NEW.nr = GEN_ID(gen_warengruppe_nr, 1);
END^

CREATE TRIGGER t_warengruppe_biu9 FOR t_warengruppe ACTIVE BEFORE INSERT OR UPDATE POSITION 9 AS
BEGIN
  NEW.letzte_aenderung_am = CURRENT_TIMESTAMP;
  NEW.letzte_aenderung_vom = CURRENT_USER;
  IF (INSERTING) THEN
  BEGIN
    IF (NEW.wurde_modifiziert IS NULL) THEN NEW.wurde_modifiziert = 1;
  END
  ELSE IF (NEW.wurde_modifiziert IS NOT DISTINCT FROM OLD.wurde_modifiziert) THEN
    NEW.wurde_modifiziert = 1;
END^

CREATE TRIGGER t_lieferstop_bi0 FOR t_lieferstop ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.nr IS NULL) THEN NEW.nr = GEN_ID(gen_lieferstop_nr, 1);
END^

CREATE TRIGGER t_lieferstop_biu9 FOR t_lieferstop ACTIVE BEFORE INSERT OR UPDATE POSITION 9 AS
BEGIN
  NEW.letzte_aenderung_am = CURRENT_TIMESTAMP;
  NEW.letzte_aenderung_vom = CURRENT_USER;
  IF (INSERTING) THEN
  BEGIN
    IF (NEW.wurde_modifiziert IS NULL) THEN NEW.wurde_modifiziert = 1;
  END
  ELSE IF (NEW.wurde_modifiziert IS NOT DISTINCT FROM OLD.wurde_modifiziert) THEN
    NEW.wurde_modifiziert = 1;
END^

CREATE TRIGGER t_inventur_bi0 FOR t_inventur ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.nr IS NULL) THEN NEW.nr = GEN_ID(gen_inventur_nr, 1);
END^

CREATE TRIGGER t_inventur_biu9 FOR t_inventur ACTIVE BEFORE INSERT OR UPDATE POSITION 9 AS
BEGIN
  NEW.letzte_aenderung_am = CURRENT_TIMESTAMP;
  NEW.letzte_aenderung_vom = CURRENT_USER;
  IF (INSERTING) THEN
  BEGIN
    IF (NEW.wurde_modifiziert IS NULL) THEN NEW.wurde_modifiziert = 1;
  END
  ELSE IF (NEW.wurde_modifiziert IS NOT DISTINCT FROM OLD.wurde_modifiziert) THEN
    NEW.wurde_modifiziert = 1;
END^

CREATE TRIGGER t_lagername_bi0 FOR t_lagername ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.nr IS NULL) THEN NEW.nr = GEN_ID(gen_lagername_nr, 1);
END^

CREATE TRIGGER t_lagername_biu9 FOR t_lagername ACTIVE BEFORE INSERT OR UPDATE POSITION 9 AS
BEGIN
  NEW.letzte_aenderung_am = CURRENT_TIMESTAMP;
  NEW.letzte_aenderung_vom = CURRENT_USER;
  IF (INSERTING) THEN
  BEGIN
    IF (NEW.wurde_modifiziert IS NULL) THEN NEW.wurde_modifiziert = 1;
  END
  ELSE IF (NEW.wurde_modifiziert IS NOT DISTINCT FROM OLD.wurde_modifiziert) THEN
    NEW.wurde_modifiziert = 1;
END^

CREATE TRIGGER t_lagerart_bi0 FOR t_lagerart ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.nr IS NULL) THEN NEW.nr = GEN_ID(gen_lagerart_nr, 1);
END^

CREATE TRIGGER t_lagerart_biu9 FOR t_lagerart ACTIVE BEFORE INSERT OR UPDATE POSITION 9 AS
BEGIN
  NEW.letzte_aenderung_am = CURRENT_TIMESTAMP;
  NEW.letzte_aenderung_vom = CURRENT_USER;
  IF (INSERTING) THEN
  BEGIN
    IF (NEW.wurde_modifiziert IS NULL) THEN NEW.wurde_modifiziert = 1;
  END
  ELSE IF (NEW.wurde_modifiziert IS NOT DISTINCT FROM OLD.wurde_modifiziert) THEN
    NEW.wurde_modifiziert = 1;
END^

CREATE TRIGGER t_lagerartmerkmal_bi0 FOR t_lagerartmerkmal ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.nr IS NULL) THEN NEW.nr = GEN_ID(gen_lagerartmerkmal_nr, 1);
END^

CREATE TRIGGER t_lagerartmerkmal_biu9 FOR t_lagerartmerkmal ACTIVE BEFORE INSERT OR UPDATE POSITION 9 AS
BEGIN
  NEW.letzte_aenderung_am = CURRENT_TIMESTAMP;
  NEW.letzte_aenderung_vom = CURRENT_USER;
  IF (INSERTING) THEN
  BEGIN
    IF (NEW.wurde_modifiziert IS NULL) THEN NEW.wurde_modifiziert = 1;
  END
  ELSE IF (NEW.wurde_modifiziert IS NOT DISTINCT FROM OLD.wurde_modifiziert) THEN
    NEW.wurde_modifiziert = 1;
END^

CREATE TRIGGER t_lagerart_zuordnung_bi0 FOR t_lagerart_zuordnung ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.nr IS NULL) THEN NEW.nr = GEN_ID(gen_lagerart_zuordnung_nr, 1);
END^

CREATE TRIGGER t_lagerart_zuordnung_biu9 FOR t_lagerart_zuordnung ACTIVE BEFORE INSERT OR UPDATE POSITION 9 AS
BEGIN
  NEW.letzte_aenderung_am = CURRENT_TIMESTAMP;
  NEW.letzte_aenderung_vom = CURRENT_USER;
  IF (INSERTING) THEN
  BEGIN
    IF (NEW.wurde_modifiziert IS NULL) THEN NEW.wurde_modifiziert = 1;
  END
  ELSE IF (NEW.wurde_modifiziert IS NOT DISTINCT FROM OLD.wurde_modifiziert) THEN
    NEW.wurde_modifiziert = 1;
END^

CREATE TRIGGER t_lagerreihe_bi0 FOR t_lagerreihe ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.nr IS NULL) THEN NEW.nr = GEN_ID(gen_lagerreihe_nr, 1);
END^

CREATE TRIGGER t_lagerreihe_biu9 FOR t_lagerreihe ACTIVE BEFORE INSERT OR UPDATE POSITION 9 AS
BEGIN
  NEW.letzte_aenderung_am = CURRENT_TIMESTAMP;
  NEW.letzte_aenderung_vom = CURRENT_USER;
  IF (INSERTING) THEN
  BEGIN
    IF (NEW.wurde_modifiziert IS NULL) THEN NEW.wurde_modifiziert = 1;
  END
  ELSE IF (NEW.wurde_modifiziert IS NOT DISTINCT FROM OLD.wurde_modifiziert) THEN
    NEW.wurde_modifiziert = 1;
END^

SET TERM ; ^

-- 100_news_reports.sql
CREATE GENERATOR gen_kampagne_nr;

-- Campaigns: kurz is the code in t_kontakte.kampagne (module 802).
CREATE TABLE t_kampagne (
  nr INTEGER NOT NULL,
  kurz VARCHAR(20),
  bezeichnung VARCHAR(60),
  gueltig_von d_date,
  gueltig_bis d_date,
  aktiv d_Boolean DEFAULT 1,
  wurde_modifiziert d_Boolean DEFAULT 1,
  letzte_aenderung_am TIMESTAMP,
  letzte_aenderung_vom VARCHAR(31),
  CONSTRAINT pk_kampagne PRIMARY KEY (nr)
);

SET TERM ^ ;
CREATE TRIGGER t_kampagne_bi0 FOR t_kampagne ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.nr IS NULL) THEN NEW.nr = GEN_ID(gen_kampagne_nr, 1);
END^

CREATE TRIGGER t_kampagne_biu9 FOR t_kampagne ACTIVE BEFORE INSERT OR UPDATE POSITION 9 AS
BEGIN
  NEW.letzte_aenderung_am = CURRENT_TIMESTAMP;
  NEW.letzte_aenderung_vom = CURRENT_USER;
  IF (INSERTING) THEN
  BEGIN
    IF (NEW.wurde_modifiziert IS NULL) THEN NEW.wurde_modifiziert = 1;
  END
  ELSE IF (NEW.wurde_modifiziert IS NOT DISTINCT FROM OLD.wurde_modifiziert) THEN
    NEW.wurde_modifiziert = 1;
END^

SET TERM ; ^
