#include "app/dbtool/DemoData.h"

#include "app/dbtool/SchemaUpgrade.h"
#include "base/Error.h"
#include "data/rights/PasswordStore.h"
#include "platform/firebird/Connection.h"
#include "platform/firebird/Script.h"
#include "platform/firebird/Statement.h"
#include "platform/firebird/Transaction.h"

#include <QFileInfo>

namespace kv::dbtool {

QString demoPassword()
{
    const QString set = qEnvironmentVariable("KORDAVENT_DEMO_PASSWORD");
    return set.isEmpty() ? QString::fromLatin1(kDemoPasswordDefault) : set;
}

bool isEmptyOfBusinessData(kv::fb::Connection& connection)
{
    kv::fb::Transaction tx(connection, {kv::fb::Isolation::ReadCommitted, false, true, 0, true});
    kv::fb::Statement st(tx, QStringLiteral(
        "select (select count(*) from (select first 1 nr from t_kunden)) + "
        "(select count(*) from (select first 1 nr from t_auftrag)) from rdb$database"));
    st.execute();
    return st.asInt64(0) == 0;
}

void loadDemo(kv::fb::Connection& connection, const QString& schemaDir)
{
    if (readSchemaVersion(connection) < 1)
        throw kv::Error(QStringLiteral("Die Datenbank ist keine Kordavent-Datenbank (keine Schema-Version)."));
    if (!isEmptyOfBusinessData(connection))
        throw kv::Error(QStringLiteral("Die Datenbank enthält bereits Kunden oder Aufträge; die Demo-Daten werden nur in eine leere Datenbank geladen."));
    kv::fb::ScriptFailure failure;
    if (!kv::fb::runScriptFolder(connection, schemaDir + QStringLiteral("/demo"), &failure))
        throw kv::Error(QStringLiteral("Demo-Skript \"%1\", Zeile %2: %3\n%4")
                            .arg(QFileInfo(failure.file).fileName()).arg(failure.line)
                            .arg(failure.message, failure.statement));
    // The scripts keep no password; the demo user gets the documented one as a hash.
    kv::fb::Transaction tx(connection);
    if (!kv::rights::SetAccountPasswordByName(tx, QString::fromLatin1(kDemoUser), demoPassword(), false))
        throw kv::Error(QStringLiteral("Das Demo-Konto %1 fehlt.").arg(QLatin1StringView(kDemoUser)));
    tx.commit();
}

} // namespace kv::dbtool
