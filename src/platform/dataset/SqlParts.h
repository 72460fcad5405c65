#pragma once
// A select statement split into the parts a dataset changes independently: the select and
// from list, the designed where condition, and the ordering. Extra conditions (validity
// filter, search criteria, master links) are and-ed to the designed where when the
// statement is composed.
#include <QString>
#include <QStringList>

class QRegularExpression;

namespace kv {

struct SqlParts {
    QString select;  // "select ... from ..." (with group by / having when present)
    QString where;   // condition without the word "where"; empty when none
    QString orderBy; // column list without "order by"
    bool forUpdate = false; // the text asked for an editable ("for update") query

    // Splits at top-level keywords; quoted strings, comments and parentheses are skipped.
    static SqlParts parse(const QString& sql);

    // The statement with the designed where and every non-empty extra condition and-ed.
    QString compose(const QStringList& extraConditions = {}, bool withOrder = true) const;

    // The name that qualifies columns of `relation` in the from list: its alias, the
    // relation itself when it has none, or an empty text when the relation is not listed.
    QString qualifierFor(const QString& relation) const;
};

// Position of `keyword` (upper case, may contain one blank like "ORDER BY") at nesting depth
// zero outside quotes and comments, searching from the end when `last`; -1 when absent.
int findTopLevelKeyword(const QString& sql, const QString& keyword, bool last = true);

// Whether `ordering` is empty or a list of columns (optionally qualified) and column positions,
// each with an optional direction and "nulls first/last". An ordering goes into the statement
// as it is, so it must not carry an expression, a sub-select, a comment or another statement.
bool isPlainOrdering(const QString& ordering);

// A case-insensitive pattern compiled once per thread and kept (a few hundred at most):
// statements are taken apart on every open, and compiling dominated that.
const QRegularExpression& CachedPattern(const QString& pattern);

} // namespace kv
