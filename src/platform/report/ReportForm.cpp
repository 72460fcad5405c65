/*
 * Reads and writes the XML description of a report's parameter window. fromXml hands the bytes to
 * FormReader, which accepts either a bare <report> root (handed whole to
 * ReportDefinition::fromXml) or a <reportChild> whose children become controls, queries,
 * components, the report option and an embedded engine definition; it then checks that every owner
 * name resolves to a control. toXml writes the same shape back, leaving out attributes that hold
 * their defaults, and splices the definition's own XML in where a comment placeholder was written.
 * The name lookups are case-insensitive linear scans that return pointers into the lists, so a
 * pointer is only good until the list is changed.
 */
#include "platform/report/ReportForm.h"

#include "platform/report/ReportError.h"
#include "platform/report/XmlReading.h"

#include <QRegularExpression>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace kv::report {

namespace {

// Kind-to-class-name table used in both directions; TPanel and TGroupBox both map to Panel, and
// ControlClassName returns the first entry it meets, so Panel is written back as "TPanel".
struct ClassName { ControlKind kind; const char* name; };
constexpr ClassName kClassNames[] = {
    {ControlKind::Edit, "TEdit"}, {ControlKind::CurrencyEdit, "TCurrencyEdit"},
    {ControlKind::DatePicker, "TDateTimePicker"}, {ControlKind::DbEdit, "TOBK_DBEdit"},
    {ControlKind::LookupEdit, "TOBK_LookupEdit"}, {ControlKind::ComboBox, "TOBK_ComboBox"},
    {ControlKind::PlainCombo, "TComboBox"}, {ControlKind::CheckBox, "TCheckBox"},
    {ControlKind::Label, "TLabel"}, {ControlKind::Panel, "TPanel"}, {ControlKind::Panel, "TGroupBox"},
};

// The writer offers no call for inserting raw XML, so toXml writes this text as a comment and
// later replaces "<!--" + text + "-->" in the finished bytes with the definition's XML.
const QString kReportPlaceholder = QStringLiteral("kv-report-definition");

// The <report> element inside the wrapper, as its own document for the engine's reader.
QByteArray innerReport(const QByteArray& xml)
{
    // Requires whitespace, '>' or '/' after "<report", so "<reportChild" and "<reportOption" do
    // not match and only the engine element is found.
    static const QRegularExpression start(QStringLiteral("<report[\\s>/]"));
    const QString text = QString::fromUtf8(xml);
    const auto m = start.match(text);
    // No <report> element: the empty result goes on to ReportDefinition::fromXml.
    if (!m.hasMatch())
        return {};
    const int from = int(m.capturedStart());
    // The end is the last "</report>" plus its 9 characters; "</reportChild>" cannot match because
    // a 'C' follows "</report". When no closing tag lies after the start, the element is
    // self-closing and ends after the first "/>": for "<reportChild><report/></reportChild>" the
    // start is 13, "/>" is at 20, so to = 22 and mid(13, 9) yields "<report/>".
    int to = int(text.lastIndexOf(QLatin1String("</report>")));
    to = to < from ? int(text.indexOf(QLatin1String("/>"), from)) + 2 : to + 9;
    return text.mid(from, to - from).toUtf8();
}

// Uses the shared XmlReading helpers (m_xml, m_name, attr, integer, number, flag, fail); each read
// method is entered with the stream on its start element and must consume everything through the
// matching end element so the caller's loop sees the next sibling.
class FormReader : detail::XmlReading {
public:
    FormReader(const QByteArray& xml, const QString& name) : XmlReading(xml, name) {}

    // `whole` is the raw input, needed because the engine definition is parsed from its own bytes
    // rather than from this stream.
    ReportForm read(const QByteArray& whole)
    {
        ReportForm form;
        if (!m_xml.readNextStartElement())
            fail({}, QStringLiteral("leere Formulardatei"));
        if (m_xml.name() == QLatin1String("report")) {
            // A bare definition: hasWindow stays false, and toXml then writes only the definition.
            form.definition = ReportDefinition::fromXml(whole, m_name);
            return form;
        }
        if (m_xml.name() != QLatin1String("reportChild"))
            fail({}, QStringLiteral("kein <reportChild>-Element gefunden"));
        // A missing format counts as 1; a non-numeric value converts to 0 and is rejected like any
        // value outside 1..kReportFormFormat.
        const int format = attr(QStringLiteral("format"), QStringLiteral("1")).toInt();
        if (format < 1 || format > kReportFormFormat)
            fail({}, QStringLiteral("Format %1 wird nicht unterstützt").arg(format));
        form.hasWindow = true;
        form.name = attr(QStringLiteral("name"), form.name);
        form.caption = attr(QStringLiteral("caption"));
        // Width and height fall back to 520 by 320 when the attributes are absent.
        form.size = QSize(integer(QStringLiteral("width"), {}, 520), integer(QStringLiteral("height"), {}, 320));
        while (m_xml.readNextStartElement()) {
            const auto tag = m_xml.name();
            if (tag == QLatin1String("control"))
                form.controls.append(readControl());
            else if (tag == QLatin1String("query"))
                form.queries.append(readQuery());
            else if (tag == QLatin1String("component"))
                form.components.append(readComponent()); else if (tag == QLatin1String("reportOption"))
                form.option = readOption();
            else if (tag == QLatin1String("report")) {
                // The stream cannot hand over a subtree's bytes, so the inner <report> is cut out
                // of the whole text again and the reader then skips past it.
                form.definition = ReportDefinition::fromXml(innerReport(whole), m_name);
                m_xml.skipCurrentElement();
            } else
                fail({}, QStringLiteral("unbekanntes Element <%1>").arg(tag.toString()));
        }
        // readNextStartElement also returns false on malformed XML, so the error flag is checked
        // to tell that apart from the normal end of <reportChild>.
        if (m_xml.hasError())
            fail({}, QStringLiteral("XML-Fehler in Zeile %1: %2").arg(m_xml.lineNumber()).arg(m_xml.errorString()));
        // Owners are checked only after everything is read, so this pass proves that each named
        // owner exists but not that it appears before its children in the file. Component owners
        // must be controls too.
        for (const FormControl& c : std::as_const(form.controls))
            if (!c.owner.isEmpty() && !form.control(c.owner))
                fail(c.name, QStringLiteral("Besitzer \"%1\" fehlt").arg(c.owner));
        for (const FormComponent& c : std::as_const(form.components))
            if (!c.owner.isEmpty() && !form.control(c.owner))
                fail(c.name, QStringLiteral("Besitzer \"%1\" fehlt").arg(c.owner));
        return form;
    }

private:
    FormControl readControl()
    {
        FormControl c;
        c.className = attr(QStringLiteral("class"));
        // Unknown class names give ControlKind::Other while className keeps the original text, so
        // toXml writes the same class back.
        c.kind = ControlKindOf(c.className);
        c.name = attr(QStringLiteral("name"));
        if (c.name.isEmpty())
            fail({}, QStringLiteral("Steuerelement ohne Namen"));
        c.owner = attr(QStringLiteral("owner"));
        c.geometry = QRect(integer(QStringLiteral("x"), c.name), integer(QStringLiteral("y"), c.name),
                           integer(QStringLiteral("w"), c.name, 120), integer(QStringLiteral("h"), c.name, 21));
        c.caption = attr(QStringLiteral("caption"));
        c.text = attr(QStringLiteral("text"));
        c.number = number(QStringLiteral("value"), c.name);
        const QString date = attr(QStringLiteral("date"));
        if (!date.isEmpty()) {
            // Only ISO yyyy-MM-dd is accepted; with no date attribute the QDate stays invalid and
            // toXml omits it.
            c.date = QDate::fromString(date, QStringLiteral("yyyy-MM-dd"));
            if (!c.date.isValid())
                fail(c.name, QStringLiteral("Datum \"%1\" ist ungültig").arg(date));
        }
        c.itemIndex = integer(QStringLiteral("itemIndex"), c.name, -1);
        c.tag = integer(QStringLiteral("tag"), c.name);
        c.returnText = flag(QStringLiteral("returnText"));
        c.checked = flag(QStringLiteral("checked"));
        // visible and enabled default to true, matching toXml, which writes them only when false.
        c.visible = flag(QStringLiteral("visible"), true);
        c.enabled = flag(QStringLiteral("enabled"), true);
        c.dataSource = attr(QStringLiteral("dataSource"));
        c.dataField = attr(QStringLiteral("dataField"));
        c.lookupQuery = attr(QStringLiteral("lookupQuery"));
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() == QLatin1String("item"))
                c.items << m_xml.readElementText();
            else
                fail(c.name, QStringLiteral("unbekanntes Element <%1>").arg(m_xml.name().toString()));
        }
        // Clamped after the items are known: itemIndex 3 with two items becomes -1, meaning no
        // selection.
        if (c.itemIndex >= c.items.size())
            c.itemIndex = -1;
        return c;
    }

    FormComponent readComponent()
    {
        FormComponent c;
        c.className = attr(QStringLiteral("class"));
        c.name = attr(QStringLiteral("name"));
        c.dataset = attr(QStringLiteral("dataset"));
        c.owner = attr(QStringLiteral("owner"));
        c.geometry = QRect(integer(QStringLiteral("x"), c.name), integer(QStringLiteral("y"), c.name),
                           integer(QStringLiteral("w"), c.name), integer(QStringLiteral("h"), c.name));
        // Comma-separated list with blanks trimmed and empty entries dropped: "A, ,B," gives [A,
        // B].
        for (const QString& f : attr(QStringLiteral("fields")).split(u','))
            if (!f.trimmed().isEmpty())
                c.fields << f.trimmed();
        c.columns = integer(QStringLiteral("columns"), c.name);
        // Column counts outside 0..20 are rejected; 0 is also what toXml leaves unwritten.
        if (c.columns < 0 || c.columns > 20)
            fail(c.name, QStringLiteral("Spaltenzahl %1 ist ungültig").arg(c.columns));
        // Components carry no child content; anything nested is skipped without complaint.
        m_xml.skipCurrentElement();
        return c;
    }

    FormQuery readQuery()
    {
        FormQuery q;
        q.name = attr(QStringLiteral("name"));
        // Falls back to the struct's default class name "TOBK_Query" when the attribute is
        // missing.
        q.className = attr(QStringLiteral("class"), q.className);
        q.orderingItemNo = integer(QStringLiteral("orderingItemNo"), q.name);
        q.table = attr(QStringLiteral("table"));
        while (m_xml.readNextStartElement()) {
            const auto tag = m_xml.name();
            if (tag == QLatin1String("sql"))
                q.sql = m_xml.readElementText();
            else if (tag == QLatin1String("param")) {
                q.params.append({attr(QStringLiteral("name")), integer(QStringLiteral("size"), q.name)});
                m_xml.skipCurrentElement();
            } else if (tag == QLatin1String("ordering"))
                q.orderings << m_xml.readElementText();
            else
                fail(q.name, QStringLiteral("unbekanntes Element <%1>").arg(tag.toString()));
        }
        // A query must have non-blank SQL; whitespace alone counts as missing.
        if (q.sql.trimmed().isEmpty())
            fail(q.name, QStringLiteral("Abfrage ohne SQL"));
        return q;
    }

    ReportOption readOption()
    {
        ReportOption o;
        // Keeps the default name "RO" when the attribute is absent.
        o.name = attr(QStringLiteral("name"), o.name);
        o.werksComboBox = attr(QStringLiteral("werksComboBox"));
        o.vertreterEdit = attr(QStringLiteral("vertreterEdit"));
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() == QLatin1String("line"))
                o.reportScript << m_xml.readElementText();
            else
                fail(o.name, QStringLiteral("unbekanntes Element <%1>").arg(m_xml.name().toString()));
        }
        return o;
    }
};

} // namespace

// Returns the first table entry for the kind; Other, which has none, gives "TControl".
QString ControlClassName(ControlKind kind)
{
    for (const auto& c : kClassNames)
        if (c.kind == kind)
            return QLatin1String(c.name);
    return QStringLiteral("TControl");
}

// Case-insensitive, so "tedit" gives Edit; anything not in the table gives Other.
ControlKind ControlKindOf(const QString& className)
{
    for (const auto& c : kClassNames)
        if (className.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0)
            return c.kind;
    return ControlKind::Other;
}

// The first case-insensitive match wins, so a later control whose name differs only in case is
// never found.
FormControl* ReportForm::control(const QString& name)
{
    for (FormControl& c : controls)
        if (c.name.compare(name, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

const FormControl* ReportForm::control(const QString& name) const
{
    // Reuses the non-const scan; nothing is modified through the returned pointer.
    return const_cast<ReportForm*>(this)->control(name);
}

FormQuery* ReportForm::query(const QString& name)
{
    for (FormQuery& q : queries)
        if (q.name.compare(name, Qt::CaseInsensitive) == 0)
            return &q;
    return nullptr;
}

const FormComponent* ReportForm::component(const QString& name) const
{
    for (const FormComponent& c : components)
        if (c.name.compare(name, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

// Walks the owner chain upward, prepending each container: a control Werk owned by Panel1, which
// has no owner, gives "Panel1.Werk". An owner name that does not resolve ends the walk with the
// path built so far.
QString ReportForm::ownerPath(const FormControl& c) const
{
    QString path = c.name;
    QString owner = c.owner;
    // A broken file could name a circle of owners; stop after every control was seen.
    for (int guard = 0; !owner.isEmpty() && guard <= controls.size(); ++guard) {
        const FormControl* o = control(owner);
        if (!o)
            break;
        path = o->name + u'.' + path;
        owner = o->owner;
    }
    return path;
}

ReportForm ReportForm::fromXml(const QByteArray& xml, const QString& nameForErrors)
{
    return FormReader(xml, nameForErrors).read(xml);
}

QByteArray ReportForm::toXml() const
{
    // Without a window the output is just the definition's XML, or empty bytes when there is none.
    if (!hasWindow)
        return definition ? definition->toXml() : QByteArray();
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(2);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("reportChild"));
    w.writeAttribute(QStringLiteral("format"), QString::number(kReportFormFormat));
    w.writeAttribute(QStringLiteral("class"), QStringLiteral("TReportChild"));
    w.writeAttribute(QStringLiteral("name"), name);
    w.writeAttribute(QStringLiteral("caption"), caption);
    w.writeAttribute(QStringLiteral("width"), QString::number(size.width()));
    w.writeAttribute(QStringLiteral("height"), QString::number(size.height()));
    for (const FormControl& c : controls) {
        w.writeStartElement(QStringLiteral("control"));
        w.writeAttribute(QStringLiteral("class"), c.className.isEmpty() ? ControlClassName(c.kind) : c.className);
        w.writeAttribute(QStringLiteral("name"), c.name);
        if (!c.owner.isEmpty())
            w.writeAttribute(QStringLiteral("owner"), c.owner);
        w.writeAttribute(QStringLiteral("x"), QString::number(c.geometry.x()));
        w.writeAttribute(QStringLiteral("y"), QString::number(c.geometry.y()));
        w.writeAttribute(QStringLiteral("w"), QString::number(c.geometry.width()));
        w.writeAttribute(QStringLiteral("h"), QString::number(c.geometry.height()));
        // Writes a text attribute only when non-empty, so empty strings read back as the same
        // empty defaults.
        auto text = [&](const char* key, const QString& v) {
            if (!v.isEmpty())
                w.writeAttribute(QLatin1String(key), v);
        };
        text("caption", c.caption);
        text("text", c.text);
        if (c.number != 0)
            w.writeAttribute(QStringLiteral("value"), QString::number(c.number, 'g', 15));
        if (c.date.isValid())
            w.writeAttribute(QStringLiteral("date"), c.date.toString(QStringLiteral("yyyy-MM-dd")));
        if (c.itemIndex >= 0)
            w.writeAttribute(QStringLiteral("itemIndex"), QString::number(c.itemIndex));
        if (c.tag != 0)
            w.writeAttribute(QStringLiteral("tag"), QString::number(c.tag));
        if (c.returnText)
            w.writeAttribute(QStringLiteral("returnText"), QStringLiteral("1"));
        if (c.checked)
            w.writeAttribute(QStringLiteral("checked"), QStringLiteral("1"));
        if (!c.visible)
            w.writeAttribute(QStringLiteral("visible"), QStringLiteral("0"));
        if (!c.enabled)
            w.writeAttribute(QStringLiteral("enabled"), QStringLiteral("0"));
        text("dataSource", c.dataSource);
        text("dataField", c.dataField);
        text("lookupQuery", c.lookupQuery);
        for (const QString& item : c.items)
            w.writeTextElement(QStringLiteral("item"), item);
        w.writeEndElement();
    }
    for (const FormQuery& q : queries) {
        w.writeStartElement(QStringLiteral("query"));
        w.writeAttribute(QStringLiteral("class"), q.className);
        w.writeAttribute(QStringLiteral("name"), q.name);
        if (q.orderingItemNo != 0)
            w.writeAttribute(QStringLiteral("orderingItemNo"), QString::number(q.orderingItemNo));
        if (!q.table.isEmpty())
            w.writeAttribute(QStringLiteral("table"), q.table);
        w.writeTextElement(QStringLiteral("sql"), q.sql);
        for (const FormParam& p : q.params) {
            w.writeEmptyElement(QStringLiteral("param"));
            w.writeAttribute(QStringLiteral("name"), p.name);
            if (p.size > 0)
                w.writeAttribute(QStringLiteral("size"), QString::number(p.size));
        }
        for (const QString& o : q.orderings)
            w.writeTextElement(QStringLiteral("ordering"), o);
        w.writeEndElement();
    }
    for (const FormComponent& c : components) {
        // Written as an empty element, which readComponent skips past on reading.
        w.writeEmptyElement(QStringLiteral("component"));
        w.writeAttribute(QStringLiteral("class"), c.className);
        w.writeAttribute(QStringLiteral("name"), c.name);
        if (!c.dataset.isEmpty())
            w.writeAttribute(QStringLiteral("dataset"), c.dataset);
        if (!c.owner.isEmpty())
            w.writeAttribute(QStringLiteral("owner"), c.owner);
        // A null geometry (zero width and height) writes no position.
        if (!c.geometry.isNull()) {
            w.writeAttribute(QStringLiteral("x"), QString::number(c.geometry.x()));
            w.writeAttribute(QStringLiteral("y"), QString::number(c.geometry.y()));
            w.writeAttribute(QStringLiteral("w"), QString::number(c.geometry.width()));
            w.writeAttribute(QStringLiteral("h"), QString::number(c.geometry.height()));
        }
        if (!c.fields.isEmpty())
            w.writeAttribute(QStringLiteral("fields"), c.fields.join(u','));
        if (c.columns > 0)
            w.writeAttribute(QStringLiteral("columns"), QString::number(c.columns));
    }
    if (option) {
        w.writeStartElement(QStringLiteral("reportOption"));
        w.writeAttribute(QStringLiteral("name"), option->name);
        if (!option->werksComboBox.isEmpty())
            w.writeAttribute(QStringLiteral("werksComboBox"), option->werksComboBox);
        if (!option->vertreterEdit.isEmpty())
            w.writeAttribute(QStringLiteral("vertreterEdit"), option->vertreterEdit);
        for (const QString& line : option->reportScript)
            w.writeTextElement(QStringLiteral("line"), line);
        w.writeEndElement();
    }
    // Only a marker here; the definition itself is inserted after the document is complete.
    if (definition)
        w.writeComment(kReportPlaceholder);
    w.writeEndElement();
    w.writeEndDocument();
    if (definition) {
        QByteArray inner = definition->toXml();
        // The definition's own XML declaration is dropped, up to and including its first newline,
        // so the spliced text holds no second declaration mid-document.
        if (inner.startsWith("<?xml"))
            inner = inner.mid(inner.indexOf('\n') + 1);
        // The comment is located by its exact text, so it must match what writeComment produced
        // above.
        out.replace(QByteArray("<!--") + kReportPlaceholder.toUtf8() + QByteArray("-->"), inner.trimmed());
    }
    return out;
}

} // namespace kv::report
