/*
 * Parses and evaluates the report expression language and renders values as German-style text.
 * Parser is a recursive-descent reader that turns text into a tree of immutable Nodes, from lowest
 * precedence (or, and, not, comparisons) down to + -, * / div mod, unary signs and primaries, and
 * records every bare name it meets. evaluate walks that tree, asking an ExpressionScope for fields
 * and variables and handing function calls to call. TextTemplate splits text into literal runs and
 * bracketed expressions and joins their results through DisplayText. DisplayText, FormatFloat and
 * FormatDateTime produce comma decimals, dot thousands and dd.mm.yyyy dates, and every failure is
 * thrown as ExpressionError.
 */
#include "platform/report/Expression.h"

#include <QDateTime>
#include <QLocale>

#include <cmath>
#include <functional>
#include <optional>
#include <unordered_map>

namespace kv::report {

namespace detail {

// Node kinds. Literal is the default, so a node built by make_shared and given only a value is
// already a constant.
enum class Op {
    Literal, Field, Variable, Neg, Not, Add, Sub, Mul, Div, IntDiv, Mod,
    Eq, Ne, Lt, Gt, Le, Ge, And, Or, Call,
};

// Nodes are not changed after parsing and are held as shared_ptr<const Node>, so copies of a
// parsed tree share their nodes.
struct Node {
    Op op = Op::Literal;
    QVariant value;                 // literal
    // For Field, a is the dataset and b the field. For Variable, a is the name as written. For
    // Call, a is the upper-cased function name.
    QString a, b;                   // field: dataset, field; variable/call: name
    std::vector<std::shared_ptr<const Node>> args;
};

} // namespace detail

namespace {

using detail::Node;
using detail::Op;
using NodePtr = std::shared_ptr<const Node>;

// Bool does not count as a number here; toNumber and compare treat it separately.
bool isNumber(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Short: case QMetaType::Long:
        return true;
    default:
        return false;
    }
}
// Integer means any numeric type except Double and Float, so arithmetic on such values stays in
// qint64.
bool isInteger(const QVariant& v)
{
    return isNumber(v) && v.typeId() != QMetaType::Double && v.typeId() != QMetaType::Float;
}
bool isDate(const QVariant& v)
{
    return v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime;
}

// Null, blank text and false give 0 and true gives 1. Text is read in C locale first and then
// again with dots removed and commas made decimal points, so "1.234" stays 1.234 while "1.234,5"
// becomes 1234.5. Anything else throws.
double toNumber(const QVariant& v)
{
    if (v.isNull())
        return 0;
    if (isNumber(v))
        return v.toDouble();
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? 1 : 0;
    QString s = v.toString().trimmed();
    if (s.isEmpty())
        return 0;
    bool ok = false;
    double d = s.toDouble(&ok);
    if (!ok) {
        // German input "1.234,5"
        s.remove(QLatin1Char('.')).replace(QLatin1Char(','), QLatin1Char('.'));
        d = s.toDouble(&ok);
    }
    if (!ok)
        throw ExpressionError(QStringLiteral("\"%1\" ist keine Zahl").arg(v.toString()));
    return d;
}

// Holds the source text and a cursor m_i. Each parse function leaves the cursor just past what it
// consumed.
class Parser {
public:
    explicit Parser(const QString& text) : m_s(text) {}

    // The whole text must be consumed, so "1 2" parses the 1 and then fails at the 2.
    NodePtr parseAll()
    {
        NodePtr n = parseOr();
        skipSpace();
        if (m_i < m_s.size())
            error(QStringLiteral("unerwartetes Zeichen '%1'").arg(m_s[m_i]));
        return n;
    }
    // Upper-cased names of every bare Variable reference in parse order, duplicates kept. Fields
    // and function names are not recorded.
    std::vector<QString> names;

private:
    // The reported position is the cursor plus one, so positions are 1-based.
    [[noreturn]] void error(const QString& what) const
    {
        throw ExpressionError(QStringLiteral("Ausdruck \"%1\" ungültig (Stelle %2): %3").arg(m_s).arg(m_i + 1).arg(what));
    }
    void skipSpace()
    {
        while (m_i < m_s.size() && m_s[m_i].isSpace())
            ++m_i;
    }
    // Matches a keyword in any case without consuming it, and only when no letter, digit or
    // underscore follows, so "order" is not read as "or".
    bool peekWord(const char* w)
    {
        skipSpace();
        const QLatin1String word(w);
        if (m_s.mid(m_i, word.size()).compare(word, Qt::CaseInsensitive) != 0)
            return false;
        const qsizetype end = m_i + word.size();
        return end >= m_s.size() || !(m_s[end].isLetterOrNumber() || m_s[end] == QLatin1Char('_'));
    }
    bool acceptWord(const char* w)
    {
        if (!peekWord(w))
            return false;
        // peekWord has already skipped the spaces, so the cursor now sits on the keyword itself.
        m_i += qsizetype(qstrlen(w));
        return true;
    }
    // Symbols are matched exactly after skipping spaces.
    bool accept(const char* sym)
    {
        skipSpace();
        const QLatin1String s(sym);
        if (m_s.mid(m_i, s.size()) != s)
            return false;
        m_i += s.size();
        return true;
    }
    static NodePtr make(Op op, std::vector<NodePtr> args)
    {
        auto n = std::make_shared<Node>();
        n->op = op;
        n->args = std::move(args);
        return n;
    }

    // Left-associative: "a or b or c" becomes Or(Or(a, b), c).
    NodePtr parseOr()
    {
        NodePtr l = parseAnd();
        while (acceptWord("or"))
            l = make(Op::Or, {l, parseAnd()});
        return l;
    }
    NodePtr parseAnd()
    {
        NodePtr l = parseNot();
        while (acceptWord("and"))
            l = make(Op::And, {l, parseNot()});
        return l;
    }
    // not binds looser than comparisons, so "not a = b" means not (a = b). A chain "not not x"
    // recurses.
    NodePtr parseNot()
    {
        if (acceptWord("not"))
            return make(Op::Not, {parseNot()});
        return parseCompare();
    }
    // Two-character operators are tried before "<", ">" and "=" so "<=" is not split. The loop
    // makes "a < b < c" compare the Bool from a < b with c.
    NodePtr parseCompare()
    {
        NodePtr l = parseAdd();
        for (;;) {
            Op op;
            if (accept("<>")) op = Op::Ne;
            else if (accept("<=")) op = Op::Le;
            else if (accept(">=")) op = Op::Ge;
            else if (accept("=")) op = Op::Eq;
            else if (accept("<")) op = Op::Lt;
            else if (accept(">")) op = Op::Gt;
            else return l;
            l = make(op, {l, parseAdd()});
        }
    }
    NodePtr parseAdd()
    {
        NodePtr l = parseMul();
        for (;;) {
            if (accept("+")) l = make(Op::Add, {l, parseMul()});
            else if (accept("-")) l = make(Op::Sub, {l, parseMul()});
            else return l;
        }
    }
    // div and mod are keywords, so they need word boundaries, unlike the symbol operators.
    NodePtr parseMul()
    {
        NodePtr l = parseUnary();
        for (;;) {
            if (accept("*")) l = make(Op::Mul, {l, parseUnary()});
            else if (accept("/")) l = make(Op::Div, {l, parseUnary()});
            else if (acceptWord("div")) l = make(Op::IntDiv, {l, parseUnary()});
            else if (acceptWord("mod")) l = make(Op::Mod, {l, parseUnary()});
            else return l;
        }
    }
    // Unary signs bind tighter than * and /, so "-2 * 3" is (-2) * 3, and "+x" adds no node.
    NodePtr parseUnary()
    {
        if (accept("-"))
            return make(Op::Neg, {parseUnary()});
        if (accept("+"))
            return parseUnary();
        return parsePrimary();
    }
    // Called with the cursor on the opening quote. For example 'It''s' yields It's. Reaching the
    // end first throws.
    QString quoted(QChar quote)
    {
        // Doubled quote inside means one quote character.
        QString out;
        ++m_i;
        for (;;) {
            if (m_i >= m_s.size())
                error(QStringLiteral("Zeichenkette nicht abgeschlossen"));
            if (m_s[m_i] == quote) {
                if (m_i + 1 < m_s.size() && m_s[m_i + 1] == quote) {
                    out += quote;
                    m_i += 2;
                    continue;
                }
                ++m_i;
                return out;
            }
            out += m_s[m_i++];
        }
    }
    // Letters, digits and underscores, plus one trailing '#' when at least one character precedes
    // it.
    QString identifier()
    {
        skipSpace();
        const qsizetype start = m_i;
        while (m_i < m_s.size() && (m_s[m_i].isLetterOrNumber() || m_s[m_i] == QLatin1Char('_')))
            ++m_i;
        if (m_i < m_s.size() && m_s[m_i] == QLatin1Char('#') && m_i > start)
            ++m_i; // PAGE#, LINE#
        if (start == m_i)
            error(QStringLiteral("Name erwartet"));
        return m_s.mid(start, m_i - start);
    }
    // Checks in this order: parentheses, quoted string, number, angle-bracket wrapper, then a name
    // that becomes a Bool literal, field, call or variable.
    NodePtr parsePrimary()
    {
        skipSpace();
        if (m_i >= m_s.size())
            error(QStringLiteral("Ausdruck unvollständig"));
        const QChar c = m_s[m_i];
        if (c == QLatin1Char('(')) {
            ++m_i;
            NodePtr n = parseOr();
            if (!accept(")"))
                error(QStringLiteral("')' fehlt"));
            return n;
        }
        if (c == QLatin1Char('\'')) {
            auto n = std::make_shared<Node>();
            n->value = quoted(c);
            return n;
        }
        // Digits with a dot and at least one digit after become a double, so "3.5" is 3.5.
        // Otherwise the literal is a qint64 and a dot that follows is left unread.
        if (c.isDigit()) {
            const qsizetype start = m_i;
            while (m_i < m_s.size() && m_s[m_i].isDigit())
                ++m_i;
            bool real = false;
            if (m_i + 1 < m_s.size() && m_s[m_i] == QLatin1Char('.') && m_s[m_i + 1].isDigit()) {
                real = true;
                ++m_i;
                while (m_i < m_s.size() && m_s[m_i].isDigit())
                    ++m_i;
            }
            auto n = std::make_shared<Node>();
            const QString digits = m_s.mid(start, m_i - start);
            n->value = real ? QVariant(digits.toDouble()) : QVariant(digits.toLongLong());
            return n;
        }
        // The wrapper only groups one primary, so <ds."field"> evaluates the same as ds."field".
        if (c == QLatin1Char('<')) {
            // <ds."field"> as written inside larger expressions
            ++m_i;
            NodePtr n = parsePrimary();
            if (!accept(">"))
                error(QStringLiteral("'>' fehlt"));
            return n;
        }
        const QString name = identifier();
        // true and false in any case become Bool literals, never variable lookups.
        if (name.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || name.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) {
            auto n = std::make_shared<Node>();
            n->value = name.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
            return n;
        }
        skipSpace();
        // A name followed by '.' is a field reference. The field part is either a double-quoted
        // string, which allows spaces, or an identifier.
        if (m_i < m_s.size() && m_s[m_i] == QLatin1Char('.')) {
            ++m_i;
            skipSpace();
            auto n = std::make_shared<Node>();
            n->op = Op::Field;
            n->a = name;
            n->b = (m_i < m_s.size() && m_s[m_i] == QLatin1Char('"')) ? quoted(QLatin1Char('"')) : identifier();
            return n;
        }
        // Empty parentheses give a call with no arguments, as DATE() needs. Arity is checked here,
        // at parse time.
        if (m_i < m_s.size() && m_s[m_i] == QLatin1Char('(')) {
            ++m_i;
            auto n = std::make_shared<Node>();
            n->op = Op::Call;
            n->a = name.toUpper();
            if (!accept(")")) {
                do
                    n->args.push_back(parseOr());
                while (accept(","));
                if (!accept(")"))
                    error(QStringLiteral("')' fehlt"));
            }
            checkCall(*n);
            return n;
        }
        // Any other name is a variable. Its upper-cased form goes into names so templates can ask
        // which variables they use.
        auto n = std::make_shared<Node>();
        n->op = Op::Variable;
        n->a = name;
        names.push_back(name.toUpper());
        return n;
    }

    // Rejects unknown functions and wrong argument counts while parsing, so call can index v and
    // n.args without bounds checks. For example, COPY accepts 2 or 3 arguments and its message
    // says "2-3".
    void checkCall(const Node& n)
    {
        struct Arity { const char* name; int min, max; };
        static const Arity known[] = {
            {"IIF", 3, 3}, {"FORMATFLOAT", 2, 2}, {"FORMATDATETIME", 2, 2}, {"COPY", 2, 3},
            {"POS", 2, 2}, {"LENGTH", 1, 1}, {"TRIM", 1, 1}, {"UPPERCASE", 1, 1}, {"LOWERCASE", 1, 1},
            {"INTTOSTR", 1, 1}, {"FLOATTOSTR", 1, 1}, {"STRTOINT", 1, 1}, {"STRTOFLOAT", 1, 1},
            {"ROUND", 1, 2}, {"TRUNC", 1, 1}, {"ABS", 1, 1}, {"CHR", 1, 1}, {"DATE", 0, 0},
            {"NOW", 0, 0}, {"TIME", 0, 0}, {"DATETOSTR", 1, 1}, {"STR", 1, 1}, {"EMPTY", 1, 1},
            {"MIN", 2, 2}, {"MAX", 2, 2}, {"PADLEFT", 3, 3},
        };
        for (const Arity& a : known)
            if (n.a == QLatin1String(a.name)) {
                const int count = int(n.args.size());
                if (count < a.min || count > a.max)
                    error(QStringLiteral("%1 erwartet %2 Argument(e)").arg(n.a).arg(a.min == a.max ? QString::number(a.min) : QStringLiteral("%1-%2").arg(a.min).arg(a.max)));
                return;
            }
        error(QStringLiteral("unbekannte Funktion %1").arg(n.a));
    }

    QString m_s;
    qsizetype m_i = 0;
};

// String + anything that is not number + number concatenates display texts, so '5' + 3 gives "53".
// Date + number adds days, and date - date gives days as a double.
QVariant arith(Op op, const QVariant& l, const QVariant& r)
{
    if (op == Op::Add && (l.typeId() == QMetaType::QString || r.typeId() == QMetaType::QString)
        && !(isNumber(l) && isNumber(r)))
        return DisplayText(l) + DisplayText(r);
    if (op == Op::Add && isDate(l) && isNumber(r))
        return l.toDateTime().addSecs(qint64(std::llround(r.toDouble() * 86400)));
    if (op == Op::Sub && isDate(l) && isDate(r))
        return double(l.toDateTime().secsTo(r.toDateTime())) / -86400.0;
    // Null counts as integer 0 here. Plain / is always left to the floating path, so 7 / 2 is 3.5
    // while 7 div 2 is 3.
    const bool ints = (isInteger(l) || l.isNull()) && (isInteger(r) || r.isNull());
    if (ints && op != Op::Div) {
        const qint64 a = l.toLongLong(), b = r.toLongLong();
        switch (op) {
        case Op::Add: return a + b;
        case Op::Sub: return a - b;
        case Op::Mul: return a * b;
        case Op::IntDiv:
        case Op::Mod:
            if (b == 0)
                throw ExpressionError(QStringLiteral("Division durch Null"));
            // C++ integer rules apply: -7 div 2 is -3 and -7 mod 2 is -1.
            return op == Op::IntDiv ? a / b : a % b;
        default: break;
        }
    }
    // Mixed or non-integer operands go through toNumber, which may throw for text that is not a
    // number.
    const double a = toNumber(l), b = toNumber(r);
    switch (op) {
    case Op::Add: return a + b;
    case Op::Sub: return a - b;
    case Op::Mul: return a * b;
    case Op::Div:
    case Op::IntDiv:
    case Op::Mod:
        if (b == 0)
            throw ExpressionError(QStringLiteral("Division durch Null"));
        if (op == Op::Div) return a / b;
        // div on reals truncates toward zero and returns a qint64, so 7.5 div 2 is 3.
        if (op == Op::IntDiv) return qint64(std::trunc(a / b));
        return std::fmod(a, b);
    default: return {};
    }
}

// Returns -1, 0 or 1. Numbers and Bools compare numerically, with null on the right taken as 0.
// Two dates compare as date-times. Every other pair, including two nulls, compares by display text
// with QString's default case-sensitive ordering.
int compare(const QVariant& l, const QVariant& r)
{
    if ((isNumber(l) || l.typeId() == QMetaType::Bool) && (isNumber(r) || r.typeId() == QMetaType::Bool || r.isNull())) {
        const double a = toNumber(l), b = toNumber(r);
        return a < b ? -1 : a > b ? 1 : 0;
    }
    // Mirrors the case above, so null against 5 is -compare(5, null) = -1.
    if (l.isNull() && isNumber(r))
        return -compare(r, l);
    if (isDate(l) && isDate(r)) {
        const QDateTime a = l.toDateTime(), b = r.toDateTime();
        return a < b ? -1 : a > b ? 1 : 0;
    }
    return DisplayText(l).compare(DisplayText(r));
}

// call and evaluate recurse into each other.
QVariant evaluate(const Node& n, ExpressionScope& scope);

// IIF evaluates only its chosen branch, so IIF(b = 0, 0, a / b) never divides by zero. All other
// functions evaluate every argument first, left to right.
QVariant call(const Node& n, ExpressionScope& scope)
{
    const QString& f = n.a;
    if (f == QLatin1String("IIF"))
        return IsTrue(evaluate(*n.args[0], scope)) ? evaluate(*n.args[1], scope) : evaluate(*n.args[2], scope);
    std::vector<QVariant> v;
    v.reserve(n.args.size());
    for (const NodePtr& a : n.args)
        v.push_back(evaluate(*a, scope));
    auto text = [&](int i) { return DisplayText(v[i]); };
    if (f == QLatin1String("FORMATFLOAT")) return FormatFloat(text(0), toNumber(v[1]));
    if (f == QLatin1String("FORMATDATETIME")) return v[1].isNull() ? QString() : FormatDateTime(text(0), v[1].toDateTime());
    // The start is 1-based and raised to at least 1. COPY('Hallo', 2, 3) takes mid(1, 3) and gives
    // "all". Without a length it runs to the end.
    if (f == QLatin1String("COPY")) {
        const qsizetype from = qMax<qsizetype>(1, qsizetype(toNumber(v[1])));
        return v.size() > 2 ? text(0).mid(from - 1, qsizetype(toNumber(v[2]))) : text(0).mid(from - 1);
    }
    // The needle comes first and the result is 1-based, with 0 when not found, because indexOf's
    // -1 plus 1 is 0.
    if (f == QLatin1String("POS")) return qint64(text(1).indexOf(text(0)) + 1);
    if (f == QLatin1String("LENGTH")) return qint64(text(0).size());
    if (f == QLatin1String("TRIM")) return text(0).trimmed();
    if (f == QLatin1String("UPPERCASE")) return text(0).toUpper();
    if (f == QLatin1String("LOWERCASE")) return text(0).toLower();
    // Truncates through the qint64 cast, so 3.9 gives "3".
    if (f == QLatin1String("INTTOSTR")) return QString::number(qint64(toNumber(v[0])));
    // Both are plain DisplayText, so 2.5 gives "2,5".
    if (f == QLatin1String("FLOATTOSTR") || f == QLatin1String("STR")) return text(0);
    if (f == QLatin1String("STRTOINT")) return qint64(toNumber(v[0]));
    if (f == QLatin1String("STRTOFLOAT")) return toNumber(v[0]);
    // std::round rounds halves away from zero. One argument returns a qint64, so ROUND(2.5) is 3.
    // Two arguments return a double, and negative digits round to tens or hundreds: ROUND(1234.5,
    // -2) uses factor 0.01 and gives 1200.
    if (f == QLatin1String("ROUND")) {
        const double digits = v.size() > 1 ? toNumber(v[1]) : 0;
        const double factor = std::pow(10.0, digits);
        const double r = std::round(toNumber(v[0]) * factor) / factor;
        return v.size() > 1 ? QVariant(r) : QVariant(qint64(r));
    }
    if (f == QLatin1String("TRUNC")) return qint64(std::trunc(toNumber(v[0])));
    // Integer input keeps an integer result, and anything else goes through toNumber.
    if (f == QLatin1String("ABS")) return isInteger(v[0]) ? QVariant(qAbs(v[0].toLongLong())) : QVariant(std::fabs(toNumber(v[0])));
    // The code must fit one UTF-16 unit, 0 to 0xFFFF.
    if (f == QLatin1String("CHR")) {
        const int code = int(toNumber(v[0]));
        if (code < 0 || code > 0xFFFF)
            throw ExpressionError(QStringLiteral("Chr(%1) außerhalb des Zeichenbereichs").arg(code));
        return QString(QChar(code));
    }
    // DATE gives a QDate and NOW a QDateTime, while TIME gives a finished "hh:mm:ss" string rather
    // than a QTime.
    if (f == QLatin1String("DATE")) return QDate::currentDate();
    if (f == QLatin1String("NOW")) return QDateTime::currentDateTime();
    if (f == QLatin1String("TIME")) return QTime::currentTime().toString(QStringLiteral("hh:mm:ss"));
    if (f == QLatin1String("DATETOSTR")) return v[0].isNull() ? QString() : v[0].toDate().toString(QStringLiteral("dd.MM.yyyy"));
    // True for null or for text that is only whitespace. 0 is not empty, since its text is "0".
    if (f == QLatin1String("EMPTY")) return v[0].isNull() || text(0).trimmed().isEmpty();
    // On a tie MIN and MAX both return the first argument.
    if (f == QLatin1String("MIN")) return compare(v[0], v[1]) <= 0 ? v[0] : v[1];
    if (f == QLatin1String("MAX")) return compare(v[0], v[1]) >= 0 ? v[0] : v[1];
    // Only the first character of the third argument is used, or a space when it is empty.
    // PADLEFT('7', 3, '0') gives "007". Longer text is not cut.
    if (f == QLatin1String("PADLEFT")) {
        const QString pad = text(2);
        return text(0).rightJustified(int(toNumber(v[1])), pad.isEmpty() ? QLatin1Char(' ') : pad[0]);
    }
    // Reached only if checkCall's table names a function that has no branch above.
    throw ExpressionError(QStringLiteral("unbekannte Funktion %1").arg(f));
}

// Leaves are returned or looked up in scope. And and Or use C++ short-circuiting, so the right
// side is skipped once the left decides. Every other binary operator evaluates both sides, left
// first.
QVariant evaluate(const Node& n, ExpressionScope& scope)
{
    switch (n.op) {
    case Op::Literal: return n.value;
    case Op::Field: return scope.field(n.a, n.b);
    case Op::Variable: return scope.variable(n.a);
    case Op::Call: return call(n, scope);
    case Op::Neg: {
        const QVariant v = evaluate(*n.args[0], scope);
        return isInteger(v) ? QVariant(-v.toLongLong()) : QVariant(-toNumber(v));
    }
    case Op::Not: return !IsTrue(evaluate(*n.args[0], scope));
    case Op::And: return IsTrue(evaluate(*n.args[0], scope)) && IsTrue(evaluate(*n.args[1], scope));
    case Op::Or: return IsTrue(evaluate(*n.args[0], scope)) || IsTrue(evaluate(*n.args[1], scope));
    default: break;
    }
    const QVariant l = evaluate(*n.args[0], scope), r = evaluate(*n.args[1], scope);
    switch (n.op) {
    case Op::Eq: return compare(l, r) == 0;
    case Op::Ne: return compare(l, r) != 0;
    case Op::Lt: return compare(l, r) < 0;
    case Op::Gt: return compare(l, r) > 0;
    case Op::Le: return compare(l, r) <= 0;
    case Op::Ge: return compare(l, r) >= 0;
    default: return arith(n.op, l, r);
    }
}

// Puts a dot before each digit whose count of remaining digits is a multiple of three: "1234567"
// becomes "1.234.567".
QString groupThousands(const QString& digits)
{
    QString out;
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += QLatin1Char('.');
        out += digits[i];
    }
    return out;
}

// What a mask section says, worked out once per mask (see FormatFloat's cache).
struct SectionMask {
    // Either a digit placeholder, where zero marks '0' rather than '#', or a single literal
    // character.
    struct Tok { bool digit; bool zero; QString lit; };
    bool thousands = false;
    // maxDec counts fraction placeholders. minDec runs up to the last '0' among them. minInt
    // counts placeholders from the first integer '0' to the right end. For "#,##0.0#" these are
    // maxDec 2, minDec 1, minInt 1 and placeholders 4.
    int maxDec = 0, minDec = 0, minInt = 0, placeholders = 0;
    std::vector<Tok> toks;          // integer part
    QString prefix, suffix;         // grouped numbers: literals around the placeholders
    QString tail;                   // literal text behind the decimal placeholders ("0.00 EUR")
};

// Masks use '.' for the decimal point and ',' as a thousands flag, as in "#,##0.00", while the
// output uses German separators.
SectionMask parseSection(const QString& mask)
{
    SectionMask m;
    // Split the mask at the first '.' outside quotes.
    qsizetype point = -1;
    QChar quote;
    for (qsizetype i = 0; i < mask.size(); ++i) {
        const QChar c = mask[i];
        if (!quote.isNull()) { if (c == quote) quote = QChar(); continue; }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) { quote = c; continue; }
        if (c == QLatin1Char('.') && point < 0) point = i;
        // A comma counts only before the decimal point. Commas are not kept as tokens.
        if (c == QLatin1Char(',') && (point < 0)) m.thousands = true;
    }
    const QString intMask = point < 0 ? mask : mask.left(point);
    const QString fracMask = point < 0 ? QString() : mask.mid(point + 1);
    // Digits inside quotes are text ("0.0 'x0'"), not decimal places.
    quote = QChar();
    for (QChar c : fracMask) {
        if (!quote.isNull()) { if (c == quote) quote = QChar(); continue; }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) quote = c;
        else if (c == QLatin1Char('0')) { ++m.maxDec; m.minDec = m.maxDec; }
        else if (c == QLatin1Char('#')) ++m.maxDec;
    }
    // Integer placeholders, right to left; literals kept where digits stand left of them.
    quote = QChar();
    // Quoted characters in the integer part become literal tokens. Quote marks and commas are
    // dropped.
    for (QChar c : intMask) {
        if (!quote.isNull()) { if (c == quote) quote = QChar(); else m.toks.push_back({false, false, QString(c)}); continue; }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) { quote = c; continue; }
        if (c == QLatin1Char('0') || c == QLatin1Char('#')) m.toks.push_back({true, c == QLatin1Char('0'), {}});
        else if (c != QLatin1Char(',')) m.toks.push_back({false, false, QString(c)});
    }
    int firstZero = -1;
    for (const SectionMask::Tok& t : m.toks)
        if (t.digit) {
            if (t.zero && firstZero < 0) firstZero = m.placeholders;
            ++m.placeholders;
        }
    // With no '0' placeholder, minInt is 0 and a zero integer part prints no digits.
    m.minInt = firstZero < 0 ? 0 : m.placeholders - firstZero;
    // prefix collects literals before the first placeholder and suffix all later ones. Only the
    // grouped path uses them.
    bool seenDigit = false;
    for (const SectionMask::Tok& t : m.toks) {
        if (t.digit) seenDigit = true;
        else (seenDigit ? m.suffix : m.prefix) += t.lit;
    }
    // Everything in the fraction mask that is not a placeholder, quoted or not, is appended after
    // the number.
    quote = QChar();
    for (QChar c : fracMask) {
        if (!quote.isNull()) { if (c == quote) quote = QChar(); else m.tail += c; continue; }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) { quote = c; continue; }
        if (c != QLatin1Char('0') && c != QLatin1Char('#')) m.tail += c;
    }
    return m;
}

// Expects a value that is not negative. With "0.##", 0.5 gives fixed "0.50", trims to "5", clears
// and pads the integer back to "0", and yields "0,5". With "#.##" the integer stays empty and the
// result is ",5".
QString formatSection(const SectionMask& m, double value)
{
    // value >= 0 here.
    const QString fixed = QString::number(value, 'f', m.maxDec);
    const qsizetype dot = fixed.indexOf(QLatin1Char('.'));
    QString intDigits = dot < 0 ? fixed : fixed.left(dot);
    QString frac = m.maxDec > 0 && dot >= 0 ? fixed.mid(dot + 1) : QString();
    // Trailing zeros beyond the mandatory '0' places are dropped.
    while (frac.size() > m.minDec && frac.endsWith(QLatin1Char('0')))
        frac.chop(1);
    if (intDigits == QLatin1String("0"))
        intDigits.clear();
    while (intDigits.size() < m.minInt)
        intDigits.prepend(QLatin1Char('0'));

    QString intText;
    if (m.thousands) {
        // Grouped numbers: literals before/after the placeholders stay, digits are grouped.
        intText = m.prefix + groupThousands(intDigits) + m.suffix;
    } else {
        // Fills placeholders right to left. The leftmost placeholder takes all remaining digits so
        // none are lost. A literal is kept while digits remain to its left, at the right end, or
        // left of every placeholder. "00-00" with 1234 gives "12-34", but "##-##" with 34 gives
        // "34" because no digit is left for the dash.
        qsizetype d = intDigits.size();
        int slot = m.placeholders;
        for (auto it = m.toks.rbegin(); it != m.toks.rend(); ++it) {
            if (it->digit) {
                --slot;
                if (slot == 0 && d > 0) { intText.prepend(intDigits.left(d)); d = 0; }
                else if (d > 0) intText.prepend(intDigits[--d]);
            } else if (d > 0 || slot == m.placeholders || slot == 0) {
                intText.prepend(it->lit);
            }
        }
        // A mask with no integer placeholders, such as ".00", still prints the integer digits: 3.5
        // gives "3,50".
        if (m.placeholders == 0)
            intText.prepend(intDigits);
    }
    if (!frac.isEmpty())
        intText += QLatin1Char(',') + frac;
    return intText + m.tail;
}

// A mask as FormatFloat uses it: sections "pos;neg;zero" (empty ones absent) and the
// decimals of the first section, which round the value.
struct FloatMask {
    // Index 0 is for positive values, 1 for negative and 2 for zero. Later sections left empty are
    // nullopt, but the first is always parsed, even when empty.
    std::vector<std::optional<SectionMask>> sections;
    // Every value is rounded with the first section's decimals, whichever section then prints it.
    double scale = 1;
};

// Splits at ';' outside quotes, so "0.00;(0.00);-" gives three sections.
FloatMask parseFloatMask(const QString& mask)
{
    QStringList parts;
    {
        QString cur;
        QChar quote;
        for (QChar c : mask) {
            if (!quote.isNull()) { if (c == quote) quote = QChar(); }
            else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) quote = c;
            else if (c == QLatin1Char(';')) { parts << cur; cur.clear(); continue; }
            cur += c;
        }
        parts << cur;
    }
    FloatMask m;
    for (const QString& part : parts)
        m.sections.push_back(part.isEmpty() && !m.sections.empty() ? std::nullopt : std::optional<SectionMask>(parseSection(part)));
    m.scale = std::pow(10.0, m.sections[0]->maxDec);
    return m;
}

} // namespace

// Blank text throws before parsing. The collected variable names move into the Expression.
Expression Expression::parse(const QString& text)
{
    Expression e;
    if (text.trimmed().isEmpty())
        throw ExpressionError(QStringLiteral("leerer Ausdruck"));
    Parser p(text);
    e.m_root = p.parseAll();
    e.m_names = std::move(p.names);
    return e;
}

// A default-constructed Expression has no tree and evaluates to null.
QVariant Expression::evaluate(ExpressionScope& scope) const
{
    return m_root ? kv::report::evaluate(*m_root, scope) : QVariant();
}

// True only when the whole expression is one bare name, compared case-insensitively.
bool Expression::isVariable(const QString& upperName) const
{
    return m_root && m_root->op == Op::Variable && m_root->a.compare(upperName, Qt::CaseInsensitive) == 0;
}

// Text outside brackets is literal and each [...] is parsed as an Expression. Quotes and nested
// brackets are skipped while looking for the closing bracket, so [IIF(a, ']', '')] stays whole. A
// lone ']' stays literal, and an unclosed '[' throws.
TextTemplate TextTemplate::parse(const QString& text)
{
    TextTemplate t;
    QString literal;
    qsizetype i = 0;
    while (i < text.size()) {
        if (text[i] != QLatin1Char('[')) {
            literal += text[i++];
            continue;
        }
        // Find the closing bracket, skipping quoted parts and nested brackets.
        qsizetype j = i + 1;
        int depth = 1;
        QChar quote;
        for (; j < text.size(); ++j) {
            const QChar c = text[j];
            if (!quote.isNull()) { if (c == quote) quote = QChar(); continue; }
            if (c == QLatin1Char('\'') || c == QLatin1Char('"')) quote = c;
            else if (c == QLatin1Char('[')) ++depth;
            else if (c == QLatin1Char(']') && --depth == 0) break;
        }
        if (j >= text.size())
            throw ExpressionError(QStringLiteral("']' fehlt in \"%1\"").arg(text));
        // The pending literal is flushed first so parts keep their order in the text.
        if (!literal.isEmpty()) {
            t.m_parts.push_back({true, literal, {}});
            literal.clear();
        }
        t.m_parts.push_back({false, {}, Expression::parse(text.mid(i + 1, j - i - 1))});
        i = j + 1;
    }
    if (!literal.isEmpty())
        t.m_parts.push_back({true, literal, {}});
    return t;
}

// A template that is a single literal returns its text without touching scope. The mask applies to
// every expression part.
QString TextTemplate::evaluate(ExpressionScope& scope, const QString& mask) const
{
    if (m_parts.size() == 1 && m_parts[0].literal)
        return m_parts[0].text;
    QString out;
    for (const Part& p : m_parts)
        out += p.literal ? p.text : DisplayText(p.expression.evaluate(scope), mask);
    return out;
}

// Parser upper-cases the names, so upperName must already be upper case to match.
bool TextTemplate::uses(const QString& upperName) const
{
    for (const Part& p : m_parts)
        if (!p.literal)
            for (const QString& n : p.expression.names())
                if (n == upperName)
                    return true;
    return false;
}

// True when every part that mentions the name is exactly that bare name, and also when it is not
// used at all. "[X] / [X]" qualifies, "[X + 1]" does not.
bool TextTemplate::usesOnlyAlone(const QString& upperName) const
{
    for (const Part& p : m_parts)
        if (!p.literal && !p.expression.isVariable(upperName))
            for (const QString& n : p.expression.names())
                if (n == upperName)
                    return false;
    return true;
}

// Splits the output at each part that is exactly the variable and evaluates all other parts, so n
// occurrences give n + 1 pieces. "A[X]B" gives "A" and "B".
QStringList TextTemplate::evaluateAround(ExpressionScope& scope, const QString& upperName, const QString& mask) const
{
    QStringList pieces;
    QString current;
    for (const Part& p : m_parts) {
        if (p.literal) {
            current += p.text;
        } else if (p.expression.isVariable(upperName)) {
            pieces << current;
            current.clear();
        } else {
            current += DisplayText(p.expression.evaluate(scope), mask);
        }
    }
    pieces << current;
    return pieces;
}

// Non-null only when the template is one bracketed expression with no text around it.
const Expression* TextTemplate::single() const
{
    return m_parts.size() == 1 && !m_parts[0].literal ? &m_parts[0].expression : nullptr;
}

// An empty mask falls back to DisplayText. "#,##0.00" with 1234.5 gives scale 100, fixed
// "1234.50", grouped "1.234" and the result "1.234,50".
QString FormatFloat(const QString& mask, double value)
{
    if (mask.isEmpty())
        return DisplayText(value);
    // A report formats thousands of values with the same few masks: each is read once per
    // thread. The cache is dropped when masks built from data would make it grow.
    thread_local std::unordered_map<QString, FloatMask> cache;
    // thread_local, so each thread keeps its own map, keyed by the mask text.
    auto it = cache.find(mask);
    if (it == cache.end()) {
        if (cache.size() >= 64)
            cache.clear();
        it = cache.emplace(mask, parseFloatMask(mask)).first;
    }
    const FloatMask& m = it->second;
    // Rounding happens before a section is chosen: -0.004 with "0.00;(0.00);-" rounds to -0, which
    // equals 0, so the zero section prints "-".
    const double rounded = std::round(value * m.scale) / m.scale;
    if (rounded == 0 && m.sections.size() > 2 && m.sections[2])
        return formatSection(*m.sections[2], 0);
    if (rounded < 0) {
        if (m.sections.size() > 1 && m.sections[1])
            return formatSection(*m.sections[1], -rounded);
        // Without a negative section, the positive section formats the magnitude with a '-' in
        // front.
        return QLatin1Char('-') + formatSection(*m.sections[0], -rounded);
    }
    // fabs turns a rounded -0 that had no zero section into 0, so it prints as "0,00" rather than
    // "-0,00".
    return formatSection(*m.sections[0], std::fabs(rounded));
}

// Runs of d, m, y, h, n, s and z in any case are tokens, and any other character is copied. 'm'
// right after an hour token, with only literals between as in "hh:mm", means minutes. Otherwise it
// means month, while 'n' is always minutes.
QString FormatDateTime(const QString& mask, const QDateTime& value)
{
    static const QLocale german(QLocale::German, QLocale::Germany);
    const QDate d = value.date();
    const QTime t = value.time();
    QString out;
    bool afterHour = false;
    qsizetype i = 0;
    auto run = [&](QChar c) {
        qsizetype n = 0;
        while (i + n < mask.size() && mask[i + n].toLower() == c)
            ++n;
        return n;
    };
    while (i < mask.size()) {
        const QChar c = mask[i].toLower();
        // Quoted text is copied without its quotes. An unclosed quote copies the rest of the mask.
        if (mask[i] == QLatin1Char('"') || mask[i] == QLatin1Char('\'')) {
            const qsizetype end = mask.indexOf(mask[i], i + 1);
            out += mask.mid(i + 1, (end < 0 ? mask.size() : end) - i - 1);
            i = end < 0 ? mask.size() : end + 1;
            continue;
        }
        qsizetype n = (c == QLatin1Char('d') || c == QLatin1Char('m') || c == QLatin1Char('y') || c == QLatin1Char('h')
                       || c == QLatin1Char('n') || c == QLatin1Char('s') || c == QLatin1Char('z')) ? run(c) : 0;
        if (n == 0) {
            out += mask[i++];
            continue;
        }
        i += n;
        switch (c.unicode()) {
        case 'd':
            // One d gives the day without padding, two pad it to two digits, three give the German
            // short weekday name and four or more the full name.
            out += n == 1 ? QString::number(d.day()) : n == 2 ? QStringLiteral("%1").arg(d.day(), 2, 10, QLatin1Char('0'))
                 : n == 3 ? german.dayName(d.dayOfWeek(), QLocale::ShortFormat) : german.dayName(d.dayOfWeek());
            afterHour = false;
            break;
        case 'm':
            if (afterHour && n <= 2)
                out += n == 1 ? QString::number(t.minute()) : QStringLiteral("%1").arg(t.minute(), 2, 10, QLatin1Char('0'));
            else
                out += n == 1 ? QString::number(d.month()) : n == 2 ? QStringLiteral("%1").arg(d.month(), 2, 10, QLatin1Char('0'))
                     : n == 3 ? german.monthName(d.month(), QLocale::ShortFormat) : german.monthName(d.month());
            afterHour = false;
            break;
        case 'y':
            // One or two y give the last two digits of the year, and three or more give the full
            // year.
            out += n <= 2 ? QStringLiteral("%1").arg(d.year() % 100, 2, 10, QLatin1Char('0')) : QString::number(d.year());
            break;
        case 'h':
            out += n == 1 ? QString::number(t.hour()) : QStringLiteral("%1").arg(t.hour(), 2, 10, QLatin1Char('0'));
            // continue skips the reset below so the next 'm' can read as minutes. Literal
            // characters also skip it.
            afterHour = true;
            continue;
        case 'n':
            out += n == 1 ? QString::number(t.minute()) : QStringLiteral("%1").arg(t.minute(), 2, 10, QLatin1Char('0'));
            break;
        case 's':
            out += n == 1 ? QString::number(t.second()) : QStringLiteral("%1").arg(t.second(), 2, 10, QLatin1Char('0'));
            break;
        case 'z':
            // Any run of z prints three-digit milliseconds.
            out += QStringLiteral("%1").arg(t.msec(), 3, 10, QLatin1Char('0'));
            break;
        }
        // Any token other than h clears the hour context.
        afterHour = afterHour && c == QLatin1Char('h');
    }
    return out;
}

// Null gives an empty string. The mask applies only to dates, times and numbers.
QString DisplayText(const QVariant& value, const QString& mask)
{
    if (value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::QString:
        return value.toString();
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QDate:
        return FormatDateTime(mask.isEmpty() ? QStringLiteral("dd.mm.yyyy") : mask, value.toDate().startOfDay());
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        if (!mask.isEmpty())
            return FormatDateTime(mask, dt);
        // A date-time at midnight shows only its date.
        return FormatDateTime(dt.time() == QTime(0, 0) ? QStringLiteral("dd.mm.yyyy") : QStringLiteral("dd.mm.yyyy hh:nn:ss"), dt);
    }
    case QMetaType::QTime:
        // A fixed date is added only so FormatDateTime can read the time.
        return FormatDateTime(mask.isEmpty() ? QStringLiteral("hh:nn:ss") : mask, QDateTime(QDate(2000, 1, 1), value.toTime()));
    case QMetaType::QByteArray:
        return QString::fromLatin1(value.toByteArray());
    default:
        break;
    }
    // A mask sends numbers, integers included, through FormatFloat. Without one, doubles get 15
    // significant digits and a decimal comma, so 0.1 + 0.2 gives "0,3".
    if (isNumber(value)) {
        if (!mask.isEmpty())
            return FormatFloat(mask, value.toDouble());
        if (isInteger(value))
            return QString::number(value.toLongLong());
        QString s = QString::number(value.toDouble(), 'g', 15);
        return s.replace(QLatin1Char('.'), QLatin1Char(','));
    }
    return value.toString();
}

// Null is false, numbers are true when not zero, and text is true unless it is empty, "0" or
// "false" in any case, so "no" is true.
bool IsTrue(const QVariant& value)
{
    if (value.isNull())
        return false;
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    if (isNumber(value))
        return value.toDouble() != 0;
    const QString s = value.toString();
    return !s.isEmpty() && s != QLatin1String("0") && s.compare(QLatin1String("false"), Qt::CaseInsensitive) != 0;
}

} // namespace kv::report
