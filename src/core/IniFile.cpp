/*
 * Reads and writes INI-style text files line by line. Every read loads the whole file anew,
 * decodes it into lines and finds the section by scanning the headers. The decoded lines are
 * cached behind a mutex and reused while the file's bytes stay unchanged. Every write loads the
 * lines, changes them in memory, and replaces the file through QSaveFile. Section and key names
 * compare without case, and when a name occurs twice the first one wins.
 */
#include "core/IniFile.h"

#include "base/Error.h"
#include "core/PrivateFiles.h"

#include <QFile>
#include <QMutex>
#include <QSaveFile>
#include <QStringDecoder>
#include <QDir>
#include <QFileInfo>

namespace kv {

namespace {

// Views, not copies: the layout hooks look sections up on every open and close of a list,
// and a user's file holds hundreds of lines.
QStringView sectionView(const QString& line)
{
    // Example: "  [ Info ] " gives "Info"; a line that is not a header gives an empty view.
    const QStringView t = QStringView(line).trimmed();
    if (t.size() >= 2 && t.front() == u'[' && t.back() == u']')
        return t.mid(1, t.size() - 2).trimmed();
    return {};
}

QString sectionName(const QString& line) { return sectionView(line).toString(); }

bool isSection(const QString& line)
{
    const QStringView t = QStringView(line).trimmed();
    return t.size() >= 2 && t.front() == u'[' && t.back() == u']';
}

bool isComment(const QString& line)
{
    const QStringView t = QStringView(line).trimmed();
    return t.isEmpty() || t.front() == u';' || t.front() == u'#';
}

// Splits "key=value" at the first '='; false for lines without one.
bool splitKey(const QString& line, QString& key, QString& value)
{
    // A line starting with ';' or '#' is a comment even when it holds '=', and a header such as
    // "[a=b]" is not a key.
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0 || isComment(line) || isSection(line))
        return false;
    key = line.left(eq).trimmed();
    // Example: Name = "Kunde A" gives key Name and, after the quote step below, value Kunde A.
    value = line.mid(eq + 1).trimmed();
    // The profile functions drop one pair of enclosing quotes.
    if (value.size() >= 2 && ((value.startsWith(u'"') && value.endsWith(u'"'))
                              || (value.startsWith(u'\'') && value.endsWith(u'\''))))
        value = value.mid(1, value.size() - 2);
    return true;
}

// Range [begin, end) of a section's body lines; begin = -1 when absent.
std::pair<int, int> findSection(const QStringList& lines, const QString& section)
{
    // Example: for "[A]","x=1","[B]","y=2", section "b" gives {3, 4} and "A" gives {1, 2}; the
    // scan stops at the header after the first match, so a repeated section is never reached.
    int begin = -1;
    for (int i = 0; i < lines.size(); ++i) {
        if (!isSection(lines[i]))
            continue;
        if (begin >= 0)
            return {begin, i};
        if (sectionView(lines[i]).compare(section, Qt::CaseInsensitive) == 0)
            begin = i + 1;
    }
    return {begin, int(lines.size())};
}

// Sets the keys in the lines as single writes one after the other would: an existing key
// keeps its line, a new one follows the section's last key, a new section goes to the end.
void setKeys(QStringList& lines, const QString& section, const QList<std::pair<QString, QString>>& values)
{
    for (const auto& [key, value] : values) {
        // The section is looked up again for each key because an earlier insert shifts the lines
        // after it.
        const auto [begin, end] = findSection(lines, section);
        const QString line = key + u'=' + value;
        if (begin < 0) {
            // A new section is preceded by one blank line, unless the file is empty or already
            // ends in a blank line.
            if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
                lines << QString();
            lines << u'[' + section + u']' << line;
            continue;
        }
        QString k, v;
        // Starting right after the header puts the first key of an empty section directly under
        // it. Otherwise a new key goes after the last key line, leaving trailing comments below:
        // "[A]","x=1","; c" plus y=2 gives "[A]","x=1","y=2","; c".
        int insertAt = begin;
        bool done = false;
        for (int i = begin; i < end; ++i) {
            if (splitKey(lines[i], k, v)) {
                if (k.compare(key, Qt::CaseInsensitive) == 0) {
                    lines[i] = line;
                    done = true;
                    break;
                }
                insertAt = i + 1;
            }
        }
        if (!done)
            lines.insert(insertAt, line);
    }
}

} // namespace

struct IniFile::Parsed {
    QMutex mutex;
    QByteArray raw;
    QStringList lines;
};

IniFile::IniFile(QString path, Access access)
    : m_path(std::move(path)), m_access(access), m_parsed(std::make_shared<Parsed>())
{
}

bool IniFile::exists() const { return QFileInfo::exists(m_path); }

QStringList IniFile::loadLines() const
{
    QFile f(m_path);
    // A missing or unreadable file reads as no lines, so reads return their defaults and writes
    // start from an empty file.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray raw = f.readAll();
    {
        QMutexLocker lock(&m_parsed->mutex);
        // The cache is reused only for byte-identical content, so any change written by another
        // process or another IniFile object is picked up.
        if (!m_parsed->raw.isNull() && raw == m_parsed->raw)
            return m_parsed->lines;
    }
    // Files written on Windows are ANSI; ours are UTF-8. Take UTF-8 when it decodes cleanly.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(raw);
    if (utf8.hasError())
        text = QString::fromLatin1(raw);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QStringList lines = text.split(u'\n');
    // Without this, the newline that saveLines writes after the last line would show up as an
    // extra empty line and grow the file on every save.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    QMutexLocker lock(&m_parsed->mutex);
    m_parsed->raw = raw;
    m_parsed->lines = lines;
    return lines;
}

void IniFile::saveLines(const QStringList& lines)
{
    const QFileInfo fi(m_path);
    // The parent folder is created first so that the first write into a new per-user folder
    // succeeds.
    QDir().mkpath(fi.absolutePath());
    QSaveFile f(m_path);
    if (!f.open(QIODevice::WriteOnly))
        throw Error(QStringLiteral("Die Datei %1 kann nicht geschrieben werden.").arg(m_path));
    QByteArray out;
    for (const QString& l : lines) {
        out += l.toUtf8();
        out += '\n';
    }
    f.write(out);
    // Set on the temporary file, so the file is never readable by others under its own name.
    if (m_access == Access::Private && !f.setPermissions(kPrivateFile))
        f.cancelWriting();
    // After cancelWriting, commit fails, so the old file stays untouched and this Error is thrown.
    if (!f.commit())
        throw Error(QStringLiteral("Die Datei %1 kann nicht geschrieben werden.").arg(m_path));
}

QString IniFile::readString(const QString& section, const QString& key, const QString& def) const
{
    const QStringList lines = loadLines();
    const auto [begin, end] = findSection(lines, section);
    if (begin < 0)
        return def;
    QString k, v;
    for (int i = begin; i < end; ++i)
        if (splitKey(lines[i], k, v) && k.compare(key, Qt::CaseInsensitive) == 0)
            return v;
    return def;
}

int IniFile::readInteger(const QString& section, const QString& key, int def) const
{
    bool ok = false;
    // A missing key, or text that is not a base-10 integer such as "abc" or "0x10", yields def.
    const int v = readString(section, key).toInt(&ok);
    return ok ? v : def;
}

bool IniFile::readBool(const QString& section, const QString& key, bool def) const
{
    // Any non-zero number is true; "true" is not an integer and gives def.
    return readInteger(section, key, def ? 1 : 0) != 0;
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value)
{
    QStringList lines = loadLines();
    // This always rewrites the file, even when the value is unchanged.
    setKeys(lines, section, {{key, value}});
    saveLines(lines);
}

void IniFile::writeStrings(const QString& section, const QList<std::pair<QString, QString>>& values)
{
    const QStringList before = loadLines();
    QStringList lines = before;
    setKeys(lines, section, values);
    // All keys take one load and at most one save; the file is created even when nothing changes.
    if (lines != before || !exists())
        saveLines(lines);
}

void IniFile::writeInteger(const QString& section, const QString& key, int value)
{
    writeString(section, key, QString::number(value));
}

bool IniFile::sectionExists(const QString& section) const
{
    return findSection(loadLines(), section).first >= 0;
}

bool IniFile::valueExists(const QString& section, const QString& key) const
{
    return keys(section).contains(key, Qt::CaseInsensitive);
}

QStringList IniFile::sections() const
{
    QStringList out;
    for (const QString& l : loadLines())
        if (isSection(l))
            out << sectionName(l);
    return out;
}

QStringList IniFile::keys(const QString& section) const
{
    QStringList out;
    // Keys never contain '=' because splitKey cuts at the first one, so this recovers the key
    // exactly.
    for (const QString& kv : sectionValues(section))
        out << kv.left(kv.indexOf(u'='));
    return out;
}

QStringList IniFile::sectionValues(const QString& section) const
{
    const QStringList lines = loadLines();
    const auto [begin, end] = findSection(lines, section);
    QStringList out;
    if (begin < 0)
        return out;
    QString k, v;
    for (int i = begin; i < end; ++i)
        if (splitKey(lines[i], k, v))
            out << k + u'=' + v;
    return out;
}

void IniFile::eraseSection(const QString& section)
{
    QStringList lines = loadLines();
    const auto [begin, end] = findSection(lines, section);
    if (begin < 0)
        return;
    // begin - 1 is the header line; the removal runs up to the next header, so the section's
    // comments and blank lines go with it.
    lines.erase(lines.begin() + (begin - 1), lines.begin() + end);
    saveLines(lines);
}

void IniFile::deleteKey(const QString& section, const QString& key)
{
    QStringList lines = loadLines();
    const auto [begin, end] = findSection(lines, section);
    if (begin < 0)
        return;
    QString k, v;
    for (int i = begin; i < end; ++i) {
        // Only the first matching key is removed, and the file is saved only when one was found.
        if (splitKey(lines[i], k, v) && k.compare(key, Qt::CaseInsensitive) == 0) {
            lines.removeAt(i);
            saveLines(lines);
            return;
        }
    }
}

} // namespace kv
