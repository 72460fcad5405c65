-- Kordavent database: time recording: bookings, day records, plans, wage proof
-- Firebird 3, SQL dialect 1, database character set ISO8859_1.
-- Applied in file-name order by kordavent-db; see schema/README.md.


-- Key generators
CREATE GENERATOR gen_ze_kommengehen_nr;
CREATE GENERATOR gen_ze_wochenplan_nr;
CREATE GENERATOR gen_ze_schichtplan_nr;
CREATE GENERATOR gen_ze_tagesplan_nr;
CREATE GENERATOR gen_ze_anw_art_nr;
CREATE GENERATOR gen_ze_kalendarium_nr;
CREATE GENERATOR gen_ze_buchung_nr;
CREATE GENERATOR gen_ze_budetail_nr;
CREATE GENERATOR gen_ze_tageskonto_nr;
CREATE GENERATOR gen_ze_gzkonto_nr;
CREATE GENERATOR gen_ze_busignatur_nr;
CREATE GENERATOR gen_ze_la_regel_nr;
CREATE GENERATOR gen_pausenzeit_nr;
CREATE GENERATOR gen_ze_lazusatz_nr;
CREATE GENERATOR gen_ze_praemienart_nr;
CREATE GENERATOR gen_ze_lohnnachweis_nr;
CREATE GENERATOR gen_ze_sachbearbeiter_nr;

-- Raw coming/going bookings of the attendance kiosk.
CREATE TABLE t_ze_kommengehen (
  nr INTEGER NOT NULL,
  persnr INTEGER,
  zeit TIMESTAMP,
  kommen SMALLINT,
  rauchen SMALLINT DEFAULT 0,
  terminal SMALLINT DEFAULT 1,
  abschluss SMALLINT DEFAULT 0,
  CONSTRAINT pk_ze_kommengehen PRIMARY KEY (nr)
);
CREATE INDEX ix_ze_kommengehen_persnr_zeit ON t_ze_kommengehen (persnr, zeit);

CREATE TABLE t_ze_wochenplan (
  nr INTEGER NOT NULL,
  name VARCHAR(60),
  schichtplan1 INTEGER,
  verrechnung1 SMALLINT DEFAULT 0,
  schichtplan2 INTEGER,
  verrechnung2 SMALLINT DEFAULT 0,
  schichtplan3 INTEGER,
  verrechnung3 SMALLINT DEFAULT 0,
  schichtplan4 INTEGER,
  verrechnung4 SMALLINT DEFAULT 0,
  schichtplan5 INTEGER,
  verrechnung5 SMALLINT DEFAULT 0,
  schichtplan6 INTEGER,
  verrechnung6 SMALLINT DEFAULT 0,
  schichtplan7 INTEGER,
  verrechnung7 SMALLINT DEFAULT 0,
  wurde_modifiziert d_Boolean DEFAULT 1,
  letzte_aenderung_am TIMESTAMP,
  letzte_aenderung_vom VARCHAR(31),
  CONSTRAINT pk_ze_wochenplan PRIMARY KEY (nr)
);

CREATE TABLE t_ze_schichtplan (
  nr INTEGER NOT NULL,
  name VARCHAR(60),
  tagesplan1 INTEGER,
  tagesplan2 INTEGER,
  tagesplan3 INTEGER,
  tagesplan4 INTEGER,
  tagesplan5 INTEGER,
  tagesplan6 INTEGER,
  tagesplan7 INTEGER,
  tagesplan8 INTEGER,
  tagesplan9 INTEGER,
  wurde_modifiziert d_Boolean DEFAULT 1,
  letzte_aenderung_am TIMESTAMP,
  letzte_aenderung_vom VARCHAR(31),
  CONSTRAINT pk_ze_schichtplan PRIMARY KEY (nr)
);

CREATE TABLE t_ze_tagesplan (
  nr INTEGER NOT NULL,
  name VARCHAR(60),
  vonzeit d_time,
  biszeit d_time,
  sollzeitminuten INTEGER,
  schichtzeitminuten INTEGER,
  anwart VARCHAR(10),
  terminal d_Boolean DEFAULT 0,
  rechenregel INTEGER DEFAULT 0,
  pausenregel INTEGER DEFAULT 0,
  notiz BLOB SUB_TYPE TEXT,
  wurde_modifiziert d_Boolean DEFAULT 1,
  letzte_aenderung_am TIMESTAMP,
  letzte_aenderung_vom VARCHAR(31),
  CONSTRAINT pk_ze_tagesplan PRIMARY KEY (nr)
);

-- Kinds of day (attendance, holiday, absence).
CREATE TABLE t_ze_anw_art (
  nr INTEGER NOT NULL,
  anwart VARCHAR(10) NOT NULL,
  name VARCHAR(60),
  aktiv d_Boolean DEFAULT 1,
  kalendarium d_Boolean DEFAULT 0,
  anwesenheit d_Boolean DEFAULT 0,
  tageskonto d_Boolean DEFAULT 0,
  gleitzeitkonto d_Boolean DEFAULT 0,
  anfangswert SMALLINT DEFAULT 0,
  pos INTEGER,
  notiz BLOB SUB_TYPE TEXT,
  wurde_modifiziert d_Boolean DEFAULT 1,
  letzte_aenderung_am TIMESTAMP,
  letzte_aenderung_vom VARCHAR(31),
  CONSTRAINT pk_ze_anw_art PRIMARY KEY (nr)
);
CREATE UNIQUE INDEX ux_ze_anw_art_anwart ON t_ze_anw_art (anwart);

CREATE TABLE t_ze_kalendarium (
  nr INTEGER NOT NULL,
  anwart VARCHAR(10),
  datum d_date,
  jahr INTEGER,
  monat INTEGER,
  tag INTEGER,
  name VARCHAR(60),
  werk SMALLINT DEFAULT 1,
  festtag d_Boolean DEFAULT 0,
  wurde_modifiziert d_Boolean DEFAULT 1,
  letzte_aenderung_am TIMESTAMP,
  letzte_aenderung_vom VARCHAR(31),
  CONSTRAINT pk_ze_kalendarium PRIMARY KEY (nr)
);
CREATE INDEX ix_ze_kalendarium_werk_datum ON t_ze_kalendarium (werk, datum);

-- Day records.
CREATE TABLE t_ze_buchung (
  nr INTEGER NOT NULL,
  persnr INTEGER,
  tagesplan INTEGER,
  datum d_date,
  jahr INTEGER,
  monat INTEGER,
  tag INTEGER,
  sz_manuell SMALLINT DEFAULT 0,
  sollzeitminuten INTEGER,
  schichtzeitminuten INTEGER,
  istminuten INTEGER,
  status SMALLINT DEFAULT 0,
  wegegeld d_Boolean DEFAULT 0,
  wurde_modifiziert d_Boolean DEFAULT 1,
  letzte_aenderung_am TIMESTAMP,
  letzte_aenderung_vom VARCHAR(31),
  CONSTRAINT pk_ze_buchung PRIMARY KEY (nr)
);
CREATE INDEX ix_ze_buchung_persnr_datum ON t_ze_buchung (persnr, datum);
CREATE INDEX ix_ze_buchung_persnr_jahr_monat ON t_ze_buchung (persnr, jahr, monat);

-- Coming and going details of a day record.
CREATE TABLE t_ze_budetail (
  nr INTEGER NOT NULL,
  buchungnr INTEGER,
  vonzeit d_time,
  status SMALLINT,
  rauchen SMALLINT DEFAULT 0,
  order_kz VARCHAR(5),
  notiz VARCHAR(60),
  pause VARCHAR(2),
  wurde_modifiziert d_Boolean DEFAULT 1,
  letzte_aenderung_am TIMESTAMP,
  letzte_aenderung_vom VARCHAR(31),
  CONSTRAINT pk_ze_budetail PRIMARY KEY (nr)
);
CREATE INDEX ix_ze_budetail_buchungnr ON t_ze_budetail (buchungnr);

CREATE TABLE t_ze_tageskonto (
  nr INTEGER NOT NULL,
  persnr INTEGER,
  anwart VARCHAR(10),
  jahr INTEGER,
  monat INTEGER,
  tag INTEGER,
  anzahl NUMERIC(15,2),
  notiz VARCHAR(200),
  wurde_modifiziert d_Boolean DEFAULT 1,
  letzte_aenderung_am TIMESTAMP,
  letzte_aenderung_vom VARCHAR(31),
  CONSTRAINT pk_ze_tageskonto PRIMARY KEY (nr)
);
CREATE INDEX ix_ze_tageskonto_1 ON t_ze_tageskonto (persnr, jahr, monat);

-- Working-time balance rows.
CREATE TABLE t_ze_gzkonto (
  nr INTEGER NOT NULL,
  persnr INTEGER,
  datum d_date,
  jahr INTEGER,
  monat INTEGER,
  tag INTEGER,
  minuten INTEGER,
  status SMALLINT DEFAULT 0,
  gzart SMALLINT DEFAULT 0,
  notiz VARCHAR(200),
  wurde_modifiziert d_Boolean DEFAULT 1,
  letzte_aenderung_am TIMESTAMP,
  letzte_aenderung_vom VARCHAR(31),
  CONSTRAINT pk_ze_gzkonto PRIMARY KEY (nr)
);
CREATE INDEX ix_ze_gzkonto_persnr_jahr_monat ON t_ze_gzkonto (persnr, jahr, monat);

CREATE TABLE t_ze_busignatur (
  nr INTEGER NOT NULL,
  persnr INTEGER,
  jahr INTEGER,
  monat INTEGER,
  tag INTEGER,
  wurde_modifiziert d_Boolean DEFAULT 1,
  letzte_aenderung_am TIMESTAMP,
  letzte_aenderung_vom VARCHAR(31),
  CONSTRAINT pk_ze_busignatur PRIMARY KEY (nr)
);
CREATE INDEX ix_ze_busignatur_1 ON t_ze_busignatur (persnr, jahr, monat);

CREATE TABLE t_ze_lohnart (
  nr INTEGER NOT NULL,
  name VARCHAR(60),
  export d_Boolean DEFAULT 0,
  wurde_modifiziert d_Boolean DEFAULT 1,
  letzte_aenderung_am TIMESTAMP,
  letzte_aenderung_vom VARCHAR(31),
  CONSTRAINT pk_ze_lohnart PRIMARY KEY (nr)
);

CREATE TABLE t_ze_la_regel (
  nr INTEGER NOT NULL,
  werk SMALLINT DEFAULT 1,
  variantennr INTEGER,
  pos INTEGER,
  regel INTEGER,
  regel_kond VARCHAR(2),
  param1 INTEGER,
  param4 VARCHAR(60),
  param5 VARCHAR(60),
  lohnart INTEGER DEFAULT 0,
  kostenstelle INTEGER DEFAULT 0,
  gehezu_ja INTEGER DEFAULT 0,
  gehezu_nein INTEGER DEFAULT 0,
  notiz VARCHAR(200),
  wurde_modifiziert d_Boolean DEFAULT 1,
  letzte_aenderung_am TIMESTAMP,
  letzte_aenderung_vom VARCHAR(31),
  CONSTRAINT pk_ze_la_regel PRIMARY KEY (nr)
);
CREATE INDEX ix_ze_la_regel_1 ON t_ze_la_regel (werk, variantennr, pos);

CREATE TABLE t_ze_rechenregel (
  nr INTEGER NOT NULL,
  name VARCHAR(60),
  kappzeitminuten INTEGER,
  CONSTRAINT pk_ze_rechenregel PRIMARY KEY (nr)
);

CREATE TABLE t_ze_pausenregel (
  nr INTEGER NOT NULL,
  name VARCHAR(60),
  pausenregelung SMALLINT,
  pausenabzugminuten INTEGER,
  mindestminuten INTEGER,
  CONSTRAINT pk_ze_pausenregel PRIMARY KEY (nr)
);

CREATE TABLE t_pausenzeit (
  nr INTEGER NOT NULL,
  pause_von d_time,
  pause_bis d_time,
  wochentagsliste VARCHAR(20),
  gueltig_von d_date,
  gueltig_bis d_date,
  werk SMALLINT DEFAULT 1,
  CONSTRAINT pk_pausenzeit PRIMARY KEY (nr)
);

CREATE TABLE t_ze_lazusatz (
  nr INTEGER NOT NULL,
  persnr INTEGER,
  lohnart INTEGER,
  jahr INTEGER,
  monat INTEGER,
  betrag NUMERIC(15,2),
  status SMALLINT DEFAULT 1,
  notiz VARCHAR(200),
  wurde_modifiziert d_Boolean DEFAULT 1,
  letzte_aenderung_am TIMESTAMP,
  letzte_aenderung_vom VARCHAR(31),
  CONSTRAINT pk_ze_lazusatz PRIMARY KEY (nr)
);
CREATE INDEX ix_ze_lazusatz_1 ON t_ze_lazusatz (persnr, jahr, monat);

CREATE TABLE t_ze_praemienart (
  nr INTEGER NOT NULL,
  persnr INTEGER,
  praemienregel INTEGER,
  CONSTRAINT pk_ze_praemienart PRIMARY KEY (nr)
);
CREATE INDEX ix_ze_praemienart_persnr ON t_ze_praemienart (persnr);

CREATE TABLE t_ze_praemienregel (
  nr INTEGER NOT NULL,
  name VARCHAR(60),
  regel INTEGER,
  lohnart INTEGER,
  param1 NUMERIC(15,4),
  param2 NUMERIC(15,4),
  param3 NUMERIC(15,4),
  CONSTRAINT pk_ze_praemienregel PRIMARY KEY (nr)
);

CREATE TABLE t_ze_lohnnachweis (
  nr INTEGER NOT NULL,
  persnr INTEGER,
  kostenstelle INTEGER,
  lohnart INTEGER,
  datum d_date,
  jahr INTEGER,
  monat INTEGER,
  tag INTEGER,
  minuten INTEGER,
  betrag NUMERIC(15,2),
  status SMALLINT DEFAULT 0,
  wurde_modifiziert d_Boolean DEFAULT 1,
  letzte_aenderung_am TIMESTAMP,
  letzte_aenderung_vom VARCHAR(31),
  CONSTRAINT pk_ze_lohnnachweis PRIMARY KEY (nr)
);
CREATE INDEX ix_ze_lohnnachweis_1 ON t_ze_lohnnachweis (persnr, jahr, monat);

CREATE TABLE t_ze_magruppe (
  nr INTEGER NOT NULL,
  name VARCHAR(60),
  variantennr INTEGER,
  CONSTRAINT pk_ze_magruppe PRIMARY KEY (nr)
);

CREATE TABLE t_ze_sachbearbeiter (
  nr INTEGER NOT NULL,
  account_nr INTEGER,
  magruppe INTEGER,
  CONSTRAINT pk_ze_sachbearbeiter PRIMARY KEY (nr)
);
CREATE INDEX ix_ze_sachbearbeiter_account_nr ON t_ze_sachbearbeiter (account_nr);

-- Keys from generators; audit stamps and upper-case search copies.
SET TERM ^ ;
CREATE TRIGGER t_ze_kommengehen_bi0 FOR t_ze_kommengehen ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.nr IS NULL) THEN NEW.nr = GEN_ID(gen_ze_kommengehen_nr, 1);
END^

CREATE TRIGGER t_ze_wochenplan_bi0 FOR t_ze_wochenplan ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.nr IS NULL) THEN NEW.nr = GEN_ID(gen_ze_wochenplan_nr, 1);
END^

CREATE TRIGGER t_ze_schichtplan_bi0 FOR t_ze_schichtplan ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.nr IS NULL) THEN NEW.nr = GEN_ID(gen_ze_schichtplan_nr, 1);
END^

CREATE TRIGGER t_ze_tagesplan_bi0 FOR t_ze_tagesplan ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.nr IS NULL) THEN NEW.nr = GEN_ID(gen_ze_tagesplan_nr, 1);
END^

CREATE TRIGGER t_ze_anw_art_bi0 FOR t_ze_anw_art ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.nr IS NULL) THEN NEW.nr = GEN_ID(gen_ze_anw_art_nr, 1);
END^

CREATE TRIGGER t_ze_kalendarium_bi0 FOR t_ze_kalendarium ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.nr IS NULL) THEN NEW.nr = GEN_ID(gen_ze_kalendarium_nr, 1);
END^

CREATE TRIGGER t_ze_buchung_bi0 FOR t_ze_buchung ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.nr IS NULL) THEN NEW.nr = GEN_ID(gen_ze_buchung_nr, 1);
END^

CREATE TRIGGER t_ze_budetail_bi0 FOR t_ze_budetail ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.nr IS NULL) THEN NEW.nr = GEN_ID(gen_ze_budetail_nr, 1);
END^

CREATE TRIGGER t_ze_tageskonto_bi0 FOR t_ze_tageskonto ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.nr IS NULL) THEN NEW.nr = GEN_ID(gen_ze_tageskonto_nr, 1);
END^

CREATE TRIGGER t_ze_gzkonto_bi0 FOR t_ze_gzkonto ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.nr IS NULL) THEN NEW.nr = GEN_ID(gen_ze_gzkonto_nr, 1);
END^

CREATE TRIGGER t_ze_busignatur_bi0 FOR t_ze_busignatur ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.nr IS NULL) THEN NEW.nr = GEN_ID(gen_ze_busignatur_nr, 1);
END^

CREATE TRIGGER t_ze_la_regel_bi0 FOR t_ze_la_regel ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.nr IS NULL) THEN NEW.nr = GEN_ID(gen_ze_la_regel_nr, 1);
END^

CREATE TRIGGER t_pausenzeit_bi0 FOR t_pausenzeit ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.nr IS NULL) THEN NEW.nr = GEN_ID(gen_pausenzeit_nr, 1);
END^

CREATE TRIGGER t_ze_lazusatz_bi0 FOR t_ze_lazusatz ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.nr IS NULL) THEN NEW.nr = GEN_ID(gen_ze_lazusatz_nr, 1);
END^

CREATE TRIGGER t_ze_praemienart_bi0 FOR t_ze_praemienart ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.nr IS NULL) THEN NEW.nr = GEN_ID(gen_ze_praemienart_nr, 1);
END^

CREATE TRIGGER t_ze_lohnnachweis_bi0 FOR t_ze_lohnnachweis ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.nr IS NULL) THEN NEW.nr = GEN_ID(gen_ze_lohnnachweis_nr, 1);
END^

CREATE TRIGGER t_ze_sachbearbeiter_bi0 FOR t_ze_sachbearbeiter ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.nr IS NULL) THEN NEW.nr = GEN_ID(gen_ze_sachbearbeiter_nr, 1);
END^

CREATE TRIGGER t_ze_wochenplan_biu9 FOR t_ze_wochenplan ACTIVE BEFORE INSERT OR UPDATE POSITION 9 AS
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

CREATE TRIGGER t_ze_schichtplan_biu9 FOR t_ze_schichtplan ACTIVE BEFORE INSERT OR UPDATE POSITION 9 AS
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

CREATE TRIGGER t_ze_tagesplan_biu9 FOR t_ze_tagesplan ACTIVE BEFORE INSERT OR UPDATE POSITION 9 AS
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

CREATE TRIGGER t_ze_anw_art_biu9 FOR t_ze_anw_art ACTIVE BEFORE INSERT OR UPDATE POSITION 9 AS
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

CREATE TRIGGER t_ze_kalendarium_biu9 FOR t_ze_kalendarium ACTIVE BEFORE INSERT OR UPDATE POSITION 9 AS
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

CREATE TRIGGER t_ze_buchung_biu9 FOR t_ze_buchung ACTIVE BEFORE INSERT OR UPDATE POSITION 9 AS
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

CREATE TRIGGER t_ze_budetail_biu9 FOR t_ze_budetail ACTIVE BEFORE INSERT OR UPDATE POSITION 9 AS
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

CREATE TRIGGER t_ze_tageskonto_biu9 FOR t_ze_tageskonto ACTIVE BEFORE INSERT OR UPDATE POSITION 9 AS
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

CREATE TRIGGER t_ze_gzkonto_biu9 FOR t_ze_gzkonto ACTIVE BEFORE INSERT OR UPDATE POSITION 9 AS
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

CREATE TRIGGER t_ze_busignatur_biu9 FOR t_ze_busignatur ACTIVE BEFORE INSERT OR UPDATE POSITION 9 AS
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

CREATE TRIGGER t_ze_lohnart_biu9 FOR t_ze_lohnart ACTIVE BEFORE INSERT OR UPDATE POSITION 9 AS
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

CREATE TRIGGER t_ze_la_regel_biu9 FOR t_ze_la_regel ACTIVE BEFORE INSERT OR UPDATE POSITION 9 AS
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

CREATE TRIGGER t_ze_lazusatz_biu9 FOR t_ze_lazusatz ACTIVE BEFORE INSERT OR UPDATE POSITION 9 AS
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

CREATE TRIGGER t_ze_lohnnachweis_biu9 FOR t_ze_lohnnachweis ACTIVE BEFORE INSERT OR UPDATE POSITION 9 AS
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

COMMIT WORK;
