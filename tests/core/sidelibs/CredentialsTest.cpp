/*
 * Checks that secrets are read first from a per-user credential store and otherwise from the
 * legacy machine configuration, which may hold them scrambled or in clear text. The test builds
 * the legacy file in a temporary directory and reads through it while the store file does not
 * exist yet. It then writes to the store and checks the file's permissions and that the stored
 * value takes precedence. Last, it checks that removing a stored entry lets the legacy value show
 * again.
 */
#include "core/Config.h"
#include "core/IniFile.h"
#include "core/utils/Credentials.h"
#include "support/TempDir.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

TEST(CredentialStore, FileIsOwnerOnlyAndStoredValueWins)
{
    kvtest::TempDir dir;
    // The EDI FTP password is written scrambled and the Mail password in clear, so each
    // LegacySecret mode has one entry to read.
    const QString cfgPath = dir.write(QStringLiteral("Kordavent.cfg"),
        QByteArray("[EDI FTP]\nUserName=edi\nPassword=") + kv::ScramblePassword(QStringLiteral("alt-geheim")).toLatin1()
            + "\n[Mail]\nPassword=klartext\n");
    kv::IniFile legacy(cfgPath);
    kv::CredentialStore store(dir.file(QStringLiteral("user/credentials.ini")));

    // Old forms are still read: scrambled and in clear.
    EXPECT_EQ(kv::ReadSecret(store, legacy, QStringLiteral("EDI FTP"), QStringLiteral("Password"), kv::LegacySecret::Scrambled),
              QStringLiteral("alt-geheim"));
    EXPECT_EQ(kv::ReadSecret(store, legacy, QStringLiteral("Mail"), QStringLiteral("Password"), kv::LegacySecret::Clear),
              QStringLiteral("klartext"));
    // Reading alone must not create the store file; it first appears with the write below.
    EXPECT_FALSE(QFile::exists(store.path()));

    store.write(QStringLiteral("EDI FTP"), QStringLiteral("Password"), QStringLiteral("neu=geheim;"));
    EXPECT_EQ(QFile::permissions(store.path()) & 0x7777,
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
    EXPECT_EQ(kv::ReadSecret(store, legacy, QStringLiteral("EDI FTP"), QStringLiteral("Password"), kv::LegacySecret::Scrambled),
              QStringLiteral("neu=geheim;"));
    // The machine configuration is left as it was.
    EXPECT_EQ(legacy.readString(QStringLiteral("EDI FTP"), QStringLiteral("Password")),
              kv::ScramblePassword(QStringLiteral("alt-geheim")));

    // A second write keeps the permissions.
    store.write(QStringLiteral("Mail"), QStringLiteral("Password"), QStringLiteral("x"));
    EXPECT_EQ(QFile::permissions(store.path()) & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup
                                                   | QFileDevice::WriteOther), QFileDevice::Permissions());
    store.remove(QStringLiteral("Mail"), QStringLiteral("Password"));
    EXPECT_EQ(kv::ReadSecret(store, legacy, QStringLiteral("Mail"), QStringLiteral("Password"), kv::LegacySecret::Clear),
              QStringLiteral("klartext"));
}

} // namespace
