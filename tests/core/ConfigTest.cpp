/*
 * Checks the configuration layer: password scrambling into digit groups and back, INI reading and
 * writing, where Kordavent.cfg is looked up, the bot switches, the per-user folders and
 * release-read tracking. ConfigFixture points the program, installation and per-user paths at one
 * temporary folder and clears them afterwards, so each Config() call sees only the files its test
 * wrote. Config() reads the files when it is called, which is why several tests rewrite a file and
 * then call Config() again.
 */
#include "core/Config.h"
#include "base/Error.h"
#include "core/IniFile.h"
#include "support/TempDir.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace kv;

namespace {

// Pins program, installation and per-user folders below one temporary folder.
class ConfigFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // With the program file in prog/, Config() looks for Kordavent.cfg in prog/ before
        // install/, as ProgramFolderWinsOverInstallationFolder shows.
        AppPaths::setProgramFile(tmp.file(QStringLiteral("prog/kordavent")));
        AppPaths::setInstallDir(tmp.file(QStringLiteral("install")));
        AppPaths::setUserDataBase(tmp.file(QStringLiteral("home")));
    }
    void TearDown() override
    {
        // The paths and the release number are process-wide, so they are cleared here; otherwise
        // the next test would inherit this test's temporary folder after it has been deleted.
        AppPaths::setProgramFile({});
        AppPaths::setInstallDir({});
        AppPaths::setUserDataBase({});
        SetReleaseNumberForTesting(0);
    }
    kvtest::TempDir tmp;
};

} // namespace

TEST(Scramble, GroupCountsAndRoundTrip)
{
    // Each scrambled group is five digits. The table's counts fit max(5, length / 2 + 1) with
    // integer division: 9 characters give 5 groups, 10 give 6, "Geheim-Wört!" (12) gives 7, and
    // 255 give 128.
    struct Case { QString password; int groups; };
    const Case cases[] = {
        {QString(), 5},
        {QStringLiteral("abc"), 5},
        {QStringLiteral("123456789"), 5},
        {QStringLiteral("1234567890"), 6},
        {QStringLiteral("Geheim-Wört!"), 7},
        {QString(255, u'x'), 128},
    };
    for (const Case& c : cases) {
        const QString s = ScramblePassword(c.password);
        EXPECT_EQ(s.size(), c.groups * 5) << c.password.toStdString();
        for (QChar ch : s)
            ASSERT_TRUE(ch.isDigit()) << s.toStdString();
        EXPECT_EQ(UnscramblePassword(s), c.password);
    }
}

TEST(Scramble, ScrambledFormHidesThePassword)
{
    const QString s = ScramblePassword(QStringLiteral("masterkey"));
    EXPECT_FALSE(s.contains(QStringLiteral("masterkey")));
    // Changing one letter of the password must change the scrambled digits.
    EXPECT_NE(ScramblePassword(QStringLiteral("masterkez")), s);
    // Any non-digit in the input makes unscrambling give an empty string.
    EXPECT_EQ(UnscramblePassword(QStringLiteral("12a4567890")), QString());
}

// Section and key names match whatever their case, and blanks around "=" are dropped while inner
// blanks stay ("Haupt , Test"). Each read goes to the file, so the rewrite at the end is seen
// without a new IniFile.
TEST(IniFileTest, ReadsSeeTheFileAsItIsNowAndIgnoreCase)
{
    kvtest::TempDir tmp;
    const QString path = tmp.write(QStringLiteral("a.ini"), "[Info]\nDatenbanken = Haupt , Test\n; comment\nZahl=x7\n");
    IniFile ini(path);
    EXPECT_EQ(ini.readString(QStringLiteral("info"), QStringLiteral("DATENBANKEN")), QStringLiteral("Haupt , Test"));
    // "x7" is not a whole number, so the default 42 comes back.
    EXPECT_EQ(ini.readInteger(QStringLiteral("Info"), QStringLiteral("Zahl"), 42), 42);

    tmp.write(QStringLiteral("a.ini"), "[Info]\nDatenbanken=Neu\n");
    EXPECT_EQ(ini.readString(QStringLiteral("Info"), QStringLiteral("Datenbanken")), QStringLiteral("Neu"));
}

TEST(IniFileTest, WriteChangesOnlyItsOwnLine)
{
    kvtest::TempDir tmp;
    const QString path = tmp.write(QStringLiteral("b.ini"), "; Kopf\n[A]\nx=1\ny=2\n[B]\nz=3\n");
    IniFile ini(path);
    // The existing "y=2" line is replaced in place and takes the key's new spelling "Y"; a new key
    // goes to the end of its section, ahead of [B]; an unknown section is added at the end after a
    // blank line. The leading comment line stays.
    ini.writeString(QStringLiteral("a"), QStringLiteral("Y"), QStringLiteral("Müller"));
    ini.writeString(QStringLiteral("A"), QStringLiteral("neu"), QStringLiteral("4"));
    ini.writeString(QStringLiteral("C"), QStringLiteral("k"), QStringLiteral("v"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()),
              QStringLiteral("; Kopf\n[A]\nx=1\nY=Müller\nneu=4\n[B]\nz=3\n\n[C]\nk=v\n"));
    EXPECT_EQ(ini.sectionValues(QStringLiteral("a")),
              QStringList({QStringLiteral("x=1"), QStringLiteral("Y=Müller"), QStringLiteral("neu=4")}));
}

TEST_F(ConfigFixture, MissingConfigurationGivesTheGermanError)
{
    try {
        // No Kordavent.cfg exists in either folder, so constructing Config() already throws.
        Config();
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Kordavent.cfg nicht gefunden. Bitte Setup überprüfen."));
    }
}

TEST_F(ConfigFixture, ProgramFolderWinsOverInstallationFolder)
{
    tmp.write(QStringLiteral("install/Kordavent.cfg"), "[Info]\nWerbedatei=install\n");
    EXPECT_EQ(Config()->Werbedatei(), QStringLiteral("install"));
    tmp.write(QStringLiteral("prog/Kordavent.cfg"), "[Info]\nWerbedatei=prog\n");
    EXPECT_EQ(Config()->Werbedatei(), QStringLiteral("prog"));
}

// Only the value 1 switches a bot option on. Numbers 0, 1, 2, 4 and 5 map to Active, Login,
// Exception, LinkError and NoCrashReport. Active and LinkError default to on and the others to
// off, so an explicit 0 turns LinkError off. Numbers outside the table, including -1, give false.
TEST_F(ConfigFixture, BotSwitchesOnlyOneMeansOn)
{
    tmp.write(QStringLiteral("prog/Kordavent.cfg"),
              "[TBot]\nActive=2\nLogin=1\nException=abc\nLinkError=0\n");
    IConfigPtr cfg = Config();
    struct Case { int number; bool on; };
    const Case cases[] = {
        {0, false},  // Active=2
        {1, true},   // Login=1
        {2, false},  // not a number: default 0
        {3, false},  // absent: default 0
        {4, false},  // LinkError=0 overrides default 1
        {5, false},  // NoCrashReport default 0
        {6, false},  // no such switch
        {-1, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cfg->TBotSwitch(c.number), c.on) << c.number;

    tmp.write(QStringLiteral("prog/Kordavent.cfg"), "[Info]\n");
    EXPECT_TRUE(Config()->TBotSwitch(0));  // Active defaults to on
    EXPECT_TRUE(Config()->TBotSwitch(4));  // LinkError defaults to on
}

TEST_F(ConfigFixture, FoldersAndFiles)
{
    tmp.write(QStringLiteral("prog/Kordavent.cfg"), "[LocalUpdate]\nUpdateFile=/srv/k/Kordavent.UpdateList\nUpdateCountdown=x\n");
    IConfigPtr cfg = Config();
    const QString app = tmp.file(QStringLiteral("home/Kordavent/"));
    EXPECT_EQ(cfg->AppDataDir(), app);
    EXPECT_EQ(cfg->LogDir(), app + QStringLiteral("Log/"));
    EXPECT_EQ(cfg->LogArchiveDir(), app + QStringLiteral("Log/Archiv/"));
    // Asking for the archive folder also creates it on disk.
    EXPECT_TRUE(QFileInfo(app + QStringLiteral("Log/Archiv")).isDir());
    EXPECT_EQ(cfg->BugReportFile(), app + QStringLiteral("Log/KordaBugReport.txt"));
    EXPECT_EQ(cfg->UserIniFile(), app + QStringLiteral("Kordavent.ini"));
    EXPECT_EQ(cfg->ReportIniFile(), app + QStringLiteral("KordaReport.ini"));
    EXPECT_EQ(cfg->LocalUpdateFile(), QStringLiteral("/srv/k/Kordavent.UpdateList"));
    // "x" is not a number, so the caller's fallback 5 is returned.
    EXPECT_EQ(cfg->UpdateCountdown(5), 5);
}

TEST_F(ConfigFixture, PerUserFolderThatCannotBeCreated)
{
    tmp.write(QStringLiteral("prog/Kordavent.cfg"), "[Info]\n");
    tmp.write(QStringLiteral("blocker"), "a file, not a folder");
    // The per-user base is a file, so the Kordavent folder below it cannot be made. Config()
    // itself succeeds; the error surfaces only when a folder such as LogDir() is asked for.
    AppPaths::setUserDataBase(tmp.file(QStringLiteral("blocker")));
    try {
        Config()->LogDir();
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Could not create AppData directory."));
    }
}

TEST_F(ConfigFixture, ReleaseReadOnceThenNotAgain)
{
    tmp.write(QStringLiteral("prog/Kordavent.cfg"), "[Info]\n");
    // UserIni() keeps the file of its first use for the whole process; point it here.
    IniFile& user = UserIni();
    const QString userFile = user.path();
    // The user INI may be left over from earlier use in the same process, so it is removed to
    // start without LastReadRelease.
    QFile::remove(userFile);
    IConfigPtr cfg = Config();

    SetReleaseNumberForTesting(2099);
    EXPECT_TRUE(cfg->IsNewRelease());  // absent key counts as different
    cfg->MarkReleaseRead();
    EXPECT_FALSE(cfg->IsNewRelease());
    // MarkReleaseRead stores the current number as "Rel. " plus the number; IsNewRelease is true
    // whenever the stored text differs, so raising the number to 2100 makes it new again.
    EXPECT_EQ(user.readString(QStringLiteral("ReleaseInfo"), QStringLiteral("LastReadRelease")),
              QStringLiteral("Rel. 2099"));

    SetReleaseNumberForTesting(2100);
    EXPECT_TRUE(cfg->IsNewRelease());
    cfg->MarkReleaseRead();
    EXPECT_FALSE(cfg->IsNewRelease());
    // ResetReleaseRead brings the "new" state back even though the number did not change.
    cfg->ResetReleaseRead();
    EXPECT_TRUE(cfg->IsNewRelease());

    cfg->SetLieferPapierModus(true);
    EXPECT_TRUE(cfg->LieferPapierModus());
    cfg->SetLieferPapierModus(false);
    EXPECT_FALSE(cfg->LieferPapierModus());
    QFile::remove(userFile);
}
