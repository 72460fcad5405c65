/*
 * Parses and writes the profile text, in which each "[Caption]" header is followed by its lines,
 * separated by CRLF. It also edits single category lines. A text written by SaveToText reads back
 * through LoadFromText to the same captions and lines; FixedLayout is never stored.
 */
#include "data/profiles/Profiles.h"

namespace kv {

TOBK_ProfileItem& TOBK_Profiles::Add(const QString& caption)
{
    // The returned reference points into the vector, so any later Add or Insert can invalidate it.
    m_items.emplace_back();
    m_items.back().Caption = caption;
    return m_items.back();
}

void TOBK_Profiles::Insert(int index, const TOBK_ProfileItem& item)
{
    // Out-of-range positions are clamped: -3 inserts first and Count() + 5 appends.
    index = std::clamp(index, 0, Count());
    m_items.insert(m_items.begin() + index, item);
}

void TOBK_Profiles::Delete(int index)
{
    if (index >= 0 && index < Count())
        m_items.erase(m_items.begin() + index);
}

void TOBK_Profiles::LoadFromText(const QString& text, int index, bool append)
{
    if (!append)
        m_items.clear();
    QString normalised = text;
    // CRLF and lone CR both become LF first, so texts with either line ending split the same way.
    normalised.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList lines = normalised.split(QLatin1Char('\n'));
    int position = -1;     // position of the current profile in the text
    bool taking = false;   // current profile is being read
    for (const QString& line : lines) {
        if (line.startsWith(QLatin1Char('['))) {
            ++position;
            // With index 1 only the profile under the second header is read; the next header
            // switches taking off again.
            taking = index < 0 || position == index;
            if (taking) {
                // The caption is everything between the first and the last character.
                Add(line.size() >= 2 ? line.mid(1, line.size() - 2) : QString());
            }
            continue;
        }
        if (position < 0 || !taking)
            continue;
        // A trailing line break of the stored text is no line of its own.
        if (line.isEmpty() && &line == &lines.last())
            continue;
        m_items.back().Lines.append(line);
    }
}

QString TOBK_Profiles::SaveToText(int index) const
{
    QStringList out;
    for (int i = 0; i < Count(); ++i) {
        if (index >= 0 && i != index)
            continue;
        out << QLatin1Char('[') + m_items[size_t(i)].Caption + QLatin1Char(']');
        out << m_items[size_t(i)].Lines;
    }
    if (out.isEmpty())
        return {};
    // Every line ends in CRLF, the last one included.
    return out.join(QLatin1String("\r\n")) + QLatin1String("\r\n");
}

namespace profileline {

QString Name(const QString& line)
{
    const int eq = line.indexOf(QLatin1Char('='));
    return (eq < 0 ? line : line.left(eq)).trimmed();
}

QString Value(const QString& line)
{
    const int eq = line.indexOf(QLatin1Char('='));
    return eq < 0 ? QString() : line.mid(eq + 1).trimmed();
}

QStringList Ids(const QString& line)
{
    QStringList ids;
    // "Verkauf=|001|002" gives the value "|001|002", which splits into "", "001" and "002"; the
    // empty first part is dropped.
    const QStringList parts = Value(line).split(QLatin1Char('|'));
    for (const QString& part : parts) {
        const QString id = part.trimmed();
        if (!id.isEmpty())
            ids << id;
    }
    return ids;
}

bool Contains(const QString& line, const QString& id)
{
    return Ids(line).contains(id);
}

QString Make(const QString& name, const QStringList& ids)
{
    QString line = name + QLatin1Char('=');
    for (const QString& id : ids)
        line += QLatin1Char('|') + id;
    return line;
}

QString AppendId(const QString& line, const QString& id)
{
    // The ID is appended even when the line already holds it.
    return line + QLatin1Char('|') + id;
}

QString RemoveId(const QString& line, const QString& id)
{
    // Whole IDs only: removing "001" must not touch "001.017.".
    QStringList ids = Ids(line);
    const int at = ids.indexOf(id);
    if (at < 0)
        return line;
    ids.removeAt(at);
    // The name part is kept as it stood before "=", untrimmed, and a line with no "=" gets an
    // empty name. For example, "Verkauf=|001|002" without "001" gives "Verkauf=|002".
    return Make(line.left(std::max<qsizetype>(line.indexOf(QLatin1Char('=')), 0)), ids);
}

QString MoveId(const QString& line, const QString& id, const QString& beforeId)
{
    QStringList ids = Ids(line);
    const int from = ids.indexOf(id);
    if (from < 0 || id == beforeId)
        return line;
    ids.removeAt(from);
    // The position is looked up after the removal, in the shortened list. For example, with IDs
    // 001, 002 and 003, moving 003 before 001 gives "|003|001|002".
    const int to = beforeId.isEmpty() ? -1 : int(ids.indexOf(beforeId));
    if (to < 0)
        ids.append(id);
    else
        ids.insert(to, id);
    return Make(line.left(std::max<qsizetype>(line.indexOf(QLatin1Char('=')), 0)), ids);
}

QString Rename(const QString& line, const QString& name)
{
    const int eq = line.indexOf(QLatin1Char('='));
    // "Alt=|001" renamed to "Neu" gives "Neu=|001"; a line without "=" becomes just "Neu=".
    return name + (eq < 0 ? QStringLiteral("=") : line.mid(eq));
}

} // namespace profileline

} // namespace kv
