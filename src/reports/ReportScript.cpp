/*
 * Interprets report script lines against a parameter window's description and a report definition.
 * Query parameters and report variables collect in ScriptRun for the caller to apply. RunScript
 * takes each line's value either from a quoted literal or from the named control through
 * ControlScriptValue, then dispatches on the two-letter command; JU can skip the following lines.
 * A parameter goes only to queries whose declared or SQL parameters include its name. The search
 * criteria are fetched at most once per ScriptRun and cached in criteria.
 */
#include "reports/ReportScript.h"

#include <QBuffer>
#include <QPainter>
#include <QRegularExpression>

#include <cmath>

namespace kv::reports {

using report::ControlKind;
using report::FormControl;
using report::ReportObject;

// Invalid dates and null texts give an empty but non-null string. That keeps these controls apart
// from valueless classes, which get a null string in the default case; RunScript tells them apart
// with isNull.
QString ControlScriptValue(const FormControl& c)
{
    switch (c.kind) {
    case ControlKind::DatePicker:
        return c.date.isValid() ? c.date.toString(QStringLiteral("dd.MM.yyyy")) : QString(QLatin1String(""));
    case ControlKind::Edit:
    case ControlKind::DbEdit:
    case ControlKind::LookupEdit:
        return c.text.isNull() ? QString(QLatin1String("")) : c.text;
    case ControlKind::CurrencyEdit:
        // A point, not the German comma: the value usually ends in a numeric parameter.
        return QString::number(c.number, 'f', 2);
    case ControlKind::ComboBox:
    case ControlKind::PlainCombo:
        // The selected index plus the control's tag. For example, index 2 with tag 10 gives "12",
        // and no selection (-1) with tag 0 gives "-1".
        return QString::number(c.itemIndex + c.tag);
    case ControlKind::CheckBox:
        return c.checked ? QStringLiteral("1") : QStringLiteral("0");
    default:
        return {};
    }
}

// Declared names come first, in declaration order and not deduplicated. SQL names follow in order
// of first appearance, each added only when not already listed.
QStringList QueryParamNames(const report::FormQuery& q)
{
    QStringList names;
    for (const report::FormParam& p : q.params)
        names << p.name.toUpper();
    // Parameters in the SQL outside string literals.
    static const QRegularExpression literal(QStringLiteral("'[^']*'|\"[^\"]*\""));
    static const QRegularExpression param(QStringLiteral(":([A-Za-z_][A-Za-z0-9_$]*)"));
    QString sql = q.sql;
    // Literals are blanked first, so a colon inside a quoted string is not read as a parameter.
    // For example, 'a:b' would otherwise yield B.
    sql.replace(literal, QStringLiteral("''"));
    for (auto it = param.globalMatch(sql); it.hasNext();) {
        const QString n = it.next().captured(1).toUpper();
        if (!names.contains(n))
            names << n;
    }
    return names;
}

// Example: a 210 mm page is 2100 tenths, and 2100 × 18 / 50 = 756 in integer division. A 36-unit
// margin gives 720; a margin of 0 gives 746.
int LogoRightEdge(int pageWidthTenths, int rightMargin)
{
    int right = pageWidthTenths * 18 / 50 - rightMargin;
    if (rightMargin == 0)
        right -= 10;
    return right;
}

// Example: "S" with value 500 gives 1520 × 2532 tenths. Names compare case-insensitively, and the
// empty QSize for other names tells the caller to leave the page alone.
QSize CustomPaper(const QString& name, int value)
{
    if (name.compare(QLatin1String("S"), Qt::CaseInsensitive) == 0)
        return {1520, value + 2032};
    if (name.compare(QLatin1String("T"), Qt::CaseInsensitive) == 0)
        return {1520, value + 1062};
    return {};
}

// Paints on a 332 × 120 white image a filled square holding a centred letter, with text in the
// same colour to its right in a smaller size of the same bold font.
QImage KordaLogo()
{
    QImage image(332, 120, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(QRect(0, 0, 120, 120), QColor(0x1f, 0x4e, 0x79));
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(84);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, 120, 120), Qt::AlignCenter, QStringLiteral("K"));
    f.setPixelSize(34);
    p.setFont(f);
    p.setPen(QColor(0x1f, 0x4e, 0x79));
    p.drawText(QRect(132, 0, 200, 120), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Kordavent"));
    return image;
}

namespace {

// 36 script units make 10 mm.
double unitsToMm(double units) { return units / kScriptUnitsPerMm; }

// Surrounding whitespace is ignored; empty or non-integer text fails and leaves out at 0.
bool numeric(const QString& value, int& out)
{
    bool ok = false;
    out = value.trimmed().toInt(&ok);
    return ok;
}

// Appending adds a newline only when the memo already has text, so the first line has no leading
// break. A missing memo is ignored.
void setMemo(ReportObject* memo, const QString& text, bool append)
{
    if (!memo)
        return;
    if (append && !memo->text.isEmpty())
        memo->text += u'\n' + text;
    else
        memo->text = text;
}

QByteArray png(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Without a name the object "Logo" is used. The object becomes our logo picture only with an
// explicit name or a file name containing "D7"; otherwise the existing object is only moved.
void placeLogo(ScriptRun& run, const QString& name, const QString& value)
{
    auto& page = run.definition.page;
    // The page width in mm times 10, rounded, gives tenths for LogoRightEdge; the right margin
    // goes from mm to script units.
    const int widthTenths = int(std::lround(page.pageSize().width() * 10));
    const int margin = int(page.right * kScriptUnitsPerMm);
    const int right = LogoRightEdge(widthTenths, margin);
    ReportObject* object = run.definition.findObject(name.isEmpty() ? QStringLiteral("Logo") : name);
    if (!object)
        return;
    if (!name.isEmpty() || run.fileName.contains(QLatin1String("D7"))) {
        object->kind = report::ObjectKind::Picture;
        object->image = png(KordaLogo());
        object->text.clear();
        object->file.clear();
    }
    int x = 0;
    // A numeric value moves only the left edge and keeps the size. Any other value makes the logo
    // 166 × 60 units, right-aligned at the computed edge, keeping its top.
    if (numeric(value, x)) {
        object->rect.moveLeft(unitsToMm(x));
    } else {
        // The page's right edge in band coordinates: bands start at the left margin.
        object->rect = QRectF(unitsToMm(right - 166) - page.left, object->rect.top(), unitsToMm(166), unitsToMm(60));
    }
}

} // namespace

void RunScript(const QStringList& lines, ScriptRun& run)
{
    int skip = 0;
    for (const QString& line : lines) {
        // Lines shorter than 7 characters are dropped before the skip count, so they do not use up
        // a JU skip.
        if (line.size() < 7)
            continue;
        if (skip > 0) {
            --skip;
            continue;
        }
        const QString command = line.left(2).toUpper();
        // ":=" must start at index 4 or later; the name between may be empty.
        const int assign = int(line.indexOf(QLatin1String(":=")));
        if (assign < 4)
            continue;
        const QString name = line.mid(4, assign - 4).trimmed();
        // The value begins three characters after ":=", past one space. A leading quote marks a
        // literal, and everything after it is taken as it stands. For example, "LS  Memo1:= 'Text"
        // gives Text.
        QString value = line.mid(assign + 3);
        const FormControl* control = nullptr;
        if (value.startsWith(u'\'')) {
            value = value.mid(1);
        } else {
            // Otherwise the value names a control; an unknown control or a valueless class gives a
            // null v.
            control = run.form.control(value.trimmed());
            const QString v = control ? ControlScriptValue(*control) : QString();
            if (v.isNull()) {
                // Search panels, queries and other components: only SC, with "1" when there
                // are search criteria.
                if (command != QLatin1String("SC"))
                    continue;
                if (!run.criteriaDone) {
                    run.criteria = run.searchCriteria ? run.searchCriteria() : QString();
                    if (!run.criteria.isEmpty())
                        run.criteria += u'\n';
                    run.criteriaDone = true;
                }
                // SC then gets "1" when the criteria hold any text, and an empty value otherwise.
                value = run.criteria.trimmed().isEmpty() ? QString() : QStringLiteral("1");
            } else {
                value = v;
            }
        }

        // With an empty value JU skips the next name lines, counted as in the loop; a non-numeric
        // name skips none.
        if (command == QLatin1String("JU")) {
            if (value.isEmpty())
                skip = name.toInt();
        } else if (command == QLatin1String("LS")) {
            setMemo(run.definition.findObject(name), value, false);
        } else if (command == QLatin1String("LA")) {
            setMemo(run.definition.findObject(name), value, true);
        } else if (command == QLatin1String("PA")) {
            // The value goes under the upper-case query and parameter names to every query that
            // has the parameter; a name that no query has is dropped.
            for (const report::FormQuery& q : std::as_const(run.form.queries))
                if (QueryParamNames(q).contains(name.toUpper()))
                    run.params[q.name.toUpper()][name.toUpper()] = value;
        } else if (command == QLatin1String("SO")) {
            // A missing query falls back to OBK_Query1. The stored item number is the script value
            // plus one, so 0 becomes 1.
            report::FormQuery* q = run.form.query(name);
            if (!q)
                q = run.form.query(QStringLiteral("OBK_Query1"));
            if (q)
                q->orderingItemNo = value.toInt() + 1;
        } else if (command == QLatin1String("RV")) {
            // A ComboBox marked returnText hands on its selected item's text instead of index plus
            // tag; with no selection the text is empty.
            if (control && control->kind == ControlKind::ComboBox && control->returnText)
                value = control->itemIndex >= 0 ? control->items.value(control->itemIndex) : QString();
            run.variables[name] = value;
        } else if (command == QLatin1String("VL")) {
            // A plain combo hands on its selected text only when it parses as a C-locale number.
            // "12.5" replaces the value, but "12,5" does not.
            if (control && control->kind == ControlKind::PlainCombo) {
                const QString text = control->itemIndex >= 0 ? control->items.value(control->itemIndex) : QString();
                bool ok = false;
                text.toDouble(&ok);
                if (ok)
                    value = text;
            }
            run.variables[name] = value;
        } else if (command == QLatin1String("SL")) {
            placeLogo(run, name, value);
        } else if (command == QLatin1String("SC")) {
            if (!run.criteriaDone) {
                run.criteria = run.searchCriteria ? run.searchCriteria() : QString();
                if (!run.criteria.isEmpty())
                    run.criteria += u'\n';
                run.criteriaDone = true;
            }
            // Each non-empty criteria line is appended to the named memo; an empty value writes
            // nothing.
            if (!name.isEmpty() && !value.isEmpty())
                if (ReportObject* memo = run.definition.findObject(name))
                    for (const QString& l : run.criteria.split(u'\n', Qt::SkipEmptyParts))
                        setMemo(memo, l, true);
        } else if (command == QLatin1String("CP")) {
            // Portrait is forced, and tenths become mm, e.g. 1520 × 2532 becomes 152 × 253.2.
            const QSize paper = CustomPaper(name, value.toInt());
            if (paper.isValid()) {
                run.definition.page.landscape = false;
                run.definition.page.size = QSizeF(paper.width() / 10.0, paper.height() / 10.0);
            }
        } else if (command == QLatin1String("CX") || command == QLatin1String("CY")) {
            int pos = 0;
            // A non-numeric value or an unknown object leaves the layout unchanged.
            if (numeric(value, pos))
                if (ReportObject* object = run.definition.findObject(name)) {
                    if (command == QLatin1String("CX"))
                        object->rect.moveLeft(unitsToMm(pos));
                    else
                        object->rect.moveTop(unitsToMm(pos));
                }
        }
    }
}

} // namespace kv::reports
