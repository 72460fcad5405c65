#include "core/PrivateFiles.h"
#include "core/Config.h"
#include "core/IniFile.h"
#include "core/Log.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace kv;

namespace {

// The permission bits as the file system holds them.
int mode(const QString& path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 07777);
}

void setMode(const QString& path, int m)
{
    ::chmod(QFile::encodeName(path).constData(), mode_t(m));
}

class UserFolder : public ::testing::Test {
protected:
    void SetUp() override { AppPaths::setUserDataBase(tmp.path()); }
    void TearDown() override { AppPaths::setUserDataBase({}); }
    QString user(const QString& name) const { return tmp.file(QStringLiteral("Kordavent/") + name); }
    kvtest::TempDir tmp;
};

} // namespace

TEST_F(UserFolder, NewFoldersAndFilesAreOwnerOnly)
{
    const QString log = UserLogArchiveDir();
    EXPECT_EQ(mode(user(QString())), 0700);
    EXPECT_EQ(mode(user(QStringLiteral("Log"))), 0700);
    EXPECT_EQ(mode(log), 0700);

    IniFile ini(user(QStringLiteral("Kordavent.ini")), IniFile::Access::Private);
    ini.writeString(QStringLiteral("Grid"), QStringLiteral("SQL"), QStringLiteral("select * from t_kunden"));
    EXPECT_EQ(mode(ini.path()), 0600);
    // A file left readable by an older release is owner-only after the next write.
    setMode(ini.path(), 0644);
    ini.writeString(QStringLiteral("Grid"), QStringLiteral("SQL"), QStringLiteral("select nr from t_kunden"));
    EXPECT_EQ(mode(ini.path()), 0600);
    EXPECT_EQ(ini.readString(QStringLiteral("Grid"), QStringLiteral("SQL")), QStringLiteral("select nr from t_kunden"));

    // Shared files (the machine configuration) keep the rights they have.
    const QString cfg = tmp.write(QStringLiteral("Kordavent.cfg"), "[Info]\n");
    setMode(cfg, 0644);
    IniFile(cfg).writeString(QStringLiteral("Info"), QStringLiteral("Datenbanken"), QStringLiteral("Demo"));
    EXPECT_EQ(mode(cfg), 0644);

    // The day's log, also one an older release left readable.
    const QString today = user(QStringLiteral("Log/Kordavent_"))
        + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".log");
    tmp.write(QStringLiteral("Kordavent/Log/Kordavent_") + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))
                  + QStringLiteral(".log"),
              "alt\n");
    setMode(today, 0644);
    KV_LogIntf().SetLogDir(UserLogDir());
    WriteLogAs(QStringLiteral("Test"), QStringLiteral("Anmeldung MUELLER"));
    FlushLog();
    EXPECT_EQ(CurrentLogFile(), today);
    EXPECT_EQ(mode(today), 0600);
}

TEST_F(UserFolder, StartTightensWhatOlderReleasesLeftOpen)
{
    const QString outside = tmp.write(QStringLiteral("outside.txt"), "fremd\n");
    setMode(outside, 0644);
    const QStringList files = {QStringLiteral("Kordavent.ini"), QStringLiteral("KordaCrash.ini"),
                               QStringLiteral("Log/Kordavent_2020-01-01.log"),
                               QStringLiteral("Log/Archiv/Kordavent_2019-12-31.log.gz")};
    for (const QString& f : files) {
        tmp.write(QStringLiteral("Kordavent/") + f, "x\n");
        setMode(user(f), 0644);
    }
    for (const QString& d : {QString(), QStringLiteral("Log"), QStringLiteral("Log/Archiv")})
        setMode(user(d), 0755);
    setMode(user(QStringLiteral("Log/Kordavent_2020-01-01.log")), 0600); // already private: not counted
    ASSERT_TRUE(QFile::link(outside, user(QStringLiteral("link.txt"))));

    // The folder itself is made private on the way; below it two folders and three files change.
    EXPECT_EQ(TightenUserDataDir(), 5);
    for (const QString& f : files)
        EXPECT_EQ(mode(user(f)), 0600) << f.toStdString();
    for (const QString& d : {QString(), QStringLiteral("Log"), QStringLiteral("Log/Archiv")})
        EXPECT_EQ(mode(user(d)), 0700) << d.toStdString();
    // A link is not followed: what it points to is not ours to change.
    EXPECT_EQ(mode(outside), 0644);
    EXPECT_EQ(TightenUserDataDir(), 0);
}
