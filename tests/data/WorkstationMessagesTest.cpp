#include "core/Log.h"
#include "data/WorkstationMessages.h"
#include "support/TempDir.h"

#include <QFile>
#include <QSignalSpy>
#include <QUdpSocket>
#include <gtest/gtest.h>

using namespace kv;

namespace {

struct FakeHost : IWorkstationHost {
    bool connected = true;
    QStringList calls;
    bool isConnected() override { return connected; }
    void connectShared() override { calls << QStringLiteral("connect"); connected = true; }
    void disconnectShared() override { calls << QStringLiteral("disconnect"); connected = false; }
    QString connectionUser() override { calls << QStringLiteral("user"); return QStringLiteral("MUELLER"); }
    void showStatus(int kind, const QString& text) override { calls << QStringLiteral("status %1 [%2]").arg(kind).arg(text); }
    void notify(const QString& header, const QString& text, int ms) override
    {
        calls << QStringLiteral("notify [%1] [%2] %3").arg(header, text).arg(ms);
    }
    QString applicationTitle() override { return QStringLiteral("Kordavent 1/2"); }
    QStringList openWindowCaptions() override { return {QStringLiteral("Aufträge"), QStringLiteral("Kunden")}; }
};

quint16 freeUdpPort()
{
    QUdpSocket s;
    s.bind(QHostAddress::LocalHost, 0);
    return s.localPort();
}

} // namespace

TEST(WorkstationMessages, DatagramTable)
{
    struct Case {
        const char* name;
        QByteArray datagram;
        bool connectedBefore;
        QStringList expected;
    };
    const QString note = QStringLiteral("notify [  Nachricht vom 13.12.2026 10:15:00] ");
    const Case cases[] = {
        {"logout when connected", "LO", true, {QStringLiteral("disconnect")}},
        {"logout when not connected", "LO", false, {}},
        {"login when not connected", "LI", false, {QStringLiteral("connect")}},
        {"login when connected", "LI", true, {}},
        {"EDI status with text", "ED\r\nImport läuft\r\n12 Dateien", true,
         {QStringLiteral("status 0 [Import läuft\r\n12 Dateien]"), note + QStringLiteral("[Import läuft\r\n12 Dateien] 3000")}},
        {"EDI status with one line clears without notice", "ED", true, {QStringLiteral("status 0 []")}},
        {"invoicing status", "TL\r\nFakturierung: MAIER", true,
         {QStringLiteral("status 1 [Fakturierung: MAIER]"), note + QStringLiteral("[Fakturierung: MAIER] 3000")}},
        {"openTRANS status", "OT\nfertig", true, {QStringLiteral("status 2 [fertig]"), note + QStringLiteral("[fertig] 3000")}},
        {"time recording status", "ZE", true, {QStringLiteral("status 3 []")}},
        {"target is another workstation", "LO       10.1.1.99", true, {}},
        {"target is this workstation", "LO       10.1.1.5   ", true, {QStringLiteral("disconnect")}},
        {"blank target counts for all", "LO                        ", true, {QStringLiteral("disconnect")}},
        {"unknown command", "XX\r\nwas", true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeHost host;
        host.connected = c.connectedBefore;
        WorkstationSettings trusting;
        trusting.controlSenders = {QStringLiteral("10.1.1.7")};
        TWorkstationMessenger m(host, trusting);
        m.setLocalAddress(QStringLiteral("10.1.1.5"));
        m.setNow([] { return QDateTime(QDate(2026, 12, 13), QTime(10, 15)); });
        m.handleDatagram(QString::fromUtf8(c.datagram).toLatin1(), QHostAddress(QStringLiteral("10.1.1.7")));
        EXPECT_EQ(host.calls, c.expected);
    }
}

// Every control command × the kinds of sender: the listed ones and this workstation act, others do not.
TEST(WorkstationMessages, ControlCommandsActOnlyForTrustedSenders)
{
    struct Command {
        QByteArray datagram;
        bool connectedBefore;
        QString call; // the host call the command makes when it acts
    };
    const Command commands[] = {
        {"LO", true, QStringLiteral("disconnect")},
        {"LI", false, QStringLiteral("connect")},
        {"ED\r\nImport", true, QStringLiteral("status 0 [Import]")},
        {"TL\r\nFakturierung", true, QStringLiteral("status 1 [Fakturierung]")},
        {"OT\r\nfertig", true, QStringLiteral("status 2 [fertig]")},
        {"ZE\r\nUpdate", true, QStringLiteral("status 3 [Update]")},
        {"ST 1", true, QStringLiteral("user")}, // the answer names the login
    };
    struct Sender {
        const char* address;
        bool trusted;
    };
    const Sender senders[] = {
        {"10.1.1.7", true},   // listed
        {"10.1.1.8", true},   // listed, with blanks around it
        {"10.1.1.5", true},   // this workstation's address
        {"127.0.0.1", true},  // this workstation over loopback
        {"10.1.1.99", false}, // anyone else
        {"10.1.1.70", false}, // a prefix of a listed one
    };
    for (const Command& c : commands)
        for (const Sender& from : senders) {
            SCOPED_TRACE(c.datagram.constData() + std::string(" from ") + from.address);
            FakeHost host;
            host.connected = c.connectedBefore;
            WorkstationSettings s;
            s.controlSenders = {QStringLiteral("10.1.1.7"), QStringLiteral(" 10.1.1.8 ")};
            s.broadcastAddress = QHostAddress::LocalHost;
            TWorkstationMessenger m(host, s);
            m.setLocalAddress(QStringLiteral("10.1.1.5"));
            QSignalSpy handled(&m, &TWorkstationMessenger::datagramHandled);
            m.handleDatagram(c.datagram, QHostAddress(QString::fromLatin1(from.address)));
            EXPECT_EQ(host.calls.contains(c.call), from.trusted) << host.calls.join(u'|').toStdString();
            EXPECT_EQ(handled.size(), from.trusted ? 1 : 0);
            if (!from.trusted)
                EXPECT_TRUE(host.calls.isEmpty());
            EXPECT_EQ(host.connected, c.connectedBefore != (from.trusted && c.datagram.startsWith('L')));
        }
}

// An untrusted sender is logged once a minute, with the number ignored in between.
TEST(WorkstationMessages, IgnoredSendersAreLoggedOncePerMinute)
{
    kvtest::TempDir tmp;
    KV_LogIntf().SetLogDir(tmp.file(QStringLiteral("Log")));
    FakeHost host;
    TWorkstationMessenger m(host, {});
    m.setLocalAddress(QStringLiteral("10.1.1.5"));
    QDateTime now(QDate(2026, 12, 13), QTime(10, 15));
    m.setNow([&] { return now; });
    const QHostAddress stranger(QStringLiteral("10.9.9.9")), other(QStringLiteral("10.9.9.10"));
    for (int i = 0; i < 5; ++i) {
        m.handleDatagram("LO", stranger);
        now = now.addSecs(10); // 10:15:00 … 10:15:40: one line
    }
    m.handleDatagram("ST 4000", other); // another sender has its own minute
    now = QDateTime(QDate(2026, 12, 13), QTime(10, 16, 0));
    m.handleDatagram("ED\r\nx", stranger); // a minute after the first line
    FlushLog();
    QFile f(CurrentLogFile());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString log = QString::fromUtf8(f.readAll());
    EXPECT_EQ(log.count(QStringLiteral("from 10.9.9.9 ignored")), 2) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Workstation message \"LO\" from 10.9.9.9 ignored: sender is not in "
                                            "[Workstation] ControlSenders.")));
    EXPECT_TRUE(log.contains(QStringLiteral("Workstation message \"ED\" from 10.9.9.9 ignored: sender is not in "
                                            "[Workstation] ControlSenders (4 more ignored since the last note).")));
    EXPECT_EQ(log.count(QStringLiteral("\"ST\" from 10.9.9.10 ignored")), 1);
    EXPECT_TRUE(host.calls.isEmpty());
}

TEST(WorkstationMessages, RemoteCommandsRunOnlyWhenEnabledForTheSender)
{
    struct Case {
        const char* name;
        bool enabled;
        QStringList senders;
        QString from;
        bool runs;
    };
    const Case cases[] = {
        {"not enabled", false, {QStringLiteral("10.1.1.7")}, QStringLiteral("10.1.1.7"), false},
        {"enabled, sender not listed", true, {QStringLiteral("10.1.1.8")}, QStringLiteral("10.1.1.7"), false},
        {"enabled, no senders listed", true, {}, QStringLiteral("10.1.1.7"), false},
        {"enabled and listed", true, {QStringLiteral("10.1.1.8"), QStringLiteral(" 10.1.1.7")}, QStringLiteral("10.1.1.7"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeHost host;
        WorkstationSettings s;
        s.remoteCommands = c.enabled;
        s.remoteCommandSenders = c.senders;
        TWorkstationMessenger m(host, s);
        QString program, folder;
        QStringList args;
        int runs = 0;
        m.setProgramStarter([&](const QString& p, const QStringList& a, const QString& f) {
            program = p;
            args = a;
            folder = f;
            ++runs;
            return true;
        });
        m.handleDatagram("RC\r\n/usr/bin/notify-send\r\n\"Neue Daten\" ; rm -rf /tmp/x\r\n/tmp\r\n1", QHostAddress(c.from));
        ASSERT_EQ(runs, c.runs ? 1 : 0);
        if (c.runs) {
            EXPECT_EQ(program, QStringLiteral("/usr/bin/notify-send"));
            // No shell: the separator and the command after it are plain arguments.
            EXPECT_EQ(args, (QStringList{QStringLiteral("Neue Daten"), QStringLiteral(";"), QStringLiteral("rm"),
                                         QStringLiteral("-rf"), QStringLiteral("/tmp/x")}));
            EXPECT_EQ(folder, QStringLiteral("/tmp"));
        }
    }
}

TEST(WorkstationMessages, StatusRequestIsAnsweredOverUdp)
{
    const quint16 replyPort = freeUdpPort();
    QUdpSocket replies;
    ASSERT_TRUE(replies.bind(QHostAddress::LocalHost, replyPort));

    FakeHost host;
    WorkstationSettings s;
    s.listenPort = freeUdpPort();
    s.broadcastAddress = QHostAddress::LocalHost;
    TWorkstationMessenger m(host, s);
    m.setLocalAddress(QStringLiteral("10.1.1.5"));
    ASSERT_TRUE(m.listen());

    QUdpSocket requester;
    QSignalSpy handled(&m, &TWorkstationMessenger::datagramHandled);
    requester.writeDatagram(QStringLiteral("ST %1").arg(replyPort).toLatin1(), QHostAddress::LocalHost, s.listenPort);
    ASSERT_TRUE(handled.wait(5000));
    ASSERT_TRUE(replies.hasPendingDatagrams() || replies.waitForReadyRead(5000));
    QByteArray answer(int(replies.pendingDatagramSize()), Qt::Uninitialized);
    replies.readDatagram(answer.data(), answer.size());
    EXPECT_EQ(QString::fromLatin1(answer),
              QStringLiteral("IP:10.1.1.5-MUELLER\r\nKordavent 1/2\r\n  - Aufträge\r\n  - Kunden"));

    host.connected = false;
    requester.writeDatagram(QStringLiteral("ST %1   10.1.1.5").arg(replyPort).toLatin1(), QHostAddress::LocalHost, s.listenPort);
    ASSERT_TRUE(handled.wait(5000));
    ASSERT_TRUE(replies.hasPendingDatagrams() || replies.waitForReadyRead(5000));
    answer.resize(int(replies.pendingDatagramSize()));
    replies.readDatagram(answer.data(), answer.size());
    EXPECT_TRUE(QString::fromLatin1(answer).startsWith(QStringLiteral("IP:10.1.1.5- NV -MUELLER\r\n")));
}

TEST(WorkstationMessages, RequestUpdateIsNotReceivedBySelfButByOthers)
{
    FakeHost selfHost, otherHost;
    WorkstationSettings s;
    s.listenPort = freeUdpPort();
    s.broadcastAddress = QHostAddress::LocalHost;
    TWorkstationMessenger self(selfHost, s), other(otherHost, s);
    ASSERT_TRUE(other.listen());
    QSignalSpy otherHandled(&other, &TWorkstationMessenger::datagramHandled);
    // "other" alone listens while "self" sends; self is listening again afterwards.
    EXPECT_TRUE(self.RequestUpdate(QStringLiteral("ZE  102\r\nDaten-Update durchgeführt!")));
    ASSERT_TRUE(otherHandled.wait(5000));
    EXPECT_EQ(otherHost.calls.value(0), QStringLiteral("status 3 [Daten-Update durchgeführt!]"));
    EXPECT_TRUE(selfHost.calls.isEmpty());
}
