/*
 * Tests NotizTableName and KordaNotizlog. NotizTableName takes the table name from a select's from
 * clause. KordaNotizlog writes change notes into t_notiz_log, but only for tables that have a row
 * in t_notiz_set. The fixture's log() runs one call in its own transaction and commits it. rows()
 * reads every log row back in insert order and requires autolog to be 1 on each.
 */
#include "MainFormFixture.h"

#include "shell/mainform/Notizlog.h"

using namespace kv::mainform;

namespace {

// KordaNotizlog gets the table name from this statement. With an empty tabfeld it also takes the
// columns to log from it, in the order of the select list.
const char* kSql = "select nr, acc_name, acc_active, acc_typ from t_lms_account where nr=:nr";

struct LogRow { QString tab; int pk; QString kat; QString notiz; };

} // namespace

class NotizlogDb : public kvtest::MainFormDb {
protected:
    QList<LogRow> rows()
    {
        QList<LogRow> out;
        kv::fb::Transaction tx(*db);
        kv::fb::Cursor c(tx, QStringLiteral("select tabname, pknr, kategorie, notiz, autolog from t_notiz_log order by nr"));
        while (c.next()) {
            EXPECT_EQ(c.asInt64(4), 1);
            out << LogRow{c.asString(0), int(c.asInt64(1)), c.asString(2), c.asString(3)};
        }
        return out;
    }
    // Returns KordaNotizlog's result, which is true only when a log row was written.
    bool log(TNotizKind kind, const QVariantMap& o, const QVariantMap& n)
    {
        kv::fb::Transaction tx(*db);
        const bool r = KordaNotizlog(tx, QString::fromUtf8(kSql), kind, o, n);
        tx.commit();
        return r;
    }
};

TEST(Notizlog, TableNameIsTheFirstWordOfTheFromClause)
{
    // The name comes back upper case, without quotes and regardless of extra spaces. A word that
    // merely starts with "from", as in "fromage", is not a from clause and gives an empty name.
    EXPECT_EQ(NotizTableName(QStringLiteral("select a.* from  t_kunde a where x=1")), QStringLiteral("T_KUNDE"));
    EXPECT_EQ(NotizTableName(QStringLiteral("SELECT * FROM \"T_Auftrag\"")), QStringLiteral("T_AUFTRAG"));
    EXPECT_EQ(NotizTableName(QStringLiteral("select 1 as fromage")), QString());
}

TEST_F(NotizlogDb, NothingWithoutASettingsRow)
{
    // Without a t_notiz_set row for the table, nothing is written and the call returns false.
    EXPECT_FALSE(log(TNotizKind::Insert, {}, {{"NR", 5}, {"ACC_NAME", "MEIER"}}));
    EXPECT_TRUE(rows().isEmpty());
}

TEST_F(NotizlogDb, ListedColumnsOnlyChangedValuesAndEveryKind)
{
    // Only ACC_NAME and ACC_ACTIVE are logged. The map keys are lower case and still match, and
    // the notes use lower-case column names.
    exec("insert into t_notiz_set (tabname, tabfeld) values ('T_LMS_ACCOUNT', 'ACC_NAME, ACC_ACTIVE')", {});
    const QVariantMap before{{"nr", 7}, {"acc_name", "MEIER"}, {"acc_active", 1}, {"acc_typ", 0}};
    QVariantMap typOnly = before;
    typOnly["acc_typ"] = 1; // not a logged column
    QVariantMap renamed = before;
    renamed["acc_name"] = "MAIER";

    // An edit with no change, or with a change only in the unlisted acc_typ, writes no row and
    // returns false.
    EXPECT_FALSE(log(TNotizKind::Edit, before, before));
    EXPECT_FALSE(log(TNotizKind::Edit, before, typOnly));
    // An edit note holds, for each changed column, name_neu followed by name_alt. Inserts write
    // only _neu values and deletes only _alt values, both for the listed columns.
    EXPECT_TRUE(log(TNotizKind::Edit, before, renamed));
    EXPECT_TRUE(log(TNotizKind::Insert, {}, before));
    EXPECT_TRUE(log(TNotizKind::Delete, renamed, {}));
    QVariantMap negative = before;
    negative["nr"] = -1;
    // The key comes from the nr value, so nr -1 or a missing nr writes nothing.
    EXPECT_FALSE(log(TNotizKind::Insert, {}, negative));
    EXPECT_FALSE(log(TNotizKind::Insert, {}, {{"acc_name", "OHNE NR"}}));

    const QList<LogRow> r = rows();
    ASSERT_EQ(r.size(), 3);
    EXPECT_EQ(r[0].tab, QStringLiteral("T_LMS_ACCOUNT"));
    EXPECT_EQ(r[0].pk, 7);
    EXPECT_EQ(r[0].kat, QStringLiteral("Änderung"));
    EXPECT_EQ(r[0].notiz, QStringLiteral("acc_name_neu=MAIER\r\nacc_name_alt=MEIER"));
    EXPECT_EQ(r[1].kat, QStringLiteral("Neu"));
    EXPECT_EQ(r[1].notiz, QStringLiteral("acc_name_neu=MEIER\r\nacc_active_neu=1"));
    EXPECT_EQ(r[2].kat, QStringLiteral("Gelöscht"));
    EXPECT_EQ(r[2].notiz, QStringLiteral("acc_name_alt=MAIER\r\nacc_active_alt=1"));
}

TEST_F(NotizlogDb, EmptyColumnListLogsEveryColumnOfTheStatementAndValuesAreNotSql)
{
    exec("insert into t_notiz_set (tabname) values ('T_LMS_ACCOUNT')", {});
    // ACC_ACTIVE is absent from the map and therefore left out of the note. The apostrophe in
    // O'Brien must come back unchanged.
    const QVariantMap before{{"NR", 3}, {"ACC_NAME", "O'Brien"}, {"ACC_TYP", 0}};
    QVariantMap after = before;
    after["ACC_TYP"] = 1;
    EXPECT_TRUE(log(TNotizKind::Edit, before, after));
    EXPECT_TRUE(log(TNotizKind::Insert, {}, before));
    const QList<LogRow> r = rows();
    ASSERT_EQ(r.size(), 2);
    EXPECT_EQ(r[0].notiz, QStringLiteral("acc_typ_neu=1\r\nacc_typ_alt=0"));
    EXPECT_EQ(r[1].notiz, QStringLiteral("nr_neu=3\r\nacc_name_neu=O'Brien\r\nacc_typ_neu=0"));
}
