/*
 * Finds the upgrade steps from NNNN_name.sql file names and works out the version a schema folder
 * knows, the higher of the version its creation scripts insert and its last step. It reads the
 * version a database records and brings the database up to the known version. upgradeSteps reads
 * and checks every step file before any step runs, so a bad file stops the upgrade before the
 * database changes. Each missing step then runs in its own transaction, together with the optional
 * step work and a version update guarded by the old version. Leftover relation ids are freed
 * before each step.
 */
#include "app/dbtool/SchemaUpgrade.h"

#include "app/dbtool/ToolDatabase.h"
#include "base/Error.h"
#include "platform/firebird/Connection.h"
#include "platform/firebird/FbError.h"
#include "platform/firebird/Script.h"
#include "platform/firebird/Statement.h"
#include "platform/firebird/Transaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace kv::dbtool {

namespace {

QString readText(const QString& path)
{
    // Reads the whole file as UTF-8; a file that cannot be opened throws with its path and the
    // reason.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw kv::Error(QStringLiteral("Datei \"%1\" kann nicht gelesen werden: %2").arg(path, f.errorString()));
    return QString::fromUtf8(f.readAll());
}

} // namespace

// A "commit" inside a step would end its transaction early; the tool commits each step itself.
bool commitsOnItsOwn(const QString& text)
{
    // Anchored at each line start (multiline): "commit;" or "COMMIT WORK ;" at the start of a line
    // match. A commit after other text on the same line does not, and neither does "-- commit;".
    static const QRegularExpression commit(QStringLiteral(R"(^\s*commit(\s+work)?\s*;)"),
                                           QRegularExpression::CaseInsensitiveOption
                                               | QRegularExpression::MultilineOption);
    return commit.match(text).hasMatch();
}

QList<UpgradeStep> upgradeSteps(const QString& schemaDir)
{
    QList<UpgradeStep> steps;
    const QDir dir(schemaDir + QStringLiteral("/upgrade"));
    // No upgrade folder means no steps, not an error.
    if (!dir.exists())
        return steps;
    // Four digits, an underscore, then letters, digits, '_' or '-': "0002_rechte.sql" gives
    // version 2 and "2_rechte.sql" throws. Because there are always four digits, the name sort
    // equals version order, so duplicates sit next to each other and comparing with the last step
    // finds them.
    static const QRegularExpression name(QStringLiteral(R"(^(\d{4})_[A-Za-z0-9_\-]+\.sql$)"));
    for (const QFileInfo& fi : dir.entryInfoList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name)) {
        const auto m = name.match(fi.fileName());
        if (!m.hasMatch())
            throw kv::Error(QStringLiteral("Upgrade-Schritt \"%1\": der Name muss mit der vierstelligen Versionsnummer beginnen (0002_name.sql).")
                                .arg(fi.fileName()));
        const int version = m.captured(1).toInt();
        if (!steps.isEmpty() && steps.last().version == version)
            throw kv::Error(QStringLiteral("Zwei Upgrade-Schritte für Version %1: \"%2\" und \"%3\".")
                                .arg(version).arg(QFileInfo(steps.last().file).fileName(), fi.fileName()));
        if (commitsOnItsOwn(readText(fi.absoluteFilePath())))
            throw kv::Error(QStringLiteral("Upgrade-Schritt \"%1\" enthält ein COMMIT; jeder Schritt läuft in genau einer Transaktion.")
                                .arg(fi.fileName()));
        steps.append({version, fi.absoluteFilePath()});
    }
    return steps;
}

int createdVersion(const QString& schemaDir)
{
    // Scans the top-level *.sql files in name order. The first that inserts row 1 into
    // t_kv_schema_version, with the columns in the order nr, version, gives the number: "values
    // (1, 3)" gives 3. Throws when no file does.
    static const QRegularExpression insert(
        QStringLiteral(R"(insert\s+into\s+t_kv_schema_version\s*\(\s*nr\s*,\s*version\s*\)\s*values\s*\(\s*1\s*,\s*(\d+)\s*\))"),
        QRegularExpression::CaseInsensitiveOption);
    const QDir dir(schemaDir);
    for (const QString& file : dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name)) {
        const auto m = insert.match(readText(dir.filePath(file)));
        if (m.hasMatch())
            return m.captured(1).toInt();
    }
    throw kv::Error(QStringLiteral("Im Schema-Ordner \"%1\" wird keine Schema-Version angelegt.").arg(schemaDir));
}

int knownVersion(const QString& schemaDir)
{
    const QList<UpgradeStep> steps = upgradeSteps(schemaDir);
    const int created = createdVersion(schemaDir);
    // Example: created version 3 and last step 0005 give 5; with no steps the result is 3.
    return steps.isEmpty() ? created : std::max(created, steps.last().version);
}

int readSchemaVersion(kv::fb::Connection& connection)
{
    kv::fb::Transaction tx(connection, {kv::fb::Isolation::ReadCommitted, false, true, 0, true});
    // The table is looked up in the system table first (names stored in upper case), so a database
    // without it gives -1 instead of an error.
    kv::fb::Statement has(tx, QStringLiteral(
        "select count(*) from rdb$relations where rdb$relation_name = 'T_KV_SCHEMA_VERSION'"));
    has.execute();
    if (has.asInt64(0) == 0)
        return -1;
    kv::fb::Statement st(tx, QStringLiteral("select version from t_kv_schema_version where nr = 1"));
    st.execute();
    // A missing row or a null version also gives -1.
    if (!st.hasRow() || st.isNull(0))
        return -1;
    return static_cast<int>(st.asInt64(0));
}

int freeLeftoverTablePages(kv::fb::Connection& connection)
{
    // Reads two numbers in a fresh transaction on each call: the highest relation id that has
    // pages but no relation (-1 when there is none), and the database's current relation id, which
    // the loop treats as the next one to be handed out.
    auto ids = [&]() {
        kv::fb::Transaction tx(connection, {kv::fb::Isolation::ReadCommitted, false, true, 0, true});
        kv::fb::Statement st(tx, QStringLiteral(
            "select (select max(p.rdb$relation_id) from rdb$pages p where not exists "
            "(select * from rdb$relations r where r.rdb$relation_id = p.rdb$relation_id)), "
            "rdb$relation_id from rdb$database"));
        st.execute();
        return std::pair<qint64, qint64>(st.isNull(0) ? -1 : st.asInt64(0), st.asInt64(1));
    };
    QStringList placeholders;
    {
        // Placeholders of a run that was itself interrupted.
        kv::fb::Transaction tx(connection, {kv::fb::Isolation::ReadCommitted, false, true, 0, true});
        // Names of placeholders already there are collected first so they are dropped below as
        // well.
        kv::fb::Cursor c(tx, QStringLiteral("select trim(rdb$relation_name) as name from rdb$relations "
                                            "where rdb$relation_name starting with 'KV_FREI_'"));
        while (c.next())
            placeholders << c.asString(QStringLiteral("NAME"));
    }
    auto [highest, next] = ids();
    // Ids below the next one are never handed out again.
    while (next <= highest) {
        const QString name = QStringLiteral("kv_frei_%1").arg(next);
        connection.executeImmediate(QStringLiteral("create table %1 (x integer)").arg(name));
        statementDone();
        placeholders << name;
        next = ids().second;
    }
    // Every placeholder is dropped, those left by an interrupted earlier run included, and the
    // returned count covers both kinds.
    for (const QString& name : placeholders) {
        connection.executeImmediate(QStringLiteral("drop table %1").arg(name));
        statementDone();
    }
    return int(placeholders.size());
}

UpgradeReport upgradeDatabase(kv::fb::Connection& connection, const QString& schemaDir, const StepWork& stepWork)
{
    UpgradeReport report;
    report.from = readSchemaVersion(connection);
    if (report.from < 1)
        throw kv::Error(QStringLiteral("Die Datenbank ist keine Kordavent-Datenbank (keine Schema-Version)."));
    const QList<UpgradeStep> steps = upgradeSteps(schemaDir);
    const int known = knownVersion(schemaDir);
    if (report.from > known)
        throw kv::Error(QStringLiteral("Die Datenbank hat die Schema-Version %1, dieses Programm kennt nur bis Version %2. "
                                       "Bitte verwenden Sie ein neueres Programm.")
                            .arg(report.from).arg(known));
    int current = report.from;
    for (const UpgradeStep& step : steps) {
        // Steps at or below the database's version are skipped; a gap throws. Example: at version
        // 2 with steps 0002 and 0004, 0002 is skipped and 0004 fails because 3 is missing. Steps
        // committed earlier in this run stay.
        if (step.version <= current)
            continue;
        if (step.version != current + 1)
            throw kv::Error(QStringLiteral("Upgrade-Schritt für Version %1 fehlt (gefunden: \"%2\").")
                                .arg(current + 1).arg(QFileInfo(step.file).fileName()));
        // Runs before each step's transaction is opened, not only before the first step.
        freeLeftoverTablePages(connection);
        kv::fb::Transaction tx(connection);
        kv::fb::Script script(tx);
        // New metadata becomes visible at commit only; a step is one unit, so no early commits.
        script.setAutoDdl(false);
        script.setAfterStatement(&statementDone);
        // A failing script throws before the try below; nothing of the step is committed, and the
        // message names the version the database stays at.
        if (!script.run(readText(step.file), false)) {
            const kv::fb::ScriptFailure& f = script.failure();
            throw kv::Error(QStringLiteral("Upgrade-Schritt \"%1\" fehlgeschlagen (Zeile %2): %3\n%4\n"
                                           "Die Datenbank bleibt auf Schema-Version %5.")
                                .arg(QFileInfo(step.file).fileName()).arg(f.line).arg(f.message, f.statement)
                                .arg(current));
        }
        try {
            if (stepWork) {
                stepWork(tx, step.version);
                statementDone();
            }
            // Guarded by the old version, so exactly one row changes only if the version is still
            // the one this step started from.
            kv::fb::Statement mark(tx, QStringLiteral(
                "update t_kv_schema_version set version = :neu, angewendet_am = current_timestamp, "
                "angewendet_von = current_user where nr = 1 and version = :alt"));
            mark.setParam(QStringLiteral("neu"), step.version);
            mark.setParam(QStringLiteral("alt"), current);
            mark.execute();
            // Someone else upgraded meanwhile: leave everything to them.
            if (mark.rowsAffected() != 1)
                throw kv::Error(QStringLiteral("Die Schema-Version wurde während des Upgrades verändert."));
            statementDone();
            tx.commit();
            statementDone();
        } catch (...) {
            // Whatever was thrown, the step's transaction is rolled back before rethrowing, so the
            // script's changes are not kept.
            if (tx.isActive())
                tx.rollback();
            throw;
        }
        // The step is counted, and current moves on, only after its commit.
        report.applied.append(QFileInfo(step.file).fileName());
        current = step.version;
    }
    report.to = current;
    // Runs even when no step was applied: a database already at 5 gets stepWork(tx, 5) in a
    // transaction of its own.
    if (stepWork) {
        kv::fb::Transaction tx(connection);
        stepWork(tx, current);
        statementDone();
        tx.commit();
        statementDone();
    }
    return report;
}

} // namespace kv::dbtool
