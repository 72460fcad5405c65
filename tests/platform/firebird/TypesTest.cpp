// Every column type through parameters and back, including NULL, umlauts through the
// ISO8859_1 database, exact scaled numbers and blobs larger than one segment.
#include "FbFixture.h"

using namespace kv::fb;

namespace {

const char* kTable =
    "create table tt (id integer not null primary key, sm smallint, i integer, "
    "n92 numeric(9,2), n43 numeric(4,3), n182 numeric(18,2), f float, d double precision, "
    "c char(10), v varchar(50), dt date, tx blob sub_type 1, bin blob sub_type 0, "
    "oct varchar(8) character set octets)";

QByteArray allBytes(int size)
{
    QByteArray b(size, '\0');
    for (int i = 0; i < size; ++i)
        b[i] = char((i * 7 + i / 256) & 0xff);
    return b;
}

} // namespace

class TypesTest : public FbTest {
protected:
    void SetUp() override
    {
        FbTest::SetUp();
        ddl(kTable);
    }

    void insert(const QVariantList& values)
    {
        Statement st(*tr, "insert into tt (id, sm, i, n92, n43, n182, f, d, c, v, dt, tx, bin, oct) "
                          "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        for (int i = 0; i < values.size(); ++i)
            st.setParam(i, values[i]);
        st.execute();
        EXPECT_EQ(st.rowsAffected(), 1);
    }
};

TEST_F(TypesTest, NullsComeBackAsNull)
{
    insert({1});
    Cursor cur(*tr, "select * from tt where id = 1");
    ASSERT_TRUE(cur.next());
    for (int i = 1; i < cur.columnCount(); ++i) {
        EXPECT_TRUE(cur.isNull(i)) << cur.columns()[i].name.toStdString();
        EXPECT_FALSE(cur.value(i).isValid()) << cur.columns()[i].name.toStdString();
    }
    EXPECT_EQ(cur.asString(9), QString());
    EXPECT_EQ(cur.asInt64(3), 0);
    EXPECT_FALSE(cur.next());
}

TEST_F(TypesTest, ValuesRoundTrip)
{
    const QString umlauts = QStringLiteral("Größe Übermaß äöü ÄÖÜ ß é");
    const QString bigText = QString(umlauts + u'\n').repeated(4000); // > 100 KiB as UTF-8
    const QByteArray binary = allBytes(200 * 1024);
    const QDateTime when(QDate(2026, 2, 28), QTime(13, 45, 10, 250));

    insert({2, -32768, -2147483647, QVariant::fromValue(Decimal{-999999999, 2}), QVariant::fromValue(Decimal{-9999, 3}),
            123456789012.34, 1.5, 1.0e300, "Kürzel", umlauts, when, bigText, binary, QByteArray("\x00\x01\xff", 3)});
    insert({3, 32767, 2147483647, QStringLiteral("1234567,89"), 9.999, -0.01, -2.25, -1.0 / 3.0, "", "", QDate(1900, 1, 1),
            QString(), QByteArray(), QByteArray()});

    Cursor cur(*tr, "select * from tt order by id");
    ASSERT_TRUE(cur.next());
    EXPECT_EQ(cur.value("SM").toInt(), -32768);
    EXPECT_EQ(cur.value("i").toInt(), -2147483647);
    ASSERT_EQ(cur.value("N92").metaType(), QMetaType::fromType<Decimal>());
    EXPECT_EQ(cur.value("N92").value<Decimal>(), (Decimal{-999999999, 2}));
    EXPECT_EQ(cur.value("N92").toString(), "-9999999.99");
    EXPECT_EQ(cur.asDecimal(cur.indexOf("n43")).toString(), "-9.999");
    EXPECT_EQ(cur.asInt64(cur.indexOf("n43")), -9); // truncated, not rounded
    // Dialect 1 keeps NUMERIC(18,2) as DOUBLE PRECISION.
    EXPECT_EQ(cur.columns()[cur.indexOf("n182")].type, SqlType::Double);
    EXPECT_DOUBLE_EQ(cur.value("n182").toDouble(), 123456789012.34);
    EXPECT_FLOAT_EQ(float(cur.value("f").toDouble()), 1.5f);
    EXPECT_DOUBLE_EQ(cur.value("d").toDouble(), 1.0e300);
    EXPECT_EQ(cur.value("c").toString(), QStringLiteral("Kürzel")); // CHAR padding removed
    EXPECT_EQ(cur.value("v").toString(), umlauts);
    // Dialect 1 DATE holds date and time.
    EXPECT_EQ(cur.columns()[cur.indexOf("dt")].type, SqlType::Timestamp);
    EXPECT_EQ(cur.value("dt").toDateTime(), when);
    EXPECT_EQ(cur.value("tx").toString(), bigText);
    EXPECT_EQ(cur.value("bin").toByteArray(), binary);
    EXPECT_EQ(cur.value("oct").toByteArray(), QByteArray("\x00\x01\xff", 3));

    ASSERT_TRUE(cur.next());
    EXPECT_EQ(cur.value("sm").toInt(), 32767);
    EXPECT_EQ(cur.value("n92").value<Decimal>(), (Decimal{123456789, 2}));
    EXPECT_EQ(cur.value("n43").toString(), "9.999");
    EXPECT_DOUBLE_EQ(cur.value("n43").toDouble(), 9.999);
    EXPECT_DOUBLE_EQ(cur.value("n182").toDouble(), -0.01);
    EXPECT_EQ(cur.value("c").toString(), QString());
    EXPECT_FALSE(cur.isNull("v"));
    EXPECT_EQ(cur.value("dt").toDateTime(), QDateTime(QDate(1900, 1, 1), QTime(0, 0)));
    EXPECT_EQ(cur.value("bin").toByteArray(), QByteArray());
    EXPECT_FALSE(cur.next());
}

TEST_F(TypesTest, UmlautsAreStoredAsSingleBytes)
{
    insert({4, {}, {}, {}, {}, {}, {}, {}, {}, QStringLiteral("äöü"), {}, QStringLiteral("Maß: äöü")});
    EXPECT_EQ(scalar("select octet_length(v) from tt where id = 4").toInt(), 3);
    EXPECT_EQ(scalar("select octet_length(tx) from tt where id = 4").toInt(), 8);
    EXPECT_EQ(scalar("select count(*) from tt where tx containing 'ÄÖÜ'").toInt(), 1);
    EXPECT_EQ(scalar("select upper(v) from tt where id = 4").toString(), QStringLiteral("ÄÖÜ"));
}

TEST_F(TypesTest, CharacterOutsideLatin1IsRefusedNotMangled)
{
    try {
        insert({5, {}, {}, {}, {}, {}, {}, {}, {}, QStringLiteral("Preis 5 €")});
        FAIL() << "a character the database cannot hold was accepted";
    } catch (const FbError& e) {
        EXPECT_TRUE(e.hasCode(335544565)) << e.message().toStdString(); // cannot transliterate
    }
}

TEST_F(TypesTest, OutOfRangeAndTooLongValuesRaise)
{
    Statement st(*tr, "insert into tt (id, sm, v) values (?, ?, ?)");
    st.setParam(0, 6);
    EXPECT_THROW(st.setParam(1, 40000), FbError);
    EXPECT_THROW(st.setParam(1, QStringLiteral("abc")), FbError);
    st.setParam(2, QString(50, u'ä'));
    st.execute();
    st.setParam(0, 7);
    st.setParam(2, QString(51, u'x'));
    try {
        st.execute();
        FAIL() << "51 characters went into varchar(50)";
    } catch (const FbError& e) {
        EXPECT_TRUE(e.hasCode(isc::string_truncation)) << e.message().toStdString();
    }
}

TEST_F(TypesTest, ColumnMetadata)
{
    Statement st(*tr, "select t.id as nr, t.n92, t.v, 1 + 1 from tt t");
    ASSERT_EQ(st.columnCount(), 4);
    const auto& c = st.columns();
    EXPECT_EQ(c[0].name, "ID");
    EXPECT_EQ(c[0].alias, "NR");
    EXPECT_EQ(c[0].relation, "TT");
    EXPECT_EQ(c[0].type, SqlType::Integer);
    EXPECT_FALSE(c[0].nullable);
    EXPECT_EQ(c[1].type, SqlType::Integer);
    EXPECT_EQ(c[1].scale, 2);
    EXPECT_TRUE(c[1].nullable);
    EXPECT_EQ(c[2].type, SqlType::VarText);
    EXPECT_EQ(c[2].size, 50 * 4); // UTF8 connection charset: up to 4 bytes a character
    EXPECT_EQ(c[3].relation, QString());
    EXPECT_EQ(st.indexOf("nr"), 0);
    EXPECT_EQ(st.indexOf("ID"), 0);
    EXPECT_EQ(st.indexOf("missing"), -1);
    EXPECT_EQ(st.type(), StatementType::Select);
}
