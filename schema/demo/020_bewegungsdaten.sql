-- Kordavent demo company: orders, deliveries, invoices and bookings (February 2026).
-- Order 26001: delivered and invoiced (invoice 260001).  Order 26002: delivered, released for
-- invoicing, not yet invoiced.  Order 26003: open, planned for production, credit check open.

INSERT INTO t_auftrag (nr, auftragsnr, auftragsdatum, kdnr, name, rechnungsname, name2, strasse, lkz, plz, ort,
    v_nr, v_name, v_name2, v_strasse, v_lkz, v_plz_ort, edi, wrg, ustid, kunden_rabatt, kondition, kondition_text,
    vertreter1, vertreter1_name, versandart, versandart_text, lager, lager_text, werk, werk_text, verkauf, verkauf_name,
    auftragsart, auftragsart_text, fertigwoche, fertigwoche1, termin, zeit, abschlusstag, mwst_nr, mwst_name, mwst_wert,
    bestaetigung, bestaetigung_datum, prodauftrag, prodauftrag_datum, lohnschein, abschluss, abschluss_fertig, auftragswert_eur)
  VALUES (1, 26001, '19.01.2026', 100001, 'Autoteile Süd GmbH', 'Autoteile Süd GmbH', 'Einkauf Verpackung', 'Industriestraße 40', 'D-', '85055', 'Ingolstadt',
    1, 'Autoteile Süd GmbH', 'Werk 2 - Wareneingang', 'Am Flugfeld 9', 'D-', '85098 Großmehring', 1, 'EUR', 'DE811111111', 0, 1, '30 Tage netto',
    10, 'Hans Berger', 1, 'Spedition unfrei', 1, 'Fertigwarenlager Ingolstadt', 1, 'Werk Ingolstadt', 1, 'Anna Schmidt',
    0, 'Normalauftrag', 6, 6, '09.02.2026', '08:00', '4500012345', 19, 'USt 19 %', 19,
    1, '20.01.2026', 1, '21.01.2026', 1, 0, 1, 7275.00);
INSERT INTO t_auftrag (nr, auftragsnr, auftragsdatum, kdnr, name, rechnungsname, strasse, lkz, plz, ort,
    v_nr, v_name, v_strasse, v_lkz, v_plz_ort, edi, wrg, ustid, kunden_rabatt, kondition, kondition_text,
    vertreter1, vertreter1_name, vertreter2, vertreter2_name, versandart, versandart_text, lager, werk, werk_text, verkauf, verkauf_name,
    auftragsart, auftragsart_text, fertigwoche, fertigwoche1, termin, abschlusstag, mwst_nr, mwst_name, mwst_wert,
    bestaetigung, bestaetigung_datum, prodauftrag, lohnschein, abschluss, abschluss_fertig, auftragswert_eur)
  VALUES (2, 26002, '02.02.2026', 100002, 'Maschinenbau Weser AG', 'Maschinenbau Weser AG', 'Weserufer 7', 'D-', '32657', 'Lemgo',
    1, 'Maschinenbau Weser AG Montage', 'Gewerbering 3', 'D-', '32657 Lemgo', 0, 'EUR', 'DE822222222', 3, 2, '14 Tage 2 % Skonto, 30 Tage netto',
    20, 'Petra Lang', 10, 'Hans Berger', 2, 'Frei Haus', 2, 2, 'Werk Bielefeld', 1, 'Anna Schmidt',
    0, 'Normalauftrag', 8, 8, '20.02.2026', 'B-2026-0815', 19, 'USt 19 %', 19,
    1, '02.02.2026', 1, 1, 0, 1, 1532.60);
INSERT INTO t_auftrag (nr, auftragsnr, auftragsdatum, kdnr, name, rechnungsname, strasse, lkz, plz, ort,
    v_nr, v_name, v_strasse, v_lkz, v_plz_ort, edi, wrg, ustid, kunden_rabatt, kondition, kondition_text,
    vertreter1, vertreter1_name, versandart, versandart_text, lager, werk, werk_text, verkauf, verkauf_name,
    auftragsart, auftragsart_text, fertigwoche, fertigwoche1, termin, abschlusstag, mwst_nr, mwst_name, mwst_wert,
    bestaetigung, prodauftrag, lohnschein, abschluss, abschluss_fertig, auftragswert_eur, vermerke)
  VALUES (3, 26003, '10.02.2026', 300001, 'Verpackungen Alpen GmbH', 'Verpackungen Alpen GmbH', 'Donaustraße 15', 'A-', '1020', 'Wien',
    1, 'Verpackungen Alpen GmbH Lager Süd', 'Triester Straße 200', 'A-', '1100 Wien', 0, 'EUR', 'ATU55555555', 0, 1, '30 Tage netto',
    10, 'Hans Berger', 2, 'Frei Haus', 1, 1, 'Werk Ingolstadt', 1, 'Anna Schmidt',
    0, 'Normalauftrag', 11, 10, NULL, 'AT-77', 1, 'Innergemeinschaftliche Lieferung', 0,
    0, 0, 0, 0, 0, 2257.20,
    '[LS]' || ASCII_CHAR(13) || ASCII_CHAR(10) || 'Bitte Lieferschein zweifach' || ASCII_CHAR(13) || ASCII_CHAR(10) || '[RE]' || ASCII_CHAR(13) || ASCII_CHAR(10) || 'Steuerfreie innergemeinschaftliche Lieferung');

INSERT INTO t_auftrags_pos (nr, auftragsnr, posnr, upos, sonpr_nr, artikelnr, artikeltext, bestellmenge, mengennr, mengentext,
    preis, rabatt, pr_einh, pr_einh_text, pr_faktor, lademittel, lademittel_anzahl, packmittel, packmittel_anzahl, ges_gewicht,
    lohnschein, ls_druck, ls_gedruckt, geplant, abschluss, abschluss_datum, lager, edi)
  VALUES (1, 1, 1, '', 1, 100, 'Zwischenlage aus Wellpappe' || ASCII_CHAR(13) || ASCII_CHAR(10) || 'B 120,0 x L 80,0 cm', 6000, 2, 'Stück',
    1100.00, 0, 8, 'pro 1000 Stück', 1000, 'EURO', 3, 'BUENDEL', 120, 0.0624, 1, 1, 1, 1, 1, '09.02.2026', 0, 1);
INSERT INTO t_auftrags_pos (nr, auftragsnr, posnr, upos, sonpr_nr, artikelnr, artikeltext, bestellmenge, mengennr, mengentext,
    preis, rabatt, pr_einh, pr_einh_text, pr_faktor, lademittel, lademittel_anzahl, packmittel, packmittel_anzahl, ges_gewicht,
    lohnschein, ls_druck, ls_gedruckt, geplant, abschluss, abschluss_datum, lager, edi)
  VALUES (2, 1, 2, '', 2, 200, 'Kantenschutzwinkel 50/50 mm', 1500, 2, 'Stück',
    45.00, 0, 3, 'pro 100 Stück', 100, 'EURO', 1, 'KARTON', 15, 0.12, 1, 1, 1, 1, 1, '09.02.2026', 0, 0);
INSERT INTO t_auftrags_pos (nr, auftragsnr, posnr, upos, sonpr_nr, artikelnr, artikeltext, bestellmenge, mengennr, mengentext,
    preis, rabatt, pr_einh, pr_einh_text, pr_faktor, lademittel, lademittel_anzahl, packmittel, packmittel_anzahl, ges_gewicht,
    lohnschein, ls_druck, ls_gedruckt, geplant, abschluss, abschluss_datum, lager, edi)
  VALUES (3, 2, 1, '', 3, 100, 'Zuschnitt 600x400', 4000, 2, 'Stück',
    395.00, 3, 8, 'pro 1000 Stück', 1000, 'EWPAL', 4, 'KARTON', 16, 0.0156, 1, 1, 1, 1, 1, '20.02.2026', 0, 0);
INSERT INTO t_auftrags_pos (nr, auftragsnr, posnr, upos, sonpr_nr, artikelnr, artikeltext, bestellmenge, mengennr, mengentext,
    preis, rabatt, pr_einh, pr_einh_text, pr_faktor, lademittel, lademittel_anzahl, packmittel, packmittel_anzahl, ges_gewicht,
    lohnschein, ls_druck, ls_gedruckt, geplant, abschluss, lager, edi)
  VALUES (4, 3, 1, '', 5, 100, 'Zuschnitt 1000x1000', 1200, 2, 'Stück',
    1980.00, 5, 8, 'pro 1000 Stück', 1000, 'EURO', 1, 'BUENDEL', 48, 0.065, 1, 1, 0, 0, 0, 0, 0);

INSERT INTO t_ffcheck (nr, auftragsnr, fstatus, notiz, adatum, asumme_eur, fname, fdatum, fsumme_eur)
  VALUES (1, 1, 1, 'Kreditlimit ausreichend', '19.01.2026 10:15', 7275.00, 'DEMO', '19.01.2026 11:00', 7275.00);
INSERT INTO t_ffcheck (nr, auftragsnr, fstatus, notiz, adatum, asumme_eur)
  VALUES (2, 3, 0, NULL, '10.02.2026 09:30', 2257.20);

-- Load lists, delivery notes and their positions.
INSERT INTO t_ladeliste (nr, versanddatum, spedition, spedition_text, ladungsart, verlader, verlader_name, kfz_kz,
    edi_abfahrt, edi_ankunft, versandart, versandart_name, entfernung, edi_frankatur)
  VALUES (1, '09.02.2026', 1, 'Spedition Nordlicht GmbH', 'Teilladung', 1003, 'Koch, Jörg', 'IN-NL 4711',
    '09.02.2026 07:30', '09.02.2026 09:00', 1, 'Spedition unfrei', 12, 0);
INSERT INTO t_ladeliste (nr, versanddatum, spedition, spedition_text, ladungsart, verlader, verlader_name,
    edi_abfahrt, edi_ankunft, versandart, versandart_name, entfernung, edi_frankatur)
  VALUES (2, '19.02.2026', 2, 'Paketdienst Blitz', 'Paketdienst', 2001, 'Hoffmann, Sabine',
    '19.02.2026 14:00', '20.02.2026 10:00', 2, 'Frei Haus', 8, 1);

INSERT INTO t_lieferschein (nr, lieferscheinnr, auftragsnr, auftrags_klar_nr, kdnr, ladenr, edi, versanddatum, vers_datum,
    lieferschein, lieferschein_datum, rechnung, ls_faktura, r_faktura, rechnungsnr, rechnungsdatum, fibu, leistungsdatum,
    rechnungswert_eur, mwst_wert, wrg, vermerke, rechnvermerke, vertreter1, pal_gebucht)
  VALUES (1, 2600101, 1, 26001, 100001, 1, 1, '09.02.2026', '09.02.2026',
    1, '09.02.2026', 1, 1, 1, 260001, '10.02.2026', 0, '09.02.2026',
    7275.00, 19, 'EUR', 'Normallieferung' || ASCII_CHAR(13) || ASCII_CHAR(10) || 'Anlieferung nur Mo-Fr 6-14 Uhr', NULL, 10, 1);
INSERT INTO t_lieferschein (nr, lieferscheinnr, auftragsnr, auftrags_klar_nr, kdnr, ladenr, edi, versanddatum, vers_datum,
    lieferschein, lieferschein_datum, rechnung, ls_faktura, r_faktura, rechnungsnr, fibu,
    rechnungswert_eur, mwst_wert, wrg, vermerke, vertreter1, pal_gebucht)
  VALUES (2, 2600201, 2, 26002, 100002, 2, 0, '19.02.2026', '19.02.2026',
    1, '19.02.2026', 0, 1, 1, NULL, 0,
    1532.60, 19, 'EUR', 'Normallieferung', 20, 0);

INSERT INTO t_liefer_pos (nr, liefernr, auftragsnr, auftrags_position, posnr, upos, sonpr_nr, artikelnr, liefermenge,
    lademittel, lademittel_anzahl, packmittel, packmittel_anzahl, netto, tara, volumen, abschluss, edi,
    wert_eur, leistungsdatum, jahr, monat, kdnr, vertreter1)
  VALUES (1, 1, 1, 1, 1, '', 1, 100, 6000, 'EURO', 3, 'BUENDEL', 120, 374.4, 75, 2.9, 1, 1,
    6600.00, '09.02.2026', 2026, 2, 100001, 10);
INSERT INTO t_liefer_pos (nr, liefernr, auftragsnr, auftrags_position, posnr, upos, sonpr_nr, artikelnr, liefermenge,
    lademittel, lademittel_anzahl, packmittel, packmittel_anzahl, netto, tara, volumen, abschluss, edi,
    wert_eur, leistungsdatum, jahr, monat, kdnr, vertreter1)
  VALUES (2, 1, 1, 2, 2, '', 2, 200, 1500, 'EURO', 1, 'KARTON', 15, 180, 34, 1.1, 1, 0,
    675.00, '09.02.2026', 2026, 2, 100001, 10);
INSERT INTO t_liefer_pos (nr, liefernr, auftragsnr, auftrags_position, posnr, upos, sonpr_nr, artikelnr, liefermenge,
    lademittel, lademittel_anzahl, packmittel, packmittel_anzahl, netto, tara, volumen, abschluss, edi,
    wert_eur, leistungsdatum, jahr, monat, kdnr, vertreter1)
  VALUES (3, 2, 2, 3, 1, '', 3, 100, 4000, 'EWPAL', 4, 'KARTON', 16, 62.4, 82, 0.9, 1, 0,
    1532.60, NULL, NULL, NULL, 100002, 20);

INSERT INTO t_frachtbrief (nr, ladenr, kdnr, vnr) VALUES (1, 1, 100001, 1);
INSERT INTO t_frachtbrief (nr, ladenr, kdnr, vnr) VALUES (2, 2, 100002, 1);
INSERT INTO t_wanr (nr, lspos, fuellmenge, lademittel, nve) VALUES (1, 1, 2000, 'EURO', '00340123450000000018');
INSERT INTO t_wanr (nr, lspos, fuellmenge, lademittel, nve) VALUES (2, 1, 2000, 'EURO', '00340123450000000025');
INSERT INTO t_wanr (nr, lspos, fuellmenge, lademittel, nve) VALUES (3, 1, 2000, 'EURO', '00340123450000000032');
INSERT INTO t_wanr (nr, lspos, fuellmenge, lademittel, nve) VALUES (4, 2, 1500, 'EURO', '00340123450000000049');
INSERT INTO t_wanr (nr, lspos, fuellmenge, lademittel, nve) VALUES (5, 3, 1000, 'EWPAL', '');
INSERT INTO t_wanr (nr, lspos, fuellmenge, lademittel, nve) VALUES (6, 3, 1000, 'EWPAL', '');
INSERT INTO t_wanr (nr, lspos, fuellmenge, lademittel, nve) VALUES (7, 3, 1000, 'EWPAL', '');
INSERT INTO t_wanr (nr, lspos, fuellmenge, lademittel, nve) VALUES (8, 3, 1000, 'EWPAL', '');
INSERT INTO t_wapmnr (nr, wanr, fuellmenge, packmittel) VALUES (1, 4, 100, 'KARTON');
INSERT INTO t_wapmnr (nr, wanr, fuellmenge, packmittel) VALUES (2, 4, 100, 'KARTON');
INSERT INTO t_wapmnr (nr, wanr, fuellmenge, packmittel) VALUES (3, 5, 250, 'KARTON');
INSERT INTO t_wapmnr (nr, wanr, fuellmenge, packmittel) VALUES (4, 5, 250, 'KARTON');
UPDATE t_spedition SET nve_nxt = '00340123450000000056' WHERE nr = 1;
INSERT INTO t_lpdruck (nr, lpnr, typ, druckdatum) VALUES (1, 1, 1, '09.02.2026 07:00');
INSERT INTO t_lpdruck (nr, lpnr, typ, druckdatum) VALUES (2, 1, 2, '09.02.2026 07:00');
INSERT INTO t_lpdruck (nr, lpnr, typ, druckdatum) VALUES (3, 1, 3, '09.02.2026 07:01');
INSERT INTO t_lpdruck (nr, lpnr, typ, druckdatum) VALUES (4, 2, 3, '19.02.2026 13:30');

-- Load carriers of delivery note 1 booked on the customer's pallet account.
INSERT INTO t_pal_buchung (nr, werk, lm, accnr, bu_menge, bu_datum, bu_referenz, spedition, kfz_kz, notiz)
  VALUES (1, 1, 1, 1, 4, '10.02.2026 08:00', 'LL:1 (09.02.2026), FB:1, LS:2600101 - (KD: 100001)', 1, 'IN-NL 4711', 'Autoteile Süd GmbH, Ingolstadt');

-- Call-off of the automotive customer and the customer orders made from it.
INSERT INTO t_edi_dfue (nr, acc_nr, kdnr, dfue_typ, dfue_act, dfue_ver, dfue_kdnr, dfue_liefernr, dfue_nralt, dfue_nrneu,
    dfue_uedatum, dataset, dfue_protokoll)
  VALUES (1, 1, 100001, 1, 1, '03', 'AUTOSUED', 'L-4711', '00041', '00042', '02.02.2026', 'VDA4905.DAT', '');
INSERT INTO t_edi_sachnr (nr, dfue_nr, kdnr, sachnr_werk, sachnr_nrneu, sachnr_datum, sachnr_kunde, sachnr_bestellnr,
    sachnr_abladestelle, sachnr_lagerort, sachnr_verbrauchst, lab_zeiku, lab_me, sachnr_efz, versand_nr, sonpr_nr, kaes)
  VALUES (1, 1, 100001, 'IN1', '00042', '02.02.2026', 'A-100-200', '4500012345', '12', 'WE2', 'HALLE5', 'D01', 'ST', 42000, 1, 1, 'B');
INSERT INTO t_edi_sdaten (nr, sachnr_nr, sdaten_adatum, sdaten_menge) VALUES (1, 1, '09.02.26', 6000);
INSERT INTO t_edi_sdaten (nr, sachnr_nr, sdaten_adatum, sdaten_menge) VALUES (2, 1, '23.02.26', 8000);
INSERT INTO t_edi_disponent (nr, kurzzeichen, kdnr, name, versandadresse, telefon, email)
  VALUES (1, 'D01', 100001, 'Neumann', '1', '0841 555-3010', 'c.neumann@autoteile-sued.example');
INSERT INTO t_order (nr, kdnr, vnr, sonpr_nr, termin, zeit, menge, bestellnr, kw, seen, storno, pus_nr, auftragsnr)
  VALUES (1, 100001, 1, 1, '09.02.2026', '', 6000, '4500012345', 7, 1, 0, '', 1);
INSERT INTO t_order (nr, kdnr, vnr, sonpr_nr, termin, zeit, menge, bestellnr, kw, seen, storno, pus_nr, auftragsnr)
  VALUES (2, 100001, 1, 1, '23.02.2026', '', 8000, '4500012345', 9, 0, 0, '', NULL);
INSERT INTO t_orderlog (nr, ordernr, logdatum, termin, zeit, menge, bestellnr, edinr, alternative, notiz)
  VALUES (1, 1, '02.02.2026', '09.02.2026', '', 6000, '4500012345', 1, 0, '');
INSERT INTO t_orderlog (nr, ordernr, logdatum, termin, zeit, menge, bestellnr, edinr, alternative, notiz)
  VALUES (2, 2, '02.02.2026', '23.02.2026', '', 8000, '4500012345', 1, 0, '');

-- Production: plan of week 11 with the open order, a job card at the slitter, bookings.
INSERT INTO t_prodplan (nr, werk, kw, jahr, von, bis) VALUES (1, 1, 11, 2026, '09.03.2026', '13.03.2026');
INSERT INTO t_prodplanpos (nr, prodplan, lager, posnr, hauptpos, auftragsposnr, sonpr_nr, qklasse, qualitaet, empfaenger, auftragsnr, notiz)
  VALUES (1, 1, 0, 1, 1, 4, 5, 1, 'BC 2.40', 'Verpackungen Alpen GmbH', '26003/1', 'Export Österreich');
INSERT INTO t_fa_plan (nr, kst, pos, fanr, werk, pstatus) VALUES (1, 110, 1, 4, 1, 0);
INSERT INTO t_lohn (nr, lohnschein, kostenstelle, lohnart, datum, tag, monat, jahr, startzeit, endzeit, pers1, pers2,
    sollzeit, istzeit, ruestzeit, lw_zeit, lwwzeit, palzeit, menge, ausschuss, mengeneinheit, perszahl, werk)
  VALUES (1, 1, 110, 'P', '04.02.2026', 4, 2, 2026, '04.02.2026 06:30', '04.02.2026 10:10', 1002, 1003,
    0.5, 220, 30, 0, 0, 10, 6000, 40, 100, 2, 1);

-- Time recording: the kiosk bookings of one day and the day record made from them.
INSERT INTO t_ze_kommengehen (nr, persnr, zeit, kommen, rauchen, terminal, abschluss) VALUES (1, 1002, '04.02.2026 05:56', 1, 0, 1, 0);
INSERT INTO t_ze_kommengehen (nr, persnr, zeit, kommen, rauchen, terminal, abschluss) VALUES (2, 1002, '04.02.2026 14:04', 0, 0, 1, 0);
INSERT INTO t_ze_buchung (nr, persnr, tagesplan, datum, jahr, monat, tag, sz_manuell, sollzeitminuten, schichtzeitminuten, istminuten, wegegeld)
  VALUES (1, 1002, 1, '04.02.2026', 2026, 2, 4, 0, 450, 480, 450, 1);
INSERT INTO t_ze_budetail (nr, buchungnr, vonzeit, status, rauchen, order_kz) VALUES (1, 1, '30.12.1899 05:56', 11, 0, '');
INSERT INTO t_ze_budetail (nr, buchungnr, vonzeit, status, rauchen, order_kz) VALUES (2, 1, '30.12.1899 14:04', 22, 0, '');
UPDATE t_personal SET abrechnungsdatum = '04.02.2026 23:59:59' WHERE nr = 1002;

-- Purchasing: opening stock and a goods receipt with supplier invoice.
INSERT INTO t_lieferung (nr, belegnr, datum, leistungsdatum, belegart, lieferung, lieferantennr, bezeichnung, warennr,
    gegenkonto, steuerkz, liefermenge, lieferpreis, wrg, fibu, inventur)
  VALUES (1, 0, '01.02.2026', '01.02.2026', 10, 0, NULL, 'ANFANGSBESTAND', 1001, NULL, NULL, 12000, 6600.00, 'EUR', 0, 1);
INSERT INTO t_lieferung (nr, belegnr, referenznr, datum, leistungsdatum, belegart, lieferung, lieferantennr, bezeichnung, warennr,
    gegenkonto, steuerkz, liefermenge, lieferpreis, wrg, fibu, inventur)
  VALUES (2, 5001, 'RE-88412', '05.02.2026', '05.02.2026', 30, 1, 900001, 'Papierfabrik Nord GmbH', 1001,
    3400, 19, 8000, 4480.00, 'EUR', 0, 1);

-- Price update archive and internal news.
INSERT INTO t_preisakt (nr, sonpr_nr, datum, notiz, differenz, archiv) VALUES (1, 1, '01.01.2026', 'Papierpreiserhöhung 2026', 5.04, 1);
INSERT INTO t_msg_body (nr, account_nr, account_name, group_nr, parent_nr, msg_level, msg_hide, msg_from, msg_subject,
    msg_termin, msg_docnr, msg_bodytext, vertreter1)
  VALUES (1, 3, 'DEMO', 2, 0, 0, 0, 'Anna Schmidt', 'Besuch bei Autoteile Süd', '05.02.2026', 'DEM-001-00001',
    'Jahresgespräch geführt, Abrufmengen für 2026 bestätigt.', 10);
INSERT INTO t_msg_to (nr, msg_nr, account_nr, to_type) VALUES (1, 1, 3, 'A');
INSERT INTO t_nr_link (nr, tabtyp, nr1, nr2) VALUES (1, '1', 1, 100001);
