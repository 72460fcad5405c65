/*
 * Reads and writes report definitions as XML and looks up or deep-copies their band trees. Reader
 * makes one forward pass over a stream reader through the <report> root, its page, parameters,
 * variables and nested bands, and stops at the first bad element through fail(). writeBand and
 * writeObject produce the same layout and leave out most attributes that equal the fallbacks the
 * reader uses. walkBands visits a band and every band nested in it, depth first, and stops at the
 * first non-null result; findObject and findBand build on it. cloneBand copies the shared band
 * tree so that a copy owns separate Band objects.
 */
#include "platform/report/Definition.h"

#include "platform/report/ReportError.h"
#include "platform/report/XmlReading.h"

#include <QFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <functional>

namespace kv::report {

// The name is trimmed and upper-cased before lookup, so " a4 " gives 210x297. Any other name must
// be exactly two positive numbers, for example "100x150" gives 100 by 150 mm. Names like
// "100x150x2", "0x50" or "axb" return false and leave size untouched.
bool PageSetup::sizeByName(const QString& name, QSizeF& size)
{
    static const QMap<QString, QSizeF> named = {
        {QStringLiteral("A3"), {297, 420}}, {QStringLiteral("A4"), {210, 297}},
        {QStringLiteral("A5"), {148, 210}}, {QStringLiteral("A6"), {105, 148}},
        {QStringLiteral("LETTER"), {215.9, 279.4}},
    };
    const QString key = name.trimmed().toUpper();
    if (named.contains(key)) {
        size = named.value(key);
        return true;
    }
    // Label formats are given as "WIDTHxHEIGHT" in mm.
    const QStringList parts = key.split(QLatin1Char('X'));
    if (parts.size() != 2)
        return false;
    bool okW = false, okH = false;
    const double w = parts[0].toDouble(&okW), h = parts[1].toDouble(&okH);
    if (!okW || !okH || w <= 0 || h <= 0)
        return false;
    size = QSizeF(w, h);
    return true;
}

namespace {

struct KindName { BarcodeKind kind; const char* name; };
// Lower-case names used when writing a barcode type and when parsing one. barcodeKindFromName also
// takes "qrcode" as a second spelling.
constexpr KindName kBarcodeNames[] = {
    {BarcodeKind::Code128, "code128"}, {BarcodeKind::DataMatrix, "datamatrix"},
    {BarcodeKind::PDF417, "pdf417"}, {BarcodeKind::QRCode, "qr"},
};

struct BandTag { BandKind kind; const char* tag; };
// Pairs each BandKind with its XML element name. Both bandTag and bandKind search this one table,
// so the reader and the writer use the same tags.
constexpr BandTag kBandTags[] = {
    {BandKind::ReportTitle, "reportTitle"}, {BandKind::ReportSummary, "reportSummary"},
    {BandKind::PageHeader, "pageHeader"}, {BandKind::PageFooter, "pageFooter"},
    {BandKind::Data, "data"}, {BandKind::DataHeader, "dataHeader"}, {BandKind::DataFooter, "dataFooter"},
    {BandKind::GroupHeader, "groupHeader"}, {BandKind::GroupFooter, "groupFooter"},
    {BandKind::Child, "child"},
};

const char* bandTag(BandKind kind)
{
    for (const auto& b : kBandTags)
        if (b.kind == kind)
            return b.tag;
    // Reached only for a value outside the table.
    return "data";
}

// Matches case-sensitively and leaves kind untouched when no tag matches; read() then rejects the
// element.
bool bandKind(QStringView tag, BandKind& kind)
{
    for (const auto& b : kBandTags)
        if (tag == QLatin1String(b.tag)) {
            kind = b.kind;
            return true;
        }
    return false;
}

// Up to ten significant digits in the shortest form, so 210 is written "210" and 215.9 as "215.9",
// without trailing zeros.
QString num(double v) { return QString::number(v, 'g', 10); }

// Builds on XmlReading's stream reader, report name and attr/number/flag/fail helpers. m_bandDepth
// counts how many readBand calls are open at once.
class Reader : detail::XmlReading {
    static constexpr int kMaxBandDepth = 64;
    int m_bandDepth = 0;

public:
    Reader(const QByteArray& xml, const QString& name) : XmlReading(xml, name) {}

    // The first element must be <report>, and its children may then come in any order until the
    // closing tag. An unknown child tag fails, so the set of top-level elements is closed. Bands
    // are appended in document order.
    ReportDefinition read()
    {
        ReportDefinition def;
        def.name = m_name;
        if (!m_xml.readNextStartElement() || m_xml.name() != QLatin1String("report"))
            fail({}, QStringLiteral("kein <report>-Element gefunden"));
        // A missing format counts as 1. A non-numeric one becomes 0 through toInt() and fails the
        // range check.
        const int format = attr(QStringLiteral("format"), QStringLiteral("1")).toInt();
        if (format < 1 || format > kDefinitionFormat)
            fail({}, QStringLiteral("Format %1 wird nicht unterstützt").arg(format));
        // m_name is updated as well, so later error messages use the name from the file instead of
        // nameForErrors.
        if (m_xml.attributes().hasAttribute(QStringLiteral("name")))
            def.name = m_name = attr(QStringLiteral("name"));
        def.title = attr(QStringLiteral("title"));
        def.version = attr(QStringLiteral("version"), QStringLiteral("1")).toInt();
        while (m_xml.readNextStartElement()) {
            const auto tag = m_xml.name();
            BandKind kind;
            if (tag == QLatin1String("page"))
                readPage(def.page);
            else if (tag == QLatin1String("parameter")) {
                def.parameters << attr(QStringLiteral("name"));
                m_xml.skipCurrentElement();
            } else if (tag == QLatin1String("variable")) {
                Variable v;
                v.name = attr(QStringLiteral("name"));
                v.expression = attr(QStringLiteral("expression"));
                v.aggregate = attr(QStringLiteral("aggregate")).toLower();
                v.band = attr(QStringLiteral("band"));
                v.reset = attr(QStringLiteral("reset"), QStringLiteral("report")).toLower();
                v.value = attr(QStringLiteral("value"));
                // Only aggregate variables need a feeding band; plain variables may leave band
                // empty.
                if (!v.aggregate.isEmpty() && v.band.isEmpty())
                    fail(v.name, QStringLiteral("Summenvariable ohne Datenband"));
                def.variables.push_back(v);
                m_xml.skipCurrentElement();
            } else if (bandKind(tag, kind)) {
                def.bands.push_back(readBand(kind));
            } else {
                fail({}, QStringLiteral("unbekanntes Element <%1>").arg(tag.toString()));
            }
        }
        // readNextStartElement returns false both at the closing tag and on a parse error, so the
        // error is told apart only here, after the loop.
        if (m_xml.hasError())
            fail({}, QStringLiteral("XML-Fehler in Zeile %1: %2").arg(m_xml.lineNumber()).arg(m_xml.errorString()));
        return def;
    }

private:
    // The named size is applied first. When a width attribute is present, width and height replace
    // it. Each margin passes its current value to number() as the value to keep.
    void readPage(PageSetup& page)
    {
        const QString size = attr(QStringLiteral("size"));
        if (!size.isEmpty() && !PageSetup::sizeByName(size, page.size))
            fail({}, QStringLiteral("unbekanntes Papierformat \"%1\"").arg(size));
        if (m_xml.attributes().hasAttribute(QStringLiteral("width")))
            page.size = QSizeF(number(QStringLiteral("width"), {}), number(QStringLiteral("height"), {}));
        // Only "landscape", in any case, turns the page; any other value or none means portrait.
        // size keeps portrait measures, and pageSize() swaps them.
        page.landscape = attr(QStringLiteral("orientation")).compare(QLatin1String("landscape"), Qt::CaseInsensitive) == 0;
        page.left = number(QStringLiteral("left"), {}, page.left);
        page.top = number(QStringLiteral("top"), {}, page.top);
        page.right = number(QStringLiteral("right"), {}, page.right);
        page.bottom = number(QStringLiteral("bottom"), {}, page.bottom);
        page.printer = attr(QStringLiteral("printer"));
        page.paperSource = attr(QStringLiteral("paperSource"));
        m_xml.skipCurrentElement();
    }

    BandPtr readBand(BandKind kind)
    {
        // Child, detail and group bands nest; a definition from outside must not nest deep
        // enough to exhaust the stack (the engine's own walks recurse the same way).
        if (++m_bandDepth > kMaxBandDepth)
            fail({}, QStringLiteral("Bänder sind tiefer als %1 Ebenen verschachtelt").arg(kMaxBandDepth));
        // Leave's destructor lowers the depth on every way out of this scope, including stack
        // unwinding, so sibling bands are counted from the right level. With kMaxBandDepth at 64,
        // the 65th open call fails.
        struct Leave {
            int& depth;
            ~Leave() { --depth; }
        } leave{m_bandDepth};
        auto band = std::make_shared<Band>();
        band->kind = kind;
        band->name = attr(QStringLiteral("name"));
        band->height = number(QStringLiteral("height"), band->name, band->height);
        band->stretch = flag(QStringLiteral("stretch"));
        band->keepTogether = flag(QStringLiteral("keepTogether"));
        band->printOnFirstPage = flag(QStringLiteral("printOnFirstPage"), true);
        band->repeatHeader = flag(QStringLiteral("repeatOnEveryPage"));
        band->startNewPage = flag(QStringLiteral("startNewPage"));
        band->visibleIf = attr(QStringLiteral("visibleIf"));
        band->dataset = attr(QStringLiteral("dataset"));
        band->filter = attr(QStringLiteral("filter"));
        // A missing value gives 1. Zero, a negative value, or text that toInt() turns into 0 is
        // raised to 1.
        band->columns = qMax(1, attr(QStringLiteral("columns"), QStringLiteral("1")).toInt());
        band->columnGap = number(QStringLiteral("columnGap"), band->name);
        // Nested data bands come through this same call, so each of them also needs a dataset.
        if (kind == BandKind::Data && band->dataset.isEmpty())
            fail(band->name, QStringLiteral("Datenband ohne Datenquelle"));
        // Children may come in any order. Nested data, header, footer and group are recognised
        // only inside a data band; elsewhere they go to readObject and fail there as unknown
        // elements. A second <child>, <dataHeader> or <dataFooter> replaces the first.
        while (m_xml.readNextStartElement()) {
            const auto tag = m_xml.name();
            if (tag == QLatin1String("child"))
                band->child = readBand(BandKind::Child);
            else if (kind == BandKind::Data && tag == QLatin1String("data"))
                band->details.push_back(readBand(BandKind::Data));
            else if (kind == BandKind::Data && tag == QLatin1String("dataHeader"))
                band->header = readBand(BandKind::DataHeader);
            else if (kind == BandKind::Data && tag == QLatin1String("dataFooter"))
                band->footer = readBand(BandKind::DataFooter);
            else if (kind == BandKind::Data && tag == QLatin1String("group"))
                band->groups.push_back(readGroup(band->name));
            else
                band->objects.push_back(readObject(band->name));
        }
        return band;
    }

    // Only <groupHeader> and <groupFooter> are allowed inside a group, and a repeated one replaces
    // the earlier one. repeatHeader defaults to true, the other two flags to false.
    Group readGroup(const QString& bandName)
    {
        Group g;
        g.condition = attr(QStringLiteral("condition"));
        if (g.condition.isEmpty())
            fail(bandName, QStringLiteral("Gruppe ohne Bedingung"));
        g.repeatHeader = flag(QStringLiteral("repeatHeader"), true);
        g.keepTogether = flag(QStringLiteral("keepTogether"));
        g.newPage = flag(QStringLiteral("startNewPage"));
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() == QLatin1String("groupHeader"))
                g.header = readBand(BandKind::GroupHeader);
            else if (m_xml.name() == QLatin1String("groupFooter"))
                g.footer = readBand(BandKind::GroupFooter);
            else
                fail(bandName, QStringLiteral("unbekanntes Element <%1> in <group>").arg(m_xml.name().toString()));
        }
        return g;
    }

    // The element tag picks the object kind. Geometry, font, alignment, colours and frame are read
    // for every kind, and the element text becomes the text or, for pictures, the image.
    ReportObject readObject(const QString& bandName)
    {
        ReportObject o;
        const auto tag = m_xml.name();
        if (tag == QLatin1String("text")) o.kind = ObjectKind::Text;
        else if (tag == QLatin1String("picture")) o.kind = ObjectKind::Picture;
        else if (tag == QLatin1String("barcode")) o.kind = ObjectKind::Barcode;
        else if (tag == QLatin1String("line")) o.kind = ObjectKind::Line;
        else if (tag == QLatin1String("rect")) o.kind = ObjectKind::Rect;
        else fail(bandName, QStringLiteral("unbekanntes Element <%1>").arg(tag.toString()));
        o.name = attr(QStringLiteral("name"));
        o.rect = QRectF(number(QStringLiteral("x"), o.name), number(QStringLiteral("y"), o.name),
                        number(QStringLiteral("w"), o.name), number(QStringLiteral("h"), o.name));
        o.font.family = attr(QStringLiteral("font"), o.font.family);
        o.font.size = number(QStringLiteral("size"), o.name, o.font.size);
        const QString style = attr(QStringLiteral("style"));
        // These are substring tests, so "bold,italic" and "italic bold" both work, and case
        // matters.
        o.font.bold = style.contains(QLatin1String("bold"));
        o.font.italic = style.contains(QLatin1String("italic"));
        o.font.underline = style.contains(QLatin1String("underline"));
        const QString align = attr(QStringLiteral("align"), QStringLiteral("left"));
        // Unknown values fall back to left and top. The horizontal and vertical parts are OR-ed
        // into one value, for example align="right" valign="bottom" gives AlignRight|AlignBottom.
        o.align = align == QLatin1String("center") ? Qt::AlignHCenter
                : align == QLatin1String("right") ? Qt::AlignRight
                : align == QLatin1String("justify") ? Qt::AlignJustify : Qt::AlignLeft;
        const QString valign = attr(QStringLiteral("valign"), QStringLiteral("top"));
        o.align |= valign == QLatin1String("middle") ? Qt::AlignVCenter
                 : valign == QLatin1String("bottom") ? Qt::AlignBottom : Qt::AlignTop;
        o.wordWrap = flag(QStringLiteral("wrap"));
        o.stretch = flag(QStringLiteral("stretch"));
        o.autoSize = flag(QStringLiteral("autoSize"));
        o.format = attr(QStringLiteral("format"));
        o.color = QColor(attr(QStringLiteral("color"), QStringLiteral("#000000")));
        if (!o.color.isValid())
            o.color = Qt::black;  // drawn and saved as black; keep it so when read back
        const QString fill = attr(QStringLiteral("fill"));
        // Without a fill attribute, fill stays an invalid QColor, which means transparent.
        if (!fill.isEmpty())
            o.fill = QColor(fill);
        const QString frame = attr(QStringLiteral("frame"));
        // "all" sets all four bits. Otherwise each of the letters l, t, r and b sets one side
        // wherever it appears in the value, for example "lb" gives 1|8 = 9.
        o.frame = frame == QLatin1String("all") ? int(FrameAll)
                : (frame.contains(QLatin1Char('l')) ? FrameLeft : 0) | (frame.contains(QLatin1Char('t')) ? FrameTop : 0)
                | (frame.contains(QLatin1Char('r')) ? FrameRight : 0) | (frame.contains(QLatin1Char('b')) ? FrameBottom : 0);
        o.frameWidth = number(QStringLiteral("frameWidth"), o.name, o.frameWidth);
        o.visible = flag(QStringLiteral("visible"), true);
        o.visibleIf = attr(QStringLiteral("visibleIf"));
        o.file = attr(QStringLiteral("file"));
        o.keepAspect = flag(QStringLiteral("keepAspect"), true);
        o.showText = flag(QStringLiteral("showText"));
        // A missing type means code128. Names are matched in lower case with spaces removed, so
        // "QR Code" is accepted.
        if (o.kind == ObjectKind::Barcode) {
            const QString type = attr(QStringLiteral("type"), QStringLiteral("code128"));
            if (!barcodeKindFromName(type, o.barcode))
                fail(o.name, QStringLiteral("unbekannter Barcodetyp \"%1\"").arg(type));
        }
        // For pictures, the field attribute is kept in text as the field expression, and the
        // element body goes into image instead.
        if (o.kind == ObjectKind::Picture)
            o.text = attr(QStringLiteral("field"));
        // ErrorOnUnexpectedElement turns a child element inside an object into a read error, which
        // the next line reports.
        const QString body = m_xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        if (m_xml.hasError())
            fail(o.name, QStringLiteral("XML-Fehler in Zeile %1: %2").arg(m_xml.lineNumber()).arg(m_xml.errorString()));
        if (o.kind == ObjectKind::Picture)
            o.image = QByteArray::fromBase64(body.trimmed().toLatin1());
        else
            o.text = body;
        return o;
    }

};

void writeBand(QXmlStreamWriter& w, const Band& band);

void writeObject(QXmlStreamWriter& w, const ReportObject& o)
{
    // Indexed by ObjectKind in enum order (Text, Picture, Barcode, Line, Rect), with the same tag
    // names readObject accepts.
    static const char* tags[] = {"text", "picture", "barcode", "line", "rect"};
    w.writeStartElement(QLatin1String(tags[int(o.kind)]));
    if (!o.name.isEmpty()) w.writeAttribute(QStringLiteral("name"), o.name);
    w.writeAttribute(QStringLiteral("x"), num(o.rect.x()));
    w.writeAttribute(QStringLiteral("y"), num(o.rect.y()));
    w.writeAttribute(QStringLiteral("w"), num(o.rect.width()));
    w.writeAttribute(QStringLiteral("h"), num(o.rect.height()));
    // Font, alignment, wrap, stretch, autoSize and format are written only for text objects. For
    // other kinds the reader then falls back to its defaults.
    if (o.kind == ObjectKind::Text) {
        const FontStyle def;
        if (o.font.family != def.family) w.writeAttribute(QStringLiteral("font"), o.font.family);
        if (o.font.size != def.size) w.writeAttribute(QStringLiteral("size"), num(o.font.size));
        QStringList style;
        if (o.font.bold) style << QStringLiteral("bold");
        if (o.font.italic) style << QStringLiteral("italic");
        if (o.font.underline) style << QStringLiteral("underline");
        if (!style.isEmpty()) w.writeAttribute(QStringLiteral("style"), style.join(QLatin1Char(',')));
        // Left and top are the reader's defaults, so they get no attribute; no horizontal flag at
        // all is also written as nothing.
        const int h = o.align & Qt::AlignHorizontal_Mask, v = o.align & Qt::AlignVertical_Mask;
        if (h == Qt::AlignHCenter) w.writeAttribute(QStringLiteral("align"), QStringLiteral("center"));
        else if (h == Qt::AlignRight) w.writeAttribute(QStringLiteral("align"), QStringLiteral("right"));
        else if (h == Qt::AlignJustify) w.writeAttribute(QStringLiteral("align"), QStringLiteral("justify"));
        if (v == Qt::AlignVCenter) w.writeAttribute(QStringLiteral("valign"), QStringLiteral("middle"));
        else if (v == Qt::AlignBottom) w.writeAttribute(QStringLiteral("valign"), QStringLiteral("bottom"));
        if (o.wordWrap) w.writeAttribute(QStringLiteral("wrap"), QStringLiteral("1"));
        if (o.stretch) w.writeAttribute(QStringLiteral("stretch"), QStringLiteral("1"));
        if (o.autoSize) w.writeAttribute(QStringLiteral("autoSize"), QStringLiteral("1"));
        if (!o.format.isEmpty()) w.writeAttribute(QStringLiteral("format"), o.format);
    }
    // Black is left out because the reader defaults to "#000000"; QColor::name() writes the
    // "#rrggbb" form that QColor parses back.
    if (o.color != QColor(Qt::black)) w.writeAttribute(QStringLiteral("color"), o.color.name());
    if (o.fill.isValid()) w.writeAttribute(QStringLiteral("fill"), o.fill.name());
    if (o.frame) {
        QString f;
        if (o.frame & FrameLeft) f += QLatin1Char('l');
        if (o.frame & FrameTop) f += QLatin1Char('t');
        if (o.frame & FrameRight) f += QLatin1Char('r');
        if (o.frame & FrameBottom) f += QLatin1Char('b');
        w.writeAttribute(QStringLiteral("frame"), f);
    }
    // 0.2 is ReportObject's default frameWidth, so only changed widths are written.
    if (o.frameWidth != 0.2) w.writeAttribute(QStringLiteral("frameWidth"), num(o.frameWidth));
    if (!o.visible) w.writeAttribute(QStringLiteral("visible"), QStringLiteral("0"));
    if (!o.visibleIf.isEmpty()) w.writeAttribute(QStringLiteral("visibleIf"), o.visibleIf);
    if (o.kind == ObjectKind::Barcode) {
        w.writeAttribute(QStringLiteral("type"), barcodeKindName(o.barcode));
        if (o.showText) w.writeAttribute(QStringLiteral("showText"), QStringLiteral("1"));
    }
    if (o.kind == ObjectKind::Picture) {
        if (!o.file.isEmpty()) w.writeAttribute(QStringLiteral("file"), o.file);
        if (!o.text.isEmpty()) w.writeAttribute(QStringLiteral("field"), o.text);
        if (!o.keepAspect) w.writeAttribute(QStringLiteral("keepAspect"), QStringLiteral("0"));
        // The encoded image bytes go into the element body as Base64 text, which readObject
        // decodes again.
        if (!o.image.isEmpty()) w.writeCharacters(QString::fromLatin1(o.image.toBase64()));
    } else if (!o.text.isEmpty()) {
        w.writeCharacters(o.text);
    }
    w.writeEndElement();
}

// height is always written. columns and columnGap are written only for more than one column, since
// the reader makes any smaller value 1.
void writeBandAttributes(QXmlStreamWriter& w, const Band& b)
{
    if (!b.name.isEmpty()) w.writeAttribute(QStringLiteral("name"), b.name);
    if (!b.dataset.isEmpty()) w.writeAttribute(QStringLiteral("dataset"), b.dataset);
    if (!b.filter.isEmpty()) w.writeAttribute(QStringLiteral("filter"), b.filter);
    w.writeAttribute(QStringLiteral("height"), num(b.height));
    if (b.stretch) w.writeAttribute(QStringLiteral("stretch"), QStringLiteral("1"));
    if (b.keepTogether) w.writeAttribute(QStringLiteral("keepTogether"), QStringLiteral("1"));
    if (!b.printOnFirstPage) w.writeAttribute(QStringLiteral("printOnFirstPage"), QStringLiteral("0"));
    // Stored under the attribute name "repeatOnEveryPage", which is the one readBand reads.
    if (b.repeatHeader) w.writeAttribute(QStringLiteral("repeatOnEveryPage"), QStringLiteral("1"));
    if (b.startNewPage) w.writeAttribute(QStringLiteral("startNewPage"), QStringLiteral("1"));
    if (!b.visibleIf.isEmpty()) w.writeAttribute(QStringLiteral("visibleIf"), b.visibleIf);
    if (b.columns > 1) {
        w.writeAttribute(QStringLiteral("columns"), QString::number(b.columns));
        w.writeAttribute(QStringLiteral("columnGap"), num(b.columnGap));
    }
}

// Writes groups, then header, objects, nested data bands, footer and child. readBand takes
// children in any order, so this order only fixes the file layout. Group header and footer bands
// get "groupHeader" and "groupFooter" from bandTag, as readGroup expects.
void writeBand(QXmlStreamWriter& w, const Band& b)
{
    w.writeStartElement(QLatin1String(bandTag(b.kind)));
    writeBandAttributes(w, b);
    for (const Group& g : b.groups) {
        w.writeStartElement(QStringLiteral("group"));
        w.writeAttribute(QStringLiteral("condition"), g.condition);
        if (!g.repeatHeader) w.writeAttribute(QStringLiteral("repeatHeader"), QStringLiteral("0"));
        if (g.keepTogether) w.writeAttribute(QStringLiteral("keepTogether"), QStringLiteral("1"));
        if (g.newPage) w.writeAttribute(QStringLiteral("startNewPage"), QStringLiteral("1"));
        if (g.header) writeBand(w, *g.header);
        if (g.footer) writeBand(w, *g.footer);
        w.writeEndElement();
    }
    if (b.header) writeBand(w, *b.header);
    for (const ReportObject& o : b.objects) writeObject(w, o);
    for (const BandPtr& d : b.details) writeBand(w, *d);
    if (b.footer) writeBand(w, *b.footer);
    if (b.child) writeBand(w, *b.child);
    w.writeEndElement();
}

// Visits the band itself first, then each group's header and footer, then header, footer and
// child, then nested data bands, depth first. The first non-null value from fn ends the whole
// walk. The return type is whatever fn returns, a pointer in this file.
template<typename BandT, typename Fn>
auto walkBands(BandT& band, const Fn& fn) -> decltype(fn(band))
{
    if (auto r = fn(band)) return r;
    for (auto& g : band.groups) {
        if (g.header) if (auto r = walkBands(*g.header, fn)) return r;
        if (g.footer) if (auto r = walkBands(*g.footer, fn)) return r;
    }
    // The initializer list holds copies of the three shared pointers; null ones are skipped by the
    // if.
    for (BandPtr p : {band.header, band.footer, band.child})
        if (p) if (auto r = walkBands(*p, fn)) return r;
    for (auto& d : band.details)
        if (auto r = walkBands(*d, fn)) return r;
    return nullptr;
}

} // namespace

QString barcodeKindName(BarcodeKind kind)
{
    for (const auto& k : kBarcodeNames)
        if (k.kind == kind)
            return QLatin1String(k.name);
    return QStringLiteral("code128");
}

bool barcodeKindFromName(const QString& name, BarcodeKind& kind)
{
    const QString key = name.toLower().remove(QLatin1Char(' '));
    for (const auto& k : kBarcodeNames)
        if (key == QLatin1String(k.name)) {
            kind = k.kind;
            return true;
        }
    if (key == QLatin1String("qrcode")) {
        kind = BarcodeKind::QRCode;
        return true;
    }
    return false;
}

// Reuses the non-const search through const_cast; the search only reads and returns a pointer.
const ReportObject* ReportDefinition::findObject(const QString& name) const
{
    return const_cast<ReportDefinition*>(this)->findObject(name);
}

// Top-level bands are searched in order, each with its nested bands through walkBands. Names match
// without regard to case, and with duplicate names the first one in walk order wins.
ReportObject* ReportDefinition::findObject(const QString& name)
{
    for (const BandPtr& b : bands) {
        ReportObject* found = walkBands(*b, [&](Band& band) -> ReportObject* {
            for (ReportObject& o : band.objects)
                if (o.name.compare(name, Qt::CaseInsensitive) == 0)
                    return &o;
            return nullptr;
        });
        if (found)
            return found;
    }
    return nullptr;
}

// Same search order as findObject, matching band names without regard to case.
const Band* ReportDefinition::findBand(const QString& name) const
{
    for (const BandPtr& b : bands) {
        const Band* found = walkBands(*b, [&](Band& band) -> Band* {
            return band.name.compare(name, Qt::CaseInsensitive) == 0 ? &band : nullptr;
        });
        if (found)
            return found;
    }
    return nullptr;
}

ReportDefinition ReportDefinition::fromXml(const QByteArray& xml, const QString& nameForErrors)
{
    return Reader(xml, nameForErrors).read();
}

// The path is used in error messages unless the XML carries a name attribute.
ReportDefinition ReportDefinition::fromFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw ReportError(QStringLiteral("Berichtsdatei \"%1\" kann nicht gelesen werden: %2").arg(path, f.errorString()));
    return fromXml(f.readAll(), path);
}

// The page size is written as width and height, never as a name, so reading it back goes through
// readPage's width branch. Margins and version are always written.
QByteArray ReportDefinition::toXml() const
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(2);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("report"));
    w.writeAttribute(QStringLiteral("format"), QString::number(kDefinitionFormat));
    w.writeAttribute(QStringLiteral("name"), name);
    if (!title.isEmpty()) w.writeAttribute(QStringLiteral("title"), title);
    w.writeAttribute(QStringLiteral("version"), QString::number(version));
    w.writeStartElement(QStringLiteral("page"));
    w.writeAttribute(QStringLiteral("width"), num(page.size.width()));
    w.writeAttribute(QStringLiteral("height"), num(page.size.height()));
    if (page.landscape) w.writeAttribute(QStringLiteral("orientation"), QStringLiteral("landscape"));
    w.writeAttribute(QStringLiteral("left"), num(page.left));
    w.writeAttribute(QStringLiteral("top"), num(page.top));
    w.writeAttribute(QStringLiteral("right"), num(page.right));
    w.writeAttribute(QStringLiteral("bottom"), num(page.bottom));
    if (!page.printer.isEmpty()) w.writeAttribute(QStringLiteral("printer"), page.printer);
    if (!page.paperSource.isEmpty()) w.writeAttribute(QStringLiteral("paperSource"), page.paperSource);
    w.writeEndElement();
    for (const QString& p : parameters) {
        w.writeEmptyElement(QStringLiteral("parameter"));
        w.writeAttribute(QStringLiteral("name"), p);
    }
    for (const Variable& v : variables) {
        w.writeEmptyElement(QStringLiteral("variable"));
        w.writeAttribute(QStringLiteral("name"), v.name);
        if (!v.expression.isEmpty()) w.writeAttribute(QStringLiteral("expression"), v.expression);
        // band and reset are written only with an aggregate, matching the reader's rule that an
        // aggregate needs a band.
        if (!v.aggregate.isEmpty()) {
            w.writeAttribute(QStringLiteral("aggregate"), v.aggregate);
            w.writeAttribute(QStringLiteral("band"), v.band);
            w.writeAttribute(QStringLiteral("reset"), v.reset);
        }
        if (!v.value.isEmpty()) w.writeAttribute(QStringLiteral("value"), v.value);
    }
    for (const BandPtr& b : bands)
        writeBand(w, *b);
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

void ReportDefinition::saveFile(const QString& path) const
{
    QFile f(path);
    // Truncate empties an existing file first. A failed open or write throws ReportError with
    // QFile's error text.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(toXml()) < 0)
        throw ReportError(QStringLiteral("Berichtsdatei \"%1\" kann nicht geschrieben werden: %2").arg(path, f.errorString()));
}

namespace {

// make_shared<Band>(*band) copies every member, but child, header, footer, details and the group
// bands still point at the original bands. Each is therefore replaced by its own recursive clone;
// a null pointer stays null.
BandPtr cloneBand(const BandPtr& band)
{
    if (!band)
        return nullptr;
    auto copy = std::make_shared<Band>(*band);
    copy->child = cloneBand(band->child);
    copy->header = cloneBand(band->header);
    copy->footer = cloneBand(band->footer);
    for (BandPtr& d : copy->details)
        d = cloneBand(d);
    for (Group& g : copy->groups) {
        g.header = cloneBand(g.header);
        g.footer = cloneBand(g.footer);
    }
    return copy;
}

} // namespace

// The member-wise copy still shares every top-level BandPtr with this definition. Replacing each
// one with cloneBand gives the copy a band tree of its own, while the members without pointers are
// already separate copies.
ReportDefinition ReportDefinition::clone() const
{
    ReportDefinition copy = *this;
    for (BandPtr& b : copy.bands)
        b = cloneBand(b);
    return copy;
}

} // namespace kv::report
