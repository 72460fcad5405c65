/*
 * Tests RunAndWait, which starts a program with an argument list, optionally in a given folder,
 * and waits for it. It returns the exit code, or -1 when the program cannot be started.
 */
#include "core/helpers/Process.h"

#include "support/TempDir.h"

#include <QFile>

#include "support/QtPrinting.h"

#include <gtest/gtest.h>

using namespace kv;

namespace {

TEST(RunAndWait, ReturnsTheExitCode)
{
    EXPECT_EQ(RunAndWait(QStringLiteral("true"), {}), 0);
    EXPECT_EQ(RunAndWait(QStringLiteral("false"), {}), 1);
    EXPECT_EQ(RunAndWait(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("exit 7")}), 7);
}

TEST(RunAndWait, ProgramThatCannotStartGivesMinusOne)
{
    EXPECT_EQ(RunAndWait(QStringLiteral("/nonexistent/kordavent-tool"), {}), -1);
}

TEST(RunAndWait, ArgumentsNeverPassThroughAShell)
{
    kvtest::TempDir dir;
    const QString victim = dir.write(QStringLiteral("b"), "bleibt");
    // The arguments containing ';' and '$(...)' reach touch as plain file names. Both files are
    // created and b survives, which a shell would have removed.
    EXPECT_EQ(RunAndWait(QStringLiteral("touch"), {QStringLiteral("x; rm b"), QStringLiteral("$(rm b)")},
                         dir.path()),
              0);
    EXPECT_TRUE(QFile::exists(victim));
    EXPECT_TRUE(QFile::exists(dir.file(QStringLiteral("x; rm b"))));
    EXPECT_TRUE(QFile::exists(dir.file(QStringLiteral("$(rm b)"))));
}

TEST(RunAndWait, RunsInTheGivenFolder)
{
    kvtest::TempDir dir;
    EXPECT_EQ(RunAndWait(QStringLiteral("touch"), {QStringLiteral("hier.txt")}, dir.path()), 0);
    EXPECT_TRUE(QFile::exists(dir.file(QStringLiteral("hier.txt"))));
}

} // namespace
