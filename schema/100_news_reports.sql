-- Kordavent database: internal news, mass mailing
-- Firebird 3, SQL dialect 1, database character set ISO8859_1.
-- Applied in file-name order by kordavent-db; see schema/README.md.


-- Key generators
CREATE GENERATOR gen_msg_group_nr;
CREATE GENERATOR gen_msg_permission_nr;
CREATE GENERATOR gen_msg_body_nr;
CREATE GENERATOR repl_g_dbnr;
CREATE GENERATOR gen_msg_to_nr;
CREATE GENERATOR gen_msg_read_nr;
CREATE GENERATOR gen_msg_rubric_nr;
CREATE GENERATOR gen_msg_rubricnr_nr;
CREATE GENERATOR gen_mailing_nr;
CREATE GENERATOR gen_mailing_doc_nr;
CREATE GENERATOR gen_mailing_log_nr;

CREATE TABLE t_msg_group (
  nr INTEGER NOT NULL,
  id VARCHAR(20),
  caption VARCHAR(100),
  wurde_modifiziert d_Boolean DEFAULT 1,
  letzte_aenderung_am TIMESTAMP,
  letzte_aenderung_vom VARCHAR(31),
  CONSTRAINT pk_msg_group PRIMARY KEY (nr)
);

CREATE TABLE t_msg_permission (
  nr INTEGER NOT NULL,
  group_nr INTEGER NOT NULL,
  account_nr INTEGER NOT NULL,
  CONSTRAINT pk_msg_permission PRIMARY KEY (nr)
);
CREATE UNIQUE INDEX ux_msg_permission_1 ON t_msg_permission (group_nr, account_nr);
CREATE INDEX ix_msg_permission_account_nr ON t_msg_permission (account_nr);

-- News messages.
CREATE TABLE t_msg_body (
  nr INTEGER NOT NULL,
  account_nr INTEGER,
  account_name VARCHAR(31) DEFAULT CURRENT_USER,
  group_nr INTEGER,
  parent_nr INTEGER DEFAULT 0,
  msg_level INTEGER DEFAULT 0,
  msg_hide SMALLINT DEFAULT 1,
  msg_from VARCHAR(100),
  msg_subject VARCHAR(250),
  msg_termin d_date,
  msg_docnr VARCHAR(20),
  msg_body BLOB SUB_TYPE TEXT,
  msg_bodytext BLOB SUB_TYPE TEXT,
  vertreter1 INTEGER,
  wurde_modifiziert d_Boolean DEFAULT 1,
  letzte_aenderung_am TIMESTAMP,
  letzte_aenderung_vom VARCHAR(31),
  CONSTRAINT pk_msg_body PRIMARY KEY (nr)
);
CREATE INDEX ix_msg_body_group_nr ON t_msg_body (group_nr);
CREATE INDEX ix_msg_body_parent_nr ON t_msg_body (parent_nr);
CREATE INDEX ix_msg_body_msg_docnr ON t_msg_body (msg_docnr);

CREATE TABLE t_msg_to (
  nr INTEGER NOT NULL,
  msg_nr INTEGER,
  account_nr INTEGER,
  to_type CHAR(1),
  CONSTRAINT pk_msg_to PRIMARY KEY (nr)
);
CREATE INDEX ix_msg_to_msg_nr ON t_msg_to (msg_nr);

CREATE TABLE t_msg_read (
  nr INTEGER NOT NULL,
  msg_nr INTEGER,
  account_nr INTEGER,
  read_notiz BLOB SUB_TYPE TEXT,
  hide_notiz SMALLINT DEFAULT 0,
  wurde_modifiziert d_Boolean DEFAULT 1,
  letzte_aenderung_am TIMESTAMP,
  letzte_aenderung_vom VARCHAR(31),
  CONSTRAINT pk_msg_read PRIMARY KEY (nr)
);
CREATE INDEX ix_msg_read_msg_nr_account_nr ON t_msg_read (msg_nr, account_nr);

CREATE TABLE t_msg_rubric (
  nr INTEGER NOT NULL,
  msg_group INTEGER,
  kz VARCHAR(10),
  name VARCHAR(60),
  kz_color SMALLINT DEFAULT 0,
  notiz BLOB SUB_TYPE TEXT,
  CONSTRAINT pk_msg_rubric PRIMARY KEY (nr)
);
CREATE INDEX ix_msg_rubric_msg_group ON t_msg_rubric (msg_group);

CREATE TABLE t_msg_rubricnr (
  nr INTEGER NOT NULL,
  msg_nr INTEGER,
  msg_rubric INTEGER,
  notiz BLOB SUB_TYPE TEXT,
  CONSTRAINT pk_msg_rubricnr PRIMARY KEY (nr)
);
CREATE INDEX ix_msg_rubricnr_msg_nr ON t_msg_rubricnr (msg_nr);

CREATE TABLE t_mailing (
  nr INTEGER NOT NULL,
  name VARCHAR(100),
  kuerzel VARCHAR(20),
  sprache INTEGER DEFAULT 1,
  aktiv d_Boolean DEFAULT 1,
  notiz BLOB SUB_TYPE TEXT,
  smtp_server VARCHAR(100),
  smtp_port INTEGER DEFAULT 25,
  smtp_user VARCHAR(100),
  smtp_pass VARCHAR(100),
  von_name VARCHAR(100),
  von_mail VARCHAR(100),
  reply_mail VARCHAR(100),
  bcc_mail VARCHAR(100),
  feldlist BLOB SUB_TYPE TEXT,
  wurde_modifiziert d_Boolean DEFAULT 1,
  letzte_aenderung_am TIMESTAMP,
  letzte_aenderung_vom VARCHAR(31),
  CONSTRAINT pk_mailing PRIMARY KEY (nr)
);
CREATE UNIQUE INDEX ux_mailing_name ON t_mailing (name);
CREATE UNIQUE INDEX ux_mailing_kuerzel ON t_mailing (kuerzel);

CREATE TABLE t_mailing_doc (
  nr INTEGER NOT NULL,
  mailingnr INTEGER,
  name VARCHAR(100),
  aktiv d_Boolean DEFAULT 1,
  sprache INTEGER DEFAULT 1,
  doctype SMALLINT DEFAULT 1,
  doc_source VARCHAR(250),
  doc_blob BLOB SUB_TYPE 0,
  notiz BLOB SUB_TYPE TEXT,
  wurde_modifiziert d_Boolean DEFAULT 1,
  letzte_aenderung_am TIMESTAMP,
  letzte_aenderung_vom VARCHAR(31),
  CONSTRAINT pk_mailing_doc PRIMARY KEY (nr)
);
CREATE INDEX ix_mailing_doc_mailingnr ON t_mailing_doc (mailingnr);

CREATE TABLE t_mailing_log (
  nr INTEGER NOT NULL,
  mailingnr INTEGER,
  kontaktnr INTEGER,
  wurde_modifiziert d_Boolean DEFAULT 1,
  letzte_aenderung_am TIMESTAMP,
  letzte_aenderung_vom VARCHAR(31),
  CONSTRAINT pk_mailing_log PRIMARY KEY (nr)
);
CREATE INDEX ix_mailing_log_1 ON t_mailing_log (mailingnr, kontaktnr);

-- Keys from generators; audit stamps and upper-case search copies.
SET TERM ^ ;
CREATE TRIGGER t_msg_group_bi0 FOR t_msg_group ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.nr IS NULL) THEN NEW.nr = GEN_ID(gen_msg_group_nr, 1);
END^

CREATE TRIGGER t_msg_permission_bi0 FOR t_msg_permission ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.nr IS NULL) THEN NEW.nr = GEN_ID(gen_msg_permission_nr, 1);
END^

CREATE TRIGGER t_msg_body_bi0 FOR t_msg_body ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.nr IS NULL) THEN NEW.nr = GEN_ID(gen_msg_body_nr, 1);
END^

CREATE TRIGGER t_msg_to_bi0 FOR t_msg_to ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.nr IS NULL) THEN NEW.nr = GEN_ID(gen_msg_to_nr, 1);
END^

CREATE TRIGGER t_msg_read_bi0 FOR t_msg_read ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.nr IS NULL) THEN NEW.nr = GEN_ID(gen_msg_read_nr, 1);
END^

CREATE TRIGGER t_msg_rubric_bi0 FOR t_msg_rubric ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.nr IS NULL) THEN NEW.nr = GEN_ID(gen_msg_rubric_nr, 1);
END^

CREATE TRIGGER t_msg_rubricnr_bi0 FOR t_msg_rubricnr ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.nr IS NULL) THEN NEW.nr = GEN_ID(gen_msg_rubricnr_nr, 1);
END^

CREATE TRIGGER t_mailing_bi0 FOR t_mailing ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.nr IS NULL) THEN NEW.nr = GEN_ID(gen_mailing_nr, 1);
END^

CREATE TRIGGER t_mailing_doc_bi0 FOR t_mailing_doc ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.nr IS NULL) THEN NEW.nr = GEN_ID(gen_mailing_doc_nr, 1);
END^

CREATE TRIGGER t_mailing_log_bi0 FOR t_mailing_log ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.nr IS NULL) THEN NEW.nr = GEN_ID(gen_mailing_log_nr, 1);
END^

CREATE TRIGGER t_msg_group_biu9 FOR t_msg_group ACTIVE BEFORE INSERT OR UPDATE POSITION 9 AS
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

CREATE TRIGGER t_msg_body_biu9 FOR t_msg_body ACTIVE BEFORE INSERT OR UPDATE POSITION 9 AS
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

CREATE TRIGGER t_msg_read_biu9 FOR t_msg_read ACTIVE BEFORE INSERT OR UPDATE POSITION 9 AS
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

CREATE TRIGGER t_mailing_biu9 FOR t_mailing ACTIVE BEFORE INSERT OR UPDATE POSITION 9 AS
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

CREATE TRIGGER t_mailing_doc_biu9 FOR t_mailing_doc ACTIVE BEFORE INSERT OR UPDATE POSITION 9 AS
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

CREATE TRIGGER t_mailing_log_biu9 FOR t_mailing_log ACTIVE BEFORE INSERT OR UPDATE POSITION 9 AS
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

COMMIT WORK;
