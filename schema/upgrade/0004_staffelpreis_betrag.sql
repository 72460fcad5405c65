-- An order line searches its price scale with the quantity's sign dropped; the price info
-- calls this procedure with the line's quantity, so both must agree (a negative quantity
-- found no scale here).
SET TERM ^ ;
ALTER PROCEDURE calc_staffelpreis (sonpr_nr INTEGER, va SMALLINT, menge DOUBLE PRECISION, datum TIMESTAMP)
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

SET TERM ; ^
