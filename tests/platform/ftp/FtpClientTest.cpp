#include "base/Error.h"
#include "peers/PeerProcess.h"
#include "platform/ftp/FtpClient.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <gtest/gtest.h>

namespace {

const QString kPassword = QStringLiteral("Edi#Pass 7");

class FtpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QDir(home.path()).mkpath(QStringLiteral("odette/IN"));
        QDir(home.path()).mkpath(QStringLiteral("odette/OUT"));
        home.write(QStringLiteral("odette/IN/LAB4711.EDI"), "UNB+UNOA:3+SENDER+EMPF'\r\n");
        home.write(QStringLiteral("odette/IN/lab0815.edi"), "VDA4905");
        home.write(QStringLiteral("odette/IN/readme.txt"), "x");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KV_PEER_USER"), QStringLiteral("edi"));
        env.insert(QStringLiteral("KV_PEER_PASSWORD"), kPassword);
        const int port = kvtest::FreePort();
        ASSERT_TRUE(server.start(QStringLiteral("/usr/bin/python3"),
                                 {kvtest::PeerScript(QStringLiteral("ftp_peer.py")), QString::number(port), home.path()},
                                 port, env))
            << server.errorText().toStdString();
    }

    kv::ftp::FtpSettings settings(const QString& user = QStringLiteral("edi"), const QString& password = kPassword) const
    {
        kv::ftp::FtpSettings s;
        s.host = QStringLiteral("127.0.0.1");
        s.port = server.port();
        s.user = user;
        s.password = password;
        s.timeoutSeconds = 10;
        return s;
    }

    static QByteArray readFile(const QString& path)
    {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }

    kvtest::TempDir home;
    kvtest::TempDir local;
    kvtest::PeerProcess server;
};

TEST_F(FtpTest, ListGetPutDeleteInPassiveAndActiveMode)
{
    for (const bool passive : {true, false}) {
        SCOPED_TRACE(passive ? "passive" : "active");
        kv::ftp::FtpSettings s = settings();
        s.passive = passive;
        kv::ftp::FtpClient ftp(s);
        ftp.connect();
        ASSERT_TRUE(ftp.connected());
        ftp.changeDir(QStringLiteral("/odette/IN"));
        EXPECT_EQ(ftp.currentDir(), QStringLiteral("/odette/IN"));

        QStringList edi = ftp.list(QStringLiteral("*.edi"));
        edi.sort();
        EXPECT_EQ(edi, (QStringList{QStringLiteral("LAB4711.EDI"), QStringLiteral("lab0815.edi")}));
        EXPECT_EQ(ftp.list(QStringLiteral("LAB47*")), QStringList{QStringLiteral("LAB4711.EDI")});
        EXPECT_EQ(ftp.list().size(), 3);

        ftp.get(QStringLiteral("LAB4711.EDI"), local.file(QStringLiteral("LAB4711.EDI")));
        EXPECT_EQ(readFile(local.file(QStringLiteral("LAB4711.EDI"))), QByteArray("UNB+UNOA:3+SENDER+EMPF'\r\n"));

        // Relative change from the current folder.
        ftp.changeDir(QStringLiteral("../OUT"));
        EXPECT_EQ(ftp.currentDir(), QStringLiteral("/odette/OUT"));
        QByteArray payload;
        for (int i = 0; i < 200000; ++i)
            payload.append(char(i % 251));
        const QString up = local.write(QStringLiteral("up.bin"), payload);
        qint64 lastDone = -1, lastTotal = -1;
        int calls = 0;
        ftp.put(up, QStringLiteral("4711 Größe.edi"), [&](qint64 done, qint64 total) {
            ++calls;
            EXPECT_GE(done, lastDone);
            lastDone = done;
            lastTotal = total;
            return true;
        });
        EXPECT_GT(calls, 0);
        EXPECT_EQ(lastDone, payload.size());
        EXPECT_EQ(lastTotal, payload.size());
        EXPECT_EQ(readFile(home.file(QStringLiteral("odette/OUT/4711 Größe.edi"))), payload);

        ftp.remove(QStringLiteral("4711 Größe.edi"));
        EXPECT_FALSE(QFile::exists(home.file(QStringLiteral("odette/OUT/4711 Größe.edi"))));
        ftp.quit();
        EXPECT_FALSE(ftp.connected());
    }
}

TEST_F(FtpTest, FailedLoginGivesGermanErrorWithoutPassword)
{
    kv::ftp::FtpClient ftp(settings(QStringLiteral("edi"), QStringLiteral("falsch-Geheim")));
    try {
        ftp.connect();
        FAIL() << "connected";
    } catch (const kv::Error& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Anmeldung am FTP-Server 127.0.0.1 als \"edi\" fehlgeschlagen.")))
            << e.message().toStdString();
        EXPECT_FALSE(e.message().contains(QStringLiteral("falsch-Geheim")));
    }
    EXPECT_FALSE(ftp.connected());
}

TEST_F(FtpTest, RefusedUploadIsReportedAndNothingIsWritten)
{
    kv::ftp::FtpClient ftp(settings(QStringLiteral("leser")));
    ftp.connect();
    ftp.changeDir(QStringLiteral("/odette/OUT"));
    const QString up = local.write(QStringLiteral("a.edi"), "data");
    try {
        ftp.put(up, QStringLiteral("a.edi"));
        FAIL() << "uploaded";
    } catch (const kv::Error& e) {
        EXPECT_TRUE(e.message().startsWith(
            QStringLiteral("Der FTP-Server 127.0.0.1 hat das Hochladen abgelehnt (Upload ftp://127.0.0.1/odette/OUT/a.edi).")))
            << e.message().toStdString();
    }
    EXPECT_FALSE(QFile::exists(home.file(QStringLiteral("odette/OUT/a.edi"))));
    // Reading still works on the same connection.
    EXPECT_EQ(ftp.list().size(), 0);
    EXPECT_THROW(ftp.remove(QStringLiteral("x.edi")), kv::Error);
}

TEST_F(FtpTest, ErrorsForMissingFolderFileAndUnsafeNames)
{
    kv::ftp::FtpClient ftp(settings());
    ftp.connect();
    try {
        ftp.changeDir(QStringLiteral("/gibt/es/nicht"));
        FAIL() << "changed";
    } catch (const kv::Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Verzeichniswechsel nach \"/gibt/es/nicht\" auf dem FTP-Server 127.0.0.1 fehlgeschlagen."));
    }
    EXPECT_EQ(ftp.currentDir(), QString());

    ftp.changeDir(QStringLiteral("odette/IN"));
    const QString dest = local.file(QStringLiteral("fehlt.edi"));
    EXPECT_THROW(ftp.get(QStringLiteral("fehlt.edi"), dest), kv::Error);
    EXPECT_FALSE(QFile::exists(dest));

    for (const QString& bad : {QStringLiteral("../../etc/passwd"), QStringLiteral("a\r\nDELE LAB4711.EDI"), QStringLiteral("..")}) {
        try {
            ftp.get(bad, dest);
            ADD_FAILURE() << bad.toStdString();
        } catch (const kv::Error& e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("Ungültiger Dateiname auf dem FTP-Server"))) << e.message().toStdString();
        }
    }
    EXPECT_THROW(ftp.remove(QStringLiteral("x\nDELE LAB4711.EDI")), kv::Error);
    EXPECT_TRUE(QFile::exists(home.file(QStringLiteral("odette/IN/LAB4711.EDI"))));
}

TEST(FtpNoServer, SilentServerRunsIntoTheTimeOut)
{
    // Accepts the connection but never greets.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    kv::ftp::FtpSettings s;
    s.host = QStringLiteral("127.0.0.1");
    s.port = silent.serverPort();
    s.timeoutSeconds = 1;
    kv::ftp::FtpClient ftp(s);
    try {
        ftp.connect();
        FAIL() << "connected";
    } catch (const kv::Error& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Zeitüberschreitung bei der Verbindung zum FTP-Server 127.0.0.1 (Anmeldung).")))
            << e.message().toStdString();
    }
}

TEST(FtpNoServer, UnreachableServerAndCallsBeforeConnect)
{
    kv::ftp::FtpSettings s;
    s.host = QStringLiteral("127.0.0.1");
    s.port = kvtest::FreePort();
    s.timeoutSeconds = 5;
    kv::ftp::FtpClient ftp(s);
    try {
        ftp.connect();
        FAIL() << "connected";
    } catch (const kv::Error& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("FTP-Server 127.0.0.1 nicht erreichbar."))) << e.message().toStdString();
    }
    try {
        ftp.list();
        FAIL() << "listed";
    } catch (const kv::Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Keine Verbindung zum FTP-Server."));
    }
}

} // namespace
