-- Kordavent database: invoicing and accounting export, document dispatch
-- Firebird 3, SQL dialect 1, database character set ISO8859_1.
-- Applied in file-name order by kordavent-db; see schema/README.md.


-- Key generators
CREATE GENERATOR gen_f150rechnung_nr;
CREATE GENERATOR gen_rechnungs_nr;
CREATE GENERATOR fakturierung;
CREATE GENERATOR gen_kunden_2fibu_nr;
CREATE GENERATOR gen_rev_set_nr;
CREATE GENERATOR gen_rev_zu_nr;
CREATE GENERATOR gen_ml_account_nr;
CREATE GENERATOR gen_ml_objekte_nr;
CREATE GENERATOR gen_ml_gesendet_nr;
CREATE GENERATOR gen_gelangensbest_nr;

-- Accounting interface: one row per export of an invoice (version 0 = latest).
CREATE TABLE t_f150rechnung (
  nr INTEGER NOT NULL,
  version INTEGER DEFAULT 0,
  rechnungsnr INTEGER,
  rechnungsdatum d_date,
  kdnr INTEGER,
  leistungsdatum d_date,
  netto NUMERIC(15,2),
  brutto NUMERIC(15,2),
  mwst NUMERIC(15,2),
  belegart VARCHAR(2),
  mwst_nr INTEGER,
  umsatzkonto INTEGER,
  kondition INTEGER,
  notiz BLOB SUB_TYPE TEXT,
  wurde_modifiziert d_Boolean DEFAULT 1,
  letzte_aenderung_am TIMESTAMP,
  letzte_aenderung_vom VARCHAR(31),
  CONSTRAINT pk_f150rechnung PRIMARY KEY (nr)
);
CREATE INDEX ix_f150rechnung_1 ON t_f150rechnung (rechnungsnr, version);

-- Log of customers exported to accounting.
CREATE TABLE t_kunden_2fibu (
  nr INTEGER NOT NULL,
  kdnr INTEGER,
  name VARCHAR(60),
  name2 VARCHAR(60),
  strasse VARCHAR(60),
  lkz VARCHAR(5),
  plz VARCHAR(10),
  ort VARCHAR(60),
  kondition INTEGER,
  vertreter1 INTEGER,
  ustid VARCHAR(20),
  ueb_am TIMESTAMP,
  ueb_von VARCHAR(31),
  CONSTRAINT pk_kunden_2fibu PRIMARY KEY (nr)
);
CREATE INDEX ix_kunden_2fibu_kdnr ON t_kunden_2fibu (kdnr);

-- Electronic invoice dispatch sets.
CREATE TABLE t_rev_set (
  nr INTEGER NOT NULL,
  name VARCHAR(60),
  kurzname VARCHAR(20),
  notiz BLOB SUB_TYPE TEXT,
  wurde_modifiziert d_Boolean DEFAULT 1,
  letzte_aenderung_am TIMESTAMP,
  letzte_aenderung_vom VARCHAR(31),
  CONSTRAINT pk_rev_set PRIMARY KEY (nr)
);

CREATE TABLE t_rev_zu (
  nr INTEGER NOT NULL,
  kdnr INTEGER,
  vnr INTEGER,
  rev_set INTEGER,
  notiz BLOB SUB_TYPE TEXT,
  wurde_modifiziert d_Boolean DEFAULT 1,
  letzte_aenderung_am TIMESTAMP,
  letzte_aenderung_vom VARCHAR(31),
  CONSTRAINT pk_rev_zu PRIMARY KEY (nr)
);
CREATE INDEX ix_rev_zu_kdnr_vnr ON t_rev_zu (kdnr, vnr);

CREATE TABLE t_ml_account (
  nr INTEGER NOT NULL,
  kdnr INTEGER,
  variante VARCHAR(5),
  notiz BLOB SUB_TYPE TEXT,
  wurde_modifiziert d_Boolean DEFAULT 1,
  letzte_aenderung_am TIMESTAMP,
  letzte_aenderung_vom VARCHAR(31),
  CONSTRAINT pk_ml_account PRIMARY KEY (nr)
);
CREATE INDEX ix_ml_account_kdnr_variante ON t_ml_account (kdnr, variante);

-- Queue of business papers to send.
CREATE TABLE t_ml_objekte (
  nr INTEGER NOT NULL,
  acc_id INTEGER,
  kdnr INTEGER,
  variante VARCHAR(5),
  obj_id INTEGER,
  klar_id VARCHAR(60),
  sende_id INTEGER,
  wurde_modifiziert d_Boolean DEFAULT 1,
  letzte_aenderung_am TIMESTAMP,
  letzte_aenderung_vom VARCHAR(31),
  CONSTRAINT pk_ml_objekte PRIMARY KEY (nr)
);
CREATE INDEX ix_ml_objekte_kdnr_variante ON t_ml_objekte (kdnr, variante);
CREATE INDEX ix_ml_objekte_sende_id ON t_ml_objekte (sende_id);

-- Log of sent mails and faxes (keys from the generator, not max+1).
CREATE TABLE t_ml_gesendet (
  nr INTEGER NOT NULL,
  gesendet_am TIMESTAMP,
  gesendet_von VARCHAR(31),
  mail_to VARCHAR(250),
  mail_subject VARCHAR(250),
  mail_cont BLOB SUB_TYPE TEXT,
  aufdruck VARCHAR(60),
  sendetyp SMALLINT,
  CONSTRAINT pk_ml_gesendet PRIMARY KEY (nr)
);

-- Entry certificates.
CREATE TABLE t_gelangensbest (
  nr INTEGER NOT NULL,
  kdnr INTEGER,
  von d_date,
  bis d_date,
  rechnungsnr VARCHAR(200),
  status SMALLINT DEFAULT 0,
  notiz BLOB SUB_TYPE TEXT,
  wurde_modifiziert d_Boolean DEFAULT 1,
  letzte_aenderung_am TIMESTAMP,
  letzte_aenderung_vom VARCHAR(31),
  CONSTRAINT pk_gelangensbest PRIMARY KEY (nr)
);
CREATE INDEX ix_gelangensbest_kdnr ON t_gelangensbest (kdnr);

-- Keys from generators; audit stamps and upper-case search copies.
SET TERM ^ ;
CREATE TRIGGER t_f150rechnung_bi0 FOR t_f150rechnung ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.nr IS NULL) THEN NEW.nr = GEN_ID(gen_f150rechnung_nr, 1);
END^

CREATE TRIGGER t_kunden_2fibu_bi0 FOR t_kunden_2fibu ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.nr IS NULL) THEN NEW.nr = GEN_ID(gen_kunden_2fibu_nr, 1);
END^

CREATE TRIGGER t_rev_set_bi0 FOR t_rev_set ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.nr IS NULL) THEN NEW.nr = GEN_ID(gen_rev_set_nr, 1);
END^

CREATE TRIGGER t_rev_zu_bi0 FOR t_rev_zu ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.nr IS NULL) THEN NEW.nr = GEN_ID(gen_rev_zu_nr, 1);
END^

CREATE TRIGGER t_ml_account_bi0 FOR t_ml_account ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.nr IS NULL) THEN NEW.nr = GEN_ID(gen_ml_account_nr, 1);
END^

CREATE TRIGGER t_ml_objekte_bi0 FOR t_ml_objekte ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.nr IS NULL) THEN NEW.nr = GEN_ID(gen_ml_objekte_nr, 1);
END^

CREATE TRIGGER t_ml_gesendet_bi0 FOR t_ml_gesendet ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.nr IS NULL) THEN NEW.nr = GEN_ID(gen_ml_gesendet_nr, 1);
END^

CREATE TRIGGER t_gelangensbest_bi0 FOR t_gelangensbest ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.nr IS NULL) THEN NEW.nr = GEN_ID(gen_gelangensbest_nr, 1);
END^

CREATE TRIGGER t_f150rechnung_biu9 FOR t_f150rechnung ACTIVE BEFORE INSERT OR UPDATE POSITION 9 AS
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

CREATE TRIGGER t_rev_set_biu9 FOR t_rev_set ACTIVE BEFORE INSERT OR UPDATE POSITION 9 AS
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

CREATE TRIGGER t_rev_zu_biu9 FOR t_rev_zu ACTIVE BEFORE INSERT OR UPDATE POSITION 9 AS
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

CREATE TRIGGER t_ml_account_biu9 FOR t_ml_account ACTIVE BEFORE INSERT OR UPDATE POSITION 9 AS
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

CREATE TRIGGER t_ml_objekte_biu9 FOR t_ml_objekte ACTIVE BEFORE INSERT OR UPDATE POSITION 9 AS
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

CREATE TRIGGER t_gelangensbest_biu9 FOR t_gelangensbest ACTIVE BEFORE INSERT OR UPDATE POSITION 9 AS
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

COMMIT WORK;
