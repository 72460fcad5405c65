// The SQL the system writes relies on dialect 1.
#include "FbFixture.h"

using namespace kv::fb;

// Uses the FbTest fixture, so each test gets its own database copy, a connection and the
// transaction tr.
class DialectTest : public FbTest {};

TEST_F(DialectTest, DoubleQuotedStringsFirstAndDivision)
{
    ddl("create table t (nr integer, name varchar(20))");
    // The double quotes make a string literal here, not a quoted identifier, which holds only in
    // dialect 1.
    exec("insert into t values (1, \"eins\")");
    exec("insert into t values (2, \"zwei\")");
    // first 1 after a descending sort on nr picks the row with nr 2, so the result is "zwei".
    EXPECT_EQ(scalar("select first 1 name from t order by nr desc").toString(), "zwei");
    EXPECT_EQ(scalar("select count(*) from t where name = \"eins\"").toInt(), 1);
    // In dialect 1 integer division gives a floating result: 7 / 2 yields 3.5, not 3.
    EXPECT_DOUBLE_EQ(scalar("select 7 / 2 from rdb$database").toDouble(), 3.5);
    // containing matches regardless of case, so "WE" finds "zwei", the only matching row.
    EXPECT_TRUE(scalar("select name from t where name containing \"WE\"").toString() == "zwei");
}

TEST_F(DialectTest, NowAndToday)
{
    // Two seconds of margin on each side cover clock granularity and the time between reading the
    // local clock and the server evaluating 'now'.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-2);
    // Both in one statement, so that "today" is the day of "now" even across midnight.
    Statement st(*tr, "select cast('now' as date), cast(\"today\" as date) from rdb$database");
    st.execute();
    const QDateTime now = st.value(0).toDateTime();
    const QDateTime today = st.value(1).toDateTime();
    const QDateTime after = QDateTime::currentDateTime().addSecs(2);
    EXPECT_TRUE(now >= before && now <= after) << now.toString().toStdString();
    // today must be midnight of the day that now fell on.
    EXPECT_EQ(today, QDateTime(now.date(), QTime(0, 0)));
    ddl("create table d (dt date)");
    Statement ins(*tr, "insert into d values (?)");
    // The parameter is passed as text in day.month.year form and the server converts it to a date;
    // the count query below compares against the same literal.
    ins.setParam(0, "31.12.2026");
    ins.execute();
    EXPECT_EQ(scalar("select count(*) from d where dt = '31.12.2026'").toInt(), 1);
}

TEST_F(DialectTest, DatabaseIsDialectOneWithLatin1)
{
    // Read from the monitoring table, so it gives the dialect of the attached database, not the
    // client's setting.
    EXPECT_EQ(scalar("select mon$sql_dialect from mon$database").toInt(), 1);
    // trim strips the padding of the fixed-width character set name.
    EXPECT_EQ(scalar("select trim(rdb$character_set_name) from rdb$database").toString(), "ISO8859_1");
}
