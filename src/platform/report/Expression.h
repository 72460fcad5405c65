#pragma once
// Report expressions: field references ds."field", variables and parameters, numbers,
// 'strings', + - * / div mod, comparisons, and/or/not, and functions (IIF, FormatFloat,
// FormatDateTime, Copy, Trim, Chr, Round, ...). Text objects hold templates in which each
// [expression] is replaced by its formatted value.
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <stdexcept>
#include <vector>

namespace kv::report {

// Parse and evaluation errors; the engine adds report and object names.
class ExpressionError : public std::runtime_error {
public:
    explicit ExpressionError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const noexcept { return m_message; }

private:
    QString m_message;
};

class ExpressionScope {
public:
    virtual ~ExpressionScope() = default;
    virtual QVariant field(const QString& dataset, const QString& field) = 0;
    // Variables, parameters and system values (PAGE#, TOTALPAGES, LINE#, DATE, TIME).
    virtual QVariant variable(const QString& name) = 0;
};

namespace detail { struct Node; }

class Expression {
public:
    Expression() = default;
    static Expression parse(const QString& text); // throws ExpressionError
    QVariant evaluate(ExpressionScope& scope) const;
    bool isEmpty() const { return !m_root; }
    // Names of variables the expression reads (upper case), for two-pass detection.
    const std::vector<QString>& names() const { return m_names; }
    // True when the whole expression is the one variable `upperName` (e.g. [TOTALPAGES]).
    bool isVariable(const QString& upperName) const;

private:
    std::shared_ptr<const detail::Node> m_root;
    std::vector<QString> m_names;
};

class TextTemplate {
public:
    TextTemplate() = default;
    static TextTemplate parse(const QString& text); // throws ExpressionError
    QString evaluate(ExpressionScope& scope, const QString& mask = {}) const;
    bool isConstant() const { return m_parts.size() <= 1 && (m_parts.empty() || m_parts[0].literal); }
    bool uses(const QString& upperName) const;
    // True when every part reading `upperName` is that variable alone, so its value can be
    // put into the text later (page count known only at the end).
    bool usesOnlyAlone(const QString& upperName) const;
    // The text cut where the variable `upperName` stands alone: pieces joined by its
    // formatted value give evaluate()'s result. Parts reading it otherwise are evaluated.
    QStringList evaluateAround(ExpressionScope& scope, const QString& upperName, const QString& mask = {}) const;
    // The only expression when the template is exactly one "[...]" (pictures, barcodes).
    const Expression* single() const;

private:
    struct Part {
        bool literal = true;
        QString text;
        Expression expression;
    };
    std::vector<Part> m_parts;
};

// Delphi-style masks with German separators: "#,##0.00" gives "1.234,50"; sections
// "pos;neg;zero"; literals between placeholders ("###-###" gives "123-456").
QString FormatFloat(const QString& mask, double value);
// Tokens d dd ddd dddd m mm mmm mmmm yy yyyy h hh n nn s ss zzz; "m" right after an
// hour token means minutes; text in quotes is copied.
QString FormatDateTime(const QString& mask, const QDateTime& value);
// Display text of a value: numbers with German separators, dates "dd.mm.yyyy";
// a mask formats numbers (FormatFloat) and dates (FormatDateTime).
QString DisplayText(const QVariant& value, const QString& mask = {});
bool IsTrue(const QVariant& value);

} // namespace kv::report
