-- Kordavent database: shipping: load lists, delivery notes, goods tags, carriers, forwarders
-- Firebird 3, SQL dialect 1, database character set ISO8859_1.
-- Applied in file-name order by kordavent-db; see schema/README.md.


-- Key generators
CREATE GENERATOR gen_sped_tarife_nr;
CREATE GENERATOR gen_lademittel_nr;
CREATE GENERATOR gen_packmittel_nr;
CREATE GENERATOR gen_lademittel_klt_nr;
CREATE GENERATOR gen_ladeliste_nr;
CREATE GENERATOR gen_lieferschein_nr;
CREATE GENERATOR gen_liefer_pos_nr;
CREATE GENERATOR gen_wanr_nr;
CREATE GENERATOR gen_wapmnr_nr;
CREATE GENERATOR gen_lpdruck_nr;
CREATE GENERATOR gen_frachtbrief_nr;
CREATE GENERATOR gen_wa_report_nr;

CREATE TABLE t_spedition (
  nr INTEGER NOT NULL,
  name VARCHAR(60),
  name2 VARCHAR(60),
  strasse VARCHAR(60),
  plz_ort VARCHAR(70),
  lkz VARCHAR(5),
  telefon VARCHAR(30),
  duns VARCHAR(20),
  iln VARCHAR(20),
  dfue SMALLINT DEFAULT 0,
  nve_von VARCHAR(20),
  nve_nxt VARCHAR(20),
  nve_bis VARCHAR(20),
  notiz BLOB SUB_TYPE TEXT,
  wurde_modifiziert d_Boolean DEFAULT 1,
  letzte_aenderung_am TIMESTAMP,
  letzte_aenderung_vom VARCHAR(31),
  CONSTRAINT pk_spedition PRIMARY KEY (nr)
);

CREATE TABLE t_sped_tarife (
  nr INTEGER NOT NULL,
  spedition INTEGER,
  pos INTEGER,
  name VARCHAR(60),
  edifakt_code VARCHAR(10),
  ist_termin d_Boolean DEFAULT 0,
  CONSTRAINT pk_sped_tarife PRIMARY KEY (nr)
);
CREATE INDEX ix_sped_tarife_spedition ON t_sped_tarife (spedition);

-- Load carriers; referenced by their code kurz.
CREATE TABLE t_lademittel (
  nr INTEGER NOT NULL,
  kurz VARCHAR(20) NOT NULL,
  name VARCHAR(60),
  kundenbezeichnung VARCHAR(60),
  edi_code VARCHAR(20),
  edi_labelkenng VARCHAR(1) DEFAULT 'S',
  edi_eigentumskenng VARCHAR(1) DEFAULT 'K',
  edi_stapelfaktor INTEGER DEFAULT 1,
  edi_abmessung CHAR(12) DEFAULT '000000000000',
  domino_code VARCHAR(10),
  palettenkonto d_Boolean DEFAULT 0,
  buchungs_id INTEGER,
  gewicht NUMERIC(15,3),
  preis NUMERIC(15,2),
  pauschal d_Boolean DEFAULT 0,
  aktuell d_Boolean DEFAULT 1,
  notiz BLOB SUB_TYPE TEXT,
  wurde_modifiziert d_Boolean DEFAULT 1,
  letzte_aenderung_am TIMESTAMP,
  letzte_aenderung_vom VARCHAR(31),
  CONSTRAINT pk_lademittel PRIMARY KEY (nr)
);
CREATE UNIQUE INDEX ux_lademittel_kurz ON t_lademittel (kurz);

CREATE TABLE t_packmittel (
  nr INTEGER NOT NULL,
  kurz VARCHAR(20) NOT NULL,
  name VARCHAR(60),
  gewicht NUMERIC(15,3),
  preis NUMERIC(15,2),
  pauschal d_Boolean DEFAULT 0,
  aktuell d_Boolean DEFAULT 1,
  palettenkonto d_Boolean DEFAULT 0,
  notiz BLOB SUB_TYPE TEXT,
  wurde_modifiziert d_Boolean DEFAULT 1,
  letzte_aenderung_am TIMESTAMP,
  letzte_aenderung_vom VARCHAR(31),
  CONSTRAINT pk_packmittel PRIMARY KEY (nr)
);
CREATE UNIQUE INDEX ux_packmittel_kurz ON t_packmittel (kurz);

CREATE TABLE t_lademittel_klt (
  nr INTEGER NOT NULL,
  master_lademittel INTEGER,
  klt_lademittel INTEGER,
  anzahl INTEGER,
  CONSTRAINT pk_lademittel_klt PRIMARY KEY (nr)
);
CREATE INDEX ix_lademittel_klt_1 ON t_lademittel_klt (master_lademittel);

-- Load lists.
CREATE TABLE t_ladeliste (
  nr INTEGER NOT NULL,
  versanddatum d_date,
  spedition INTEGER,
  spedition_text VARCHAR(60),
  ladungsart VARCHAR(30),
  sonderfahrt_nr VARCHAR(30),
  verlader INTEGER,
  verlader_name VARCHAR(60),
  kfz_kz BLOB SUB_TYPE TEXT,
  edi_abfahrt TIMESTAMP,
  edi_ankunft TIMESTAMP,
  sped_tarif_code VARCHAR(10),
  sped_tarif_termin TIMESTAMP,
  vermerke BLOB SUB_TYPE TEXT,
  versandart INTEGER,
  versandart_name VARCHAR(60),
  entfernung NUMERIC(15,2),
  edi_frankatur SMALLINT DEFAULT 0,
  wurde_modifiziert d_Boolean DEFAULT 1,
  letzte_aenderung_am TIMESTAMP,
  letzte_aenderung_vom VARCHAR(31),
  CONSTRAINT pk_ladeliste PRIMARY KEY (nr)
);
CREATE INDEX ix_ladeliste_versanddatum ON t_ladeliste (versanddatum);

-- Delivery notes; also the invoice head once rechnungsnr is set.
CREATE TABLE t_lieferschein (
  nr INTEGER NOT NULL,
  lieferscheinnr INTEGER,
  auftragsnr INTEGER,
  auftrags_klar_nr INTEGER,
  kdnr INTEGER,
  ladenr INTEGER,
  edi d_Boolean DEFAULT 0,
  versanddatum d_date,
  vers_datum d_date,
  lieferschein d_Boolean DEFAULT 0,
  lieferschein_datum d_date,
  rechnung d_Boolean DEFAULT 0,
  ls_faktura d_Boolean DEFAULT 0,
  r_faktura d_Boolean DEFAULT 0,
  rechnungsnr INTEGER,
  rechnungsdatum d_date,
  fibu d_Boolean DEFAULT 0,
  leistungsdatum d_date,
  rechnungswert_eur NUMERIC(15,2),
  mwst_wert NUMERIC(15,2),
  wrg VARCHAR(3) DEFAULT 'EUR',
  vermerke BLOB SUB_TYPE TEXT,
  rechnvermerke BLOB SUB_TYPE TEXT,
  vertreter1 INTEGER,
  pal_gebucht SMALLINT DEFAULT 0,
  edi_frankatur SMALLINT DEFAULT 0,
  wurde_modifiziert d_Boolean DEFAULT 1,
  letzte_aenderung_am TIMESTAMP,
  letzte_aenderung_vom VARCHAR(31),
  CONSTRAINT pk_lieferschein PRIMARY KEY (nr)
);
CREATE INDEX ix_lieferschein_auftragsnr ON t_lieferschein (auftragsnr);
CREATE INDEX ix_lieferschein_ladenr ON t_lieferschein (ladenr);
CREATE INDEX ix_lieferschein_rechnungsnr ON t_lieferschein (rechnungsnr);
CREATE INDEX ix_lieferschein_kdnr ON t_lieferschein (kdnr);
CREATE INDEX ix_lieferschein_lieferscheinnr ON t_lieferschein (lieferscheinnr);

-- Delivery positions.
CREATE TABLE t_liefer_pos (
  nr INTEGER NOT NULL,
  liefernr INTEGER NOT NULL,
  auftragsnr INTEGER,
  auftrags_position INTEGER,
  posnr INTEGER,
  upos VARCHAR(10),
  sonpr_nr INTEGER,
  artikelnr INTEGER,
  liefermenge NUMERIC(15,3),
  lademittel VARCHAR(20),
  lademittel_anzahl INTEGER,
  packmittel VARCHAR(20),
  packmittel_anzahl INTEGER,
  netto NUMERIC(15,3),
  tara NUMERIC(15,3),
  volumen NUMERIC(15,4),
  lm_b INTEGER,
  lm_l INTEGER,
  lm_h INTEGER,
  lm_auffuellen d_Boolean DEFAULT 0,
  gewicht_manuell d_Boolean DEFAULT 0,
  berechnet d_Boolean DEFAULT 0,
  gedruckt d_Boolean DEFAULT 0,
  abschluss d_Boolean DEFAULT 1,
  edi d_Boolean DEFAULT 0,
  wert_eur NUMERIC(15,2),
  leistungsdatum d_date,
  jahr INTEGER,
  monat INTEGER,
  kdnr INTEGER,
  vertreter1 INTEGER,
  grosshdlrnr INTEGER,
  ext_preisbezug VARCHAR(60),
  liefer_zus_text BLOB SUB_TYPE TEXT,
  wurde_modifiziert d_Boolean DEFAULT 1,
  letzte_aenderung_am TIMESTAMP,
  letzte_aenderung_vom VARCHAR(31),
  CONSTRAINT pk_liefer_pos PRIMARY KEY (nr)
);
CREATE INDEX ix_liefer_pos_liefernr_posnr ON t_liefer_pos (liefernr, posnr);
CREATE INDEX ix_liefer_pos_auftragsnr ON t_liefer_pos (auftragsnr);
CREATE INDEX ix_liefer_pos_auftrags_position ON t_liefer_pos (auftrags_position);
CREATE INDEX ix_liefer_pos_sonpr_nr ON t_liefer_pos (sonpr_nr);
CREATE INDEX ix_liefer_pos_leistungsdatum ON t_liefer_pos (leistungsdatum);

-- Goods tags, one per load unit.
CREATE TABLE t_wanr (
  nr INTEGER NOT NULL,
  lspos INTEGER,
  fuellmenge INTEGER,
  lademittel VARCHAR(20),
  nve VARCHAR(20),
  pm_anz INTEGER,
  CONSTRAINT pk_wanr PRIMARY KEY (nr)
);
CREATE INDEX ix_wanr_lspos ON t_wanr (lspos);

-- Packaging labels, one per package inside a load unit.
CREATE TABLE t_wapmnr (
  nr INTEGER NOT NULL,
  wanr INTEGER,
  fuellmenge INTEGER,
  packmittel VARCHAR(20),
  CONSTRAINT pk_wapmnr PRIMARY KEY (nr)
);
CREATE INDEX ix_wapmnr_wanr ON t_wapmnr (wanr);

-- Print log of delivery papers.
CREATE TABLE t_lpdruck (
  nr INTEGER NOT NULL,
  lpnr INTEGER,
  typ SMALLINT,
  druckdatum TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  druck_von VARCHAR(31) DEFAULT CURRENT_USER,
  CONSTRAINT pk_lpdruck PRIMARY KEY (nr)
);
CREATE INDEX ix_lpdruck_lpnr_typ ON t_lpdruck (lpnr, typ);

-- Freight letters.
CREATE TABLE t_frachtbrief (
  nr INTEGER NOT NULL,
  ladenr INTEGER,
  kdnr INTEGER,
  vnr INTEGER,
  CONSTRAINT pk_frachtbrief PRIMARY KEY (nr)
);
CREATE INDEX ix_frachtbrief_ladenr_kdnr_vnr ON t_frachtbrief (ladenr, kdnr, vnr);

-- Stored goods-tag and packaging-label layouts.
CREATE TABLE t_wa_report (
  nr INTEGER NOT NULL,
  report BLOB SUB_TYPE 0,
  reportname VARCHAR(100),
  form_typ CHAR(1),
  standard d_Boolean DEFAULT 0,
  wa_neutral d_Boolean DEFAULT 0,
  wurde_modifiziert d_Boolean DEFAULT 1,
  letzte_aenderung_am TIMESTAMP,
  letzte_aenderung_vom VARCHAR(31),
  CONSTRAINT pk_wa_report PRIMARY KEY (nr)
);

-- Keys from generators; audit stamps and upper-case search copies.
SET TERM ^ ;
CREATE TRIGGER t_sped_tarife_bi0 FOR t_sped_tarife ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.nr IS NULL) THEN NEW.nr = GEN_ID(gen_sped_tarife_nr, 1);
END^

CREATE TRIGGER t_lademittel_bi0 FOR t_lademittel ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.nr IS NULL) THEN NEW.nr = GEN_ID(gen_lademittel_nr, 1);
END^

CREATE TRIGGER t_packmittel_bi0 FOR t_packmittel ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.nr IS NULL) THEN NEW.nr = GEN_ID(gen_packmittel_nr, 1);
END^

CREATE TRIGGER t_lademittel_klt_bi0 FOR t_lademittel_klt ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.nr IS NULL) THEN NEW.nr = GEN_ID(gen_lademittel_klt_nr, 1);
END^

CREATE TRIGGER t_ladeliste_bi0 FOR t_ladeliste ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.nr IS NULL) THEN NEW.nr = GEN_ID(gen_ladeliste_nr, 1);
END^

CREATE TRIGGER t_lieferschein_bi0 FOR t_lieferschein ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.nr IS NULL) THEN NEW.nr = GEN_ID(gen_lieferschein_nr, 1);
END^

CREATE TRIGGER t_liefer_pos_bi0 FOR t_liefer_pos ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.nr IS NULL) THEN NEW.nr = GEN_ID(gen_liefer_pos_nr, 1);
END^

CREATE TRIGGER t_wanr_bi0 FOR t_wanr ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.nr IS NULL) THEN NEW.nr = GEN_ID(gen_wanr_nr, 1);
END^

CREATE TRIGGER t_wapmnr_bi0 FOR t_wapmnr ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.nr IS NULL) THEN NEW.nr = GEN_ID(gen_wapmnr_nr, 1);
END^

CREATE TRIGGER t_lpdruck_bi0 FOR t_lpdruck ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.nr IS NULL) THEN NEW.nr = GEN_ID(gen_lpdruck_nr, 1);
END^

CREATE TRIGGER t_frachtbrief_bi0 FOR t_frachtbrief ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.nr IS NULL) THEN NEW.nr = GEN_ID(gen_frachtbrief_nr, 1);
END^

CREATE TRIGGER t_wa_report_bi0 FOR t_wa_report ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.nr IS NULL) THEN NEW.nr = GEN_ID(gen_wa_report_nr, 1);
END^

CREATE TRIGGER t_spedition_biu9 FOR t_spedition ACTIVE BEFORE INSERT OR UPDATE POSITION 9 AS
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

CREATE TRIGGER t_lademittel_biu9 FOR t_lademittel ACTIVE BEFORE INSERT OR UPDATE POSITION 9 AS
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

CREATE TRIGGER t_packmittel_biu9 FOR t_packmittel ACTIVE BEFORE INSERT OR UPDATE POSITION 9 AS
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

CREATE TRIGGER t_ladeliste_biu9 FOR t_ladeliste ACTIVE BEFORE INSERT OR UPDATE POSITION 9 AS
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

CREATE TRIGGER t_lieferschein_biu9 FOR t_lieferschein ACTIVE BEFORE INSERT OR UPDATE POSITION 9 AS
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

CREATE TRIGGER t_liefer_pos_biu9 FOR t_liefer_pos ACTIVE BEFORE INSERT OR UPDATE POSITION 9 AS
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

CREATE TRIGGER t_wa_report_biu9 FOR t_wa_report ACTIVE BEFORE INSERT OR UPDATE POSITION 9 AS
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

COMMIT WORK;
