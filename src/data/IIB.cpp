/*
 * Implements the compatibility layer around a process-wide default connection and scratch cursor
 * held in file-scope pointers. The helper returned by IB() builds each of its objects on first
 * request and keeps it for its own lifetime, so repeated calls return the same object. Server
 * errors from fb calls are passed to the connection's raise, while the SQL helpers replace any
 * std::exception with "Error in SQL.". TQueryThread opens its own connection from copied
 * parameters and runs the work. It then hands done to the GUI thread and tears its objects down in
 * reverse order of creation.
 */
#include "data/IIB.h"

#include "base/Error.h"
#include "core/Log.h"
#include "platform/dataset/Connection.h"
#include "platform/dataset/TOBK_Query.h"
#include "platform/firebird/Connection.h"
#include "platform/firebird/FbError.h"
#include "platform/firebird/Generator.h"
#include "platform/firebird/Script.h"
#include "platform/firebird/Transaction.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <cmath>

namespace kv {

namespace {

// Not owned; SetDefaultConnection sets it and the caller keeps the connection alive.
TOBK_Connection* g_default = nullptr;
// Bound to the default connection's transaction, so it must be dropped whenever that connection
// changes.
std::unique_ptr<TIB_Cursor> g_scratch;

[[noreturn]] void errorInSql() { throw Error(QStringLiteral("Error in SQL.")); }

class TIB final : public IIB {
public:
    // Holds only a reference: the connection must outlive the helper and everything it made.
    explicit TIB(TOBK_Connection& c) : m_connection(c) {}

    QStringList& Lines(const QString& text) override
    {
        // Only the first call's text is used; text passed to later calls is ignored.
        if (!m_lines) {
            QString t = text;
            // Normalises CRLF so no line keeps a trailing '\r'; "a\r\nb" gives ["a","b"].
            t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
            m_lines = std::make_unique<QStringList>(t.split(u'\n'));
            // Splitting an empty string yields one empty element; clearing it makes empty text an
            // empty list.
            if (m_lines->size() == 1 && m_lines->first().isEmpty())
                m_lines->clear();
        }
        return *m_lines;
    }

    TStringListEx& CommaLines(const QString& text, bool isCommaText) override
    {
        if (!m_commaLines) {
            m_commaLines = std::make_unique<TStringListEx>();
            // Without comma text the lines come from Lines, which has its own cache: text given to
            // an earlier Lines call wins.
            if (isCommaText)
                *m_commaLines << fromCommaText(text);
            else
                *m_commaLines << Lines(text);
        }
        return *m_commaLines;
    }

    fb::Statement& Statement() override
    {
        if (!m_statement)
            m_statement = std::make_unique<fb::Statement>(m_connection.defaultTransaction().fb());
        return *m_statement;
    }

    TIB_Cursor& Cursor() override
    {
        if (!m_cursor)
            m_cursor = std::make_unique<TIB_Cursor>(m_connection.defaultTransaction());
        return *m_cursor;
    }

    TOBK_Query& Query(const QString& sql) override
    {
        // The SQL is applied and opened only when the query is created; later calls return it
        // unchanged whatever sql they pass.
        if (!m_query) {
            m_query = std::make_unique<TOBK_Query>(m_connection);
            m_query->FieldsVisualFix = true;
            if (!sql.isEmpty()) {
                m_query->setSql(sql);
                m_query->open();
            }
        }
        return *m_query;
    }

    qint64 Generator(const QString& name, int mode, qint64 value) override
    {
        fb::Transaction& tr = m_connection.defaultTransaction().fb();
        try {
            // Mode 2 sets the generator and then reads it with a step of 0. Mode 1 advances it by
            // one. Any other mode reads with a step of 0.
            if (mode == 2)
                fb::setGenerator(tr, name, value);
            return fb::genId(tr, name, mode == 1 ? 1 : 0);
        } catch (const fb::FbError& e) {
            m_connection.raise(e);
        }
    }

    bool ExecuteImmediate(const QString& sql) override
    {
        try {
            fb::Statement st(m_connection.defaultTransaction().fb(), sql);
            st.execute();
            // The transaction is told the statement is done only after a successful execute.
            m_connection.defaultTransaction().fb().statementDone();
        } catch (const fb::FbError& e) {
            m_connection.raise(e);
        }
        return true;
    }

    bool RunScript(const QString& script, bool commit) override
    {
        // A transaction of its own: a failure takes back everything since the last
        // "commit work;" instead of leaving a half-applied script behind. What succeeds is
        // kept whether or not commit was asked, as the auto-committing default did.
        Q_UNUSED(commit);
        fb::Script runner(m_connection.database());
        const bool ok = runner.run(script, true);
        if (!ok)
            WriteLogAs(QStringLiteral("TIB"), QStringLiteral("Script failed at line %1: %2")
                                                  .arg(runner.failure().line).arg(runner.failure().message));
        return ok;
    }

private:
    TOBK_Connection& m_connection;
    std::unique_ptr<QStringList> m_lines;
    std::unique_ptr<TStringListEx> m_commaLines;
    std::unique_ptr<fb::Statement> m_statement;
    std::unique_ptr<TIB_Cursor> m_cursor;
    std::unique_ptr<TOBK_Query> m_query;
};

// Reads the field of the dataset's current row by name.
QVariant columnValue(const Dataset& ds, const QString& column) { return ds.fieldByName(column).value(); }

} // namespace

// ---- TIB_Cursor

TIB_Cursor::TIB_Cursor(TOBK_Transaction& transaction) : m_transaction(transaction) {}
TIB_Cursor::~TIB_Cursor() = default;

void TIB_Cursor::setSql(const QString& sql)
{
    // The statement is dropped so the next First prepares the new SQL. Parameters set earlier are
    // kept and applied again.
    Close();
    m_statement.reset();
    m_sql = sql;
}

// Setting the same name twice replaces the earlier value.
void TIB_Cursor::setParam(const QString& name, const QVariant& value) { m_params.insert(name, value); }

void TIB_Cursor::First()
{
    // Always restarts from the beginning, even when a cursor is already open.
    Close();
    try {
        if (!m_statement)
            m_statement = std::make_unique<fb::Statement>(m_transaction.fb(), m_sql);
        // All stored parameters are applied again on every First, after clearing the statement's
        // old ones.
        m_statement->clearParams();
        for (auto it = m_params.cbegin(); it != m_params.cend(); ++it)
            m_statement->setParam(it.key(), it.value());
        m_cursor = std::make_unique<fb::Cursor>(*m_statement);
        // A query with no rows leaves Eof true right away.
        m_eof = !m_cursor->next();
    } catch (const fb::FbError& e) {
        // Marked at end before raising, so the cursor never reports a current row after a failure.
        m_eof = true;
        m_transaction.connection().raise(e);
    }
}

void TIB_Cursor::Next()
{
    // Does nothing before First and after the last row.
    if (m_eof || !m_cursor)
        return;
    try {
        m_eof = !m_cursor->next();
    } catch (const fb::FbError& e) {
        m_eof = true;
        m_transaction.connection().raise(e);
    }
}

void TIB_Cursor::Close()
{
    // The prepared statement stays, so First can reopen without preparing again.
    m_cursor.reset();
    m_eof = true;
}

const fb::Row& TIB_Cursor::row() const
{
    if (m_eof || !m_cursor)
        throw Error(QStringLiteral("Kein aktueller Datensatz."));
    return *m_cursor;
}

fb::Statement& TIB_Cursor::statement()
{
    // Prepared on first use with the current SQL, the same way as in First.
    if (!m_statement)
        m_statement = std::make_unique<fb::Statement>(m_transaction.fb(), m_sql);
    return *m_statement;
}

// ---- helpers

void SetDefaultConnection(TOBK_Connection* connection)
{
    // The scratch cursor is discarded first because it belongs to the old connection's
    // transaction.
    g_scratch.reset();
    g_default = connection;
}

bool HasDefaultConnection() { return g_default != nullptr; }

TOBK_Connection& DefaultConnection()
{
    if (!g_default)
        throw Error(QStringLiteral("Keine Verbindung zur Datenbank."));
    return *g_default;
}

// Each call makes a new helper; the shared_ptr owns everything the helper creates.
std::shared_ptr<IIB> IB() { return std::make_shared<TIB>(DefaultConnection()); }
std::shared_ptr<IIB> IB(TOBK_Connection& connection) { return std::make_shared<TIB>(connection); }

TIB_Cursor& ScratchCursor(bool reset)
{
    // DefaultConnection throws when none is set, so the cursor is never built without a
    // connection.
    if (reset || !g_scratch)
        g_scratch = std::make_unique<TIB_Cursor>(DefaultConnection().defaultTransaction());
    return *g_scratch;
}

qint64 CeilOfValue(const QVariant& value)
{
    if (value.isNull())
        return 0;
    const double v = value.toDouble();
    const double whole = std::trunc(v);
    // A decimal column's integer value is its truncated value; two decimals decide the rest.
    const qint64 hundredths = qint64(std::trunc(std::round((v - whole) * 1e6) / 1e4));
    return qint64(whole) + (hundredths > 0 ? 1 : 0);
}

QString ColumnAsString(const fb::Row& row, const QString& c) { return row.asString(c); }
qint64 ColumnAsInteger(const fb::Row& row, const QString& c) { return row.asInt64(c); }
double ColumnAsFloat(const fb::Row& row, const QString& c) { return row.asDouble(c); }
QDateTime ColumnAsDateTime(const fb::Row& row, const QString& c) { return row.asDateTime(c); }
// True only for exactly 1; any other number, and null, is false.
bool ColumnIsTrue(const fb::Row& row, const QString& c) { return ColumnAsInteger(row, c) == 1; }
bool ColumnIsNull(const fb::Row& row, const QString& c) { return row.isNull(c); }
qint64 ColumnCeil(const fb::Row& row, const QString& c) { return CeilOfValue(row.value(c)); }

QString ColumnAsString(const Dataset& ds, const QString& c)
{
    const QVariant v = columnValue(ds, c);
    // A null column becomes an empty string rather than the text of a null variant.
    return v.isNull() ? QString() : v.toString();
}
qint64 ColumnAsInteger(const Dataset& ds, const QString& c)
{
    const QVariant v = columnValue(ds, c);
    // Truncates toward zero, so 3.9 gives 3 and -3.9 gives -3; null gives 0.
    return v.isNull() ? 0 : qint64(std::trunc(v.toDouble()));
}
double ColumnAsFloat(const Dataset& ds, const QString& c)
{
    const QVariant v = columnValue(ds, c);
    return v.isNull() ? 0.0 : v.toDouble();
}
QDateTime ColumnAsDateTime(const Dataset& ds, const QString& c)
{
    const QVariant v = columnValue(ds, c);
    return v.isNull() ? QDateTime() : v.toDateTime();
}
bool ColumnIsTrue(const Dataset& ds, const QString& c) { return ColumnAsInteger(ds, c) == 1; }
bool ColumnIsNull(const Dataset& ds, const QString& c) { return columnValue(ds, c).isNull(); }
qint64 ColumnCeil(const Dataset& ds, const QString& c) { return CeilOfValue(columnValue(ds, c)); }

void SetColumnString(Dataset& ds, const QString& c, const QString& v) { ds.setValue(c, v); }
void SetColumnInteger(Dataset& ds, const QString& c, qint64 v) { ds.setValue(c, v); }
void SetColumnFloat(Dataset& ds, const QString& c, double v) { ds.setValue(c, v); }
void SetColumnDateTime(Dataset& ds, const QString& c, const QDateTime& v) { ds.setValue(c, v); }
// Flags are stored as 1 or 0, which ColumnIsTrue reads back.
void SetColumnFlag(Dataset& ds, const QString& c, bool v) { ds.setValue(c, v ? 1 : 0); }
void SetColumnString(fb::Statement& st, const QString& p, const QString& v) { st.setParam(p, v); }
void SetColumnInteger(fb::Statement& st, const QString& p, qint64 v) { st.setParam(p, v); }
void SetColumnFloat(fb::Statement& st, const QString& p, double v) { st.setParam(p, v); }
void SetColumnDateTime(fb::Statement& st, const QString& p, const QDateTime& v) { st.setParam(p, v); }
void SetColumnFlag(fb::Statement& st, const QString& p, bool v) { st.setParam(p, v ? 1 : 0); }

QString SqlIntegerList(const QList<qint64>& values)
{
    if (values.isEmpty())
        return QStringLiteral("(NULL)");
    QStringList parts;
    parts.reserve(values.size());
    for (qint64 v : values)
        parts << QString::number(v);
    // Example: {1, 2, 3} gives "(1,2,3)".
    return u'(' + parts.join(u',') + u')';
}

void OpenSQL(Dataset& ds, const QString& sql)
{
    // Closed first so the new SQL is set on a closed dataset before reopening.
    ds.close();
    ds.setSql(sql);
    ds.open();
}

void FirstSQL(Dataset& ds, const QString& sql)
{
    try {
        OpenSQL(ds, sql);
        ds.first();
    } catch (const std::exception&) {
        // The original error text is discarded; the caller sees only "Error in SQL.".
        errorInSql();
    }
}

void PrepareSQL(fb::Statement& st, const QString& sql)
{
    try {
        st.prepare(sql);
    } catch (const std::exception&) {
        errorInSql();
    }
}

void ExecSQL(fb::Statement& st, const QString& sql)
{
    try {
        st.prepare(sql);
        st.execute();
        // Reached only when prepare and execute both succeed.
        st.transaction().statementDone();
    } catch (const std::exception&) {
        errorInSql();
    }
}

// ---- TQueryThread

struct TQueryThread::Private {
    // Created in run and destroyed there in reverse order: queries, transaction, connection,
    // database.
    std::unique_ptr<fb::Connection> db;
    std::unique_ptr<TOBK_Connection> connection;
    std::unique_ptr<TOBK_Transaction> transaction;
    std::vector<std::unique_ptr<TOBK_Query>> queries;
};

// Only the connection parameters are copied; the thread never touches the caller's connection
// objects.
TQueryThread::TQueryThread(TOBK_Connection& toCopy, Callback done, Callback work)
    : m_params(toCopy.database().params()), m_done(std::move(done)), m_work(std::move(work)), d(std::make_unique<Private>())
{
}

TQueryThread::~TQueryThread() = default;

TQueryThread* TQueryThread::Start(TOBK_Connection& toCopy, Callback done, Callback work)
{
    auto* t = new TQueryThread(toCopy, std::move(done), std::move(work));
    // The thread deletes itself once run returns, whether or not the work succeeded.
    QObject::connect(t, &QThread::finished, t, &QObject::deleteLater);
    t->start();
    return t;
}

TOBK_Connection& TQueryThread::connection() { return *d->connection; }
TOBK_Transaction& TQueryThread::transaction() { return *d->transaction; }

void TQueryThread::run()
{
    // Without work nothing is opened and done is not called.
    if (!m_work)
        return;
    bool ok = false;
    try {
        d->db = std::make_unique<fb::Connection>(m_params);
        d->connection = std::make_unique<TOBK_Connection>(*d->db);
        fb::TransactionOptions o;
        // With autoCommit, the work's changes need no explicit commit.
        o.autoCommit = true;
        d->transaction = std::make_unique<TOBK_Transaction>(*d->connection, o);
        m_work(*this);
        ok = true;
    } catch (const std::exception& e) {
        // The error stays readable through errorText, and done is skipped.
        m_error = QString::fromUtf8(e.what());
        WriteLogAs(QStringLiteral("TQueryThread"), QStringLiteral("Work ended with an error: ") + m_error);
    }
    // The blocking queued call waits until done has run in the GUI thread, so the thread's queries
    // are still alive while done reads them.
    if (ok && m_done) {
        // The caller's objects live in the GUI thread: hand over there and wait.
        QMetaObject::invokeMethod(QCoreApplication::instance(), [this] { m_done(*this); }, Qt::BlockingQueuedConnection);
    }
    // Torn down in reverse order of creation, because each object depends on the one made before
    // it.
    d->queries.clear();
    d->transaction.reset();
    d->connection.reset();
    d->db.reset();
}

TOBK_Query& ThreadQuery(TQueryThread& thread, const QString& sql)
{
    // The query uses the thread's connection and transaction. The thread owns it, so the reference
    // holds until run ends.
    auto q = std::make_unique<TOBK_Query>(thread.connection(), &thread.transaction());
    q->FieldsVisualFix = true;
    TOBK_Query& ref = *q;
    thread.d->queries.push_back(std::move(q));
    if (!sql.isEmpty()) {
        ref.setSql(sql);
        ref.open();
    }
    return ref;
}

bool ThreadScript(TQueryThread& thread, const QString& script, bool commit)
{
    fb::Script runner(thread.transaction().fb());
    // With commit, "; commit work;" is appended and the runner is asked to commit; without it, the
    // script runs as given.
    return runner.run(commit ? script + QStringLiteral("\n; commit work;") : script, commit);
}

void TQThread(Dataset& dataset, int action)
{
    // The guard skips the call when the dataset is gone before the queued call runs. Actions other
    // than 0 and 1 do nothing.
    QPointer<Dataset> target(&dataset);
    QTimer::singleShot(0, &dataset, [target, action] {
        if (!target)
            return;
        if (action == 0)
            target->open();
        else if (action == 1)
            target->prepare();
    });
}

} // namespace kv
