/*
 * Executes split SQL scripts entry by entry on one transaction, either owned or borrowed, and
 * turns any exception into a ScriptFailure and a false result. run walks the entries from
 * splitScript, maps Commit and Rollback entries onto the transaction and prepares and executes
 * every other entry. After a failure it rolls back whatever has not yet been committed.
 * runScriptFolder feeds each .sql file of a folder to a fresh Script with its own transaction.
 */
#include "platform/firebird/Script.h"

#include "platform/firebird/FbApi.h"
#include "platform/firebird/SqlText.h"
#include "platform/firebird/Statement.h"
#include "platform/firebird/Transaction.h"

#include <QDir>
#include <QFile>

namespace kv::fb {

// Only this constructor sets m_owned, so the destructor deletes a transaction the Script created
// and never the caller's.
Script::Script(Connection& connection) : m_transaction(new Transaction(connection)), m_owned(m_transaction) {}

Script::Script(Transaction& transaction) : m_transaction(&transaction) {}

Script::~Script()
{
    delete m_owned;
}

bool Script::run(const QString& script, bool commitAtEnd)
{
    m_failure = {};
    m_executed = 0;
    const QList<ScriptStatement> statements = splitScript(script);
    // current points at the entry being run so the catch blocks can report its text and line. It
    // is reset before the final commit, so a failing end commit is reported without a statement.
    const ScriptStatement* current = nullptr;
    try {
        for (const ScriptStatement& s : statements) {
            current = &s;
            switch (s.kind) {
            case ScriptStatement::Commit:
                m_transaction->commit();
                break;
            case ScriptStatement::Rollback:
                m_transaction->rollback();
                break;
            case ScriptStatement::Sql: {
                // Statements run unprepared-for-reuse; ":x" in PSQL bodies stays as written.
                Statement st(*m_transaction);
                st.prepare(s.text);
                // Any placeholder, '?' or a ':name' outside PSQL, fails the script because run has
                // no values to bind.
                if (st.paramCount() > 0)
                    throw FbError(QStringLiteral("Parameter sind in Skripten nicht erlaubt."));
                st.execute();
                if (m_autoDdl && st.type() == StatementType::Ddl)
                    m_transaction->commit();
                break;
            }
            }
            ++m_executed;
            if (m_afterStatement)
                m_afterStatement();
        }
        current = nullptr;
        if (commitAtEnd)
            m_transaction->commit();
        return true;
    } catch (const FbError& e) {
        if (current) {
            m_failure.statement = current->text;
            m_failure.line = current->line;
        }
        m_failure.message = e.message();
        m_failure.code = e.code();
    } catch (const std::exception& e) {
        m_failure.statement = current ? current->text : QString();
        m_failure.line = current ? current->line : 0;
        m_failure.message = QString::fromLocal8Bit(e.what());
    }
    // The rollback also runs when the failure came from a commit or from the hook. Its own error
    // is only logged, which keeps the promise that run does not throw.
    try {
        m_transaction->rollback();
    } catch (const std::exception& e) {
        // The failure above is what the caller needs to see.
        qWarning("Script transaction not rolled back: %s", e.what());
    }
    return false;
}

bool runScriptFolder(Connection& connection, const QString& folder, ScriptFailure* failure)
{
    QDir dir(folder);
    if (!dir.exists()) {
        if (failure)
            *failure = {folder, {}, 0, QStringLiteral("Ordner nicht gefunden: %1").arg(folder), 0};
        return false;
    }
    // Only regular files matching *.sql are read, sorted by name, so prefixes such as 01_ and 02_
    // set the order; subfolders are not entered.
    const QStringList files = dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
    for (const QString& name : files) {
        QFile f(dir.filePath(name));
        if (!f.open(QIODevice::ReadOnly)) {
            if (failure)
                *failure = {f.fileName(), {}, 0, f.errorString(), 0};
            return false;
        }
        Script script(connection);
        if (!script.run(QString::fromUtf8(f.readAll()))) {
            if (failure) {
                *failure = script.failure();
                failure->file = f.fileName();
            }
            return false;
        }
    }
    return true;
}

} // namespace kv::fb
