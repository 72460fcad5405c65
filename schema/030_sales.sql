-- Kordavent database: sales: customers, articles and prices, orders
-- Firebird 3, SQL dialect 1, database character set ISO8859_1.
-- Applied in file-name order by kordavent-db; see schema/README.md.


-- Key generators
CREATE GENERATOR gen_cms_nr;
CREATE GENERATOR gen_versandadressen_id;
CREATE GENERATOR gen_kundenmerkmale_nr;
CREATE GENERATOR gen_kundenbonus_nr;
CREATE GENERATOR gen_kontakte_nr;
CREATE GENERATOR gen_besuchsadresse_nr;
CREATE GENERATOR gen_sonderpreise_nr;
CREATE GENERATOR gen_sonder_preise_nr;
CREATE GENERATOR gen_artikelset_nr;
CREATE GENERATOR gen_foto_nr;
CREATE GENERATOR gen_dokus_nr;
CREATE GENERATOR gen_preisakt_nr;
CREATE GENERATOR gen_rahmenauftrag_nr;
CREATE GENERATOR gen_nr_link_nr;
CREATE GENERATOR gen_auftrag_nr;
CREATE GENERATOR gen_auftrag_klar_nr;
CREATE GENERATOR gen_auftrags_pos_nr;
CREATE GENERATOR gen_ffcheck_nr;
CREATE GENERATOR gen_rezepte_pos_nr;
CREATE GENERATOR gen_order_nr;
CREATE GENERATOR gen_orderlog_nr;
CREATE GENERATOR gen_orderdoc_nr;
CREATE GENERATOR gen_orderplan_nr;

-- Customers 100000-899999, suppliers 900000-999999, prospects above 1000000 (gen_cms_nr).
CREATE TABLE t_kunden (
  nr INTEGER NOT NULL,
  name VARCHAR(60),
  name2 VARCHAR(60),
  name3 VARCHAR(60),
  strasse VARCHAR(60),
  lkz VARCHAR(5),
  plz VARCHAR(10),
  ort VARCHAR(60),
  matchcode VARCHAR(60),
  rechnungsname VARCHAR(60),
  telefon VARCHAR(30),
  telefax VARCHAR(30),
  email VARCHAR(100),
  internet VARCHAR(100),
  ausland d_Boolean DEFAULT 0,
  ustid VARCHAR(20),
  vertreter1 INTEGER,
  vertreter2 INTEGER,
  versandart INTEGER,
  spedinr INTEGER,
  kondition INTEGER,
  branche INTEGER DEFAULT 0,
  konzern INTEGER,
  kundengruppe VARCHAR(20),
  grosshdlrnr INTEGER,
  ist_grosshdlrnr SMALLINT DEFAULT 0,
  rabatt NUMERIC(15,2) DEFAULT 0,
  rabatt2 NUMERIC(15,2),
  wrg VARCHAR(3) DEFAULT 'EUR',
  lieferstop d_Boolean DEFAULT 0,
  anzeige d_Boolean DEFAULT 1,
  fibu d_Boolean DEFAULT 0,
  lieferantennr VARCHAR(30),
  lieferantennr2 VARCHAR(30),
  duns VARCHAR(20),
  iln VARCHAR(20),
  vermerke BLOB SUB_TYPE TEXT,
  sonder_vermerke BLOB SUB_TYPE TEXT,
  prod_vermerke BLOB SUB_TYPE TEXT,
  ab_1_fax d_Boolean DEFAULT 0,
  ab_fax VARCHAR(30),
  ab_1_mail d_Boolean DEFAULT 0,
  ab_1_mail_ez d_Boolean DEFAULT 0,
  ab_mail VARCHAR(200),
  ab_3_mail d_Boolean DEFAULT 0,
  ab_1_druck d_Boolean DEFAULT 0,
  ab_2_druck d_Boolean DEFAULT 0,
  ab_3_druck d_Boolean DEFAULT 0,
  re_1_fax d_Boolean DEFAULT 0,
  re_fax VARCHAR(30),
  re_1_mail d_Boolean DEFAULT 0,
  re_1_mail_ez d_Boolean DEFAULT 0,
  re_mail VARCHAR(200),
  re_3_mail d_Boolean DEFAULT 0,
  re_1_druck d_Boolean DEFAULT 0,
  re_2_druck d_Boolean DEFAULT 0,
  re_3_druck d_Boolean DEFAULT 0,
  re_4_druck d_Boolean DEFAULT 0,
  gbs_mail_1 d_Boolean DEFAULT 0,
  gbs_mail VARCHAR(200),
  gbs_fax_1 d_Boolean DEFAULT 0,
  gbs_fax VARCHAR(30),
  neuanlage TIMESTAMP,
  neuanlage_dierktanfrage d_Boolean DEFAULT 0,
  kreditversicherung VARCHAR(60),
  kreditversicherung_aa d_Boolean DEFAULT 0,
  kreditversicherung_stand d_date,
  kreditauskunft VARCHAR(60),
  kreditauskunft_aa d_Boolean DEFAULT 0,
  kreditauskunft_stand d_date,
  kreditversichert d_Boolean DEFAULT 0,
  kreditlimit NUMERIC(15,2),
  sammel_re d_Boolean DEFAULT 0,
  neutraler_ls d_Boolean DEFAULT 0,
  terminanzeige d_Boolean DEFAULT 0,
  gelangens_bs d_Boolean DEFAULT 0,
  regutschrift d_Boolean DEFAULT 0,
  entfernung1 NUMERIC(15,2),
  entfernung2 NUMERIC(15,2),
  notiz BLOB SUB_TYPE TEXT,
  name_gross VARCHAR(60),
  ort_gross VARCHAR(60),
  wurde_modifiziert d_Boolean DEFAULT 1,
  letzte_aenderung_am TIMESTAMP,
  letzte_aenderung_vom VARCHAR(31),
  CONSTRAINT pk_kunden PRIMARY KEY (nr)
);
CREATE INDEX ix_kunden_name_gross ON t_kunden (name_gross);
CREATE INDEX ix_kunden_plz ON t_kunden (plz);
CREATE INDEX ix_kunden_grosshdlrnr ON t_kunden (grosshdlrnr);

-- Ship-to addresses: id is the key, nr numbers the addresses of one customer.
CREATE TABLE t_versandadressen (
  id INTEGER NOT NULL,
  name VARCHAR(60),
  name2 VARCHAR(60),
  name3 VARCHAR(60),
  strasse VARCHAR(60),
  lkz VARCHAR(5),
  plz_ort VARCHAR(70),
  kdnr INTEGER NOT NULL,
  nr INTEGER NOT NULL,
  edi d_Boolean DEFAULT 0,
  abladestelle VARCHAR(30),
  lagerort VARCHAR(30),
  verbrauchsstelle VARCHAR(30),
  versandart INTEGER,
  spedinr INTEGER,
  cutoff VARCHAR(5),
  vlz_lt_abht INTEGER DEFAULT 0,
  vertreter2 INTEGER,
  vermerke BLOB SUB_TYPE TEXT,
  prod_vermerke BLOB SUB_TYPE TEXT,
  gueltig_von d_date,
  gueltig_bis d_date,
  name_gross VARCHAR(60),
  wurde_modifiziert d_Boolean DEFAULT 1,
  letzte_aenderung_am TIMESTAMP,
  letzte_aenderung_vom VARCHAR(31),
  CONSTRAINT pk_versandadressen PRIMARY KEY (id)
);
CREATE UNIQUE INDEX ux_versandadressen_kdnr_nr ON t_versandadressen (kdnr, nr);

CREATE TABLE t_kundenmerkmal (
  nr INTEGER NOT NULL,
  kdnr INTEGER,
  merkmal1 VARCHAR(60),
  merkmal2 VARCHAR(60),
  merkmal3 VARCHAR(60),
  notiz BLOB SUB_TYPE TEXT,
  wurde_modifiziert d_Boolean DEFAULT 1,
  letzte_aenderung_am TIMESTAMP,
  letzte_aenderung_vom VARCHAR(31),
  CONSTRAINT pk_kundenmerkmal PRIMARY KEY (nr)
);
CREATE INDEX ix_kundenmerkmal_kdnr ON t_kundenmerkmal (kdnr);

CREATE TABLE t_kundenbonus (
  nr INTEGER NOT NULL,
  kdnr INTEGER,
  pos INTEGER,
  name VARCHAR(60),
  bemerkung VARCHAR(200),
  info d_Boolean DEFAULT 0,
  kdnr_link INTEGER,
  umsatz_von NUMERIC(15,2) DEFAULT 0,
  umsatz_bis NUMERIC(15,2) DEFAULT 10000000,
  bonusprozent NUMERIC(15,2),
  gueltig_von d_date,
  gueltig_bis d_date,
  umsatz NUMERIC(15,2),
  bonus NUMERIC(15,2),
  stand_der_bearbeitung d_date,
  notiz BLOB SUB_TYPE TEXT,
  wurde_modifiziert d_Boolean DEFAULT 1,
  letzte_aenderung_am TIMESTAMP,
  letzte_aenderung_vom VARCHAR(31),
  CONSTRAINT pk_kundenbonus PRIMARY KEY (nr)
);
CREATE INDEX ix_kundenbonus_kdnr ON t_kundenbonus (kdnr);
CREATE INDEX ix_kundenbonus_kdnr_link ON t_kundenbonus (kdnr_link);

CREATE TABLE t_kontakte (
  nr INTEGER NOT NULL,
  kdnr INTEGER,
  k_anrede VARCHAR(30),
  k_titel VARCHAR(30),
  k_vorname VARCHAR(60),
  k_name VARCHAR(60),
  k_an VARCHAR(30),
  k_zhd VARCHAR(60),
  k_abteilung VARCHAR(60),
  k_funktion VARCHAR(60),
  k_fon VARCHAR(30),
  k_fon2 VARCHAR(30),
  k_fonmobil VARCHAR(30),
  k_fonprivat VARCHAR(30),
  k_fax VARCHAR(30),
  k_mail VARCHAR(100),
  k_geburtstag d_date,
  k_stand_am d_date,
  k_stand_von VARCHAR(31),
  typ SMALLINT DEFAULT 0,
  sprache INTEGER DEFAULT 1,
  kampagne VARCHAR(200),
  gueltig_von d_date,
  gueltig_bis d_date,
  notiz BLOB SUB_TYPE TEXT,
  wurde_modifiziert d_Boolean DEFAULT 1,
  letzte_aenderung_am TIMESTAMP,
  letzte_aenderung_vom VARCHAR(31),
  CONSTRAINT pk_kontakte PRIMARY KEY (nr)
);
CREATE INDEX ix_kontakte_kdnr ON t_kontakte (kdnr);

CREATE TABLE t_besuchsadresse (
  nr INTEGER NOT NULL,
  name VARCHAR(60),
  name2 VARCHAR(60),
  name3 VARCHAR(60),
  strasse VARCHAR(60),
  lkz VARCHAR(5),
  plz VARCHAR(10),
  ort VARCHAR(60),
  kdnr INTEGER,
  telefon VARCHAR(30),
  notiz BLOB SUB_TYPE TEXT,
  wurde_modifiziert d_Boolean DEFAULT 1,
  letzte_aenderung_am TIMESTAMP,
  letzte_aenderung_vom VARCHAR(31),
  CONSTRAINT pk_besuchsadresse PRIMARY KEY (nr)
);
CREATE INDEX ix_besuchsadresse_kdnr ON t_besuchsadresse (kdnr);

-- Article groups: name, material and units of the customer articles.
CREATE TABLE t_artikel (
  nr INTEGER NOT NULL,
  name VARCHAR(60),
  material VARCHAR(60),
  masseinheit1 INTEGER,
  masseinheit2 INTEGER,
  gesamt_gewicht NUMERIC(15,4),
  zusatz_gewicht NUMERIC(15,4),
  kz_schlauch d_Boolean DEFAULT 0,
  qualitaet VARCHAR(60),
  qklasse INTEGER DEFAULT 0,
  vk_preis NUMERIC(15,4),
  gewicht_qm NUMERIC(15,4),
  rolle_qm NUMERIC(15,4),
  umr_faktor_cbm_qm NUMERIC(15,4),
  warengruppe INTEGER,
  artikeltext BLOB SUB_TYPE TEXT,
  notiz BLOB SUB_TYPE TEXT,
  name_gross VARCHAR(60),
  material_gross VARCHAR(60),
  wurde_modifiziert d_Boolean DEFAULT 1,
  letzte_aenderung_am TIMESTAMP,
  letzte_aenderung_vom VARCHAR(31),
  CONSTRAINT pk_artikel PRIMARY KEY (nr)
);

-- Customer articles ("Sonderpreise"); referenced as sonpr_nr by all dependent tables.
CREATE TABLE t_sonderpreise (
  nr INTEGER NOT NULL,
  kdnr INTEGER,
  werk SMALLINT DEFAULT 1,
  artikelnr INTEGER,
  breite NUMERIC(15,3) DEFAULT 0,
  laenge NUMERIC(15,3) DEFAULT 0,
  hoehe NUMERIC(15,3) DEFAULT 0,
  lagen INTEGER DEFAULT 0,
  variante INTEGER DEFAULT 0,
  zusatz_breite NUMERIC(15,3),
  zusatz_lagen INTEGER,
  schenkel1 NUMERIC(15,3),
  basisbreite NUMERIC(15,3),
  schenkel2 NUMERIC(15,3),
  masse_verarbeitung VARCHAR(100),
  ges_gewicht NUMERIC(15,4),
  ges_gewicht_man d_Boolean DEFAULT 0,
  lademittel VARCHAR(20),
  lademittel_anzahl INTEGER,
  packmittel VARCHAR(20),
  packmittel_anzahl INTEGER,
  lm_b INTEGER,
  lm_l INTEGER,
  lm_h INTEGER,
  pm_druck d_Boolean DEFAULT 0,
  anzeige d_Boolean DEFAULT 1,
  standard d_Boolean DEFAULT 0,
  lagerauftrag d_Boolean DEFAULT 0,
  lohnschein d_Boolean DEFAULT 0,
  material_aus d_Boolean DEFAULT 0,
  edi d_Boolean DEFAULT 0,
  edi_vnr INTEGER DEFAULT 0,
  set_extern d_Boolean DEFAULT 0,
  artikelnr_extern VARCHAR(60),
  artikelname_extern VARCHAR(100),
  bestellnr_extern VARCHAR(60),
  artikelnr_grosshdlr VARCHAR(60),
  vermerk_extern_lang BLOB SUB_TYPE TEXT,
  vermerk_intern_lang BLOB SUB_TYPE TEXT,
  vermerk_verkauf BLOB SUB_TYPE TEXT,
  artikeltext BLOB SUB_TYPE TEXT,
  artikeltext_mergetype SMALLINT DEFAULT 0,
  aenderung_konstruktion VARCHAR(60),
  produktaufdruck VARCHAR(100),
  werkzeugnr VARCHAR(60),
  rillung VARCHAR(60),
  ext_preisbezug VARCHAR(60),
  datum TIMESTAMP,
  datum_erster_verkauf d_date,
  datum_letzter_verkauf d_date,
  pr_einh INTEGER,
  prov_satz1 NUMERIC(15,2),
  prov_satz2 NUMERIC(15,2),
  verp_einh INTEGER,
  verp_art VARCHAR(30),
  grosshdlrnr INTEGER,
  replication INTEGER,
  fuellmengepm INTEGER,
  wurde_modifiziert d_Boolean DEFAULT 1,
  letzte_aenderung_am TIMESTAMP,
  letzte_aenderung_vom VARCHAR(31),
  CONSTRAINT pk_sonderpreise PRIMARY KEY (nr)
);
CREATE INDEX ix_sonderpreise_kdnr_artikelnr ON t_sonderpreise (kdnr, artikelnr);
CREATE INDEX ix_sonderpreise_2 ON t_sonderpreise (artikelnr_extern);
CREATE INDEX ix_sonderpreise_edi_vnr ON t_sonderpreise (edi_vnr);

-- Price scales of a customer article (id = t_sonderpreise.nr).
CREATE TABLE t_sonder_preise (
  nr INTEGER NOT NULL,
  id INTEGER NOT NULL,
  menge NUMERIC(15,3) DEFAULT 0,
  preis NUMERIC(15,4),
  freihauspreis NUMERIC(15,4),
  rabatt NUMERIC(15,2) DEFAULT 0,
  kein_rabatt d_Boolean DEFAULT 0,
  wrg VARCHAR(3) DEFAULT 'EUR',
  vermerk VARCHAR(200),
  gueltig_von d_date,
  gueltig_bis d_date,
  replication INTEGER,
  wurde_modifiziert d_Boolean DEFAULT 1,
  letzte_aenderung_am TIMESTAMP,
  letzte_aenderung_vom VARCHAR(31),
  CONSTRAINT pk_sonder_preise PRIMARY KEY (nr)
);
CREATE INDEX ix_sonder_preise_id_menge ON t_sonder_preise (id, menge);

CREATE TABLE t_artikelset (
  nr INTEGER NOT NULL,
  sonpr_nr INTEGER NOT NULL,
  posnr INTEGER,
  set_position INTEGER,
  menge NUMERIC(15,3),
  vermerke BLOB SUB_TYPE TEXT,
  set_extern d_Boolean DEFAULT 0,
  wurde_modifiziert d_Boolean DEFAULT 1,
  letzte_aenderung_am TIMESTAMP,
  letzte_aenderung_vom VARCHAR(31),
  CONSTRAINT pk_artikelset PRIMARY KEY (nr)
);
CREATE INDEX ix_artikelset_sonpr_nr ON t_artikelset (sonpr_nr);
CREATE INDEX ix_artikelset_set_position ON t_artikelset (set_position);

CREATE TABLE t_foto (
  nr INTEGER NOT NULL,
  sonpr_nr INTEGER,
  description VARCHAR(200),
  ausrichtung SMALLINT DEFAULT 0,
  textposition SMALLINT DEFAULT 0,
  bild BLOB SUB_TYPE 0,
  aspekt d_Boolean DEFAULT 0,
  lohnschein d_Boolean DEFAULT 0,
  aufkleber d_Boolean DEFAULT 0,
  auftragsbest d_Boolean DEFAULT 0,
  prodauftrag d_Boolean DEFAULT 0,
  wurde_modifiziert d_Boolean DEFAULT 1,
  letzte_aenderung_am TIMESTAMP,
  letzte_aenderung_vom VARCHAR(31),
  CONSTRAINT pk_foto PRIMARY KEY (nr)
);
CREATE INDEX ix_foto_sonpr_nr ON t_foto (sonpr_nr);

CREATE TABLE t_dokus (
  nr INTEGER NOT NULL,
  ref_nr INTEGER,
  doktyp SMALLINT DEFAULT 1,
  posnr INTEGER,
  dokname VARCHAR(200),
  dokpfad VARCHAR(250),
  dokgruppe INTEGER,
  dokdatum TIMESTAMP,
  dokgroesse INTEGER,
  ablaufdatum d_date,
  dr_ab d_Boolean DEFAULT 0,
  dr_aufkleber d_Boolean DEFAULT 0,
  dr_pa d_Boolean DEFAULT 0,
  dr_los d_Boolean DEFAULT 0,
  notiz BLOB SUB_TYPE TEXT,
  wurde_modifiziert d_Boolean DEFAULT 1,
  letzte_aenderung_am TIMESTAMP,
  letzte_aenderung_vom VARCHAR(31),
  CONSTRAINT pk_dokus PRIMARY KEY (nr)
);
CREATE INDEX ix_dokus_ref_nr_doktyp ON t_dokus (ref_nr, doktyp);

-- Archive of bulk price updates.
CREATE TABLE t_preisakt (
  nr INTEGER NOT NULL,
  sonpr_nr INTEGER,
  datum d_date,
  notiz VARCHAR(250),
  differenz NUMERIC(15,2),
  archiv SMALLINT DEFAULT 1,
  wurde_modifiziert d_Boolean DEFAULT 1,
  letzte_aenderung_am TIMESTAMP,
  letzte_aenderung_vom VARCHAR(31),
  CONSTRAINT pk_preisakt PRIMARY KEY (nr)
);
CREATE INDEX ix_preisakt_sonpr_nr ON t_preisakt (sonpr_nr);

CREATE TABLE t_rahmenauftrag (
  nr INTEGER NOT NULL,
  sonpr_nr INTEGER,
  name VARCHAR(100),
  menge NUMERIC(15,3),
  startdatum d_date,
  enddatum d_date,
  vertragsdatum d_date,
  notiz BLOB SUB_TYPE TEXT,
  wurde_modifiziert d_Boolean DEFAULT 1,
  letzte_aenderung_am TIMESTAMP,
  letzte_aenderung_vom VARCHAR(31),
  CONSTRAINT pk_rahmenauftrag PRIMARY KEY (nr)
);
CREATE INDEX ix_rahmenauftrag_sonpr_nr ON t_rahmenauftrag (sonpr_nr);

CREATE TABLE t_nr_link (
  nr INTEGER NOT NULL,
  tabtyp VARCHAR(2) NOT NULL,
  nr1 INTEGER NOT NULL,
  nr2 INTEGER NOT NULL,
  notiz VARCHAR(200),
  CONSTRAINT pk_nr_link PRIMARY KEY (nr)
);
CREATE INDEX ix_nr_link_tabtyp_nr1 ON t_nr_link (tabtyp, nr1);
CREATE INDEX ix_nr_link_tabtyp_nr2 ON t_nr_link (tabtyp, nr2);

CREATE TABLE t_auftragsart (
  nr INTEGER NOT NULL,
  name VARCHAR(60),
  CONSTRAINT pk_auftragsart PRIMARY KEY (nr)
);

-- Sales orders; auftragsnr is the number users see (gen_auftrag_klar_nr).
CREATE TABLE t_auftrag (
  nr INTEGER NOT NULL,
  auftragsnr INTEGER,
  auftragsdatum d_date,
  kdnr INTEGER,
  name VARCHAR(60),
  rechnungsname VARCHAR(60),
  name2 VARCHAR(60),
  name3 VARCHAR(60),
  strasse VARCHAR(60),
  lkz VARCHAR(5),
  plz VARCHAR(10),
  ort VARCHAR(60),
  grosshdlrnr INTEGER,
  v_nr INTEGER DEFAULT 0,
  v_name VARCHAR(60),
  v_name2 VARCHAR(60),
  v_name3 VARCHAR(60),
  v_strasse VARCHAR(60),
  v_lkz VARCHAR(5),
  v_plz_ort VARCHAR(70),
  edi d_Boolean DEFAULT 0,
  wrg VARCHAR(3) DEFAULT 'EUR',
  ustid VARCHAR(20),
  kunden_rabatt NUMERIC(15,2) DEFAULT 0,
  kondition INTEGER,
  kondition_text VARCHAR(200),
  vertreter1 INTEGER,
  vertreter1_name VARCHAR(60),
  vertreter2 INTEGER,
  vertreter2_name VARCHAR(60),
  versandart INTEGER,
  versandart_text VARCHAR(60),
  lager INTEGER,
  lager_text VARCHAR(60),
  werk SMALLINT DEFAULT 1,
  werk_text VARCHAR(60),
  verkauf INTEGER,
  verkauf_name VARCHAR(60),
  auftragsart INTEGER DEFAULT 0,
  auftragsart_text VARCHAR(60),
  fertigwoche INTEGER,
  fertigwoche1 INTEGER,
  termin d_date,
  zeit VARCHAR(5),
  abschlusstag VARCHAR(60),
  pus_nr VARCHAR(30),
  vermerke BLOB SUB_TYPE TEXT,
  sonder_vermerke BLOB SUB_TYPE TEXT,
  prod_vermerke BLOB SUB_TYPE TEXT,
  mwst_nr INTEGER,
  mwst_name VARCHAR(60),
  mwst_wert NUMERIC(15,2),
  bestaetigung d_Boolean DEFAULT 0,
  bestaetigung_datum TIMESTAMP,
  prodauftrag d_Boolean DEFAULT 0,
  prodauftrag_datum TIMESTAMP,
  lohnschein d_Boolean DEFAULT 0,
  lohnschein_datum TIMESTAMP,
  abschluss d_Boolean DEFAULT 0,
  abschluss_datum TIMESTAMP,
  abschluss_fertig d_Boolean DEFAULT 0,
  fakt_stop d_Boolean DEFAULT 0,
  fakt_notiz BLOB SUB_TYPE TEXT,
  fakt_notizanzeige d_Boolean DEFAULT 0,
  auftragswert_eur NUMERIC(15,2),
  auftragswert_dem NUMERIC(15,2),
  auftragswert NUMERIC(15,2),
  rahmenauftrag INTEGER,
  wurde_modifiziert d_Boolean DEFAULT 1,
  letzte_aenderung_am TIMESTAMP,
  letzte_aenderung_vom VARCHAR(31),
  CONSTRAINT pk_auftrag PRIMARY KEY (nr)
);
CREATE UNIQUE INDEX ux_auftrag_auftragsnr ON t_auftrag (auftragsnr);
CREATE INDEX ix_auftrag_kdnr ON t_auftrag (kdnr);
CREATE INDEX ix_auftrag_abschluss_werk ON t_auftrag (abschluss, werk);
CREATE INDEX ix_auftrag_termin ON t_auftrag (termin);

-- Order positions.
CREATE TABLE t_auftrags_pos (
  nr INTEGER NOT NULL,
  auftragsnr INTEGER NOT NULL,
  posnr INTEGER,
  upos VARCHAR(10),
  sonpr_nr INTEGER,
  artikelnr INTEGER,
  artikeltext BLOB SUB_TYPE TEXT,
  auf_int_text BLOB SUB_TYPE TEXT,
  auf_zus_text BLOB SUB_TYPE TEXT,
  vermerk_intern_lang BLOB SUB_TYPE TEXT,
  ext_preisbezug VARCHAR(60),
  bestellmenge NUMERIC(15,3),
  mengennr INTEGER,
  mengentext VARCHAR(30),
  preis NUMERIC(15,4),
  rabatt NUMERIC(15,2) DEFAULT 0,
  pr_einh INTEGER,
  pr_einh_text VARCHAR(30),
  pr_faktor NUMERIC(15,4) DEFAULT 1,
  lademittel VARCHAR(20),
  lademittel_anzahl INTEGER,
  packmittel VARCHAR(20),
  packmittel_anzahl INTEGER,
  ges_gewicht NUMERIC(15,4),
  lohnschein d_Boolean DEFAULT 0,
  ls_druck d_Boolean DEFAULT 0,
  ls_gedruckt d_Boolean DEFAULT 0,
  geplant d_Boolean DEFAULT 0,
  abschluss d_Boolean DEFAULT 0,
  abschluss_datum TIMESTAMP,
  lager d_Boolean DEFAULT 0,
  edi d_Boolean DEFAULT 0,
  wurde_modifiziert d_Boolean DEFAULT 1,
  letzte_aenderung_am TIMESTAMP,
  letzte_aenderung_vom VARCHAR(31),
  CONSTRAINT pk_auftrags_pos PRIMARY KEY (nr)
);
CREATE INDEX ix_auftrags_pos_1 ON t_auftrags_pos (auftragsnr, posnr);
CREATE INDEX ix_auftrags_pos_sonpr_nr ON t_auftrags_pos (sonpr_nr);

-- Credit release status of an order.
CREATE TABLE t_ffcheck (
  nr INTEGER NOT NULL,
  auftragsnr INTEGER,
  fstatus SMALLINT DEFAULT 0,
  notiz BLOB SUB_TYPE TEXT,
  adatum TIMESTAMP,
  asumme_eur NUMERIC(15,2),
  fname VARCHAR(60),
  fdatum TIMESTAMP,
  fsumme_eur NUMERIC(15,2),
  CONSTRAINT pk_ffcheck PRIMARY KEY (nr)
);
CREATE INDEX ix_ffcheck_auftragsnr ON t_ffcheck (auftragsnr);

-- Recipe positions of an article group.
CREATE TABLE t_rezepte_pos (
  nr INTEGER NOT NULL,
  artikelnr INTEGER,
  posnr INTEGER,
  art VARCHAR(30),
  dimension VARCHAR(30),
  kostenstelle INTEGER,
  menge NUMERIC(15,4),
  mengeneinheit VARCHAR(20),
  notiz BLOB SUB_TYPE TEXT,
  wurde_modifiziert d_Boolean DEFAULT 1,
  letzte_aenderung_am TIMESTAMP,
  letzte_aenderung_vom VARCHAR(31),
  CONSTRAINT pk_rezepte_pos PRIMARY KEY (nr)
);

-- Customer orders made from call-offs or entered by hand.
CREATE TABLE t_order (
  nr INTEGER NOT NULL,
  kdnr INTEGER,
  vnr INTEGER,
  sonpr_nr INTEGER,
  termin d_date,
  zeit VARCHAR(5),
  menge NUMERIC(15,3),
  bestellnr VARCHAR(60),
  kw INTEGER,
  seen SMALLINT DEFAULT 0,
  storno SMALLINT DEFAULT 0,
  pus_nr VARCHAR(30) DEFAULT '',
  pus_pos VARCHAR(30),
  pus_abholung VARCHAR(30),
  auftragsnr INTEGER,
  amenge NUMERIC(15,3),
  notiz BLOB SUB_TYPE TEXT,
  wurde_modifiziert d_Boolean DEFAULT 1,
  letzte_aenderung_am TIMESTAMP,
  letzte_aenderung_vom VARCHAR(31),
  CONSTRAINT pk_order PRIMARY KEY (nr)
);
CREATE INDEX ix_order_kdnr_vnr_sonpr_nr ON t_order (kdnr, vnr, sonpr_nr);
CREATE INDEX ix_order_auftragsnr ON t_order (auftragsnr);

CREATE TABLE t_orderlog (
  nr INTEGER NOT NULL,
  ordernr INTEGER,
  logdatum d_date,
  termin VARCHAR(10),
  zeit VARCHAR(5),
  menge NUMERIC(15,3),
  bestellnr VARCHAR(60),
  edinr INTEGER,
  alternative SMALLINT DEFAULT 0,
  notiz BLOB SUB_TYPE TEXT,
  pus_nr VARCHAR(30),
  pus_pos VARCHAR(30),
  pus_abholung VARCHAR(30),
  docnr INTEGER,
  wurde_modifiziert d_Boolean DEFAULT 1,
  letzte_aenderung_am TIMESTAMP,
  letzte_aenderung_vom VARCHAR(31),
  CONSTRAINT pk_orderlog PRIMARY KEY (nr)
);
CREATE INDEX ix_orderlog_ordernr ON t_orderlog (ordernr);
CREATE INDEX ix_orderlog_docnr ON t_orderlog (docnr);

CREATE TABLE t_orderdoc (
  nr INTEGER NOT NULL,
  kdnr INTEGER,
  status SMALLINT DEFAULT 0,
  edatum TIMESTAMP,
  dokname VARCHAR(200),
  dokpfad VARCHAR(250),
  doktyp SMALLINT DEFAULT 1,
  dokgroesse INTEGER,
  dokdatum TIMESTAMP,
  dokinhalt BLOB SUB_TYPE 0,
  notiz BLOB SUB_TYPE TEXT,
  wurde_modifiziert d_Boolean DEFAULT 1,
  letzte_aenderung_am TIMESTAMP,
  letzte_aenderung_vom VARCHAR(31),
  CONSTRAINT pk_orderdoc PRIMARY KEY (nr)
);
CREATE INDEX ix_orderdoc_kdnr ON t_orderdoc (kdnr);

CREATE TABLE t_orderplan (
  nr INTEGER NOT NULL,
  orderdoc INTEGER,
  ordernr INTEGER,
  posnr INTEGER,
  termin VARCHAR(10),
  menge NUMERIC(15,3),
  notiz BLOB SUB_TYPE TEXT,
  CONSTRAINT pk_orderplan PRIMARY KEY (nr)
);
CREATE INDEX ix_orderplan_orderdoc ON t_orderplan (orderdoc);

-- Keys from generators; audit stamps and upper-case search copies.
SET TERM ^ ;
CREATE TRIGGER t_versandadressen_bi0 FOR t_versandadressen ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.id IS NULL) THEN NEW.id = GEN_ID(gen_versandadressen_id, 1);
END^

CREATE TRIGGER t_kundenmerkmal_bi0 FOR t_kundenmerkmal ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.nr IS NULL) THEN NEW.nr = GEN_ID(gen_kundenmerkmale_nr, 1);
END^

CREATE TRIGGER t_kundenbonus_bi0 FOR t_kundenbonus ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.nr IS NULL) THEN NEW.nr = GEN_ID(gen_kundenbonus_nr, 1);
END^

CREATE TRIGGER t_kontakte_bi0 FOR t_kontakte ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.nr IS NULL) THEN NEW.nr = GEN_ID(gen_kontakte_nr, 1);
END^

CREATE TRIGGER t_besuchsadresse_bi0 FOR t_besuchsadresse ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.nr IS NULL) THEN NEW.nr = GEN_ID(gen_besuchsadresse_nr, 1);
END^

CREATE TRIGGER t_sonderpreise_bi0 FOR t_sonderpreise ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.nr IS NULL) THEN NEW.nr = GEN_ID(gen_sonderpreise_nr, 1);
END^

CREATE TRIGGER t_sonder_preise_bi0 FOR t_sonder_preise ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.nr IS NULL) THEN NEW.nr = GEN_ID(gen_sonder_preise_nr, 1);
END^

CREATE TRIGGER t_artikelset_bi0 FOR t_artikelset ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.nr IS NULL) THEN NEW.nr = GEN_ID(gen_artikelset_nr, 1);
END^

CREATE TRIGGER t_foto_bi0 FOR t_foto ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.nr IS NULL) THEN NEW.nr = GEN_ID(gen_foto_nr, 1);
END^

CREATE TRIGGER t_dokus_bi0 FOR t_dokus ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.nr IS NULL) THEN NEW.nr = GEN_ID(gen_dokus_nr, 1);
END^

CREATE TRIGGER t_preisakt_bi0 FOR t_preisakt ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.nr IS NULL) THEN NEW.nr = GEN_ID(gen_preisakt_nr, 1);
END^

CREATE TRIGGER t_rahmenauftrag_bi0 FOR t_rahmenauftrag ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.nr IS NULL) THEN NEW.nr = GEN_ID(gen_rahmenauftrag_nr, 1);
END^

CREATE TRIGGER t_nr_link_bi0 FOR t_nr_link ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.nr IS NULL) THEN NEW.nr = GEN_ID(gen_nr_link_nr, 1);
END^

CREATE TRIGGER t_auftrag_bi0 FOR t_auftrag ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.nr IS NULL) THEN NEW.nr = GEN_ID(gen_auftrag_nr, 1);
  IF (NEW.auftragsnr IS NULL) THEN NEW.auftragsnr = GEN_ID(gen_auftrag_klar_nr, 1);
END^

CREATE TRIGGER t_auftrags_pos_bi0 FOR t_auftrags_pos ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.nr IS NULL) THEN NEW.nr = GEN_ID(gen_auftrags_pos_nr, 1);
END^

CREATE TRIGGER t_ffcheck_bi0 FOR t_ffcheck ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.nr IS NULL) THEN NEW.nr = GEN_ID(gen_ffcheck_nr, 1);
END^

CREATE TRIGGER t_rezepte_pos_bi0 FOR t_rezepte_pos ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.nr IS NULL) THEN NEW.nr = GEN_ID(gen_rezepte_pos_nr, 1);
END^

CREATE TRIGGER t_order_bi0 FOR t_order ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.nr IS NULL) THEN NEW.nr = GEN_ID(gen_order_nr, 1);
END^

CREATE TRIGGER t_orderlog_bi0 FOR t_orderlog ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.nr IS NULL) THEN NEW.nr = GEN_ID(gen_orderlog_nr, 1);
END^

CREATE TRIGGER t_orderdoc_bi0 FOR t_orderdoc ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.nr IS NULL) THEN NEW.nr = GEN_ID(gen_orderdoc_nr, 1);
END^

CREATE TRIGGER t_orderplan_bi0 FOR t_orderplan ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.nr IS NULL) THEN NEW.nr = GEN_ID(gen_orderplan_nr, 1);
END^

CREATE TRIGGER t_kunden_biu9 FOR t_kunden ACTIVE BEFORE INSERT OR UPDATE POSITION 9 AS
BEGIN
  NEW.name_gross = UPPER(NEW.name);
  NEW.ort_gross = UPPER(NEW.ort);
  NEW.letzte_aenderung_am = CURRENT_TIMESTAMP;
  NEW.letzte_aenderung_vom = CURRENT_USER;
  IF (INSERTING) THEN
  BEGIN
    IF (NEW.wurde_modifiziert IS NULL) THEN NEW.wurde_modifiziert = 1;
  END
  ELSE IF (NEW.wurde_modifiziert IS NOT DISTINCT FROM OLD.wurde_modifiziert) THEN
    NEW.wurde_modifiziert = 1;
END^

CREATE TRIGGER t_versandadressen_biu9 FOR t_versandadressen ACTIVE BEFORE INSERT OR UPDATE POSITION 9 AS
BEGIN
  NEW.name_gross = UPPER(NEW.name);
  NEW.letzte_aenderung_am = CURRENT_TIMESTAMP;
  NEW.letzte_aenderung_vom = CURRENT_USER;
  IF (INSERTING) THEN
  BEGIN
    IF (NEW.wurde_modifiziert IS NULL) THEN NEW.wurde_modifiziert = 1;
  END
  ELSE IF (NEW.wurde_modifiziert IS NOT DISTINCT FROM OLD.wurde_modifiziert) THEN
    NEW.wurde_modifiziert = 1;
END^

CREATE TRIGGER t_kundenmerkmal_biu9 FOR t_kundenmerkmal ACTIVE BEFORE INSERT OR UPDATE POSITION 9 AS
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

CREATE TRIGGER t_kundenbonus_biu9 FOR t_kundenbonus ACTIVE BEFORE INSERT OR UPDATE POSITION 9 AS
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

CREATE TRIGGER t_kontakte_biu9 FOR t_kontakte ACTIVE BEFORE INSERT OR UPDATE POSITION 9 AS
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

CREATE TRIGGER t_besuchsadresse_biu9 FOR t_besuchsadresse ACTIVE BEFORE INSERT OR UPDATE POSITION 9 AS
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

CREATE TRIGGER t_artikel_biu9 FOR t_artikel ACTIVE BEFORE INSERT OR UPDATE POSITION 9 AS
BEGIN
  NEW.name_gross = UPPER(NEW.name);
  NEW.material_gross = UPPER(NEW.material);
  NEW.letzte_aenderung_am = CURRENT_TIMESTAMP;
  NEW.letzte_aenderung_vom = CURRENT_USER;
  IF (INSERTING) THEN
  BEGIN
    IF (NEW.wurde_modifiziert IS NULL) THEN NEW.wurde_modifiziert = 1;
  END
  ELSE IF (NEW.wurde_modifiziert IS NOT DISTINCT FROM OLD.wurde_modifiziert) THEN
    NEW.wurde_modifiziert = 1;
END^

CREATE TRIGGER t_sonderpreise_biu9 FOR t_sonderpreise ACTIVE BEFORE INSERT OR UPDATE POSITION 9 AS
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

CREATE TRIGGER t_sonder_preise_biu9 FOR t_sonder_preise ACTIVE BEFORE INSERT OR UPDATE POSITION 9 AS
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

CREATE TRIGGER t_artikelset_biu9 FOR t_artikelset ACTIVE BEFORE INSERT OR UPDATE POSITION 9 AS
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

CREATE TRIGGER t_foto_biu9 FOR t_foto ACTIVE BEFORE INSERT OR UPDATE POSITION 9 AS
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

CREATE TRIGGER t_dokus_biu9 FOR t_dokus ACTIVE BEFORE INSERT OR UPDATE POSITION 9 AS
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

CREATE TRIGGER t_preisakt_biu9 FOR t_preisakt ACTIVE BEFORE INSERT OR UPDATE POSITION 9 AS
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

CREATE TRIGGER t_rahmenauftrag_biu9 FOR t_rahmenauftrag ACTIVE BEFORE INSERT OR UPDATE POSITION 9 AS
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

CREATE TRIGGER t_auftrag_biu9 FOR t_auftrag ACTIVE BEFORE INSERT OR UPDATE POSITION 9 AS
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

CREATE TRIGGER t_auftrags_pos_biu9 FOR t_auftrags_pos ACTIVE BEFORE INSERT OR UPDATE POSITION 9 AS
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

CREATE TRIGGER t_rezepte_pos_biu9 FOR t_rezepte_pos ACTIVE BEFORE INSERT OR UPDATE POSITION 9 AS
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

CREATE TRIGGER t_order_biu9 FOR t_order ACTIVE BEFORE INSERT OR UPDATE POSITION 9 AS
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

CREATE TRIGGER t_orderlog_biu9 FOR t_orderlog ACTIVE BEFORE INSERT OR UPDATE POSITION 9 AS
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

CREATE TRIGGER t_orderdoc_biu9 FOR t_orderdoc ACTIVE BEFORE INSERT OR UPDATE POSITION 9 AS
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

COMMIT WORK;
