/*
 * Tests TKV_CrashMonitor, which registers each running copy under its process id in a shared
 * KordaCrash.ini and, on breadcrumbs, scans the listed ids of other copies. An id counts as a
 * crash only when it now belongs to another program; a crash updates per-release counters and a
 * per-day section and may send a report file. Harness supplies the clock, the process probe, the
 * link texts, the reports-off switch and the sender, so these tests need neither real processes
 * nor a network; only the last test uses the real ProbeProcess.
 */
#include "core/CrashMonitor.h"
#include "core/IniFile.h"
#include "support/TempDir.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QMap>
#include <gtest/gtest.h>

using namespace kv;

namespace {

// Start and the harness clock (08:00) fall on the same day, so every date key is 13.12.2026 unless
// an entry brings its own.
const QDateTime kStart(QDate(2026, 12, 13), QTime(7, 45, 0));

struct Harness {
    kvtest::TempDir tmp;
    // An id missing from this map yields a default-constructed ProcessProbe from value().
    QMap<qint64, ProcessProbe> processes;  // what the "operating system" shows
    QStringList sent;
    bool reportsOff = false;

    std::unique_ptr<TKV_CrashMonitor> monitor(qint64 pid)
    {
        TKV_CrashMonitor::Options o;
        o.crashFile = tmp.file(QStringLiteral("KordaCrash.ini"));
        o.processId = pid;
        o.programFileName = QStringLiteral("kordavent");
        o.release = QStringLiteral("R2026");
        o.startTime = kStart;
        o.now = [] { return QDateTime(QDate(2026, 12, 13), QTime(8, 0, 0)); };
        // The lambdas capture this, so the Harness must outlive the monitor; each test declares
        // the harness first so the monitor is destroyed before it.
        o.probe = [this](qint64 p) { return processes.value(p); };
        o.linkTexts = [] { return QStringList{QStringLiteral("kordavent://auftrag/1"), QStringLiteral("kordavent://kunde/7")}; };
        o.crashReportsOff = [this] { return reportsOff; };
        // The report is read while sendFile runs and kept as "file name|content"; the crash test
        // then checks that the monitor deleted the file after sending it.
        o.sendFile = [this](const QString& path) {
            QFile f(path);
            EXPECT_TRUE(f.open(QIODevice::ReadOnly));
            sent << QFileInfo(path).fileName() + u'|' + QString::fromUtf8(f.readAll());
        };
        o.reportFolder = tmp.path();
        o.userName = QStringLiteral("mueller");
        // The monitor's own id is shown as a running kordavent, so its own entry never counts as a
        // crash.
        processes[pid] = {true, QStringLiteral("kordavent")};
        return std::make_unique<TKV_CrashMonitor>(std::move(o));
    }
    // Each call builds a fresh IniFile over the shared file, so what it reads reflects what the
    // monitor has written by then.
    IniFile ini() { return IniFile(tmp.file(QStringLiteral("KordaCrash.ini"))); }
};

} // namespace

TEST(CrashMonitor, RegistersUpdatesAndUnregisters)
{
    Harness h;
    {
        // While the monitor lives, its section holds the release, the start date as dd.MM.yyyy,
        // the full start time, the last breadcrumb as StatusText and the link texts joined by
        // commas.
        auto m = h.monitor(100);
        m->Breadcrumb(QStringLiteral("KordaMenu"));
        m->Breadcrumb(QStringLiteral("CreateWindow"));
        IniFile ini = h.ini();
        EXPECT_EQ(ini.readString(QStringLiteral("CrashMonitor"), QStringLiteral("ProcIdList")), QStringLiteral("100"));
        EXPECT_EQ(ini.readString(QStringLiteral("100"), QStringLiteral("Release")), QStringLiteral("R2026"));
        EXPECT_EQ(ini.readString(QStringLiteral("100"), QStringLiteral("StartDate")), QStringLiteral("13.12.2026"));
        EXPECT_EQ(ini.readString(QStringLiteral("100"), QStringLiteral("StartTime")), QStringLiteral("13.12.2026 07:45:00"));
        EXPECT_EQ(ini.readString(QStringLiteral("100"), QStringLiteral("StatusText")), QStringLiteral("CreateWindow"));
        EXPECT_EQ(ini.readString(QStringLiteral("100"), QStringLiteral("LinkText")),
                  QStringLiteral("kordavent://auftrag/1,kordavent://kunde/7"));
    }
    // Destroying the monitor removes its section and its id from the list and adds one to Succ__
    // plus the date under the release section; nothing is sent.
    IniFile ini = h.ini();
    EXPECT_FALSE(ini.sectionExists(QStringLiteral("100")));
    EXPECT_EQ(ini.readString(QStringLiteral("CrashMonitor"), QStringLiteral("ProcIdList")), QString());
    EXPECT_EQ(ini.readInteger(QStringLiteral("R2026"), QStringLiteral("Succ__13.12.2026"), 0), 1);
    EXPECT_TRUE(h.sent.isEmpty());
}

// An ended process and the same program name in other letter case (a second copy) both keep id 55
// in the list as "55,100". Only the reused id is removed and counted under the current release
// R2026, with the crashed copy's start date and time in the keys and its link text as the value.
TEST(CrashMonitor, OnlyAnIdNowRunningAnotherProgramCountsAsCrash)
{
    struct Case {
        const char* name;
        bool exists;
        QString program;
        bool crashed;
    };
    const Case cases[] = {
        {"process gone", false, QString(), false},
        {"same program (other copy)", true, QStringLiteral("KORDAVENT"), false},
        {"id reused by another program", true, QStringLiteral("bash"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        h.tmp.write(QStringLiteral("KordaCrash.ini"),
                    "[CrashMonitor]\nProcIdList=55\n[55]\nRelease=R2025\nStartDate=12.12.2026\n"
                    "StartTime=12.12.2026 06:00:00\nLinkText=kordavent://lieferschein/9\n");
        h.processes[55] = {c.exists, c.program};
        auto m = h.monitor(100);
        m->Breadcrumb(QStringLiteral("KordaMenu"));
        IniFile ini = h.ini();
        EXPECT_EQ(m->lastScanCrashes(), c.crashed ? 1 : 0);
        EXPECT_EQ(ini.readString(QStringLiteral("CrashMonitor"), QStringLiteral("ProcIdList")),
                  c.crashed ? QStringLiteral("100") : QStringLiteral("55,100"));
        EXPECT_EQ(ini.readInteger(QStringLiteral("R2026"), QStringLiteral("Crash_12.12.2026"), 0), c.crashed ? 1 : 0);
        EXPECT_EQ(ini.readString(QStringLiteral("Crash_12.12.2026"), QStringLiteral("Crash1_12.12.2026 06:00:00")),
                  c.crashed ? QStringLiteral("kordavent://lieferschein/9") : QString());
        EXPECT_TRUE(ini.sectionExists(QStringLiteral("55")));  // the crashed copy's section stays
        ASSERT_EQ(h.sent.size(), c.crashed ? 1 : 0);
        if (c.crashed) {
            EXPECT_TRUE(h.sent[0].startsWith(QStringLiteral("Crash_mueller_R2026.txt|")));
            EXPECT_TRUE(h.sent[0].contains(QStringLiteral("[Crash_12.12.2026]")));
            EXPECT_FALSE(QFile::exists(h.tmp.file(QStringLiteral("Crash_mueller_R2026.txt"))));
        }
        // A second breadcrumb does not count it again.
        m->Breadcrumb(QStringLiteral("CreateWindow"));
        // The first scan already handled id 55, so a later breadcrumb finds nothing new to count.
        EXPECT_EQ(m->lastScanCrashes(), 0);
    }
}

TEST(CrashMonitor, MissingDataAndNoCrashReport)
{
    Harness h;
    h.reportsOff = true;
    h.tmp.write(QStringLiteral("KordaCrash.ini"), "[CrashMonitor]\nProcIdList=77\n");
    h.processes[77] = {true, QStringLiteral("firefox")};
    auto m = h.monitor(100);
    m->Breadcrumb(QStringLiteral("KordaMenu"));
    IniFile ini = h.ini();
    // No StartDate: today; no StartTime and LinkText: "??".
    EXPECT_EQ(ini.readInteger(QStringLiteral("R2026"), QStringLiteral("Crash_13.12.2026"), 0), 1);
    EXPECT_EQ(ini.readString(QStringLiteral("Crash_13.12.2026"), QStringLiteral("Crash1_??")), QStringLiteral("??"));
    EXPECT_TRUE(h.sent.isEmpty());  // counted, not sent
}

TEST(CrashMonitor, ObsoleteLayoutIsEmptiedAndAnUnreadableListEndsTheScan)
{
    Harness h;
    // A Release key directly in [CrashMonitor] marks the old layout: the key and the id sections
    // are removed and the list holds only the new copy.
    h.tmp.write(QStringLiteral("KordaCrash.ini"), "[CrashMonitor]\nRelease=R12\nProcIdList=9,10\n[9]\nStartDate=01.01.2020\n");
    auto m = h.monitor(100);
    m->Breadcrumb(QStringLiteral("KordaMenu"));
    IniFile ini = h.ini();
    EXPECT_FALSE(ini.valueExists(QStringLiteral("CrashMonitor"), QStringLiteral("Release")));
    EXPECT_FALSE(ini.sectionExists(QStringLiteral("9")));
    EXPECT_EQ(ini.readString(QStringLiteral("CrashMonitor"), QStringLiteral("ProcIdList")), QStringLiteral("100"));

    Harness g;
    // "abc" cannot be read as an id, which ends the scan before 66 is reached, so 66 is not
    // counted even though it runs another program.
    g.tmp.write(QStringLiteral("KordaCrash.ini"), "[CrashMonitor]\nProcIdList=abc,66\n");
    g.processes[66] = {true, QStringLiteral("bash")};
    auto n = g.monitor(100);
    n->Breadcrumb(QStringLiteral("KordaMenu"));
    EXPECT_EQ(n->lastScanCrashes(), 0);
}

// The default probe asks the operating system: a running process shows its program file,
// an ended one cannot be opened.
TEST(CrashMonitor, ProbeSeesRealProcesses)
{
    QProcess sleeper;
    sleeper.start(QStringLiteral("sleep"), {QStringLiteral("30")});
    ASSERT_TRUE(sleeper.waitForStarted());
    const qint64 pid = sleeper.processId();
    // A live process can be opened and reports only the file name of its program, without a
    // folder.
    const ProcessProbe running = ProbeProcess(pid);
    EXPECT_TRUE(running.canOpen);
    EXPECT_EQ(running.programFileName, QStringLiteral("sleep"));

    const ProcessProbe own = ProbeProcess(QCoreApplication::applicationPid());
    EXPECT_TRUE(own.canOpen);
    EXPECT_EQ(own.programFileName, QFileInfo(QCoreApplication::applicationFilePath()).fileName());

    sleeper.kill();
    ASSERT_TRUE(sleeper.waitForFinished());
    // Once the process is killed and reaped, the probe can no longer open it and reports no name.
    const ProcessProbe ended = ProbeProcess(pid);
    EXPECT_FALSE(ended.canOpen);
    EXPECT_TRUE(ended.programFileName.isEmpty());
}
