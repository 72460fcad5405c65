// The database contract: every expected object exists, dialect-1 SQL behaves as the program's
// statements need, the functions and procedures give the agreed results, and the triggers keep
// keys, audit stamps and search copies.
#include "support/Statements.h"

#include "platform/firebird/FbError.h"
#include "platform/firebird/Generator.h"
#include "support/TestDatabase.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

using kvtest::count;
using kvtest::exec;
using kvtest::scalar;
using kvtest::scalarText;
using kvtest::TestDatabase;

namespace {

// One fixture line split at its first blank: the first word is the kind and must be a key of the
// lookup map in EveryExpectedObjectExists; the rest, trimmed, is the object name.
struct ExpectedObject {
    QString kind;
    QString name;
};

// Reads the fixture from the source tree. If the file cannot be opened, it returns an empty list,
// and the caller's size assertion then fails instead of the test passing with nothing to check.
QList<ExpectedObject> expectedObjects()
{
    QFile f(QStringLiteral(KV_SOURCE_DIR "/tests/fixtures/schema_objects.txt"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QList<ExpectedObject> list;
    for (const QByteArray& raw : f.readAll().split('\n')) {
        // Trimming also removes a trailing carriage return. Blank lines and lines starting with
        // '#' carry no object.
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        // Example: "table t_kunden" gives blank = 5, kind "table" and name "t_kunden".
        const qsizetype blank = line.indexOf(u' ');
        list.append({line.left(blank), line.mid(blank + 1).trimmed()});
    }
    return list;
}

// Each test gets a newly created database file and its own connection. Nothing written by one test
// is seen by another, so generator values start from the fresh database's state.
class SchemaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The path from fresh() must exist before connect() can open it.
        path = TestDatabase::fresh();
        db = TestDatabase::connect(path);
    }
    QString path;
    std::unique_ptr<kv::fb::Connection> db;
};

} // namespace

TEST_F(SchemaTest, EveryExpectedObjectExists)
{
    const QList<ExpectedObject> objects = expectedObjects();
    // More than 250 entries are required, so an unread or truncated fixture is reported as such
    // and not as a missing object.
    ASSERT_GT(objects.size(), 250) << "fixture tests/fixtures/schema_objects.txt not read";
    // One catalog query per kind, each counting rows with the given name. Tables and views share
    // rdb$relations and are told apart by whether rdb$view_blr is null.
    const QMap<QString, QString> lookup = {
        {QStringLiteral("table"), QStringLiteral("select count(*) from rdb$relations where rdb$relation_name = ? and rdb$view_blr is null")},
        {QStringLiteral("view"), QStringLiteral("select count(*) from rdb$relations where rdb$relation_name = ? and rdb$view_blr is not null")},
        {QStringLiteral("generator"), QStringLiteral("select count(*) from rdb$generators where rdb$generator_name = ?")},
        {QStringLiteral("constraint"), QStringLiteral("select count(*) from rdb$relation_constraints where rdb$constraint_name = ?")},
        {QStringLiteral("function"), QStringLiteral("select count(*) from rdb$functions where rdb$function_name = ?")},
        {QStringLiteral("procedure"), QStringLiteral("select count(*) from rdb$procedures where rdb$procedure_name = ?")},
    };
    QStringList missing;
    int tables = 0;
    for (const ExpectedObject& o : objects) {
        ASSERT_TRUE(lookup.contains(o.kind)) << "unknown kind in fixture: " << o.kind.toStdString();
        // Unquoted identifiers are stored upper case in the catalog, so the fixture name is
        // upper-cased. Exactly one match is required. Misses are collected so that a single
        // failure lists all of them.
        if (count(*db, lookup[o.kind], {o.name.toUpper()}) != 1)
            missing << o.kind + u' ' + o.name;
        // Only lower-case "t_" names from the fixture count here, to be compared with the catalog
        // below.
        if (o.kind == QStringLiteral("table") && o.name.startsWith(QStringLiteral("t_")))
            ++tables;
    }
    EXPECT_TRUE(missing.isEmpty()) << missing.join(u'\n').toStdString();
    // The program's SQL uses 139 distinct "t_" tables; our own version table comes on top.
    EXPECT_GE(tables, 140);
    // The reverse check: every T_ table in the database must appear in the fixture. An equal count
    // means no unlisted table exists.
    EXPECT_EQ(count(*db, QStringLiteral("select count(*) from rdb$relations where rdb$relation_name starting with 'T_' "
                                        "and rdb$view_blr is null")), tables)
        << "tables in the database that the fixture does not list";
}

TEST_F(SchemaTest, NamedForeignKeysLinkTheRightColumns)
{
    // Constraint name, child table, child column and parent table. The query below builds
    // "T_KUNDEN.VERTRETER1>T_VERTRETER" from the constraint's index segment and from the unique or
    // primary constraint it references.
    struct Fk { const char* name; const char* table; const char* column; const char* target; };
    const Fk fks[] = {
        {"FK_KUNDE1", "T_KUNDEN", "VERTRETER1", "T_VERTRETER"},
        {"FK_KUNDE2", "T_KUNDEN", "VERTRETER2", "T_VERTRETER"},
        {"FK_KUNDE3", "T_KUNDEN", "VERSANDART", "T_VERSANDART"},
        {"FK_SONDERPREISE1", "T_SONDERPREISE", "KDNR", "T_KUNDEN"},
        {"FK_SONDERPREISE2", "T_SONDERPREISE", "ARTIKELNR", "T_ARTIKEL"},
        {"FK_REZEPTE1", "T_REZEPTE_POS", "ARTIKELNR", "T_ARTIKEL"},
    };
    for (const Fk& fk : fks) {
        SCOPED_TRACE(fk.name);
        EXPECT_EQ(scalarText(*db, QStringLiteral(
                      "select trim(rc.rdb$relation_name) || '.' || trim(s.rdb$field_name) || '>' || trim(pk.rdb$relation_name) "
                      "from rdb$relation_constraints rc "
                      "join rdb$index_segments s on s.rdb$index_name = rc.rdb$index_name "
                      "join rdb$ref_constraints r on r.rdb$constraint_name = rc.rdb$constraint_name "
                      "join rdb$relation_constraints pk on pk.rdb$constraint_name = r.rdb$const_name_uq "
                      "where rc.rdb$constraint_name = ? and rc.rdb$constraint_type = 'FOREIGN KEY'"),
                                 {QString::fromLatin1(fk.name)}),
                  QStringLiteral("%1.%2>%3").arg(QLatin1StringView(fk.table), QLatin1StringView(fk.column),
                                                 QLatin1StringView(fk.target)));
    }
}

TEST_F(SchemaTest, ForeignKeyViolationNamesTheConstraint)
{
    // Representative 10 and customer 100001 exist first, so each case below breaks exactly the one
    // foreign key it names and no other. For example, FK_SONDERPREISE2 uses the existing customer
    // with the unknown article 4711.
    exec(*db, QStringLiteral("insert into t_vertreter (nr, name) values (10, 'Berger')"));
    exec(*db, QStringLiteral("insert into t_kunden (nr, name, vertreter1) values (100001, 'Kunde', 10)"));
    struct Case { const char* sql; const char* constraint; };
    const Case cases[] = {
        {"insert into t_kunden (nr, name, vertreter1) values (100002, 'X', 99)", "FK_KUNDE1"},
        {"update t_kunden set vertreter2 = 98 where nr = 100001", "FK_KUNDE2"},
        {"update t_kunden set versandart = 7 where nr = 100001", "FK_KUNDE3"},
        {"insert into t_sonderpreise (kdnr) values (123456)", "FK_SONDERPREISE1"},
        {"insert into t_sonderpreise (kdnr, artikelnr) values (100001, 4711)", "FK_SONDERPREISE2"},
        {"insert into t_rezepte_pos (artikelnr) values (4711)", "FK_REZEPTE1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        // A statement that is accepted is a failure. A rejection must carry the foreign-key error
        // code and name the constraint in its message.
        try {
            exec(*db, QString::fromLatin1(c.sql));
            ADD_FAILURE() << "statement was accepted";
        } catch (const kv::fb::FbError& e) {
            EXPECT_TRUE(e.hasCode(kv::fb::isc::foreign_key)) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QLatin1StringView(c.constraint))) << e.message().toStdString();
        }
    }
}

// f_RoundPropper rounds to cents with halves going away from zero in both signs. It returns 0 for
// null, never null, which the ASSERT_FALSE enforces.
TEST_F(SchemaTest, RoundPropperRoundsHalfCentsAwayFromZero)
{
    struct Case { const char* expression; std::optional<double> expected; };
    const Case cases[] = {
        {"2.345", 2.35},
        {"-2.345", -2.35},
        {"0.005", 0.01},
        {"-0.005", -0.01},
        {"1.005", 1.01},
        {"2.344999", 2.34},
        {"-0.004", 0.0},
        {"0.1 + 0.2", 0.3},
        {"3 * 0.115", 0.35},            // 0.34500000000000003 in double precision
        {"1234567.885", 1234567.89},
        {"6000 * 1100 * (100 - 3) / 100 / 1000", 6402.0},
        {"10 / 3", 3.33},               // dialect 1: integer division gives a fraction
        {"null", 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expression);
        // The expression is pasted into the SQL text, so "null" is the SQL null and "10 / 3" is
        // evaluated by the server under dialect 1.
        const QVariant v = scalar(*db, QStringLiteral("select f_RoundPropper(%1) from rdb$database").arg(QLatin1StringView(c.expression)));
        ASSERT_FALSE(v.isNull());
        EXPECT_NEAR(v.toDouble(), *c.expected, 1e-9);
    }
    // The program's line total: cast of the rounded value to two decimals.
    EXPECT_NEAR(scalar(*db, QStringLiteral("select cast(f_RoundPropper(4000*395*(100-3)/100/1000) as numeric(12,2)) from rdb$database")).toDouble(),
                1532.60, 1e-9);
}

// f_vertreter returns 1 or 0. In these cases an exact number, a member of a list, or an inclusive
// range matches. An empty, '*' or null filter matches every representative, including a null one.
// A null representative matches only such a filter, "x" matches nothing, and "1" does not match
// "12" as a prefix.
TEST_F(SchemaTest, VertreterFilterMatchesNumbersRangesAndAll)
{
    struct Case { const char* vertreter; const char* filter; int expected; };
    const Case cases[] = {
        {"12", "12", 1}, {"12", "13", 0}, {"12", "5;12", 1}, {"12", "5,7", 0}, {"12", "10-19", 1},
        {"20", "10-19", 0}, {"31", "12, 30-39", 1}, {"15", "5+15", 1}, {"15", "5/16", 0}, {"12", "", 1},
        {"12", "*", 1}, {"12", "x", 0}, {"null", "5", 0}, {"null", "", 1}, {"12", "null", 1}, {"1", "12", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.vertreter) + " / " + c.filter);
        // The word null goes in unquoted as SQL null; every other filter becomes a single-quoted
        // literal.
        const QString filter = QLatin1StringView(c.filter) == QLatin1StringView("null") ? QStringLiteral("null")
                                                                                     : QStringLiteral("'%1'").arg(QLatin1StringView(c.filter));
        EXPECT_EQ(scalar(*db, QStringLiteral("select f_vertreter(%1, %2) from rdb$database").arg(QLatin1StringView(c.vertreter), filter)).toInt(),
                  c.expected);
    }
    // As the order and customer windows use it, with a double-quoted literal.
    exec(*db, QStringLiteral("insert into t_vertreter (nr, name) values (10, 'A')"));
    exec(*db, QStringLiteral("insert into t_vertreter (nr, name) values (20, 'B')"));
    exec(*db, QStringLiteral("insert into t_kunden (nr, name, vertreter1) values (100001, 'A', 10)"));
    exec(*db, QStringLiteral("insert into t_kunden (nr, name, vertreter1) values (100002, 'B', 20)"));
    // In dialect 1, "20" is a string literal, not an identifier. Only customer 100002 has
    // representative 20.
    EXPECT_EQ(count(*db, QStringLiteral("select count(*) from t_kunden where nr < 900000 and (f_vertreter(vertreter1,\"20\")=1)")), 1);
}

// Dialect 1 behaviour the program relies on: double quotes delimit strings, CONTAINING ignores
// case, DATE carries a time of day, and integer division yields a fraction.
TEST_F(SchemaTest, DialectOneStatementsOfTheProgram)
{
    // Umlauts in the names check that the upper-case copies filled by the trigger convert them, as
    // in "KÖLN".
    exec(*db, QStringLiteral("insert into t_kunden (nr, name, ort) values (100001, \"Müller Verpackung GmbH\", \"Köln\")"));
    exec(*db, QStringLiteral("insert into t_kunden (nr, name, ort) values (100002, \"Autoteile Süd\", \"Ingolstadt\")"));
    exec(*db, QStringLiteral("insert into t_versandadressen (kdnr, nr, name, gueltig_von, gueltig_bis) values (100001, 1, 'Lager', '01.01.2020', '31.12.2099')"));
    struct Case { const char* sql; const char* expected; };
    // The last case: '10.02.2026 12:00' minus '09.02.2026' is 1.5 days, and 1.5 * 24 = 36 hours.
    // The same rule makes 1/4 come out as 0.25 rather than 0.
    const Case cases[] = {
        {"select first 1 nr from t_kunden order by nr desc", "100002"},
        {"select count(*) from t_kunden where name containing \"verpackung\"", "1"},
        {"select count(*) from t_kunden where name_gross starting with \"AUTO\"", "1"},
        {"select ort_gross from t_kunden where nr = 100001", "KÖLN"},
        {"select count(*) from t_versandadressen where \"Today\" between gueltig_von and gueltig_bis", "1"},
        {"select count(*) from rdb$database where cast('today' as date) <= 'now'", "1"},
        {"select 'x' || \"y\" from rdb$database", "xy"},
        {"select cast(1/4 as numeric(9,2)) from rdb$database", "0.25"},
        {"select cast((cast('10.02.2026 12:00' as date) - cast('09.02.2026' as date)) * 24 as integer) from rdb$database", "36"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(scalarText(*db, QString::fromUtf8(c.sql)), QString::fromUtf8(c.expected));
    }
    // Generators as keys and flags: SET GENERATOR, then gen_id reads and advances.
    kv::fb::Transaction tx(*db);
    // An increment of 0 reads the current value without advancing it, so the flag reads back 1. An
    // increment of 1 advances 260041 to 260042.
    kv::fb::setGenerator(tx, QStringLiteral("fakturierung"), 1);
    EXPECT_EQ(kv::fb::genId(tx, QStringLiteral("fakturierung"), 0), 1);
    kv::fb::setGenerator(tx, QStringLiteral("gen_rechnungs_nr"), 260041);
    EXPECT_EQ(kv::fb::genId(tx, QStringLiteral("gen_rechnungs_nr"), 1), 260042);
    tx.commit();
    // With the generator at 500, an insert that gives no nr receives 501, so the key comes from
    // gen_auftrag_nr. count() is used here to read a single integer, not a row count.
    exec(*db, QStringLiteral("SET GENERATOR gen_auftrag_nr TO 500"));
    exec(*db, QStringLiteral("insert into t_auftrag (kdnr) values (100001)"));
    EXPECT_EQ(count(*db, QStringLiteral("select max(nr) from t_auftrag")), 501);
}

TEST_F(SchemaTest, TriggersKeepKeysAuditStampsAndSearchCopies)
{
    // One insert must set the upper-case copies, the modified flag, the user name (SYSDBA on the
    // test connection) and a change time within the last day.
    exec(*db, QStringLiteral("insert into t_kunden (nr, name, ort) values (100001, 'Bäckerei Öztürk', 'Düsseldorf')"));
    EXPECT_EQ(scalarText(*db, QStringLiteral("select name_gross || '|' || ort_gross from t_kunden where nr = 100001")),
              QStringLiteral("BÄCKEREI ÖZTÜRK|DÜSSELDORF"));
    EXPECT_EQ(scalarText(*db, QStringLiteral("select wurde_modifiziert || '|' || trim(letzte_aenderung_vom) from t_kunden")),
              QStringLiteral("1|SYSDBA"));
    EXPECT_EQ(count(*db, QStringLiteral("select count(*) from t_kunden where letzte_aenderung_am > cast('now' as date) - 1")), 1);

    // An export clears the flag; the next real change sets it again.
    exec(*db, QStringLiteral("update t_kunden set wurde_modifiziert = 0 where nr = 100001"));
    EXPECT_EQ(count(*db, QStringLiteral("select wurde_modifiziert from t_kunden")), 0);
    exec(*db, QStringLiteral("update t_kunden set ort = 'Neuss' where nr = 100001"));
    EXPECT_EQ(scalarText(*db, QStringLiteral("select wurde_modifiziert || '|' || ort_gross from t_kunden")), QStringLiteral("1|NEUSS"));

    // Keys and order numbers from the generators when the statement gives none.
    exec(*db, QStringLiteral("insert into t_auftrag (kdnr) values (100001)"));
    exec(*db, QStringLiteral("insert into t_auftrag (kdnr) values (100001)"));
    EXPECT_EQ(scalarText(*db, QStringLiteral("select list(nr || '/' || auftragsnr, ',') from (select nr, auftragsnr from t_auftrag order by nr)")),
              QStringLiteral("1/1,2/2"));
    // t_lpdruck receives its key and the printing user from its trigger in the same way.
    exec(*db, QStringLiteral("insert into t_lpdruck (lpnr, typ) values (7, 3)"));
    EXPECT_EQ(scalarText(*db, QStringLiteral("select nr || '|' || trim(druck_von) from t_lpdruck")), QStringLiteral("1|SYSDBA"));
    // A key given by the program stays.
    exec(*db, QStringLiteral("insert into t_ladeliste (nr, versanddatum) values (4711, 'today')"));
    EXPECT_EQ(count(*db, QStringLiteral("select nr from t_ladeliste")), 4711);
}

// Header 1 belongs to customer 100001. Its 2026 scale has tiers at 0, 1000 and 5000, each with a
// normal price and a free-house price; the 2025 scale has one tier.
TEST_F(SchemaTest, ProceduresGiveTheAgreedResults)
{
    exec(*db, QStringLiteral("insert into t_kunden (nr, name) values (100001, 'K')"));
    exec(*db, QStringLiteral("insert into t_sonderpreise (nr, kdnr) values (1, 100001)"));
    const char* scales[] = {
        "insert into t_sonder_preise (id, menge, preis, freihauspreis, gueltig_von, gueltig_bis) values (1, 0, 10, 11, '01.01.2026', '31.12.2026')",
        "insert into t_sonder_preise (id, menge, preis, freihauspreis, gueltig_von, gueltig_bis) values (1, 1000, 9, 10, '01.01.2026', '31.12.2026')",
        "insert into t_sonder_preise (id, menge, preis, freihauspreis, gueltig_von, gueltig_bis) values (1, 5000, 8, 9, '01.01.2026', '31.12.2026')",
        "insert into t_sonder_preise (id, menge, preis, freihauspreis, gueltig_von, gueltig_bis) values (1, 0, 7, 7.5, '01.01.2025', '31.12.2025')",
    };
    for (const char* s : scales)
        exec(*db, QString::fromLatin1(s));
    // calc_staffelpreis(1, va, menge, datum) gives the highest tier not above menge among the
    // scales valid on datum; va = 1 selects the free-house price. For example, 999 on 15.03.2026
    // gives tier 0 at 10, and 31.12.2026 still counts as valid. A date without a valid scale gives
    // no row.
    struct Case { int va; const char* menge; const char* datum; const char* expected; };
    const Case cases[] = {
        {0, "999", "15.03.2026", "0|10"},
        {0, "1000", "15.03.2026", "1000|9"},
        {1, "1000", "15.03.2026", "1000|10"},   // free-house price
        {0, "99999", "31.12.2026", "5000|8"},
        {0, "5000", "01.06.2025", "0|7"},
        {0, "100", "01.01.2027", "<no row>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.menge) + " " + c.datum);
        // The first arg() fills %1 with va, and the second fills %2 and %3 with amount and date.
        // The price is cast to one decimal and ".0" is removed, so 9.0 compares as "9".
        EXPECT_EQ(scalarText(*db, QStringLiteral("select cast(staffelmenge as integer) || '|' || cast(preis as numeric(9,1)) "
                                                 "from calc_staffelpreis(1, %1, %2, '%3')")
                                      .arg(c.va).arg(QLatin1StringView(c.menge), QLatin1StringView(c.datum)))
                      .replace(QStringLiteral(".0"), QString()),
                  QString::fromLatin1(c.expected));
    }

    // Arguments are complete SQL literals, quotes included, so null can be passed unquoted. Both
    // bounds are inclusive, and a null start gives 0.
    struct Period { const char* datum; const char* von; const char* bis; int gueltig; };
    const Period periods[] = {
        {"'15.03.2026'", "'01.01.2026'", "'31.12.2026'", 1}, {"'01.01.2026'", "'01.01.2026'", "'31.12.2026'", 1},
        {"'31.12.2026'", "'01.01.2026'", "'31.12.2026'", 1}, {"'01.01.2027'", "'01.01.2026'", "'31.12.2026'", 0},
        {"'15.03.2026'", "null", "'31.12.2026'", 0},
    };
    for (const Period& p : periods)
        EXPECT_EQ(count(*db, QStringLiteral("select gueltig from calc_inZeitraum(%1, %2, %3)")
                                 .arg(QLatin1StringView(p.datum), QLatin1StringView(p.von), QLatin1StringView(p.bis))),
                  p.gueltig) << p.datum << " " << p.von;

    // refresh_rechnungspos(5) copies year, month, customer, representative and delivery date from
    // note 5 onto each of its positions. It leaves positions of other notes alone, as the row of
    // note 6 keeping 1999 shows.
    exec(*db, QStringLiteral("insert into t_lieferschein (nr, kdnr, vertreter1, leistungsdatum) values (5, 100001, 10, '28.02.2026')"));
    exec(*db, QStringLiteral("insert into t_liefer_pos (liefernr, posnr) values (5, 1)"));
    exec(*db, QStringLiteral("insert into t_liefer_pos (liefernr, posnr) values (5, 2)"));
    exec(*db, QStringLiteral("insert into t_liefer_pos (liefernr, posnr, jahr) values (6, 1, 1999)"));
    exec(*db, QStringLiteral("execute procedure refresh_rechnungspos(5)"));
    EXPECT_EQ(scalarText(*db, QStringLiteral("select list(jahr || '-' || monat || '-' || kdnr || '-' || vertreter1 || '-' || "
                                             "extract(day from leistungsdatum), ',') from t_liefer_pos where liefernr = 5")),
              QStringLiteral("2026-2-100001-10-28,2026-2-100001-10-28"));
    EXPECT_EQ(count(*db, QStringLiteral("select jahr from t_liefer_pos where liefernr = 6")), 1999);
}
