#pragma once
// Lexical helpers over SQL text: named parameters and script splitting. Both respect
// single- and double-quoted strings (dialect 1 uses both as literals), "--" and "/* */".
#include <QList>
#include <QString>
#include <QStringList>

namespace kv::fb {

struct PositionalSql {
    QString sql;       // ":name" replaced by "?"
    QStringList names; // one entry per "?" in order; empty for a "?" written as such
};

PositionalSql toPositional(const QString& sql);

// True for statements whose text contains PSQL (":x" means a variable there).
bool definesPsql(const QString& sql);

// First significant word(s) of a statement, upper case, after leading comments.
QString leadingWords(const QString& sql, int count);

struct ScriptStatement {
    enum Kind { Sql, Commit, Rollback };
    Kind kind = Sql;
    QString text; // without the terminator
    int line = 1; // line of the statement's first character
};

// Splits on ";" (or the terminator set by "SET TERM"). Bodies of procedures, triggers,
// functions and "execute block" are kept whole even without SET TERM. "commit [work]"
// and "rollback [work]" become Commit/Rollback entries; isql session settings
// ("set sql dialect", "set names", "set autoddl", ...) are dropped.
QList<ScriptStatement> splitScript(const QString& script);

} // namespace kv::fb
