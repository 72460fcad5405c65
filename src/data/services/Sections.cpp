#include "data/services/Sections.h"

#include <QStringList>

namespace kv {

namespace {

const QChar kNbsp(0xA0);

bool IsHeader(const QString& line)
{
    return line.startsWith(u'[') || line == QString(kNbsp);
}

bool HeaderKeeps(const QString& header, const QString& reader)
{
    if (header.startsWith(QLatin1String("[]")))
        return true;
    const int close = header.indexOf(u']');
    // A lone 0xA0 (or a header never closed) names nobody.
    if (close < 0 || reader.isEmpty())
        return false;
    return header.left(close).toUpper().contains(reader.toUpper());
}

} // namespace

QString FilterSections(const QString& text, const QString& reader)
{
    QString normalized = text;
    normalized.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n');
    QStringList lines = normalized.split(u'\n');
    // A final line break ends the last line; it does not start an empty one.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();

    QString result;
    bool keep = true;
    for (const QString& line : lines) {
        if (IsHeader(line)) {
            keep = HeaderKeeps(line, reader);
            continue;
        }
        if (keep)
            result += line + QLatin1String("\r\n");
    }
    return result;
}

} // namespace kv
