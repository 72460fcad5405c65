/*
 * Wraps a Firebird connection with a default transaction, a per-table metadata cache and an error
 * hook. Each TOBK_Transaction registers with its connection and tracks the datasets attached to
 * it. Commit and rollback settle open edits, detach every cursor, run the database step, then
 * refresh the datasets that were open, masters before details. closeQuery asks before pending
 * changes are lost, and a destroyed transaction hands its datasets to the default one.
 */
#include "platform/dataset/Connection.h"

#include "base/Prompts.h"

#include "platform/dataset/Dataset.h"
#include "platform/firebird/Statement.h"

#include <algorithm>

namespace kv {

TOBK_Connection::TOBK_Connection(kv::fb::Connection& connection, QObject* parent)
    : QObject(parent), m_db(connection)
{
    kv::fb::TransactionOptions o;
    o.isolation = kv::fb::Isolation::ReadCommitted;
    o.autoCommit = true;
    o.wait = false; // a row another user holds is reported at once, never waited for
    // Its constructor registers it in m_transactions, so it counts in hasPendingChanges like any
    // other transaction.
    m_default = std::make_unique<TOBK_Transaction>(*this, o);
}

TOBK_Connection::~TOBK_Connection() = default;

const TOBK_Connection::TableMetadata& TOBK_Connection::tableMetadata(const QString& table)
{
    // Trimmed and upper-cased for use as cache key and parameter: " t_kunden " becomes "T_KUNDEN".
    const QString name = table.trimmed().toUpper();
    auto it = m_tables.constFind(name);
    // Each table is read once per connection; an unknown table is cached with no domains and no
    // key.
    if (it != m_tables.constEnd()) return *it;
    kv::fb::TransactionOptions o;
    o.readOnly = true;
    // Uses a read-only transaction of its own, so metadata reads do not mix with the caller's
    // work.
    kv::fb::Transaction tr(m_db, o);
    kv::fb::Cursor c(tr,
                     QStringLiteral("select rf.rdb$field_name, rf.rdb$field_source, s.rdb$field_position "
                                    "from rdb$relation_fields rf "
                                    "left join rdb$relation_constraints rc on rc.rdb$relation_name = rf.rdb$relation_name "
                                    "and rc.rdb$constraint_type = 'PRIMARY KEY' "
                                    "left join rdb$index_segments s on s.rdb$index_name = rc.rdb$index_name "
                                    "and s.rdb$field_name = rf.rdb$field_name "
                                    "where rf.rdb$relation_name = ?"),
                     {name});
    TableMetadata m;
    QList<std::pair<int, QString>> key;
    while (c.next()) {
        const QString column = c.asString(0).trimmed().toUpper();
        const QString domain = c.asString(1).trimmed().toUpper();
        // System-generated domains are stored as empty, so domainOf gives empty both for them and
        // for unknown columns.
        m.domains.insert(column, domain.startsWith(u"RDB$") ? QString() : domain);
        if (!c.isNull(2)) key.append({int(c.asInt64(2)), column});
    }
    tr.commit();
    // Sorting by segment position gives the key order: (1,NR) and (0,KDNR) yield KDNR, NR.
    std::sort(key.begin(), key.end());
    for (const auto& k : key) m.key << k.second;
    return *m_tables.insert(name, std::move(m));
}

QStringList TOBK_Connection::primaryKey(const QString& table) { return tableMetadata(table).key; }

QString TOBK_Connection::domainOf(const QString& table, const QString& column)
{
    return tableMetadata(table).domains.value(column.trimmed().toUpper());
}

void TOBK_Connection::raise(const kv::fb::FbError& error)
{
    // An Abort answer becomes DatasetAbort; otherwise, or without a handler, the database error is
    // rethrown, so raise never returns normally.
    if (errorHandler && errorHandler(error) == ErrorAction::Abort) throw DatasetAbort();
    throw error;
}

// ------------------------------------------------------------------ TOBK_Transaction

bool TOBK_Connection::hasPendingChanges() const
{
    return std::any_of(m_transactions.begin(), m_transactions.end(),
                       [](const TOBK_Transaction* t) { return t->hasPendingChanges(); });
}

TOBK_Transaction::TOBK_Transaction(TOBK_Connection& connection, kv::fb::TransactionOptions options)
    : m_connection(connection), m_tr(connection.database(), options)
{
    m_connection.m_transactions.append(this);
}

TOBK_Transaction::~TOBK_Transaction()
{
    m_connection.m_transactions.removeAll(this);
    // Datasets that outlive their window transaction are closed and fall back to the default.
    const QList<Dataset*> left = m_datasets;
    for (Dataset* d : left) {
        // An open edit is cancelled, not posted.
        if (d->isEditing()) d->cancel();
        d->close();
        d->invalidateStatement();
        // The default transaction is owned by the connection, so its end means the connection's
        // end.
        if (this == &m_connection.defaultTransaction()) {
            d->m_transaction = nullptr; // the connection goes too: the dataset is dead
            continue;
        }
        d->m_transaction = &m_connection.defaultTransaction();
        m_connection.defaultTransaction().attach(d);
    }
}

void TOBK_Transaction::settleEdits(bool keep)
{
    for (Dataset* d : QList<Dataset*>(m_datasets)) {
        if (!d->isEditing()) continue;
        if (keep) d->post();
        else d->cancel();
    }
}

template <class F> void TOBK_Transaction::finish(bool keep, F&& step)
{
    // An open edit is saved with a commit and dropped with a rollback.
    settleEdits(keep);
    // Cursors die with the transaction: close them first, reopen the datasets after.
    QList<Dataset*> open;
    // Every cursor is detached, but only the datasets that were active are reopened.
    for (Dataset* d : m_datasets) {
        if (d->isActive()) open << d;
        d->detachCursor();
    }
    try {
        step();
    } catch (const kv::fb::FbError& e) {
        // raise always throws, so on failure m_pending stays as it was and nothing is refreshed.
        m_connection.raise(e);
    }
    m_pending = false;
    // Masters first: details follow their master on refresh anyway.
    for (Dataset* d : open)
        if (!d->master()) d->refresh();
    for (Dataset* d : open)
        if (d->master()) d->refresh();
}

void TOBK_Transaction::commit()
{
    // Without an active database transaction, the edits are still settled and the datasets
    // refreshed.
    finish(true, [this] { if (m_tr.isActive()) m_tr.commit(); });
}

void TOBK_Transaction::rollback()
{
    finish(false, [this] { if (m_tr.isActive()) m_tr.rollback(); });
}

QString TOBK_Transaction::closeQuestion()
{
    return QStringLiteral("Einige Änderungen am Datenbestand wurden noch nicht gespeichert.\n\n"
                          "Sollen die Änderungen zuvor gespeichert werden?");
}

bool TOBK_Transaction::hasPendingChanges() const
{
    if (m_pending) return true;
    for (Dataset* d : m_datasets)
        if (d->isEditing() && (d->state() == DatasetState::Insert || d->isModified())) return true;
    return false;
}

bool TOBK_Transaction::closeQuery()
{
    if (!hasPendingChanges()) return true;
    switch (Ask(PromptKind::Confirmation, PromptLineBreaks(closeQuestion()), PromptButtons::YesNoCancel)) {
    case PromptAnswer::Yes:
        // With autoCommit, posting or cancelling the open edits is enough; otherwise commit and
        // rollback settle them through finish.
        if (autoCommit()) settleEdits(true);
        else commit();
        return true;
    case PromptAnswer::No:
        if (autoCommit()) settleEdits(false);
        else rollback();
        return true;
    // Cancel, or any other answer, keeps the window open.
    default:
        return false;
    }
}

} // namespace kv
