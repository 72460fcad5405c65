/*
 * Tests the HTTP transport that posts bot messages and files, the HTML escaping of message text,
 * and the bot interface that only sends when active and configured. A local RecordingHttpServer
 * answers each request with a settable status and JSON body, and records the method, path, headers
 * and body. runServed runs the blocking send on a pool thread while this thread's event loop lets
 * the server accept and reply. formField then pulls single fields back out of the recorded
 * multipart body.
 */
#include "core/Log.h"
#include "core/TBot.h"
#include "core/tbot/BotHttpTransport.h"
#include "support/TempDir.h"

#include <QEventLoop>
#include <QFutureWatcher>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtConcurrent>
#include <gtest/gtest.h>

namespace {

// One request as parsed by the server; header names are stored in lower case so lookups do not
// depend on the client's spelling.
struct Request {
    QByteArray method, path, body;
    QMap<QByteArray, QByteArray> headers;
};

// Answers every HTTP request with a fixed reply and keeps what came in.
class RecordingHttpServer : public QObject {
public:
    RecordingHttpServer()
    {
        // Port 0 lets the system pick a free port, which base() reports.
        server.listen(QHostAddress::LocalHost, 0);
        connect(&server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = server.nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, this, [this, s] { onData(s); });
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort()); }

    int status = 200;
    QByteArray reply = R"({"ok":true,"result":{}})";
    QList<Request> requests;

private:
    // Bytes are gathered per socket until the blank line ending the headers is found and
    // Content-Length bytes of body have followed. Only then is the request stored, its buffer
    // dropped, and the fixed reply sent with Connection: close.
    void onData(QTcpSocket* s)
    {
        QByteArray& buf = buffers[s];
        buf += s->readAll();
        const qsizetype end = buf.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        Request r;
        const QList<QByteArray> lines = buf.left(end).split('\n');
        const QList<QByteArray> first = lines[0].trimmed().split(' ');
        r.method = first.value(0);
        r.path = first.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            r.headers[lines[i].left(colon).trimmed().toLower()] = lines[i].mid(colon + 1).trimmed();
        }
        // A missing Content-Length reads as 0, so a request without a body is complete as soon as
        // its headers are in.
        const qsizetype length = r.headers.value("content-length").toLongLong();
        if (buf.size() < end + 4 + length)
            return;
        r.body = buf.mid(end + 4, length);
        requests << r;
        buffers.remove(s);
        s->write("HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Type: application/json\r\nContent-Length: "
                 + QByteArray::number(reply.size()) + "\r\nConnection: close\r\n\r\n" + reply);
        s->disconnectFromHost();
    }

    QTcpServer server;
    QHash<QTcpSocket*, QByteArray> buffers;
};

// Runs a blocking send on a worker while this thread serves the listener.
bool runServed(const std::function<bool()>& send)
{
    // The loop serves the listener on this thread until the worker's future finishes; the
    // isFinished check skips the loop when there is nothing left to wait for.
    QFutureWatcher<bool> watcher;
    QEventLoop loop;
    QObject::connect(&watcher, &QFutureWatcher<bool>::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(QtConcurrent::run(send));
    if (!watcher.isFinished())
        loop.exec();
    return watcher.result();
}

// The value of a form field in a multipart body.
QByteArray formField(const Request& r, const QByteArray& name)
{
    const QByteArray marker = "name=\"" + name + "\"";
    const qsizetype at = r.body.indexOf(marker);
    if (at < 0)
        return {};
    // The value starts after the blank line ending the part's headers and runs up to the next CRLF
    // followed by boundary dashes.
    const qsizetype start = r.body.indexOf("\r\n\r\n", at) + 4;
    const qsizetype end = r.body.indexOf("\r\n--", start);
    return r.body.mid(start, end - start);
}

const QString kToken = QStringLiteral("123456:AAH-geheimes_Token");

TEST(BotHtml, KeepsOnlyTheFourTagsAsMarkup)
{
    // Only the b and i tags stay as markup here. The lone < before b, the & and the script tag are
    // escaped, while the double quotes are left alone.
    EXPECT_EQ(kv::BotHtml(QStringLiteral("<b>Link-Error</b> a<b & <i>x</i> <script>\"q\"")),
              QStringLiteral("<b>Link-Error</b> a&lt;b &amp; <i>x</i> &lt;script&gt;\"q\""));
}

TEST(BotTransport, MessageGoesAsHtmlWithChatAndToken)
{
    RecordingHttpServer http;
    // This base ends in a slash and the one in the next test does not; both must give a path with
    // a single slash before bot.
    kv::BotHttpTransport t(http.base() + u'/');
    const QString text = QStringLiteral("<b>Link-Error</b>\nZiel: a<b & c\nUser <b>Müller</b>");
    ASSERT_TRUE(runServed([&] { return t.sendMessage(QStringLiteral("-100987"), kToken, text); })) << t.lastError().toStdString();
    ASSERT_EQ(http.requests.size(), 1);
    const Request& r = http.requests[0];
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.path, "/bot123456:AAH-geheimes_Token/sendMessage");
    EXPECT_EQ(formField(r, "chat_id"), "-100987");
    EXPECT_EQ(formField(r, "parse_mode"), "HTML");
    EXPECT_EQ(QString::fromUtf8(formField(r, "text")),
              QStringLiteral("<b>Link-Error</b>\nZiel: a&lt;b &amp; c\nUser <b>Müller</b>"));
}

TEST(BotTransport, FileGoesAsMultipartDocument)
{
    RecordingHttpServer http;
    kvtest::TempDir dir;
    // CRLF, a NUL byte and bytes that are not valid UTF-8 make the equality check below pass only
    // if the part travels as raw bytes.
    QByteArray content("Absturzbericht\r\n");
    content.append('\0');
    content.append("\xff\x01");
    const QString path = dir.write(QStringLiteral("KordaBugReport.txt"), content);
    kv::BotHttpTransport t(http.base());
    ASSERT_TRUE(runServed([&] { return t.sendFile(QStringLiteral("42"), kToken, path); })) << t.lastError().toStdString();
    ASSERT_EQ(http.requests.size(), 1);
    const Request& r = http.requests[0];
    EXPECT_EQ(r.path, "/bot123456:AAH-geheimes_Token/sendDocument");
    EXPECT_TRUE(r.headers.value("content-type").startsWith("multipart/form-data; boundary="));
    EXPECT_EQ(formField(r, "chat_id"), "42");
    EXPECT_EQ(formField(r, "document"), content);
    EXPECT_TRUE(r.body.contains("filename=\"KordaBugReport.txt\""));
}

TEST(BotTransport, RefusedRequestIsFalseAndTheTokenStaysHidden)
{
    RecordingHttpServer http;
    http.status = 401;
    http.reply = R"({"ok":false,"description":"Unauthorized"})";
    kv::BotHttpTransport t(http.base());
    EXPECT_FALSE(runServed([&] { return t.sendMessage(QStringLiteral("42"), kToken, QStringLiteral("x")); }));
    EXPECT_EQ(t.lastError(), QStringLiteral("Bot-Nachricht nicht gesendet (sendMessage): HTTP 401 Unauthorized"));

    // A failure whose text would carry the address (and with it the token).
    kv::BotHttpTransport bad(QStringLiteral("http://127.0.0.1:1"));
    EXPECT_FALSE(bad.sendMessage(QStringLiteral("42"), kToken, QStringLiteral("x")));
    EXPECT_FALSE(bad.lastError().isEmpty());
    EXPECT_FALSE(bad.lastError().contains(QStringLiteral("geheimes"))) << bad.lastError().toStdString();
    EXPECT_FALSE(t.sendFile(QStringLiteral("42"), kToken, QStringLiteral("/nicht/da.txt")));
}

TEST(BotTransport, BotInterfaceSendsOnlyWhenActiveAndConfigured)
{
    RecordingHttpServer http;
    kv::IKV_TBot& bot = kv::KV_TBotIntf();
    bot.SetChatID(QStringLiteral("42")).SetToken(kToken).SetActive(true);

    // Chat id, token and the active flag are all set, so only the empty base address stops the
    // send.
    kv::InstallBotTransport(QString());  // no base address: nothing is sent
    EXPECT_FALSE(runServed([&] { return bot.SendMessage(QStringLiteral("a")); }));

    kv::InstallBotTransport(http.base());
    bot.SetActive(false);
    EXPECT_FALSE(runServed([&] { return bot.SendMessage(QStringLiteral("b")); }));
    EXPECT_TRUE(http.requests.isEmpty());

    bot.SetActive(true);
    EXPECT_TRUE(runServed([&] { return bot.SendMessage(QStringLiteral("<i>c</i>")); }));
    ASSERT_EQ(http.requests.size(), 1);
    EXPECT_EQ(formField(http.requests[0], "text"), "<i>c</i>");

    // Resets the global transport and the active flag that this test changed on the shared bot
    // object.
    kv::InstallBotTransport(QString());
    bot.SetActive(false);
}

} // namespace
