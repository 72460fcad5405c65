/*
 * Implements the database checks that the command-line tools share. The login is taken from the
 * environment, and a path is sorted into local file or server. A local file is checked on disk,
 * the database is optionally validated, and then it is attached and its schema version is checked,
 * in that order. A statement counter can end the process at once for kill tests.
 */
#include "app/dbtool/ToolDatabase.h"

#include "app/dbtool/SchemaUpgrade.h"
#include "base/Error.h"
#include "platform/firebird/FbError.h"
#include "platform/firebird/Validation.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <unistd.h>

namespace kv::dbtool {

kv::fb::ConnectParams connectParams(const QString& database)
{
    kv::fb::ConnectParams p;
    p.database = database;
    // An empty ISC_USER leaves the default user in place, but the password is always copied, even
    // when it is empty.
    const QString user = qEnvironmentVariable("ISC_USER");
    if (!user.isEmpty())
        p.user = user;
    p.password = qEnvironmentVariable("ISC_PASSWORD");
    return p;
}

bool isLocalPath(const QString& path)
{
    // "server:/data/a.fdb" has a colon and no leading '/' or '.', so it counts as a server path.
    // "/tmp/a:b.fdb" and "a.fdb" count as local.
    return path.indexOf(u':') < 0 || path.startsWith(u'/') || path.startsWith(u'.');
}

QString checkLocalDatabaseFile(const QString& path)
{
    const QFileInfo fi(path);
    if (!fi.exists())
        return QStringLiteral("Die Datei \"%1\" existiert nicht.").arg(path);
    if (!fi.isFile())
        return QStringLiteral("\"%1\" ist keine Datei.").arg(path);
    // The mode bits, not access(): the tool often runs as root, who may write anyway (Qt's
    // "User" flags ask access() and so say yes for root).
    const QFile::Permissions writeBits = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    if (!(fi.permissions() & writeBits) || !fi.isWritable())
        return QStringLiteral("Keine Schreibberechtigung für die Datei \"%1\"; sie bleibt unverändert.").arg(path);
    QFile f(path);
    // The file is only opened for reading here, so the check never changes or creates it.
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("Die Datei \"%1\" kann nicht gelesen werden: %2").arg(path, f.errorString());
    // Page 0 of every Firebird database is the header page: page type 1, ODS major 12 for
    // Firebird 3 (with the ODS_FIREBIRD_FLAG 0x8000) at offset 18.
    const QByteArray head = f.read(20);
    // A file shorter than 20 bytes, such as an empty one, fails the size test and is refused
    // before any byte is indexed.
    const bool header = head.size() == 20 && static_cast<unsigned char>(head[0]) == 1
                        && (static_cast<unsigned char>(head[19]) & 0x80) != 0;
    if (!header)
        return QStringLiteral("Die Datei \"%1\" ist keine Firebird-Datenbank; sie bleibt unverändert.").arg(path);
    return {};
}

void statementDone()
{
    // Both statics are set up on the first call only. The limit is read once per process and the
    // count runs across all callers.
    static const int limit = qEnvironmentVariableIntValue("KORDAVENT_DB_KILL_AFTER");
    static int done = 0;
    // The counter only moves while a limit is set. With N=3, the third call ends the process.
    if (limit > 0 && ++done == limit) {
        // _exit skips the stdio buffers, so they are flushed first and no output already written
        // is lost.
        std::fflush(stdout);
        std::fflush(stderr);
        ::_exit(kKilledExitCode);
    }
}

QString openForWriting(const kv::fb::ConnectParams& params, kv::fb::Connection& connection, bool validate)
{
    const QString& path = params.database;
    // Refused before the engine opens the file.
    if (isLocalPath(path)) {
        const QString reason = checkLocalDatabaseFile(path);
        if (!reason.isEmpty())
            return reason;
    }
    if (validate) {
        try {
            // Validation runs before attach, so a damaged database is refused without this
            // connection ever holding it.
            const kv::fb::ValidationResult r = kv::fb::validateDatabase(params);
            if (r.damaged)
                return kv::fb::damagedDatabaseMessage(path, r);
        } catch (const kv::fb::FbError& e) {
            return QStringLiteral("Die Datenbank \"%1\" kann nicht geprüft werden:\n%2").arg(path, e.message());
        }
    }
    try {
        connection.attach(params);
    } catch (const kv::fb::FbError& e) {
        return QStringLiteral("Die Datenbank \"%1\" kann nicht geöffnet werden:\n%2").arg(path, e.message());
    }
    try {
        // This runs after attach. On this refusal the connection stays attached.
        if (readSchemaVersion(connection) < 1)
            return QStringLiteral("\"%1\" ist keine Kordavent-Datenbank (keine Schema-Version).").arg(path);
    } catch (const kv::Error& e) {
        return QStringLiteral("Die Datenbank \"%1\" kann nicht gelesen werden:\n%2").arg(path, e.message());
    }
    return {};
}

} // namespace kv::dbtool
