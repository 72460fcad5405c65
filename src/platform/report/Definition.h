#pragma once
// Report definitions: pages, bands and objects, read from and written to our XML format
// (root element <report format="1">). The same text is stored in files and database blobs.
#include <QByteArray>
#include <QColor>
#include <QList>
#include <QMap>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace kv::report {

constexpr int kDefinitionFormat = 1;

struct PageSetup {
    QSizeF size{210, 297};          // mm, portrait measures
    bool landscape = false;
    double left = 20, top = 15, right = 15, bottom = 15; // margins in mm
    QString printer;                // empty: default printer
    QString paperSource;            // "Auto", "Oben", "Unten", "Manuell" or a bin number
    QSizeF pageSize() const { return landscape ? QSizeF(size.height(), size.width()) : size; }
    double printableWidth() const { return pageSize().width() - left - right; }
    // Named formats: A3, A4, A5, A6, Letter and label sizes like "100x150" (mm).
    static bool sizeByName(const QString& name, QSizeF& size);
};

enum class ObjectKind { Text, Picture, Barcode, Line, Rect };
enum class BarcodeKind { Code128, DataMatrix, PDF417, QRCode };

enum FrameSide { FrameLeft = 1, FrameTop = 2, FrameRight = 4, FrameBottom = 8, FrameAll = 15 };

struct FontStyle {
    QString family = QStringLiteral("DejaVu Sans");
    double size = 10;               // points
    bool bold = false, italic = false, underline = false;
    bool operator==(const FontStyle&) const = default;
};

struct ReportObject {
    ObjectKind kind = ObjectKind::Text;
    QString name;
    QRectF rect;                    // mm, relative to the band
    QString text;                   // text with [expressions]; barcode content; picture expression
    FontStyle font;
    int align = 0;                  // Qt::Alignment flags
    bool wordWrap = false;
    bool stretch = false;           // grows downwards with its text
    bool autoSize = false;          // takes the size of its one-line text
    QString format;                 // display mask for numbers and dates in expressions
    QColor color = Qt::black;
    QColor fill;                    // invalid: transparent
    int frame = 0;                  // FrameSide bits
    double frameWidth = 0.2;        // mm
    bool visible = true;
    QString visibleIf;              // expression; object drawn only when true
    // Pictures: one of these sources, in this order: hook, inline image, field expression, file, resource.
    QByteArray image;               // encoded image (PNG/JPEG) kept in the definition
    QString file;
    bool keepAspect = true;
    // Barcodes
    BarcodeKind barcode = BarcodeKind::Code128;
    bool showText = false;
};

enum class BandKind {
    ReportTitle, ReportSummary, PageHeader, PageFooter, Data, DataHeader, DataFooter,
    GroupHeader, GroupFooter, Child,
};

struct Band;
using BandPtr = std::shared_ptr<Band>;

struct Group {
    QString condition;              // expression; a new group starts when its value changes
    BandPtr header, footer;
    bool repeatHeader = true;       // on every new page while the group runs
    bool keepTogether = false;      // whole group on one page when it fits
    bool newPage = false;           // each group starts on a new page
};

struct Band {
    BandKind kind = BandKind::Data;
    QString name;
    double height = 10;             // mm, least height
    bool stretch = false;           // grows with stretching objects
    bool keepTogether = false;      // band with its details and child on one page when they fit
    bool printOnFirstPage = true;   // page header/footer
    bool repeatHeader = false;      // data header on every page
    bool startNewPage = false;
    QString visibleIf;
    std::vector<ReportObject> objects;
    BandPtr child;                  // printed right after this band
    // Data bands
    QString dataset;
    QString filter;                 // records for which this is false are skipped (master-detail)
    int columns = 1;
    double columnGap = 0;
    std::vector<Group> groups;      // outermost first
    BandPtr header, footer;         // data header/footer
    std::vector<BandPtr> details;   // nested data bands, printed per record
};

struct Variable {
    QString name;
    QString expression;             // evaluated on use; empty: value set by code or parameter
    QString aggregate;              // "sum", "count", "min", "max", "avg" over the printed records of band
    QString band;                   // data band whose records feed the aggregate
    QString reset;                  // "report" (default), "page" or "group"
    QString value;                  // start value for plain variables
};

struct ReportDefinition {
    QString name;                   // "LL", "FB4922", ... used in messages
    QString title;
    int version = 1;                // of this definition (our own counter)
    PageSetup page;
    QStringList parameters;         // declared parameter names (values come from the caller)
    std::vector<Variable> variables;
    std::vector<BandPtr> bands;     // title, page header/footer, data bands, summary in order

    const ReportObject* findObject(const QString& name) const;
    ReportObject* findObject(const QString& name);
    const Band* findBand(const QString& name) const;

    // Throws ReportError naming the report and element on malformed input.
    static ReportDefinition fromXml(const QByteArray& xml, const QString& nameForErrors = {});
    // A copy with bands of its own (a plain copy shares them): what a run changes stays in
    // the run.
    ReportDefinition clone() const;
    static ReportDefinition fromFile(const QString& path);
    QByteArray toXml() const;
    void saveFile(const QString& path) const;
};

QString barcodeKindName(BarcodeKind kind);
bool barcodeKindFromName(const QString& name, BarcodeKind& kind);

} // namespace kv::report
