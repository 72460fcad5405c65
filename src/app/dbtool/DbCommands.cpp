/*
 * Implements the upgrade, demo and generate commands and turns each outcome into an exit code,
 * with German messages on standard output and standard error. Each command checks its arguments,
 * attaches for writing through openForWriting, and hands the work to SchemaUpgrade, DemoData or
 * BenchData. Upgrade and demo ask for page validation when attaching. An engine error with
 * page-damage codes met during their work becomes kRefused, like the validation's own finding;
 * other errors give kFailed. Upgrade also grants server privileges afterwards, even when no step
 * was applied.
 */
#include "app/dbtool/DbCommands.h"

#include "app/dbtool/BenchData.h"
#include "app/dbtool/DemoData.h"
#include "app/dbtool/SchemaUpgrade.h"
#include "app/dbtool/ToolDatabase.h"
#include "base/Error.h"
#include "data/rights/KordaAdminData.h"
#include "data/rights/PasswordStore.h"
#include "platform/firebird/FbError.h"
#include "platform/firebird/Validation.h"
#include "platform/firebird/Statement.h"
#include "platform/firebird/Transaction.h"

#include <QElapsedTimer>
#include <QLocale>

#include <cstdio>

namespace kv::dbtool {

void err(const QString& text)
{
    std::fputs(text.toUtf8().constData(), stderr);
    std::fputc('\n', stderr);
}

void out(const QString& text)
{
    std::fputs(text.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    // Flushed so that each line, including generate's progress lines, appears at once even when
    // standard output goes to a pipe or file and is fully buffered.
    std::fflush(stdout);
}

namespace {

// openForWriting with the reason on standard error: kOk when attached, else kRefused.
int attachForWriting(const kv::fb::ConnectParams& params, kv::fb::Connection& connection, bool validate = false)
{
    // An empty reason means the connection is attached; any text is the refusal and is printed as
    // it is.
    const QString refused = kv::dbtool::openForWriting(params, connection, validate);
    if (refused.isEmpty())
        return kOk;
    err(refused);
    return kRefused;
}

// A page the validation let pass that the work then read as damaged: the same refusal as
// the validation's (the engine's own lines are the finding), never a plain failure.
int refuseDamaged(const QString& path, const kv::fb::FbError& e)
{
    // Any other engine error returns kOk (0), so the caller's if-with-initializer falls through to
    // its own failure message; only page-damage codes become kRefused.
    if (!kv::fb::IsPageDamageError(e.codes()))
        return kOk;
    err(kv::fb::damagedDatabaseMessage(path, kv::fb::DamageSeenByEngine(e)));
    return kRefused;
}

} // namespace

// Runs each line of ServerPrivilegeLines as one statement in a single transaction. The trailing
// semicolon is cut because statements run one at a time. A COMMIT WORK line is skipped so that the
// commit at the end is the only one. If any statement throws, that commit is never reached. The
// count covers executed statements only, so skipped commit lines are not counted.
int grantServerPrivileges(kv::fb::Connection& connection)
{
    kv::fb::Transaction tx(connection);
    int granted = 0;
    for (const QString& line : kv::rights::ServerPrivilegeLines(tx)) {
        QString sql = line.trimmed();
        if (sql.endsWith(u';'))
            sql.chop(1);
        // Compared after trimming and cutting the semicolon, so "commit work;" in any letter case
        // matches as well.
        if (sql.compare(QLatin1StringView("COMMIT WORK"), Qt::CaseInsensitive) == 0)
            continue; // the one commit below
        kv::fb::Statement st(tx, sql);
        st.execute();
        ++granted;
    }
    tx.commit();
    return granted;
}

// Catches only kv::Error; the report line uses the count that grantServerPrivileges returned.
bool grantAll(kv::fb::Connection& connection, const QString& path)
{
    try {
        const int granted = grantServerPrivileges(connection);
        out(QStringLiteral("Berechtigungen für %1 Datenbankobjekte vergeben.").arg(granted));
        return true;
    } catch (const kv::Error& e) {
        err(QStringLiteral("Berechtigungen für die Datenbank \"%1\" konnten nicht vergeben werden:\n%2").arg(path, e.message()));
        return false;
    }
}

int cmdUpgrade(const QStringList& args, const QString& schemaDir, const kv::fb::ConnectParams& params)
{
    if (args.size() != 1)
        return kUsage;
    const QString path = args.value(0);
    int known = 0;
    try {
        // The folder's known version is read before attaching, so a broken schema folder fails
        // with kFailed without opening the database.
        known = knownVersion(schemaDir);
    } catch (const kv::Error& e) {
        err(e.message());
        return kFailed;
    }
    kv::fb::Connection connection;
    // A damaged file is refused before anything is written to it.
    if (const int refused = attachForWriting(params, connection, true))
        return refused;
    const int current = readSchemaVersion(connection);
    // Checked here as well as in upgradeDatabase, so that a too-new database gives kRefused with
    // the note that it stays unchanged, not kFailed. Example: a database at 6 with a folder that
    // knows 5 is refused.
    if (current > known) {
        err(QStringLiteral("Die Datenbank \"%1\" hat die Schema-Version %2, dieses Programm kennt nur bis Version %3. "
                           "Bitte verwenden Sie ein neueres Programm; die Datenbank bleibt unverändert.")
                .arg(path).arg(current).arg(known));
        return kRefused;
    }
    try {
        // AfterSchemaStep is the step work: it runs inside each step's transaction and once more
        // at the end.
        const UpgradeReport r = upgradeDatabase(connection, schemaDir, &kv::rights::AfterSchemaStep);
        // With no step applied, r.to equals r.from and the database is reported as current.
        if (r.applied.isEmpty())
            out(QStringLiteral("Die Datenbank \"%1\" ist aktuell (Schema-Version %2).").arg(path).arg(r.to));
        else
            out(QStringLiteral("Datenbank \"%1\" von Schema-Version %2 auf %3 gebracht (%4).")
                    .arg(path).arg(r.from).arg(r.to).arg(r.applied.join(QStringLiteral(", "))));
    } catch (const kv::fb::FbError& e) {
        // FbError is caught before kv::Error so that a damaged page met during the work is
        // reported as a refusal, as the validation would have done.
        if (const int refused = refuseDamaged(path, e))
            return refused;
        err(QStringLiteral("Upgrade der Datenbank \"%1\" fehlgeschlagen:\n%2").arg(path, e.message()));
        return kFailed;
    } catch (const kv::Error& e) {
        err(QStringLiteral("Upgrade der Datenbank \"%1\" fehlgeschlagen:\n%2").arg(path, e.message()));
        return kFailed;
    }
    // Also on a current database: tables of this or an earlier release become usable for the
    // server logins the program keeps per account.
    if (!grantAll(connection, path))
        return kFailed;
    return kOk;
}

int cmdDemo(const QStringList& args, const QString& schemaDir, const kv::fb::ConnectParams& params)
{
    if (args.size() != 1)
        return kUsage;
    const QString path = args.value(0);
    kv::fb::Connection connection;
    if (const int refused = attachForWriting(params, connection, true))
        return refused;
    try {
        // Asked first so that a database with customers or orders gives kRefused; loadDemo repeats
        // the check, but there it would surface only as kFailed.
        const QString found = demoRefusal(connection, path);
        if (!found.isEmpty()) {
            err(found);
            return kRefused;
        }
        loadDemo(connection, schemaDir);
    } catch (const kv::fb::FbError& e) {
        if (const int refused = refuseDamaged(path, e))
            return refused;
        err(QStringLiteral("Demo-Daten konnten nicht geladen werden:\n%1").arg(e.message()));
        return kFailed;
    } catch (const kv::Error& e) {
        err(QStringLiteral("Demo-Daten konnten nicht geladen werden:\n%1").arg(e.message()));
        return kFailed;
    }
    out(QStringLiteral("Demo-Daten in \"%1\" geladen.").arg(path));
    return kOk;
}

// Takes exactly PATH --scale N; the schema folder is not used.
int cmdGenerate(const QStringList& args, const QString& /*schemaDir*/, const kv::fb::ConnectParams& params)
{
    if (args.size() != 3)
        return kUsage;
    const QString path = args.value(0);
    bool ok = false;
    // QLocale::c() parses the same way whatever the user's locale: "0.05" gives 0.05 and "0,05"
    // fails. A second argument other than --scale leaves ok false, so it gets the same message and
    // kRefused, not kUsage.
    const double scale = args.value(1) == QStringLiteral("--scale") ? QLocale::c().toDouble(args.value(2), &ok) : 0.0;
    // !(scale > 0) also rejects NaN; the accepted range is 0 < N ≤ 100.
    if (!ok || !(scale > 0) || scale > 100) {
        err(QStringLiteral("Aufruf: kordavent-db generate PATH --scale N (N größer 0 bis 100, z. B. 0.05 oder 1)"));
        return kRefused;
    }
    kv::fb::Connection connection;
    // Attached without the page validation that the other two commands ask for.
    if (const int refused = attachForWriting(params, connection))
        return refused;
    try {
        // Checked before anything is written.
        if (!isEmptyOfBusinessData(connection)) {
            err(QStringLiteral("Die Datenbank \"%1\" enthält bereits Kunden oder Aufträge; Testdaten werden nur in eine "
                               "leere Datenbank geschrieben.").arg(path));
            return kRefused;
        }
        const BenchCounts planned = benchCounts(scale);
        out(QStringLiteral("Erzeuge Testdaten (Umfang %1): %2 Kunden, %3 Artikel, %4 Staffelpreise, %5 Aufträge, "
                           "%6 Positionen, %7 Lieferscheine")
                .arg(scale).arg(planned.customers).arg(planned.articles).arg(planned.scales).arg(planned.orders)
                .arg(planned.positions).arg(planned.deliveryNotes));
        QElapsedTimer timer;
        timer.start();
        QString lastTable;
        const BenchCounts c = generateBenchData(connection, scale, [&](const QString& table, qint64 done, qint64 of) {
            // Prints when a table is finished, when a new table starts, and when done falls within
            // the first 20,000 of each 200,000. Example: done 400,000 prints, 420,000 does not.
            if (done == of || table != lastTable || done % 200000 < 20000)
                out(QStringLiteral("  %1: %2 / %3").arg(table).arg(done).arg(of));
            lastTable = table;
        });
        // At least 1 ms, so the rate below never divides by zero: an elapsed 0 ms becomes 0.001 s.
        const double seconds = std::max<qint64>(1, timer.elapsed()) / 1000.0;
        out(QStringLiteral("%1 Zeilen in %2 s geschrieben (%3 Zeilen/s).")
                .arg(c.total()).arg(seconds, 0, 'f', 1).arg(qRound64(c.total() / seconds)));
    } catch (const kv::Error& e) {
        err(QStringLiteral("Testdaten konnten nicht erzeugt werden:\n%1").arg(e.message()));
        return kFailed;
    }
    return kOk;
}

} // namespace kv::dbtool
