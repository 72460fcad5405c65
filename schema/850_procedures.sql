-- Kordavent database: stored procedures whose contract is fixed by the program's SQL
-- Firebird 3, SQL dialect 1, database character set ISO8859_1.
-- Applied in file-name order by kordavent-db; see schema/README.md.
-- Procedures owned by a subsystem are listed in schema/README.md and added with its work.

SET TERM ^ ;

-- 1 when the date lies in the period (both ends included), else 0; a period without both
-- dates is never valid. Used as "select gueltig from calc_inZeitraum('Today',von,bis)".
CREATE PROCEDURE calc_inZeitraum (datum TIMESTAMP, von TIMESTAMP, bis TIMESTAMP)
RETURNS (gueltig SMALLINT)
AS
BEGIN
  gueltig = 0;
  IF (datum IS NOT NULL AND von IS NOT NULL AND bis IS NOT NULL) THEN
    IF (datum >= von AND datum <= bis) THEN
      gueltig = 1;
  SUSPEND;
END^

-- The price scale of a customer article that applies to an order line: among the scales valid
-- on the date, the one with the largest minimum quantity not above the quantity. va = 1 asks
-- for the free-house price ("Frei Haus"), anything else for the ex-works price. No row when no
-- scale applies. The sign of the quantity is ignored, as the order line ignores it.
CREATE PROCEDURE calc_staffelpreis (sonpr_nr INTEGER, va SMALLINT, menge DOUBLE PRECISION, datum TIMESTAMP)
RETURNS (nr INTEGER, staffelmenge NUMERIC(15,3), preis NUMERIC(15,4), freihauspreis NUMERIC(15,4),
         rabatt NUMERIC(15,2), kein_rabatt SMALLINT, wrg VARCHAR(3),
         gueltig_von TIMESTAMP, gueltig_bis TIMESTAMP)
AS
BEGIN
  FOR SELECT FIRST 1 sp.nr, sp.menge, sp.preis, sp.freihauspreis, sp.rabatt, sp.kein_rabatt, sp.wrg,
                     sp.gueltig_von, sp.gueltig_bis
      FROM t_sonder_preise sp
      WHERE sp.id = :sonpr_nr
        AND COALESCE(sp.menge, 0) <= ABS(COALESCE(:menge, 0))
        AND :datum BETWEEN sp.gueltig_von AND sp.gueltig_bis
      ORDER BY sp.menge DESC, sp.gueltig_von DESC, sp.nr DESC
      INTO :nr, :staffelmenge, :preis, :freihauspreis, :rabatt, :kein_rabatt, :wrg,
           :gueltig_von, :gueltig_bis
  DO
  BEGIN
    IF (va = 1) THEN
      preis = freihauspreis;
    SUSPEND;
  END
END^

-- Brings the positions of a delivery note in line with its head: date of service, its year
-- and month, customer and representative. Run after the invoicing run set the head.
CREATE PROCEDURE refresh_rechnungspos (lsnr INTEGER)
AS
DECLARE leistungsdatum TIMESTAMP;
DECLARE kdnr INTEGER;
DECLARE vertreter1 INTEGER;
BEGIN
  SELECT ls.leistungsdatum, ls.kdnr, ls.vertreter1
    FROM t_lieferschein ls WHERE ls.nr = :lsnr
    INTO :leistungsdatum, :kdnr, :vertreter1;
  IF (ROW_COUNT = 0) THEN
    EXIT;
  UPDATE t_liefer_pos lp
     SET lp.leistungsdatum = :leistungsdatum,
         lp.jahr = EXTRACT(YEAR FROM :leistungsdatum),
         lp.monat = EXTRACT(MONTH FROM :leistungsdatum),
         lp.kdnr = :kdnr,
         lp.vertreter1 = :vertreter1
   WHERE lp.liefernr = :lsnr;
END^

-- The piece weight of a customer article in grams: the article group's weight per square metre
-- over width x length, plus the extra width's weight per layer. Articles whose weight is kept
-- by hand (ges_gewicht_man) and articles without an article group are left alone.
CREATE PROCEDURE update_stueckgewicht (sonpr_nr INTEGER)
AS
BEGIN
  UPDATE t_sonderpreise s
     SET s.ges_gewicht = (SELECT COALESCE(a.gesamt_gewicht, 0) * COALESCE(s.breite, 0) / 100 * COALESCE(s.laenge, 0) / 100
                                 + COALESCE(a.zusatz_gewicht, 0) * COALESCE(s.zusatz_lagen, 0)
                                   * COALESCE(s.zusatz_breite, 0) / 100 * COALESCE(s.laenge, 0) / 100
                            FROM t_artikel a WHERE a.nr = s.artikelnr)
   WHERE s.nr = :sonpr_nr
     AND COALESCE(s.ges_gewicht_man, 0) = 0
     AND EXISTS (SELECT 1 FROM t_artikel a WHERE a.nr = s.artikelnr);
END^

-- Stock figures of a customer article per plant (typ 1 or 2: that plant only, otherwise both):
-- the last stocktaking on or before bis, what was delivered from von to bis and since the
-- stocktaking, the stock that leaves, and the quantity still open in open orders. See
-- schema/README.md.
CREATE PROCEDURE stat_inventur (nr INTEGER, von TIMESTAMP, bis TIMESTAMP, typ SMALLINT)
RETURNS (werk SMALLINT, inventurdatum DATE, inventurmenge NUMERIC(15,3), abgang NUMERIC(15,3),
         abgang_seit_inventur NUMERIC(15,3), bestand NUMERIC(15,3), offen NUMERIC(15,3))
AS
BEGIN
  werk = 1;
  WHILE (werk <= 2) DO
  BEGIN
    IF (typ IS NULL OR typ NOT IN (1, 2) OR typ = werk) THEN
    BEGIN
      inventurdatum = NULL;
      SELECT MAX(i.inventurdatum) FROM t_inventur i
       WHERE i.sonpr_nr = :nr AND i.werk = :werk AND i.inventurdatum <= :bis
        INTO :inventurdatum;
      inventurmenge = 0;
      IF (inventurdatum IS NOT NULL) THEN
        SELECT COALESCE(SUM(i.menge), 0) FROM t_inventur i
         WHERE i.sonpr_nr = :nr AND i.werk = :werk AND i.inventurdatum = :inventurdatum
          INTO :inventurmenge;
      SELECT COALESCE(SUM(lp.liefermenge), 0)
        FROM t_liefer_pos lp
        JOIN t_lieferschein ls ON ls.nr = lp.liefernr
        JOIN t_auftrag a ON a.nr = ls.auftragsnr
       WHERE lp.sonpr_nr = :nr AND a.werk = :werk AND ls.versanddatum BETWEEN :von AND :bis
        INTO :abgang;
      SELECT COALESCE(SUM(lp.liefermenge), 0)
        FROM t_liefer_pos lp
        JOIN t_lieferschein ls ON ls.nr = lp.liefernr
        JOIN t_auftrag a ON a.nr = ls.auftragsnr
       WHERE lp.sonpr_nr = :nr AND a.werk = :werk AND ls.versanddatum <= :bis
         AND (:inventurdatum IS NULL OR ls.versanddatum > :inventurdatum)
        INTO :abgang_seit_inventur;
      bestand = inventurmenge - abgang_seit_inventur;
      SELECT COALESCE(SUM(ap.bestellmenge), 0)
        FROM t_auftrags_pos ap
        JOIN t_auftrag a ON a.nr = ap.auftragsnr
       WHERE ap.sonpr_nr = :nr AND a.werk = :werk AND a.abschluss = 0 AND COALESCE(ap.abschluss, 0) = 0
        INTO :offen;
      SUSPEND;
    END
    werk = werk + 1;
  END
END^

-- The invoice value of one delivery note from its positions: delivered quantity times the order
-- position's price, discount and price factor, each line rounded to cents. Exported notes
-- (fibu = 1) keep the value they were booked with. The order number is taken for the callers'
-- contract and not read: the note number alone names the note.
CREATE PROCEDURE update_rechnungswert (lsnr INTEGER, auftragsnr INTEGER)
AS
BEGIN
  UPDATE t_lieferschein ls
     SET ls.rechnungswert_eur = (
           SELECT COALESCE(SUM(CAST(f_RoundPropper(lp.liefermenge * ap.preis * (100 - COALESCE(ap.rabatt, 0)) / 100
                                    / COALESCE(NULLIF(ap.pr_faktor, 0), 1)) AS NUMERIC(15,2))), 0)
             FROM t_liefer_pos lp
             JOIN t_auftrags_pos ap ON ap.nr = lp.auftrags_position
            WHERE lp.liefernr = ls.nr)
   WHERE ls.nr = :lsnr AND COALESCE(ls.fibu, 0) = 0;
END^

SET TERM ; ^

COMMIT WORK;
