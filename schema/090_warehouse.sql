-- Kordavent database: warehouse: load carrier accounts, goods receipts and consumption
-- Firebird 3, SQL dialect 1, database character set ISO8859_1.
-- Applied in file-name order by kordavent-db; see schema/README.md.


-- Key generators
CREATE GENERATOR gen_pal_account_nr;
CREATE GENERATOR gen_pal_acc_spez_nr;
CREATE GENERATOR gen_pal_acc_lm_nr;
CREATE GENERATOR gen_pal_buchung_nr;
CREATE GENERATOR gen_lieferung_nr;

CREATE TABLE t_pal_account (
  nr INTEGER NOT NULL,
  werk SMALLINT DEFAULT 1,
  name VARCHAR(60),
  notiz BLOB SUB_TYPE TEXT,
  aktiv d_Boolean DEFAULT 1,
  ansprechpartner VARCHAR(60),
  kontaktdat VARCHAR(200),
  adr_anschreiben BLOB SUB_TYPE TEXT,
  wurde_modifiziert d_Boolean DEFAULT 1,
  letzte_aenderung_am TIMESTAMP,
  letzte_aenderung_vom VARCHAR(31),
  CONSTRAINT pk_pal_account PRIMARY KEY (nr)
);

CREATE TABLE t_pal_acc_spez (
  nr INTEGER NOT NULL,
  accnr INTEGER,
  spnr INTEGER,
  ghnr INTEGER,
  kdnr INTEGER,
  vnr INTEGER,
  wurde_modifiziert d_Boolean DEFAULT 1,
  letzte_aenderung_am TIMESTAMP,
  letzte_aenderung_vom VARCHAR(31),
  CONSTRAINT pk_pal_acc_spez PRIMARY KEY (nr)
);
CREATE INDEX ix_pal_acc_spez_accnr ON t_pal_acc_spez (accnr);

CREATE TABLE t_pal_acc_lm (
  nr INTEGER NOT NULL,
  accnr INTEGER,
  lmnr INTEGER,
  la_menge NUMERIC(15,3),
  la_datum d_date,
  lm_alarm NUMERIC(15,3),
  wurde_modifiziert d_Boolean DEFAULT 1,
  letzte_aenderung_am TIMESTAMP,
  letzte_aenderung_vom VARCHAR(31),
  CONSTRAINT pk_pal_acc_lm PRIMARY KEY (nr)
);
CREATE INDEX ix_pal_acc_lm_accnr ON t_pal_acc_lm (accnr);

CREATE TABLE t_pal_buchung (
  nr INTEGER NOT NULL,
  werk SMALLINT DEFAULT 1,
  lm INTEGER,
  accnr INTEGER,
  accnr1 INTEGER,
  bu_menge NUMERIC(15,3),
  bu_datum TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  bu_referenz VARCHAR(200),
  spedition INTEGER,
  kfz_kz VARCHAR(100),
  lsnr VARCHAR(30),
  notiz BLOB SUB_TYPE TEXT,
  wurde_modifiziert d_Boolean DEFAULT 1,
  letzte_aenderung_am TIMESTAMP,
  letzte_aenderung_vom VARCHAR(31),
  CONSTRAINT pk_pal_buchung PRIMARY KEY (nr)
);
CREATE INDEX ix_pal_buchung_accnr_lm ON t_pal_buchung (accnr, lm);
CREATE INDEX ix_pal_buchung_werk ON t_pal_buchung (werk);

-- Goods numbers: plant 1 1000-1999, plant 2 2000-2999.
CREATE TABLE t_warennummer (
  nr INTEGER NOT NULL,
  name VARCHAR(60),
  gegenkonto INTEGER,
  warengruppe1 VARCHAR(60),
  warengruppe2 VARCHAR(60),
  einheit VARCHAR(10),
  wurde_modifiziert d_Boolean DEFAULT 1,
  letzte_aenderung_am TIMESTAMP,
  letzte_aenderung_vom VARCHAR(31),
  CONSTRAINT pk_warennummer PRIMARY KEY (nr)
);

-- Purchase documents, opening stock and monthly consumption per goods number.
CREATE TABLE t_lieferung (
  nr INTEGER NOT NULL,
  belegnr INTEGER,
  referenznr VARCHAR(60),
  datum d_date,
  leistungsdatum d_date,
  belegart SMALLINT DEFAULT 30,
  lieferung d_Boolean DEFAULT 1,
  lieferantennr INTEGER,
  bezeichnung VARCHAR(60),
  warennr INTEGER,
  gegenkonto INTEGER,
  steuerkz INTEGER,
  liefermenge NUMERIC(15,4),
  lieferpreis NUMERIC(15,2),
  wrg VARCHAR(3) DEFAULT 'EUR',
  note_termin SMALLINT DEFAULT 1,
  note_menge SMALLINT DEFAULT 1,
  note_qualitaet SMALLINT DEFAULT 1,
  fibu d_Boolean DEFAULT 0,
  inventur d_Boolean DEFAULT 0,
  kondition INTEGER,
  notiz BLOB SUB_TYPE TEXT,
  kostenstelle INTEGER,
  bestellnr VARCHAR(60),
  rechnungsnr VARCHAR(60),
  wurde_modifiziert d_Boolean DEFAULT 1,
  letzte_aenderung_am TIMESTAMP,
  letzte_aenderung_vom VARCHAR(31),
  CONSTRAINT pk_lieferung PRIMARY KEY (nr)
);
CREATE INDEX ix_lieferung_1 ON t_lieferung (warennr, leistungsdatum);
CREATE INDEX ix_lieferung_leistungsdatum ON t_lieferung (leistungsdatum);

-- Keys from generators; audit stamps and upper-case search copies.
SET TERM ^ ;
CREATE TRIGGER t_pal_account_bi0 FOR t_pal_account ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.nr IS NULL) THEN NEW.nr = GEN_ID(gen_pal_account_nr, 1);
END^

CREATE TRIGGER t_pal_acc_spez_bi0 FOR t_pal_acc_spez ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.nr IS NULL) THEN NEW.nr = GEN_ID(gen_pal_acc_spez_nr, 1);
END^

CREATE TRIGGER t_pal_acc_lm_bi0 FOR t_pal_acc_lm ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.nr IS NULL) THEN NEW.nr = GEN_ID(gen_pal_acc_lm_nr, 1);
END^

CREATE TRIGGER t_pal_buchung_bi0 FOR t_pal_buchung ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.nr IS NULL) THEN NEW.nr = GEN_ID(gen_pal_buchung_nr, 1);
END^

CREATE TRIGGER t_lieferung_bi0 FOR t_lieferung ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.nr IS NULL) THEN NEW.nr = GEN_ID(gen_lieferung_nr, 1);
END^

CREATE TRIGGER t_pal_account_biu9 FOR t_pal_account ACTIVE BEFORE INSERT OR UPDATE POSITION 9 AS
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

CREATE TRIGGER t_pal_acc_spez_biu9 FOR t_pal_acc_spez ACTIVE BEFORE INSERT OR UPDATE POSITION 9 AS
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

CREATE TRIGGER t_pal_acc_lm_biu9 FOR t_pal_acc_lm ACTIVE BEFORE INSERT OR UPDATE POSITION 9 AS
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

CREATE TRIGGER t_pal_buchung_biu9 FOR t_pal_buchung ACTIVE BEFORE INSERT OR UPDATE POSITION 9 AS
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

CREATE TRIGGER t_warennummer_biu9 FOR t_warennummer ACTIVE BEFORE INSERT OR UPDATE POSITION 9 AS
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

CREATE TRIGGER t_lieferung_biu9 FOR t_lieferung ACTIVE BEFORE INSERT OR UPDATE POSITION 9 AS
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


-- Master tables of the master-data window (schema version 3, upgrade step 0003).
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

COMMIT WORK;
