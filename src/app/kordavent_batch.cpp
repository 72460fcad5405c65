// kordavent-batch: the batch jobs and file writers of the subsystems without a window, for cron
// on the server and for the tests. "kordavent-batch BEFEHL DATENBANK [Optionen]"; each subsystem
// registers its commands. Exit codes: 0 done, 1 failed, 2 bad input (nothing changed).
#include "app/dbtool/ToolDatabase.h"
#include "base/Error.h"
#include "core/Config.h"
#include "core/Log.h"
#include "data/ErrorTranslation.h"
#include "data/batch/BatchCommand.h"
#include "platform/firebird/Connection.h"
#include "platform/firebird/FbError.h"
#include "platform/firebird/Validation.h"
#include "shell/modules/Subsystem.h"

#include <QGuiApplication>
#include <QTextStream>

#include <cstdio>

namespace {

using namespace kv::batch;

const QString kSender = QStringLiteral("kordavent-batch");

void usage(QTextStream& s)
{
    s << "Aufruf: kordavent-batch BEFEHL DATENBANK [Optionen]\n"
         "DATENBANK: Pfad der Datenbankdatei oder host/port:pfad auf einem Firebird-Server "
         "(Anmeldung aus $ISC_USER und $ISC_PASSWORD).\n"
         "Befehle:\n";
    for (const Command& c : Commands())
        s << "  kordavent-batch " << c.name << " DATENBANK " << c.usage << "\n      " << c.summary << '\n';
    s << "  kordavent-batch help\n      zeigt diese Übersicht\n";
    s.flush();
}

// The program's log folder: the configured one when this machine has a Kordavent.cfg, else the
// per-user default; a cron job on a server without the desktop program still logs.
void startLog(QTextStream& err)
{
    try {
        const kv::IConfigPtr config = kv::FindConfigFile().isEmpty() ? nullptr : kv::Config();
        kv::KV_LogIntf()
            .SetLogDir(config ? config->LogDir() : kv::UserLogDir())
            .SetArchiveDir(config ? config->LogArchiveDir() : kv::UserLogArchiveDir());
    } catch (const kv::Error& e) {
        // The job itself does not need the log.
        err << "Warnung: ohne Protokoll: " << e.message() << Qt::endl;
    }
}

// The German text of a database error as the program would show it.
QString databaseErrorText(const kv::fb::FbError& e)
{
    const kv::TranslatedError t = kv::TranslateDatabaseError(e.code(), e.lines());
    return t.message.isEmpty() ? e.message() : t.message;
}

// A database error that means the file is damaged gets the damaged-database message with its
// cure (backup and restore with gbak), as kordavent-db and the program give it; empty for any
// other error. A failed consistency check alone is confirmed by the validation first.
QString damageRefusal(const QString& database, kv::fb::Connection& db, const kv::fb::FbError& e)
{
    if (kv::fb::IsPageDamageError(e.codes()))
        return kv::fb::damagedDatabaseMessage(database, kv::fb::DamageSeenByEngine(e));
    if (!kv::fb::IsDatabaseDamageError(e.codes()))
        return {};
    try {
        db.detach(); // the validation needs the file to itself
        const kv::fb::ValidationResult result = kv::fb::validateDatabase(kv::dbtool::connectParams(database));
        return result.damaged ? kv::fb::damagedDatabaseMessage(database, result) : QString();
    } catch (const kv::fb::FbError& validation) {
        kv::WriteLogAs(kSender, QStringLiteral("Validierung nicht möglich: ") + validation.message(), kv::LogKind::Warning);
        return {};
    }
}

// Writes a refusal or failure to standard error and to the log.
void report(QTextStream& err, const QString& text)
{
    err << text << Qt::endl;
    kv::WriteLogAs(kSender, text, kv::LogKind::Error);
}

int runCommand(const Command& command, const QStringList& args, QTextStream& out, QTextStream& err)
{
    const QString& database = args.value(1);
    // A local file that is not a database is the caller's mistake; it stays untouched (a missing
    // one is never created).
    if (kv::dbtool::isLocalPath(database)) {
        const QString reason = kv::dbtool::checkLocalDatabaseFile(database);
        if (!reason.isEmpty()) {
            report(err, reason);
            return kBadInput;
        }
    }
    kv::fb::Connection db;
    const QString refused = kv::dbtool::openForWriting(kv::dbtool::connectParams(database), db);
    if (!refused.isEmpty()) {
        report(err, refused);
        return kFailed;
    }
    Context ctx{db, args.mid(2), out, err};
    try {
        return command.run(ctx);
    } catch (const BadInput& e) {
        report(err, e.message());
        err << "Aufruf: kordavent-batch " << command.name << " DATENBANK " << command.usage << Qt::endl;
        return kBadInput;
    } catch (const kv::fb::FbError& e) {
        const QString damage = damageRefusal(database, db, e);
        if (!damage.isEmpty()) {
            report(err, damage);
            return kBadInput;
        }
        report(err, databaseErrorText(e));
    } catch (const kv::Error& e) {
        report(err, e.message());
    } catch (const std::exception& e) {
        report(err, QString::fromLocal8Bit(e.what()));
    }
    return kFailed;
}

} // namespace

int main(int argc, char** argv)
{
    // Reports lay out text and write PDFs, which needs fonts: a GUI application on the
    // screen-less platform, so the tool still runs on a server without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Kordavent"));
    QCoreApplication::setOrganizationName(QStringLiteral("Kordavent"));
    QTextStream out(stdout);
    QTextStream err(stderr);
    kv::RegisterSubsystems();

    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) {
        usage(err);
        return kBadInput;
    }
    const QString& name = args.first();
    if (name == QLatin1String("help") || name == QLatin1String("--help")) {
        usage(out);
        return kDone;
    }
    const Command* command = FindCommand(name);
    if (!command) {
        err << "Unbekannter Befehl: " << name << '\n';
        usage(err);
        return kBadInput;
    }
    if (args.value(1).isEmpty() || args.value(1).startsWith(QLatin1String("--"))) {
        err << "Die Datenbank fehlt.\nAufruf: kordavent-batch " << command->name << " DATENBANK " << command->usage
            << Qt::endl;
        return kBadInput;
    }

    startLog(err);
    // The server login is never on the command line, so the call is logged as it stands.
    kv::WriteLogAs(kSender, QStringLiteral("Start: %1").arg(args.join(u' ')));
    const int rc = runCommand(*command, args, out, err);
    kv::WriteLogAs(kSender, QStringLiteral("Ende: %1, Exit-Code %2").arg(name).arg(rc));
    kv::FlushLog();
    return rc;
}
