#include "support/TempDir.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <QUdpSocket>
#include <gtest/gtest.h>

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
    start({});  // a new copy finds the ended one gone and tells the first
    EXPECT_TRUE(waitForLog(QStringLiteral("TAppInstance: Title: Kordavent 1/2"), 1));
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
