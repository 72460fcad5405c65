-- Kordavent demo company: master data.
-- "Kordavent Demo Verpackungen GmbH" with two plants (Werk 1 Ingolstadt, Werk 2 Bielefeld).
-- Loaded by "kordavent-db demo PATH" into a database made by "kordavent-db create PATH".
-- Keys are written out so that the rows can refer to each other; 030_generatoren.sql moves the
-- generators past them.

-- Settings row 1 (invoicing and accounting export open) and row 2 (EDI server account, empty).
INSERT INTO t_setup (nr, bezeichnung, fakturierung, fibuexport, leistungsdatum, lohnabschluss)
  VALUES (1, 'Programmeinstellungen', 1, 1, '01.01.2026', '30.11.2026');
INSERT INTO t_setup (nr, bezeichnung, notiz) VALUES (2, 'EDI-Server', '');

-- Selection lists: 1 currencies, 2 quantity units (wert1 = price factor), 3 plants.
INSERT INTO t_auswahl (nr, id, wert, name, wert1) VALUES (1, 1, 1, 'EUR', 1);
INSERT INTO t_auswahl (nr, id, wert, name, wert1) VALUES (2, 1, 2, 'CHF', 1);
INSERT INTO t_auswahl (nr, id, wert, name, wert1) VALUES (3, 1, 3, 'USD', 1);
INSERT INTO t_auswahl (nr, id, wert, name, wert1, codemezf) VALUES (10, 2, 1, 'Rolle', 1, 'RO');
INSERT INTO t_auswahl (nr, id, wert, name, wert1, codemezf) VALUES (11, 2, 2, 'Stück', 1, 'H87');
INSERT INTO t_auswahl (nr, id, wert, name, wert1, codemezf) VALUES (12, 2, 3, '100 Stück', 100, 'H87');
INSERT INTO t_auswahl (nr, id, wert, name, wert1, codemezf) VALUES (13, 2, 8, '1000 Stück', 1000, 'H87');
INSERT INTO t_auswahl (nr, id, wert, name, wert1, codemezf) VALUES (14, 2, 4, 'Meter', 1, 'MTR');
INSERT INTO t_auswahl (nr, id, wert, name, wert1, codemezf) VALUES (15, 2, 5, 'qm', 1, 'MTK');
INSERT INTO t_auswahl (nr, id, wert, name, wert1, codemezf) VALUES (16, 2, 7, 'kg', 1, 'KGM');
INSERT INTO t_auswahl (nr, id, wert, name, wert1, codemezf) VALUES (17, 2, 10, 'Set', 1, 'SET');
INSERT INTO t_auswahl (nr, id, wert, name, wert1) VALUES (20, 3, 1, 'Werk Ingolstadt', 1);
INSERT INTO t_auswahl (nr, id, wert, name, wert1) VALUES (21, 3, 2, 'Werk Bielefeld', 1);

-- Taxes and countries.
INSERT INTO t_steuer (nr, name, wert, gueltig_von, gueltig_bis, steuer_eu, steuer_nicht_eu, netto_fuer_brutto)
  VALUES (19, 'USt 19 %', 19, '01.01.2007', '31.12.2099', 0, 0, 0);
INSERT INTO t_steuer (nr, name, wert, gueltig_von, gueltig_bis, steuer_eu, steuer_nicht_eu, netto_fuer_brutto)
  VALUES (16, 'USt 16 %', 16, '01.01.1998', '31.12.2099', 0, 0, 0);
INSERT INTO t_steuer (nr, name, wert, gueltig_von, gueltig_bis, steuer_eu, steuer_nicht_eu, netto_fuer_brutto)
  VALUES (1, 'Innergemeinschaftliche Lieferung', 0, '01.01.1993', '31.12.2099', 1, 0, 0);
INSERT INTO t_steuer (nr, name, wert, gueltig_von, gueltig_bis, steuer_eu, steuer_nicht_eu, netto_fuer_brutto)
  VALUES (2, 'Ausfuhr Drittland', 0, '01.01.1993', '31.12.2099', 0, 1, 0);
INSERT INTO t_laendercode (nr, lkz_intern, lkz, name, eu, steuerkz, umsatzkto, pec_wrk1, pec_wrk2)
  VALUES (1, 'D-', 'DE', 'Deutschland', 1, 19, 8400, 0, 0);
INSERT INTO t_laendercode (nr, lkz_intern, lkz, name, eu, steuerkz, umsatzkto, pec_text, pec_wrk1, pec_wrk2)
  VALUES (2, 'A-', 'AT', 'Österreich', 1, 1, 8125, 'Ursprungserklärung: Die Waren sind präferenzbegünstigt.', 1, 1);
INSERT INTO t_laendercode (nr, lkz_intern, lkz, name, eu, steuerkz, umsatzkto, pec_wrk1, pec_wrk2)
  VALUES (3, 'CH-', 'CH', 'Schweiz', 0, 2, 8120, 0, 0);
INSERT INTO t_laendercode (nr, lkz_intern, lkz, name, eu, steuerkz, umsatzkto, pec_wrk1, pec_wrk2)
  VALUES (4, 'F-', 'FR', 'Frankreich', 1, 1, 8125, 0, 0);

-- Representatives, shipping methods, payment terms, industries, stores, cost centres.
INSERT INTO t_vertreter (nr, name, vorname, vtmail, telefon) VALUES (10, 'Berger', 'Hans', 'h.berger@kordavent-demo.de', '0841 555-110');
INSERT INTO t_vertreter (nr, name, vorname, vtmail, telefon) VALUES (20, 'Lang', 'Petra', 'p.lang@kordavent-demo.de', '0521 555-220');
INSERT INTO t_versandart (nr, name, freihaus, incoterm, incoterm_ort) VALUES (1, 'Spedition unfrei', 0, 'EXW', 'Ingolstadt');
INSERT INTO t_versandart (nr, name, freihaus, incoterm, incoterm_ort) VALUES (2, 'Frei Haus', 1, 'DAP', 'Empfänger');
INSERT INTO t_versandart (nr, name, freihaus, incoterm, incoterm_ort) VALUES (3, 'Selbstabholer', 0, 'FCA', 'Ingolstadt');
INSERT INTO t_konditionen (nr, kondition_text, kondition1, tage1, nettotage, zahltyp)
  VALUES (1, '30 Tage netto', 0, 0, 30, 'Überweisung');
INSERT INTO t_konditionen (nr, kondition_text, kondition1, tage1, nettotage, zahltyp)
  VALUES (2, '14 Tage 2 % Skonto, 30 Tage netto', 2, 14, 30, 'Überweisung');
INSERT INTO t_branche (nr, name) VALUES (1, 'Automobilzulieferer');
INSERT INTO t_branche (nr, name) VALUES (2, 'Maschinenbau');
INSERT INTO t_branche (nr, name) VALUES (3, 'Großhandel');
INSERT INTO t_konzern (nr, name) VALUES (1, 'Süd-Holding');
INSERT INTO t_lager (nr, name, werk) VALUES (1, 'Fertigwarenlager Ingolstadt', 1);
INSERT INTO t_lager (nr, name, werk) VALUES (2, 'Fertigwarenlager Bielefeld', 2);
INSERT INTO t_kostenstellen (nr, name, name2, werk) VALUES (110, 'Rollenschneider', 'Halle 1', 1);
INSERT INTO t_kostenstellen (nr, name, name2, werk) VALUES (120, 'Stanze', 'Halle 1', 1);
INSERT INTO t_kostenstellen (nr, name, name2, werk) VALUES (210, 'Kaschieranlage', 'Halle A', 2);
INSERT INTO t_auftragsart (nr, name) VALUES (0, 'Normalauftrag');
INSERT INTO t_auftragsart (nr, name) VALUES (2, 'Gutschrift');
INSERT INTO t_auftragsart (nr, name) VALUES (5, 'Null-Auftrag');
INSERT INTO t_auftragsart (nr, name) VALUES (7, 'Lagerauftrag ohne Lieferschein');
INSERT INTO t_auftragsart (nr, name) VALUES (8, 'Interner Auftrag');

-- Employees (nr = personnel number); PINs are set through the program, which stores a hash.
INSERT INTO t_personal (nr, name, vorname, geschlecht, login_name, verkaufsnr, telefon, email, werk, kostenstelle, produktion, zeiterfassung, ausweisnr, entfernung, wochenplan, mitarbeitergruppe, export, eintrittsdatum)
  VALUES (1001, 'Schmidt', 'Anna', 'W', 'DEMO', 1, '0841 555-101', 'a.schmidt@kordavent-demo.de', 1, NULL, 0, 0, NULL, 0, NULL, NULL, 0, '01.04.2015');
INSERT INTO t_personal (nr, name, vorname, geschlecht, login_name, verkaufsnr, telefon, email, werk, kostenstelle, produktion, zeiterfassung, ausweisnr, entfernung, wochenplan, mitarbeitergruppe, export, eintrittsdatum)
  VALUES (1002, 'Weber', 'Markus', 'M', NULL, NULL, NULL, NULL, 1, 110, 1, 1, '04A1B2C3', 12, 1, 1, 1, '01.09.2018');
INSERT INTO t_personal (nr, name, vorname, geschlecht, login_name, verkaufsnr, telefon, email, werk, kostenstelle, produktion, zeiterfassung, ausweisnr, entfernung, wochenplan, mitarbeitergruppe, export, eintrittsdatum)
  VALUES (1003, 'Koch', 'Jörg', 'M', NULL, NULL, NULL, NULL, 1, 120, 1, 1, '04A1B2C4', 0, 1, 1, 1, '15.02.2020');
INSERT INTO t_personal (nr, name, vorname, geschlecht, login_name, verkaufsnr, telefon, email, werk, kostenstelle, produktion, zeiterfassung, ausweisnr, entfernung, wochenplan, mitarbeitergruppe, export, eintrittsdatum)
  VALUES (2001, 'Hoffmann', 'Sabine', 'W', NULL, NULL, NULL, NULL, 2, 210, 1, 1, '04A1B2D1', 5, 1, 1, 1, '01.01.2021');
INSERT INTO t_tariflohn (nr, persnr, tariflohn, gueltig_ab) VALUES (1, 1002, 17.80, '01.01.2026');
INSERT INTO t_tariflohn (nr, persnr, tariflohn, gueltig_ab) VALUES (2, 1003, 16.95, '01.01.2026');
INSERT INTO t_tariflohn (nr, persnr, tariflohn, gueltig_ab) VALUES (3, 2001, 17.20, '01.01.2026');

-- Accounts: the group "ADMIN" (administrators), the group "VERKAUF" and the user "DEMO".
-- The user's password is set by the program's password store (see schema/README.md).
INSERT INTO t_lms_account (nr, acc_name, acc_pw, acc_typ, acc_active, acc_werksfilter, acc_vertreterfilter, ass_persnr, acc_profil)
  VALUES (1, 'ADMIN', NULL, 1, 1, 0, NULL, NULL, '[Administration]');
INSERT INTO t_lms_account (nr, acc_name, acc_pw, acc_typ, acc_active, acc_werksfilter, acc_vertreterfilter, ass_persnr, acc_profil)
  VALUES (2, 'VERKAUF', NULL, 1, 1, 0, NULL, NULL, '[Verkauf]');
INSERT INTO t_lms_account (nr, acc_name, acc_pw, acc_typ, acc_active, acc_werksfilter, acc_vertreterfilter, ass_persnr, acc_profil)
  VALUES (3, 'DEMO', NULL, 0, 1, 0, NULL, 1001, '[Standard]');
INSERT INTO t_lms_member (nr, acc_master, acc_child) VALUES (1, 1, 3);
INSERT INTO t_lms_member (nr, acc_master, acc_child) VALUES (2, 2, 3);

-- Forwarders (forwarder 1 sends electronic dispatch advice and owns an SSCC range).
INSERT INTO t_spedition (nr, name, name2, strasse, plz_ort, lkz, telefon, duns, dfue, nve_von, nve_nxt, nve_bis)
  VALUES (1, 'Spedition Nordlicht GmbH', 'Niederlassung Ingolstadt', 'Hafenstraße 12', '85049 Ingolstadt', 'D-', '0841 555-900', '312345678', 1,
          '00340123450000000018', '00340123450000000018', '00340123450099999991');
INSERT INTO t_spedition (nr, name, strasse, plz_ort, lkz, telefon, dfue)
  VALUES (2, 'Paketdienst Blitz', 'Am Güterbahnhof 3', '33602 Bielefeld', 'D-', '0521 555-800', 0);
INSERT INTO t_sped_tarife (nr, spedition, pos, name, edifakt_code, ist_termin) VALUES (1, 1, 1, 'Standard', 'STD', 0);
INSERT INTO t_sped_tarife (nr, spedition, pos, name, edifakt_code, ist_termin) VALUES (2, 1, 2, 'Terminzustellung', 'TER', 1);

-- Load carriers and packaging.
INSERT INTO t_lademittel (nr, kurz, name, kundenbezeichnung, edi_code, edi_labelkenng, edi_eigentumskenng, edi_stapelfaktor, edi_abmessung, palettenkonto, gewicht, preis, aktuell)
  VALUES (1, 'EURO', 'Europalette', 'Euro-Flachpalette', '001', 'S', 'K', 1, '080012000144', 1, 25, 9.50, 1);
INSERT INTO t_lademittel (nr, kurz, name, kundenbezeichnung, edi_code, edi_labelkenng, edi_eigentumskenng, edi_stapelfaktor, edi_abmessung, palettenkonto, gewicht, preis, aktuell)
  VALUES (2, 'EWPAL', 'EW-Pal 80x120', 'Einwegpalette', '002', 'S', 'L', 1, '000000000000', 0, 18, 6.00, 1);
INSERT INTO t_lademittel (nr, kurz, name, kundenbezeichnung, edi_code, edi_labelkenng, edi_eigentumskenng, edi_stapelfaktor, edi_abmessung, palettenkonto, gewicht, preis, aktuell)
  VALUES (3, 'GITTERBOX', 'Gitterbox', 'Gitterboxpalette', '003', 'M', 'K', 2, '080012000970', 1, 70, 90.00, 1);
INSERT INTO t_packmittel (nr, kurz, name, gewicht, preis, aktuell) VALUES (1, 'KARTON', 'Faltkarton 60x40x40', 0.6, 0.80, 1);
INSERT INTO t_packmittel (nr, kurz, name, gewicht, preis, aktuell) VALUES (2, 'BUENDEL', 'Bündel umreift', 0.05, 0.10, 1);

-- Article groups.
INSERT INTO t_artikel (nr, name, material, masseinheit1, masseinheit2, gesamt_gewicht, zusatz_gewicht, kz_schlauch, qualitaet, qklasse, warengruppe)
  VALUES (100, 'Wellpappzuschnitt', '2.40 BC braun', 2, 8, 650, 0, 0, 'BC 2.40', 1, 10);
INSERT INTO t_artikel (nr, name, material, masseinheit1, masseinheit2, gesamt_gewicht, zusatz_gewicht, kz_schlauch, qualitaet, qklasse, warengruppe)
  VALUES (200, 'Kantenschutzwinkel', 'Hartpappe 4 mm', 2, 3, 1200, 0, 0, 'HP 4', 2, 20);
INSERT INTO t_artikel (nr, name, material, masseinheit1, masseinheit2, gesamt_gewicht, zusatz_gewicht, kz_schlauch, qualitaet, qklasse, warengruppe)
  VALUES (300, 'Haftetikett', 'Thermopapier weiß', 2, 8, 80, 0, 0, 'TH 80', 3, 30);

-- Customers (100000-299999 domestic, 300000-899999 abroad) and a supplier (900000-999999).
INSERT INTO t_kunden (nr, name, name2, strasse, lkz, plz, ort, matchcode, rechnungsname, telefon, email, ausland, ustid, vertreter1, vertreter2, versandart, spedinr, kondition, branche, konzern, grosshdlrnr, ist_grosshdlrnr, rabatt, wrg, lieferstop, anzeige, fibu, lieferantennr, lieferantennr2, duns, vermerke, re_1_mail, re_mail, ab_1_mail, ab_mail, kreditlimit, kreditversichert, neutraler_ls)
  VALUES (100001, 'Autoteile Süd GmbH', 'Einkauf Verpackung', 'Industriestraße 40', 'D-', '85055', 'Ingolstadt', 'AUTOTEILESUED', 'Autoteile Süd GmbH', '0841 555-3000', 'einkauf@autoteile-sued.example', 0, 'DE811111111', 10, NULL, 1, 1, 1, 1, 1, NULL, 0, 0, 'EUR', 0, 1, 0, 'L-4711', NULL, '412345678',
          '[LS]' || ASCII_CHAR(13) || ASCII_CHAR(10) || 'Anlieferung nur Mo-Fr 6-14 Uhr' || ASCII_CHAR(13) || ASCII_CHAR(10) || '[AVIS]' || ASCII_CHAR(13) || ASCII_CHAR(10) || 'avis@autoteile-sued.example',
          1, 'rechnung@autoteile-sued.example', 1, 'einkauf@autoteile-sued.example', 50000, 1, 0);
INSERT INTO t_kunden (nr, name, name2, strasse, lkz, plz, ort, matchcode, rechnungsname, telefon, email, ausland, ustid, vertreter1, vertreter2, versandart, spedinr, kondition, branche, konzern, grosshdlrnr, ist_grosshdlrnr, rabatt, wrg, lieferstop, anzeige, fibu, lieferantennr, kreditlimit, neutraler_ls)
  VALUES (100002, 'Maschinenbau Weser AG', NULL, 'Weserufer 7', 'D-', '32657', 'Lemgo', 'MASCHINENBAUWESER', 'Maschinenbau Weser AG', '05261 555-0', 'einkauf@mb-weser.example', 0, 'DE822222222', 20, 10, 2, 2, 2, 2, NULL, NULL, 0, 3, 'EUR', 0, 1, 0, '70815', 20000, 0);
INSERT INTO t_kunden (nr, name, name2, strasse, lkz, plz, ort, matchcode, rechnungsname, telefon, ausland, ustid, vertreter1, versandart, kondition, branche, ist_grosshdlrnr, rabatt, wrg, lieferstop, anzeige, fibu, duns, kreditlimit)
  VALUES (100003, 'Großhandel Rhein KG', 'Verpackungsmittel', 'Rheinallee 88', 'D-', '40545', 'Düsseldorf', 'GROSSHANDELRHEIN', 'Großhandel Rhein KG', '0211 555-70', 0, 'DE833333333', 20, 1, 1, 3, 1, 0, 'EUR', 0, 1, 0, '498765432', 100000);
INSERT INTO t_kunden (nr, name, strasse, lkz, plz, ort, matchcode, rechnungsname, telefon, ausland, ustid, vertreter1, versandart, kondition, branche, grosshdlrnr, ist_grosshdlrnr, rabatt, wrg, lieferstop, anzeige, fibu, neutraler_ls)
  VALUES (100004, 'Elektro Franken GmbH', 'Hauptstraße 2', 'D-', '90402', 'Nürnberg', 'ELEKTROFRANKEN', 'Elektro Franken GmbH', '0911 555-12', 0, 'DE844444444', 10, 1, 1, 2, 100003, 0, 0, 'EUR', 0, 1, 0, 1);
INSERT INTO t_kunden (nr, name, strasse, lkz, plz, ort, matchcode, rechnungsname, telefon, ausland, ustid, vertreter1, versandart, kondition, branche, ist_grosshdlrnr, rabatt, wrg, lieferstop, anzeige, fibu)
  VALUES (300001, 'Verpackungen Alpen GmbH', 'Donaustraße 15', 'A-', '1020', 'Wien', 'VERPACKUNGENALPEN', 'Verpackungen Alpen GmbH', '+43 1 555 40', 1, 'ATU55555555', 10, 2, 1, 2, 0, 0, 'EUR', 0, 1, 0);
INSERT INTO t_kunden (nr, name, strasse, lkz, plz, ort, matchcode, rechnungsname, ausland, ustid, versandart, kondition, branche, ist_grosshdlrnr, wrg, lieferstop, anzeige, fibu)
  VALUES (900001, 'Papierfabrik Nord GmbH', 'Mühlenweg 1', 'D-', '21335', 'Lüneburg', 'PAPIERFABRIKNORD', 'Papierfabrik Nord GmbH', 0, 'DE899999999', 1, 1, 2, 0, 'EUR', 0, 1, 0);

INSERT INTO t_versandadressen (id, kdnr, nr, name, name2, strasse, lkz, plz_ort, edi, abladestelle, lagerort, verbrauchsstelle, versandart, spedinr, cutoff, vlz_lt_abht, gueltig_von, gueltig_bis)
  VALUES (1, 100001, 1, 'Autoteile Süd GmbH', 'Werk 2 - Wareneingang', 'Am Flugfeld 9', 'D-', '85098 Großmehring', 1, '12', 'WE2', 'HALLE5', 1, 1, '12:00', 1, '01.01.2020', '31.12.2099');
INSERT INTO t_versandadressen (id, kdnr, nr, name, name2, strasse, lkz, plz_ort, edi, versandart, spedinr, cutoff, vlz_lt_abht, gueltig_von, gueltig_bis)
  VALUES (2, 100001, 2, 'Autoteile Süd GmbH', 'Ersatzteillager', 'Industriestraße 44', 'D-', '85055 Ingolstadt', 0, 1, 1, NULL, 0, '01.01.2020', '31.12.2099');
INSERT INTO t_versandadressen (id, kdnr, nr, name, strasse, lkz, plz_ort, edi, versandart, spedinr, vlz_lt_abht, gueltig_von, gueltig_bis)
  VALUES (3, 100002, 1, 'Maschinenbau Weser AG Montage', 'Gewerbering 3', 'D-', '32657 Lemgo', 0, 2, 2, 2, '01.01.2020', '31.12.2099');
INSERT INTO t_versandadressen (id, kdnr, nr, name, strasse, lkz, plz_ort, edi, versandart, spedinr, vlz_lt_abht, gueltig_von, gueltig_bis)
  VALUES (4, 300001, 1, 'Verpackungen Alpen GmbH Lager Süd', 'Triester Straße 200', 'A-', '1100 Wien', 0, 2, 1, 3, '01.01.2020', '31.12.2099');

INSERT INTO t_kontakte (nr, kdnr, k_anrede, k_vorname, k_name, k_funktion, k_fon, k_mail, typ, sprache, kampagne, gueltig_von, gueltig_bis)
  VALUES (1, 100001, 'Frau', 'Claudia', 'Neumann', 'Einkauf', '0841 555-3010', 'c.neumann@autoteile-sued.example', 2, 1, '*', '01.01.2020', '31.12.2099');
INSERT INTO t_kontakte (nr, kdnr, k_anrede, k_vorname, k_name, k_funktion, k_fon, k_mail, typ, sprache, kampagne, gueltig_von, gueltig_bis)
  VALUES (2, 100002, 'Herr', 'Thomas', 'Brandt', 'Logistik', '05261 555-44', 't.brandt@mb-weser.example', 1, 1, 'MA001', '01.01.2020', '31.12.2099');
INSERT INTO t_kundenbonus (nr, kdnr, pos, name, bemerkung, info, umsatz_von, umsatz_bis, bonusprozent, gueltig_von, gueltig_bis)
  VALUES (1, 100002, 1, 'Bonus', 'Jahresbonus ab 10.000 EUR', 0, 10000, 10000000, 2, '01.01.2026', '31.12.2026');

-- Customer articles and their price scales (valid for 2026).
INSERT INTO t_sonderpreise (nr, kdnr, werk, artikelnr, breite, laenge, hoehe, lagen, variante, ges_gewicht, lademittel, lademittel_anzahl, packmittel, packmittel_anzahl, anzeige, standard, lohnschein, edi, edi_vnr, artikelnr_extern, artikelname_extern, bestellnr_extern, vermerk_extern_lang, vermerk_intern_lang, artikeltext, masse_verarbeitung, datum, pr_einh, replication)
  VALUES (1, 100001, 1, 100, 120, 80, 0, 1, 0, 62.4, 'EURO', 2000, 'BUENDEL', 50, 1, 0, 1, 1, 1, 'A-100-200', 'Zwischenlage 1200x800', '4500012345', '[LS]Zwischenlage für Gitterbox', '[PP]Faserrichtung beachten', 'Zwischenlage aus Wellpappe', 'B 120,0 x L 80,0', '15.12.2025', 8, 1);
INSERT INTO t_sonderpreise (nr, kdnr, werk, artikelnr, breite, laenge, hoehe, lagen, variante, schenkel1, basisbreite, schenkel2, ges_gewicht, lademittel, lademittel_anzahl, packmittel, packmittel_anzahl, anzeige, standard, lohnschein, edi, edi_vnr, artikelnr_extern, artikelname_extern, artikeltext, masse_verarbeitung, datum, pr_einh, replication)
  VALUES (2, 100001, 1, 200, 0, 100, 0, 0, 0, 5, 0, 5, 120, 'EURO', 1500, 'KARTON', 100, 1, 0, 1, 0, 0, 'K-50-50', 'Kantenschutz 50/50 L=1000', 'Kantenschutzwinkel 50/50 mm', '5/5 x 100,0 cm', '15.12.2025', 3, 1);
INSERT INTO t_sonderpreise (nr, kdnr, werk, artikelnr, breite, laenge, hoehe, lagen, variante, ges_gewicht, lademittel, lademittel_anzahl, packmittel, packmittel_anzahl, anzeige, standard, lohnschein, edi, edi_vnr, artikelnr_extern, artikeltext, masse_verarbeitung, datum, pr_einh, replication)
  VALUES (3, 100002, 2, 100, 60, 40, 0, 1, 0, 15.6, 'EWPAL', 1000, 'KARTON', 250, 1, 0, 1, 0, 0, 'MW-7788', 'Zuschnitt 600x400', 'B 60,0 x L 40,0', '15.12.2025', 8, 1);
INSERT INTO t_sonderpreise (nr, kdnr, werk, artikelnr, breite, laenge, hoehe, lagen, variante, ges_gewicht, lademittel, lademittel_anzahl, packmittel, packmittel_anzahl, anzeige, standard, lohnschein, edi, edi_vnr, artikelnr_extern, artikeltext, masse_verarbeitung, datum, pr_einh, replication)
  VALUES (4, 100002, 2, 300, 10, 5, 0, 1, 0, 0.4, 'EWPAL', 40000, 'KARTON', 2000, 1, 0, 0, 0, 0, 'MW-ETI-01', 'Versandetikett 100x50 mm', 'B 10,0 x L 5,0', '15.12.2025', 8, 1);
INSERT INTO t_sonderpreise (nr, kdnr, werk, artikelnr, breite, laenge, hoehe, lagen, variante, ges_gewicht, lademittel, lademittel_anzahl, packmittel, packmittel_anzahl, anzeige, standard, lohnschein, edi, edi_vnr, artikelnr_extern, artikeltext, masse_verarbeitung, datum, pr_einh, replication)
  VALUES (5, 300001, 1, 100, 100, 100, 0, 1, 0, 65, 'EURO', 1200, 'BUENDEL', 25, 1, 0, 1, 0, 0, 'VA-1000', 'Zuschnitt 1000x1000', 'B 100,0 x L 100,0', '15.12.2025', 8, 1);

INSERT INTO t_sonder_preise (nr, id, menge, preis, freihauspreis, rabatt, kein_rabatt, wrg, vermerk, gueltig_von, gueltig_bis) VALUES (1, 1, 0, 1250.00, 1310.00, 0, 0, 'EUR', 'Grundpreis', '01.01.2026', '31.12.2026');
INSERT INTO t_sonder_preise (nr, id, menge, preis, freihauspreis, rabatt, kein_rabatt, wrg, vermerk, gueltig_von, gueltig_bis) VALUES (2, 1, 5000, 1100.00, 1160.00, 0, 0, 'EUR', 'ab 5.000 Stück', '01.01.2026', '31.12.2026');
INSERT INTO t_sonder_preise (nr, id, menge, preis, freihauspreis, rabatt, kein_rabatt, wrg, vermerk, gueltig_von, gueltig_bis) VALUES (3, 1, 20000, 980.00, 1030.00, 0, 1, 'EUR', 'ab 20.000 Stück, netto', '01.01.2026', '31.12.2026');
INSERT INTO t_sonder_preise (nr, id, menge, preis, freihauspreis, rabatt, kein_rabatt, wrg, vermerk, gueltig_von, gueltig_bis) VALUES (4, 2, 0, 45.00, 48.50, 0, 0, 'EUR', NULL, '01.01.2026', '31.12.2026');
INSERT INTO t_sonder_preise (nr, id, menge, preis, freihauspreis, rabatt, kein_rabatt, wrg, vermerk, gueltig_von, gueltig_bis) VALUES (5, 2, 3000, 41.00, 44.00, 0, 0, 'EUR', NULL, '01.01.2026', '31.12.2026');
INSERT INTO t_sonder_preise (nr, id, menge, preis, freihauspreis, rabatt, kein_rabatt, wrg, vermerk, gueltig_von, gueltig_bis) VALUES (6, 3, 0, 380.00, 395.00, 0, 0, 'EUR', NULL, '01.01.2026', '31.12.2026');
INSERT INTO t_sonder_preise (nr, id, menge, preis, freihauspreis, rabatt, kein_rabatt, wrg, vermerk, gueltig_von, gueltig_bis) VALUES (7, 3, 10000, 345.00, 360.00, 0, 0, 'EUR', NULL, '01.01.2026', '31.12.2026');
INSERT INTO t_sonder_preise (nr, id, menge, preis, freihauspreis, rabatt, kein_rabatt, wrg, vermerk, gueltig_von, gueltig_bis) VALUES (8, 4, 0, 12.50, 13.20, 0, 0, 'EUR', NULL, '01.01.2026', '31.12.2026');
INSERT INTO t_sonder_preise (nr, id, menge, preis, freihauspreis, rabatt, kein_rabatt, wrg, vermerk, gueltig_von, gueltig_bis) VALUES (9, 5, 0, 1980.00, 2150.00, 5, 0, 'EUR', 'Exportpreis', '01.01.2026', '31.12.2026');
INSERT INTO t_sonder_preise (nr, id, menge, preis, freihauspreis, rabatt, kein_rabatt, wrg, vermerk, gueltig_von, gueltig_bis) VALUES (10, 1, 0, 1190.00, 1250.00, 0, 0, 'EUR', 'Preis 2025', '01.01.2025', '31.12.2025');

INSERT INTO t_lohnschein (nr, posnr, sonpr_nr, kostenstelle, sollzeit1, sollzeit2, sollzeit3, ruestzeit, mengeneinheit, pruefnr, gueltig_von, gueltig_bis)
  VALUES (1, 1, 1, 110, 0.8, 0.5, 0.4, 30, 100, 'P-100', '01.01.2026', '31.12.2026');
INSERT INTO t_lohnschein (nr, posnr, sonpr_nr, kostenstelle, sollzeit1, sollzeit2, sollzeit3, ruestzeit, mengeneinheit, pruefnr, gueltig_von, gueltig_bis)
  VALUES (2, 2, 1, 120, 1.2, 0.7, 0.5, 45, 100, 'P-101', '01.01.2026', '31.12.2026');

-- EDI account of the automotive customer; goods numbers; news; quotes.
INSERT INTO t_edi_account (nr, kdnr, edi_active, oftpv, edi_variante, notiz)
  VALUES (1, 100001, 1, 2, '1', 'Eingang=/odette/IN/AUTOSUED' || ASCII_CHAR(13) || ASCII_CHAR(10) || 'LABDateiName=VDA4905*.DAT' || ASCII_CHAR(13) || ASCII_CHAR(10) || 'LABDateiFormat=VDA' || ASCII_CHAR(13) || ASCII_CHAR(10) || 'WERK1=IN1');
INSERT INTO t_edi_datei (nr, kdnr, edi_werk, name, dateiname, verzeichnis, abladestelle, vda4920)
  VALUES (1, 100001, 'IN1', 'Autoteile Süd Werk 2', 'AUTOSUED4913', 'AUTOSUED', '', 'SPED\NORDLICHT4920');
INSERT INTO t_edi_spedition (nr, kdnr, spedition, vda4920, spediteurs_code) VALUES (1, 100001, 1, 1, 'NORD01');
INSERT INTO t_warennummer (nr, name, gegenkonto, warengruppe1, warengruppe2, einheit) VALUES (1001, 'Wellpappe Rolle 2.40 BC', 3400, 'Rohstoffe', 'Wellpappe', 'kg');
INSERT INTO t_warennummer (nr, name, gegenkonto, warengruppe1, warengruppe2, einheit) VALUES (2001, 'Thermopapier Rolle', 3400, 'Rohstoffe', 'Papier', 'kg');
INSERT INTO t_msg_group (nr, id, caption) VALUES (1, '01', 'Allgemein');
INSERT INTO t_msg_group (nr, id, caption) VALUES (2, '02', 'Vertrieb');
INSERT INTO t_msg_permission (nr, group_nr, account_nr) VALUES (1, 1, 1);
INSERT INTO t_msg_permission (nr, group_nr, account_nr) VALUES (2, 2, 2);
INSERT INTO t_zitate (nr, text) VALUES (1, 'Ordnung ist das halbe Leben.');
INSERT INTO t_zitate (nr, text) VALUES (2, 'Wer rastet, der rostet.');
INSERT INTO t_zitate (nr, text) VALUES (3, 'Gut Ding will Weile haben.');

-- Time recording: kinds of day, plans and the 2026 holidays of both plants.
INSERT INTO t_ze_anw_art (nr, anwart, name, aktiv, kalendarium, anwesenheit, tageskonto, gleitzeitkonto, anfangswert, pos) VALUES (1, 'A', 'Anwesenheit', 1, 0, 1, 0, 0, 0, 1);
INSERT INTO t_ze_anw_art (nr, anwart, name, aktiv, kalendarium, anwesenheit, tageskonto, gleitzeitkonto, anfangswert, pos) VALUES (2, 'U', 'Urlaub', 1, 0, 0, 1, 0, 1, 2);
INSERT INTO t_ze_anw_art (nr, anwart, name, aktiv, kalendarium, anwesenheit, tageskonto, gleitzeitkonto, anfangswert, pos) VALUES (3, 'K', 'Krank', 1, 0, 0, 1, 0, 0, 3);
INSERT INTO t_ze_anw_art (nr, anwart, name, aktiv, kalendarium, anwesenheit, tageskonto, gleitzeitkonto, anfangswert, pos) VALUES (4, 'F', 'Feiertag', 1, 1, 0, 1, 0, 0, 4);
INSERT INTO t_ze_anw_art (nr, anwart, name, aktiv, kalendarium, anwesenheit, tageskonto, gleitzeitkonto, anfangswert, pos) VALUES (5, 'GZ', 'Gleitzeitausgleich', 1, 0, 0, 1, 1, 0, 5);
INSERT INTO t_ze_rechenregel (nr, name, kappzeitminuten) VALUES (1, 'Kappung 15 Minuten', 15);
INSERT INTO t_ze_pausenregel (nr, name, pausenregelung, pausenabzugminuten, mindestminuten) VALUES (1, 'Feste Pausen', 1, 30, 0);
INSERT INTO t_ze_pausenregel (nr, name, pausenregelung, pausenabzugminuten, mindestminuten) VALUES (2, '30 Minuten ab 6 Stunden', 3, 30, 360);
INSERT INTO t_ze_tagesplan (nr, name, vonzeit, biszeit, sollzeitminuten, schichtzeitminuten, anwart, terminal, rechenregel, pausenregel)
  VALUES (1, 'Frühschicht', '30.12.1899 06:00', '30.12.1899 14:00', 450, 480, 'A', 1, 1, 2);
INSERT INTO t_ze_tagesplan (nr, name, vonzeit, biszeit, sollzeitminuten, schichtzeitminuten, anwart, terminal, rechenregel, pausenregel)
  VALUES (2, 'Spätschicht', '30.12.1899 14:00', '30.12.1899 22:00', 450, 480, 'A', 1, 1, 2);
INSERT INTO t_ze_tagesplan (nr, name, vonzeit, biszeit, sollzeitminuten, schichtzeitminuten, anwart, terminal, rechenregel, pausenregel)
  VALUES (3, 'Urlaub', '30.12.1899 06:00', '30.12.1899 14:00', 450, 480, 'U', 0, 0, 0);
INSERT INTO t_ze_schichtplan (nr, name, tagesplan1, tagesplan2, tagesplan3) VALUES (1, 'Zweischicht', 1, 2, 3);
INSERT INTO t_ze_wochenplan (nr, name, schichtplan1, verrechnung1, schichtplan2, verrechnung2, schichtplan3, verrechnung3, schichtplan4, verrechnung4, schichtplan5, verrechnung5, schichtplan6, verrechnung6, schichtplan7, verrechnung7)
  VALUES (1, 'Mo-Fr Zweischicht', 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 2, 1, 2);
INSERT INTO t_ze_magruppe (nr, name, variantennr) VALUES (1, 'Gewerbliche Mitarbeiter', 1);
INSERT INTO t_ze_sachbearbeiter (nr, account_nr, magruppe) VALUES (1, 3, 1);
INSERT INTO t_ze_lohnart (nr, name, export) VALUES (100, 'Normalstunden', 1);
INSERT INTO t_ze_lohnart (nr, name, export) VALUES (210, 'Nachtzuschlag', 1);
INSERT INTO t_ze_lohnart (nr, name, export) VALUES (500, 'Fahrgeld', 1);
INSERT INTO t_pausenzeit (nr, pause_von, pause_bis, wochentagsliste, gueltig_von, gueltig_bis, werk)
  VALUES (1, '30.12.1899 09:00', '30.12.1899 09:15', '1,2,3,4,5', '01.01.2026', '31.12.2026', 1);
INSERT INTO t_ze_kalendarium (nr, anwart, datum, jahr, monat, tag, name, werk, festtag) VALUES (1, 'F', '01.01.2026', 2026, 1, 1, 'Neujahr', 1, 1);
INSERT INTO t_ze_kalendarium (nr, anwart, datum, jahr, monat, tag, name, werk, festtag) VALUES (2, 'F', '01.01.2026', 2026, 1, 1, 'Neujahr', 2, 1);
INSERT INTO t_ze_kalendarium (nr, anwart, datum, jahr, monat, tag, name, werk, festtag) VALUES (3, 'F', '06.01.2026', 2026, 1, 6, 'Heilige Drei Könige', 1, 0);
INSERT INTO t_ze_kalendarium (nr, anwart, datum, jahr, monat, tag, name, werk, festtag) VALUES (4, 'F', '03.10.2026', 2026, 10, 3, 'Tag der Deutschen Einheit', 1, 0);
INSERT INTO t_ze_kalendarium (nr, anwart, datum, jahr, monat, tag, name, werk, festtag) VALUES (5, 'F', '03.10.2026', 2026, 10, 3, 'Tag der Deutschen Einheit', 2, 0);
INSERT INTO t_ze_kalendarium (nr, anwart, datum, jahr, monat, tag, name, werk, festtag) VALUES (6, 'F', '25.12.2026', 2026, 12, 25, '1. Weihnachtstag', 1, 1);
INSERT INTO t_ze_kalendarium (nr, anwart, datum, jahr, monat, tag, name, werk, festtag) VALUES (7, 'F', '25.12.2026', 2026, 12, 25, '1. Weihnachtstag', 2, 1);

-- Load carrier account of the automotive customer.
INSERT INTO t_pal_account (nr, werk, name, aktiv, ansprechpartner) VALUES (1, 1, 'Autoteile Süd - Paletten', 1, 'Frau Neumann');
INSERT INTO t_pal_acc_spez (nr, accnr, kdnr) VALUES (1, 1, 100001);
INSERT INTO t_pal_acc_lm (nr, accnr, lmnr, la_menge, la_datum, lm_alarm) VALUES (1, 1, 1, 0, '31.12.2025', 100);


-- Master tables of schema version 3 (master-data window).
INSERT INTO t_kampagne (nr, kurz, bezeichnung, gueltig_von, gueltig_bis, aktiv) VALUES (1, 'MA001', 'Frühjahrsmailing 2026', '01.03.2026', '30.04.2026', 1);
INSERT INTO t_kampagne (nr, kurz, bezeichnung, gueltig_von, gueltig_bis, aktiv) VALUES (2, 'MESSE26', 'Messeeinladung Verpackung 2026', '01.08.2026', '30.09.2026', 0);
INSERT INTO t_stichwort (nr, stichwort, bezeichnung) VALUES (1, 'KLT', 'Kleinladungsträger-Verpackung');
INSERT INTO t_stichwort (nr, stichwort, bezeichnung) VALUES (2, 'ESD', 'Antistatische Verpackung');
INSERT INTO t_stichwort (nr, stichwort, bezeichnung) VALUES (3, 'THERMO', 'Thermoetiketten');
INSERT INTO t_wa_zuordnung (nr, sonpr_nr, form_typ, wa_typ, bemerkung) VALUES (1, 3, 'L', '1', 'Warenanhänger Standard');
INSERT INTO t_wa_zuordnung (nr, sonpr_nr, form_typ, wa_typ, bemerkung) VALUES (2, 3, 'P', '2', 'Packmittelaufkleber Standard');
INSERT INTO t_provision (nr, vertreter, kdnr, artikelnr, prov_satz, gueltig_von, gueltig_bis, bezeichnung) VALUES (1, 10, NULL, NULL, 3, '01.01.2026', '31.12.2026', 'Grundprovision Süd');
INSERT INTO t_provision (nr, vertreter, kdnr, artikelnr, prov_satz, gueltig_von, gueltig_bis, bezeichnung) VALUES (2, 20, 100003, 300, 1.5, '01.01.2026', '31.12.2026', 'Großhandel Etiketten');
INSERT INTO t_fibu_summen (nr, jahr, monat, werk, konto, bezeichnung, summe) VALUES (1, 2026, 1, 1, 8400, 'Erlöse 19 % Januar', 0);
INSERT INTO t_fibu_summen (nr, jahr, monat, werk, konto, bezeichnung, summe) VALUES (2, 2026, 1, 1, 8125, 'Erlöse EU Januar', 0);
INSERT INTO t_warengruppe (nr, bezeichnung) VALUES (10, 'Wellpappe');
INSERT INTO t_warengruppe (nr, bezeichnung) VALUES (20, 'Hartpappe');
INSERT INTO t_warengruppe (nr, bezeichnung) VALUES (30, 'Etiketten');
INSERT INTO t_lieferstop (nr, lieferantennr, warennr, gueltig_von, gueltig_bis, bezeichnung) VALUES (1, 900001, 2001, '01.02.2026', '31.03.2026', 'Qualitätsprüfung Thermopapier');
INSERT INTO t_inventur (nr, inventurdatum, werk, lagernr, sonpr_nr, menge, bemerkung) VALUES (1, '31.12.2025', 1, 1, 1, 1200, 'Jahresinventur');
INSERT INTO t_inventur (nr, inventurdatum, werk, lagernr, sonpr_nr, menge, bemerkung) VALUES (2, '31.12.2025', 2, 2, 3, 800, 'Jahresinventur');
INSERT INTO t_lagername (nr, werk, bezeichnung) VALUES (1, 1, 'Halle 1 Ingolstadt');
INSERT INTO t_lagername (nr, werk, bezeichnung) VALUES (2, 2, 'Halle A Bielefeld');
INSERT INTO t_lagerart (nr, bezeichnung) VALUES (1, 'Blocklager');
INSERT INTO t_lagerart (nr, bezeichnung) VALUES (2, 'Regallager');
INSERT INTO t_lagerartmerkmal (nr, lagerart, bezeichnung) VALUES (1, 1, 'Stapelhöhe max. 3 Paletten');
INSERT INTO t_lagerartmerkmal (nr, lagerart, bezeichnung) VALUES (2, 2, 'Fachlast 1000 kg');
INSERT INTO t_lagerart_zuordnung (nr, lagerart, lagernr, bemerkung) VALUES (1, 2, 1, NULL);
INSERT INTO t_lagerart_zuordnung (nr, lagerart, lagernr, bemerkung) VALUES (2, 1, 2, NULL);
INSERT INTO t_lagerreihe (nr, lagernr, reihe, plaetze, bezeichnung) VALUES (1, 1, 'A', 40, 'Reihe A');
INSERT INTO t_lagerreihe (nr, lagernr, reihe, plaetze, bezeichnung) VALUES (2, 1, 'B', 40, 'Reihe B');
INSERT INTO t_ze_la_gruppe (nr, bezeichnung) VALUES (1, 'Grundlohn');
INSERT INTO t_ze_la_gruppe (nr, bezeichnung) VALUES (2, 'Zuschläge');
INSERT INTO t_ze_la_variante (nr, werk, bezeichnung) VALUES (1, 1, 'Gewerblich Ingolstadt');
INSERT INTO t_ze_gzart (nr, bezeichnung) VALUES (0, 'Gleitzeit');
INSERT INTO t_ze_gzart (nr, bezeichnung) VALUES (1, 'Überstunden');
INSERT INTO t_ze_gzart (nr, bezeichnung) VALUES (2, 'Korrektur');
INSERT INTO t_dokgruppe (nr, dokgruppename) VALUES (1, 'Zeichnungen');
INSERT INTO t_dokgruppe (nr, dokgruppename) VALUES (2, 'Unterweisungen');
INSERT INTO t_doktyp (nr, doktypname) VALUES (1, 'Artikel-Dokument');
INSERT INTO t_doktyp (nr, doktypname) VALUES (2, 'Personal-Dokument');
INSERT INTO t_dokzuordnung (nr, dokgruppe, doktyp, magruppe, pflicht, bemerkung) VALUES (1, 2, 2, 1, 1, 'Jährliche Sicherheitsunterweisung');
