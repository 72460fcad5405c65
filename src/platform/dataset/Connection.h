#pragma once
// TOBK_Connection: the program's connection class. Wraps one kv::fb::Connection and its
// default transaction (read committed, automatic commit, no wait on locks) and carries the hooks that the
// shared connection module fills: layout loading/saving before a query opens/closes, the
// column dictionary applied to every field of every dataset, and the error translation.
// TOBK_Transaction: a window's transaction, with the close question for pending changes.
#include "platform/firebird/Connection.h"
#include "platform/firebird/FbError.h"
#include "platform/firebird/Transaction.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

namespace kv {

class Dataset;
class Field;
class TOBK_Query;
class TOBK_Transaction;

// What the error hook decides for a database error.
enum class ErrorAction {
    Raise, // the FbError propagates to the caller
    Abort, // the hook has shown its message; the operation ends with DatasetAbort
};

class TOBK_Connection : public QObject {
    Q_OBJECT
public:
    // Uses an attached connection owned by the caller.
    explicit TOBK_Connection(kv::fb::Connection& connection, QObject* parent = nullptr);
    ~TOBK_Connection() override;

    kv::fb::Connection& database() const { return m_db; }
    TOBK_Transaction& defaultTransaction() const { return *m_default; }

    // Hooks (each may be empty).
    std::function<void(TOBK_Query&)> BeforeOBKQueryOpen;
    std::function<void(TOBK_Query&)> BeforeOBKQueryClose;
    // The column dictionary: called for every field of every dataset when its fields are
    // made (first open, and again when the statement's column list changed).
    std::function<void(Field&)> fieldDictionary;
    std::function<ErrorAction(const kv::fb::FbError&)> errorHandler;
    // A note for the user's status line (e.g. rows another workstation deleted meanwhile).
    std::function<void(const QString&)> statusNote;

    // Questions and warnings of datasets (delete confirmation, refusals, close question).

    // Colours of the current grid row (BGR values as the platform stores them).
    int GridFocusedColor = 10339566;
    int GridUnFocusedColor = 11390449;

    // Primary key columns of a table, upper case, in key order.
    QStringList primaryKey(const QString& table);
    // Domain (RDB$FIELD_SOURCE) of a column, upper case; empty for system-made domains
    // ("RDB$...") and unknown columns.
    QString domainOf(const QString& table, const QString& column);
    // A table's key and domains are read together by one statement on first use and kept
    // for every dataset of this connection (never shared with another connection); a new
    // attachment clears them.
    void clearMetadataCache() { m_tables.clear(); }

    // Open edits that changed something, or changes not yet committed, on any transaction of
    // this connection (the default one and every window's).
    bool hasPendingChanges() const;

    // Passes an error to errorHandler; throws DatasetAbort or the error itself.
    [[noreturn]] void raise(const kv::fb::FbError& error);

private:
    friend class TOBK_Transaction;
    kv::fb::Connection& m_db;
    QList<TOBK_Transaction*> m_transactions; // before m_default: the default one leaves it on destruction
    std::unique_ptr<TOBK_Transaction> m_default;
    struct TableMetadata {
        QStringList key;
        QHash<QString, QString> domains; // column -> domain
    };
    const TableMetadata& tableMetadata(const QString& table);
    QHash<QString, TableMetadata> m_tables;
};

class TOBK_Transaction {
public:
    TOBK_Transaction(TOBK_Connection& connection, kv::fb::TransactionOptions options);
    ~TOBK_Transaction();

    TOBK_Connection& connection() const { return m_connection; }
    kv::fb::Transaction& fb() { return m_tr; }
    bool autoCommit() const { return m_tr.options().autoCommit; }

    // Changes posted since the last commit or rollback (none with autoCommit), or an open
    // edit of a dataset on this transaction that changed something.
    bool hasPendingChanges() const;
    void markChanged() { if (!autoCommit()) m_pending = true; }

    // Ends the transaction; open datasets on it are reopened on their current row. Commit
    // posts open edits first (a refused post keeps everything as it was), rollback drops them.
    void commit();
    void rollback();

    // The close question of a window. True: the window may close (yes: open edits posted
    // and committed; no: edits dropped and rolled back; or nothing pending); false: cancel.
    bool closeQuery();
    static QString closeQuestion();

private:
    friend class Dataset;
    void attach(Dataset* d) { m_datasets.append(d); }
    void detach(Dataset* d) { m_datasets.removeAll(d); }
    void settleEdits(bool keep); // post or cancel open edits
    template <class F> void finish(bool keep, F&& step);

    TOBK_Connection& m_connection;
    kv::fb::Transaction m_tr;
    bool m_pending = false;
    QList<Dataset*> m_datasets;
};

} // namespace kv
