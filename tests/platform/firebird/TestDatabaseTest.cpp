/*
 * Checks that TestDatabase::fresh hands out separate database files outside the source tree, built
 * from a template holding the schema, and that a change in one copy does not show in another.
 */
#include "FbFixture.h"

#include <QDir>
#include <QFileInfo>

using namespace kv::fb;

namespace {

// Counts user tables: system relations carry a nonzero flag, and coalesce counts a null flag as a
// user table.
int userTables(Connection& c)
{
    Transaction t(c);
    Statement st(t, "select count(*) from rdb$relations where coalesce(rdb$system_flag, 0) = 0");
    st.execute();
    return int(st.asInt64(0));
}

} // namespace

TEST(TestDatabase, FreshCopiesAreIndependentAndOutsideTheSourceTree)
{
    const QString a = kvtest::TestDatabase::fresh();
    const QString b = kvtest::TestDatabase::fresh();
    EXPECT_NE(a, b);
    // The trailing slash keeps a sibling folder that merely shares the source path's prefix from
    // counting as inside the tree.
    EXPECT_FALSE(QFileInfo(a).absoluteFilePath().startsWith(QDir(KV_SOURCE_DIR).absolutePath() + u'/'));
    auto ca = kvtest::TestDatabase::connect(a);
    auto cb = kvtest::TestDatabase::connect(b);
    const int tables = userTables(*ca);
    // The template holds what schema/ defines.
    if (!QDir(kvtest::TestDatabase::schemaDir()).entryList({"*.sql"}, QDir::Files).isEmpty()) {
        EXPECT_GT(tables, 0);
    }
    ca->executeImmediate("create table nur_in_a (x integer)");
    EXPECT_EQ(userTables(*ca), tables + 1);
    EXPECT_EQ(userTables(*cb), tables);
}
