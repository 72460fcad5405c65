/*
 * Lays out a report definition as pages of positioned items, with the images and barcode symbols
 * those items point to. Report holds the definition, the data sources keyed by upper-cased name,
 * and one upper-cased map of parameters and variables. prepare builds a Layout that compiles every
 * band's conditions and text templates once, then runs one or two passes over the bands. In each
 * pass a band is rendered into a BandOut with coordinates relative to its own corner. That output
 * is then placed on the page, held until the next band, collected into a keep-together block, or
 * captured into a column cell before it lands on a page. Layout is also the expression scope, so
 * fields, page numbers, aggregates and variables are read from the layout state at the moment each
 * expression is evaluated.
 */
#include "platform/report/Engine.h"

#include "platform/report/Barcode.h"
#include "platform/report/Expression.h"
#include "platform/report/ReportError.h"
#include "platform/report/TextMeasure.h"

#include <QDate>
#include <QFile>
#include <QTime>

#include <QSet>

#include <algorithm>
#include <unordered_map>

namespace kv::report {

Report::Report(ReportDefinition definition) : m_def(std::move(definition)) {}
Report::~Report() = default;
Report::Report(Report&&) noexcept = default;
Report& Report::operator=(Report&&) noexcept = default;

void Report::setDataSource(const QString& name, IReportDataSource* source)
{
    // Names are stored upper-cased, so this lookup, dataSource and the layout all match names
    // without regard to case. A second call with the same name replaces the pointer, and the
    // pointer is not owned.
    m_sources.insert(name.toUpper(), source);
}

void Report::addDataSource(const QString& name, std::unique_ptr<IReportDataSource> source)
{
    // The raw pointer is registered first, then the unique_ptr is kept in m_owned so the source
    // lives as long as the Report. Moving the unique_ptr does not move the object, so the
    // registered pointer stays valid.
    setDataSource(name, source.get());
    m_owned.push_back(std::move(source));
}

IReportDataSource* Report::dataSource(const QString& name) const
{
    // Gives null for a name that was never registered.
    return m_sources.value(name.toUpper());
}

// Parameters and variables share one map, so a parameter and a variable of the same name overwrite
// each other. Layout::variable reads this map only after the built-in names and the aggregates.
void Report::setParameter(const QString& name, const QVariant& value) { m_values.insert(name.toUpper(), value); }
void Report::setVariable(const QString& name, const QVariant& value) { m_values.insert(name.toUpper(), value); }
QVariant Report::variable(const QString& name) const { return m_values.value(name.toUpper()); }

namespace {

// Tolerance for comparing positions, so that a band ending exactly at the page bottom still fits
// despite floating-point rounding.
constexpr double kEps = 0.001;

// Parsed form of one report object, built once in compileBand and looked up by the object's
// address in every pass.
struct CompiledObject {
    TextTemplate text;
    bool totalLater = false;        // page count filled in after the pass
    Expression field;               // pictures
    Expression visibleIf;
    QImage inlineImage;
};

// Parsed conditions of one band, plus its objects in top-to-bottom order for render.
struct CompiledBand {
    Expression visibleIf;
    Expression filter;
    std::vector<Expression> groups;
    std::vector<const ReportObject*> order; // objects by y, so shifting sees stretched ones first
};

// Text whose page count is filled in once the last page is known: the pieces around it.
struct TotalText {
    std::size_t item = 0;           // index in BandOut::items, then in the page's items
    int page = 0;                   // 0-based, once placed
    QStringList pieces;
    QString mask;
};

// Result of rendering one band, or one row of column cells. Its items stay relative to the band's
// top-left corner until placeAt moves them onto a page.
struct BandOut {
    double height = 0;
    std::vector<PreparedItem> items;
    std::vector<TotalText> totals;
    int seq = -1;                   // render order of a band that may move to a later page
    std::vector<int> inner;         // render order of the bands a column cell holds
};

// Running state of one aggregate variable. Records are counted by accumulate and the state is
// cleared by resetAggregates according to the variable's reset setting.
struct Aggregate {
    const Variable* var = nullptr;
    Expression expr;
    double sum = 0;
    qint64 count = 0;
    // Hold the original values, compared as doubles; null means no non-null value has been seen
    // yet.
    QVariant min, max;
    void reset() { sum = 0; count = 0; min = max = QVariant(); }
};

// Decides group breaks. Null matches only null; any other values match when their display text is
// equal, even if their types differ.
bool sameValue(const QVariant& a, const QVariant& b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    return DisplayText(a) == DisplayText(b);
}

} // namespace

// Performs one prepare run over a Report and serves as the ExpressionScope for every evaluate
// call. Each result therefore depends on the current record, page and band being rendered.
class Layout : public ExpressionScope {
public:
    // Keeps references to the report and its definition; compiled state is keyed by the addresses
    // of definition objects, so the definition must not change during the run.
    explicit Layout(Report& report) : m_r(report), m_def(report.m_def) {}

    PreparedReport run()
    {
        // Must come first: compile decides m_twoPass and m_totalLater.
        compile();
        // A before-draw hook sees the finished text, page count included.
        if (m_totalLater && m_r.m_beforeDraw)
            m_twoPass = true;
        // The counting pass fills m_landed, which pass() does not clear. The final pass can
        // therefore answer PAGE for a band that moved, and it receives the page count in m_total.
        if (m_twoPass) {
            m_final = false;
            pass();
            m_total = m_out.pageCount();
        }
        // m_final tells the page-begin hook whether this pass is the one that is kept.
        m_final = true;
        pass();
        // With a single pass, deferred page-count texts are completed now. For example, the pieces
        // "Page 3 of " and "" joined with the formatted count 7 give "Page 3 of 7".
        if (!m_twoPass) {
            for (const TotalText& t : m_totals)
                m_out.pages[std::size_t(t.page)].items[t.item].text = t.pieces.join(DisplayText(m_out.pageCount(), t.mask));
        }
        // The layout object is a temporary, so its output is moved out.
        return std::move(m_out);
    }

    QVariant field(const QString& dataset, const QString& fieldName) override
    {
        // By the name as written: no upper-case copy for every value read.
        IReportDataSource* ds = m_sourceBySpelling.value(dataset);
        // A failed lookup is not cached, so a source registered later is still found.
        if (!ds && (ds = m_r.m_sources.value(dataset.toUpper())))
            m_sourceBySpelling.insert(dataset, ds);
        if (!ds)
            throw ExpressionError(QStringLiteral("Datenquelle \"%1\" ist nicht zugeordnet").arg(dataset));
        // A frozen snapshot answers while a footer of that source is being emitted, or once the
        // source is at its end. A report summary after a data band therefore reads the band's last
        // record.
        auto frozen = m_frozen.constFind(ds);
        if (frozen != m_frozen.constEnd() && (m_frozenActive.contains(ds) || ds->eof())) {
            auto v = frozen->constFind(fieldName.toUpper());
            if (v == frozen->constEnd())
                throw ExpressionError(QStringLiteral("Feld \"%1\" fehlt in Datenquelle \"%2\"").arg(fieldName, dataset));
            return *v;
        }
        // Only the first read positions the source; later reads use whatever record it stands on.
        if (!m_opened.contains(ds)) {
            // A data set read outside a data band of its own stands on its first record.
            ds->first();
            m_opened.insert(ds);
        }
        if (!ds->hasField(fieldName))
            throw ExpressionError(QStringLiteral("Feld \"%1\" fehlt in Datenquelle \"%2\"").arg(fieldName, dataset));
        // Reached for a source that is empty or filtered to nothing and has no snapshot.
        if (ds->eof())
            throw ExpressionError(QStringLiteral("Datenquelle \"%1\" hat keinen aktuellen Datensatz").arg(dataset));
        return ds->value(fieldName);
    }

    // Lookup order: page built-ins, TOTALPAGES, LINE#, DATE, TIME, aggregates, report parameters
    // and variables, defined variables, then the value hook. A built-in name therefore hides a
    // parameter of the same name.
    QVariant variable(const QString& name) override
    {
        const QString key = name.toUpper();
        if (key == QLatin1String("PAGE#") || key == QLatin1String("PAGE")) {
            // A band that moved to a later page (kept together, or held with the next band)
            // names the page it landed on in the first pass.
            if (m_renderSeq >= 0)
                if (auto it = m_landed.constFind(m_renderSeq); it != m_landed.constEnd())
                    return *it;
            // Outside a band that has a landing page recorded, the page currently being filled is
            // used.
            return m_pageNo;
        }
        if (key == QLatin1String("TOTALPAGES"))
            return m_total;
        if (key == QLatin1String("LINE#"))
            return m_lines.empty() ? 0 : m_lines.back();
        if (key == QLatin1String("DATE"))
            return QDate::currentDate();
        if (key == QLatin1String("TIME"))
            return QTime::currentTime().toString(QStringLiteral("hh:mm:ss"));
        if (auto a = m_aggregates.find(key); a != m_aggregates.end())
            return aggregateValue(a->second);
        if (auto v = m_r.m_values.constFind(key); v != m_r.m_values.constEnd())
            return *v;
        if (auto d = m_varDefs.find(key); d != m_varDefs.end()) {
            // A defined variable without an expression gives its stored value. Otherwise its
            // expression is evaluated on every read, and the depth limit of 32 nested reads
            // reports self-reference.
            if (d->second.second.isEmpty())
                return d->second.first->value;
            if (++m_depth > 32)
                throw ExpressionError(QStringLiteral("Variable \"%1\" verweist auf sich selbst").arg(name));
            QVariant v = d->second.second.evaluate(*this);
            --m_depth;
            return v;
        }
        QVariant answer;
        // The hook receives the name as written, not upper-cased.
        if (m_r.m_valueHook && m_r.m_valueHook(name, answer))
            return answer;
        throw ExpressionError(QStringLiteral("unbekannte Variable \"%1\"").arg(name));
    }

private:
    [[noreturn]] void fail(const QString& object, const QString& detail) const
    {
        // Every layout error leaves as a ReportError naming the report and the object.
        throw ReportError::at(m_def.name, object, detail);
    }

    template<typename Fn>
    auto guarded(const QString& object, Fn&& fn) -> decltype(fn())
    {
        try {
            return fn();
        } catch (const ExpressionError& e) {
            fail(object, e.message());
        } catch (const ReportError&) {
            throw;
        } catch (const kv::Error& e) {
            fail(object, e.message());
        }
    }

    Expression compileExpr(const QString& text, const QString& object)
    {
        // Blank text gives an empty Expression, which callers treat as having no condition or no
        // field.
        if (text.trimmed().isEmpty())
            return {};
        Expression e = guarded(object, [&] { return Expression::parse(text); });
        // A TOTALPAGES reference in an expression cannot be filled in afterwards, so it always
        // forces two passes.
        for (const QString& n : e.names())
            if (n == QLatin1String("TOTALPAGES"))
                m_twoPass = true;
        return e;
    }

    void compileBand(const Band& band)
    {
        // Recursive: compiles this band's own conditions and objects, then its group headers and
        // footers, header, footer, child and detail bands.
        CompiledBand& cb = m_bands[&band];
        cb.visibleIf = compileExpr(band.visibleIf, band.name);
        cb.filter = compileExpr(band.filter, band.name);
        for (const Group& g : band.groups)
            cb.groups.push_back(compileExpr(g.condition, band.name));
        for (const ReportObject& o : band.objects) {
            // Errors for an unnamed object are reported under its band's name.
            const QString objName = o.name.isEmpty() ? band.name : o.name;
            CompiledObject& co = m_objects[&o];
            co.visibleIf = compileExpr(o.visibleIf, objName);
            if (o.kind == ObjectKind::Text || o.kind == ObjectKind::Barcode) {
                co.text = guarded(objName, [&] { return TextTemplate::parse(o.text); });
                const QString total = QStringLiteral("TOTALPAGES");
                if (co.text.uses(total)) {
                    // Page header and footer are placed where they stand: the page count
                    // can follow at the end without laying out every page twice.
                    co.totalLater = o.kind == ObjectKind::Text && !o.autoSize && !o.stretch
                                    && (band.kind == BandKind::PageHeader || band.kind == BandKind::PageFooter)
                                    && co.text.usesOnlyAlone(total);
                    // One deferred text is enough to keep the single-pass completion. Any
                    // TOTALPAGES use that cannot be deferred forces two passes.
                    m_totalLater = m_totalLater || co.totalLater;
                    m_twoPass = m_twoPass || !co.totalLater;
                }
                // Outside page header and footer a band can be laid out before it moves on.
                if ((co.text.uses(QStringLiteral("PAGE#")) || co.text.uses(QStringLiteral("PAGE")))
                    && band.kind != BandKind::PageHeader && band.kind != BandKind::PageFooter)
                    m_twoPass = true;
            } else if (o.kind == ObjectKind::Picture) {
                co.field = compileExpr(o.text, objName);
                if (!o.image.isEmpty()) {
                    // Decoded at compile time, so an unreadable embedded image fails the report
                    // even if the object is never shown.
                    co.inlineImage = QImage::fromData(o.image);
                    if (co.inlineImage.isNull())
                        fail(objName, QStringLiteral("eingebettetes Bild ist nicht lesbar"));
                }
            }
            cb.order.push_back(&o);
        }
        // Stable, so objects at the same y keep their definition order.
        std::stable_sort(cb.order.begin(), cb.order.end(),
                         [](const ReportObject* a, const ReportObject* b) { return a->rect.y() < b->rect.y(); });
        for (const Group& g : band.groups) {
            if (g.header) compileBand(*g.header);
            if (g.footer) compileBand(*g.footer);
        }
        for (const BandPtr& p : {band.header, band.footer, band.child})
            if (p) compileBand(*p);
        for (const BandPtr& d : band.details)
            compileBand(*d);
    }

    void compile()
    {
        for (const BandPtr& b : m_def.bands) {
            compileBand(*b);
            // Only the first page header and the first page footer among the top-level bands are
            // used.
            if (b->kind == BandKind::PageHeader && !m_pageHeader) m_pageHeader = b.get();
            if (b->kind == BandKind::PageFooter && !m_pageFooter) m_pageFooter = b.get();
        }
        for (const Variable& v : m_def.variables) {
            const QString key = v.name.toUpper();
            if (!v.aggregate.isEmpty()) {
                // The kind must match one of these names exactly, including case.
                static const QStringList kinds = {QStringLiteral("sum"), QStringLiteral("count"), QStringLiteral("min"),
                                                  QStringLiteral("max"), QStringLiteral("avg")};
                if (!kinds.contains(v.aggregate))
                    fail(v.name, QStringLiteral("unbekannte Zusammenfassung \"%1\"").arg(v.aggregate));
                if (!m_def.findBand(v.band))
                    fail(v.name, QStringLiteral("Datenband \"%1\" fehlt").arg(v.band));
                Aggregate a;
                a.var = &v;
                // A count needs no value, so its expression is not compiled.
                if (v.aggregate != QLatin1String("count"))
                    a.expr = compileExpr(v.expression, v.name);
                m_aggregates.emplace(key, std::move(a));
            } else {
                m_varDefs.emplace(key, std::make_pair(&v, compileExpr(v.expression, v.name)));
            }
        }
    }

    // An average of zero records is 0.0, and min or max stays null until a non-null value arrives.
    QVariant aggregateValue(const Aggregate& a) const
    {
        const QString& kind = a.var->aggregate;
        if (kind == QLatin1String("count")) return a.count;
        if (kind == QLatin1String("sum")) return a.sum;
        if (kind == QLatin1String("avg")) return a.count ? a.sum / double(a.count) : 0.0;
        return kind == QLatin1String("min") ? a.min : a.max;
    }

    // Feeds the current record to every aggregate whose band name matches, ignoring case. Every
    // record is counted, even when its value is null. For example, values 5, null and 3 give count
    // 3, sum 8 (null counts as 0), avg 8/3, min 3 and max 5.
    void accumulate(const Band& band)
    {
        for (auto& [key, a] : m_aggregates) {
            if (a.var->band.compare(band.name, Qt::CaseInsensitive) != 0)
                continue;
            ++a.count;
            if (a.expr.isEmpty())
                continue;
            // Named, not the structured binding: clang before 16 cannot capture those.
            const auto& expr = a.expr;
            const QVariant v = guarded(a.var->name, [&] { return expr.evaluate(*this); });
            if (a.var->aggregate == QLatin1String("sum") || a.var->aggregate == QLatin1String("avg"))
                a.sum += v.toDouble();
            if (v.isNull())
                continue;
            if (a.min.isNull() || v.toDouble() < a.min.toDouble()) a.min = v;
            if (a.max.isNull() || v.toDouble() > a.max.toDouble()) a.max = v;
        }
    }

    void resetAggregates(const QString& reset, const Band* band = nullptr)
    {
        // Reset kinds are compared case-sensitively. Group resets pass the band so that only that
        // band's aggregates restart.
        for (auto& [key, a] : m_aggregates)
            if (a.var->reset == reset && (!band || a.var->band.compare(band->name, Qt::CaseInsensitive) == 0))
                a.reset();
    }

    // --- rendering one band into items relative to its top-left corner ---

    int imageIndex(const QImage& image)
    {
        // A shared QImage keeps its cacheKey, so the same image drawn on many records is stored
        // once per pass.
        if (auto it = m_imageByKey.constFind(image.cacheKey()); it != m_imageByKey.constEnd())
            return *it;
        m_out.images.append(image);
        const int index = int(m_out.images.size()) - 1;
        m_imageByKey.insert(image.cacheKey(), index);
        return index;
    }

    int pictureFromValue(const QVariant& value, const QString& objName)
    {
        // A null value or empty bytes give -1, which means nothing is drawn. Byte arrays are
        // cached by content; any other value is read as a file path.
        if (value.isNull())
            return -1;
        if (value.typeId() == QMetaType::QByteArray) {
            const QByteArray bytes = value.toByteArray();
            if (bytes.isEmpty())
                return -1;
            if (auto it = m_imageByBytes.constFind(bytes); it != m_imageByBytes.constEnd())
                return *it;
            const QImage img = QImage::fromData(bytes);
            if (img.isNull())
                fail(objName, QStringLiteral("Bilddaten sind nicht lesbar"));
            const int index = imageIndex(img);
            m_imageByBytes.insert(bytes, index);
            return index;
        }
        return pictureFromFile(value.toString(), objName);
    }

    int pictureFromFile(const QString& path, const QString& objName)
    {
        // Each path is loaded once per pass; a path that cannot be read fails the report.
        if (path.isEmpty())
            return -1;
        if (auto it = m_imageByPath.constFind(path); it != m_imageByPath.constEnd())
            return *it;
        const QImage img(path);
        if (img.isNull())
            fail(objName, QStringLiteral("Bild \"%1\" nicht gefunden oder nicht lesbar").arg(path));
        const int index = imageIndex(img);
        m_imageByPath.insert(path, index);
        return index;
    }

    int symbolIndex(BarcodeKind kind, const QByteArray& data, bool showText)
    {
        QByteArray key = data;
        // The kind byte and the show-text flag are appended to the data, so the same data with
        // another kind or text setting gets its own symbol.
        key.append(char(kind)).append(showText ? '1' : '0');
        if (auto it = m_symbolByKey.constFind(key); it != m_symbolByKey.constEnd())
            return *it;
        m_out.symbols.push_back(EncodeBarcode(kind, data, showText));
        const int index = int(m_out.symbols.size()) - 1;
        m_symbolByKey.insert(key, index);
        return index;
    }

    bool renderObject(const Band& band, const ReportObject& o, PreparedItem& item, QStringList* totalPieces)
    {
        // Returns false when the object draws nothing. Hidden objects still reach the before-draw
        // hook when one is set, because the hook may show them.
        const CompiledObject& co = m_objects[&o];
        bool visible = o.visible;
        if (visible && !co.visibleIf.isEmpty())
            visible = IsTrue(co.visibleIf.evaluate(*this));
        if (!visible && !m_r.m_beforeDraw)
            return false;
        QString text;
        if (visible && co.totalLater && !m_twoPass) {
            *totalPieces = co.text.evaluateAround(*this, QStringLiteral("TOTALPAGES"), o.format);
            text = totalPieces->join(QString());
        } else if (visible && (o.kind == ObjectKind::Text || o.kind == ObjectKind::Barcode)) {
            text = co.text.evaluate(*this, o.format);
        }
        // Starts from the defined rectangle; the hook may move or resize it.
        QRectF rect = o.rect;
        QImage hookImage;
        if (m_r.m_beforeDraw) {
            DrawContext ctx{o, band.name, m_pageNo, std::move(text), rect, visible, {}};
            m_r.m_beforeDraw(ctx);
            if (!ctx.visible)
                return false;
            // Shown by the hook although hidden or conditional: its text was not evaluated yet.
            if (!visible && ctx.text.isEmpty() && (o.kind == ObjectKind::Text || o.kind == ObjectKind::Barcode))
                ctx.text = co.text.evaluate(*this, o.format);
            text = std::move(ctx.text);
            rect = ctx.rect;
            hookImage = std::move(ctx.image);
        }
        item.kind = o.kind;
        item.name = o.name;
        item.rect = rect;
        item.font = o.font;
        item.align = o.align;
        item.wordWrap = o.wordWrap;
        item.color = o.color;
        item.fill = o.fill;
        item.frame = o.frame;
        item.frameWidth = o.frameWidth;
        item.keepAspect = o.keepAspect;
        switch (o.kind) {
        case ObjectKind::Text:
            item.text = std::move(text);
            if (o.autoSize) {
                // autoSize takes the single-line size for both width and height, so the object may
                // also shrink.
                const QSizeF size = m_measure.lineSize(o.font, item.text);
                item.rect.setSize(size);
            } else if (o.stretch) {
                // stretch only grows the height to fit the wrapped text, never shrinks it.
                const double h = m_measure.wrappedHeight(o.font, item.text, item.rect.width(), o.align, o.wordWrap);
                if (h > item.rect.height())
                    item.rect.setHeight(h);
            }
            break;
        case ObjectKind::Picture:
            if (!hookImage.isNull())
                item.image = imageIndex(hookImage);
            else if (!co.inlineImage.isNull())
                item.image = imageIndex(co.inlineImage);
            else if (!co.field.isEmpty())
                item.image = pictureFromValue(co.field.evaluate(*this), o.name);
            else
                item.image = pictureFromFile(o.file, o.name);
            if (item.image < 0)
                return false; // empty picture field draws nothing
            break;
        case ObjectKind::Barcode:
            item.data = BarcodeBytes(text);
            // Text that yields no barcode bytes draws nothing.
            if (item.data.isEmpty())
                return false;
            item.symbol = symbolIndex(o.barcode, item.data, o.showText);
            break;
        case ObjectKind::Line:
        case ObjectKind::Rect:
            break;
        }
        return true;
    }

    // Returns false when the band's condition is false. Otherwise it fills out with its objects in
    // y order and pushes each object down below any stretched object above it.
    bool render(const Band& band, double width, BandOut& out)
    {
        Q_UNUSED(width);
        const CompiledBand& cb = m_bands[&band];
        if (!cb.visibleIf.isEmpty() && !guarded(band.name, [&] { return IsTrue(cb.visibleIf.evaluate(*this)); }))
            return false;
        out.height = band.height;
        // out.items may hold a recycled vector from emitBand; only its capacity is wanted.
        out.items.clear();
        out.items.reserve(cb.order.size());
        struct Growth { double bottom, left, right, delta; };
        std::vector<Growth> growths;
        for (const ReportObject* o : cb.order) {
            PreparedItem item;
            QStringList totalPieces;
            const QString& objName = o->name.isEmpty() ? band.name : o->name;
            if (!guarded(objName, [&] { return renderObject(band, *o, item, &totalPieces); }))
                continue;
            if (!totalPieces.isEmpty())
                out.totals.push_back({out.items.size(), 0, std::move(totalPieces), o->format});
            double shift = 0;
            // An object moves down by the largest growth of a stretched object whose original
            // bottom is at or above its top and that overlaps it horizontally. For example, A at y
            // 10, height 20, grows by 30; B at y 35 in the same columns moves to y 65.
            for (const Growth& g : growths)
                if (item.rect.top() >= g.bottom - kEps && item.rect.left() < g.right && item.rect.right() > g.left)
                    shift = std::max(shift, g.delta);
            item.rect.translate(0, shift);
            const double grown = item.rect.height() - o->rect.height();
            if (o->stretch && grown > kEps)
                growths.push_back({o->rect.bottom(), o->rect.left(), o->rect.right(), grown + shift});
            if (band.stretch)
                out.height = std::max(out.height, item.rect.bottom());
            out.items.push_back(std::move(item));
        }
        return true;
    }

    // --- placing band outputs on pages ---

    bool pageEmpty() const { return m_y <= m_contentStart + kEps; }

    // Records the current page for the band and for every band captured inside it, for PAGE
    // lookups in the next pass.
    void landed(const BandOut& out)
    {
        if (out.seq >= 0)
            m_landed[out.seq] = m_pageNo;
        for (int seq : out.inner)
            m_landed[seq] = m_pageNo;
    }

    void placeAt(BandOut& out, double x, double y)
    {
        landed(out);
        auto& items = m_out.pages.back().items;
        // Deferred texts are re-indexed from band positions to positions in the page's item list,
        // and they remember the page.
        for (TotalText& t : out.totals) {
            t.item += items.size();
            t.page = m_out.pageCount() - 1;
            m_totals.push_back(std::move(t));
        }
        for (PreparedItem& i : out.items) {
            // x is relative to the left margin; y is the page position of the band's top.
            i.rect.translate(m_def.page.left + x, y);
            items.push_back(std::move(i));
        }
    }

    void placeDirect(BandOut& out)
    {
        placeAt(out, 0, m_y);
        m_y += out.height;
    }

    void placeOne(BandOut& out)
    {
        // A band that does not fit starts a new page, unless the page holds no body band yet; in
        // that case the band would not fit on a fresh page either.
        if (m_y + out.height > m_bottom + kEps && !pageEmpty())
            newPage();
        // Still too tall after the break: the band is taller than the free area and is split.
        if (m_y + out.height > m_bottom + kEps)
            placeSplit(out);
        else
            placeDirect(out);
    }

    // A band taller than a page goes on over the next pages: an object that would cross the
    // page's bottom starts the next page, and the objects below it keep their distances.
    void placeSplit(BandOut& out)
    {
        landed(out);
        std::stable_sort(out.items.begin(), out.items.end(),
                         [](const PreparedItem& a, const PreparedItem& b) { return a.rect.top() < b.rect.top(); });
        double pageTop = m_y;     // where the band's part on this page starts
        double bandStart = 0;     // the band's y at that point
        for (PreparedItem& i : out.items) {
            // A break happens only for an item that crosses the bottom and starts below the
            // piece's start. An item taller than the whole area, placed first on a page, overflows
            // instead of looping.
            if (pageTop + (i.rect.top() - bandStart) + i.rect.height() > m_bottom + kEps && i.rect.top() > bandStart + kEps) {
                newPage();
                pageTop = m_y;
                bandStart = i.rect.top();
            }
            // For example, with content starting at 100 and an item at band y 750 after a break,
            // the item lands at 100 and the items below it keep their distance from it.
            i.rect.translate(m_def.page.left, pageTop - bandStart);
            m_out.pages.back().items.push_back(std::move(i));
        }
        out.items.clear();
        // The page position below the band's last piece: the rest of the band's height after
        // bandStart.
        m_y = pageTop + (out.height - bandStart);
    }

    void placeAll(std::vector<BandOut>& outs)
    {
        double total = 0;
        for (const BandOut& o : outs)
            total += o.height;
        // Bands kept together move to a fresh page only if they fit in a page's free area. A
        // taller block is placed band by band from where it is.
        if (m_y + total > m_bottom + kEps && !pageEmpty() && total <= m_bottom - m_contentStart + kEps)
            newPage();
        for (BandOut& o : outs)
            placeOne(o);
        outs.clear();
    }

    // A column cell being filled takes the bands of its record's details below each other.
    void capture(BandOut&& out)
    {
        // Each captured band goes below the cell's current content, and its render order is kept
        // so landed covers it.
        BandOut& cell = *m_capture.back();
        for (PreparedItem& i : out.items) {
            i.rect.translate(0, cell.height);
            cell.items.push_back(std::move(i));
        }
        if (out.seq >= 0)
            cell.inner.push_back(out.seq);
        cell.inner.insert(cell.inner.end(), out.inner.begin(), out.inner.end());
        cell.height += out.height;
    }

    void place(BandOut&& out)
    {
        // A band goes, in order of priority, into a column cell, into a keep-together block, after
        // held headers, or straight onto the page.
        if (!m_capture.empty()) {
            capture(std::move(out));
            return;
        }
        if (m_collect > 0) {
            m_buffer.push_back(std::move(out));
            return;
        }
        if (!m_pending.empty()) {
            m_pending.push_back(std::move(out));
            placeAll(m_pending);
            return;
        }
        placeOne(out);
    }

    void hold(BandOut&& out)
    {
        // Headers wait for the first band that follows them, so they never end a page alone.
        if (!m_capture.empty())
            capture(std::move(out));
        else if (m_collect > 0)
            m_buffer.push_back(std::move(out));
        else
            m_pending.push_back(std::move(out));
    }

    // Inside a column cell everything stays together already: the cell is placed as one.
    void beginCollect()
    {
        // Column cells already keep their content together, so collecting is skipped inside them.
        if (!m_capture.empty())
            return;
        // Nesting count; the outermost block adopts the held headers so they travel with it.
        if (m_collect++ == 0) {
            m_buffer = std::move(m_pending);
            m_pending.clear();
        }
    }

    void endCollect()
    {
        if (!m_capture.empty())
            return;
        // Only the outermost end places the whole block.
        if (--m_collect == 0)
            placeAll(m_buffer);
    }

    void emitBand(const Band& band, bool holdBack = false)
    {
        BandOut out;
        // After direct placement the items were moved out one by one, leaving a buffer with
        // capacity to reuse. A band that was moved away as a whole leaves none.
        out.items = std::move(m_spareItems); // the buffer of the last band placed directly
        out.seq = m_seq++;
        // Set during rendering only, so PAGE inside this band can use the page it landed on in the
        // counting pass.
        m_renderSeq = out.seq;
        const bool shown = render(band, m_def.page.printableWidth(), out);
        m_renderSeq = -1;
        if (shown) {
            if (holdBack) hold(std::move(out));
            else place(std::move(out));
        }
        if (out.items.capacity() > 0) {
            out.items.clear();
            m_spareItems = std::move(out.items);
        }
        // The child follows its band with the same hold setting, and also when its band is hidden.
        if (band.child)
            emitBand(*band.child, holdBack);
    }

    void newPage()
    {
        // The previous page gets its footer before the new page starts.
        if (!m_out.pages.empty())
            endPage();
        PreparedPage page;
        page.size = m_def.page.pageSize();
        // Pages of a list are alike: room for as many items as the last one held.
        if (!m_out.pages.empty())
            page.items.reserve(m_out.pages.back().items.size());
        m_out.pages.push_back(std::move(page));
        ++m_pageNo;
        m_y = m_def.page.top;
        const bool footerHere = m_pageFooter && (m_pageNo > 1 || m_pageFooter->printOnFirstPage);
        // Bands must end above the footer. For example, with a page height of 297, a bottom margin
        // of 10 and a footer of 15, content must end by 272.
        m_bottom = m_def.page.pageSize().height() - m_def.page.bottom - (footerHere ? m_pageFooter->height : 0);
        resetAggregates(QStringLiteral("page"));
        if (m_r.m_pageBegin) {
            PageContext ctx{m_pageNo, m_final};
            // The hook runs before the page header is rendered, so it can set values the header
            // reads.
            guarded(QString(), [&] { m_r.m_pageBegin(ctx); });
        }
        m_contentStart = m_y;
        if (m_pageHeader && (m_pageNo > 1 || m_pageHeader->printOnFirstPage))
            emitDirect(*m_pageHeader);
        // Headers registered for repeating follow the page header, in the order they were
        // registered.
        for (const Band* b : m_repeat)
            emitDirect(*b);
        // Content starts below all headers, so pageEmpty stays true until a body band is placed.
        m_contentStart = m_y;
    }

    // Places a band at the current y without a page check, a split or a render order; used for
    // page headers and repeated headers.
    void emitDirect(const Band& band)
    {
        BandOut out;
        if (render(band, m_def.page.printableWidth(), out))
            placeDirect(out);
        if (band.child)
            emitDirect(*band.child);
    }

    void endPage()
    {
        // The footer is drawn at the fixed bottom position, wherever content ended.
        if (!m_pageFooter || (m_pageNo == 1 && !m_pageFooter->printOnFirstPage))
            return;
        BandOut out;
        if (render(*m_pageFooter, m_def.page.printableWidth(), out))
            placeAt(out, 0, m_def.page.pageSize().height() - m_def.page.bottom - m_pageFooter->height);
    }

    // --- data bands ---

    void snapshot(IReportDataSource* ds, const QString& band)
    {
        // Copies every field of the current record under upper-cased names. It is called before
        // next(), so footers after a break still read the group's last record.
        QHash<QString, QVariant>& values = m_frozen[ds];
        values.clear();
        guarded(band, [&] {
            for (const QString& f : ds->fields())
                values.insert(f.toUpper(), ds->value(f));
        });
    }

    void skipFiltered(IReportDataSource* ds, const Band& band, const CompiledBand& cb)
    {
        guarded(band.name, [&] {
            // Moves past records failing the filter; without a filter nothing moves.
            while (!ds->eof() && !cb.filter.isEmpty() && !IsTrue(cb.filter.evaluate(*this)))
                ds->next();
        });
    }

    std::vector<QVariant> groupValues(const Band& band, const CompiledBand& cb)
    {
        std::vector<QVariant> vals;
        guarded(band.name, [&] {
            for (const Expression& e : cb.groups)
                vals.push_back(e.evaluate(*this));
        });
        return vals;
    }

    // Gives the first group level whose value changed, or a.size() if none did. For example, open
    // (A, 1) and new (A, 2) give 1, so only the inner group breaks.
    static std::size_t firstDifference(const std::vector<QVariant>& a, const std::vector<QVariant>& b)
    {
        for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
            if (!sameValue(a[i], b[i]))
                return i;
        return a.size();
    }

    void runData(const Band& band)
    {
        // Each data band restarts its source from the first record, so a detail band rereads its
        // source for every master record.
        IReportDataSource* ds = m_r.m_sources.value(band.dataset.toUpper());
        if (!ds)
            fail(band.name, QStringLiteral("Datenquelle \"%1\" ist nicht zugeordnet").arg(band.dataset));
        const CompiledBand& cb = m_bands[&band];
        guarded(band.name, [&] { ds->first(); });
        m_opened.insert(ds);
        skipFiltered(ds, band, cb);
        if (ds->eof())
            return;
        // Snapshots cost a copy of every field, so they are taken only when a footer or a summary
        // could read them.
        bool needSnapshot = band.footer || m_hasSummary;
        for (const Group& g : band.groups)
            needSnapshot = needSnapshot || g.footer;
        if (band.columns > 1) {
            runColumns(band, ds, cb, needSnapshot);
            return;
        }
        // Repeated headers added by this band are dropped when it ends, leaving those of outer
        // bands.
        const std::size_t repeatBase = m_repeat.size();
        // One line counter per nested data band; LINE# reads the innermost.
        m_lines.push_back(0);
        if (band.header)
            emitBand(*band.header, true);
        const std::size_t levels = band.groups.size();
        std::vector<QVariant> open;
        std::vector<QVariant> vals = groupValues(band, cb);
        bool first = true;
        while (!ds->eof()) {
            // The first record opens every group level; later records reopen only from the first
            // changed level down.
            const std::size_t start = first ? 0 : firstDifference(vals, open);
            for (std::size_t l = start; l < levels; ++l) {
                const Group& g = band.groups[l];
                resetAggregates(QStringLiteral("group"), &band);
                // Breaks are not made inside a keep-together block or a column cell. Held bands
                // are placed before the break so they stay ahead of it.
                if (g.newPage && !pageEmpty() && m_collect == 0 && m_capture.empty()) {
                    if (!m_pending.empty()) placeAll(m_pending);
                    newPage();
                }
                if (g.keepTogether)
                    beginCollect();
                if (g.header)
                    emitBand(*g.header, true);
            }
            open = vals;
            ++m_lines.back();
            // Requiring no held bands keeps the first record on the same page as its header.
            if (band.startNewPage && !pageEmpty() && m_collect == 0 && m_pending.empty() && m_capture.empty())
                newPage(); // every record on a page of its own (labels, one document per record)
            if (band.keepTogether)
                beginCollect();
            emitBand(band);
            // Counted once placed, so a page total belongs to the page the record landed on.
            accumulate(band);
            for (const BandPtr& d : band.details)
                runData(*d);
            if (band.keepTogether)
                endCollect();
            if (first && band.header && band.header->repeatHeader)
                m_repeat.insert(m_repeat.begin() + qsizetype(repeatBase), band.header.get());
            for (std::size_t l = start; l < levels; ++l)
                if (band.groups[l].header && band.groups[l].repeatHeader)
                    m_repeat.push_back(band.groups[l].header.get());
            first = false;
            if (needSnapshot)
                snapshot(ds, band.name);
            guarded(band.name, [&] { ds->next(); });
            skipFiltered(ds, band, cb);
            // At the end all groups close; otherwise vals is refreshed and compared with the open
            // values.
            const std::size_t close = ds->eof() ? 0 : firstDifference(vals = groupValues(band, cb), open);
            closeGroups(band, ds, close, repeatBase, true);
        }
        // The footer reads the last record from the snapshot even when the source was moved by
        // other reads.
        m_frozenActive.insert(ds);
        if (band.footer)
            emitBand(*band.footer);
        m_frozenActive.remove(ds);
        m_repeat.resize(repeatBase);
        m_lines.pop_back();
    }

    // The groups from level `close` on end (innermost first): their footers, with the data of
    // the group's last record.
    void closeGroups(const Band& band, IReportDataSource* ds, std::size_t close, std::size_t repeatBase, bool collected)
    {
        const std::size_t levels = band.groups.size();
        if (close >= levels)
            return;
        m_frozenActive.insert(ds);
        // Walks from the innermost level down to close.
        for (std::size_t l = levels; l-- > close;) {
            const Group& g = band.groups[l];
            // Removes the header this level registered for repeating, never going below the outer
            // band's entries.
            if (g.header && g.repeatHeader && m_repeat.size() > repeatBase)
                m_repeat.pop_back();
            if (g.footer)
                emitBand(*g.footer);
            // Only the non-column path opened keep-together blocks for groups, so only it closes
            // them.
            if (collected && g.keepTogether)
                endCollect();
        }
        m_frozenActive.remove(ds);
    }

    // Records side by side; a group header or footer ends the row and takes the full width.
    // With detail bands a record and its details fill one cell, below each other in the
    // column; the row of cells is as high as its highest cell.
    void runColumns(const Band& band, IReportDataSource* ds, const CompiledBand& cb, bool needSnapshot)
    {
        // For example, a printable width of 180, 3 columns and a gap of 6 give columns 56 wide at
        // x 0, 62 and 124.
        const double width = (m_def.page.printableWidth() - band.columnGap * (band.columns - 1)) / band.columns;
        const std::size_t repeatBase = m_repeat.size();
        m_lines.push_back(0);
        if (band.header)
            emitBand(*band.header, true);
        BandOut row;
        int col = 0;
        // Places a partly or fully filled row; with no cell filled, nothing is placed.
        auto flush = [&] {
            if (col == 0)
                return;
            place(std::move(row));
            row = BandOut();
            col = 0;
        };
        const std::size_t levels = band.groups.size();
        std::vector<QVariant> open;
        std::vector<QVariant> vals = groupValues(band, cb);
        bool first = true;
        while (!ds->eof()) {
            const std::size_t start = first ? 0 : firstDifference(vals, open);
            for (std::size_t l = start; l < levels; ++l) {
                const Group& g = band.groups[l];
                // A group header ends the current row, so it takes the full width.
                flush();
                resetAggregates(QStringLiteral("group"), &band);
                if (g.newPage && !pageEmpty() && m_collect == 0 && m_capture.empty()) {
                    if (!m_pending.empty()) placeAll(m_pending);
                    newPage();
                }
                if (g.header)
                    emitBand(*g.header, true);
                // Registered right away, unlike the non-column path, which waits until the first
                // record is placed.
                if (g.header && g.repeatHeader)
                    m_repeat.push_back(g.header.get());
            }
            open = vals;
            first = false;
            ++m_lines.back();
            BandOut cell;
            cell.seq = m_seq++;
            m_renderSeq = cell.seq;
            bool shown = render(band, width, cell);
            m_renderSeq = -1;
            accumulate(band);
            if (!band.details.empty()) {
                // A hidden record still collects its details; the cell counts as shown only if
                // something was captured.
                if (!shown) {
                    cell.items.clear();
                    cell.height = 0;
                }
                m_capture.push_back(&cell);
                for (const BandPtr& d : band.details)
                    runData(*d);
                m_capture.pop_back();
                shown = shown || !cell.items.empty() || cell.height > kEps;
            }
            if (shown) {
                row.inner.push_back(cell.seq);
                row.inner.insert(row.inner.end(), cell.inner.begin(), cell.inner.end());
                const double x = col * (width + band.columnGap);
                for (PreparedItem& i : cell.items) {
                    i.rect.translate(x, 0);
                    row.items.push_back(std::move(i));
                }
                row.height = std::max(row.height, cell.height);
                if (++col == band.columns)
                    flush();
            }
            if (needSnapshot)
                snapshot(ds, band.name);
            guarded(band.name, [&] { ds->next(); });
            skipFiltered(ds, band, cb);
            const std::size_t close = ds->eof() ? 0 : firstDifference(vals = groupValues(band, cb), open);
            // A group break ends the row before the footers are emitted at full width.
            if (close < band.groups.size())
                flush();
            closeGroups(band, ds, close, repeatBase, false);
        }
        flush();
        m_frozenActive.insert(ds);
        if (band.footer)
            emitBand(*band.footer);
        m_frozenActive.remove(ds);
        m_repeat.resize(repeatBase);
        m_lines.pop_back();
    }

    void pass()
    {
        // Clears all per-pass state except m_landed, which the final pass reads from the counting
        // pass.
        m_out = PreparedReport();
        m_out.name = m_def.name;
        m_out.title = m_def.title;
        m_out.page = m_def.page;
        m_imageByKey.clear();
        m_totals.clear();
        m_imageByBytes.clear();
        m_imageByPath.clear();
        m_symbolByKey.clear();
        m_frozen.clear();
        m_frozenActive.clear();
        m_opened.clear();
        m_repeat.clear();
        m_pending.clear();
        m_buffer.clear();
        m_capture.clear();
        m_lines.clear();
        m_collect = 0;
        m_pageNo = 0;
        m_seq = 0;
        for (auto& [key, a] : m_aggregates)
            a.reset();
        // A summary band may read a data band's last record, so data bands take snapshots whenever
        // one exists.
        m_hasSummary = std::any_of(m_def.bands.begin(), m_def.bands.end(),
                                   [](const BandPtr& b) { return b->kind == BandKind::ReportSummary; });
        if (m_r.m_beginDoc)
            guarded(QString(), [&] { m_r.m_beginDoc(); });
        newPage();
        // Top-level bands run in definition order. Page headers and footers come only from newPage
        // and endPage, and data bands iterate their sources.
        for (const BandPtr& b : m_def.bands) {
            switch (b->kind) {
            case BandKind::PageHeader:
            case BandKind::PageFooter:
                break;
            case BandKind::Data:
                runData(*b);
                break;
            default:
                if (b->startNewPage && !pageEmpty())
                    newPage();
                emitBand(*b);
                break;
            }
        }
        // Headers still held at the end are placed, then the last page gets its footer.
        if (!m_pending.empty())
            placeAll(m_pending);
        endPage();
    }

    Report& m_r;
    const ReportDefinition& m_def;
    TextMeasure m_measure;
    // Compiled state keyed by the addresses of definition objects.
    std::unordered_map<const Band*, CompiledBand> m_bands;
    std::unordered_map<const ReportObject*, CompiledObject> m_objects;
    std::unordered_map<QString, Aggregate> m_aggregates;
    std::unordered_map<QString, std::pair<const Variable*, Expression>> m_varDefs;
    const Band* m_pageHeader = nullptr;
    const Band* m_pageFooter = nullptr;
    // Set when some page number or count can only be known from a counting pass.
    bool m_twoPass = false;
    bool m_totalLater = false;      // some page header or footer text waits for the page count
    // False during the counting pass of a two-pass run.
    bool m_final = true;
    bool m_hasSummary = false;
    int m_total = 0;
    // Nesting depth of defined-variable evaluation.
    int m_depth = 0;

    PreparedReport m_out;
    QHash<qint64, int> m_imageByKey;
    QHash<QByteArray, int> m_imageByBytes;
    QHash<QString, int> m_imageByPath;
    QHash<QByteArray, int> m_symbolByKey;
    // Last record of each source, read in place of the live source while a footer is emitted or at
    // the end.
    QHash<IReportDataSource*, QHash<QString, QVariant>> m_frozen;
    QSet<IReportDataSource*> m_frozenActive;
    // Sources already positioned, so field does not rewind a source that a data band is walking.
    QSet<IReportDataSource*> m_opened;
    // Headers emitted again at the top of every new page.
    std::vector<const Band*> m_repeat;
    // m_pending holds headers waiting for the next band; m_buffer holds a keep-together block.
    std::vector<BandOut> m_pending, m_buffer;
    std::vector<BandOut*> m_capture;  // column cells being filled, innermost last
    std::vector<int> m_lines;
    // Depth of keep-together blocks; 0 means bands are placed as they come.
    int m_collect = 0;
    int m_pageNo = 0;
    int m_seq = 0;                  // bands rendered in this pass
    int m_renderSeq = -1;           // the band being rendered
    // Band render order to the 1-based page it was placed on; kept across passes.
    QHash<int, int> m_landed;
    // Source lookups cached by the name as written in expressions.
    QHash<QString, IReportDataSource*> m_sourceBySpelling;
    // Deferred page-count texts of this pass, completed in run.
    std::vector<TotalText> m_totals;
    std::vector<PreparedItem> m_spareItems;       // band render order -> page it was placed on
    // Current y, lowest y content may reach, and y below the page's headers.
    double m_y = 0, m_bottom = 0, m_contentStart = 0;
};

PreparedReport Report::prepare()
{
    // Each call compiles and lays out afresh; nothing is kept between calls.
    return Layout(*this).run();
}

} // namespace kv::report
