#pragma once
// Machine configuration "Kordavent.cfg", per-user settings "Kordavent.ini",
// per-user folders and the password scramble of configuration values.
#include "core/IniFile.h"

#include <QString>
#include <memory>

namespace kv {

// Where the program and its installation live. Tests and the Linux build pin these.
namespace AppPaths {
// Full path of the running program file.
QString programFile();
// Folder of the running program, with a trailing separator.
QString programDir();
// Local installation folder with a trailing separator: "C:\Kordavent\" on Windows;
// on Linux $KORDAVENT_INSTALL_DIR or "/opt/kordavent/".
QString installDir();
// Base of the per-user data folder (the user's "AppData"), with a trailing separator.
QString userDataBase();

void setProgramFile(const QString& path);  // empty: back to the real one
void setInstallDir(const QString& path);
void setUserDataBase(const QString& path);
} // namespace AppPaths

// Major release number of the running program ("R%d", "Rel. %d").
int ReleaseNumber();
QString ReleaseText();

class IConfig {
public:
    virtual ~IConfig() = default;

    virtual QString AppDataDir() = 0;
    virtual QString UserIniFile() = 0;
    virtual QString ReportIniFile() = 0;
    virtual QString BugReportFile() = 0;
    virtual QString LogDir() = 0;
    virtual QString LogArchiveDir() = 0;
    virtual QString LocalUpdateFile() = 0;
    virtual int UpdateCountdown(int def) = 0;
    virtual QString SecurityDB(const QString& databaseSection) = 0;
    virtual QString Werbedatei() = 0;
    virtual QString AGBDatei() = 0;
    virtual QString SchlauchDatei() = 0;
    virtual QString KopieDatei() = 0;
    virtual bool LieferPapierModus() = 0;
    virtual void SetLieferPapierModus(bool on) = 0;
    virtual bool IsNewRelease() = 0;
    virtual void MarkReleaseRead() = 0;
    virtual void ResetReleaseRead() = 0;
    virtual bool TBotSwitch(int number) = 0;
    virtual QString TBotUserID() = 0;
    virtual QString TBotToken() = 0;
    virtual IniFile& ConfigFile() = 0;
    virtual QString ReadConfig(const QString& section, const QString& key, const QString& def = {}) = 0;
    virtual QString ReadUserIni(const QString& section, const QString& key, const QString& def = {}) = 0;
    virtual void WriteUserIni(const QString& section, const QString& key, const QString& value) = 0;

    // Keys read in several places, read afresh from the file on every call.
    struct Database {
        QString section; // the entry of "Info" / "Datenbanken"; empty when none is configured
        QString name;    // its "Name" (the section when unset)
        QString path;    // its "DataBaseName"
    };
    // The first entry of "Info" / "Datenbanken".
    Database FirstDatabase();
    // "DataBaseName" of a database entry.
    QString DatabasePath(const QString& section);
    // The administrator password "Info" / "GP1", unscrambled; empty when unset or unreadable.
    QString SystemPassword();
};

using IConfigPtr = std::shared_ptr<IConfig>;

// A fresh configuration object; throws kv::Error with
// "Kordavent.cfg nicht gefunden. Bitte Setup überprüfen." when there is none.
IConfigPtr Config();
// The machine configuration, or nullptr when there is none: for callers that go on without it.
IConfigPtr FindConfig();

// The process-wide per-user settings file "Kordavent.ini".
IniFile& UserIni();

// Path of the machine configuration, or empty when there is none.
QString FindConfigFile();

// Makes the per-user folder and what it holds owner-only (files written by older releases were
// readable by everyone); returns how many entries changed.
int TightenUserDataDir();

// The per-user log folder "<user data>/Kordavent/Log/" and its archive "Log/Archiv/", created
// on first use; they need no machine configuration (kordavent-batch logs without one).
QString UserLogDir();
QString UserLogArchiveDir();

class TConfig : public IConfig {
public:
    explicit TConfig(const QString& path);

    QString AppDataDir() override;
    QString UserIniFile() override;
    QString ReportIniFile() override;
    QString BugReportFile() override;
    QString LogDir() override;
    QString LogArchiveDir() override;
    QString LocalUpdateFile() override;
    int UpdateCountdown(int def) override;
    QString SecurityDB(const QString& databaseSection) override;
    QString Werbedatei() override;
    QString AGBDatei() override;
    QString SchlauchDatei() override;
    QString KopieDatei() override;
    bool LieferPapierModus() override;
    void SetLieferPapierModus(bool on) override;
    bool IsNewRelease() override;
    void MarkReleaseRead() override;
    void ResetReleaseRead() override;
    bool TBotSwitch(int number) override;
    QString TBotUserID() override;
    QString TBotToken() override;
    IniFile& ConfigFile() override;
    QString ReadConfig(const QString& section, const QString& key, const QString& def = {}) override;
    QString ReadUserIni(const QString& section, const QString& key, const QString& def = {}) override;
    void WriteUserIni(const QString& section, const QString& key, const QString& value) override;

private:
    IniFile m_file;
};

// Release seen by the user, overridable for tests (0 = the build's own).
void SetReleaseNumberForTesting(int release);

// Scrambled form of configuration passwords: five-digit groups (see Config.cpp).
QString ScramblePassword(const QString& password);
QString UnscramblePassword(const QString& scrambled);

} // namespace kv
