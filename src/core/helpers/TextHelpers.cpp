/*
 * Free text helpers with no shared state. ValueOfName scans lines for a case-insensitive "name="
 * prefix. PadLeft and FitRight grow a text with a fill string. XmlTagValue reads order documents
 * by plain case-insensitive string search rather than a real XML parser: for each comma-separated
 * path item it narrows a list of texts to element contents. The anonymous helpers FindOpen and
 * NextElement find whole tags and keep a depth count, so an element nested inside another of the
 * same name does not end the outer one early.
 */
#include "core/helpers/TextHelpers.h"


#include "core/helpers/Format.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace kv {

QString ValueOfName(const QStringList& lines, const QString& name)
{
    // The key includes "=", so the name "Port" does not match a line "PortNr=5". For example,
    // "port= 25 " yields "25".
    const QString key = name + u'=';
    for (const QString& line : lines)
        if (line.startsWith(key, Qt::CaseInsensitive))
            return line.mid(key.size(), 255).trimmed();
    return {};
}

QString ValueOfName(const QString& text, const QString& name)
{
    // CR-LF, LF and lone CR all count as line breaks, so files from any platform split into the
    // same lines.
    return ValueOfName(text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r"))), name);
}

bool IsDigits(const QString& text)
{
    // A whitespace-only text is false here. A text with any space, such as "12 ", fails in the
    // loop below, and only ASCII 0-9 count as digits.
    if (text.trimmed().isEmpty())
        return false;
    for (const QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

QString FloatToSqlText(double value)
{
    return FormatFloat(QStringLiteral("0.00"), value, FormatSettings::Invariant());
}

QString PadLeft(const QString& text, const QString& fill, int length)
{
    QString out = text;
    // With an empty fill the loop below could never grow the text and would not end.
    if (fill.isEmpty())
        return out; // nothing could ever reach the length
    // A multi-character fill can overshoot the length: PadLeft("7", "ab", 4) goes "ab7" (3
    // characters), then "abab7" (5).
    while (out.size() < length)
        out.prepend(fill);
    return out;
}

QString FitRight(const QString& text, const QString& fill, int length)
{
    if (length <= 0)
        return {};
    // The same overshoot applies here: FitRight("x", "ab", 4) gives "xabab".
    QString out = text.left(length);
    if (fill.isEmpty())
        return out;
    while (out.size() < length)
        out += fill;
    return out;
}

bool FolderExists(const QString& path)
{
    QString p = path;
    // Trailing slashes and backslashes are removed, but at least one character is always kept, so
    // "data//" becomes "data" and "/" stays "/".
    while (p.size() > 1 && (p.endsWith(u'/') || p.endsWith(u'\\')))
        p.chop(1);
    if (p.isEmpty())
        return false;
    return QFileInfo(p).isDir();
}

bool InCommaList(const QString& text, const QString& commaList)
{
    // Entries are not trimmed, so in "a, b" the entry is " b" and does not match "b". An empty
    // text matches an empty entry, as in "a,,b" or in an empty list.
    const QStringList entries = commaList.split(u',');
    for (const QString& entry : entries)
        if (entry.compare(text, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

namespace {

// Past the end of the text counts as no name end, so a tag cut off at the end of the text is not
// found.
bool IsNameEnd(const QString& xml, int pos)
{
    if (pos >= xml.size())
        return false;
    const QChar c = xml[pos];
    return c == u'>' || c == u'/' || c.isSpace();
}

// The next opening tag "<name" (followed by the end of the name) from `from`, or -1.
int FindOpen(const QString& xml, const QString& name, int from)
{
    const QString open = u'<' + name;
    // Each candidate must be followed by a name end, so searching for ORDER skips "<ORDERS".
    for (int pos = xml.indexOf(open, from, Qt::CaseInsensitive); pos >= 0;
         pos = xml.indexOf(open, pos + 1, Qt::CaseInsensitive))
        if (IsNameEnd(xml, pos + open.size()))
            return pos;
    return -1;
}

// The first element whose opening text is "<" + head from `from`; its content and the
// position after its end. Elements of the same name inside it are skipped as a whole.
bool NextElement(const QString& xml, const QString& name, const QString& head, int from,
                 QString& content, int& end)
{
    const QString open = u'<' + head;
    int start = xml.indexOf(open, from, Qt::CaseInsensitive);
    // The name-end check is made only when the head is the bare name; a head with attribute text
    // such as PARTY_ID type="buyer already runs past the name.
    while (start >= 0 && head == name && !IsNameEnd(xml, start + open.size()))
        start = xml.indexOf(open, start + 1, Qt::CaseInsensitive);
    if (start < 0)
        return false;
    const int tagEnd = xml.indexOf(u'>', start + open.size());
    if (tagEnd < 0)
        return false;
    // A self-closing element like "<X/>" gives empty content, and its end lies just after ">".
    if (xml[tagEnd - 1] == u'/') {
        content.clear();
        end = tagEnd + 1;
        return true;
    }
    const int contentStart = tagEnd + 1;
    const QString close = QStringLiteral("</") + name;
    // Tracing "<A><A>x</A>y</A>": the inner "<A>" comes before the first close, so depth becomes
    // 2. The first "</A" lowers it to 1 and the next one to 0, which gives the content
    // "<A>x</A>y".
    int depth = 1;
    int pos = contentStart;
    while (true) {
        int nextClose = xml.indexOf(close, pos, Qt::CaseInsensitive);
        // Closing tags of longer names such as "</ORDERS" are skipped.
        while (nextClose >= 0 && !IsNameEnd(xml, nextClose + close.size()))
            nextClose = xml.indexOf(close, nextClose + 1, Qt::CaseInsensitive);
        if (nextClose < 0)
            return false;
        const int nextOpen = FindOpen(xml, name, pos);
        if (nextOpen >= 0 && nextOpen < nextClose) {
            const int innerEnd = xml.indexOf(u'>', nextOpen);
            if (innerEnd < 0)
                return false;
            if (xml[innerEnd - 1] != u'/')
                ++depth;
            pos = innerEnd + 1;
            continue;
        }
        if (--depth == 0) {
            content = xml.mid(contentStart, nextClose - contentStart);
            const int closeEnd = xml.indexOf(u'>', nextClose);
            // A closing name without a following ">" makes the end the end of the text.
            end = closeEnd < 0 ? xml.size() : closeEnd + 1;
            return true;
        }
        pos = nextClose + close.size();
    }
}

} // namespace

QString XmlTagValue(const QString& xml, const QString& path)
{
    // Holds the texts to search at the current path level, starting with the whole document.
    QStringList current{xml};
    const QStringList items = path.split(u',');
    for (QString item : items) {
        item = item.trimmed();
        const bool all = item.endsWith(u'*');
        if (all)
            item.chop(1);
        // The name is the text before the first blank; the whole item, blank and attribute text
        // included, is the literal head that is searched for.
        const int blank = item.indexOf(u' ');
        const QString name = blank < 0 ? item : item.left(blank);
        if (name.isEmpty())
            return {};
        QStringList next;
        // After a "*" item, each collected content is searched on its own, so the later names
        // apply to every match.
        for (const QString& text : std::as_const(current)) {
            QString content;
            int end = 0;
            int from = 0;
            while (NextElement(text, name, item, from, content, end)) {
                next << content;
                if (!all)
                    break;
                // The next search starts after the whole element, so same-named elements nested
                // inside it are never collected on their own.
                from = end;
            }
        }
        // A level that matches nothing ends the walk with an empty result.
        if (next.isEmpty())
            return {};
        current = next;
    }
    // Only "&amp;" is decoded; other entities such as "&lt;" stay as written.
    return current.join(u'\n').replace(QStringLiteral("&amp;"), QStringLiteral("&"), Qt::CaseInsensitive);
}

QString XmlEscapeAmp(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        // An existing "&amp;" (any case) is kept, so "A & B &amp; C" becomes "A &amp; B &amp; C".
        if (text[i] == u'&' && !QStringView(text).mid(i).startsWith(u"&amp;", Qt::CaseInsensitive))
            out += QStringLiteral("&amp;");
        else
            out += text[i];
    }
    return out;
}


} // namespace kv
