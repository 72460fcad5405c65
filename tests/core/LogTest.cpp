#include "core/AppMain.h"
#include "core/Log.h"
#include "support/TempDir.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <zlib.h>

using namespace kv;

namespace {

QString readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

class Sender : public QObject {
    Q_OBJECT
};

} // namespace

// One process, one log: these run in a fixed order inside one test.
TEST(Log, LinesNameTheirSenderAndEarlyLinesAreKept)
{
    kvtest::TempDir tmp;
    WriteLogAs(QStringLiteral("TEarly"), QStringLiteral("vor dem Ordner"));

    // An old log of another day goes to the archive, compressed.
    tmp.write(QStringLiteral("Log/Kordavent_2020-01-01.log"), "alte Zeile\n");
    KV_LogIntf().SetLogDir(tmp.file(QStringLiteral("Log"))).SetArchiveDir(tmp.file(QStringLiteral("Log/Archiv")));
    EXPECT_FALSE(QFile::exists(tmp.file(QStringLiteral("Log/Kordavent_2020-01-01.log"))));
    const QString gz = tmp.file(QStringLiteral("Log/Archiv/Kordavent_2020-01-01.log.gz"));
    ASSERT_TRUE(QFile::exists(gz));
    gzFile in = gzopen(QFile::encodeName(gz).constData(), "rb");
    char buf[64] = {};
    const int n = gzread(in, buf, sizeof buf - 1);
    gzclose(in);
    EXPECT_EQ(QByteArray(buf, n), QByteArray("alte Zeile\n"));

    Sender sender;
    WriteLog(&sender, QStringLiteral("Grüße"));
    WriteLog(nullptr, QString());
    FlushLog();

    const QString file = CurrentLogFile();
    EXPECT_EQ(file, tmp.file(QStringLiteral("Log/Kordavent_")) + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".log"));
    const QStringList lines = readAll(file).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 3);
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("[info] TEarly: vor dem Ordner"))) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("[info] Sender: Grüße"))) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].endsWith(QStringLiteral("[info] "))) << lines[2].toStdString();

    // Closing lines: once per process, even when asked twice (an update restart).
    {
        TAppMain app;
        WriteClosingLogLines(&app);
    }
    WriteClosingLogLines(nullptr);
    FlushLog();
    const QString text = readAll(file);
    EXPECT_EQ(text.count(QStringLiteral("Goodbye.")), 1);
    EXPECT_EQ(text.count(QStringLiteral("TAppMain: Hello.")), 1);
    EXPECT_EQ(text.count(QStringLiteral("TAppMain: * Kordavent R%1 started").arg(KV_VERSION_MAJOR)), 1);
    EXPECT_EQ(text.count(QStringLiteral("TAppMain: ") + QString(68, u'*')), 2);
    EXPECT_TRUE(text.contains(QStringLiteral("TAppMain: * CmdLine: ")));
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("TAppMain: Kordavent closed \\(runtime \\d\\d:\\d\\d:\\d\\d h\\)\\."))));
    EXPECT_TRUE(ClosingLogLinesWritten());
}

#include "LogTest.moc"
