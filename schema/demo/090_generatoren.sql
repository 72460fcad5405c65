-- Kordavent demo company: move every key generator past the keys written by the demo files.
-- A generator GEN_<X>_NR belongs to table T_<X> (key column NR); the few others are listed.

SET TERM ^ ;
EXECUTE BLOCK
AS
DECLARE gen VARCHAR(63);
DECLARE tab VARCHAR(63);
DECLARE col VARCHAR(63);
DECLARE hoechst INTEGER;
BEGIN
  FOR SELECT TRIM(g.rdb$generator_name) FROM rdb$generators g
      WHERE COALESCE(g.rdb$system_flag, 0) = 0
      INTO :gen
  DO
  BEGIN
    tab = NULL;
    col = 'NR';
    IF (gen = 'GEN_KUNDENMERKMALE_NR') THEN tab = 'T_KUNDENMERKMAL';
    ELSE IF (gen = 'GEN_VERSANDADRESSEN_ID') THEN BEGIN tab = 'T_VERSANDADRESSEN'; col = 'ID'; END
    ELSE IF (gen = 'GEN_AUFTRAG_KLAR_NR') THEN BEGIN tab = 'T_AUFTRAG'; col = 'AUFTRAGSNR'; END
    ELSE IF (gen = 'GEN_RECHNUNGS_NR') THEN BEGIN tab = 'T_LIEFERSCHEIN'; col = 'RECHNUNGSNR'; END
    ELSE IF (gen STARTING WITH 'GEN_' AND gen LIKE '%\_NR' ESCAPE '\') THEN
      tab = 'T_' || SUBSTRING(gen FROM 5 FOR CHAR_LENGTH(gen) - 7);
    IF (tab IS NOT NULL AND EXISTS(SELECT 1 FROM rdb$relation_fields rf
                                   WHERE rf.rdb$relation_name = :tab AND rf.rdb$field_name = :col)) THEN
    BEGIN
      EXECUTE STATEMENT 'SELECT MAX(' || col || ') FROM ' || tab INTO :hoechst;
      IF (hoechst IS NOT NULL) THEN
        EXECUTE STATEMENT 'SET GENERATOR ' || gen || ' TO ' || hoechst;
    END
  END
END^
SET TERM ; ^
