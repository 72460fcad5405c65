-- Kordavent database: domains, schema version, flag generators and functions
-- Firebird 3, SQL dialect 1, database character set ISO8859_1.
-- Applied in file-name order by kordavent-db; see schema/README.md.
--
-- Dialect 1: DATE is a timestamp (it is written TIMESTAMP here to keep the engine quiet),
-- NUMERIC above 9 digits is stored as double precision, "..." is a string literal.

-- Shown without time / without date by the column dictionary; both carry a timestamp.
CREATE DOMAIN d_date AS TIMESTAMP;
CREATE DOMAIN d_time AS TIMESTAMP;
-- Check boxes stored as 1 (checked) and 0 (unchecked).
CREATE DOMAIN d_Boolean AS SMALLINT DEFAULT 0 CHECK (VALUE IS NULL OR VALUE IN (0, 1));

-- One row: the schema version this database is at (see schema/README.md, "Upgrades").
CREATE TABLE t_kv_schema_version (
  nr INTEGER NOT NULL,
  version INTEGER NOT NULL,
  angewendet_am TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  angewendet_von VARCHAR(31) DEFAULT CURRENT_USER,
  CONSTRAINT pk_kv_schema_version PRIMARY KEY (nr),
  CONSTRAINT ck_kv_schema_version_one_row CHECK (nr = 1)
);
INSERT INTO t_kv_schema_version (nr, version) VALUES (1, 7);

SET TERM ^ ;

-- Commercial rounding to cents, half away from zero: 2.345 -> 2.35, -2.345 -> -2.35, NULL -> 0.
-- Callers pass double precision results (dialect 1), so 2.345 arrives as 2.34499999...; the small
-- tolerance, scaled with the amount, puts such values back on the half cent they stand for.
CREATE FUNCTION f_RoundPropper (wert DOUBLE PRECISION) RETURNS NUMERIC(15,2)
AS
DECLARE cents DOUBLE PRECISION;
BEGIN
  IF (wert IS NULL) THEN
    RETURN 0;
  cents = ABS(wert) * 100;
  cents = FLOOR(cents + 0.5 + 0.000001 + cents * 0.0000000000001);
  RETURN SIGN(wert) * cents / 100;
END^

-- Representative filter test: 1 when the representative number matches the filter text, else 0.
-- The filter lists representative numbers and ranges ("12", "12;15", "10-19", "12,30-39");
-- separators are comma, semicolon, plus, slash and blank; "*" or an empty filter match everyone.
-- A representative of NULL matches only the empty filter and "*".
CREATE FUNCTION f_vertreter (vertreter INTEGER, vfilter VARCHAR(200)) RETURNS SMALLINT
AS
DECLARE rest VARCHAR(201);
DECLARE token VARCHAR(200);
DECLARE ch CHAR(1);
DECLARE i INTEGER;
DECLARE dash INTEGER;
DECLARE von INTEGER;
DECLARE bis INTEGER;
BEGIN
  rest = TRIM(COALESCE(vfilter, ''));
  IF (rest = '' OR rest = '*') THEN
    RETURN 1;
  IF (vertreter IS NULL) THEN
    RETURN 0;
  rest = rest || ',';
  token = '';
  i = 1;
  WHILE (i <= CHAR_LENGTH(rest)) DO
  BEGIN
    ch = SUBSTRING(rest FROM i FOR 1);
    IF (ch IN (',', ';', '+', '/', ' ')) THEN
    BEGIN
      IF (token = '*') THEN
        RETURN 1;
      IF (token <> '') THEN
      BEGIN
        dash = POSITION('-' IN token);
        IF (dash > 1) THEN
        BEGIN
          IF (TRIM(SUBSTRING(token FROM 1 FOR dash - 1)) SIMILAR TO '[0-9]+'
              AND TRIM(SUBSTRING(token FROM dash + 1)) SIMILAR TO '[0-9]+') THEN
          BEGIN
            von = CAST(TRIM(SUBSTRING(token FROM 1 FOR dash - 1)) AS INTEGER);
            bis = CAST(TRIM(SUBSTRING(token FROM dash + 1)) AS INTEGER);
            IF (vertreter BETWEEN von AND bis) THEN
              RETURN 1;
          END
        END
        ELSE IF (token SIMILAR TO '[0-9]+') THEN
        BEGIN
          IF (vertreter = CAST(token AS INTEGER)) THEN
            RETURN 1;
        END
      END
      token = '';
    END
    ELSE
      token = token || ch;
    i = i + 1;
  END
  RETURN 0;
END^

SET TERM ; ^

COMMIT WORK;
