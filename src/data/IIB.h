#pragma once
// Compatibility layer for code carried over in its old form: the scoped helper IIB (lines,
// statements, cursors, queries, generators, scripts on the shared connection), the scratch
// cursor, the column and statement helpers, and the background query threads. New code does
// not use it: windows use TOBK_Query, rules classes kv::fb with the typed row reader by column
// name (docs/ARCHITECTURE.md, "Data access").
#include "platform/firebird/Connection.h"
#include "platform/firebird/Statement.h"

#include <QString>
#include <QStringList>
#include <QThread>
#include <QVariant>
#include <functional>
#include <memory>

namespace kv {

class Dataset;
class TOBK_Connection;
class TOBK_Query;
class TOBK_Transaction;

// A string list with the four additions the windows use.
class TStringListEx : public QStringList {
public:
    using QStringList::QStringList;
    void AddEmpty() { append(QString()); }
    bool Contains(const QString& text, bool caseSensitive) const
    {
        return contains(text, caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive);
    }
    void AddText(const QString& text) { append(text); }
    // Appends the text untrimmed, unless it is blank.
    void AddNotEmpty(const QString& text)
    {
        if (!text.trimmed().isEmpty())
            append(text);
    }
};

// A forward-only cursor whose statement is set as text, as windows write it.
class TIB_Cursor {
public:
    explicit TIB_Cursor(TOBK_Transaction& transaction);
    ~TIB_Cursor();

    void setSql(const QString& sql);        // closes an open cursor
    QString sql() const { return m_sql; }
    void setParam(const QString& name, const QVariant& value);
    void First();                            // opens (again) and positions on the first row
    void Next();
    bool Eof() const { return m_eof; }
    void Close();
    const fb::Row& row() const;              // the current row (throws at the end)
    fb::Statement& statement();

private:
    TOBK_Transaction& m_transaction;
    QString m_sql;
    QVariantMap m_params;
    std::unique_ptr<fb::Statement> m_statement;
    std::unique_ptr<fb::Cursor> m_cursor;
    bool m_eof = true;
};

class IIB {
public:
    virtual ~IIB() = default;
    virtual QStringList& Lines(const QString& text) = 0;
    virtual TStringListEx& CommaLines(const QString& text, bool isCommaText) = 0;
    virtual fb::Statement& Statement() = 0;
    virtual TIB_Cursor& Cursor() = 0;
    virtual TOBK_Query& Query(const QString& sql = {}) = 0;
    // Mode 2 sets the generator to value first; mode 1 advances it by one; else it is read.
    virtual qint64 Generator(const QString& name, int mode, qint64 value) = 0;
    virtual bool ExecuteImmediate(const QString& sql) = 0;
    // One transaction; false (never an exception) when a statement fails.
    virtual bool RunScript(const QString& script, bool commit) = 0;
};

// A fresh helper on the shared connection (or the given one); everything it made goes with it.
std::shared_ptr<IIB> IB();
std::shared_ptr<IIB> IB(TOBK_Connection& connection);

// The shared connection the helpers and the scratch cursor use by default.
void SetDefaultConnection(TOBK_Connection* connection);
TOBK_Connection& DefaultConnection();
bool HasDefaultConnection();

// The process-wide scratch cursor on the default connection; reset makes a new one.
TIB_Cursor& ScratchCursor(bool reset = false);

// Column helpers over a row of a statement or cursor, or the current row of a dataset.
QString ColumnAsString(const fb::Row& row, const QString& column);
qint64 ColumnAsInteger(const fb::Row& row, const QString& column);
double ColumnAsFloat(const fb::Row& row, const QString& column);
QDateTime ColumnAsDateTime(const fb::Row& row, const QString& column);
bool ColumnIsTrue(const fb::Row& row, const QString& column);
bool ColumnIsNull(const fb::Row& row, const QString& column);
qint64 ColumnCeil(const fb::Row& row, const QString& column);
QString ColumnAsString(const Dataset& ds, const QString& column);
qint64 ColumnAsInteger(const Dataset& ds, const QString& column);
double ColumnAsFloat(const Dataset& ds, const QString& column);
QDateTime ColumnAsDateTime(const Dataset& ds, const QString& column);
bool ColumnIsTrue(const Dataset& ds, const QString& column);
bool ColumnIsNull(const Dataset& ds, const QString& column);
qint64 ColumnCeil(const Dataset& ds, const QString& column);
// The integer part, plus one when the first two decimals are not both zero.
qint64 CeilOfValue(const QVariant& value);
void SetColumnString(Dataset& ds, const QString& column, const QString& value);
void SetColumnInteger(Dataset& ds, const QString& column, qint64 value);
void SetColumnFloat(Dataset& ds, const QString& column, double value);
void SetColumnDateTime(Dataset& ds, const QString& column, const QDateTime& value);
void SetColumnFlag(Dataset& ds, const QString& column, bool value);
void SetColumnString(fb::Statement& st, const QString& param, const QString& value);
void SetColumnInteger(fb::Statement& st, const QString& param, qint64 value);
void SetColumnFloat(fb::Statement& st, const QString& param, double value);
void SetColumnDateTime(fb::Statement& st, const QString& param, const QDateTime& value);
void SetColumnFlag(fb::Statement& st, const QString& param, bool value);

// "(1,2,3)" for an "in" condition built from integers only; an empty list gives "(NULL)",
// which matches no row instead of being a syntax error.
QString SqlIntegerList(const QList<qint64>& values);

// Statement helpers; all but OpenSQL replace any error by "Error in SQL.".
void OpenSQL(Dataset& ds, const QString& sql);
void FirstSQL(Dataset& ds, const QString& sql);
void PrepareSQL(fb::Statement& st, const QString& sql);
void ExecSQL(fb::Statement& st, const QString& sql);

// Long work on a private connection: work runs in the thread; done runs afterwards in
// the GUI thread. An error in the work ends the thread without done.
class TQueryThread : public QThread {
    Q_OBJECT
public:
    using Callback = std::function<void(TQueryThread&)>;
    // Starts at once; the thread deletes itself after done.
    static TQueryThread* Start(TOBK_Connection& toCopy, Callback done, Callback work);

    TOBK_Connection& connection();
    TOBK_Transaction& transaction();
    QString errorText() const { return m_error; }

protected:
    void run() override;

private:
    TQueryThread(TOBK_Connection& toCopy, Callback done, Callback work);
    ~TQueryThread() override;
    friend TOBK_Query& ThreadQuery(TQueryThread&, const QString&);

    fb::ConnectParams m_params;
    Callback m_done, m_work;
    QString m_error;
    struct Private;
    std::unique_ptr<Private> d;
};

// Inside the work of a TQueryThread: a query on the thread's connection (owned by the thread).
TOBK_Query& ThreadQuery(TQueryThread& thread, const QString& sql = {});
// A script on the thread's connection and transaction; "; commit work;" appended with commit.
bool ThreadScript(TQueryThread& thread, const QString& script, bool commit);

// Opens (action 0) or prepares (action 1) a window's dataset after the current event, in
// the GUI thread: the dataset and the shared connection are never used by two threads.
void TQThread(Dataset& dataset, int action);

} // namespace kv
