/*
 * Tests Script, which runs a multi-statement SQL text on a connection or on a caller's
 * transaction, and runScriptFolder, which runs the .sql files of one folder. A failed run reports
 * statement, line, ISC code and message through failure() and rolls back everything after the last
 * commit work. numbers() reads in a transaction of its own, so it sees only committed rows.
 */
#include "FbFixture.h"

#include "platform/firebird/Script.h"

using namespace kv::fb;

class ScriptTest : public FbTest {
protected:
    // A new transaction per call, so rows left uncommitted in another transaction stay hidden.
    QList<int> numbers()
    {
        Transaction t(*conn);
        Cursor cur(t, "select nr from t order by nr");
        QList<int> out;
        while (cur.next())
            out.append(int(cur.asInt64(0)));
        return out;
    }
};

TEST_F(ScriptTest, DdlPsqlAndDataInOneScript)
{
    Script s(*conn);
    // The script mixes a comment, DDL, a SET TERM block whose trigger body holds semicolons, a
    // procedure body ended by a plain semicolon, a double-quoted string containing a semicolon and
    // a doubled single quote.
    const bool ok = s.run(
        "/* Tabelle und Trigger */\n"
        "create table t (nr integer not null, name varchar(20));\n"
        "create generator gen_t;\n"
        "SET TERM ^ ;\n"
        "create trigger t_bi for t before insert as\n"
        "begin\n  if (new.nr is null or new.nr = 0) then new.nr = gen_id(gen_t, 1);\nend^\n"
        "SET TERM ; ^\n"
        "create procedure p_add (x integer) as\n"
        "begin\n  insert into t (nr, name) values (:x, 'p; ''x''');\nend;\n"
        "insert into t (nr, name) values (0, \"a;b\");\n"
        "execute procedure p_add 100;\n"
        "commit work;\n");
    EXPECT_TRUE(ok) << s.failure().message.toStdString() << "\n" << s.failure().statement.toStdString();
    // The row inserted with nr 0 gets 1 from the trigger's generator; the procedure adds nr 100.
    EXPECT_EQ(numbers(), QList<int>({1, 100}));
    EXPECT_EQ(scalar("select name from t where nr = 100").toString(), "p; 'x'");
}

TEST_F(ScriptTest, FailureRollsBackToLastCommitWorkAndReports)
{
    ddl("create table t (nr integer not null primary key)");
    Script s(*conn);
    const bool ok = s.run(
        "insert into t values (1);\n"
        "commit work;\n"
        "insert into t values (2);\n"
        "insert into t values (3);\n"
        "insert into t values (2);\n"
        "insert into t values (4);\n");
    EXPECT_FALSE(ok);
    EXPECT_EQ(s.failure().statement, "insert into t values (2)");
    EXPECT_EQ(s.failure().line, 5);
    EXPECT_EQ(s.failure().code, isc::unique_key_violation);
    EXPECT_TRUE(s.failure().message.contains("PRIMARY")) << s.failure().message.toStdString();
    EXPECT_EQ(numbers(), QList<int>({1})); // 2 and 3 rolled back, 4 never ran
}

TEST_F(ScriptTest, WithoutCommitAtEndCallerDecides)
{
    ddl("create table t (nr integer)");
    Transaction caller(*conn);
    Script s(caller);
    // With false the script does not commit at the end; it ran on the caller's transaction, which
    // stays active.
    ASSERT_TRUE(s.run("insert into t values (1); insert into t values (2);", false));
    EXPECT_TRUE(caller.isActive());
    EXPECT_EQ(numbers(), QList<int>()); // not visible to others yet
    caller.commit();
    EXPECT_EQ(numbers(), QList<int>({1, 2}));
}

TEST_F(ScriptTest, ParametersAreRefusedAndSyntaxErrorsReported)
{
    ddl("create table t (nr integer)");
    Script s(*conn);
    // A ? placeholder has no value in a script, so the run fails with a message.
    EXPECT_FALSE(s.run("insert into t values (?);"));
    EXPECT_FALSE(s.failure().message.isEmpty());
    EXPECT_FALSE(s.run("insert into t values (1);\ninsert into t valus (2);"));
    EXPECT_EQ(s.failure().line, 2);
    EXPECT_EQ(s.failure().code, isc::dsql_error);
    EXPECT_EQ(numbers(), QList<int>());
}

TEST_F(ScriptTest, FolderRunsFilesInNameOrderAndSkipsSubfolders)
{
    kvtest::TempDir dir;
    dir.write("20_data.sql", "insert into t values (2);\n");
    dir.write("10_table.sql", "create table t (nr integer);\n");
    dir.write("demo/30_demo.sql", "insert into t values (99);\n");
    dir.write("notes.txt", "not sql");
    ScriptFailure failure;
    ASSERT_TRUE(runScriptFolder(*conn, dir.path(), &failure)) << failure.message.toStdString();
    EXPECT_EQ(numbers(), QList<int>({2}));

    kvtest::TempDir second;
    second.write("10_ok.sql", "insert into t values (3);\n");
    second.write("40_bad.sql", "insert into t values (4);\ninsert into nowhere values (1);\n");
    second.write("50_never.sql", "insert into t values (5);\n");
    // 40_bad's first insert is rolled back with its failing statement and 50_never never runs,
    // while 10_ok's row stays, so the earlier file's work was committed before 40_bad started.
    EXPECT_FALSE(runScriptFolder(*conn, second.path(), &failure));
    EXPECT_EQ(numbers(), QList<int>({2, 3})); // 4 rolled back, 5 never ran
    EXPECT_TRUE(failure.file.endsWith("40_bad.sql"));
    EXPECT_EQ(failure.line, 2);
}
