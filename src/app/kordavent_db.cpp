// kordavent-db: the database tool. "kordavent-db create PATH" builds a new database from the
// schema scripts. Each command is one entry of the table in main(); exit codes: 0 done,
// 1 failed, 2 refused or wrong arguments.
#include "app/dbtool/DbCommands.h"
#include "app/dbtool/ToolDatabase.h"
#include "platform/firebird/Connection.h"
#include "platform/firebird/FbError.h"
#include "platform/firebird/Script.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace {

using kv::dbtool::err;
using kv::dbtool::kFailed;
using kv::dbtool::kOk;
using kv::dbtool::kRefused;
using kv::dbtool::kUsage;
using kv::dbtool::out;

// $KORDAVENT_SCHEMA_DIR, the installed share folder, or the source tree's schema/.
QString schemaDir()
{
    const QString env = qEnvironmentVariable("KORDAVENT_SCHEMA_DIR");
    if (!env.isEmpty())
        return env;
    const QString installed =
        QCoreApplication::applicationDirPath() + QStringLiteral("/../share/kordavent/schema");
    if (QFileInfo(installed).isDir())
        return QDir(installed).absolutePath();
    return QStringLiteral(KV_SCHEMA_SOURCE_DIR);
}

// create PATH
int cmdCreate(const QStringList& args, const QString& schema, const kv::fb::ConnectParams& params)
{
    if (args.size() != 1)
        return kUsage;
    const QString path = params.database;
    const bool local = kv::dbtool::isLocalPath(path);
    if (local && QFileInfo::exists(path)) {
        err(QStringLiteral("Die Datei \"%1\" existiert bereits und wird nicht überschrieben.").arg(path));
        return kRefused;
    }
    try {
        // Loading the schema commits after every DDL statement; synchronous writes go on
        // once it is complete.
        kv::fb::Connection::createDatabase(params, 8192, false);
    } catch (const kv::fb::FbError& e) {
        err(QStringLiteral("Datenbank \"%1\" konnte nicht angelegt werden:\n%2").arg(path, e.message()));
        return kFailed;
    }
    // From here on the file is ours: a failure removes it again.
    QString failure;
    try {
        kv::fb::Connection connection(params);
        kv::fb::ScriptFailure f;
        if (!kv::fb::runScriptFolder(connection, schema, &f))
            failure = QStringLiteral("Schema-Skript \"%1\", Zeile %2:\n%3\n%4")
                          .arg(f.file).arg(f.line).arg(f.message, f.statement);
        // Without privileges only the owner could use the tables over a server.
        else if (!kv::dbtool::grantAll(connection, path))
            failure = QStringLiteral("Die Berechtigungen fehlen.");
        connection.detach();
        if (failure.isEmpty())
            kv::fb::Connection::setForcedWrites(params, true);
    } catch (const kv::fb::FbError& e) {
        failure = e.message();
    }
    if (!failure.isEmpty()) {
        err(QStringLiteral("Datenbank \"%1\" konnte nicht angelegt werden:\n%2").arg(path, failure));
        if (local && !QFile::remove(path))
            err(QStringLiteral("Die unvollständige Datei \"%1\" konnte nicht gelöscht werden.").arg(path));
        return kFailed;
    }
    out(QStringLiteral("Datenbank \"%1\" angelegt.").arg(path));
    return kOk;
}

// A command gets its arguments (PATH first), the schema folder and the login for PATH.
struct Command {
    const char* name;
    const char* arguments;
    const char* help;
    int (*run)(const QStringList& args, const QString& schemaDir, const kv::fb::ConnectParams& params);
};

const Command kCommands[] = {
    {"create", "PATH", "legt eine neue Datenbank an und spielt das Schema ein", &cmdCreate},
    {"upgrade", "PATH", "bringt eine Datenbank auf die aktuelle Schema-Version", &kv::dbtool::cmdUpgrade},
    {"demo", "PATH", "lädt die Demo-Firma in eine mit create angelegte Datenbank", &kv::dbtool::cmdDemo},
    {"generate", "PATH --scale N", "erzeugt Testdaten (N=1: 5.000 Kunden, 200.000 Aufträge)", &kv::dbtool::cmdGenerate},
};

void usage()
{
    err(QStringLiteral("Aufruf: kordavent-db BEFEHL ARGUMENTE"));
    for (const Command& c : kCommands)
        err(QStringLiteral("  kordavent-db %1 %2\t%3")
                .arg(QLatin1StringView(c.name), QLatin1StringView(c.arguments), QString::fromUtf8(c.help)));
    err(QStringLiteral("Schema-Ordner: $KORDAVENT_SCHEMA_DIR, sonst ../share/kordavent/schema neben dem Programm."));
    err(QStringLiteral("Server-Anmeldung: $ISC_USER und $ISC_PASSWORD."));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) {
        usage();
        return kRefused;
    }
    const QString name = args.takeFirst();
    for (const Command& c : kCommands) {
        if (name == QLatin1StringView(c.name)) {
            if (args.value(0).isEmpty()) {
                usage();
                return kRefused;
            }
            const QString schema = schemaDir();
            if (!QFileInfo(schema).isDir()) {
                err(QStringLiteral("Schema-Ordner \"%1\" nicht gefunden.").arg(schema));
                return kFailed;
            }
            const int rc = c.run(args, schema, kv::dbtool::connectParams(args.first()));
            if (rc == kUsage) {
                usage();
                return kRefused;
            }
            return rc;
        }
    }
    err(QStringLiteral("Unbekannter Befehl: %1").arg(name));
    usage();
    return kRefused;
}
