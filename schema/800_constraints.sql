-- Kordavent database: named foreign keys
-- Firebird 3, SQL dialect 1, database character set ISO8859_1.
-- Applied in file-name order by kordavent-db; see schema/README.md.
--
-- The program translates violations of these constraints by name into German messages
-- ("Ungültiger Schlüssel für Vertreter 1!", "Ungültige Kundennummer!", ...), so the names are
-- part of the contract. Empty references are NULL, never 0.

ALTER TABLE t_kunden ADD CONSTRAINT FK_KUNDE1
  FOREIGN KEY (vertreter1) REFERENCES t_vertreter (nr);
ALTER TABLE t_kunden ADD CONSTRAINT FK_KUNDE2
  FOREIGN KEY (vertreter2) REFERENCES t_vertreter (nr);
ALTER TABLE t_kunden ADD CONSTRAINT FK_KUNDE3
  FOREIGN KEY (versandart) REFERENCES t_versandart (nr);

ALTER TABLE t_sonderpreise ADD CONSTRAINT FK_SONDERPREISE1
  FOREIGN KEY (kdnr) REFERENCES t_kunden (nr);
ALTER TABLE t_sonderpreise ADD CONSTRAINT FK_SONDERPREISE2
  FOREIGN KEY (artikelnr) REFERENCES t_artikel (nr);

ALTER TABLE t_rezepte_pos ADD CONSTRAINT FK_REZEPTE1
  FOREIGN KEY (artikelnr) REFERENCES t_artikel (nr);

COMMIT WORK;
