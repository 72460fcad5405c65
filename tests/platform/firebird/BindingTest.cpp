// Parameters as the statement binds them on every execute: by name (every occurrence, any
// spelling, positions of the statement prepared last), exact numbers scaled to the column,
// and one prepared statement executed again with values of other kinds.
#include "FbFixture.h"

using namespace kv::fb;

namespace {

QVariant dec(qint64 units, int scale) { return QVariant::fromValue(Decimal{units, scale}); }

} // namespace

class BindingTest : public FbTest {
protected:
    void SetUp() override
    {
        FbTest::SetUp();
        ddl("create table b (id integer not null primary key, a varchar(20), z varchar(20), "
            "sm smallint, i integer, n92 numeric(9,2), n43 numeric(4,3), d152 numeric(15,2), c char(5))");
    }

    // The row with `id` as text, columns "a|z" (NULL as "<null>").
    QString az(int id)
    {
        Statement st(*tr, "select a, z from b where id = ?");
        st.setParam(0, id);
        st.execute();
        if (!st.hasRow())
            return QStringLiteral("<no row>");
        QStringList out;
        for (int c = 0; c < 2; ++c)
            out << (st.isNull(c) ? QStringLiteral("<null>") : st.asString(c));
        return out.join(u'|');
    }

    // The value stored in `column` for `id` as the layer reads it back, "<null>" for NULL.
    QString stored(const char* column, int id)
    {
        Statement st(*tr, QStringLiteral("select %1 from b where id = ?").arg(QLatin1StringView(column)));
        st.setParam(0, id);
        st.execute();
        if (!st.hasRow())
            return QStringLiteral("<no row>");
        return st.isNull(0) ? QStringLiteral("<null>") : st.value(0).toString();
    }
};

TEST_F(BindingTest, NamedParametersReachEveryOccurrenceInAnySpelling)
{
    struct Case {
        const char* sql;
        QList<std::pair<QString, QVariant>> binds;
        QStringList names; // paramNames()
        QString row;       // "a|z" of id 1
    };
    const QList<Case> cases = {
        {"insert into b (id, a, z) values (:id, :wert, :wert)", {{"id", 1}, {"wert", "x"}}, {"id", "wert"}, "x|x"},
        // The text writes the name twice in different case: one bind sets both.
        {"insert into b (id, a, z) values (:id, :Wert, :WERT)", {{"ID", 1}, {"wert", "y"}}, {"id", "Wert"}, "y|y"},
        {"insert into b (id, a, z) values (:id, :a, :z)", {{"Id", 1}, {"Z", "last"}, {"a", "first"}}, {"id", "a", "z"},
         "first|last"},
        // A name bound twice keeps the last value; one left out stays NULL.
        {"insert into b (id, a, z) values (:id, :a, :z)", {{"id", 1}, {"a", "eins"}, {"A", "zwei"}}, {"id", "a", "z"},
         "zwei|<null>"},
        // Names are positions of their own statement: "?" keeps an empty name and its place.
        {"insert into b (id, a, z) values (?, :z, 'fest')", {{"z", "n"}}, {"z"}, "<no row>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        exec("delete from b");
        Statement st(*tr, QString::fromUtf8(c.sql));
        EXPECT_EQ(st.paramNames(), c.names);
        if (QString::fromUtf8(c.sql).contains(u'?'))
            st.setParam(0, 2);
        for (const auto& [name, value] : c.binds)
            st.setParam(name, value);
        st.execute();
        EXPECT_EQ(az(1), c.row);
    }
    EXPECT_EQ(az(2), "n|fest"); // the last case: "?" at position 0, ":z" at 1
}

TEST_F(BindingTest, RePrepareBindsNamesToTheNewPositions)
{
    Statement st(*tr, "insert into b (id, a, z) values (:id, :erst, :zweit)");
    st.setParam("id", 1);
    st.setParam("erst", "A1");
    st.setParam("zweit", "Z1");
    st.execute();

    // Same names, swapped places; one name the first text did not have; one it had dropped.
    st.prepare("insert into b (id, z, a) values (:id, :erst, :neu)");
    EXPECT_EQ(st.paramNames(), QStringList({"id", "erst", "neu"}));
    st.setParam("id", 2);
    st.setParam("erst", "Z2");
    st.setParam("neu", "A2");
    EXPECT_THROW(st.setParam("zweit", "x"), FbError);
    st.execute();

    EXPECT_EQ(az(1), "A1|Z1");
    EXPECT_EQ(az(2), "A2|Z2");

    // An unprepared statement knows no names.
    Statement fresh(*tr);
    EXPECT_THROW(fresh.setParam("id", 1), FbError);
    EXPECT_TRUE(fresh.paramNames().isEmpty());
}

TEST_F(BindingTest, NumbersAreScaledToTheColumnOrRefused)
{
    struct Case {
        const char* column;
        QVariant value;
        QString stored; // empty: refused with FbError before execute
    };
    const QList<Case> cases = {
        {"n92", 5, "5.00"},
        {"n92", -5, "-5.00"},
        {"n92", qlonglong(7), "7.00"},
        {"n92", dec(12345, 3), "12.35"},   // half away from zero
        {"n92", dec(-12345, 3), "-12.35"},
        {"n92", dec(12344, 3), "12.34"},
        {"n92", dec(1, 0), "1.00"},
        {"n92", dec(999999999, 2), "9999999.99"},
        {"n92", dec(-2147483648LL, 2), "-21474836.48"}, // the smallest the storage holds
        {"n92", dec(2147483648LL, 2), ""},              // one past the largest
        {"n92", 21474837, ""},                          // fits an int, not once scaled
        {"n92", QStringLiteral("12,5"), "12.50"},
        {"n92", 0.125, "0.13"},
        {"n92", QVariant(), "<null>"},
        {"n43", dec(9999, 3), "9.999"},
        {"n43", dec(99995, 4), "10.000"}, // rounds across the column's precision, the storage still holds it
        {"n43", 32, "32.000"},
        {"n43", 33, ""},                  // 33000 is out of a smallint's range
        {"d152", qlonglong(3000000000LL), "3e+09"}, // dialect 1 keeps NUMERIC(15,2) as a double
        {"d152", dec(-123456789012345LL, 2), "-1234567890123.45"},
        {"sm", 32767, "32767"},
        {"sm", -32768, "-32768"},
        {"sm", 32768, ""},
        {"sm", dec(15, 1), "2"},          // into a whole number: rounded
        {"i", qlonglong(2147483647), "2147483647"},
        {"i", qlonglong(2147483648LL), ""},
        {"i", QStringLiteral("17"), "17"},
        {"i", QStringLiteral("x17"), ""},
        {"i", true, "1"},
    };
    int id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 <- %2 (%3)").arg(c.column, c.value.toString(), c.value.typeName()).toStdString());
        ++id;
        Statement st(*tr, QStringLiteral("insert into b (id, %1) values (:id, :v)").arg(QLatin1StringView(c.column)));
        st.setParam("id", id);
        if (c.stored.isEmpty()) {
            EXPECT_THROW(st.setParam("v", c.value), FbError);
            continue;
        }
        st.setParam("v", c.value);
        st.execute();
        EXPECT_EQ(stored(c.column, id), c.stored);
    }
}

TEST_F(BindingTest, OneStatementExecutedWithValuesOfChangingKinds)
{
    struct Step {
        QVariant n92, a;
        QString storedN92, storedA;
    };
    const QList<Step> steps = {
        {3, QStringLiteral("Text"), "3.00", "Text"},
        {dec(-125, 3), QByteArray("bytes"), "-0.13", "bytes"},
        {QVariant(), QVariant(), "<null>", "<null>"}, // NULL after values: the flag is set again
        {QStringLiteral("-7,25"), 42, "-7.25", "42"},
        {2.5, dec(15, 1), "2.50", "1.5"},
        {qlonglong(8), QString(), "8.00", ""},       // an empty text is not NULL
        {dec(1, 2), 1.5, "0.01", "1.5"},
    };
    Statement ins(*tr, "insert into b (id, n92, a) values (:id, :n, :a)");
    for (int k = 0; k < steps.size(); ++k) {
        ins.setParam("id", k + 1);
        ins.setParam("n", steps[k].n92);
        ins.setParam("a", steps[k].a);
        ins.execute();
    }
    for (int k = 0; k < steps.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(stored("n92", k + 1), steps[k].storedN92);
        EXPECT_EQ(stored("a", k + 1), steps[k].storedA);
    }

    // clearParams() makes every parameter NULL again for the next execute.
    ins.setParam("id", 100);
    ins.setParam("n", 1);
    ins.setParam("a", "x");
    ins.clearParams();
    EXPECT_THROW(ins.execute(), FbError); // id is NOT NULL
    ins.setParam("id", 100);
    ins.execute();
    EXPECT_EQ(stored("n92", 100), "<null>");
    EXPECT_EQ(stored("a", 100), "<null>");
}

TEST_F(BindingTest, TextReachesTheColumnWhateverItsLength)
{
    QString loneSurrogate = QStringLiteral("a");
    loneSurrogate.append(QChar(0xD800)).append(u'b');
    struct Case {
        const char* column;
        QVariant value;
        QString stored; // empty: refused, by the layer or by the engine
    };
    const QList<Case> cases = {
        {"a", QStringLiteral("Müller"), "Müller"},
        {"a", QString(20, u'ä'), QString(20, u'ä')},       // full length, two bytes each
        {"a", QString(21, u'x'), ""},                       // one character too many
        {"a", QString(27, u'x'), ""},                       // more than the message could take as UTF-16
        {"a", QString(200, u'x'), ""},                      // longer than the message: refused on binding
        {"a", loneSurrogate, "a?b"},                        // malformed text as QString::toUtf8() writes it
        {"a", QByteArray("roh"), "roh"},
        {"c", QStringLiteral("ab"), "ab"},                  // CHAR: padded in the message, trimmed on reading
        {"c", QStringLiteral("äöüßÄ"), "äöüßÄ"},
        {"c", QStringLiteral("abcdef"), ""},
    };
    int id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 <- %2").arg(c.column, c.value.toString()).toStdString());
        ++id;
        Statement st(*tr, QStringLiteral("insert into b (id, %1) values (?, ?)").arg(QLatin1StringView(c.column)));
        st.setParam(0, id);
        if (c.stored.isEmpty()) {
            EXPECT_THROW((st.setParam(1, c.value), st.execute()), FbError);
            continue;
        }
        st.setParam(1, c.value);
        st.execute();
        EXPECT_EQ(stored(c.column, id), c.stored);
    }
}
