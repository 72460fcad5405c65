/*
 * Runs the smart card reader against a real pcscd started as a child process, with the virtual
 * reader driver vpcd on a free port. A Python peer script plays a card with a given UID. Before
 * each fixture test, the fixture writes a reader config, starts pcscd, and waits first for the
 * service socket to accept and then for a reader to be listed. stopPcscd and startPcscd let a test
 * take the service away and bring it back. Recorder turns the reader's card and log callbacks into
 * lists and signals that QSignalSpy can wait on. All tests that start pcscd need root.
 */
#include "base/Error.h"
#include "core/smartcard/KV_Smartcard.h"
#include "peers/PeerProcess.h"
#include "platform/smartcard/PcscReader.h"
#include "support/TempDir.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileSystemWatcher>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QThread>
#include <PCSC/winscard.h>

#include <gtest/gtest.h>
#include <algorithm>
#include <unistd.h>

namespace {

// The service socket; whether this file exists is also used to tell whether a pcscd is running or
// has left one behind.
const QString kPcscdSocket = QStringLiteral("/run/pcscd/pcscd.comm");

// Polls pcscd's socket until it takes connections.
bool pcscdAccepts(const QDeadlineTimer& deadline)
{
    // Each try waits up to 200 ms for a connection. While the socket file does not exist yet, the
    // loop only yields, so it keeps polling until the file appears or the deadline passes.
    while (!deadline.hasExpired()) {
        QLocalSocket probe;
        probe.connectToServer(kPcscdSocket);
        if (probe.waitForConnected(200))
            return true;
        if (!QFile::exists(kPcscdSocket))
            QThread::yieldCurrentThread();
    }
    return false;
}

// pcscd accepts clients before its configured readers are registered: wait until it lists one.
bool readerListed(const QDeadlineTimer& deadline)
{
    while (!deadline.hasExpired()) {
        // A new context is made and released on every try and never kept across attempts.
        SCARDCONTEXT context = 0;
        if (SCardEstablishContext(SCARD_SCOPE_SYSTEM, nullptr, nullptr, &context) == SCARD_S_SUCCESS) {
            DWORD size = 0;
            const LONG rc = SCardListReaders(context, nullptr, nullptr, &size);
            SCardReleaseContext(context);
            // With a null buffer, SCardListReaders only reports the needed size of a
            // double-NUL-terminated list. An empty list therefore has size 1, and any listed
            // reader makes it larger.
            if (rc == SCARD_S_SUCCESS && size > 1)
                return true;
        }
        QThread::msleep(50);
    }
    return false;
}

// Records what the reader delivers and on which thread, and signals each card.
class Recorder : public QObject {
    Q_OBJECT
public:
    QStringList cards;
    QStringList logs;
    bool offThread = false;
    void card(const QString& id)
    {
        // offThread latches true as soon as any card arrives on a thread other than the recorder's
        // own, and it never resets.
        offThread = offThread || QThread::currentThread() != thread();
        cards << id;
        Q_EMIT cardSeen();
    }
    void log(const QString& message)
    {
        logs << message;
        Q_EMIT logSeen();
    }
    qsizetype logsStartingWith(const QString& prefix) const
    {
        return std::count_if(logs.cbegin(), logs.cend(), [&](const QString& l) { return l.startsWith(prefix); });
    }
    // Waits, with a deadline, until a log line starts with prefix.
    bool waitForLog(const QString& prefix, int ms)
    {
        QSignalSpy spy(this, &Recorder::logSeen);
        const QDeadlineTimer deadline(ms);
        while (logsStartingWith(prefix) == 0) {
            // On expiry, the result is one last check, so a line that arrived during the final
            // wait still counts. The wait time is kept at 1 ms or more.
            if (deadline.hasExpired() || !spy.wait(int(qMax<qint64>(1, deadline.remainingTime()))))
                return logsStartingWith(prefix) > 0;
        }
        return true;
    }
Q_SIGNALS:
    void cardSeen();
    void logSeen();
};

const QString kLost = QStringLiteral("Kartenleser nicht verfügbar – neuer Versuch läuft.");
// A prefix only; the reader name follows it in the log line, as the restart test checks.
const QString kBack = QStringLiteral("Kartenleser wieder verfügbar: ");

// pcscd in the foreground with the virtual reader vpcd listening on a free port.
class SmartcardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(geteuid(), 0u) << "pcscd owns /run/pcscd and needs root";
        ASSERT_NO_FATAL_FAILURE(startPcscd());
    }

    // Starts pcscd with the virtual reader on a fresh port (also again after stopPcscd()).
    void startPcscd()
    {
        // Every start takes a new free port and rewrites the config, including a restart after
        // stopPcscd. The port goes into DEVICENAME and CHANNELID as lower-case hex, so port 35963
        // is written as 0x8c7b.
        vpcdPort = kvtest::FreePort();
        conf.write(QStringLiteral("reader.conf.d/vpcd"),
                   QStringLiteral("FRIENDLYNAME \"Virtual PCD\"\nDEVICENAME /dev/null:0x%1\n"
                                  "LIBPATH /usr/lib/pcsc/drivers/serial/libifdvpcd.so\nCHANNELID 0x%1\n")
                       .arg(vpcdPort, 0, 16).toLatin1());
        ASSERT_TRUE(pcscd.start(QStringLiteral("/usr/sbin/pcscd"),
                                {QStringLiteral("-f"), QStringLiteral("-c"), conf.file(QStringLiteral("reader.conf.d"))},
                                vpcdPort))
            << pcscd.errorText().toStdString();
        // The reader's port may open before the service socket does.
        ASSERT_TRUE(pcscdAccepts(QDeadlineTimer(15000))) << pcscd.output().toStdString();
        // Accepting clients is not enough, because configured readers register later.
        ASSERT_TRUE(readerListed(QDeadlineTimer(15000))) << pcscd.output().toStdString();
    }

    void stopPcscd()
    {
        pcscd.stop();
        // A leftover socket file would make the no-reader test report "another pcscd is running".
        ASSERT_FALSE(QFile::exists(kPcscdSocket)) << "pcscd left its socket behind";
    }

    // The callbacks capture the recorder by reference, so the recorder must outlive the reader or
    // StopReader must run first. Every test here declares the recorder before the reader.
    kv::IKV_SmartcardPtr startedReader(Recorder& rec)
    {
        kv::IKV_SmartcardPtr reader = kv::KV_SmartcardIntf();
        reader->SetLogCallback([&rec](const QString&, const QString& message) { rec.log(message); });
        reader->SetCardCallback([&rec](const QString& id) { rec.card(id); });
        reader->StartReader();
        return reader;
    }

    // The peer connects to vpcd on the current port, so after a restart a card must be presented
    // again on the new port.
    bool presentCard(kvtest::PeerProcess& card, const char* uid)
    {
        return card.startClient(QStringLiteral("/usr/bin/python3"),
                                {kvtest::PeerScript(QStringLiteral("badge_peer.py")), QString::number(vpcdPort),
                                 QString::fromLatin1(uid)});
    }

    kvtest::TempDir conf;
    kvtest::PeerProcess pcscd;
    int vpcdPort = 0;
};

// A UID given in lower case comes back in upper-case hex. After the first card is removed and a
// second is presented, each appears exactly once. Every log line must come from sender
// "TKV_Smartcard".
TEST_F(SmartcardTest, PresentedCardIsReportedOnceOnTheGuiThread)
{
    Recorder rec;
    kv::IKV_SmartcardPtr reader = kv::KV_SmartcardIntf();
    reader->SetLogCallback([&](const QString& sender, const QString& message) {
        EXPECT_EQ(sender, QStringLiteral("TKV_Smartcard"));
        rec.logs << message;
    });
    reader->SetCardCallback([&](const QString& id) { rec.card(id); });
    reader->StartReader();

    QSignalSpy seen(&rec, &Recorder::cardSeen);
    {
        kvtest::PeerProcess card;
        ASSERT_TRUE(presentCard(card, "04a1b2c3d4e5f6")) << card.errorText().toStdString();
        ASSERT_TRUE(seen.wait(15000)) << rec.logs.join(u'\n').toStdString();
        EXPECT_EQ(rec.cards, QStringList{QStringLiteral("04A1B2C3D4E5F6")});
        card.stop();  // card taken away
    }
    {
        kvtest::PeerProcess card;
        ASSERT_TRUE(presentCard(card, "DEADBEEF")) << card.errorText().toStdString();
        ASSERT_TRUE(seen.wait(15000)) << rec.logs.join(u'\n').toStdString();
        // Each card exactly once, although the reader saw more state changes.
        EXPECT_EQ(rec.cards, (QStringList{QStringLiteral("04A1B2C3D4E5F6"), QStringLiteral("DEADBEEF")}));
    }
    // Every card callback ran on the thread that owns the recorder, the test's own thread.
    EXPECT_FALSE(rec.offThread);
    EXPECT_TRUE(rec.logs.join(u'\n').contains(QStringLiteral("Virtual PCD")));
    reader->StopReader();
}

// The service stops while a card is present; the reader must log the loss once and keep retrying.
// After the restart it must report the reader back and report the re-presented card again, so the
// same UID appears twice.
TEST_F(SmartcardTest, ReaderComesBackAfterTheServiceRestarts)
{
    Recorder rec;
    kv::IKV_SmartcardPtr reader = startedReader(rec);
    QSignalSpy seen(&rec, &Recorder::cardSeen);
    {
        kvtest::PeerProcess card;
        ASSERT_TRUE(presentCard(card, "04a1b2c3")) << card.errorText().toStdString();
        ASSERT_TRUE(seen.wait(15000)) << rec.logs.join(u'\n').toStdString();

        // The service goes away with the card still in the reader (the emulated
        // card ends with its reader).
        ASSERT_NO_FATAL_FAILURE(stopPcscd());
        ASSERT_TRUE(rec.waitForLog(kLost, 15000)) << rec.logs.join(u'\n').toStdString();
    }
    ASSERT_NO_FATAL_FAILURE(startPcscd());
    kvtest::PeerProcess card;
    ASSERT_TRUE(presentCard(card, "04a1b2c3")) << card.errorText().toStdString();
    ASSERT_TRUE(rec.waitForLog(kBack, 15000)) << rec.logs.join(u'\n').toStdString();
    // The card may already have been reported while the test waited for the recovery line, so it
    // waits only when the second card is still missing.
    if (rec.cards.size() < 2) {
        ASSERT_TRUE(seen.wait(15000)) << rec.logs.join(u'\n').toStdString();
    }
    EXPECT_EQ(rec.cards, (QStringList{QStringLiteral("04A1B2C3"), QStringLiteral("04A1B2C3")}));
    // Loss and recovery once each, no matter how many attempts lay between.
    EXPECT_EQ(rec.logsStartingWith(kLost), 1) << rec.logs.join(u'\n').toStdString();
    EXPECT_EQ(rec.logsStartingWith(kBack), 1) << rec.logs.join(u'\n').toStdString();
    EXPECT_TRUE(rec.logs.filter(kBack).value(0).contains(QStringLiteral("Virtual PCD")));
    // The reader keeps watching through the outage, so no end-of-monitoring line may appear.
    EXPECT_EQ(rec.logsStartingWith(QStringLiteral("Kartenleser-Überwachung beendet")), 0);
    reader->StopReader();
}

TEST_F(SmartcardTest, StopEndsTheWorkerWhileTheServiceIsAway)
{
    Recorder rec;
    kv::IKV_SmartcardPtr reader = startedReader(rec);
    ASSERT_NO_FATAL_FAILURE(stopPcscd());
    ASSERT_TRUE(rec.waitForLog(kLost, 15000)) << rec.logs.join(u'\n').toStdString();
    // Returns although the worker is between attempts; a worker that ignored
    // stop() would hang here until the test runner gives up.
    reader->StopReader();
    // The loss is still logged only once, even after stopping during retries.
    EXPECT_EQ(rec.logsStartingWith(kLost), 1) << rec.logs.join(u'\n').toStdString();
}

// An empty reader.conf.d makes pcscd run with no reader, and StartReader must then throw the
// no-reader message.
TEST(SmartcardNoReader, ServiceWithoutReaderThrows)
{
    ASSERT_EQ(geteuid(), 0u) << "pcscd owns /run/pcscd and needs root";
    kvtest::TempDir conf;
    QDir(conf.path()).mkpath(QStringLiteral("reader.conf.d"));
    const QString socket = kPcscdSocket;
    ASSERT_FALSE(QFile::exists(socket)) << "another pcscd is running";
    QDir().mkpath(QStringLiteral("/run/pcscd"));
    // The watcher exists before pcscd starts, so the creation of the socket is not missed.
    QFileSystemWatcher watcher({QStringLiteral("/run/pcscd")});
    QSignalSpy changed(&watcher, &QFileSystemWatcher::directoryChanged);
    kvtest::PeerProcess pcscd;
    ASSERT_TRUE(pcscd.startClient(QStringLiteral("/usr/sbin/pcscd"),
                                  {QStringLiteral("-f"), QStringLiteral("-c"), conf.file(QStringLiteral("reader.conf.d"))}));
    // pcscd has no port here: it is ready once its socket appears and accepts.
    const QDeadlineTimer deadline(15000);
    // A directory change may concern another file, so the loop checks for the socket again after
    // each change until the shared deadline ends.
    while (!QFile::exists(socket) && !deadline.hasExpired())
        changed.wait(int(qMax<qint64>(1, deadline.remainingTime())));
    ASSERT_TRUE(pcscdAccepts(deadline)) << pcscd.output().toStdString();

    kv::IKV_SmartcardPtr reader = kv::KV_SmartcardIntf();
    try {
        reader->StartReader();
        ADD_FAILURE() << "started";
    } catch (const kv::Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Es ist kein Kartenleser angeschlossen."));
    }
}

TEST(SmartcardNoService, StartWithoutReaderServiceThrows)
{
    // A socket path nobody serves: the PC/SC service is "not running".
    kvtest::TempDir dir;
    // The old value is restored at the end, and a null array means the variable was unset. Later
    // tests in the same process then reach the real socket again.
    const QByteArray old = qgetenv("PCSCLITE_CSOCK_NAME");
    // pcsc-lite takes its client socket path from this variable, which here points to a file
    // nobody serves.
    qputenv("PCSCLITE_CSOCK_NAME", dir.file(QStringLiteral("keiner.comm")).toLocal8Bit());
    kv::IKV_SmartcardPtr reader = kv::KV_SmartcardIntf();
    try {
        reader->StartReader();
        ADD_FAILURE() << "started";
    } catch (const kv::Error& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Der Kartenleser-Dienst (PC/SC) ist nicht erreichbar: ")))
            << e.message().toStdString();
    }
    if (old.isNull())
        qunsetenv("PCSCLITE_CSOCK_NAME");
    else
        qputenv("PCSCLITE_CSOCK_NAME", old);
}

TEST(CardId, FromGetDataResponse)
{
    using kv::pcsc::PcscReader;
    // The last two bytes are the response status. Only a response ending in 90 00 with bytes
    // before it yields an id, the preceding bytes in upper-case hex; a bare status, another status
    // or an empty response gives an empty string.
    EXPECT_EQ(PcscReader::CardIdFromResponse(QByteArray::fromHex("04a1b2c39000")), QStringLiteral("04A1B2C3"));
    EXPECT_EQ(PcscReader::CardIdFromResponse(QByteArray::fromHex("9000")), QString());
    EXPECT_EQ(PcscReader::CardIdFromResponse(QByteArray::fromHex("04a1b2c36a81")), QString());
    EXPECT_EQ(PcscReader::CardIdFromResponse(QByteArray()), QString());
}

} // namespace

#include "SmartcardTest.moc"
