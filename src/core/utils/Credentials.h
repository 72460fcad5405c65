#pragma once
// Passwords for the mail and FTP servers.
//
// Old configurations keep them scrambled (the "Password" keys of "EDI FTP") or in
// clear. Those forms are still read, but a password is only ever written to
// "credentials.ini" in the per-user folder, a file only its owner may read or write
// (mode 0600), so no secret is written into the shared machine configuration.
// A value in that file wins over the old configuration.
#include <QString>

namespace kv {

class IniFile;

class CredentialStore {
public:
    // The user's own store below the per-user folder.
    CredentialStore();
    explicit CredentialStore(QString path);

    static QString DefaultPath();
    const QString& path() const { return m_path; }

    bool contains(const QString& section, const QString& key) const;
    QString read(const QString& section, const QString& key) const;
    void write(const QString& section, const QString& key, const QString& secret);
    void remove(const QString& section, const QString& key);

private:
    void ensurePrivateFile() const;
    QString m_path;
};

enum class LegacySecret { Clear, Scrambled };

// The stored secret, else the old configuration's value in its old form.
QString ReadSecret(const CredentialStore& store, const IniFile& legacy, const QString& section,
                   const QString& key, LegacySecret form);

} // namespace kv
