#pragma once
// One statement in its own committed transaction, for tests that set up or read back rows.
#include "platform/firebird/Connection.h"
#include "platform/firebird/Statement.h"
#include "platform/firebird/Transaction.h"

#include <QString>
#include <QVariant>

namespace kvtest {

// Prepares sql with positional parameters, executes it, hands the statement to read and commits.
template <typename Read>
auto runStatement(kv::fb::Connection& c, const QString& sql, const QVariantList& params, Read read)
{
    kv::fb::Transaction tx(c);
    kv::fb::Statement st(tx, sql);
    for (int i = 0; i < params.size(); ++i)
        st.setParam(i, params[i]);
    st.execute();
    auto result = read(st);
    tx.commit();
    return result;
}

// The first column of the first row of a select (null when there is no row).
inline QVariant scalar(kv::fb::Connection& c, const QString& sql, const QVariantList& params = {})
{
    return runStatement(c, sql, params, [](kv::fb::Statement& st) { return st.hasRow() ? st.value(0) : QVariant(); });
}

// The same as text: "<null>" for NULL, "<no row>" without a row.
inline QString scalarText(kv::fb::Connection& c, const QString& sql, const QVariantList& params = {})
{
    return runStatement(c, sql, params, [](kv::fb::Statement& st) {
        if (!st.hasRow())
            return QStringLiteral("<no row>");
        return st.isNull(0) ? QStringLiteral("<null>") : st.asString(0);
    });
}

inline qint64 count(kv::fb::Connection& c, const QString& sql, const QVariantList& params = {})
{
    return scalar(c, sql, params).toLongLong();
}

inline void exec(kv::fb::Connection& c, const QString& sql, const QVariantList& params = {})
{
    runStatement(c, sql, params, [](kv::fb::Statement&) { return 0; });
}

} // namespace kvtest
