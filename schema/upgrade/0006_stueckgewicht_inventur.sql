-- Bodies for the piece-weight update of a customer article and the stock figures of the
-- article window's "Disposition" tab (both were named, never created).
SET TERM ^ ;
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

SET TERM ; ^
