/*
 * Splits a select statement into its select and from text, its where and its ordering, and joins
 * them again with extra conditions. Everything rests on findTopLevelKeyword, which finds a keyword
 * with a cached case-insensitive pattern. It keeps only hits that topLevelMask marks as lying
 * outside quotes, comments and parentheses. parse cuts FOR UPDATE, ORDER BY and WHERE off in that
 * order. compose and qualifierFor later search the stored select again for group by, having, plan
 * and from.
 */
#include "platform/dataset/SqlParts.h"

#include <QHash>
#include <QRegularExpression>

namespace kv {

namespace {

// Marks every character that is at depth zero outside quotes and comments.
QList<bool> topLevelMask(const QString& s)
{
    QList<bool> mask(s.size(), false);
    int depth = 0;
    for (int i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        // A quoted run is skipped whole, and a doubled quote inside it, as in 'it''s', belongs to
        // the text. i stops on the closing quote and the loop increment steps past it, so no
        // character of the run is marked.
        if (c == u'\'' || c == u'"') {
            int j = i + 1;
            while (j < s.size()) {
                if (s[j] == c) {
                    if (j + 1 < s.size() && s[j + 1] == c) { j += 2; continue; }
                    break;
                }
                ++j;
            }
            i = j;
            continue;
        }
        if (c == u'-' && i + 1 < s.size() && s[i + 1] == u'-') {
            while (i < s.size() && s[i] != u'\n') ++i;
            continue;
        }
        if (c == u'/' && i + 1 < s.size() && s[i + 1] == u'*') {
            const int end = s.indexOf(QStringLiteral("*/"), i + 2);
            i = end < 0 ? s.size() : end + 1;
            continue;
        }
        if (c == u'(') { ++depth; continue; }
        if (c == u')') { --depth; continue; }
        // Parentheses themselves are never marked, so a keyword inside a sub-select or a function
        // call never counts as top level.
        mask[i] = depth == 0;
    }
    return mask;
}

// Adds $ and . to the characters that \b treats as word characters, so t.order or x$from is not
// taken for a keyword.
bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'.'; }

} // namespace

const QRegularExpression& CachedPattern(const QString& pattern)
{
    thread_local QHash<QString, QRegularExpression> cache;
    auto it = cache.constFind(pattern);
    if (it != cache.constEnd())
        return *it;
    // When the cache reaches 512 patterns it is emptied completely rather than trimmed.
    if (cache.size() >= 512) // relation names vary; keep the cache bounded
        cache.clear();
    return *cache.insert(pattern, QRegularExpression(pattern, QRegularExpression::CaseInsensitiveOption));
}

int findTopLevelKeyword(const QString& sql, const QString& keyword, bool last)
{
    const QList<bool> mask = topLevelMask(sql);
    const QStringList words = keyword.split(u' ');
    const QRegularExpression& re =
        CachedPattern(QStringLiteral("\\b") + words.join(QStringLiteral("\\s+")) + QStringLiteral("\\b"));
    int found = -1;
    auto it = re.globalMatch(sql);
    while (it.hasNext()) {
        const auto m = it.next();
        const int p = m.capturedStart();
        // Only the first character of the match is checked against the mask.
        if (!mask[p]) continue;
        if (p > 0 && isWordChar(sql[p - 1])) continue;
        found = p;
        if (!last) break;
    }
    return found;
}

bool isPlainOrdering(const QString& ordering)
{
    // A column may be wrapped in one function (upper(k.name)) and carry a collation: report
    // definitions and lookups order names so.
#define KV_COLUMN "[A-Za-z_][A-Za-z0-9_$]*(?:\\.[A-Za-z_][A-Za-z0-9_$]*)?"
    static const QRegularExpression item(
        QStringLiteral("^\\s*(?:[0-9]+|" KV_COLUMN "|[A-Za-z_][A-Za-z0-9_]*\\s*\\(\\s*" KV_COLUMN "\\s*\\))"
                       "(?:\\s+collate\\s+[A-Za-z_][A-Za-z0-9_]*)?"
                       "(?:\\s+(?:asc|ascending|desc|descending))?(?:\\s+nulls\\s+(?:first|last))?\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
#undef KV_COLUMN
    // Each comma-separated part must match the item pattern whole. A trailing comma leaves an
    // empty part that fails, and a function with two arguments is split at its comma and fails
    // too.
    if (ordering.trimmed().isEmpty()) return true;
    for (const QString& part : ordering.split(u','))
        if (!item.match(part).hasMatch()) return false;
    return true;
}

SqlParts SqlParts::parse(const QString& text)
{
    SqlParts parts;
    QString sql = text.trimmed();
    while (sql.endsWith(u';')) sql.chop(1);

    // FOR UPDATE and ORDER BY are searched from the end and cut off first, so the WHERE search
    // below never sees them.
    int p = findTopLevelKeyword(sql, QStringLiteral("FOR UPDATE"));
    if (p >= 0) {
        parts.forUpdate = true;
        sql = sql.left(p).trimmed();
    }
    p = findTopLevelKeyword(sql, QStringLiteral("ORDER BY"));
    if (p >= 0) {
        // Splitting at whitespace and keeping everything from the third section drops the two
        // keyword words, so order by a, b gives a, b.
        parts.orderBy = sql.mid(p).section(CachedPattern(QStringLiteral("\\s+")), 2).trimmed();
        sql = sql.left(p).trimmed();
    }
    // The where ends where group by / having / plan start; those stay with the select part.
    p = findTopLevelKeyword(sql, QStringLiteral("WHERE"), false);
    if (p >= 0) {
        QString rest = sql.mid(p + 5);
        QString tail;
        // The first keyword in list order that is found ends the where. Example: select a from t
        // where x = 1 group by a gives where x = 1 and select select a from t group by a.
        for (const QString& kw : {QStringLiteral("GROUP BY"), QStringLiteral("HAVING"), QStringLiteral("PLAN")}) {
            const int q = findTopLevelKeyword(rest, kw, false);
            if (q >= 0) {
                tail = rest.mid(q);
                rest = rest.left(q);
                break;
            }
        }
        parts.where = rest.trimmed();
        parts.select = (sql.left(p).trimmed() + (tail.isEmpty() ? QString() : u' ' + tail.trimmed()));
    } else {
        parts.select = sql;
    }
    return parts;
}

QString SqlParts::compose(const QStringList& extra, bool withOrder) const
{
    QStringList conds;
    // Each condition gets its own parentheses so that an or inside it cannot bind with the joining
    // and. A designed where of a = 1 or b = 2 plus the extra c = 3 becomes (a = 1 or b = 2) and (c
    // = 3).
    if (!where.trimmed().isEmpty()) conds << u'(' + where.trimmed() + u')';
    for (const QString& c : extra)
        if (!c.trimmed().isEmpty()) conds << u'(' + c.trimmed() + u')';

    // Group by / having / plan stay behind the where.
    QString head = select;
    QString tail;
    int cut = -1;
    for (const QString& kw : {QStringLiteral("GROUP BY"), QStringLiteral("HAVING"), QStringLiteral("PLAN")}) {
        const int q = findTopLevelKeyword(head, kw, false);
        // Here the earliest of the three keywords is the cut, so everything from that point on
        // goes behind the where.
        if (q >= 0 && (cut < 0 || q < cut)) cut = q;
    }
    if (cut >= 0) {
        tail = head.mid(cut).trimmed();
        head = head.left(cut).trimmed();
    }
    QString out = head;
    if (!conds.isEmpty()) out += QStringLiteral("\nwhere ") + conds.join(QStringLiteral("\n  and "));
    if (!tail.isEmpty()) out += u'\n' + tail;
    if (withOrder && !orderBy.isEmpty()) out += QStringLiteral("\norder by ") + orderBy;
    return out;
}

QString SqlParts::qualifierFor(const QString& relation) const
{
    // The first top-level FROM starts the relation list, and 4 is the length of that word.
    const int from = findTopLevelKeyword(select, QStringLiteral("FROM"), false);
    if (from < 0) return {};
    const QString list = select.mid(from + 4);
    // "<relation> [as] <alias>" where the alias is not a keyword of the join syntax.
    static const QStringList notAlias = {QStringLiteral("JOIN"), QStringLiteral("LEFT"), QStringLiteral("RIGHT"),
                                         QStringLiteral("INNER"), QStringLiteral("OUTER"), QStringLiteral("FULL"),
                                         QStringLiteral("ON"), QStringLiteral("WHERE"), QStringLiteral("GROUP"),
                                         QStringLiteral("ORDER"), QStringLiteral("PLAN"), QStringLiteral("CROSS"),
                                         QStringLiteral("NATURAL"), QStringLiteral("HAVING")};
    const QRegularExpression& re =
        CachedPattern(QStringLiteral("(?:^|[\\s,(])") + QRegularExpression::escape(relation) +
                      QStringLiteral("(?:\\s+(?:AS\\s+)?([A-Za-z_][A-Za-z0-9_$]*))?(?=$|[\\s,)])"));
    const auto m = re.match(list);
    if (!m.hasMatch()) return {};
    const QString alias = m.captured(1);
    // A word after the relation that is a join keyword is not an alias. So from kunden k join …
    // gives k, while from kunden join … gives kunden. When the relation is not found, the result
    // is empty.
    if (alias.isEmpty() || notAlias.contains(alias.toUpper())) return relation;
    return alias;
}

} // namespace kv
