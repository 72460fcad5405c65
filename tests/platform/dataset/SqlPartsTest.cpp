/*
 * Checks three things: that SqlParts::parse splits a select into its select text, top-level where,
 * order by and for update flag; that compose joins extra conditions back in; and that qualifierFor
 * finds the alias a table is used under.
 */
#include "platform/dataset/SqlParts.h"

#include <gtest/gtest.h>

using kv::SqlParts;

TEST(SqlParts, SplitsWhereOrderAndForUpdate)
{
    // The where inside the count sub-select stays in the select text; only the top-level where is
    // split off.
    const SqlParts p = SqlParts::parse(
        "select a.*, (select count(*) from t_auftrags_pos p where p.auftragsnr = a.nr) as anz "
        "from t_auftrag a where (abschluss<=:abschluss) and (:werk=0 or werk=:werk) order by a.auftragsnr desc for update");
    EXPECT_EQ(p.select.toStdString(),
              "select a.*, (select count(*) from t_auftrags_pos p where p.auftragsnr = a.nr) as anz from t_auftrag a");
    EXPECT_EQ(p.where.toStdString(), "(abschluss<=:abschluss) and (:werk=0 or werk=:werk)");
    EXPECT_EQ(p.orderBy.toStdString(), "a.auftragsnr desc");
    EXPECT_TRUE(p.forUpdate);
}

TEST(SqlParts, KeywordsInsideStringsAndCommentsAreText)
{
    // Keywords inside a string literal, a quoted identifier or a line comment must not start a
    // where or order by.
    const SqlParts p = SqlParts::parse("select 'x where y' as t, \"order by\" from t_kunden -- where z\n");
    EXPECT_TRUE(p.where.isEmpty());
    EXPECT_TRUE(p.orderBy.isEmpty());
}

TEST(SqlParts, ComposeAndsEveryConditionAndKeepsGroupBy)
{
    SqlParts p = SqlParts::parse("select kdnr, count(*) from t_auftrag where werk = 1 group by kdnr order by 2");
    EXPECT_EQ(p.select.toStdString(), "select kdnr, count(*) from t_auftrag group by kdnr");
    // Empty conditions are skipped, each kept one is put in parentheses and anded after the
    // original where, and group by goes back before order by.
    EXPECT_EQ(p.compose({"kdnr > :a", "", "x = 1"}).toStdString(),
              "select kdnr, count(*) from t_auftrag\nwhere (werk = 1)\n  and (kdnr > :a)\n  and (x = 1)\ngroup by kdnr\norder by 2");
    p.where.clear();
    // With no where and false as the second argument, the order by is left out.
    EXPECT_EQ(p.compose({}, false).toStdString(), "select kdnr, count(*) from t_auftrag\ngroup by kdnr");
}

TEST(SqlParts, QualifierForFindsAliases)
{
    const SqlParts p = SqlParts::parse(
        "select p.*, s.name from t_auftrags_pos p left join t_sonderpreise as s on s.nr = p.sonpr_nr join t_kunden on 1=1");
    // The lookup ignores case; a table without an alias gives its own name, and a table not in the
    // from clause gives an empty string.
    EXPECT_EQ(p.qualifierFor("t_auftrags_pos").toStdString(), "p");
    EXPECT_EQ(p.qualifierFor("T_SONDERPREISE").toStdString(), "s");
    EXPECT_EQ(p.qualifierFor("t_kunden").toStdString(), "t_kunden");
    EXPECT_EQ(p.qualifierFor("t_artikel").toStdString(), "");
}
