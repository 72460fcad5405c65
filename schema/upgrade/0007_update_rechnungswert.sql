-- A first body of update_rechnungswert: the note's invoice value from its positions.
SET TERM ^ ;

-- The invoice value of one delivery note from its positions: delivered quantity times the order
-- position's price, discount and price factor, each line rounded to cents. Exported notes
-- (fibu = 1) keep the value they were booked with. The order number is taken for the callers'
-- contract and not read: the note number alone names the note.
CREATE OR ALTER PROCEDURE update_rechnungswert (lsnr INTEGER, auftragsnr INTEGER)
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
