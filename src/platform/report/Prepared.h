#pragma once
// Prepared pages: everything a renderer needs, positions in mm on the page. Saved as our
// own binary stream (".frp") or that stream compressed with zlib (".frz").
#include "platform/report/Definition.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>
#include <QVector>

#include <vector>

namespace kv::report {

// An encoded barcode as module rectangles in symbol units (drawn scaled into the item).
struct BarcodeShape {
    BarcodeKind kind = BarcodeKind::Code128;
    QSizeF size;                    // symbol units
    QVector<QRectF> bars;
    QString text;                   // human readable line, if any
    QPointF textPos;                // centre x, baseline y
    double textSize = 0;            // in symbol units
    bool operator==(const BarcodeShape&) const = default;
};

struct PreparedItem {
    ObjectKind kind = ObjectKind::Text;
    QString name;
    QRectF rect;                    // mm on the page
    QString text;
    FontStyle font;
    int align = 0;
    bool wordWrap = false;
    QColor color = Qt::black;
    QColor fill;
    int frame = 0;
    double frameWidth = 0.2;
    int image = -1;                 // index into PreparedReport::images
    bool keepAspect = true;
    int symbol = -1;                // index into PreparedReport::symbols
    QByteArray data;                // barcode content bytes as encoded
    bool operator==(const PreparedItem&) const = default;
};

struct PreparedPage {
    QSizeF size;                    // mm
    std::vector<PreparedItem> items;
    bool operator==(const PreparedPage&) const = default;
};

struct PreparedReport {
    QString name;
    QString title;
    PageSetup page;
    QList<QImage> images;
    std::vector<BarcodeShape> symbols;
    std::vector<PreparedPage> pages;

    int pageCount() const { return int(pages.size()); }
    // Items of one page with this object name, in drawing order.
    std::vector<const PreparedItem*> find(int page, const QString& name) const;
    // Pages of another report appended (images and symbols re-indexed).
    void append(const PreparedReport& other);

    QByteArray toBytes() const;
    static PreparedReport fromBytes(const QByteArray& bytes); // throws ReportError
    // By extension: ".frp" plain stream, ".frz" the stream compressed as a whole with zlib.
    // Other extensions: ReportError "Dieser Dateityp wird nicht unterstützt. ...".
    void save(const QString& path) const;
    static PreparedReport load(const QString& path);

private:
    static PreparedReport readStream(const QByteArray& bytes);
};

QByteArray ZlibCompress(const QByteArray& data);
// Refuses (ReportError) a stream that unpacks to more than `maxSize` bytes.
QByteArray ZlibUncompress(const QByteArray& data, qsizetype maxSize = qsizetype(512) << 20); // throws ReportError

} // namespace kv::report
