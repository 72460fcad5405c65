-- Kordavent database: production planning, records, maintenance plan, standard times
-- Firebird 3, SQL dialect 1, database character set ISO8859_1.
-- Applied in file-name order by kordavent-db; see schema/README.md.


-- Key generators
CREATE GENERATOR gen_prodplan_nr;
CREATE GENERATOR gen_prodplanpos_nr;
CREATE GENERATOR gen_fa_plan_nr;
CREATE GENERATOR gen_lohnschein_nr;
CREATE GENERATOR gen_lohn_nr;
CREATE GENERATOR gen_prodprogramm_nr;
CREATE GENERATOR gen_grammgruppe_nr;
CREATE GENERATOR gen_kordaplan_nr;
CREATE GENERATOR gen_kordaplanstatus_nr;

CREATE TABLE t_prodplan (
  nr INTEGER NOT NULL,
  werk SMALLINT DEFAULT 1,
  kw INTEGER,
  jahr INTEGER,
  von d_date,
  bis d_date,
  notiz BLOB SUB_TYPE TEXT,
  wurde_modifiziert d_Boolean DEFAULT 1,
  letzte_aenderung_am TIMESTAMP,
  letzte_aenderung_vom VARCHAR(31),
  CONSTRAINT pk_prodplan PRIMARY KEY (nr)
);
CREATE INDEX ix_prodplan_werk_jahr_kw ON t_prodplan (werk, jahr, kw);

CREATE TABLE t_prodplanpos (
  nr INTEGER NOT NULL,
  prodplan INTEGER,
  lager SMALLINT DEFAULT 0,
  posnr INTEGER,
  hauptpos d_Boolean DEFAULT 0,
  nseite VARCHAR(2),
  auftragsposnr INTEGER DEFAULT 0,
  sonpr_nr INTEGER,
  qklasse INTEGER,
  qualitaet VARCHAR(60),
  kpbreite NUMERIC(15,3),
  grammatur NUMERIC(15,3),
  rillung VARCHAR(60),
  gerillt d_Boolean DEFAULT 0,
  empfaenger VARCHAR(60),
  auftragsnr VARCHAR(30),
  rollenzahl INTEGER,
  zahlprobreite INTEGER,
  rollenbreite NUMERIC(15,3),
  wechsellaenge NUMERIC(15,3),
  wechselzahl_soll INTEGER,
  notiz BLOB SUB_TYPE TEXT,
  wurde_modifiziert d_Boolean DEFAULT 1,
  letzte_aenderung_am TIMESTAMP,
  letzte_aenderung_vom VARCHAR(31),
  CONSTRAINT pk_prodplanpos PRIMARY KEY (nr)
);
CREATE INDEX ix_prodplanpos_prodplan_posnr ON t_prodplanpos (prodplan, posnr);
CREATE INDEX ix_prodplanpos_sonpr_nr ON t_prodplanpos (sonpr_nr);

-- Job cards planned onto cost centres.
CREATE TABLE t_fa_plan (
  nr INTEGER NOT NULL,
  kst INTEGER,
  pos INTEGER,
  fanr INTEGER,
  werk SMALLINT DEFAULT 1,
  pstatus SMALLINT DEFAULT 0,
  status_zeit TIMESTAMP,
  pruef_zeit TIMESTAMP,
  notiz BLOB SUB_TYPE TEXT,
  wurde_modifiziert d_Boolean DEFAULT 1,
  letzte_aenderung_am TIMESTAMP,
  letzte_aenderung_vom VARCHAR(31),
  CONSTRAINT pk_fa_plan PRIMARY KEY (nr)
);
CREATE INDEX ix_fa_plan_kst_pos ON t_fa_plan (kst, pos);
CREATE INDEX ix_fa_plan_fanr ON t_fa_plan (fanr);

-- Standard times per customer article and cost centre.
CREATE TABLE t_lohnschein (
  nr INTEGER NOT NULL,
  posnr INTEGER,
  sonpr_nr INTEGER,
  kostenstelle INTEGER,
  sollzeit1 NUMERIC(15,4),
  sollzeit2 NUMERIC(15,4),
  sollzeit3 NUMERIC(15,4),
  sollzeit4 NUMERIC(15,4),
  sollzeit5 NUMERIC(15,4),
  ruestzeit NUMERIC(15,4),
  mengeneinheit NUMERIC(15,3) DEFAULT 1,
  pruefnr VARCHAR(30),
  vermerke BLOB SUB_TYPE TEXT,
  gueltig_von d_date,
  gueltig_bis d_date,
  grund VARCHAR(100),
  verfahren VARCHAR(100),
  protokoll BLOB SUB_TYPE 0,
  refakz d_Boolean DEFAULT 0,
  refazeit TIMESTAMP,
  refauser VARCHAR(31),
  wurde_modifiziert d_Boolean DEFAULT 1,
  letzte_aenderung_am TIMESTAMP,
  letzte_aenderung_vom VARCHAR(31),
  CONSTRAINT pk_lohnschein PRIMARY KEY (nr)
);
CREATE INDEX ix_lohnschein_1 ON t_lohnschein (sonpr_nr, kostenstelle);

-- Job times booked at the terminals and shift reports.
CREATE TABLE t_lohn (
  nr INTEGER NOT NULL,
  lohnschein INTEGER,
  kostenstelle INTEGER,
  lohnart VARCHAR(2),
  datum d_date,
  tag INTEGER,
  monat INTEGER,
  jahr INTEGER,
  startzeit TIMESTAMP,
  endzeit TIMESTAMP,
  pers1 INTEGER,
  pers2 INTEGER,
  pers3 INTEGER,
  pers4 INTEGER,
  sollzeit NUMERIC(15,4),
  istzeit NUMERIC(15,4),
  ruestzeit NUMERIC(15,4),
  lw_zeit NUMERIC(15,4),
  lwwzeit NUMERIC(15,4),
  palzeit NUMERIC(15,4),
  menge NUMERIC(15,3),
  ausschuss NUMERIC(15,3),
  mengeneinheit NUMERIC(15,3),
  perszahl INTEGER,
  werk SMALLINT DEFAULT 1,
  bereich VARCHAR(30),
  sonstiges VARCHAR(200),
  grund VARCHAR(60),
  wurde_modifiziert d_Boolean DEFAULT 1,
  letzte_aenderung_am TIMESTAMP,
  letzte_aenderung_vom VARCHAR(31),
  CONSTRAINT pk_lohn PRIMARY KEY (nr)
);
CREATE INDEX ix_lohn_lohnschein ON t_lohn (lohnschein);
CREATE INDEX ix_lohn_datum_werk ON t_lohn (datum, werk);
CREATE INDEX ix_lohn_pers1 ON t_lohn (pers1);

CREATE TABLE t_prodprogramm (
  nr INTEGER NOT NULL,
  datum d_date,
  werk SMALLINT DEFAULT 1,
  tag INTEGER,
  monat INTEGER,
  jahr INTEGER,
  grammatur NUMERIC(15,3),
  gruppe VARCHAR(30),
  startzeit TIMESTAMP,
  endzeit TIMESTAMP,
  istzeit NUMERIC(15,2),
  laufmeter NUMERIC(15,3),
  leistung NUMERIC(15,3),
  wechsel VARCHAR(400),
  notiz BLOB SUB_TYPE TEXT,
  wurde_modifiziert d_Boolean DEFAULT 1,
  letzte_aenderung_am TIMESTAMP,
  letzte_aenderung_vom VARCHAR(31),
  CONSTRAINT pk_prodprogramm PRIMARY KEY (nr)
);
CREATE INDEX ix_prodprogramm_datum_werk ON t_prodprogramm (datum, werk);

CREATE TABLE t_grammgruppe (
  nr INTEGER NOT NULL,
  werk SMALLINT DEFAULT 1,
  gramm1 NUMERIC(15,3),
  gramm2 NUMERIC(15,3),
  name VARCHAR(60),
  leistung NUMERIC(15,3),
  CONSTRAINT pk_grammgruppe PRIMARY KEY (nr)
);
CREATE INDEX ix_grammgruppe_werk ON t_grammgruppe (werk);

-- Recurring maintenance actions.
CREATE TABLE t_kordaplan (
  nr INTEGER NOT NULL,
  werk SMALLINT DEFAULT 1,
  laufnr INTEGER,
  titel SMALLINT DEFAULT 0,
  aktion VARCHAR(200),
  verantwortlich VARCHAR(60),
  startdatum d_date,
  turnustage INTEGER,
  info BLOB SUB_TYPE TEXT,
  header VARCHAR(200),
  stammdaten BLOB SUB_TYPE TEXT,
  stammdaten1 BLOB SUB_TYPE TEXT,
  stammdaten2 BLOB SUB_TYPE TEXT,
  wurde_modifiziert d_Boolean DEFAULT 1,
  letzte_aenderung_am TIMESTAMP,
  letzte_aenderung_vom VARCHAR(31),
  CONSTRAINT pk_kordaplan PRIMARY KEY (nr)
);
CREATE INDEX ix_kordaplan_werk_laufnr ON t_kordaplan (werk, laufnr);

CREATE TABLE t_kordaplanstatus (
  nr INTEGER NOT NULL,
  kordaplan INTEGER,
  aktionsdatum TIMESTAMP,
  status SMALLINT DEFAULT 0,
  nextdatum d_date,
  notiz BLOB SUB_TYPE TEXT,
  massnahme BLOB SUB_TYPE TEXT,
  wurde_modifiziert d_Boolean DEFAULT 1,
  letzte_aenderung_am TIMESTAMP,
  letzte_aenderung_vom VARCHAR(31),
  CONSTRAINT pk_kordaplanstatus PRIMARY KEY (nr)
);
CREATE INDEX ix_kordaplanstatus_kordaplan ON t_kordaplanstatus (kordaplan);

-- Keys from generators; audit stamps and upper-case search copies.
SET TERM ^ ;
CREATE TRIGGER t_prodplan_bi0 FOR t_prodplan ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.nr IS NULL) THEN NEW.nr = GEN_ID(gen_prodplan_nr, 1);
END^

CREATE TRIGGER t_prodplanpos_bi0 FOR t_prodplanpos ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.nr IS NULL) THEN NEW.nr = GEN_ID(gen_prodplanpos_nr, 1);
END^

CREATE TRIGGER t_fa_plan_bi0 FOR t_fa_plan ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.nr IS NULL) THEN NEW.nr = GEN_ID(gen_fa_plan_nr, 1);
END^

CREATE TRIGGER t_lohnschein_bi0 FOR t_lohnschein ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.nr IS NULL) THEN NEW.nr = GEN_ID(gen_lohnschein_nr, 1);
END^

CREATE TRIGGER t_lohn_bi0 FOR t_lohn ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.nr IS NULL) THEN NEW.nr = GEN_ID(gen_lohn_nr, 1);
END^

CREATE TRIGGER t_prodprogramm_bi0 FOR t_prodprogramm ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.nr IS NULL) THEN NEW.nr = GEN_ID(gen_prodprogramm_nr, 1);
END^

CREATE TRIGGER t_grammgruppe_bi0 FOR t_grammgruppe ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.nr IS NULL) THEN NEW.nr = GEN_ID(gen_grammgruppe_nr, 1);
END^

CREATE TRIGGER t_kordaplan_bi0 FOR t_kordaplan ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.nr IS NULL) THEN NEW.nr = GEN_ID(gen_kordaplan_nr, 1);
END^

CREATE TRIGGER t_kordaplanstatus_bi0 FOR t_kordaplanstatus ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.nr IS NULL) THEN NEW.nr = GEN_ID(gen_kordaplanstatus_nr, 1);
END^

CREATE TRIGGER t_prodplan_biu9 FOR t_prodplan ACTIVE BEFORE INSERT OR UPDATE POSITION 9 AS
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

CREATE TRIGGER t_prodplanpos_biu9 FOR t_prodplanpos ACTIVE BEFORE INSERT OR UPDATE POSITION 9 AS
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

CREATE TRIGGER t_fa_plan_biu9 FOR t_fa_plan ACTIVE BEFORE INSERT OR UPDATE POSITION 9 AS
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

CREATE TRIGGER t_lohnschein_biu9 FOR t_lohnschein ACTIVE BEFORE INSERT OR UPDATE POSITION 9 AS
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

CREATE TRIGGER t_lohn_biu9 FOR t_lohn ACTIVE BEFORE INSERT OR UPDATE POSITION 9 AS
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

CREATE TRIGGER t_prodprogramm_biu9 FOR t_prodprogramm ACTIVE BEFORE INSERT OR UPDATE POSITION 9 AS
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

CREATE TRIGGER t_kordaplan_biu9 FOR t_kordaplan ACTIVE BEFORE INSERT OR UPDATE POSITION 9 AS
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

CREATE TRIGGER t_kordaplanstatus_biu9 FOR t_kordaplanstatus ACTIVE BEFORE INSERT OR UPDATE POSITION 9 AS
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
