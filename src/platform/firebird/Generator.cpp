/*
 * Reads, advances and sets generators by writing a checked name into SQL text. genId selects
 * gen_id from rdb$database inside the caller's transaction, while setGenerator sends SET GENERATOR
 * through the connection's executeImmediate.
 */
#include "platform/firebird/Generator.h"

#include "platform/firebird/Connection.h"
#include "platform/firebird/FbError.h"
#include "platform/firebird/Statement.h"
#include "platform/firebird/Transaction.h"

#include <QRegularExpression>

namespace kv::fb {

bool isPlainIdentifier(const QString& name)
{
    // A letter, then up to 62 letters, digits, underscores or dollar signs, so 63 characters at
    // most; quoted names and non-ASCII letters fail.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z][A-Za-z0-9_$]{0,62}$"));
    return re.match(name).hasMatch();
}

namespace {

void checkName(const QString& name)
{
    // The name goes into SQL text, so only identifiers pass.
    if (!isPlainIdentifier(name))
        throw FbError(QStringLiteral("Ungültiger Generatorname: %1").arg(name));
}

} // namespace

qint64 genId(Transaction& transaction, const QString& name, qint64 step)
{
    checkName(name);
    Statement st(transaction,
                 QStringLiteral("select gen_id(%1, %2) from rdb$database").arg(name).arg(step));
    st.execute();
    return st.asInt64(0);
}

void setGenerator(Transaction& transaction, const QString& name, qint64 value)
{
    checkName(name);
    transaction.connection().executeImmediate(QStringLiteral("set generator %1 to %2").arg(name).arg(value));
}

} // namespace kv::fb
