-- Kordavent database: views
-- Firebird 3, SQL dialect 1, database character set ISO8859_1.
-- Applied in file-name order by kordavent-db; see schema/README.md.

-- Deliveries: one row per delivery position with its note, order and shipping date
-- (the load list's date, else the note's own). Read-only; used for sales statistics.
CREATE VIEW v_lieferungen2 (
  nr, liefernr, lieferscheinnr, auftragsnr, auftrags_klar_nr, auftrags_position, posnr, upos,
  kdnr, grosshdlrnr, vertreter1, sonpr_nr, artikelnr, liefermenge, wert_eur, netto, tara,
  leistungsdatum, jahr, monat, versanddatum, ladenr, rechnungsnr, rechnungsdatum, fibu,
  werk, lagernr, auftragsart, v_nr)
AS
SELECT lp.nr, lp.liefernr, ls.lieferscheinnr, lp.auftragsnr, ls.auftrags_klar_nr, lp.auftrags_position,
       lp.posnr, lp.upos, COALESCE(lp.kdnr, ls.kdnr), COALESCE(lp.grosshdlrnr, a.grosshdlrnr),
       COALESCE(lp.vertreter1, ls.vertreter1), lp.sonpr_nr, lp.artikelnr, lp.liefermenge, lp.wert_eur,
       lp.netto, lp.tara, lp.leistungsdatum, lp.jahr, lp.monat,
       COALESCE((SELECT ll.versanddatum FROM t_ladeliste ll WHERE ll.nr = ls.ladenr), ls.vers_datum, ls.versanddatum),
       ls.ladenr, ls.rechnungsnr, ls.rechnungsdatum, ls.fibu, a.werk, a.lager, a.auftragsart, a.v_nr
  FROM t_liefer_pos lp
  LEFT OUTER JOIN t_lieferschein ls ON ls.nr = lp.liefernr
  LEFT OUTER JOIN t_auftrag a ON a.nr = lp.auftragsnr;

COMMIT WORK;
