#include "base/Error.h"
#include "peers/PeerProcess.h"
#include "platform/mail/Mime.h"
#include "platform/mail/Pop3.h"
#include "support/TempDir.h"

#include <QDir>
#include <QDirIterator>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

const QString kPassword = QStringLiteral("Pop3:Geheim!");

// An order mail as a customer's system sends it: Latin-1 text in quoted-printable,
// an order file in base64 with an RFC 2231 encoded German name, and a line that
// starts with a dot (dot-stuffed on the wire).
const QByteArray kOrderMail =
    "From: =?ISO-8859-1?Q?Eink=E4ufer?= <einkauf@kunde.example>\r\n"
    "To: auftrag@kordavent.example\r\n"
    "Subject: =?ISO-8859-1?Q?Bestellung_M=FCller_4711?=\r\n"
    "Message-ID: <4711@kunde.example>\r\n"
    "Date: Mon, 7 Dec 2026 10:15:00 +0100\r\n"
    "MIME-Version: 1.0\r\n"
    "Content-Type: multipart/mixed; boundary=\"XYZ\"\r\n"
    "\r\n"
    "--XYZ\r\n"
    "Content-Type: text/plain; charset=ISO-8859-1\r\n"
    "Content-Transfer-Encoding: quoted-printable\r\n"
    "\r\n"
    "Gr=FC=DFe aus M=FCnchen\r\n"
    "..Punktzeile\r\n"
    "--XYZ\r\n"
    "Content-Type: application/octet-stream\r\n"
    "Content-Transfer-Encoding: base64\r\n"
    "Content-Disposition: attachment; filename*=ISO-8859-1''Bestellung%20M%FCller.xml\r\n"
    "\r\n"
    "PD94bWwgdmVyc2lvbj0iMS4wIj8+AAH/\r\n"
    "--XYZ--\r\n";

class Pop3Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(geteuid(), 0u) << "dovecot is started as root and drops to nobody";
        QDir(work.path()).mkpath(QStringLiteral("messages"));
        work.write(QStringLiteral("messages/1.eml"), kOrderMail);
        kv::mail::OutgoingMail m;
        m.from = {QStringLiteral("Kordavent"), QStringLiteral("versand@kordavent.example")};
        m.to = {{QString(), QStringLiteral("auftrag@kordavent.example")}};
        m.subject = QStringLiteral("Lieferschein Nr. 12 – Übersicht");
        m.html = QStringLiteral("<p>Anbei der <b>Lieferschein</b>.</p>");
        QByteArray pdf("%PDF-1.4\n");
        for (int i = 0; i < 5000; ++i)
            pdf.append(char(i % 256));
        pdfBytes = pdf;
        m.attachments = {files.write(QStringLiteral("LS 12 Größe.pdf"), pdf)};
        built = kv::mail::BuildMessage(m);
        work.write(QStringLiteral("messages/2.eml"), built);
        work.write(QStringLiteral("messages/3.eml"), "From: x@y.example\r\nSubject: drei\r\n\r\nnur Text\r\n");

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KV_PEER_PASSWORD"), kPassword);
        const int port = kvtest::FreePort();
        ASSERT_TRUE(server.start(QStringLiteral("/usr/bin/python3"),
                                 {kvtest::PeerScript(QStringLiteral("pop3_peer.py")), QString::number(port), work.path(),
                                  QStringLiteral("auftrag")},
                                 port, env))
            << server.errorText().toStdString();
    }

    kv::mail::Pop3Account account(const QString& password = kPassword) const
    {
        return {QStringLiteral("127.0.0.1"), server.port(), QStringLiteral("auftrag"), password, false, 10};
    }

    int mailboxFiles() const
    {
        int n = 0;
        QDirIterator it(work.path() + QStringLiteral("home/auftrag/Maildir"), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString f = it.next();
            if (f.contains(QStringLiteral("/new/")) || f.contains(QStringLiteral("/cur/")))
                ++n;
        }
        return n;
    }

    kvtest::TempDir work;
    kvtest::TempDir files;
    kvtest::PeerProcess server;
    QByteArray built;
    QByteArray pdfBytes;
};

TEST_F(Pop3Test, ListRetrieveParseAndDelete)
{
    kv::mail::Pop3Client pop(account());
    const QList<kv::mail::Pop3Entry> entries = pop.list();
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries[0].number, 1);
    EXPECT_EQ(entries[0].size, kOrderMail.size());
    EXPECT_EQ(entries[1].size, built.size());
    for (const auto& e : entries)
        EXPECT_EQ(e.uid.size(), 16) << e.uid.toStdString();
    EXPECT_NE(entries[0].uid, entries[1].uid);

    // Byte for byte, dot-stuffing undone.
    const QByteArray raw1 = pop.retrieve(1);
    EXPECT_EQ(raw1, kOrderMail);

    const kv::mail::ParsedMail order = kv::mail::ParseMessage(raw1);
    EXPECT_EQ(order.subject, QStringLiteral("Bestellung Müller 4711"));
    EXPECT_EQ(order.fromAddress, QStringLiteral("einkauf@kunde.example"));
    EXPECT_EQ(order.from, QStringLiteral("Einkäufer <einkauf@kunde.example>"));
    EXPECT_EQ(order.messageId, QStringLiteral("4711@kunde.example"));
    EXPECT_EQ(order.plainText(), QStringLiteral("Grüße aus München\r\n..Punktzeile"));
    const auto att = order.attachments();
    ASSERT_EQ(att.size(), 1);
    EXPECT_EQ(att[0].fileName, QStringLiteral("Bestellung Müller.xml"));
    EXPECT_EQ(att[0].data, QByteArray::fromBase64("PD94bWwgdmVyc2lvbj0iMS4wIj8+AAH/"));
    ASSERT_NE(order.attachment(QStringLiteral("bestellung müller.XML")), nullptr);
    EXPECT_EQ(order.attachment(QStringLiteral("bestellung müller.XML"))->data, att[0].data);
    EXPECT_EQ(order.attachment(QStringLiteral("Bestellung.xml")), nullptr);

    const kv::mail::ParsedMail ls = kv::mail::ParseMessage(pop.retrieve(2));
    EXPECT_EQ(ls.subject, QStringLiteral("Lieferschein Nr. 12 – Übersicht"));
    EXPECT_EQ(ls.htmlText(), QStringLiteral("<p>Anbei der <b>Lieferschein</b>.</p>"));
    EXPECT_EQ(ls.plainText(), QStringLiteral("Anbei der Lieferschein."));
    ASSERT_EQ(ls.attachments().size(), 1);
    EXPECT_EQ(ls.attachments()[0].fileName, QStringLiteral("LS 12 Größe.pdf"));
    EXPECT_EQ(ls.attachments()[0].mimeType, QStringLiteral("application/pdf"));
    EXPECT_EQ(ls.attachments()[0].data, pdfBytes);

    EXPECT_EQ(kv::mail::ParseMessage(pop.retrieve(3)).plainText(), QStringLiteral("nur Text\r\n"));

    pop.remove(2);
    // POP3 deletes at the end of the session only.
    EXPECT_EQ(mailboxFiles(), 3);
    pop.quit();
    EXPECT_EQ(mailboxFiles(), 2);

    kv::mail::Pop3Client again(account());
    const auto left = again.list();
    ASSERT_EQ(left.size(), 2);
    EXPECT_EQ(left[0].uid, entries[0].uid);
    EXPECT_EQ(left[1].uid, entries[2].uid);
    EXPECT_THROW(again.retrieve(3), kv::Error);
}

TEST_F(Pop3Test, WrongPasswordGivesGermanErrorWithoutPassword)
{
    kv::mail::Pop3Client pop(account(QStringLiteral("falsch#123")));
    try {
        pop.list();
        FAIL() << "listed";
    } catch (const kv::Error& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Anmeldung am POP3-Server 127.0.0.1 als \"auftrag\" fehlgeschlagen.")))
            << e.message().toStdString();
        EXPECT_FALSE(e.message().contains(QStringLiteral("falsch#123")));
    }
    EXPECT_EQ(mailboxFiles(), 3);
}

TEST(MimeParse, NoMessageIsAnError)
{
    EXPECT_THROW(kv::mail::ParseMessage(QByteArray()), kv::Error);
}

} // namespace
