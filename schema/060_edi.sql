-- Kordavent database: electronic data interchange: call-offs, customer orders, dispatch advice
-- Firebird 3, SQL dialect 1, database character set ISO8859_1.
-- Applied in file-name order by kordavent-db; see schema/README.md.


-- Key generators
CREATE GENERATOR gen_edi_account_nr;
CREATE GENERATOR gen_edi_werk_nr;
CREATE GENERATOR gen_edi_datei_nr;
CREATE GENERATOR gen_edi_disponent_nr;
CREATE GENERATOR gen_edi_spedition_nr;
CREATE GENERATOR gen_edi_dfue_nr;
CREATE GENERATOR edi_import_active;
CREATE GENERATOR edi_import_nr;
CREATE GENERATOR gen_edi_sachnr_nr;
CREATE GENERATOR gen_edi_sdaten_nr;
CREATE GENERATOR gen_edi_sls_nr;
CREATE GENERATOR gen_edi_spack_nr;
CREATE GENERATOR gen_edi_stext_nr;
CREATE GENERATOR gen_edi_ausgang_nr;

CREATE TABLE t_edi_account (
  nr INTEGER NOT NULL,
  kdnr INTEGER,
  edi_active d_Boolean DEFAULT 0,
  oftpv SMALLINT DEFAULT 0,
  edi_variante VARCHAR(20),
  notiz BLOB SUB_TYPE TEXT,
  wurde_modifiziert d_Boolean DEFAULT 1,
  letzte_aenderung_am TIMESTAMP,
  letzte_aenderung_vom VARCHAR(31),
  CONSTRAINT pk_edi_account PRIMARY KEY (nr)
);
CREATE INDEX ix_edi_account_kdnr ON t_edi_account (kdnr);

CREATE TABLE t_edi_werk (
  nr INTEGER NOT NULL,
  kdnr INTEGER,
  edi_werk VARCHAR(10),
  kdnr_intern INTEGER,
  CONSTRAINT pk_edi_werk PRIMARY KEY (nr)
);
CREATE INDEX ix_edi_werk_kdnr_edi_werk ON t_edi_werk (kdnr, edi_werk);

CREATE TABLE t_edi_datei (
  nr INTEGER NOT NULL,
  kdnr INTEGER,
  edi_werk VARCHAR(10),
  name VARCHAR(60),
  dateiname VARCHAR(100),
  verzeichnis VARCHAR(100),
  abladestelle VARCHAR(200),
  vda4920 VARCHAR(100),
  edi_711_03 VARCHAR(20),
  notiz BLOB SUB_TYPE TEXT,
  wurde_modifiziert d_Boolean DEFAULT 1,
  letzte_aenderung_am TIMESTAMP,
  letzte_aenderung_vom VARCHAR(31),
  CONSTRAINT pk_edi_datei PRIMARY KEY (nr)
);
CREATE INDEX ix_edi_datei_kdnr_edi_werk ON t_edi_datei (kdnr, edi_werk);

CREATE TABLE t_edi_disponent (
  nr INTEGER NOT NULL,
  kurzzeichen VARCHAR(10),
  kdnr INTEGER,
  name VARCHAR(60),
  versandadresse VARCHAR(30),
  telefon VARCHAR(30),
  fax VARCHAR(30),
  email VARCHAR(100),
  CONSTRAINT pk_edi_disponent PRIMARY KEY (nr)
);
CREATE INDEX ix_edi_disponent_1 ON t_edi_disponent (kdnr, kurzzeichen);

CREATE TABLE t_edi_spedition (
  nr INTEGER NOT NULL,
  kdnr INTEGER,
  spedition INTEGER,
  vda4920 SMALLINT DEFAULT 0,
  spediteurs_code VARCHAR(30),
  edi_dfue_schluessel VARCHAR(30),
  notiz BLOB SUB_TYPE TEXT,
  wurde_modifiziert d_Boolean DEFAULT 1,
  letzte_aenderung_am TIMESTAMP,
  letzte_aenderung_vom VARCHAR(31),
  CONSTRAINT pk_edi_spedition PRIMARY KEY (nr)
);
CREATE INDEX ix_edi_spedition_kdnr_spedition ON t_edi_spedition (kdnr, spedition);

-- Received call-off headers.
CREATE TABLE t_edi_dfue (
  nr INTEGER NOT NULL,
  acc_nr INTEGER,
  kdnr INTEGER,
  dfue_typ SMALLINT,
  dfue_act SMALLINT DEFAULT 1,
  dfue_ver VARCHAR(5),
  dfue_kdnr VARCHAR(35),
  dfue_liefernr VARCHAR(35),
  dfue_nralt VARCHAR(10),
  dfue_nrneu VARCHAR(10),
  dfue_uedatum d_date,
  dfue_efz0datum d_date,
  dfue_pkz VARCHAR(10),
  dataset VARCHAR(100),
  dfue_protokoll BLOB SUB_TYPE TEXT,
  dfue_aktdatum TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  CONSTRAINT pk_edi_dfue PRIMARY KEY (nr)
);
CREATE INDEX ix_edi_dfue_1 ON t_edi_dfue (kdnr, dfue_typ, dataset);
CREATE INDEX ix_edi_dfue_acc_nr ON t_edi_dfue (acc_nr);

-- Scheduled parts of a call-off.
CREATE TABLE t_edi_sachnr (
  nr INTEGER NOT NULL,
  dfue_nr INTEGER,
  kdnr INTEGER,
  sachnr_werk VARCHAR(10),
  sachnr_nrneu VARCHAR(10),
  sachnr_datum d_date,
  lab_nralt VARCHAR(10),
  lab_datumalt d_date,
  sachnr_kunde VARCHAR(35),
  sachnr_kunde2 VARCHAR(35),
  sachnr_lieferant VARCHAR(35),
  sachnr_bestellnr VARCHAR(35),
  sachnr_abladestelle VARCHAR(30),
  sachnr_lagerort VARCHAR(30),
  sachnr_verbrauchst VARCHAR(30),
  lab_zeiku VARCHAR(10),
  lab_me VARCHAR(5),
  lab_intervall VARCHAR(2),
  lab_ffrei VARCHAR(2),
  lab_mfrei VARCHAR(2),
  sachnr_verwendung VARCHAR(5),
  lab_konto VARCHAR(10),
  lab_lsedatum d_date,
  lab_lsnr VARCHAR(20),
  lab_lsdatum d_date,
  lab_lsmenge NUMERIC(15,3),
  sachnr_efz NUMERIC(15,3),
  lab_fadatum d_date,
  lab_fedatum d_date,
  lab_fkumbedarf NUMERIC(15,3),
  lab_madatum d_date,
  lab_medatum d_date,
  lab_mkumbedarf NUMERIC(15,3),
  sachnr_zwili VARCHAR(20),
  sachnr_horizont d_date,
  sachnr_fz0 NUMERIC(15,3),
  fab_kritisch VARCHAR(2),
  fab_termin VARCHAR(2),
  fab_fzdelta NUMERIC(15,3),
  versand_nr INTEGER,
  sonpr_nr INTEGER,
  kaes VARCHAR(10),
  pus_nr VARCHAR(30),
  pus_pos VARCHAR(30),
  pus_abholung VARCHAR(30),
  edinotiz BLOB SUB_TYPE TEXT,
  CONSTRAINT pk_edi_sachnr PRIMARY KEY (nr)
);
CREATE INDEX ix_edi_sachnr_dfue_nr ON t_edi_sachnr (dfue_nr);
CREATE INDEX ix_edi_sachnr_sonpr_nr ON t_edi_sachnr (sonpr_nr);
CREATE INDEX ix_edi_sachnr_kdnr_versand_nr ON t_edi_sachnr (kdnr, versand_nr);

CREATE TABLE t_edi_sdaten (
  nr INTEGER NOT NULL,
  sachnr_nr INTEGER,
  sdaten_adatum VARCHAR(10),
  sdaten_menge NUMERIC(15,3),
  sdaten_datum TIMESTAMP,
  sdaten_zeit VARCHAR(5),
  sdaten_status VARCHAR(5),
  sdaten_edatum d_date,
  CONSTRAINT pk_edi_sdaten PRIMARY KEY (nr)
);
CREATE INDEX ix_edi_sdaten_sachnr_nr ON t_edi_sdaten (sachnr_nr);
CREATE INDEX ix_edi_sdaten_sdaten_adatum ON t_edi_sdaten (sdaten_adatum);

CREATE TABLE t_edi_sls (
  nr INTEGER NOT NULL,
  sachnr_nr INTEGER,
  sls_edatum d_date,
  sls_nr VARCHAR(20),
  sls_datum d_date,
  sls_menge NUMERIC(15,3),
  sls_status VARCHAR(5),
  CONSTRAINT pk_edi_sls PRIMARY KEY (nr)
);
CREATE INDEX ix_edi_sls_sachnr_nr ON t_edi_sls (sachnr_nr);

CREATE TABLE t_edi_spack (
  nr INTEGER NOT NULL,
  sachnr_nr INTEGER,
  spack_kunde VARCHAR(30),
  spack_lieferant VARCHAR(30),
  spack_menge NUMERIC(15,3),
  CONSTRAINT pk_edi_spack PRIMARY KEY (nr)
);
CREATE INDEX ix_edi_spack_sachnr_nr ON t_edi_spack (sachnr_nr);

CREATE TABLE t_edi_stext (
  nr INTEGER NOT NULL,
  sachnr_nr INTEGER,
  stext VARCHAR(70),
  CONSTRAINT pk_edi_stext PRIMARY KEY (nr)
);
CREATE INDEX ix_edi_stext_sachnr_nr ON t_edi_stext (sachnr_nr);

-- Log of EDI transfer attempts.
CREATE TABLE t_edi_ausgang (
  nr INTEGER NOT NULL,
  kdnr INTEGER,
  s_kdnr VARCHAR(20),
  kdname VARCHAR(60),
  fbnr INTEGER,
  s_fbnr VARCHAR(20),
  ladenr INTEGER,
  s_ladenr VARCHAR(20),
  lieferscheine VARCHAR(250),
  data BLOB SUB_TYPE TEXT,
  data_job BLOB SUB_TYPE TEXT,
  status SMALLINT DEFAULT 0,
  EdiTyp INTEGER,
  name VARCHAR(100),
  version VARCHAR(20),
  sollzeit TIMESTAMP,
  wurde_modifiziert d_Boolean DEFAULT 1,
  letzte_aenderung_am TIMESTAMP,
  letzte_aenderung_vom VARCHAR(31),
  CONSTRAINT pk_edi_ausgang PRIMARY KEY (nr)
);
CREATE INDEX ix_edi_ausgang_fbnr ON t_edi_ausgang (fbnr);

-- Keys from generators; audit stamps and upper-case search copies.
SET TERM ^ ;
CREATE TRIGGER t_edi_account_bi0 FOR t_edi_account ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.nr IS NULL) THEN NEW.nr = GEN_ID(gen_edi_account_nr, 1);
END^

CREATE TRIGGER t_edi_werk_bi0 FOR t_edi_werk ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.nr IS NULL) THEN NEW.nr = GEN_ID(gen_edi_werk_nr, 1);
END^

CREATE TRIGGER t_edi_datei_bi0 FOR t_edi_datei ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.nr IS NULL) THEN NEW.nr = GEN_ID(gen_edi_datei_nr, 1);
END^

CREATE TRIGGER t_edi_disponent_bi0 FOR t_edi_disponent ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.nr IS NULL) THEN NEW.nr = GEN_ID(gen_edi_disponent_nr, 1);
END^

CREATE TRIGGER t_edi_spedition_bi0 FOR t_edi_spedition ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.nr IS NULL) THEN NEW.nr = GEN_ID(gen_edi_spedition_nr, 1);
END^

CREATE TRIGGER t_edi_dfue_bi0 FOR t_edi_dfue ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.nr IS NULL) THEN NEW.nr = GEN_ID(gen_edi_dfue_nr, 1);
END^

CREATE TRIGGER t_edi_sachnr_bi0 FOR t_edi_sachnr ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.nr IS NULL) THEN NEW.nr = GEN_ID(gen_edi_sachnr_nr, 1);
END^

CREATE TRIGGER t_edi_sdaten_bi0 FOR t_edi_sdaten ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.nr IS NULL) THEN NEW.nr = GEN_ID(gen_edi_sdaten_nr, 1);
END^

CREATE TRIGGER t_edi_sls_bi0 FOR t_edi_sls ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.nr IS NULL) THEN NEW.nr = GEN_ID(gen_edi_sls_nr, 1);
END^

CREATE TRIGGER t_edi_spack_bi0 FOR t_edi_spack ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.nr IS NULL) THEN NEW.nr = GEN_ID(gen_edi_spack_nr, 1);
END^

CREATE TRIGGER t_edi_stext_bi0 FOR t_edi_stext ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.nr IS NULL) THEN NEW.nr = GEN_ID(gen_edi_stext_nr, 1);
END^

CREATE TRIGGER t_edi_ausgang_bi0 FOR t_edi_ausgang ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.nr IS NULL) THEN NEW.nr = GEN_ID(gen_edi_ausgang_nr, 1);
END^

CREATE TRIGGER t_edi_account_biu9 FOR t_edi_account ACTIVE BEFORE INSERT OR UPDATE POSITION 9 AS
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

CREATE TRIGGER t_edi_datei_biu9 FOR t_edi_datei ACTIVE BEFORE INSERT OR UPDATE POSITION 9 AS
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

CREATE TRIGGER t_edi_spedition_biu9 FOR t_edi_spedition ACTIVE BEFORE INSERT OR UPDATE POSITION 9 AS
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

CREATE TRIGGER t_edi_ausgang_biu9 FOR t_edi_ausgang ACTIVE BEFORE INSERT OR UPDATE POSITION 9 AS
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
