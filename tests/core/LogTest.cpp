/*
 * Exercises the process-wide log reached through KV_LogIntf(), WriteLog, WriteLogAs, FlushLog and
 * CurrentLogFile. It covers sender names, lines kept from before a folder is set, gzip archiving
 * of other days, closing lines written once, per-line and per-day size limits, summarised repeats
 * and the switch to a new day's file. Because the log's settings outlive each test, every test
 * sets clock, folder and limits through chained setters and puts them back in a helper's
 * destructor. Lines are read back from disk, so each check follows a FlushLog.
 */
#include "core/AppMain.h"
#include "core/Log.h"
#include "support/TempDir.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <zlib.h>

using namespace kv;

namespace {

// Gives an empty string when the file cannot be opened, so a missing log fails the content checks
// instead of throwing; UTF-8 decoding keeps umlauts and the ellipsis comparable.
QString readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// With Q_OBJECT its class name is known at run time, and the expected line shows "Sender" as the
// name WriteLog puts before the text.
class Sender : public QObject {
    Q_OBJECT
};

// Pins the log's day for one test; the system date comes back afterwards.
struct PinnedDay {
    // Installing the clock in the constructor makes every line and file name from here on use the
    // pinned day.
    explicit PinnedDay(QDate day) : day(day) { set(day); }
    // The clock lambda holds a pointer to this object, so it has to be cleared before the object
    // goes away.
    ~PinnedDay() { KV_LogIntf().SetClock({}); }
    void set(QDate d)
    {
        day = d;
        // Capturing this rather than the date lets a later set() move the log to another day
        // without installing a new clock.
        KV_LogIntf().SetClock([this] { return day; });
    }
    QDate day;
};

// A fixed day keeps the expected file names independent of the day the tests run.
const QDate kDay(2026, 3, 14);

} // namespace

// One process, one log: these run in a fixed order inside one test.
TEST(Log, LinesNameTheirSenderAndEarlyLinesAreKept)
{
    // Declared before PinnedDay, so the clock is reset before the temp folder is removed.
    kvtest::TempDir tmp;
    PinnedDay pinned(kDay);
    // No log folder is set yet; the line still has to show up first in the file once a folder
    // exists.
    WriteLogAs(QStringLiteral("TEarly"), QStringLiteral("vor dem Ordner"));

    // An old log of another day goes to the archive, compressed.
    tmp.write(QStringLiteral("Log/Kordavent_2020-01-01.log"), "alte Zeile\n");
    KV_LogIntf().SetLogDir(tmp.file(QStringLiteral("Log"))).SetArchiveDir(tmp.file(QStringLiteral("Log/Archiv")));
    EXPECT_FALSE(QFile::exists(tmp.file(QStringLiteral("Log/Kordavent_2020-01-01.log"))));
    const QString gz = tmp.file(QStringLiteral("Log/Archiv/Kordavent_2020-01-01.log.gz"));
    ASSERT_TRUE(QFile::exists(gz));
    gzFile in = gzopen(QFile::encodeName(gz).constData(), "rb");
    // One byte is held back from the read size, and n bytes are compared, so the result never
    // depends on the zeroed tail.
    char buf[64] = {};
    const int n = gzread(in, buf, sizeof buf - 1);
    gzclose(in);
    EXPECT_EQ(QByteArray(buf, n), QByteArray("alte Zeile\n"));

    Sender sender;
    WriteLog(&sender, QStringLiteral("Grüße"));
    // A null sender with empty text still gives a line, which ends right after the kind tag.
    WriteLog(nullptr, QString());
    FlushLog();

    const QString file = CurrentLogFile();
    // The name comes from the pinned day in the form yyyy-MM-dd, not from the system date.
    EXPECT_EQ(file, tmp.file(QStringLiteral("Log/Kordavent_")) + kDay.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".log"));
    const QStringList lines = readAll(file).split(u'\n', Qt::SkipEmptyParts);
    // Asserting on the count first keeps the indexing below in range.
    ASSERT_GE(lines.size(), 3);
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("[info] TEarly: vor dem Ordner"))) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("[info] Sender: Grüße"))) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].endsWith(QStringLiteral("[info] "))) << lines[2].toStdString();

    // Closing lines: once per process, even when asked twice (an update restart).
    {
        // The app object is the sender of the closing lines, so they carry its class name.
        TAppMain app;
        WriteClosingLogLines(&app);
    }
    // The second request, as an update restart would make, must add nothing, so every count below
    // stays at one.
    WriteClosingLogLines(nullptr);
    FlushLog();
    const QString text = readAll(file);
    EXPECT_EQ(text.count(QStringLiteral("Goodbye.")), 1);
    EXPECT_EQ(text.count(QStringLiteral("TAppMain: Hello.")), 1);
    EXPECT_EQ(text.count(QStringLiteral("TAppMain: * Kordavent R%1 started").arg(KV_VERSION_MAJOR)), 1);
    // Two lines of 68 stars frame the start banner, hence the count of two.
    EXPECT_EQ(text.count(QStringLiteral("TAppMain: ") + QString(68, u'*')), 2);
    EXPECT_TRUE(text.contains(QStringLiteral("TAppMain: * CmdLine: ")));
    // The runtime is matched as two-digit hours, minutes and seconds.
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("TAppMain: Kordavent closed \\(runtime \\d\\d:\\d\\d:\\d\\d h\\)\\."))));
    EXPECT_TRUE(ClosingLogLinesWritten());
}

namespace {

// The day's lines of a fresh log folder with the given limits; the defaults come back afterwards.
struct BoundedLog {
    // tmp is built before the constructor body runs, so its folder can be passed to SetLogDir
    // here.
    explicit BoundedLog(const LogLimits& limits)
    {
        KV_LogIntf().SetClock([] { return kDay; }).SetLogDir(tmp.file(QStringLiteral("Log"))).SetLimits(limits);
    }
    // Only limits and clock are put back; the folder stays set until another test changes it.
    ~BoundedLog() { KV_LogIntf().SetLimits(LogLimits{}).SetClock({}); }
    QStringList lines() const
    {
        // Flushing first makes lines() see everything written so far, including an open run of
        // repeats.
        FlushLog();
        return readAll(CurrentLogFile()).split(u'\n', Qt::SkipEmptyParts);
    }
    kvtest::TempDir tmp;
};

// LogLimits has its fields set one by one, so the helper builds it from just the two values the
// tests vary.
LogLimits limits(int maxLineChars, qint64 maxDayBytes)
{
    LogLimits l;
    l.maxLineChars = maxLineChars;
    l.maxDayBytes = maxDayBytes;
    return l;
}

} // namespace

TEST(Log, LongLinesAreCutWithAMarker)
{
    // 100 characters per line, with a 1 MiB day far above anything written here.
    BoundedLog log(limits(100, 1 << 20));
    WriteLogAs(QStringLiteral("TLang"), QString(5000, u'a'));
    WriteLogAs(QStringLiteral("TKurz"), QString(93, u'b'));  // "TKurz: " and 93 make exactly 100
    const QStringList lines = log.lines();
    ASSERT_EQ(lines.size(), 2);
    // The limit counts the sender name, ": " and the text: "TLang: " (7) plus 93 'a' fill 100, and
    // 7 + 5000 gives the 5007 reported in the marker; the endsWith checks leave the stamp in front
    // uncounted.
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("TLang: ") + QString(93, u'a') + QStringLiteral(" … [gekürzt, 5007 Zeichen]")))
        << lines[0].toStdString();
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("TKurz: ") + QString(93, u'b'))) << lines[1].toStdString();
}

// 10,000 "RC" datagrams used to add thousands of identical lines.
TEST(Log, RepeatedLinesOfOneSenderAreSummarised)
{
    BoundedLog log(LogLimits{});
    // The first TRC line is written and the other 9,999 are counted; TAnderer writes at i = 0,
    // 2500, 5000 and 7500, which is four lines.
    for (int i = 0; i < 10000; ++i) {
        WriteLogAs(QStringLiteral("TRC"), QStringLiteral("RC von 127.0.0.1 abgewiesen"));
        if (i % 2500 == 0)  // another sender in between does not end the run
            WriteLogAs(QStringLiteral("TAnderer"), QStringLiteral("Zeile %1").arg(i));
    }
    WriteLogAs(QStringLiteral("TRC"), QStringLiteral("Ende"));
    WriteLogAs(QStringLiteral("TOffen"), QStringLiteral("x"));
    WriteLogAs(QStringLiteral("TOffen"), QStringLiteral("x"));
    WriteLogAs(QStringLiteral("TOffen"), QStringLiteral("x"), LogKind::Error);  // another kind is another line

    const QStringList lines = log.lines();
    // First TRC line, four TAnderer lines, the TRC summary, "Ende", two TOffen "x" lines and one
    // summary for the repeated info "x".
    EXPECT_EQ(lines.size(), 1 + 4 + 1 + 1 + 2 + 1) << lines.join(u'\n').toStdString();
    EXPECT_EQ(lines.filter(QStringLiteral("RC von 127.0.0.1 abgewiesen")).size(), 1);
    // The count is formatted with a dot as the thousands separator.
    const QStringList summary = lines.filter(QStringLiteral("TRC: … 9.999 mal wiederholt"));
    ASSERT_EQ(summary.size(), 1) << lines.join(u'\n').toStdString();
    // The summary is written when the same sender writes a different text, so it comes directly
    // before "Ende".
    EXPECT_EQ(lines.indexOf(summary[0]) + 1, lines.indexOf(QRegularExpression(QStringLiteral(".*TRC: Ende$"))));
    EXPECT_EQ(lines.filter(QStringLiteral("TAnderer: Zeile")).size(), 4);
    EXPECT_EQ(lines.filter(QStringLiteral("TOffen: x")).size(), 2);
    // The error "x" ends the info run, so that run's summary comes before it and the error line is
    // last.
    EXPECT_TRUE(lines.last().endsWith(QStringLiteral("[error] TOffen: x"))) << lines.last().toStdString();
    // A run still open is written out when the log is flushed.
    WriteLogAs(QStringLiteral("TOffen"), QStringLiteral("x"), LogKind::Error);
    // The second error "x" opens a run that only the flush in lines() writes out.
    EXPECT_TRUE(log.lines().last().endsWith(QStringLiteral("[error] TOffen: … 1 mal wiederholt")));
}

TEST(Log, DayCapStopsTheFileWithOneLine)
{
    BoundedLog log(LogLimits{});
    WriteLogAs(QStringLiteral("TVorher"), QStringLiteral("schon da"));
    // Flushing before measuring makes the cap start exactly 3000 bytes after what is already on
    // disk.
    FlushLog();
    const qint64 before = QFileInfo(CurrentLogFile()).size();
    const qint64 cap = before + 3000;
    KV_LogIntf().SetLimits(limits(4000, cap));
    for (int i = 0; i < 200; ++i)
        WriteLogAs(QStringLiteral("TViel"), QStringLiteral("Zeile %1 ").arg(i, 3, 10, QLatin1Char('0')) + QString(60, u'z'));
    const QStringList lines = log.lines();
    // Only the single notice may reach past the cap, which is what the 120-byte margin allows.
    EXPECT_LE(QFileInfo(CurrentLogFile()).size(), cap + 120);
    // The file must also fill close to the cap, so writing has not stopped too early.
    EXPECT_GT(QFileInfo(CurrentLogFile()).size(), cap - 400);
    EXPECT_EQ(lines.filter(QStringLiteral("Tagesgrenze von %1 Bytes erreicht").arg(cap)).size(), 1);
    EXPECT_TRUE(lines.last().contains(QStringLiteral("Tagesgrenze"))) << lines.last().toStdString();
    EXPECT_EQ(lines.filter(QStringLiteral("TViel: Zeile 000")).size(), 1);
    EXPECT_TRUE(lines.filter(QStringLiteral("TViel: Zeile 199")).isEmpty());
}

// The log's clock, not the sink, names the file and starts the next day's file with a fresh cap.
TEST(Log, NextDayOfTheClockStartsANewFile)
{
    kvtest::TempDir tmp;
    PinnedDay pinned(kDay);
    // A 400-byte cap is reached by the 20 lines of about 50 characters each, so the first day is
    // stopped.
    KV_LogIntf().SetLogDir(tmp.file(QStringLiteral("Log"))).SetLimits(limits(4000, 400));
    for (int i = 0; i < 20; ++i)
        WriteLogAs(QStringLiteral("TTag1"), QStringLiteral("Zeile %1 ").arg(i) + QString(40, u'x'));
    FlushLog();
    const QString first = CurrentLogFile();
    EXPECT_EQ(first, tmp.file(QStringLiteral("Log/Kordavent_2026-03-14.log")));
    EXPECT_TRUE(readAll(first).contains(QStringLiteral("Tagesgrenze")));

    // Moving the pinned clock on by one day is all that makes the next write go to a new file.
    pinned.set(kDay.addDays(1));
    WriteLogAs(QStringLiteral("TTag2"), QStringLiteral("nach Mitternacht"));
    FlushLog();
    const QString second = CurrentLogFile();
    EXPECT_EQ(second, tmp.file(QStringLiteral("Log/Kordavent_2026-03-15.log")));
    const QString secondText = readAll(second);
    // The new day's file accepts lines although the previous day hit its cap.
    EXPECT_TRUE(secondText.contains(QStringLiteral("TTag2: nach Mitternacht"))) << secondText.toStdString();
    EXPECT_FALSE(secondText.contains(QStringLiteral("TTag1")));
    EXPECT_FALSE(readAll(first).contains(QStringLiteral("TTag2")));
    // No helper restores the limits in this test, so it does so itself; PinnedDay resets the
    // clock.
    KV_LogIntf().SetLimits(LogLimits{});
}

#include "LogTest.moc"
