/*
 * Turns one search-field entry into an SQL condition with named parameters. buildSearchCondition
 * trims the input, then tries the BETWEEN, IN and comparison forms in that order, then wildcard
 * text, and otherwise uses equality. Every value goes through a local bind step: it is parsed by
 * parseSearchValue for the column kind, upper-cased for case-insensitive text, and stored under
 * the prefix plus the next counter number. A value that does not parse raises kv::Error quoting
 * the whole input.
 */
#include "platform/dataset/SearchCriteria.h"

#include "base/Error.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QStringList>

namespace kv {

namespace {

// Only one pair of matching outer quotes is removed after trimming, so a mismatched pair such as
// 'abc" stays as it is.
QString unquote(QString s)
{
    s = s.trimmed();
    if (s.size() >= 2 && (s.front() == u'"' || s.front() == u'\'') && s.back() == s.front())
        s = s.mid(1, s.size() - 2);
    return s;
}

// Splits "a , "b,c" , d" at commas outside quotes.
QStringList splitList(const QString& text)
{
    QStringList out;
    QString item;
    QChar quote;
    // Quote characters stay in the item, so each item is unquoted later by parseSearchValue. Text
    // after the last comma is always added, so a,b, gives three items, the last one empty.
    for (QChar c : text) {
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u',') {
            out << item;
            item.clear();
            continue;
        }
        item += c;
    }
    out << item;
    return out;
}

QString errorText(const QString& input)
{
    return QStringLiteral("Ungültiger Suchbegriff: %1").arg(input);
}

} // namespace

bool parseSearchValue(SearchKind kind, const QString& raw, QVariant* out)
{
    const QString text = unquote(raw);
    bool ok = false;
    switch (kind) {
    case SearchKind::Text:
        *out = text;
        return true;
    case SearchKind::Integer: {
        const qint64 v = text.toLongLong(&ok);
        if (ok) *out = v;
        return ok;
    }
    case SearchKind::Number: {
        QString t = text;
        // Only a comma selects the German form: 1.234,56 loses its dots and becomes 1234.56.
        // Without a comma the text is parsed as written, so 1.5 stays 1.5.
        if (t.contains(u',')) t = t.remove(u'.').replace(u',', u'.'); // German "1.234,56"
        const double v = t.toDouble(&ok);
        if (ok) *out = v;
        return ok;
    }
    case SearchKind::Date: {
        const QDate d = QDate::fromString(text, QStringLiteral("d.M.yyyy"));
        if (d.isValid()) *out = d;
        return d.isValid();
    }
    case SearchKind::DateTime: {
        // The formats run from longest to shortest. An entry with hours and minutes but no seconds
        // fails the first format and matches the second, and a bare date matches the third.
        for (const char* f : {"d.M.yyyy H:mm:ss", "d.M.yyyy H:mm", "d.M.yyyy"}) {
            const QDateTime dt = QDateTime::fromString(text, QLatin1StringView(f));
            if (dt.isValid()) { *out = dt; return true; }
        }
        return false;
    }
    case SearchKind::Time: {
        for (const char* f : {"H:mm:ss", "H:mm"}) {
            const QTime t = QTime::fromString(text, QLatin1StringView(f));
            if (t.isValid()) { *out = t; return true; }
        }
        return false;
    }
    }
    return false;
}

SearchCondition buildSearchCondition(const SearchColumn& col, const QString& input,
                                     const QString& prefix, int* counter)
{
    SearchCondition out;
    const QString text = input.trimmed();
    // Empty input gives an empty sql and no parameters, and the counter is left unchanged.
    if (text.isEmpty()) return out;

    const bool isText = col.kind == SearchKind::Text;
    const bool upper = isText && col.caseInsensitive;
    const QString lhs = (upper && !col.shadow) ? QStringLiteral("upper(%1)").arg(col.expr) : col.expr;

    // Each call consumes one counter number and returns its placeholder. With prefix kv_s and
    // counter 0, BETWEEN 1 AND 5 binds :kv_s0 and :kv_s1 and leaves the counter at 2.
    auto bind = [&](const QString& rawValue) {
        QVariant v;
        if (!parseSearchValue(col.kind, rawValue, &v)) throw kv::Error(errorText(input));
        if (upper) v = v.toString().toUpper();
        const QString name = prefix + QString::number((*counter)++);
        out.params.insert(name, v);
        return u':' + name;
    };

    static const QRegularExpression betweenRe(QStringLiteral("^BETWEEN\\s+(.+?)\\s+AND\\s+(.+)$"),
                                              QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression inRe(QStringLiteral("^IN\\s*\\((.*)\\)$"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression opRe(QStringLiteral("^(<>|!=|>=|<=|=|>|<)\\s*(.*)$"));

    // The order of these checks decides the form, so a text starting with <, > or = is always read
    // as a comparison.
    if (const auto m = betweenRe.match(text); m.hasMatch()) {
        const QString a = bind(m.captured(1));
        const QString b = bind(m.captured(2));
        out.sql = QStringLiteral("%1 between %2 and %3").arg(lhs, a, b);
        return out;
    }
    if (const auto m = inRe.match(text); m.hasMatch()) {
        QStringList names;
        for (const QString& part : splitList(m.captured(1))) {
            // Empty items, such as the one after a trailing comma, are skipped, and an IN list
            // with nothing left is rejected.
            if (part.trimmed().isEmpty()) continue;
            names << bind(part);
        }
        if (names.isEmpty()) throw kv::Error(errorText(input));
        out.sql = QStringLiteral("%1 in (%2)").arg(lhs, names.join(QStringLiteral(", ")));
        return out;
    }
    if (const auto m = opRe.match(text); m.hasMatch()) {
        QString op = m.captured(1);
        if (op == QStringLiteral("!=")) op = QStringLiteral("<>");
        // A bare operator such as > with no value after it is rejected.
        if (m.captured(2).trimmed().isEmpty()) throw kv::Error(errorText(input));
        out.sql = QStringLiteral("%1 %2 %3").arg(lhs, op, bind(m.captured(2)));
        return out;
    }
    if (isText && text.contains(u'*')) {
        const QString value = unquote(text);
        const int star = value.indexOf(u'*');
        // Only a single star at the end, after at least one character, becomes STARTING WITH, so
        // abc* binds abc. Inputs like *abc, a*b or a lone * go to LIKE instead.
        if (star == value.size() - 1 && star > 0) {
            out.sql = QStringLiteral("%1 starting with %2").arg(lhs, bind(value.left(star)));
            return out;
        }
        // LIKE pattern: our "*" becomes "%", literal "%", "_" and the escape are escaped.
        QString pattern;
        // For example, a_b*c becomes a\_b%c, so the underscore matches only itself.
        for (QChar c : value) {
            if (c == u'*') pattern += u'%';
            else if (c == u'%' || c == u'_' || c == u'\\') { pattern += u'\\'; pattern += c; }
            else pattern += c;
        }
        out.sql = QStringLiteral("%1 like %2 escape '\\'").arg(lhs, bind(pattern));
        return out;
    }
    out.sql = QStringLiteral("%1 = %2").arg(lhs, bind(text));
    return out;
}

} // namespace kv
