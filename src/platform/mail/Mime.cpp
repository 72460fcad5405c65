/*
 * Builds outgoing mail and reads incoming mail with GMime. BuildMessage rejects header values that
 * hold line breaks, then sets addresses, subject, date and message id. The body is a
 * multipart/alternative of a plain-text copy and the HTML, placed inside a multipart/mixed when
 * files are attached, and the message is written with CR LF line ends. ParseMessage turns raw
 * bytes into a ParsedMail with its header fields as text and a flat list of leaf parts, from which
 * the ParsedMail accessors pick texts and attachments. Both entry points initialise GMime once per
 * process, and Ref ties each GObject reference to a scope.
 */
#include "platform/mail/Mime.h"

#include "base/Error.h"
#include "platform/mail/Curl.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QStringDecoder>
#include <QTextDocumentFragment>

// Qt's "signals" macro clashes with a glib field name.
#pragma push_macro("signals")
#undef signals
#include <gmime/gmime.h>
#pragma pop_macro("signals")
#include <mutex>

namespace kv::mail {

namespace {

void initGMime()
{
    static std::once_flag once;
    std::call_once(once, [] { g_mime_init(); });
}

// Owns a GObject reference.
template <typename T>
struct Ref {
    // Holds exactly one reference and drops it at scope end; copying is deleted so it is never
    // dropped twice.
    T* p = nullptr;
    explicit Ref(T* ptr) : p(ptr) {}
    ~Ref() { if (p) g_object_unref(p); }
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    T* operator->() const { return p; }
    // Lets a Ref be passed straight to GMime functions that expect T*.
    operator T*() const { return p; }
};

QByteArray utf8(const QString& s) { return s.toUtf8(); }

void checkHeader(const QString& value, const QString& field)
{
    if (kv::net::HasLineBreak(value))
        throw Error(QStringLiteral("Das Feld \"%1\" enthält einen Zeilenumbruch und wird nicht gesendet.").arg(field));
}

void addMailboxes(GMimeMessage* msg, GMimeAddressType type, const QList<Mailbox>& boxes, const QString& field)
{
    for (const Mailbox& b : boxes) {
        checkHeader(b.name, field);
        checkHeader(b.address, field);
        // An empty display name is passed as null, giving an address without a name.
        g_mime_message_add_mailbox(msg, type, b.name.isEmpty() ? nullptr : utf8(b.name).constData(),
                                   utf8(b.address).constData());
    }
}

GMimePart* textPart(const char* subtype, const QByteArray& content)
{
    GMimePart* part = g_mime_part_new_with_type("text", subtype);
    g_mime_object_set_content_type_parameter(GMIME_OBJECT(part), "charset", "utf-8");
    Ref<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(content.constData(), size_t(content.size())));
    Ref<GMimeDataWrapper> wrapper(g_mime_data_wrapper_new_with_stream(stream, GMIME_CONTENT_ENCODING_DEFAULT));
    g_mime_part_set_content(part, wrapper);
    // Body text is sent quoted-printable, which keeps mostly-ASCII text readable and makes
    // non-ASCII bytes safe for transport.
    g_mime_part_set_content_encoding(part, GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE);
    return part;
}

GMimePart* attachmentPart(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Der Anhang \"%1\" kann nicht gelesen werden.").arg(path));
    const QByteArray bytes = f.readAll();
    // The type is guessed from the file; should either half come out empty, the part falls back to
    // application/octet-stream.
    const QString mimeType = QMimeDatabase().mimeTypeForFile(path).name();
    const QByteArray major = mimeType.section(u'/', 0, 0).toLatin1();
    const QByteArray minor = mimeType.section(u'/', 1).toLatin1();
    GMimePart* part = g_mime_part_new_with_type(major.isEmpty() ? "application" : major.constData(),
                                                minor.isEmpty() ? "octet-stream" : minor.constData());
    g_mime_part_set_filename(part, utf8(QFileInfo(path).fileName()).constData());
    Ref<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(bytes.constData(), size_t(bytes.size())));
    Ref<GMimeDataWrapper> wrapper(g_mime_data_wrapper_new_with_stream(stream, GMIME_CONTENT_ENCODING_DEFAULT));
    g_mime_part_set_content(part, wrapper);
    // Attachments are always base64, whatever their content.
    g_mime_part_set_content_encoding(part, GMIME_CONTENT_ENCODING_BASE64);
    return part;
}

QByteArray toBytes(GMimeObject* object, bool dos)
{
    Ref<GMimeStream> out(g_mime_stream_mem_new());
    // A clone of the default options can be changed without touching the global defaults; it is
    // freed right after writing.
    GMimeFormatOptions* options = g_mime_format_options_clone(nullptr);
    g_mime_format_options_set_newline_format(options, dos ? GMIME_NEWLINE_FORMAT_DOS : GMIME_NEWLINE_FORMAT_UNIX);
    g_mime_object_write_to_stream(object, options, out);
    g_mime_format_options_free(options);
    GByteArray* array = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(out.p));
    // The bytes are copied out before the Ref releases the stream that owns them.
    return QByteArray(reinterpret_cast<const char*>(array->data), qsizetype(array->len));
}

QString fromUtf8(const char* s) { return s ? QString::fromUtf8(s) : QString(); }

QString decodeText(const QByteArray& bytes, const char* charset)
{
    // The declared charset is used when Qt knows it. Otherwise strict UTF-8 is tried, and on any
    // invalid sequence Latin-1, which maps every byte. So byte 0xE4 with no charset becomes "ä".
    if (charset) {
        QStringDecoder decoder(charset);
        if (decoder.isValid())
            return decoder.decode(bytes);
    }
    QStringDecoder utf(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString s = utf.decode(bytes);
    return utf.hasError() ? QString::fromLatin1(bytes) : s;
}

void collectPart(GMimeObject*, GMimeObject* object, gpointer data)
{
    auto* parts = static_cast<QList<MailPart>*>(data);
    // The foreach walk also visits nested multiparts; only leaf parts are kept, which makes the
    // list flat.
    if (!GMIME_IS_PART(object))
        return;
    GMimePart* part = GMIME_PART(object);
    GMimeContentType* type = g_mime_object_get_content_type(object);
    MailPart out;
    out.mimeType = QStringLiteral("%1/%2").arg(fromUtf8(g_mime_content_type_get_media_type(type)),
                                                  fromUtf8(g_mime_content_type_get_media_subtype(type))).toLower();
    out.fileName = fromUtf8(g_mime_part_get_filename(part));
    if (GMimeDataWrapper* wrapper = g_mime_part_get_content(part)) {
        Ref<GMimeStream> stream(g_mime_stream_mem_new());
        // Writing the data wrapper decodes the transfer encoding, so data holds the decoded bytes.
        g_mime_data_wrapper_write_to_stream(wrapper, stream);
        GByteArray* array = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(stream.p));
        out.data = QByteArray(reinterpret_cast<const char*>(array->data), qsizetype(array->len));
    }
    // Only unnamed text parts get decoded text; a text part with a file name keeps just its bytes.
    if (out.fileName.isEmpty() && out.mimeType.startsWith(u"text/"))
        out.text = decodeText(out.data, g_mime_content_type_get_parameter(type, "charset"));
    parts->append(out);
}

} // namespace

QByteArray BuildMessage(const OutgoingMail& mail)
{
    initGMime();
    checkHeader(mail.subject, QStringLiteral("Betreff"));
    // File paths are checked too, since each file name goes into a header of its part.
    for (const QString& path : mail.attachments)
        checkHeader(path, QStringLiteral("Anhang"));

    Ref<GMimeMessage> msg(g_mime_message_new(TRUE));
    addMailboxes(msg, GMIME_ADDRESS_TYPE_FROM, {mail.from}, QStringLiteral("Absender"));
    addMailboxes(msg, GMIME_ADDRESS_TYPE_TO, mail.to, QStringLiteral("Empfänger"));
    addMailboxes(msg, GMIME_ADDRESS_TYPE_CC, mail.cc, QStringLiteral("Kopie"));
    addMailboxes(msg, GMIME_ADDRESS_TYPE_REPLY_TO, mail.replyTo, QStringLiteral("Antwortadresse"));
    g_mime_message_set_subject(msg, utf8(mail.subject).constData(), "utf-8");
    GDateTime* now = g_date_time_new_now_local();
    g_mime_message_set_date(msg, now);
    g_date_time_unref(now);
    const QByteArray domain = mail.from.address.section(u'@', 1).toUtf8();
    char* id = g_mime_utils_generate_message_id(domain.isEmpty() ? "localhost" : domain.constData());
    g_mime_message_set_message_id(msg, id);
    g_free(id);

    // The plain-text alternative is derived from the HTML by Qt's HTML parser.
    const QString plain = QTextDocumentFragment::fromHtml(mail.html).toPlainText();
    Ref<GMimeMultipart> alternative(g_mime_multipart_new_with_subtype("alternative"));
    {
        Ref<GMimePart> textPlain(textPart("plain", plain.toUtf8()));
        Ref<GMimePart> textHtml(textPart("html", mail.html.toUtf8()));
        // Releasing textPlain and textHtml at the end of this block relies on the multipart
        // holding its own references.
        g_mime_multipart_add(alternative, GMIME_OBJECT(textPlain.p));
        g_mime_multipart_add(alternative, GMIME_OBJECT(textHtml.p));
    }
    // Without attachments the alternative is the whole body; with them it becomes the first child
    // of a multipart/mixed, followed by one part per file in list order.
    if (mail.attachments.isEmpty()) {
        g_mime_message_set_mime_part(msg, GMIME_OBJECT(alternative.p));
    } else {
        Ref<GMimeMultipart> mixed(g_mime_multipart_new_with_subtype("mixed"));
        g_mime_multipart_add(mixed, GMIME_OBJECT(alternative.p));
        for (const QString& path : mail.attachments) {
            Ref<GMimePart> att(attachmentPart(path));
            g_mime_multipart_add(mixed, GMIME_OBJECT(att.p));
        }
        g_mime_message_set_mime_part(msg, GMIME_OBJECT(mixed.p));
    }
    // Written with CR LF line ends, as mail transport expects.
    return toBytes(GMIME_OBJECT(msg.p), true);
}

QList<MailPart> ParsedMail::attachments() const
{
    QList<MailPart> out;
    // Copies of the attachment parts, in message order.
    for (const MailPart& p : parts)
        if (p.isAttachment())
            out << p;
    return out;
}

const MailPart* ParsedMail::attachment(const QString& fileName) const
{
    // First match in part order, with the name compared without regard to case. The pointer points
    // into parts and is only valid while this ParsedMail is unchanged.
    for (const MailPart& p : parts)
        if (p.isAttachment() && p.fileName.compare(fileName, Qt::CaseInsensitive) == 0)
            return &p;
    return nullptr;
}

QString ParsedMail::plainText() const
{
    // The first non-attachment text/plain part; empty when there is none.
    for (const MailPart& p : parts)
        if (!p.isAttachment() && p.mimeType == u"text/plain")
            return p.text;
    return {};
}

QString ParsedMail::htmlText() const
{
    for (const MailPart& p : parts)
        if (!p.isAttachment() && p.mimeType == u"text/html")
            return p.text;
    return {};
}

ParsedMail ParseMessage(const QByteArray& raw)
{
    initGMime();
    Ref<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(raw.constData(), size_t(raw.size())));
    Ref<GMimeParser> parser(g_mime_parser_new_with_stream(stream));
    Ref<GMimeMessage> msg(g_mime_parser_construct_message(parser, nullptr));
    // Fails when parsing gives no message or a message with no body.
    if (!msg.p || !g_mime_message_get_mime_part(msg))
        throw Error(QStringLiteral("Die Nachricht kann nicht gelesen werden (kein gültiges E-Mail-Format)."));

    ParsedMail out;
    out.subject = fromUtf8(g_mime_message_get_subject(msg));
    InternetAddressList* from = g_mime_message_get_from(msg);
    if (from) {
        char* s = internet_address_list_to_string(from, nullptr, FALSE);
        out.from = fromUtf8(s);
        g_free(s);
        // Only the first sender that is a single mailbox gives fromAddress; a group leaves it
        // empty.
        if (internet_address_list_length(from) > 0) {
            InternetAddress* first = internet_address_list_get_address(from, 0);
            if (INTERNET_ADDRESS_IS_MAILBOX(first))
                out.fromAddress = fromUtf8(internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(first)));
        }
    }
    if (InternetAddressList* to = g_mime_message_get_to(msg)) {
        char* s = internet_address_list_to_string(to, nullptr, FALSE);
        out.to = fromUtf8(s);
        g_free(s);
    }
    out.messageId = fromUtf8(g_mime_message_get_message_id(msg));
    // The raw Date header text, not parsed into a date.
    out.date = fromUtf8(g_mime_object_get_header(GMIME_OBJECT(msg.p), "Date"));
    GMimeObject* body = g_mime_message_get_mime_part(msg);
    // A single-part body is collected directly, so parts then holds that one entry.
    if (GMIME_IS_MULTIPART(body))
        g_mime_multipart_foreach(GMIME_MULTIPART(body), collectPart, &out.parts);
    else
        collectPart(nullptr, body, &out.parts);
    return out;
}

} // namespace kv::mail
