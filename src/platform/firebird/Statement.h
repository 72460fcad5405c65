#pragma once
// Prepared statements and forward-only cursors.
#include "platform/firebird/Decimal.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

namespace kv::fb {

class Transaction;
namespace detail { struct RowData; struct StatementImpl; }

enum class StatementType {
    Unknown, Select, Insert, Update, Delete, Ddl, GetSegment, PutSegment, ExecProcedure,
    StartTransaction, Commit, Rollback, SelectForUpdate, SetGenerator, Savepoint,
};

enum class SqlType {
    Unknown, Text, VarText, SmallInt, Integer, BigInt, Float, Double, Timestamp, Date, Time,
    Blob, Boolean, Null, Array,
};

struct Column {
    QString name;     // field name
    QString alias;    // name the select gives the column (equals name when not aliased)
    QString relation; // table or view, empty for expressions
    SqlType type = SqlType::Unknown;
    int subType = 0;  // blob subtype (1 = text)
    int size = 0;     // bytes in the message
    int scale = 0;    // digits after the point for NUMERIC/DECIMAL (>= 0)
    bool nullable = true;
    bool isText() const { return type == SqlType::Text || type == SqlType::VarText; }
};

// Read access to the current row of a statement (singleton result) or cursor.
// value() maps types to QVariant: integers to int/qint64, scaled numbers to Decimal,
// CHAR/VARCHAR and text blobs to QString, binary to QByteArray, TIMESTAMP (dialect 1 DATE)
// to QDateTime, DATE to QDate, TIME to QTime, NULL to a null QVariant.
class Row {
public:
    int columnCount() const;
    const QList<Column>& columns() const;
    int indexOf(const QString& name) const; // alias first, then field name; case-insensitive; -1
    int indexOrThrow(const QString& name) const;

    bool isNull(int index) const;
    QVariant value(int index) const;
    QVariant value(const QString& name) const { return value(indexOrThrow(name)); }
    bool isNull(const QString& name) const { return isNull(indexOrThrow(name)); }

    // Typed reads without a QVariant; NULL gives 0 / empty.
    QString asString(int index) const;
    qint64 asInt64(int index) const; // scaled numbers truncated
    double asDouble(int index) const;
    Decimal asDecimal(int index) const;
    QDateTime asDateTime(int index) const;
    QByteArray asBytes(int index) const;

    // The same by column name (alias first, case-insensitive): the one way rules classes read
    // rows. A column the statement does not have throws "Feld NAME nicht gefunden.".
    QString asString(const QString& column) const { return asString(indexOrThrow(column)); }
    qint64 asInt64(const QString& column) const { return asInt64(indexOrThrow(column)); }
    double asDouble(const QString& column) const { return asDouble(indexOrThrow(column)); }
    Decimal asDecimal(const QString& column) const { return asDecimal(indexOrThrow(column)); }
    QDateTime asDateTime(const QString& column) const { return asDateTime(indexOrThrow(column)); }
    QByteArray asBytes(const QString& column) const { return asBytes(indexOrThrow(column)); }

protected:
    Row() = default;
    detail::RowData* m_row = nullptr;
};

class Statement : public Row {
public:
    explicit Statement(Transaction& transaction);
    Statement(Transaction& transaction, const QString& sql); // prepares
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Prepares once; ":name" parameters become positional. Statements that define PSQL
    // (create procedure/trigger, execute block) keep their text: ":x" is a variable there.
    void prepare(const QString& sql);
    bool isPrepared() const;
    QString sql() const;
    StatementType type() const;
    Transaction& transaction() const;

    int paramCount() const;
    QStringList paramNames() const; // distinct names in order of first use
    const QList<Column>& params() const;
    void setParam(int index, const QVariant& value);
    void setParam(const QString& name, const QVariant& value); // every occurrence
    void clearParams();

    // Executes with the current parameters. A select fetches its first row into this
    // statement's row (hasRow()); execute procedure and "returning" fill it as well.
    void execute();
    void execute(const QString& sql) { prepare(sql); execute(); }
    bool hasRow() const;
    qint64 rowsAffected() const;

    detail::StatementImpl* impl() const { return m_impl.get(); }

private:
    std::unique_ptr<detail::StatementImpl> m_impl;
};

class Cursor : public Row {
public:
    // Opens the prepared select with its current parameters.
    explicit Cursor(Statement& statement);
    // Prepares and opens a select of its own.
    Cursor(Transaction& transaction, const QString& sql, const QVariantList& params = {});
    ~Cursor();
    Cursor(const Cursor&) = delete;
    Cursor& operator=(const Cursor&) = delete;

    bool next(); // false at the end; the cursor closes itself then
    bool isOpen() const;
    void close();
    Statement& statement() const { return *m_statement; }

private:
    void open();
    std::unique_ptr<Statement> m_owned;
    Statement* m_statement;
    void* m_resultSet = nullptr;
};

} // namespace kv::fb
