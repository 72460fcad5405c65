/*
 * Starts the built program as a child process in temp folders to check that it fails without a
 * configuration and that, with one, it reaches its login window and ends cleanly when asked.
 * runProgram copies the binary first, because the configuration is looked up beside the program.
 * XDG_DATA_HOME and KORDAVENT_INSTALL_DIR send user data and the install folder into the temp
 * folder. Further tests run in process: German dialog and shortcut texts, the splash animation's
 * turning points and labels, and the program-info path that reports a due update without starting
 * the script.
 */
#include "core/AppMain.h"
#include "core/Config.h"
#include "core/GermanTexts.h"
#include "core/MainSplash.h"
#include "support/TempDir.h"
#include "support/VirtualDisplay.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QKeySequence>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace kv;

namespace {

// KV_BINARY_DIR comes from the build, so the test runs the binary built alongside it.
QString programPath() { return QStringLiteral(KV_BINARY_DIR "/bin/kordavent"); }

// exitCode is -1 on timeout and -2 when the process did not exit normally; err holds standard
// error.
struct RunResult {
    int exitCode;
    QString err;
};

// Runs a copy of the program from its own folder (the configuration is looked up there).
RunResult runProgram(const kvtest::TempDir& tmp, const QStringList& args)
{
    const QString copy = tmp.file(QStringLiteral("prog/kordavent"));
    QDir().mkpath(tmp.file(QStringLiteral("prog")));
    QFile::copy(programPath(), copy);
    // The copy keeps the original's permissions, including the execute bit.
    QFile::setPermissions(copy, QFile::permissions(programPath()));
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the program run without a display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), tmp.file(QStringLiteral("home")));
    env.insert(QStringLiteral("KORDAVENT_INSTALL_DIR"), tmp.file(QStringLiteral("install")));
    p.setProcessEnvironment(env);
    p.start(copy, args);
    // After 60 s the process is killed and reported as a timeout.
    if (!p.waitForFinished(60000)) {
        p.kill();
        return {-1, QStringLiteral("timeout")};
    }
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2, QString::fromLocal8Bit(p.readAllStandardError())};
}

} // namespace

TEST(Startup, WithoutConfigurationTheProgramSaysSoAndFails)
{
    ASSERT_TRUE(QFile::exists(programPath()));
    kvtest::TempDir tmp;
    const RunResult r = runProgram(tmp, {});
    // No configuration file sits beside the copy, so the program must fail and say so on standard
    // error.
    EXPECT_NE(r.exitCode, 0);
    EXPECT_TRUE(r.err.contains(QStringLiteral("Kordavent.cfg nicht gefunden. Bitte Setup überprüfen."))) << r.err.toStdString();
}

// On a screen the program starts up to its login window; asked to end by the system there, it
// ends normally and its log frames the run once.
TEST(Startup, WithConfigurationTheProgramStartsAndLogsItsRun)
{
    kvtest::VirtualDisplay display;
    // Without a working display the window check below would prove nothing.
    ASSERT_TRUE(display.error().isEmpty()) << display.error().toStdString();
    kvtest::TempDir tmp;
    // The smallest configuration: one database listed and its section.
    tmp.write(QStringLiteral("prog/Kordavent.cfg"), "[Info]\nDatenbanken=Demo\n[Demo]\nName=Demo\n");
    const QString copy = tmp.file(QStringLiteral("prog/kordavent"));
    ASSERT_TRUE(QFile::copy(programPath(), copy));
    QFile::setPermissions(copy, QFile::permissions(programPath()));
    QProcess p;
    QProcessEnvironment env = display.environment(QProcessEnvironment::systemEnvironment());
    env.insert(QStringLiteral("XDG_DATA_HOME"), tmp.file(QStringLiteral("home")));
    env.insert(QStringLiteral("KORDAVENT_INSTALL_DIR"), tmp.file(QStringLiteral("install")));
    p.setProcessEnvironment(env);
    p.start(copy, {});
    ASSERT_TRUE(p.waitForStarted());
    // Waits up to 60 s for a window with that title owned by the child process; 0 means none
    // appeared.
    EXPECT_NE(display.waitForWindow(p.processId(), QStringLiteral("KordaMenü"), 60000), 0u)
        << p.readAllStandardError().toStdString();
    // terminate() asks the process to end, and it must still exit normally with code 0.
    p.terminate();
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString err = QString::fromLocal8Bit(p.readAllStandardError());
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << err.toStdString();
    EXPECT_EQ(p.exitCode(), 0) << err.toStdString();
    const QDir logDir(tmp.file(QStringLiteral("home/Kordavent/Log")));
    const QStringList logs = logDir.entryList({QStringLiteral("Kordavent_*.log")}, QDir::Files);
    // The log goes below XDG_DATA_HOME, and a single run makes exactly one day's file.
    ASSERT_EQ(logs.size(), 1);
    QFile f(logDir.filePath(logs.first()));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    EXPECT_EQ(text.count(QStringLiteral("Hello.")), 1);
    EXPECT_EQ(text.count(QStringLiteral("Goodbye.")), 1) << text.toStdString();
    // The copy has no update list beside it and no local installation configured: no update check.
    EXPECT_EQ(text.count(QStringLiteral("No update file found. Exit.")), 1) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("App is up-to-date"))) << text.toStdString();
}

TEST(GermanTexts, DialogButtonsAndShortcutsAreGerman)
{
    // Installs the texts on the running application, so later Qt widgets pick them up.
    InstallGermanTexts(*QCoreApplication::instance());
    EXPECT_EQ(QKeySequence(QStringLiteral("Ctrl+Shift+A")).toString(QKeySequence::NativeText), QStringLiteral("Strg+Umsch+A"));
    QDialogButtonBox box(QDialogButtonBox::Yes | QDialogButtonBox::No | QDialogButtonBox::Cancel);
    // The '&' mnemonic markers are removed before comparing.
    EXPECT_EQ(box.button(QDialogButtonBox::Yes)->text().remove(u'&'), QStringLiteral("Ja"));
    EXPECT_EQ(box.button(QDialogButtonBox::No)->text().remove(u'&'), QStringLiteral("Nein"));
    EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text().remove(u'&'), QStringLiteral("Abbruch"));
    EXPECT_EQ(GermanPlatformText(QStringLiteral("Confirm")), QStringLiteral("Bestätigung"));
    // An unknown text comes back unchanged.
    EXPECT_EQ(GermanPlatformText(QStringLiteral("unbekannter Text")), QStringLiteral("unbekannter Text"));
}

TEST(Splash, AnimationSweepsTheWrappingByteBetweenItsTurningPoints)
{
    TMainSplash* splash = MainSplash();
    // A second call gives the same object.
    EXPECT_EQ(MainSplash(), splash);  // one at most
    EXPECT_EQ(splash->size(), QSize(814, 500));
    EXPECT_GE(splash->gradientStyle(), 1);
    EXPECT_LE(splash->gradientStyle(), 24);

    // Up from 0 to 100, then down through the wrap to 156, then up again: 101..155 never shows.
    QList<int> turns;
    int lastDirection = splash->direction();
    // 700 ticks are enough for at least three turns.
    for (int i = 0; i < 700; ++i) {
        splash->animationTick();
        EXPECT_FALSE(splash->rotation() > 100 && splash->rotation() < 156) << splash->rotation();
        if (splash->direction() != lastDirection)
            turns << splash->rotation();
        lastDirection = splash->direction();
    }
    EXPECT_EQ(turns.mid(0, 3), (QList<int>{100, 156, 100}));
    splash->stopAnimation();
    const int at = splash->rotation();
    // After stopAnimation the next tick sets the direction to 0, and the tick after that leaves
    // the rotation where it was.
    splash->animationTick();
    EXPECT_EQ(splash->direction(), 0);
    splash->animationTick();
    EXPECT_EQ(splash->rotation(), at);

    splash->SetText(QStringLiteral("R2026"), true);
    // An empty second text hides the second label and leaves the version label as it was.
    splash->SetText(QString(), false);
    EXPECT_EQ(splash->versionLabel()->text(), QStringLiteral("R2026"));
    EXPECT_TRUE(splash->secondLabel()->isHidden());
    splash->SetText(QStringLiteral("Gestartet wurde /x"), false);
    EXPECT_FALSE(splash->secondLabel()->isHidden());

    EXPECT_TRUE(splash->okButton()->isHidden());
    splash->ShowInfo();
    EXPECT_FALSE(splash->okButton()->isHidden());
    EXPECT_TRUE(splash->colourTimerActive());
    delete splash;
    // Deleting the splash clears what ExistingMainSplash returns.
    EXPECT_EQ(ExistingMainSplash(), nullptr);
}

TEST(AppMainTest, ProgramInfoReportsAnUpdateWithoutRunningIt)
{
    kvtest::TempDir tmp;
    QDir().mkpath(tmp.file(QStringLiteral("install")));
    tmp.write(QStringLiteral("server/neu.dll"), "x");
    tmp.write(QStringLiteral("server/Kordavent.UpdateList"), "neu.dll=neu.dll\n");
    TAppMain app;
    UpdateEnvironment env;
    env.programFile = tmp.file(QStringLiteral("server/kordavent"));
    env.installDir = tmp.file(QStringLiteral("install/"));
    app.setUpdateEnvironment(env);
    bool started = false;
    // The assignment returns true, so the starter reports success and records that it was called.
    app.setProcessStarter([&](const QString&, const QStringList&) { return started = true; });
    // The program file is set only around ShowProgramInfo and cleared right after.
    AppPaths::setProgramFile(env.programFile);
    // Showing program info runs the check in report-only mode, so the update is reported on the
    // splash and no script is written or started.
    app.ShowProgramInfo();
    AppPaths::setProgramFile({});
    EXPECT_TRUE(app.reportOnly());
    EXPECT_FALSE(started);
    TMainSplash* splash = ExistingMainSplash();
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ(splash->secondLabel()->text(), QStringLiteral("Update erfordert App-Neustart."));
    EXPECT_FALSE(QFile::exists(tmp.file(QStringLiteral("install/KV_Update.sh"))));
    delete splash;

    // Outside report-only mode the same list writes and starts the script.
    TAppMain second;
    second.setUpdateEnvironment(env);
    QString program;
    QStringList args;
    second.setProcessStarter([&](const QString& p, const QStringList& a) {
        program = p;
        args = a;
        return true;
    });
    // A fresh app outside report-only mode writes the script and passes /bin/sh and the script
    // path to the starter.
    EXPECT_TRUE(second.CheckForUpdate());
    EXPECT_EQ(program, QStringLiteral("/bin/sh"));
    EXPECT_EQ(args, QStringList{tmp.file(QStringLiteral("install/KV_Update.sh"))});
    EXPECT_TRUE(QFile::exists(args.value(0)));
}
