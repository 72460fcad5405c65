-- Kordavent database: core: settings, accounts and rights, reports, lookups, master tables
-- Firebird 3, SQL dialect 1, database character set ISO8859_1.
-- Applied in file-name order by kordavent-db; see schema/README.md.


-- Key generators
CREATE GENERATOR gen_lms_account_nr;
CREATE GENERATOR gen_lms_member_nr;
CREATE GENERATOR gen_lms_policy_nr;
CREATE GENERATOR gen_lms_permission_nr;
CREATE GENERATOR gen_lms_report_nr;
CREATE GENERATOR gen_lms_reportperm_nr;
CREATE GENERATOR gen_lms_wiki_nr;
CREATE GENERATOR gen_lms_wikiperm_nr;
CREATE GENERATOR gen_kv_coverage_nr;
CREATE GENERATOR gen_notiz_set_nr;
CREATE GENERATOR gen_notiz_log_nr;
CREATE GENERATOR gen_preset_nr;
CREATE GENERATOR gen_psjobs_nr;
CREATE GENERATOR gen_auswahl_nr;
CREATE GENERATOR gen_sprache_nr;
CREATE GENERATOR gen_sprachid_nr;
CREATE GENERATOR gen_sprachtext_nr;
CREATE GENERATOR gen_sprachzuordnung_nr;
CREATE GENERATOR gen_laendercode_nr;
CREATE GENERATOR gen_tariflohn_nr;
CREATE GENERATOR gen_zitate_nr;
CREATE GENERATOR gen_kurztext_nr;

-- Settings rows: nr 1 program settings, nr 2 EDI FTP account (notiz).
CREATE TABLE t_setup (
  nr INTEGER NOT NULL,
  fakturierung d_Boolean DEFAULT 1,
  fibuexport d_Boolean DEFAULT 1,
  leistungsdatum d_date,
  lohnabschluss d_date,
  pwd_replace_preise VARCHAR(128),
  notiz BLOB SUB_TYPE TEXT,
  bezeichnung VARCHAR(60),
  wurde_modifiziert d_Boolean DEFAULT 1,
  letzte_aenderung_am TIMESTAMP,
  letzte_aenderung_vom VARCHAR(31),
  CONSTRAINT pk_setup PRIMARY KEY (nr)
);

-- Login accounts (acc_typ 0) and group accounts (acc_typ 1). acc_pw holds the password hash.
CREATE TABLE t_lms_account (
  nr INTEGER NOT NULL,
  acc_name VARCHAR(31) NOT NULL,
  acc_pw VARCHAR(128),
  acc_typ SMALLINT DEFAULT 0,
  acc_active SMALLINT DEFAULT 1,
  acc_profil BLOB SUB_TYPE TEXT,
  ass_persnr INTEGER,
  acc_werksfilter INTEGER DEFAULT 0,
  acc_vertreterfilter VARCHAR(200),
  notiz BLOB SUB_TYPE TEXT,
  wurde_modifiziert d_Boolean DEFAULT 1,
  letzte_aenderung_am TIMESTAMP,
  letzte_aenderung_vom VARCHAR(31),
  acc_pw_aendern d_Boolean DEFAULT 0,
  CONSTRAINT pk_lms_account PRIMARY KEY (nr)
);
CREATE UNIQUE INDEX ux_lms_account_acc_name ON t_lms_account (acc_name);

CREATE TABLE t_lms_member (
  nr INTEGER NOT NULL,
  acc_master INTEGER NOT NULL,
  acc_child INTEGER NOT NULL,
  CONSTRAINT pk_lms_member PRIMARY KEY (nr)
);
CREATE UNIQUE INDEX ux_lms_member_1 ON t_lms_member (acc_master, acc_child);
CREATE INDEX ix_lms_member_acc_child ON t_lms_member (acc_child);

CREATE TABLE t_lms_policy (
  nr INTEGER NOT NULL,
  id VARCHAR(40) NOT NULL,
  caption VARCHAR(100),
  description VARCHAR(250),
  defaultgrant SMALLINT DEFAULT 0,
  grantable SMALLINT DEFAULT 1,
  ismenuitem SMALLINT DEFAULT 0,
  imageindex INTEGER,
  shortcut VARCHAR(40),
  tag INTEGER,
  notiz BLOB SUB_TYPE TEXT,
  CONSTRAINT pk_lms_policy PRIMARY KEY (nr)
);
CREATE INDEX ix_lms_policy_id ON t_lms_policy (id);

CREATE TABLE t_lms_permission (
  nr INTEGER NOT NULL,
  account_nr INTEGER NOT NULL,
  policy_nr INTEGER NOT NULL,
  CONSTRAINT pk_lms_permission PRIMARY KEY (nr)
);
CREATE UNIQUE INDEX ux_lms_permission_1 ON t_lms_permission (account_nr, policy_nr);
CREATE INDEX ix_lms_permission_policy_nr ON t_lms_permission (policy_nr);

-- Report centre tree: folders (formular 0) and reports (formular 1).
CREATE TABLE t_lms_report (
  nr INTEGER NOT NULL,
  id VARCHAR(40),
  knoten_nr INTEGER DEFAULT 0,
  formular SMALLINT DEFAULT 0,
  kurztext VARCHAR(100),
  langtext BLOB SUB_TYPE TEXT,
  dateiname VARCHAR(250),
  datei_datum TIMESTAMP,
  dfm BLOB SUB_TYPE 0,
  script BLOB SUB_TYPE TEXT,
  update_needed SMALLINT DEFAULT 0,
  wf SMALLINT DEFAULT 0,
  vf SMALLINT DEFAULT 0,
  wurde_modifiziert d_Boolean DEFAULT 1,
  letzte_aenderung_am TIMESTAMP,
  letzte_aenderung_vom VARCHAR(31),
  CONSTRAINT pk_lms_report PRIMARY KEY (nr)
);
CREATE INDEX ix_lms_report_knoten_nr ON t_lms_report (knoten_nr);

CREATE TABLE t_lms_reportperm (
  nr INTEGER NOT NULL,
  account_nr INTEGER NOT NULL,
  report_nr INTEGER NOT NULL,
  CONSTRAINT pk_lms_reportperm PRIMARY KEY (nr)
);
CREATE UNIQUE INDEX ux_lms_reportperm_1 ON t_lms_reportperm (account_nr, report_nr);
CREATE INDEX ix_lms_reportperm_report_nr ON t_lms_reportperm (report_nr);

CREATE TABLE t_lms_wiki (
  nr INTEGER NOT NULL,
  id VARCHAR(40),
  caption VARCHAR(100),
  description VARCHAR(250),
  url VARCHAR(250),
  notiz BLOB SUB_TYPE TEXT,
  wurde_modifiziert d_Boolean DEFAULT 1,
  letzte_aenderung_am TIMESTAMP,
  letzte_aenderung_vom VARCHAR(31),
  CONSTRAINT pk_lms_wiki PRIMARY KEY (nr)
);

CREATE TABLE t_lms_wikiperm (
  nr INTEGER NOT NULL,
  account_nr INTEGER NOT NULL,
  wiki_nr INTEGER NOT NULL,
  signdate TIMESTAMP,
  startdatum d_date,
  enddatum d_date,
  CONSTRAINT pk_lms_wikiperm PRIMARY KEY (nr)
);
CREATE UNIQUE INDEX ux_lms_wikiperm_1 ON t_lms_wikiperm (account_nr, wiki_nr);
CREATE INDEX ix_lms_wikiperm_wiki_nr ON t_lms_wikiperm (wiki_nr);

-- Usage statistics written when the program closes.
CREATE TABLE t_kv_coverage (
  nr INTEGER NOT NULL,
  cov_typ INTEGER,
  cov_nr INTEGER,
  cov_name VARCHAR(200),
  cov_count INTEGER,
  cov_datum TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  CONSTRAINT pk_kv_coverage PRIMARY KEY (nr)
);

CREATE TABLE t_notiz_set (
  nr INTEGER NOT NULL,
  tabname VARCHAR(31) NOT NULL,
  tabfeld VARCHAR(1000),
  CONSTRAINT pk_notiz_set PRIMARY KEY (nr)
);
CREATE UNIQUE INDEX ux_notiz_set_tabname ON t_notiz_set (tabname);

CREATE TABLE t_notiz_log (
  nr INTEGER NOT NULL,
  tabname VARCHAR(31),
  pknr INTEGER,
  kategorie VARCHAR(40),
  autolog SMALLINT DEFAULT 0,
  geloescht SMALLINT DEFAULT 0,
  notiz BLOB SUB_TYPE TEXT,
  wurde_modifiziert d_Boolean DEFAULT 1,
  letzte_aenderung_am TIMESTAMP,
  letzte_aenderung_vom VARCHAR(31),
  CONSTRAINT pk_notiz_log PRIMARY KEY (nr)
);
CREATE INDEX ix_notiz_log_tabname_pknr ON t_notiz_log (tabname, pknr);

CREATE TABLE t_preset (
  nr INTEGER NOT NULL,
  accountnr INTEGER,
  formular VARCHAR(40),
  name VARCHAR(60),
  notiz BLOB SUB_TYPE TEXT,
  CONSTRAINT pk_preset PRIMARY KEY (nr)
);
CREATE INDEX ix_preset_accountnr_formular ON t_preset (accountnr, formular);

-- Job list of the central print service.
CREATE TABLE t_psjobs (
  nr INTEGER NOT NULL,
  status SMALLINT DEFAULT 0,
  starttime TIMESTAMP,
  endtime TIMESTAMP,
  settings BLOB SUB_TYPE TEXT,
  notiz BLOB SUB_TYPE TEXT,
  CONSTRAINT pk_psjobs PRIMARY KEY (nr)
);

-- Selection lists: id 1 currencies, 2 quantity units, 3 plants.
CREATE TABLE t_auswahl (
  nr INTEGER NOT NULL,
  id INTEGER NOT NULL,
  wert INTEGER,
  name VARCHAR(60),
  wert1 NUMERIC(15,4),
  codemezf VARCHAR(10),
  notiz VARCHAR(200),
  CONSTRAINT pk_auswahl PRIMARY KEY (nr)
);
CREATE INDEX ix_auswahl_id_wert ON t_auswahl (id, wert);

CREATE TABLE t_sprache (
  nr INTEGER NOT NULL,
  name VARCHAR(40),
  aktiv SMALLINT DEFAULT 1,
  iso VARCHAR(5),
  CONSTRAINT pk_sprache PRIMARY KEY (nr)
);

CREATE TABLE t_sprachid (
  nr INTEGER NOT NULL,
  name VARCHAR(100),
  aktiv SMALLINT DEFAULT 1,
  CONSTRAINT pk_sprachid PRIMARY KEY (nr)
);
CREATE INDEX ix_sprachid_name ON t_sprachid (name);

CREATE TABLE t_sprachtext (
  nr INTEGER NOT NULL,
  sprache INTEGER,
  sprachid INTEGER,
  name BLOB SUB_TYPE TEXT,
  CONSTRAINT pk_sprachtext PRIMARY KEY (nr)
);
CREATE INDEX ix_sprachtext_sprachid ON t_sprachtext (sprachid);

CREATE TABLE t_sprachzuordnung (
  nr INTEGER NOT NULL,
  kdnr INTEGER,
  sprache INTEGER,
  formular VARCHAR(100),
  CONSTRAINT pk_sprachzuordnung PRIMARY KEY (nr)
);
CREATE INDEX ix_sprachzuordnung_kdnr ON t_sprachzuordnung (kdnr);

-- Countries: internal code ("D-") and ISO code.
CREATE TABLE t_laendercode (
  nr INTEGER NOT NULL,
  lkz_intern VARCHAR(5) NOT NULL,
  lkz VARCHAR(3),
  name VARCHAR(60),
  eu d_Boolean DEFAULT 0,
  steuerkz INTEGER,
  umsatzkto INTEGER,
  pec_text BLOB SUB_TYPE TEXT,
  pec_wrk1 SMALLINT DEFAULT 0,
  pec_wrk2 SMALLINT DEFAULT 0,
  wurde_modifiziert d_Boolean DEFAULT 1,
  letzte_aenderung_am TIMESTAMP,
  letzte_aenderung_vom VARCHAR(31),
  CONSTRAINT pk_laendercode PRIMARY KEY (nr)
);
CREATE UNIQUE INDEX ux_laendercode_lkz_intern ON t_laendercode (lkz_intern);

CREATE TABLE t_steuer (
  nr INTEGER NOT NULL,
  name VARCHAR(60),
  wert NUMERIC(15,2),
  gueltig_von d_date,
  gueltig_bis d_date,
  steuer_eu d_Boolean DEFAULT 0,
  steuer_nicht_eu d_Boolean DEFAULT 0,
  netto_fuer_brutto d_Boolean DEFAULT 0,
  steuerkz VARCHAR(10),
  wurde_modifiziert d_Boolean DEFAULT 1,
  letzte_aenderung_am TIMESTAMP,
  letzte_aenderung_vom VARCHAR(31),
  CONSTRAINT pk_steuer PRIMARY KEY (nr)
);

CREATE TABLE t_vertreter (
  nr INTEGER NOT NULL,
  name VARCHAR(60),
  vorname VARCHAR(60),
  vtmail VARCHAR(100),
  telefon VARCHAR(30),
  fax VARCHAR(30),
  prov_satz NUMERIC(15,2),
  notiz BLOB SUB_TYPE TEXT,
  wurde_modifiziert d_Boolean DEFAULT 1,
  letzte_aenderung_am TIMESTAMP,
  letzte_aenderung_vom VARCHAR(31),
  CONSTRAINT pk_vertreter PRIMARY KEY (nr)
);

CREATE TABLE t_versandart (
  nr INTEGER NOT NULL,
  name VARCHAR(60),
  freihaus d_Boolean DEFAULT 0,
  lkz VARCHAR(5),
  incoterm VARCHAR(10),
  incoterm_ort VARCHAR(60),
  notiz BLOB SUB_TYPE TEXT,
  wurde_modifiziert d_Boolean DEFAULT 1,
  letzte_aenderung_am TIMESTAMP,
  letzte_aenderung_vom VARCHAR(31),
  CONSTRAINT pk_versandart PRIMARY KEY (nr)
);

CREATE TABLE t_konditionen (
  nr INTEGER NOT NULL,
  kondition_text VARCHAR(200),
  kondition1 NUMERIC(15,2),
  kondition2 NUMERIC(15,2),
  tage1 INTEGER,
  tage2 INTEGER,
  nettotage INTEGER,
  zahltyp VARCHAR(20),
  wurde_modifiziert d_Boolean DEFAULT 1,
  letzte_aenderung_am TIMESTAMP,
  letzte_aenderung_vom VARCHAR(31),
  CONSTRAINT pk_konditionen PRIMARY KEY (nr)
);

CREATE TABLE t_branche (
  nr INTEGER NOT NULL,
  name VARCHAR(60),
  wurde_modifiziert d_Boolean DEFAULT 1,
  letzte_aenderung_am TIMESTAMP,
  letzte_aenderung_vom VARCHAR(31),
  CONSTRAINT pk_branche PRIMARY KEY (nr)
);

CREATE TABLE t_konzern (
  nr INTEGER NOT NULL,
  name VARCHAR(60),
  notiz BLOB SUB_TYPE TEXT,
  wurde_modifiziert d_Boolean DEFAULT 1,
  letzte_aenderung_am TIMESTAMP,
  letzte_aenderung_vom VARCHAR(31),
  CONSTRAINT pk_konzern PRIMARY KEY (nr)
);

CREATE TABLE t_lager (
  nr INTEGER NOT NULL,
  name VARCHAR(60),
  werk SMALLINT DEFAULT 1,
  wurde_modifiziert d_Boolean DEFAULT 1,
  letzte_aenderung_am TIMESTAMP,
  letzte_aenderung_vom VARCHAR(31),
  CONSTRAINT pk_lager PRIMARY KEY (nr)
);

CREATE TABLE t_kostenstellen (
  nr INTEGER NOT NULL,
  name VARCHAR(60),
  name2 VARCHAR(60),
  name3 VARCHAR(60),
  werk SMALLINT DEFAULT 1,
  notiz BLOB SUB_TYPE TEXT,
  wurde_modifiziert d_Boolean DEFAULT 1,
  letzte_aenderung_am TIMESTAMP,
  letzte_aenderung_vom VARCHAR(31),
  CONSTRAINT pk_kostenstellen PRIMARY KEY (nr)
);

-- Employees; nr is the personnel number. pin holds a hash, never the PIN itself.
CREATE TABLE t_personal (
  nr INTEGER NOT NULL,
  name VARCHAR(60),
  vorname VARCHAR(60),
  geschlecht CHAR(1),
  login_name VARCHAR(31),
  verkaufsnr INTEGER,
  telefon VARCHAR(30),
  email VARCHAR(100),
  werk SMALLINT DEFAULT 1,
  kostenstelle INTEGER,
  produktion d_Boolean DEFAULT 0,
  sf d_Boolean DEFAULT 0,
  zeiterfassung d_Boolean DEFAULT 0,
  ausweisnr VARCHAR(30),
  pin VARCHAR(128),
  bde_kst INTEGER,
  bde_anzeit TIMESTAMP,
  abrechnungsdatum TIMESTAMP,
  entfernung NUMERIC(15,2),
  wochenplan INTEGER,
  mitarbeitergruppe INTEGER,
  export SMALLINT DEFAULT 1,
  ss_zuschlag_5prozent d_Boolean DEFAULT 0,
  anwart VARCHAR(100),
  eintrittsdatum d_date,
  austrittsdatum d_date,
  angestellter d_Boolean DEFAULT 0,
  kurzarbeit d_Boolean DEFAULT 0,
  notiz BLOB SUB_TYPE TEXT,
  wurde_modifiziert d_Boolean DEFAULT 1,
  letzte_aenderung_am TIMESTAMP,
  letzte_aenderung_vom VARCHAR(31),
  CONSTRAINT pk_personal PRIMARY KEY (nr)
);
CREATE INDEX ix_personal_login_name ON t_personal (login_name);
CREATE INDEX ix_personal_verkaufsnr ON t_personal (verkaufsnr);
CREATE INDEX ix_personal_ausweisnr ON t_personal (ausweisnr);

CREATE TABLE t_tariflohn (
  nr INTEGER NOT NULL,
  persnr INTEGER,
  tariflohn NUMERIC(15,2),
  gueltig_ab d_date,
  CONSTRAINT pk_tariflohn PRIMARY KEY (nr)
);
CREATE INDEX ix_tariflohn_persnr ON t_tariflohn (persnr);

CREATE TABLE t_zitate (
  nr INTEGER NOT NULL,
  text BLOB SUB_TYPE TEXT,
  CONSTRAINT pk_zitate PRIMARY KEY (nr)
);

CREATE TABLE t_kurztext (
  nr INTEGER NOT NULL,
  name VARCHAR(60),
  text BLOB SUB_TYPE TEXT,
  CONSTRAINT pk_kurztext PRIMARY KEY (nr)
);

-- Keys from generators; audit stamps and upper-case search copies.
SET TERM ^ ;
CREATE TRIGGER t_lms_account_bi0 FOR t_lms_account ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.nr IS NULL) THEN NEW.nr = GEN_ID(gen_lms_account_nr, 1);
END^

CREATE TRIGGER t_lms_member_bi0 FOR t_lms_member ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.nr IS NULL) THEN NEW.nr = GEN_ID(gen_lms_member_nr, 1);
END^

CREATE TRIGGER t_lms_policy_bi0 FOR t_lms_policy ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.nr IS NULL) THEN NEW.nr = GEN_ID(gen_lms_policy_nr, 1);
END^

CREATE TRIGGER t_lms_permission_bi0 FOR t_lms_permission ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.nr IS NULL) THEN NEW.nr = GEN_ID(gen_lms_permission_nr, 1);
END^

CREATE TRIGGER t_lms_report_bi0 FOR t_lms_report ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.nr IS NULL) THEN NEW.nr = GEN_ID(gen_lms_report_nr, 1);
END^

CREATE TRIGGER t_lms_reportperm_bi0 FOR t_lms_reportperm ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.nr IS NULL) THEN NEW.nr = GEN_ID(gen_lms_reportperm_nr, 1);
END^

CREATE TRIGGER t_lms_wiki_bi0 FOR t_lms_wiki ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.nr IS NULL) THEN NEW.nr = GEN_ID(gen_lms_wiki_nr, 1);
END^

CREATE TRIGGER t_lms_wikiperm_bi0 FOR t_lms_wikiperm ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.nr IS NULL) THEN NEW.nr = GEN_ID(gen_lms_wikiperm_nr, 1);
END^

CREATE TRIGGER t_kv_coverage_bi0 FOR t_kv_coverage ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.nr IS NULL) THEN NEW.nr = GEN_ID(gen_kv_coverage_nr, 1);
END^

CREATE TRIGGER t_notiz_set_bi0 FOR t_notiz_set ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.nr IS NULL) THEN NEW.nr = GEN_ID(gen_notiz_set_nr, 1);
END^

CREATE TRIGGER t_notiz_log_bi0 FOR t_notiz_log ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.nr IS NULL) THEN NEW.nr = GEN_ID(gen_notiz_log_nr, 1);
END^

CREATE TRIGGER t_preset_bi0 FOR t_preset ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.nr IS NULL) THEN NEW.nr = GEN_ID(gen_preset_nr, 1);
END^

CREATE TRIGGER t_psjobs_bi0 FOR t_psjobs ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.nr IS NULL) THEN NEW.nr = GEN_ID(gen_psjobs_nr, 1);
END^

CREATE TRIGGER t_auswahl_bi0 FOR t_auswahl ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.nr IS NULL) THEN NEW.nr = GEN_ID(gen_auswahl_nr, 1);
END^

CREATE TRIGGER t_sprache_bi0 FOR t_sprache ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.nr IS NULL) THEN NEW.nr = GEN_ID(gen_sprache_nr, 1);
END^

CREATE TRIGGER t_sprachid_bi0 FOR t_sprachid ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.nr IS NULL) THEN NEW.nr = GEN_ID(gen_sprachid_nr, 1);
END^

CREATE TRIGGER t_sprachtext_bi0 FOR t_sprachtext ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.nr IS NULL) THEN NEW.nr = GEN_ID(gen_sprachtext_nr, 1);
END^

CREATE TRIGGER t_sprachzuordnung_bi0 FOR t_sprachzuordnung ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.nr IS NULL) THEN NEW.nr = GEN_ID(gen_sprachzuordnung_nr, 1);
END^

CREATE TRIGGER t_laendercode_bi0 FOR t_laendercode ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.nr IS NULL) THEN NEW.nr = GEN_ID(gen_laendercode_nr, 1);
END^

CREATE TRIGGER t_tariflohn_bi0 FOR t_tariflohn ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.nr IS NULL) THEN NEW.nr = GEN_ID(gen_tariflohn_nr, 1);
END^

CREATE TRIGGER t_zitate_bi0 FOR t_zitate ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.nr IS NULL) THEN NEW.nr = GEN_ID(gen_zitate_nr, 1);
END^

CREATE TRIGGER t_kurztext_bi0 FOR t_kurztext ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.nr IS NULL) THEN NEW.nr = GEN_ID(gen_kurztext_nr, 1);
END^

CREATE TRIGGER t_setup_biu9 FOR t_setup ACTIVE BEFORE INSERT OR UPDATE POSITION 9 AS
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

CREATE TRIGGER t_lms_account_biu9 FOR t_lms_account ACTIVE BEFORE INSERT OR UPDATE POSITION 9 AS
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

CREATE TRIGGER t_lms_report_biu9 FOR t_lms_report ACTIVE BEFORE INSERT OR UPDATE POSITION 9 AS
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

CREATE TRIGGER t_lms_wiki_biu9 FOR t_lms_wiki ACTIVE BEFORE INSERT OR UPDATE POSITION 9 AS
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

CREATE TRIGGER t_notiz_log_biu9 FOR t_notiz_log ACTIVE BEFORE INSERT OR UPDATE POSITION 9 AS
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

CREATE TRIGGER t_laendercode_biu9 FOR t_laendercode ACTIVE BEFORE INSERT OR UPDATE POSITION 9 AS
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

CREATE TRIGGER t_steuer_biu9 FOR t_steuer ACTIVE BEFORE INSERT OR UPDATE POSITION 9 AS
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

CREATE TRIGGER t_vertreter_biu9 FOR t_vertreter ACTIVE BEFORE INSERT OR UPDATE POSITION 9 AS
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

CREATE TRIGGER t_versandart_biu9 FOR t_versandart ACTIVE BEFORE INSERT OR UPDATE POSITION 9 AS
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

CREATE TRIGGER t_konditionen_biu9 FOR t_konditionen ACTIVE BEFORE INSERT OR UPDATE POSITION 9 AS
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

CREATE TRIGGER t_branche_biu9 FOR t_branche ACTIVE BEFORE INSERT OR UPDATE POSITION 9 AS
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

CREATE TRIGGER t_konzern_biu9 FOR t_konzern ACTIVE BEFORE INSERT OR UPDATE POSITION 9 AS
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

CREATE TRIGGER t_lager_biu9 FOR t_lager ACTIVE BEFORE INSERT OR UPDATE POSITION 9 AS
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

CREATE TRIGGER t_kostenstellen_biu9 FOR t_kostenstellen ACTIVE BEFORE INSERT OR UPDATE POSITION 9 AS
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

CREATE TRIGGER t_personal_biu9 FOR t_personal ACTIVE BEFORE INSERT OR UPDATE POSITION 9 AS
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
