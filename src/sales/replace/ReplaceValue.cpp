/*
 * Turns a typed replacement value into SQL in three passes. tokenize splits the text and refuses
 * comments, malformed numbers and stray characters. Parser builds a tree with the usual precedence
 * and checks each name against the columns read by ReadTableColumns. render writes the tree as
 * SQL, with every literal as a cast placeholder, plus a display text. ParseValue checks the target
 * column first, binds a whole date text as a date for date columns, and converts every internal
 * Refused into a kv::Error that names the item.
 */
#include "sales/replace/ReplaceValue.h"

#include "base/Error.h"
#include "platform/firebird/Decimal.h"
#include "platform/firebird/Statement.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSet>

#include <memory>
#include <optional>
#include <vector>

namespace kv::sales::replace {

// Reads one row per column from the Firebird system tables, in field order. Names are trimmed
// because those tables store them padded, and the table name is trimmed and upper-cased to match
// stored unquoted names. A column is computed when either computed field is set. An unknown table
// gives an empty map, and ParseValue then refuses every target.
TableColumns ReadTableColumns(kv::fb::Transaction& tx, const QString& table)
{
    TableColumns columns;
    kv::fb::Cursor c(
        tx,
        QStringLiteral("select trim(rf.rdb$field_name) as name, f.rdb$field_type as ftype,"
                       " case when f.rdb$computed_source is null and f.rdb$computed_blr is null"
                       " then 0 else 1 end as computed"
                       " from rdb$relation_fields rf join rdb$fields f on f.rdb$field_name=rf.rdb$field_source"
                       " where rf.rdb$relation_name=? order by rf.rdb$field_position"),
        {table.trimmed().toUpper()});
    while (c.next()) {
        ColumnInfo info;
        info.name = c.asString(QStringLiteral("NAME"));
        info.fieldType = int(c.asInt64(QStringLiteral("FTYPE")));
        info.computed = c.asInt64(QStringLiteral("COMPUTED")) != 0;
        columns.insert(info.name, info);
    }
    return columns;
}

namespace {

enum class Tok { Number, Text, Ident, Op, LParen, RParen, End };

struct Token {
    Tok kind = Tok::End;
    QString text; // as typed (texts: without their quotes, doubled quotes made single)
};

// The refusal of one value: the caller adds the item.
struct Refused {
    QString reason;
};

QString quoted(const QString& s)
{
    return u'"' + s + u'"';
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool isIdentStart(QChar c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
}

bool isIdentPart(QChar c)
{
    return isIdentStart(c) || isDigit(c) || c == u'$';
}

// Visible characters are quoted as typed. Blanks the tokenizer does not skip and control
// characters are named by their code, because quoting them would show nothing readable.
QString describeChar(QChar c)
{
    if (c.isPrint() && !c.isSpace())
        return QStringLiteral("Das Zeichen %1 ist nicht erlaubt.").arg(quoted(QString(c)));
    return QStringLiteral("Das Zeichen mit dem Code %1 ist nicht erlaubt.").arg(c.unicode());
}

// Always ends the list with one End token, so the parser can peek after the last real token
// without leaving the vector. Only blank, tab, CR and LF separate tokens, and any other unhandled
// character is refused.
std::vector<Token> tokenize(const QString& s)
{
    std::vector<Token> out;
    int i = 0;
    const int n = int(s.size());
    while (i < n) {
        const QChar c = s[i];
        if (c == u' ' || c == u'\t' || c == u'\r' || c == u'\n') {
            ++i;
            continue;
        }
        // Checked before the operators, so "PREIS--1" is refused as a comment while "PREIS - -1"
        // is a subtraction of a negated number.
        if (c == u'-' && i + 1 < n && s[i + 1] == u'-')
            throw Refused{QStringLiteral("Kommentare (\"--\") sind nicht erlaubt.")};
        if (c == u'/' && i + 1 < n && s[i + 1] == u'*')
            throw Refused{QStringLiteral("Kommentare (\"/*\") sind nicht erlaubt.")};
        if (c == u'+' || c == u'-' || c == u'*' || c == u'/') {
            out.push_back({Tok::Op, QString(c)});
            ++i;
        } else if (c == u'(') {
            out.push_back({Tok::LParen, QString(c)});
            ++i;
        } else if (c == u')') {
            out.push_back({Tok::RParen, QString(c)});
            ++i;
        } else if (c == u'\'' || c == u'"') {
            // Dialect 1: both quotes make a text; the quote itself is doubled inside.
            QString text;
            int j = i + 1;
            bool closed = false;
            while (j < n) {
                // A doubled quote of the same kind stands for one quote, so 'O''Neil' gives the
                // text O'Neil; the other kind of quote is kept as an ordinary character.
                if (s[j] == c) {
                    if (j + 1 < n && s[j + 1] == c) {
                        text += c;
                        j += 2;
                        continue;
                    }
                    closed = true;
                    break;
                }
                text += s[j++];
            }
            if (!closed)
                throw Refused{QStringLiteral("Der Text %1 hat kein schließendes Anführungszeichen.").arg(s.mid(i, 20))};
            out.push_back({Tok::Text, text});
            i = j + 1;
        } else if (isDigit(c) || (c == u'.' && i + 1 < n && isDigit(s[i + 1]))) {
            int j = i;
            while (j < n && isDigit(s[j]))
                ++j;
            if (j < n && s[j] == u'.') {
                ++j;
                while (j < n && isDigit(s[j]))
                    ++j;
            }
            // "1e5", "1.2.3", "12abc": not a number of the allowed form.
            if (j < n && (isIdentPart(s[j]) || s[j] == u'.')) {
                // Scans the whole run of letters, digits, dots and $, so the message shows the
                // full word: "12abc" is refused as a whole rather than as "12".
                int k = j;
                while (k < n && (isIdentPart(s[k]) || s[k] == u'.'))
                    ++k;
                throw Refused{QStringLiteral("Die Zahl %1 ist ungültig.").arg(quoted(s.mid(i, k - i)))};
            }
            out.push_back({Tok::Number, s.mid(i, j - i)});
            i = j;
        } else if (isIdentStart(c)) {
            int j = i;
            while (j < n && isIdentPart(s[j]))
                ++j;
            out.push_back({Tok::Ident, s.mid(i, j - i)});
            i = j;
        } else {
            throw Refused{describeChar(c)};
        }
    }
    out.push_back({Tok::End, QString()});
    return out;
}

// Words of the SQL language: named as such instead of "unknown column".
const QSet<QString>& sqlWords()
{
    // Compared in upper case. identifier() checks this set before the column lookup, so a listed
    // word is refused even if a column had that name.
    static const QSet<QString> words{
        QStringLiteral("SELECT"),       QStringLiteral("FROM"),
        QStringLiteral("WHERE"),        QStringLiteral("INSERT"),
        QStringLiteral("UPDATE"),       QStringLiteral("DELETE"),
        QStringLiteral("DROP"),         QStringLiteral("ALTER"),
        QStringLiteral("CREATE"),       QStringLiteral("EXECUTE"),
        QStringLiteral("EXEC"),         QStringLiteral("UNION"),
        QStringLiteral("AND"),          QStringLiteral("OR"),
        QStringLiteral("NOT"),          QStringLiteral("CASE"),
        QStringLiteral("WHEN"),         QStringLiteral("THEN"),
        QStringLiteral("ELSE"),         QStringLiteral("END"),
        QStringLiteral("CAST"),         QStringLiteral("AS"),
        QStringLiteral("IN"),           QStringLiteral("LIKE"),
        QStringLiteral("IS"),           QStringLiteral("BETWEEN"),
        QStringLiteral("EXISTS"),       QStringLiteral("FIRST"),
        QStringLiteral("SKIP"),         QStringLiteral("ORDER"),
        QStringLiteral("GROUP"),        QStringLiteral("HAVING"),
        QStringLiteral("INTO"),         QStringLiteral("VALUES"),
        QStringLiteral("SET"),          QStringLiteral("GRANT"),
        QStringLiteral("REVOKE"),       QStringLiteral("COMMIT"),
        QStringLiteral("ROLLBACK"),     QStringLiteral("GEN_ID"),
        QStringLiteral("USER"),         QStringLiteral("CURRENT_USER"),
        QStringLiteral("CURRENT_DATE"), QStringLiteral("CURRENT_TIMESTAMP"),
        QStringLiteral("BLOCK"),        QStringLiteral("PROCEDURE"),
        QStringLiteral("RETURNING"),    QStringLiteral("COLLATE"),
        QStringLiteral("DISTINCT"),     QStringLiteral("ALL"),
    };
    return words;
}

struct Node {
    enum Kind { Number, Text, Null, Column, Unary, Binary, Paren } kind;
    QString text; // number as typed, text value, column name, operator
    std::unique_ptr<Node> left, right;
};
using NodePtr = std::unique_ptr<Node>;

// Recursive descent: expression handles + and -, term handles * and /, unary handles signs, and
// primary handles literals, names and parentheses. So "A+B*C" groups as A+(B*C), and "A-B-C"
// groups as (A-B)-C. The columns map is held by reference and must outlive the parser.
class Parser {
public:
    Parser(std::vector<Token> tokens, const TableColumns& columns) : m_tokens(std::move(tokens)), m_columns(columns) {}

    NodePtr parseAll()
    {
        if (peek().kind == Tok::End)
            throw Refused{QStringLiteral("Der Wert ist leer (für eine leere Spalte NULL eingeben).")};
        NodePtr n = expression();
        // Tokens left after a full expression, as in "PREIS 5", are refused by naming the first of
        // them.
        if (peek().kind != Tok::End)
            unexpected(peek());
        return n;
    }

private:
    // Never reads past End, because every path that meets End throws before take(), so m_pos stays
    // in range.
    const Token& peek() const { return m_tokens[m_pos]; }
    const Token& take() { return m_tokens[m_pos++]; }

    NodePtr expression()
    {
        NodePtr n = term();
        while (peek().kind == Tok::Op && (peek().text == u"+" || peek().text == u"-")) {
            const QString op = take().text;
            n = binary(op, std::move(n), term());
        }
        return n;
    }

    NodePtr term()
    {
        NodePtr n = unary();
        while (peek().kind == Tok::Op && (peek().text == u"*" || peek().text == u"/")) {
            const QString op = take().text;
            n = binary(op, std::move(n), unary());
        }
        return n;
    }

    NodePtr unary()
    {
        // Each sign takes one nesting level, so a long run such as "- - - 5" is refused past
        // kMaxNesting. The operand is parsed by recursion, so "-A*B" groups as (-A)*B.
        if (peek().kind == Tok::Op && (peek().text == u"+" || peek().text == u"-")) {
            const QString op = take().text;
            Nesting nest(*this);
            auto n = std::make_unique<Node>(Node{Node::Unary, op, nullptr, nullptr});
            n->left = unary();
            return n;
        }
        return primary();
    }

    NodePtr primary()
    {
        const Token& t = peek();
        switch (t.kind) {
        case Tok::Number:
            take();
            return std::make_unique<Node>(Node{Node::Number, t.text, nullptr, nullptr});
        case Tok::Text:
            take();
            return std::make_unique<Node>(Node{Node::Text, t.text, nullptr, nullptr});
        case Tok::LParen: {
            take();
            Nesting nest(*this);
            auto n = std::make_unique<Node>(Node{Node::Paren, QString(), nullptr, nullptr});
            n->left = expression();
            // Separates a value that stops before the closing parenthesis, as in "(A+1", from
            // another token standing where ")" belongs, as in "(A+1 2".
            if (peek().kind == Tok::End)
                throw Refused{QStringLiteral("Es fehlt eine schließende Klammer.")};
            if (peek().kind != Tok::RParen)
                unexpected(peek());
            take();
            return n;
        }
        case Tok::Ident:
            return identifier();
        case Tok::End:
            throw Refused{QStringLiteral("Am Ende fehlt ein Wert.")};
        default:
            unexpected(t);
        }
    }

    // An SQL word gets the forbidden-command message, anything else the out-of-place one: "PREIS
    // SELECT" gives the first, "PREIS 5" the second.
    [[noreturn]] static void unexpected(const Token& t)
    {
        if (t.kind == Tok::Ident && sqlWords().contains(t.text.toUpper()))
            throw Refused{QStringLiteral("Der SQL-Befehl %1 ist nicht erlaubt.").arg(quoted(t.text))};
        throw Refused{QStringLiteral("%1 ist an dieser Stelle nicht erlaubt.").arg(quoted(t.text))};
    }

    // The checks run in this order: NULL in any case, then a name followed by "(" (a function),
    // then SQL words, then the table's columns, then computed columns. The node stores the name as
    // the metadata spells it, so typed "preis" is written as PREIS.
    NodePtr identifier()
    {
        const Token t = take();
        const QString upper = t.text.toUpper();
        if (upper == u"NULL")
            return std::make_unique<Node>(Node{Node::Null, upper, nullptr, nullptr});
        if (peek().kind == Tok::LParen)
            throw Refused{QStringLiteral("Die Funktion %1 ist nicht erlaubt.").arg(quoted(t.text))};
        if (sqlWords().contains(upper))
            throw Refused{QStringLiteral("Der SQL-Befehl %1 ist nicht erlaubt.").arg(quoted(t.text))};
        const auto it = m_columns.constFind(upper);
        if (it == m_columns.constEnd())
            throw Refused{QStringLiteral("Die Spalte %1 gibt es in dieser Tabelle nicht.").arg(quoted(t.text))};
        if (it->computed)
            throw Refused{
                QStringLiteral("Die Spalte %1 ist berechnet und kann nicht verwendet werden.").arg(quoted(t.text))};
        return std::make_unique<Node>(Node{Node::Column, it->name, nullptr, nullptr});
    }

    NodePtr binary(const QString& op, NodePtr l, NodePtr r)
    {
        auto n = std::make_unique<Node>(Node{Node::Binary, op, std::move(l), std::move(r)});
        return n;
    }

    // Nesting is counted so that a hostile value cannot exhaust the stack.
    struct Nesting {
        // Counts up on construction and down on destruction, so the depth is restored even when a
        // Refused unwinds. Only signs and parentheses take a level, not chains of binary
        // operators.
        explicit Nesting(Parser& p) : parser(p)
        {
            if (++parser.m_depth > kMaxNesting)
                throw Refused{QStringLiteral("Der Wert ist zu tief geschachtelt.")};
        }
        ~Nesting() { --parser.m_depth; }
        Parser& parser;
    };

    std::vector<Token> m_tokens;
    const TableColumns& m_columns;
    size_t m_pos = 0;
    int m_depth = 0;
};

// Builds the display form only: It's is shown as 'It''s', while the SQL binds the text as a
// parameter.
QString shownText(const QString& text)
{
    QString t = text;
    t.replace(u'\'', QStringLiteral("''"));
    return u'\'' + t + u'\'';
}

// A whole value that is a date text for a date column is bound as a date ("d.m.yyyy" or
// "yyyy-mm-dd"); other texts, 'Today' among them, are left to the database's conversion.
std::optional<QDate> dateOf(const QString& text)
{
    // Both patterns must cover the whole text apart from surrounding blanks. They check only the
    // form, so day 31 of a 30-day month still matches and is refused later as an invalid date.
    static const QRegularExpression german(QStringLiteral("^\\s*(\\d{1,2})\\.(\\d{1,2})\\.(\\d{4})\\s*$"));
    static const QRegularExpression iso(QStringLiteral("^\\s*(\\d{4})-(\\d{1,2})-(\\d{1,2})\\s*$"));
    if (const auto m = german.match(text); m.hasMatch())
        return QDate(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
    if (const auto m = iso.match(text); m.hasMatch())
        return QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    return std::nullopt;
}

// Appends in tree order, so placeholders and params stay aligned. Example: "PREIS*1.05" gives sql
// "PREIS * cast(? as numeric(9,s))" with one Decimal param, where s is the parsed decimal's scale,
// and shown "PREIS*" followed by the decimal's own text.
void render(const Node& n, SqlValue& out)
{
    switch (n.kind) {
    case Node::Number: {
        kv::fb::Decimal d;
        // ".5" is parsed as "0.5", but the digit count below still uses the typed text.
        const QString typed = n.text.startsWith(u'.') ? u'0' + n.text : n.text;
        if (!kv::fb::Decimal::parse(typed, &d))
            throw Refused{QStringLiteral("Die Zahl %1 ist zu groß.").arg(quoted(n.text))};
        const int dot = int(n.text.indexOf(u'.'));
        // Counts digits without the dot: "1.05" has 3, while "1234567890" has 10 and is bound as a
        // double.
        const int digits = int(n.text.size()) - (dot >= 0 ? 1 : 0);
        // Up to nine digits stay exact (a scaled integer in dialect 1); longer ones are doubles.
        if (digits <= 9) {
            out.sql += QStringLiteral("cast(? as numeric(9,%1))").arg(d.scale);
            out.params << QVariant::fromValue(d);
        } else {
            out.sql += QStringLiteral("cast(? as double precision)");
            out.params << d.toDouble();
        }
        out.shown += d.toString();
        return;
    }
    case Node::Text:
        // The varchar length follows the text, with a minimum of 1, so an empty '' still gives a
        // valid type.
        out.sql += QStringLiteral("cast(? as varchar(%1))").arg(qMax<qsizetype>(1, n.text.size()));
        out.params << n.text;
        out.shown += shownText(n.text);
        return;
    case Node::Null:
    case Node::Column:
        out.sql += n.text;
        out.shown += n.text;
        return;
    case Node::Unary:
        // The space after the sign keeps a following sign apart, so "- -5" is never written as
        // "--5".
        out.sql += n.text + u' ';
        out.shown += n.text;
        render(*n.left, out);
        return;
    case Node::Paren:
        out.sql += QStringLiteral("( ");
        out.shown += u'(';
        render(*n.left, out);
        out.sql += QStringLiteral(" )");
        out.shown += u')';
        return;
    case Node::Binary:
        render(*n.left, out);
        // Spaces around every operator: "a - -b" can never become a comment.
        out.sql += u' ' + n.text + u' ';
        out.shown += n.text;
        // A signed right operand is shown with a space before it, as "A- -B", so the two signs
        // stay visibly apart.
        if (n.right->kind == Node::Unary)
            out.shown += u' ';
        render(*n.right, out);
        return;
    }
}

} // namespace

// The target checks run before parsing, so an unknown or computed target is reported even when the
// value itself is valid. Every Refused is caught here and rethrown as a kv::Error naming the item.
SqlValue ParseValue(const QString& item, const QString& text, const TableColumns& columns, const ColumnInfo& target)
{
    try {
        if (text.size() > kMaxValueLength)
            throw Refused{QStringLiteral("Der Wert ist länger als %1 Zeichen.").arg(kMaxValueLength)};
        const auto targetIt = columns.constFind(target.name.toUpper());
        if (targetIt == columns.constEnd())
            throw Refused{QStringLiteral("Die Spalte %1 gibt es in dieser Tabelle nicht.").arg(quoted(target.name))};
        if (targetIt->computed)
            throw Refused{
                QStringLiteral("Die Spalte %1 ist berechnet und kann nicht geändert werden.").arg(quoted(target.name))};
        Parser parser(tokenize(text), columns);
        const NodePtr tree = parser.parseAll();
        SqlValue out;
        // Only a value that is nothing but a text gets the date binding. A date text in
        // parentheses or inside an expression stays a text for the database to convert.
        if (tree->kind == Node::Text && targetIt->isDate()) {
            if (const auto date = dateOf(tree->text)) {
                if (!date->isValid())
                    throw Refused{QStringLiteral("%1 ist kein gültiges Datum.").arg(quoted(tree->text))};
                out.sql = QStringLiteral("cast(? as date)");
                // Bound as a date-time at midnight inside a date cast, and shown as dd.MM.yyyy
                // whichever of the two forms was typed.
                out.params << QDateTime(*date, QTime(0, 0));
                out.shown = shownText(date->toString(QStringLiteral("dd.MM.yyyy")));
                return out;
            }
        }
        render(*tree, out);
        return out;
    } catch (const Refused& r) {
        throw kv::Error(QStringLiteral("Der Wert für %1 ist nicht erlaubt: %2").arg(quoted(item), r.reason));
    }
}

} // namespace kv::sales::replace
