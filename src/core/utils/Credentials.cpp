/*
 * Keeps secrets in an owner-only INI file and reads passwords with a fallback to the old
 * configuration. Writes and removals first make sure that the folder and the private file exist,
 * while reads of a missing file return nothing without creating it. ReadSecret prefers the store
 * and only then decodes a legacy value according to its form.
 */
#include "core/utils/Credentials.h"

#include "core/Config.h"
#include "base/Error.h"
#include "core/IniFile.h"
#include "core/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kv {

CredentialStore::CredentialStore() : m_path(DefaultPath()) {}
CredentialStore::CredentialStore(QString path) : m_path(std::move(path)) {}

QString CredentialStore::DefaultPath()
{
    return AppPaths::userDataBase() + QStringLiteral("Kordavent/credentials.ini");
}

void CredentialStore::ensurePrivateFile() const
{
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    // Created owner-only from the start; later writes keep it so.
    if (!MakePrivateFile(m_path))
        throw Error(QStringLiteral("Die Rechte der Datei %1 können nicht gesetzt werden.").arg(m_path));
}

bool CredentialStore::contains(const QString& section, const QString& key) const
{
    return QFile::exists(m_path) && IniFile(m_path).valueExists(section, key);
}

QString CredentialStore::read(const QString& section, const QString& key) const
{
    if (!QFile::exists(m_path))
        return {};
    return IniFile(m_path).readString(section, key);
}

void CredentialStore::write(const QString& section, const QString& key, const QString& secret)
{
    ensurePrivateFile();
    IniFile(m_path, IniFile::Access::Private).writeString(section, key, secret);
}

void CredentialStore::remove(const QString& section, const QString& key)
{
    if (!QFile::exists(m_path))
        return;
    // A missing file has no key to remove; returning early keeps a removal from creating an empty
    // file.
    ensurePrivateFile();
    IniFile(m_path, IniFile::Access::Private).deleteKey(section, key);
}

QString ReadSecret(const CredentialStore& store, const IniFile& legacy, const QString& section,
                   const QString& key, LegacySecret form)
{
    if (store.contains(section, key))
        return store.read(section, key);
    const QString old = legacy.readString(section, key);
    // An empty legacy value is returned as it is and is never passed to UnscramblePassword.
    if (old.isEmpty() || form == LegacySecret::Clear)
        return old;
    return UnscramblePassword(old);
}

} // namespace kv
