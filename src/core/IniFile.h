#pragma once
// INI file access with the semantics of the Windows profile functions: every read
// sees the file's current content, section and key names ignore case, a write
// changes only its own line.
#include <QString>
#include <QStringList>

#include <memory>
#include <utility>

namespace kv {

class IniFile {
public:
    // Private: per-user files; every write leaves the file owner-only (POSIX 0600).
    enum class Access { Shared, Private };

    explicit IniFile(QString path, Access access = Access::Shared);

    const QString& path() const { return m_path; }
    bool exists() const;

    QString readString(const QString& section, const QString& key, const QString& def = {}) const;
    // Integer keys with text that is not a number give the default.
    int readInteger(const QString& section, const QString& key, int def) const;
    bool readBool(const QString& section, const QString& key, bool def) const;
    void writeString(const QString& section, const QString& key, const QString& value);
    void writeInteger(const QString& section, const QString& key, int value);
    // Several keys of one section with one read and at most one write of the file: the
    // content is the same as writing them one after the other; a file they leave as it
    // is stays untouched.
    void writeStrings(const QString& section, const QList<std::pair<QString, QString>>& values);

    bool sectionExists(const QString& section) const;
    bool valueExists(const QString& section, const QString& key) const;
    QStringList sections() const;
    QStringList keys(const QString& section) const;
    // "key=value" lines of one section, in file order.
    QStringList sectionValues(const QString& section) const;
    void eraseSection(const QString& section);
    void deleteKey(const QString& section, const QString& key);

private:
    QStringList loadLines() const;
    void saveLines(const QStringList& lines);

    QString m_path;
    Access m_access = Access::Shared;
    // The lines of the content last read: a read that finds the same bytes again takes them
    // instead of decoding and splitting the file anew (copies of the object share them).
    struct Parsed;
    std::shared_ptr<Parsed> m_parsed;
};

} // namespace kv
