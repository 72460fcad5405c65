// The replacement value grammar: what is accepted is bound and stored as meant; everything
// else is refused with a message naming the item, before any statement is prepared.
#include "ReplaceFixture.h"

#include "base/Error.h"
#include "sales/replace/ReplaceValue.h"

#include <QDate>
#include <QRandomGenerator>
#include <QRegularExpression>

using kv::sales::replace::ColumnInfo;
using kv::sales::replace::List;
using kv::sales::replace::ParseValue;
using kv::sales::replace::ReplaceRun;
using kv::sales::replace::TableColumns;
using kv::sales::replace::Variant;

namespace {

// Runs on the fixture's fresh database with the authorisation text stored, so rules() can unlock
// each variant.
class ReplaceValueTest : public kvtest::ReplaceFixture {
protected:
    // Reads the column descriptions of t_sonder_preise in a transaction of its own; the parser
    // needs them to resolve names, to spot computed columns and to learn the target's type.
    TableColumns scaleColumns()
    {
        kv::fb::Transaction tx(*db);
        return kv::sales::replace::ReadTableColumns(tx, QStringLiteral("t_sonder_preise"));
    }
};

TEST_F(ReplaceValueTest, AcceptedValuesAreBoundAndStoredAsMeant)
{
    // Each case types one value for one detail column and checks three things: the statement text
    // shown to the user, the shape of the bound statement, and the value read back after commit.
    // The expected numbers agree with a starting PREIS of 1100: 1100*1.05 is 1155, (1100+1)/2 is
    // 550.5 and 1100 - -1 is 1101.
    struct Case {
        const char* column;
        const char* typed;
        const char* shown; // the statement's text as the user sees it
        QVariant stored;   // double, text, date or null
    } cases[] = {
        {"PREIS", "PREIS*1.05", "PREIS = PREIS*1.05", 1155.0},
        {"WRG", "'EUR'", "WRG = 'EUR'", QStringLiteral("EUR")},
        {"WRG", "\"EUR\"", "WRG = 'EUR'", QStringLiteral("EUR")},
        {"VERMERK", "NULL", "VERMERK = NULL", QVariant()},
        {"PREIS", "(PREIS+1)/2", "PREIS = (PREIS+1)/2", 550.5},
        {"PREIS", "  preis  *  1.05 ", "PREIS = PREIS*1.05", 1155.0},
        {"VERMERK", "'It''s \"ok\"; -- no comment'", "VERMERK = 'It''s \"ok\"; -- no comment'",
         QStringLiteral("It's \"ok\"; -- no comment")},
        {"VERMERK", "\"say \"\"hi\"\"\"", "VERMERK = 'say \"hi\"'", QStringLiteral("say \"hi\"")},
        {"FREIHAUSPREIS", "preis - -1", "FREIHAUSPREIS = PREIS- -1", 1101.0},
        {"RABATT", "-2.5", "RABATT = -2.5", -2.5},
        {"RABATT", ".5", "RABATT = 0.5", 0.5},
        {"MENGE", "MENGE + FREIHAUSPREIS / 2", "MENGE = MENGE+FREIHAUSPREIS/2", 575.0},
        {"PREIS", "1234567890.5", "PREIS = 1234567890.5", 1234567890.5},
        {"GUELTIG_BIS", "'31.12.2030'", "GUELTIG_BIS = '31.12.2030'", QDate(2030, 12, 31)},
        {"GUELTIG_BIS", "\"2031-1-2\"", "GUELTIG_BIS = '02.01.2031'", QDate(2031, 1, 2)},
        {"VERMERK", "'31.12.2030'", "VERMERK = '31.12.2030'", QStringLiteral("31.12.2030")},
    };
    // The shown text is normalised. Names are upper-cased and spaces around operators are dropped.
    // A double-quoted text is shown in single quotes, with its doubled inner quotes undone. ".5"
    // is shown as 0.5, and a date typed in ISO form is shown as dd.mm.yyyy. A date-like text typed
    // for a text column stays plain text.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // A new article for every case, so one case's update cannot change the next case's
        // expected value.
        const auto article = kvtest::build::customerArticle(*db);
        // Gives the text columns a known old value that differs from every expected one, so a
        // match on read-back shows the update really ran.
        kvtest::exec(*db, "update t_sonder_preise set wrg='CHF', vermerk='alt' where id=?", {article.nr});
        // Only the Detail list gets a ticked column, and rules() also unlocks the rules with the
        // stored authorisation text.
        auto data = rules(Variant::Articles, {{List::Detail, QString::fromUtf8(c.column), QString::fromUtf8(c.typed)}});
        const auto update = data->BuildUpdate(List::Detail);
        EXPECT_EQ(update.shown,
                  QStringLiteral("update t_sonder_preise set %1 where nr=:nr").arg(QString::fromUtf8(c.shown)));
        // No typed text reaches the statement: it has placeholders, columns and operators only.
        EXPECT_FALSE(update.sql.contains(u'\'') || update.sql.contains(u'"') || update.sql.contains(u';'));
        // Each typed literal becomes one parameter. The one extra placeholder is the row key,
        // which stands as :nr in the shown text.
        EXPECT_EQ(update.sql.count(u'?'), update.params.size() + 1);

        // Runs the update for this single article and commits; exactly one main row and one detail
        // row are expected.
        ReplaceRun run(*db, data->Info(), {}, update);
        const auto counts = run.Apply({article.nr});
        run.Commit();
        EXPECT_EQ(counts.mainRows, 1);
        EXPECT_EQ(counts.detailRows, 1);
        const QString column = QString::fromUtf8(c.column);
        // value() reads over a second connection, so only committed data is seen. The row read is
        // the article's first scale, whose number the builder returned.
        const QVariant stored =
            value(QStringLiteral("select %1 from t_sonder_preise where nr=?").arg(column), {article.scaleNrs.first()});
        // The expected value's type decides the check: null, a double within 1e-9, a date compared
        // by its date part since the column comes back as a date-time, or otherwise text.
        if (c.stored.isNull())
            EXPECT_TRUE(stored.isNull());
        else if (c.stored.typeId() == QMetaType::Double)
            EXPECT_NEAR(stored.toDouble(), c.stored.toDouble(), 1e-9);
        else if (c.stored.typeId() == QMetaType::QDate)
            EXPECT_EQ(stored.toDateTime().date(), c.stored.toDate());
        else
            EXPECT_EQ(stored.toString(), c.stored.toString());
    }
}

// Every typed value here must be refused by ParseValue itself, so no statement is ever built. The
// message is always the item's prefix followed by the reason.
TEST_F(ReplaceValueTest, HostileValuesAreRefusedNamingTheItem)
{
    const TableColumns columns = scaleColumns();
    const ColumnInfo target = columns.value(QStringLiteral("VERMERK"));
    const ColumnInfo dateTarget = columns.value(QStringLiteral("GUELTIG_BIS"));
    // dateColumn switches the target to GUELTIG_BIS for the one case that is only wrong as a date.
    struct Case {
        QString typed;
        const char* reason;
        bool dateColumn = false;
    } cases[] = {
        {"1; delete from t_kunden", "Das Zeichen \";\" ist nicht erlaubt."},
        {"(select 1 from rdb$database)", "Der SQL-Befehl \"select\" ist nicht erlaubt."},
        {"UNBEKANNT", "Die Spalte \"UNBEKANNT\" gibt es in dieser Tabelle nicht."},
        {"rdb$database", "Die Spalte \"rdb$database\" gibt es in dieser Tabelle nicht."},
        {"upper(vermerk)", "Die Funktion \"upper\" ist nicht erlaubt."},
        {"CAST(PREIS AS INTEGER)", "Die Funktion \"CAST\" ist nicht erlaubt."},
        {"gen_id(gen_auftrag_nr)", "Die Funktion \"gen_id\" ist nicht erlaubt."},
        {"gen_id(gen_auftrag_nr, 1)", "Das Zeichen \",\" ist nicht erlaubt."},
        {"PREIS -- Kommentar", "Kommentare (\"--\") sind nicht erlaubt."},
        {"PREIS /* x */", "Kommentare (\"/*\") sind nicht erlaubt."},
        {"'offen", "Der Text 'offen hat kein schließendes Anführungszeichen."},
        {"\"x\"\"", "Der Text \"x\"\" hat kein schließendes Anführungszeichen."},
        {"", "Der Wert ist leer (für eine leere Spalte NULL eingeben)."},
        {"   ", "Der Wert ist leer (für eine leere Spalte NULL eingeben)."},
        {"1e5", "Die Zahl \"1e5\" ist ungültig."},
        {"1.2.3", "Die Zahl \"1.2.3\" ist ungültig."},
        {"1,05", "Das Zeichen \",\" ist nicht erlaubt."},
        {"PREIS *", "Am Ende fehlt ein Wert."},
        {"(PREIS", "Es fehlt eine schließende Klammer."},
        {"(PREIS 1)", "\"1\" ist an dieser Stelle nicht erlaubt."},
        {"PREIS)", "\")\" ist an dieser Stelle nicht erlaubt."},
        {"PREIS PREIS", "\"PREIS\" ist an dieser Stelle nicht erlaubt."},
        {"* PREIS", "\"*\" ist an dieser Stelle nicht erlaubt."},
        {"'a' || 'b'", "Das Zeichen \"|\" ist nicht erlaubt."},
        {"PREIS = 1", "Das Zeichen \"=\" ist nicht erlaubt."},
        {"sp.preis", "Das Zeichen \".\" ist nicht erlaubt."},
        {"?", "Das Zeichen \"?\" ist nicht erlaubt."},
        {":nr", "Das Zeichen \":\" ist nicht erlaubt."},
        {"NULL(1)", "\"(\" ist an dieser Stelle nicht erlaubt."},
        {"preis or 1", "Der SQL-Befehl \"or\" ist nicht erlaubt."},
        {"٣", "Das Zeichen \"٣\" ist nicht erlaubt."},
        {"ä", "Das Zeichen \"ä\" ist nicht erlaubt."},
        {QStringLiteral("1") + QChar(0) + QStringLiteral("2"), "Das Zeichen mit dem Code 0 ist nicht erlaubt."},
        {QString(33, u'(') + QStringLiteral("1") + QString(33, u')'), "Der Wert ist zu tief geschachtelt."},
        {QStringLiteral("- ").repeated(40) + QStringLiteral("1"), "Der Wert ist zu tief geschachtelt."},
        {QStringLiteral("1+").repeated(1001), "Der Wert ist länger als 2000 Zeichen."},
        {"12345678901234567890", "Die Zahl \"12345678901234567890\" ist zu groß."},
        {"'31.02.2030'", "\"31.02.2030\" ist kein gültiges Datum.", true},
    };
    // The cases also fix the order of checks: a disallowed character is reported before any name
    // check, as with gen_id plus a comma. The limits pinned here: 33 nested brackets or 40 unary
    // minuses are too deep, 1001 repetitions of "1+" give 2002 characters against the 2000
    // allowed, and a 20-digit number is too large.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        try {
            // The item label passed first is what the message quotes; it need not match the target
            // column's name.
            ParseValue(QStringLiteral("Vermerk"), c.typed, columns, c.dateColumn ? dateTarget : target);
            // Reached only if ParseValue returns, which no case here may do.
            ADD_FAILURE() << "accepted";
        } catch (const kv::Error& e) {
            EXPECT_EQ(e.message(),
                      QStringLiteral("Der Wert für \"Vermerk\" ist nicht erlaubt: ") + QString::fromUtf8(c.reason));
        }
    }
}

TEST_F(ReplaceValueTest, ComputedAndUnknownColumnsAreRefusedOnBothSides)
{
    // Adds a computed column to the test database so the parser and the lists have one to refuse.
    kvtest::exec(*db, "alter table t_sonder_preise add brutto computed by (preis * 1.19)");
    const TableColumns columns = scaleColumns();
    ASSERT_TRUE(columns.value(QStringLiteral("BRUTTO")).computed);
    // Returns the refusal message, or "accepted" when ParseValue returns. An unknown target gets a
    // ColumnInfo holding just its name, so the parser sees a column the table lacks.
    const auto refusal = [&](const QString& target, const QString& typed) {
        try {
            ParseValue(target, typed, columns, columns.value(target.toUpper(), ColumnInfo{target}));
        } catch (const kv::Error& e) {
            return e.message();
        }
        return QStringLiteral("accepted");
    };
    // A computed column is refused as an operand as well as a target, and the message quotes the
    // name as typed, here in lower case.
    EXPECT_EQ(refusal("PREIS", "brutto / 1.19"),
              "Der Wert für \"PREIS\" ist nicht erlaubt: Die Spalte \"brutto\" ist berechnet und kann nicht verwendet "
              "werden.");
    EXPECT_EQ(refusal("BRUTTO", "1"),
              "Der Wert für \"BRUTTO\" ist nicht erlaubt: Die Spalte \"BRUTTO\" ist berechnet und kann nicht geändert "
              "werden.");
    EXPECT_EQ(
        refusal("GIBTSNICHT", "1"),
        "Der Wert für \"GIBTSNICHT\" ist nicht erlaubt: Die Spalte \"GIBTSNICHT\" gibt es in dieser Tabelle nicht.");
    // A computed column is not offered in the lists either.
    kv::sales::replace::TReplaceData data(*db, Variant::Articles);
    // IndexOf gives -1 for a column the list does not offer, while a stored column of the same
    // table is still found.
    EXPECT_EQ(data.IndexOf(List::Detail, "BRUTTO"), -1);
    EXPECT_GE(data.IndexOf(List::Detail, "PREIS"), 0);
}

// Random strings over the characters that matter: each is refused with the item's message,
// or accepted with a statement that holds no typed text at all.
TEST_F(ReplaceValueTest, RandomInputEitherRefusedOrFullyBound)
{
    const TableColumns columns = scaleColumns();
    const ColumnInfo target = columns.value(QStringLiteral("PREIS"));
    // Fragments of names, numbers, quotes, comments, keywords and punctuation; joining random ones
    // yields both valid and broken values.
    const QStringList pieces{"PREIS", "preis", "MENGE", "x", "1", "0.5", ".",  "'",  "\"",   "''",     "(",    ")", "+",
                             "-",     "*",     "/",     " ", ";", "--",  "/*", "*/", "NULL", "select", "rdb$", "$", ":",
                             "?",     ",",     "\n",    "e", "_", "`",   "[",  "\\", "'x'",  "\"y\"",  "||",   "="};
    const QRegularExpression boundOnly(QStringLiteral("^[A-Z_0-9$ ?()+*/,\\-a-z]*$"));
    // A fixed seed repeats the same 3000 inputs on each run, so a failing input shown by the trace
    // can be reproduced.
    QRandomGenerator rng(20261213);
    for (int round = 0; round < 3000; ++round) {
        QString typed;
        // bounded(1, 12) gives between 1 and 11 pieces.
        const int n = rng.bounded(1, 12);
        for (int i = 0; i < n; ++i)
            typed += pieces[rng.bounded(int(pieces.size()))];
        SCOPED_TRACE(typed.toStdString());
        try {
            const auto v = ParseValue(QStringLiteral("Preis"), typed, columns, target);
            EXPECT_TRUE(boundOnly.match(v.sql).hasMatch()) << v.sql.toStdString();
            EXPECT_FALSE(v.sql.contains(QStringLiteral("--")) || v.sql.contains(QStringLiteral("/*")));
            // Unlike BuildUpdate, a bare value has no key placeholder, so placeholders and
            // parameters match one to one.
            EXPECT_EQ(v.sql.count(u'?'), v.params.size());
        } catch (const kv::Error& e) {
            // Any refusal reason is allowed, as long as the message names the item.
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("Der Wert für \"Preis\" ist nicht erlaubt: ")))
                << e.message().toStdString();
        }
    }
}

} // namespace
