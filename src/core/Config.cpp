/*
 * Resolves the program's file locations and reads its settings. A path comes from an override set
 * through the AppPaths setters when present, otherwise from the running program, environment
 * variables or platform defaults. Per-user folders are created owner-only on demand, and any
 * failure throws kv::Error. TConfig reads the Kordavent.cfg found next to the program or in the
 * install folder, while per-user values go through one shared IniFile opened once per process. A
 * stored password is turned into groups of five digits and back by ScramblePassword and
 * UnscramblePassword.
 */
#include "core/Config.h"

#include "base/Error.h"
#include "core/PrivateFiles.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QStandardPaths>

namespace kv {

namespace {

QString g_programFile;
QString g_installDir;
QString g_userDataBase;
int g_releaseOverride = 0;

// A path already ending in a slash or backslash is left as it is; an empty path stays empty.
QString withSlash(QString dir)
{
    if (!dir.isEmpty() && !dir.endsWith(u'/') && !dir.endsWith(u'\\'))
        dir += u'/';
    return dir;
}

// Every folder made here is per-user, hence owner-only.
QString ensureDir(const QString& dir, const char* errorText)
{
    // Fails both when the folder cannot be made and when the path exists as something other than a
    // folder.
    if (!MakePrivateDir(dir) || !QFileInfo(dir).isDir())
        throw Error(QString::fromUtf8(errorText));
    return dir;
}

// "<user data>/Kordavent/", created on first use.
QString userDataDir()
{
    return ensureDir(AppPaths::userDataBase() + QStringLiteral("Kordavent/"), "Could not create AppData directory.");
}

// Each 16-bit pair of the scrambled password is shifted by this offset.
constexpr int kScrambleOffset = 37219;

} // namespace

namespace AppPaths {

QString programFile()
{
    // An override from setProgramFile wins. Without a QCoreApplication, Linux resolves the link to
    // the running executable instead.
    if (!g_programFile.isEmpty())
        return g_programFile;
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
#ifdef Q_OS_LINUX
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
#else
    return {};
#endif
}

QString programDir() { return withSlash(QFileInfo(programFile()).absolutePath()); }

QString installDir()
{
    if (!g_installDir.isEmpty())
        return withSlash(g_installDir);
#ifdef Q_OS_WIN
    return QStringLiteral("C:/Kordavent/");
#else
    // Elsewhere KORDAVENT_INSTALL_DIR chooses the folder, with /opt/kordavent when it is unset or
    // empty.
    const QString env = qEnvironmentVariable("KORDAVENT_INSTALL_DIR");
    return withSlash(env.isEmpty() ? QStringLiteral("/opt/kordavent") : env);
#endif
}

QString userDataBase()
{
    if (!g_userDataBase.isEmpty())
        return withSlash(g_userDataBase);
#ifdef Q_OS_WIN
    return withSlash(qEnvironmentVariable("APPDATA"));
#else
    // ~/.local/share (or $XDG_DATA_HOME)
    return withSlash(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
#endif
}

void setProgramFile(const QString& path) { g_programFile = path; }
void setInstallDir(const QString& path) { g_installDir = path; }
void setUserDataBase(const QString& path) { g_userDataBase = path; }

} // namespace AppPaths

// An override of 0 means none, so the build's major version is used.
int ReleaseNumber() { return g_releaseOverride ? g_releaseOverride : KV_VERSION_MAJOR; }
QString ReleaseText() { return QStringLiteral("R%1").arg(ReleaseNumber()); }
void SetReleaseNumberForTesting(int release) { g_releaseOverride = release; }

QString FindConfigFile()
{
    // A Kordavent.cfg next to the program wins over the installed one; an empty result means
    // neither exists.
    const QString local = AppPaths::programDir() + QStringLiteral("Kordavent.cfg");
    if (QFileInfo::exists(local))
        return local;
    const QString installed = AppPaths::installDir() + QStringLiteral("Kordavent.cfg");
    if (QFileInfo::exists(installed))
        return installed;
    return {};
}

IConfig::Database IConfig::FirstDatabase()
{
    Database db;
    // Example: Datenbanken=" DB1 ,DB2" gives section "DB1". An empty or missing entry returns a
    // Database with an empty section and nothing else filled.
    db.section = ReadConfig(QStringLiteral("Info"), QStringLiteral("Datenbanken"))
                     .split(u',', Qt::SkipEmptyParts)
                     .value(0)
                     .trimmed();
    if (db.section.isEmpty())
        return db;
    // The display name falls back to the section name.
    db.name = ReadConfig(db.section, QStringLiteral("Name"), db.section);
    db.path = DatabasePath(db.section);
    return db;
}

QString IConfig::DatabasePath(const QString& section)
{
    return ReadConfig(section, QStringLiteral("DataBaseName"));
}

QString IConfig::SystemPassword()
{
    return UnscramblePassword(ReadConfig(QStringLiteral("Info"), QStringLiteral("GP1")));
}

// Each call finds the file again and builds a new TConfig. Config throws when no file exists,
// while FindConfig returns nullptr.
IConfigPtr Config()
{
    const QString path = FindConfigFile();
    if (path.isEmpty())
        throw Error(QStringLiteral("Kordavent.cfg nicht gefunden. Bitte Setup überprüfen."));
    return std::make_shared<TConfig>(path);
}

IConfigPtr FindConfig()
{
    const QString path = FindConfigFile();
    return path.isEmpty() ? nullptr : std::make_shared<TConfig>(path);
}

IniFile& UserIni()
{
    // Opened once on first use; the path is fixed from then on.
    static IniFile* file = nullptr;
    // The mutex ensures a single creation even with several threads. The object is never
    // destroyed, so the returned reference stays valid for the whole run.
    static QMutex mutex;
    QMutexLocker lock(&mutex);
    if (!file) {
        file = new IniFile(userDataDir() + QStringLiteral("Kordavent.ini"), IniFile::Access::Private);
    }
    return *file;
}

int TightenUserDataDir()
{
    return TightenPrivateTree(userDataDir());
}

QString UserLogDir()
{
    return ensureDir(userDataDir() + QStringLiteral("Log/"), "Could not create AppData\\Log directory.");
}

QString UserLogArchiveDir()
{
    return ensureDir(UserLogDir() + QStringLiteral("Archiv/"), "Could not create Zip-Log directory.");
}

TConfig::TConfig(const QString& path) : m_file(path) {}

QString TConfig::AppDataDir() { return userDataDir(); }

QString TConfig::UserIniFile() { return AppDataDir() + QStringLiteral("Kordavent.ini"); }
QString TConfig::ReportIniFile() { return AppDataDir() + QStringLiteral("KordaReport.ini"); }
QString TConfig::BugReportFile() { return LogDir() + QStringLiteral("KordaBugReport.txt"); }

QString TConfig::LogDir() { return UserLogDir(); }
QString TConfig::LogArchiveDir() { return UserLogArchiveDir(); }

QString TConfig::LocalUpdateFile() { return ReadConfig(QStringLiteral("LocalUpdate"), QStringLiteral("UpdateFile")); }

int TConfig::UpdateCountdown(int def)
{
    return m_file.readInteger(QStringLiteral("LocalUpdate"), QStringLiteral("UpdateCountdown"), def);
}

QString TConfig::SecurityDB(const QString& databaseSection)
{
    return ReadConfig(databaseSection, QStringLiteral("SecurityDB"));
}

QString TConfig::Werbedatei() { return ReadConfig(QStringLiteral("Info"), QStringLiteral("Werbedatei")); }
QString TConfig::AGBDatei() { return ReadConfig(QStringLiteral("Info"), QStringLiteral("AGBDatei")); }
QString TConfig::SchlauchDatei() { return ReadConfig(QStringLiteral("Info"), QStringLiteral("SchlauchDatei")); }
QString TConfig::KopieDatei() { return ReadConfig(QStringLiteral("Info"), QStringLiteral("KopieDatei")); }

bool TConfig::LieferPapierModus()
{
    return ReadUserIni(QStringLiteral("Auftrag"), QStringLiteral("LieferPapierModus")) == QLatin1String("1");
}

void TConfig::SetLieferPapierModus(bool on)
{
    // Off is stored as an empty value, which the reader above treats the same as a missing key.
    WriteUserIni(QStringLiteral("Auftrag"), QStringLiteral("LieferPapierModus"), on ? QStringLiteral("1") : QString());
}

bool TConfig::IsNewRelease()
{
    const QString current = QStringLiteral("Rel. %1").arg(ReleaseNumber());
    // Stored as "Rel. N". ResetReleaseRead writes "-", which never matches, so the next check
    // reports a new release.
    return ReadUserIni(QStringLiteral("ReleaseInfo"), QStringLiteral("LastReadRelease")) != current;
}

void TConfig::MarkReleaseRead()
{
    WriteUserIni(QStringLiteral("ReleaseInfo"), QStringLiteral("LastReadRelease"),
                 QStringLiteral("Rel. %1").arg(ReleaseNumber()));
}

void TConfig::ResetReleaseRead()
{
    WriteUserIni(QStringLiteral("ReleaseInfo"), QStringLiteral("LastReadRelease"), QStringLiteral("-"));
}

bool TConfig::TBotSwitch(int number)
{
    struct Switch { const char* key; int def; };
    static const Switch switches[] = {
        {"Active", 1}, {"Login", 0}, {"Exception", 0}, {"BugReport", 0}, {"LinkError", 1}, {"NoCrashReport", 0},
    };
    // Numbers index the table, 0 for Active up to 5 for NoCrashReport; any number outside it gives
    // false rather than a default.
    if (number < 0 || number >= int(std::size(switches)))
        return false;
    // Only the value 1 switches on.
    return m_file.readInteger(QStringLiteral("TBot"), QString::fromLatin1(switches[number].key),
                              switches[number].def) == 1;
}

// No built-in bot identity: without configured values the bot stays silent.
QString TConfig::TBotUserID() { return ReadConfig(QStringLiteral("TBot"), QStringLiteral("UserID")); }
QString TConfig::TBotToken() { return ReadConfig(QStringLiteral("TBot"), QStringLiteral("TokenBot")); }

IniFile& TConfig::ConfigFile() { return m_file; }

QString TConfig::ReadConfig(const QString& section, const QString& key, const QString& def)
{
    return m_file.readString(section, key, def);
}

QString TConfig::ReadUserIni(const QString& section, const QString& key, const QString& def)
{
    return UserIni().readString(section, key, def);
}

void TConfig::WriteUserIni(const QString& section, const QString& key, const QString& value)
{
    UserIni().writeString(section, key, value);
}

QString ScramblePassword(const QString& password)
{
    // At most 255 characters, so the length fits in the single leading byte; characters outside
    // Latin-1 do not survive toLatin1.
    QByteArray chars = password.toLatin1().left(255);
    const int n = int(chars.size());
    // The byte count is the length byte plus the characters, rounded up to even so they form whole
    // 16-bit pairs, and at least 10, so every result has at least five groups.
    int count = n + 1;
    if (count % 2)
        ++count;
    count = std::max(count, 10);

    // Padding carries no meaning; repeating the password keeps it printable.
    QByteArray filler = chars;
    if (filler.isEmpty())
        filler = QByteArray::number(QDateTime::currentMSecsSinceEpoch() % 1000000000LL);
    while (filler.size() < 10)
        filler += filler;

    QByteArray bytes;
    bytes.append(char(n));
    bytes.append(chars);
    while (bytes.size() < count)
        bytes.append(filler.at((bytes.size() - 1 - n) % filler.size()));

    QString out;
    for (int i = 0; i < count; i += 2) {
        // Low byte first. The shifted word wraps at 65536 and is written as five zero-padded
        // digits, so "abc" becomes 25 digits.
        const int word = quint8(bytes[i]) | (quint8(bytes[i + 1]) << 8);
        out += QStringLiteral("%1").arg((word + kScrambleOffset) % 65536, 5, 10, QLatin1Char('0'));
    }
    return out;
}

QString UnscramblePassword(const QString& scrambled)
{
    QByteArray bytes;
    // Reads whole five-digit groups only; a shorter rest at the end is ignored, and any group that
    // is not a number yields an empty string.
    for (int i = 0; i + 5 <= scrambled.size(); i += 5) {
        bool ok = false;
        const int v = scrambled.mid(i, 5).toInt(&ok);
        if (!ok)
            return {};
        // Undoes the offset with a non-negative modulo, then splits the word low byte first,
        // mirroring the writer.
        const int word = ((v - kScrambleOffset) % 65536 + 65536) % 65536;
        bytes.append(char(word & 0xFF));
        bytes.append(char(word >> 8));
    }
    if (bytes.isEmpty())
        return {};
    const int n = quint8(bytes[0]);
    // The first byte gives the length, and mid stops at the end, so a length larger than the
    // decoded bytes returns only what is there.
    return QString::fromLatin1(bytes.mid(1, n));
}

} // namespace kv
