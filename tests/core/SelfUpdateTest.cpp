/*
 * Tests CheckForUpdate, which reads an update list from beside the program file or from a
 * configured path and compares each entry's source with its target. It reports progress through
 * env.log and appends script lines to the caller's list; outside report-only mode it also writes
 * KV_Update.sh or KV_Update.cmd into the install folder. UpdateFixture builds a server folder and
 * an install folder under one temp folder and sets file times explicitly, so newer and older
 * decisions do not depend on the moment of writing. A fixed clock supplies the time stamp in the
 * script header. The file also checks UpdateScriptWriter quoting and runs the copy part of a
 * generated POSIX script under /bin/sh.
 */
#include "core/SelfUpdate.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

using namespace kv;

namespace {

// kOld lies before kNew, so the tests can make either side strictly newer; kNow only shows up,
// formatted, in the script's first comment line.
const QDateTime kOld(QDate(2026, 1, 1), QTime(8, 0));
const QDateTime kNew(QDate(2026, 6, 1), QTime(8, 0));
const QDateTime kNow(QDate(2026, 12, 13), QTime(9, 30, 5));

// A server folder with the update list and an installation folder, both below one temp folder.
class UpdateFixture : public ::testing::Test {
protected:
    // The trailing slash matters, because paths are built by plain concatenation such as install()
    // + "KV_Update.sh", and the expected script lines use them the same way.
    QString server() const { return tmp.file(QStringLiteral("server/")); }
    QString install() const { return tmp.file(QStringLiteral("install/")); }

    void file(const QString& path, const QDateTime& mtime)
    {
        tmp.write(path, "x");
        QFile f(tmp.file(path));
        // setFileTime works on an open file, so the file is opened after it has been written.
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(mtime, QFileDevice::FileModificationTime));
    }

    // The list goes in the server folder because check() places the program file there, and the
    // list is looked up beside it.
    void list(const QByteArray& body) { tmp.write(QStringLiteral("server/Kordavent.UpdateList"), body); }

    // Builds a fresh environment on every call, but lines and log are fixture members that keep
    // growing, so tests clear them between calls.
    UpdateCheckResult check(bool reportOnly = false, ScriptFlavor flavor = ScriptFlavor::Posix)
    {
        UpdateEnvironment env;
        // Running from the server folder is what makes the check compare that folder with the
        // install folder.
        env.programFile = server() + QStringLiteral("kordavent");  // runs from the server folder
        env.installDir = install();
        env.flavor = flavor;
        env.now = [] { return kNow; };
        env.log = [this](const QString& l) { log << l; };
        return CheckForUpdate(env, lines, reportOnly);
    }

    kvtest::TempDir tmp;
    QStringList lines;
    QStringList log;
};

} // namespace

TEST_F(UpdateFixture, OnlySettingLinesIsUpToDate)
{
    QDir().mkpath(install());
    // Only the source and target path settings are present, with no file entries, so nothing is
    // due and no script is written.
    list("UpdateSourcePath=" + server().toUtf8() + "\nUpdateTargetPath=" + install().toUtf8() + "\n");
    const UpdateCheckResult r = check();
    EXPECT_FALSE(r.updateDue);
    EXPECT_EQ(log.last(), QStringLiteral("App is up-to-date... "));
    EXPECT_FALSE(QFileInfo::exists(install() + QStringLiteral("KV_Update.sh")));
}

TEST_F(UpdateFixture, EntriesDecideByStrictlyNewerSource)
{
    struct Case {
        const char* name;
        QDateTime source;
        QDateTime target;  // invalid: no target file
        bool copied;
    };
    const Case cases[] = {
        {"equal times", kNew, kNew, false},
        {"older target", kNew, kOld, true},
        {"newer target", kOld, kNew, false},
        {"missing target", kNew, QDateTime(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty temp folder, and lines and log are cleared, because the
        // fixture keeps both between calls.
        QDir(tmp.path()).removeRecursively();
        QDir().mkpath(install());
        lines.clear();
        log.clear();
        file(QStringLiteral("server/a.dll"), c.source);
        if (c.target.isValid())
            file(QStringLiteral("install/a.dll"), c.target);
        list("a.dll=a.dll\n");
        // Report-only mode still fills lines, so the copy command can be counted without a script
        // file.
        const UpdateCheckResult r = check(/*reportOnly=*/true);
        EXPECT_EQ(r.updateDue, c.copied);
        EXPECT_EQ(lines.filter(QStringLiteral("cp -f")).size(), c.copied ? 1 : 0);
    }
}

TEST_F(UpdateFixture, DeleteAndFolderEntriesNeverTriggerAnUpdate)
{
    QDir().mkpath(install());
    file(QStringLiteral("install/alt.dll"), kOld);
    file(QStringLiteral("server/hilfe/index.html"), kNew);
    // "-" asks for a delete: alt.dll gets an rm line, fehlt.dll is absent and gets none, and the
    // folder entry is listed too, yet none of the three makes an update due.
    list("alt.dll=-\nfehlt.dll=-\nhilfe=hilfe\n");
    const UpdateCheckResult r = check();
    EXPECT_FALSE(r.updateDue);
    EXPECT_TRUE(lines.contains(QStringLiteral("rm -f -- '%1alt.dll'").arg(install())));
    EXPECT_EQ(lines.filter(QStringLiteral("fehlt.dll")).size(), 0);
    EXPECT_TRUE(log.contains(QStringLiteral("Removing file %1alt.dll").arg(install())));
    EXPECT_EQ(log.last(), QStringLiteral("App is up-to-date... "));
    EXPECT_FALSE(QFileInfo::exists(install() + QStringLiteral("KV_Update.sh")));
}

TEST_F(UpdateFixture, ReportOnlyModeWritesNothing)
{
    QDir().mkpath(install());
    file(QStringLiteral("server/kordavent"), kNew);
    list("kordavent=kordavent\n");
    // The update is due, but report-only mode leaves runScript false and writes no file.
    const UpdateCheckResult r = check(/*reportOnly=*/true);
    EXPECT_TRUE(r.updateDue);
    EXPECT_FALSE(r.runScript);
    EXPECT_EQ(log.last(), QStringLiteral("FDontRunUpdateCopy flag activated. Continue App... "));
    EXPECT_FALSE(QFileInfo::exists(install() + QStringLiteral("KV_Update.sh")));
}

TEST_F(UpdateFixture, ListProblemsOnlyLog)
{
    // With no list in the server folder the check only logs.
    EXPECT_FALSE(check().updateDue);
    EXPECT_EQ(log.last(), QStringLiteral("No update file found. Exit."));

    log.clear();
    QDir().mkpath(install());
    file(QStringLiteral("server/b.dll"), kNew);
    list("das ist kaputt\nb.dll=b.dll\n");
    // The bad first line is skipped and the entry after it is still compared, so the newer b.dll
    // makes the update due.
    EXPECT_TRUE(check(true).updateDue);
    EXPECT_TRUE(log.contains(QStringLiteral("Skipping malformed update list line 1: das ist kaputt")));

    log.clear();
    // A deny file in the install folder ends the check before the list is read, so the log holds
    // just that one line.
    tmp.write(QStringLiteral("install/Kordavent.UpdateDenied"), "");
    EXPECT_FALSE(check().updateDue);
    EXPECT_EQ(log, QStringList{QStringLiteral("Update Denied file detected. Exit.")});
}

// A damaged list of many megabytes: the log names the first bad line by number with a short
// excerpt and counts the rest, instead of copying the list into the log.
TEST_F(UpdateFixture, DamagedListIsLoggedByLineNumbersOnly)
{
    QDir().mkpath(install());
    file(QStringLiteral("server/b.dll"), kNew);
    const QByteArray junk(500, 'x');
    // The empty second line is not counted as malformed, so the 20000 junk lines are numbered 3 to
    // 20002.
    QByteArray body = "b.dll=b.dll\n\n";
    for (int i = 0; i < 20000; ++i)
        body += junk + '\n';
    // 20000 lines of 501 bytes come to about 10 MB.
    list(body);  // 10 MB
    EXPECT_TRUE(check(true).updateDue);

    qsizetype logged = 0;
    for (const QString& l : log)
        logged += l.size();
    EXPECT_LT(logged, 2000) << log.join(u'\n').toStdString();
    // The excerpt is the first 40 characters followed by an ellipsis.
    EXPECT_TRUE(log.contains(QStringLiteral("Skipping malformed update list line 3: ") + QString(40, u'x') + QStringLiteral("…")))
        << log.join(u'\n').toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Skipped 20000 malformed update list lines (lines 3 to 20002).")))
        << log.join(u'\n').toStdString();
    // One line for the first bad line and one summary, however many follow.
    EXPECT_EQ(log.filter(QStringLiteral("malformed")).size(), 2);
}

TEST_F(UpdateFixture, LocalCopyUsesTheConfiguredList)
{
    QDir().mkpath(install());
    tmp.write(QStringLiteral("elsewhere/my.list"), "");
    UpdateEnvironment env;
    env.installDir = install();
    // Running from the local copy makes the check use the configured list.
    env.programFile = env.localProgram();
    env.configuredList = tmp.file(QStringLiteral("elsewhere/my.list"));
    env.log = [this](const QString& l) { log << l; };
    CheckForUpdate(env, lines, true);
    EXPECT_EQ(log.first(), QStringLiteral("Running update check using file ") + env.configuredList);

    log.clear();
    // From the server folder the list beside the program wins over the configured one.
    env.programFile = server() + QStringLiteral("kordavent");
    CheckForUpdate(env, lines, true);
    EXPECT_EQ(log.first(), QStringLiteral("Running update check using file ") + server() + QStringLiteral("Kordavent.UpdateList"));
}

TEST_F(UpdateFixture, ExactScriptTextInBothForms)
{
    QDir().mkpath(install());
    file(QStringLiteral("server/Kordavent.exe"), kNew);
    file(QStringLiteral("server/bin/KV_Log.dll"), kNew);
    file(QStringLiteral("install/alt.txt"), kOld);
    file(QStringLiteral("server/doku/a.html"), kNew);
    list("Kordavent.exe=Kordavent.exe\nalt.txt=-\ndoku=doku\nbin/KV_Log.dll=bin/KV_Log.dll\n");

    const UpdateCheckResult w = check(false, ScriptFlavor::Windows);
    ASSERT_TRUE(w.runScript);
    // On a POSIX host toNativeSeparators leaves '/', so the win lambda turns every slash into a
    // backslash for the Windows form.
    const QString s = QDir::toNativeSeparators(server());
    const QString i = QDir::toNativeSeparators(install());
    auto win = [](QString p) { return p.replace(u'/', u'\\'); };
    const QStringList expectedWindows = {
        QStringLiteral("REM Update vom 13.12.2026 09:30:05"),
        QStringLiteral("@Echo off"),
        QStringLiteral("Echo Warten, bis Kordavent geschlossen wird."),
        QStringLiteral("taskkill /f /im Kordavent.exe"),
        QStringLiteral("timeout 1"),
        QStringLiteral("c:"),
        QStringLiteral("cd ") + win(install()).chopped(1),
        QStringLiteral("Echo Kopiere Kordavent- Dateien..."),
        QStringLiteral("copy \"%1Kordavent.exe\" \"%2Kordavent.exe\" /Y").arg(win(s), win(i)),
        QStringLiteral("del \"%1alt.txt\"").arg(win(i)),
        QStringLiteral("robocopy \"%1doku\" \"%2doku\" /MIR").arg(win(s), win(i)),
        QStringLiteral("copy \"%1bin\\KV_Log.dll\" \"%2bin\\KV_Log.dll\" /Y").arg(win(s), win(i)),
        QStringLiteral("Echo Starte lokale Kordavent-Instanz..."),
        QStringLiteral("start \"\" \"%1Kordavent.exe\"").arg(win(i)),
        QStringLiteral("Echo Ok."),
        QStringLiteral("timeout 1"),
    };
    EXPECT_EQ(lines, expectedWindows);
    QFile cmd(install() + QStringLiteral("KV_Update.cmd"));
    ASSERT_TRUE(cmd.open(QIODevice::ReadOnly));
    // The .cmd file is the same lines joined with CRLF, in the local 8-bit encoding, ending with
    // one more CRLF.
    EXPECT_EQ(cmd.readAll(), expectedWindows.join(QStringLiteral("\r\n")).toLocal8Bit() + "\r\n");
    EXPECT_EQ(log.last(), QStringLiteral("Running update script and restarting app... "));

    // lines is cleared because check() appends to it.
    lines.clear();
    const UpdateCheckResult p = check(false, ScriptFlavor::Posix);
    ASSERT_TRUE(p.runScript);
    const QStringList expectedPosix = {
        QStringLiteral("#!/bin/sh"),
        QStringLiteral("# Update vom 13.12.2026 09:30:05"),
        QStringLiteral("echo 'Warten, bis Kordavent geschlossen wird.'"),
        QStringLiteral("pkill -KILL -x kordavent"),
        QStringLiteral("sleep 1"),
        QStringLiteral("cd '%1' || exit 1").arg(install()),
        QStringLiteral("echo 'Kopiere Kordavent- Dateien...'"),
        QStringLiteral("cp -f -- '%1Kordavent.exe' '%2Kordavent.exe'").arg(server(), install()),
        QStringLiteral("rm -f -- '%1alt.txt'").arg(install()),
        QStringLiteral("rm -rf -- '%2doku' && cp -a -- '%1doku' '%2doku'").arg(server(), install()),
        QStringLiteral("cp -f -- '%1bin/KV_Log.dll' '%2bin/KV_Log.dll'").arg(server(), install()),
        QStringLiteral("echo 'Starte lokale Kordavent-Instanz...'"),
        QStringLiteral("nohup '%1kordavent' >/dev/null 2>&1 &").arg(install()),
        QStringLiteral("echo 'Ok.'"),
        QStringLiteral("sleep 1"),
    };
    EXPECT_EQ(lines, expectedPosix);
    // The POSIX script is written with the execute permission set.
    EXPECT_TRUE(QFileInfo(install() + QStringLiteral("KV_Update.sh")).isExecutable());
}

TEST(UpdateScript, PosixQuotingKeepsNamesInert)
{
    const UpdateScriptWriter w(ScriptFlavor::Posix);
    // The single quote in the name closes the quoting, is escaped as \' and reopens it, so
    // $(reboot) stays literal text, and the space inside quotes needs no escaping.
    EXPECT_EQ(w.copyLine(QStringLiteral("/s/a'$(reboot).dll"), QStringLiteral("/t/b c.dll")),
              QStringLiteral("cp -f -- '/s/a'\\''$(reboot).dll' '/t/b c.dll'"));
    // The script is run as an argument to /bin/sh instead of being started directly.
    const auto [program, args] = w.runCommand(QStringLiteral("/opt/k/KV_Update.sh"));
    EXPECT_EQ(program, QStringLiteral("/bin/sh"));
    EXPECT_EQ(args, QStringList{QStringLiteral("/opt/k/KV_Update.sh")});
}

TEST_F(UpdateFixture, RunningThePosixScriptCopiesDeletesAndMirrors)
{
    QDir().mkpath(install());
    file(QStringLiteral("server/neu.txt"), kNew);
    file(QStringLiteral("install/alt.txt"), kOld);
    file(QStringLiteral("server/doku/a.html"), kNew);
    file(QStringLiteral("install/doku/veraltet.html"), kOld);
    list("neu.txt=neu.txt\nalt.txt=-\ndoku=doku\n");
    const UpdateCheckResult r = check();
    ASSERT_TRUE(r.runScript);
    // Run only the copy section: the head kills programs and the tail restarts one.
    QStringList body = lines.mid(5, lines.size() - 5 - 4);
    const QString part = tmp.write(QStringLiteral("part.sh"), body.join(u'\n').toUtf8() + '\n');
    ASSERT_EQ(QProcess::execute(QStringLiteral("/bin/sh"), {part}), 0);
    EXPECT_TRUE(QFileInfo::exists(install() + QStringLiteral("neu.txt")));
    EXPECT_FALSE(QFileInfo::exists(install() + QStringLiteral("alt.txt")));
    EXPECT_TRUE(QFileInfo::exists(install() + QStringLiteral("doku/a.html")));
    // The folder entry replaced the whole folder, so a file only in the old install copy is gone.
    EXPECT_FALSE(QFileInfo::exists(install() + QStringLiteral("doku/veraltet.html")));
}
