#include "core/AppInstance.h"
#include "core/Log.h"
#include "support/TempDir.h"
#include "support/Wait.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QLocalSocket>
#include <QtEndian>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <QUdpSocket>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Starts copies of the program from one folder, all as the same "user" (one data folder).
class ProgramCopies : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString program = QStringLiteral(KV_BINARY_DIR "/bin/kordavent");
        ASSERT_TRUE(QFile::exists(program));
        QDir().mkpath(tmp.file(QStringLiteral("prog")));
        copy = tmp.file(QStringLiteral("prog/kordavent"));
        QFile::copy(program, copy);
        QFile::setPermissions(copy, QFile::permissions(program));
        tmp.write(QStringLiteral("prog/Kordavent.cfg"), "[Info]\nDatenbanken=Demo\n");
        env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), tmp.file(QStringLiteral("home")));
        env.insert(QStringLiteral("KORDAVENT_INSTALL_DIR"), tmp.file(QStringLiteral("install")));
    }
    void TearDown() override
    {
        for (QProcess* p : running) {
            p->kill();
            p->waitForFinished(5000);
            delete p;
        }
    }

    QProcess* start(const QStringList& args)
    {
        auto* p = new QProcess;
        p->setProcessEnvironment(env);
        p->start(copy, args);
        running << p;
        return p;
    }

    QString logText() const
    {
        QString all;
        const QDir dir(tmp.file(QStringLiteral("home/Kordavent/Log")));
        for (const QString& f : dir.entryList({QStringLiteral("Kordavent_*.log")}, QDir::Files)) {
            QFile file(dir.filePath(f));
            if (file.open(QIODevice::ReadOnly))
                all += QString::fromUtf8(file.readAll());
        }
        return all;
    }

    // Polls the shared log until it holds the text (or 30 s pass).
    bool waitForLog(const QString& text, int times = 1) const
    {
        QDeadlineTimer deadline(30000);
        while (!deadline.hasExpired()) {
            if (logText().count(text) >= times)
                return true;
            QThread::msleep(20);
        }
        return false;
    }

    kvtest::TempDir tmp;
    QString copy;
    QProcessEnvironment env;
    QList<QProcess*> running;
};

} // namespace

TEST_F(ProgramCopies, ThirdStartHandsItsCommandLineToTheFirstCopy)
{
    start({});
    ASSERT_TRUE(waitForLog(QStringLiteral("TAppInstance: Title: Kordavent\n"))) << logText().toStdString();
    start({});
    ASSERT_TRUE(waitForLog(QStringLiteral("TAppInstance: Title: Kordavent 1/2"))) << logText().toStdString();
    ASSERT_TRUE(waitForLog(QStringLiteral("TAppInstance: Title: Kordavent 2/2"))) << logText().toStdString();

    QProcess* third = start({QStringLiteral("kordavent://auftrag/4711")});
    ASSERT_TRUE(third->waitForFinished(30000));
    EXPECT_EQ(third->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(third->exitCode(), 0);
    ASSERT_TRUE(waitForLog(QStringLiteral("Command line received: kordavent://auftrag/4711")));
    // Only the copy at position 1 takes it.
    EXPECT_EQ(logText().count(QStringLiteral("Command line received: kordavent://auftrag/4711")), 1);

    // One copy ends: the other is alone again.
    running[1]->kill();
    running[1]->waitForFinished(5000);
    // A new copy finds the ended one gone and takes its place as the second of two (were the
    // ended one still counted, the new start would be a third and end at once). Counted from
    // here: the line the ended copy wrote does not count.
    const int secondBefore = int(logText().count(QStringLiteral("TAppInstance: Title: Kordavent 2/2")));
    QProcess* again = start({});
    EXPECT_TRUE(waitForLog(QStringLiteral("TAppInstance: Title: Kordavent 2/2"), secondBefore + 1)) << logText().toStdString();
    ASSERT_TRUE(again->waitForStarted(5000));
    EXPECT_FALSE(again->waitForFinished(500)) << "the new copy ended as if it were a third start";
}

// Three starts at the same instant, each with its own link: two become the copies 1/2 and 2/2,
// the third hands its link to the first copy, whose main window takes it (none is lost, none
// taken twice), even while that copy is still starting.
TEST_F(ProgramCopies, StartsAtTheSameInstantBecomeTwoCopiesAndHandTheThirdLinkOn)
{
    const QStringList links{QStringLiteral("kordavent://auftrag/101"), QStringLiteral("kordavent://auftrag/102"),
                            QStringLiteral("kordavent://auftrag/103")};
    for (const QString& link : links)
        start({link});
    for (QProcess* p : running)
        ASSERT_TRUE(p->waitForStarted(10000));
    ASSERT_TRUE(waitForLog(QStringLiteral("TAppInstance: Title: Kordavent 1/2"))) << logText().toStdString();
    ASSERT_TRUE(waitForLog(QStringLiteral("TAppInstance: Title: Kordavent 2/2"))) << logText().toStdString();
    QList<int> ended;
    const QDeadlineTimer deadline(30000);
    while (ended.isEmpty() && !deadline.hasExpired()) {
        for (int i = 0; i < running.size(); ++i)
            if (running[i]->waitForFinished(20))
                ended << i;
    }
    ASSERT_EQ(ended.size(), 1) << logText().toStdString();
    QProcess* third = running[ended.first()];
    EXPECT_EQ(third->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(third->exitCode(), 0) << third->readAllStandardError().toStdString();
    const QString handed = links[ended.first()];
    ASSERT_TRUE(waitForLog(QStringLiteral("TMainForm: CommandLine ") + handed)) << logText().toStdString();
    // Each running copy took its own link, the first also the third's; a moment later nothing
    // arrived twice.
    QThread::msleep(300);
    const QString log = logText();
    for (const QString& link : links)
        EXPECT_EQ(log.count(QStringLiteral("TMainForm: CommandLine ") + link), 1) << link.toStdString() << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("could not be handed"))) << log.toStdString();
    for (int i = 0; i < running.size(); ++i) {
        if (i != ended.first()) {
            EXPECT_EQ(running[i]->state(), QProcess::Running) << i;
        }
    }
}

// A third start with a link over the limit says so and logs it; one at the limit is handed on whole.
TEST_F(ProgramCopies, ThirdStartRefusesALinkOverTheLimit)
{
    start({});
    ASSERT_TRUE(waitForLog(QStringLiteral("TAppInstance: Title: Kordavent\n"))) << logText().toStdString();
    start({});
    ASSERT_TRUE(waitForLog(QStringLiteral("TAppInstance: Title: Kordavent 2/2"))) << logText().toStdString();

    const QString prefix = QStringLiteral("kordavent://auftrag/");
    QProcess* tooLong = start({prefix + QString(120000, u'7')});
    ASSERT_TRUE(tooLong->waitForFinished(30000));
    EXPECT_EQ(tooLong->exitCode(), 1);
    EXPECT_TRUE(QString::fromLocal8Bit(tooLong->readAllStandardError())
                    .contains(QStringLiteral("Der Link ist zu lang, um ihn an das laufende Programm zu übergeben "
                                             "(120020 Zeichen, erlaubt sind höchstens 8192 Zeichen).")));
    EXPECT_TRUE(waitForLog(QStringLiteral("command line of 120020 characters not passed on (limit 8192)")));

    const QString atLimit = prefix + QString(8192 - prefix.size(), u'8');
    QProcess* third = start({atLimit});
    ASSERT_TRUE(third->waitForFinished(30000));
    EXPECT_EQ(third->exitCode(), 0);
    ASSERT_TRUE(waitForLog(QStringLiteral("Command line received: ") + prefix + QStringLiteral("8888")));
    EXPECT_FALSE(logText().contains(QStringLiteral("Command line received: ") + prefix + QStringLiteral("7")));
}

TEST_F(ProgramCopies, TwoCopiesAnswerTheStatusServiceOverUdp)
{
    // This test plays the status service: it hears the copies' status requests and asks them
    // who they are. Broadcasts stay on the loopback network.
    QUdpSocket service, replies;
    ASSERT_TRUE(service.bind(QHostAddress::AnyIPv4, 0, QUdpSocket::ShareAddress));
    ASSERT_TRUE(replies.bind(QHostAddress::AnyIPv4, 0, QUdpSocket::ShareAddress));
    QUdpSocket probe;
    ASSERT_TRUE(probe.bind(QHostAddress::AnyIPv4, 0));
    const quint16 listenPort = probe.localPort();
    probe.close();
    tmp.write(QStringLiteral("prog/Kordavent.cfg"),
              QStringLiteral("[Info]\nDatenbanken=Demo\n[Workstation]\nListenPort=%1\nSendPort=%2\nBroadcastAddress=127.255.255.255\n")
                  .arg(listenPort)
                  .arg(service.localPort())
                  .toUtf8());

    start({});
    ASSERT_TRUE(waitForLog(QStringLiteral("TAppInstance: Title: Kordavent\n"))) << logText().toStdString();
    start({});
    ASSERT_TRUE(waitForLog(QStringLiteral("TAppInstance: Title: Kordavent 2/2"))) << logText().toStdString();

    // Each copy asks the status service for the current state when its main window starts.
    QStringList requests;
    QDeadlineTimer deadline(30000);
    while (requests.size() < 2 && !deadline.hasExpired()) {
        if (!service.hasPendingDatagrams() && !service.waitForReadyRead(200))
            continue;
        QByteArray d(int(service.pendingDatagramSize()), Qt::Uninitialized);
        service.readDatagram(d.data(), d.size());
        requests << QString::fromLatin1(d);
    }
    EXPECT_EQ(requests, (QStringList{QStringLiteral("US0"), QStringLiteral("US0")}));

    QUdpSocket sender;
    sender.writeDatagram(QStringLiteral("ST %1").arg(replies.localPort()).toLatin1(), QHostAddress(QStringLiteral("127.255.255.255")),
                         listenPort);
    QStringList titles;
    deadline.setRemainingTime(30000);
    while (titles.size() < 2 && !deadline.hasExpired()) {
        if (!replies.hasPendingDatagrams() && !replies.waitForReadyRead(200))
            continue;
        QByteArray d(int(replies.pendingDatagramSize()), Qt::Uninitialized);
        replies.readDatagram(d.data(), d.size());
        const QStringList lines = QString::fromLatin1(d).split(QStringLiteral("\r\n"));
        EXPECT_TRUE(lines.value(0).startsWith(QStringLiteral("IP:"))) << lines.value(0).toStdString();
        titles << lines.value(1);
    }
    titles.sort();
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Kordavent 1/2"), QStringLiteral("Kordavent 2/2")}));
}

namespace {

QByteArray rawCommandLine(const QStringList& args)
{
    QByteArray out;
    QDataStream s(&out, QIODevice::WriteOnly);
    s << QByteArray("CMDLINE") << args;
    return out;
}

} // namespace

TEST(InstanceFrame, ReadsWhatIsWrittenAndRefusesWhatCannotComplete)
{
    const QStringList args = {QStringLiteral("kordavent://auftrag/4711"), QString(), QStringLiteral("ä€")};
    const QByteArray bytes = kv::InstanceFrameBytes("CMDLINE", args);
    kv::InstanceFrame f;
    qsizetype used = 0;
    ASSERT_EQ(kv::ReadInstanceFrame(bytes + "rest", f, used), kv::FrameStatus::Complete);
    EXPECT_EQ(used, bytes.size());
    EXPECT_EQ(f.kind, QByteArray("CMDLINE"));
    EXPECT_EQ(f.args, args);
    EXPECT_TRUE(f.args[1].isNull());
    for (qsizetype n = 0; n < bytes.size(); ++n)
        EXPECT_EQ(kv::ReadInstanceFrame(bytes.left(n), f, used), kv::FrameStatus::Incomplete) << n;

    struct Case {
        const char* name;
        QByteArray bytes;
        const char* reason;
    };
    auto be = [](quint32 v) {
        QByteArray b(4, 0);
        qToBigEndian(v, b.data());
        return b;
    };
    const Case invalid[] = {
        {"kind of 2 GB announced", be(0x7FFFFFFF), "kind of 2147483647 bytes"},
        {"a billion arguments announced", be(7) + "CMDLINE" + be(1000000000), "1000000000 arguments"},
        {"text of an odd byte count", be(7) + "CMDLINE" + be(1) + be(3) + "abc", "text of an odd byte count"},
        {"one argument over the limit, announced only", be(7) + "CMDLINE" + be(1) + be(2 * 8193),
         "command line longer than 8192 characters"},
        {"the limit over two arguments", rawCommandLine({QString(8000, u'a'), QString(193, u'b')}),
         "command line longer than 8192 characters"},
    };
    for (const Case& c : invalid) {
        SCOPED_TRACE(c.name);
        QString reason;
        EXPECT_EQ(kv::ReadInstanceFrame(c.bytes, f, used, &reason), kv::FrameStatus::Invalid);
        EXPECT_EQ(reason, QString::fromLatin1(c.reason));
    }
    EXPECT_EQ(kv::ReadInstanceFrame(rawCommandLine({QString(8192, u'a')}), f, used), kv::FrameStatus::Complete);
}

// The first copy's side: frames that do not complete in time, or that are too long, are dropped
// with a log line; a frame that arrives in parts is taken.
TEST(InstanceChannel, IncompleteAndOversizedFramesAreDroppedWithALogLine)
{
    kvtest::TempDir tmp;
    kv::KV_LogIntf().SetLogDir(tmp.file(QStringLiteral("Log")));
    kv::TAppInstance first(tmp.file(QStringLiteral("registry")));
    ASSERT_TRUE(first.Start({}));
    first.setFrameTimeout(300);
    QStringList received;
    QObject::connect(&first, &kv::TAppInstance::commandLineReceived, [&](const QStringList& a) { received = a; });
    auto log = [] {
        kv::FlushLog();
        QFile f(kv::CurrentLogFile());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    };
    const QByteArray frame = kv::InstanceFrameBytes("CMDLINE", {QStringLiteral("kordavent://auftrag/4711")});

    // Half a frame, then silence: cut off after the time-out.
    QLocalSocket stalled;
    stalled.connectToServer(first.ChannelName());
    ASSERT_TRUE(stalled.waitForConnected(2000));
    stalled.write(frame.left(10));
    stalled.flush();
    EXPECT_TRUE(kvtest::waitUntil([&] { return stalled.state() == QLocalSocket::UnconnectedState; }));
    EXPECT_TRUE(log().contains(QStringLiteral("Incomplete message from another copy dropped after 300 ms (10 bytes).")))
        << log().toStdString();
    EXPECT_TRUE(received.isEmpty());

    // Too long: refused at once, nothing passed on.
    QLocalSocket tooLong;
    tooLong.connectToServer(first.ChannelName());
    ASSERT_TRUE(tooLong.waitForConnected(2000));
    tooLong.write(rawCommandLine({QStringLiteral("kordavent://auftrag/") + QString(120000, u'9')}));
    tooLong.flush();
    EXPECT_TRUE(kvtest::waitUntil([&] { return log().contains(QStringLiteral("Message from another copy refused: command line longer than 8192 characters")); }));
    EXPECT_TRUE(received.isEmpty());

    // In two parts within the time: taken.
    QLocalSocket parts;
    parts.connectToServer(first.ChannelName());
    ASSERT_TRUE(parts.waitForConnected(2000));
    parts.write(frame.left(20));
    parts.flush();
    kvtest::waitUntil([] { return false; }, 100);
    parts.write(frame.mid(20));
    parts.flush();
    EXPECT_TRUE(kvtest::waitUntil([&] { return !received.isEmpty(); }));
    EXPECT_EQ(received, QStringList{QStringLiteral("kordavent://auftrag/4711")});
}
