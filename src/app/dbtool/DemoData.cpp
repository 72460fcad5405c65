#include "app/dbtool/DemoData.h"

#include "app/dbtool/SchemaUpgrade.h"
#include "app/dbtool/ToolDatabase.h"
#include "base/Error.h"
#include "data/rights/PasswordStore.h"
#include "platform/firebird/Connection.h"
#include "platform/firebird/Script.h"
#include "platform/firebird/Statement.h"
#include "platform/firebird/Transaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kv::dbtool {

QString demoPassword()
{
    const QString set = qEnvironmentVariable("KORDAVENT_DEMO_PASSWORD");
    // An empty variable counts as unset and gives the default.
    return set.isEmpty() ? QString::fromLatin1(kDemoPasswordDefault) : set;
}

bool isEmptyOfBusinessData(kv::fb::Connection& connection)
{
    kv::fb::Transaction tx(connection, {kv::fb::Isolation::ReadCommitted, false, true, 0, true});
    // "first 1" keeps each count at 0 or 1 without counting a whole table; only whether the sum is
    // zero matters.
    kv::fb::Statement st(tx, QStringLiteral(
        "select (select count(*) from (select first 1 nr from t_kunden)) + "
        "(select count(*) from (select first 1 nr from t_auftrag)) from rdb$database"));
    st.execute();
    return st.asInt64(0) == 0;
}

QString demoRefusal(kv::fb::Connection& connection, const QString& database)
{
    kv::fb::Transaction tx(connection, {kv::fb::Isolation::ReadCommitted, false, true, 0, true});
    // Full counts here, because the refusal text names them; the :demo parameter appears twice and
    // is set once.
    kv::fb::Statement st(tx, QStringLiteral(
        "select (select count(*) from t_kunden), (select count(*) from t_auftrag), "
        "(select count(*) from t_lms_account where acc_name = :demo), "
        "(select count(*) from t_lms_account where acc_name = :demo and acc_pw is not null) from rdb$database"));
    st.setParam(QStringLiteral("demo"), QString::fromLatin1(kDemoUser));
    st.execute();
    const qint64 customers = st.asInt64(0);
    const qint64 orders = st.asInt64(1);
    // Empty text means loading may go ahead; customers alone, or orders alone, are enough to block
    // it.
    if (customers == 0 && orders == 0)
        return {};
    // Example: 12 customers, 0 orders and a DEMO account give the extra hint with "keine
    // Aufträge". 30 orders and a DEMO account with a password give only the plain refusal.
    const bool demoAccount = st.asInt64(2) > 0;
    const bool demoPassword = st.asInt64(3) > 0;
    QString text = QStringLiteral("Die Datenbank \"%1\" enthält bereits Kunden oder Aufträge (%2 Kunden, %3 Aufträge); "
                                  "die Demo-Daten werden nur in eine leere Datenbank geladen.")
                       .arg(database).arg(customers).arg(orders);
    // Older tools committed each demo file on its own; a load ended between them left exactly this.
    if (demoAccount && (orders == 0 || !demoPassword))
        text += QStringLiteral("\nDas sieht nach einem abgebrochenen Laden der Demo-Daten aus (%1, %2). "
                               "Legen Sie mit \"kordavent-db create\" eine neue Datenbank an und laden Sie die Demo-Daten dort.")
                    .arg(orders == 0 ? QStringLiteral("keine Aufträge") : QStringLiteral("%1 Aufträge").arg(orders),
                         demoPassword ? QStringLiteral("Konto %1 mit Passwort").arg(QLatin1StringView(kDemoUser))
                                      : QStringLiteral("Konto %1 ohne Passwort").arg(QLatin1StringView(kDemoUser)));
    return text;
}

void loadDemo(kv::fb::Connection& connection, const QString& schemaDir)
{
    // Schema version and refusal are checked here too, so a wrong database is refused even when
    // this is called without cmdDemo.
    if (readSchemaVersion(connection) < 1)
        throw kv::Error(QStringLiteral("Die Datenbank ist keine Kordavent-Datenbank (keine Schema-Version)."));
    const QString refused = demoRefusal(connection, connection.params().database);
    if (!refused.isEmpty())
        throw kv::Error(refused);
    // All files and the password in one transaction: an interrupted load leaves nothing, so a
    // rerun starts from an empty database again.
    const QDir dir(schemaDir + QStringLiteral("/demo"));
    // Sorted by name, which fixes the load order; only files ending in .sql directly in the demo
    // folder are taken.
    const QStringList files = dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
    if (files.isEmpty())
        throw kv::Error(QStringLiteral("Keine Demo-Skripte in \"%1\".").arg(dir.path()));
    kv::fb::Transaction tx(connection);
    for (const QString& name : files) {
        QFile f(dir.filePath(name));
        if (!f.open(QIODevice::ReadOnly))
            throw kv::Error(QStringLiteral("Demo-Skript \"%1\" kann nicht gelesen werden: %2").arg(name, f.errorString()));
        const QString text = QString::fromUtf8(f.readAll());
        // A file with its own COMMIT is rejected before it runs; the files run before it are still
        // uncommitted in tx.
        if (commitsOnItsOwn(text))
            throw kv::Error(QStringLiteral("Demo-Skript \"%1\" enthält ein COMMIT; die Demo-Daten werden in genau einer "
                                           "Transaktion geladen.").arg(name));
        kv::fb::Script script(tx);
        // No automatic DDL commits, so every file stays in the one transaction.
        script.setAutoDdl(false);
        script.setAfterStatement(&statementDone);
        // On failure the message names the file, the line and the statement; the transaction is
        // not committed, so no demo data stays.
        if (!script.run(text, false)) {
            const kv::fb::ScriptFailure& failure = script.failure();
            throw kv::Error(QStringLiteral("Demo-Skript \"%1\", Zeile %2: %3\n%4\nEs wurden keine Demo-Daten geladen.")
                                .arg(name).arg(failure.line).arg(failure.message, failure.statement));
        }
    }
    // The scripts keep no password; the demo user gets the documented one as a hash.
    if (!kv::rights::SetAccountPasswordByName(tx, QString::fromLatin1(kDemoUser), demoPassword(), false))
        throw kv::Error(QStringLiteral("Das Demo-Konto %1 fehlt.").arg(QLatin1StringView(kDemoUser)));
    statementDone();
    tx.commit();
    statementDone();
}

} // namespace kv::dbtool
