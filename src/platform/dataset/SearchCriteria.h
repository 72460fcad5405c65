#pragma once
// Query by example: turns what a user types into a search field into a condition with bound
// parameters. Accepted forms: "123", "=x", ">100", ">=", "<", "<=5", "<>x",
// "BETWEEN a AND b", "IN(a , b)", and for texts "*" wildcards ("abc*" -> STARTING WITH,
// others -> LIKE). Values are never written into the SQL text.
#include <QMap>
#include <QString>
#include <QVariant>

namespace kv {

enum class SearchKind { Text, Integer, Number, Date, DateTime, Time };

struct SearchColumn {
    QString expr;            // column as written in the where part, e.g. "a.name_gross"
    SearchKind kind = SearchKind::Text;
    bool caseInsensitive = true; // texts: compare upper case (upper() unless expr is a shadow column)
    bool shadow = false;     // expr already holds upper-case text
};

struct SearchCondition {
    QString sql;          // e.g. "a.nr between :kv_s0 and :kv_s1"
    QVariantMap params;   // name -> value
};

// `counter` numbers the parameters (prefix + number) so that several conditions of one
// statement never share a name. Throws kv::Error with a German message for a value that
// does not fit the column ("Ungültiger Suchbegriff ...").
SearchCondition buildSearchCondition(const SearchColumn& column, const QString& input,
                                     const QString& paramPrefix, int* counter);

// Parses a typed value for a column kind: integers, "1.234,56" / "1234.56" numbers,
// "dd.mm.yyyy" dates, "dd.mm.yyyy hh:mm[:ss]" timestamps, "hh:mm[:ss]" times.
bool parseSearchValue(SearchKind kind, const QString& text, QVariant* out);

} // namespace kv
