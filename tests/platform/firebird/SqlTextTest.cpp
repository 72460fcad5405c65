/*
 * Tests three database-free text functions: toPositional rewrites :name parameters to ? and lists
 * the names in placeholder order, definesPsql tells whether a statement starts a PSQL definition,
 * and splitScript cuts a script into statements with a kind and a starting line. Each table case
 * pairs an input with the exact expected output, and a failing case is named in the test output.
 */
#include "platform/firebird/SqlText.h"

#include <gtest/gtest.h>

using namespace kv::fb;

namespace {

// sql is the expected rewritten text; names holds one entry per ? in order.
struct PositionalCase {
    const char* in;
    const char* sql;
    QStringList names;
};

} // namespace

TEST(SqlText, NamedParametersBecomePositional)
{
    // The cases cover a repeated name, which appears twice in names, colons inside quotes and
    // comments, which stay untouched, a plain ? that yields an empty name, a time literal with a
    // colon, and names with digits, underscore and dollar sign.
    const PositionalCase cases[] = {
        {"select * from t where a = :a and b = :B", "select * from t where a = ? and b = ?", {"a", "B"}},
        {"update t set x = :v where y = :v", "update t set x = ? where y = ?", {"v", "v"}},
        {"select ':nope', \":nope\" from t where a = :yes", "select ':nope', \":nope\" from t where a = ?", {"yes"}},
        {"select 'it''s :x' from t where a=:a", "select 'it''s :x' from t where a=?", {"a"}},
        {"select a -- :c\nfrom t where b = ?", "select a -- :c\nfrom t where b = ?", {""}},
        {"select /* :c */ a from t where b = ? and c = :c", "select /* :c */ a from t where b = ? and c = ?", {"", "c"}},
        {"select a from t where d = '01.01.2026 10:15'", "select a from t where d = '01.01.2026 10:15'", {}},
        {"select cast(a as time) from t where x=:x1_y$", "select cast(a as time) from t where x=?", {"x1_y$"}},
    };
    for (const auto& c : cases) {
        const PositionalSql p = toPositional(QString::fromUtf8(c.in));
        EXPECT_EQ(p.sql, QString::fromUtf8(c.sql)) << c.in;
        // Names keep their case as written, e.g. "B".
        EXPECT_EQ(p.names, c.names) << c.in;
    }
}

TEST(SqlText, PsqlDefinitionsAreRecognised)
{
    // Leading whitespace and comments are skipped and keywords match in any case; execute
    // procedure is a call, not a definition, and a keyword inside a string does not count.
    EXPECT_TRUE(definesPsql("create procedure p as begin end"));
    EXPECT_TRUE(definesPsql("  -- x\n CREATE OR ALTER TRIGGER t for x as begin end"));
    EXPECT_TRUE(definesPsql("recreate procedure p as begin end"));
    EXPECT_TRUE(definesPsql("execute block as begin end"));
    EXPECT_FALSE(definesPsql("execute procedure p"));
    EXPECT_FALSE(definesPsql("create table t (a integer)"));
    EXPECT_FALSE(definesPsql("select 'create procedure' from rdb$database"));
}

namespace {

struct SplitCase {
    const char* name;
    const char* script;
    // Empty-text statements such as dropped session settings do not appear here at all.
    QStringList texts;          // expected statement texts, "COMMIT"/"ROLLBACK" for those kinds
};

// Turns the split list into comparable strings, replacing commit and rollback statements by a
// marker and keeping other statements' text.
QStringList flatten(const QList<ScriptStatement>& list)
{
    QStringList out;
    for (const auto& s : list)
        out.append(s.kind == ScriptStatement::Commit     ? QStringLiteral("COMMIT")
                   : s.kind == ScriptStatement::Rollback ? QStringLiteral("ROLLBACK")
                                                         : s.text);
    return out;
}

} // namespace

TEST(SqlText, ScriptSplitting)
{
    // Semicolons in quotes or comments do not split; a line comment after a statement stays in its
    // text until a real terminator; commit work and commit both give Commit; SET TERM lines are
    // consumed and switch the terminator even when glued to it; a PSQL body without SET TERM runs
    // to its closing end; dialect, names and autoddl settings are dropped while set generator is
    // kept.
    const SplitCase cases[] = {
        {"plain", "insert into t values (1);\ninsert into t values (2);", {"insert into t values (1)", "insert into t values (2)"}},
        {"no final terminator", "select 1 from x; select 2 from y", {"select 1 from x", "select 2 from y"}},
        {"semicolon in quotes", "insert into t values ('a;b');\ninsert into t values (\"c;d\");",
         {"insert into t values ('a;b')", "insert into t values (\"c;d\")"}},
        {"doubled quote", "insert into t values ('it''s; fine');", {"insert into t values ('it''s; fine')"}},
        {"comments", "-- first; not a statement\ninsert into t values (1); /* a; b */\ninsert into t values (2) -- c;\n;",
         {"insert into t values (1)", "insert into t values (2) -- c;"}},
        {"commit work", "insert into t values (1);\ncommit work;\nCOMMIT;\nrollback;",
         {"insert into t values (1)", "COMMIT", "COMMIT", "ROLLBACK"}},
        {"set term", "SET TERM ^ ;\ncreate procedure p as begin insert into t values (1); end^\nSET TERM ; ^\nselect 1 from t;",
         {"create procedure p as begin insert into t values (1); end", "select 1 from t"}},
        {"set term glued", "set term !!;\nexecute block as begin x = 1; end!!\nset term ;!!\n",
         {"execute block as begin x = 1; end"}},
        {"psql body without set term",
         "create trigger tr for t before insert as\ndeclare variable x integer;\nbegin\n  if (new.a is null) then begin new.a = 1; end\n  x = case when 1 = 1 then 2 else 3 end;\nend;\ninsert into t values (5);",
         {"create trigger tr for t before insert as\ndeclare variable x integer;\nbegin\n  if (new.a is null) then begin new.a = 1; end\n  x = case when 1 = 1 then 2 else 3 end;\nend",
          "insert into t values (5)"}},
        {"alter trigger without body", "alter trigger tr inactive;\ninsert into t values (1);",
         {"alter trigger tr inactive", "insert into t values (1)"}},
        {"session settings dropped", "set sql dialect 1;\nSET NAMES UTF8;\nset generator g to 5;\nset autoddl off;",
         {"set generator g to 5"}},
        {"end inside a string", "create procedure p as begin x = 'end;'; end;\nselect 1 from t;",
         {"create procedure p as begin x = 'end;'; end", "select 1 from t"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(flatten(splitScript(QString::fromUtf8(c.script))), c.texts) << c.name;
}

TEST(SqlText, ScriptStatementsKnowTheirLine)
{
    const auto list = splitScript("insert into t values (1);\n\n-- note\ninsert into t\n values (2);");
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].line, 1);
    EXPECT_EQ(list[1].line, 4);
}
