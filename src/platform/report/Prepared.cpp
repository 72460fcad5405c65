/*
 * Converts a prepared report to a versioned QDataStream and back, optionally zlib-compressed as a
 * whole for ".frz" files. toBytes writes a header (magic, version, name, title, page setup), then
 * the images as PNG, then the barcode shapes, then the pages with their items. readStream reads in
 * the same order and must stay in step with it field by field. fromBytes and load turn allocation
 * failures caused by damaged counts into ReportError. save and load choose the plain or compressed
 * form from the file extension.
 */
#include "platform/report/Prepared.h"

#include "platform/report/ReportError.h"

#include <QBuffer>
#include <QDataStream>
#include <QFile>
#include <QFileInfo>

#include <new>

#include <zlib.h>

namespace kv::report {

namespace {

constexpr quint32 kMagic = 0x4B565250; // "KVRP"
// readStream accepts versions from 1 up to this value and refuses any other as a foreign file.
constexpr quint16 kStreamVersion = 1;

QDataStream& operator<<(QDataStream& s, const FontStyle& f)
{
    return s << f.family << f.size << f.bold << f.italic << f.underline;
}
QDataStream& operator>>(QDataStream& s, FontStyle& f)
{
    return s >> f.family >> f.size >> f.bold >> f.italic >> f.underline;
}

// Field order must match readItem exactly. Enum and flag fields are written as fixed-width
// integers and cast back on reading.
void writeItem(QDataStream& s, const PreparedItem& i)
{
    s << quint8(i.kind) << i.name << i.rect << i.text << i.font << qint32(i.align) << i.wordWrap << i.color
      << i.fill << qint32(i.frame) << i.frameWidth << qint32(i.image) << i.keepAspect << qint32(i.symbol) << i.data;
}

// The enum and flag fields are read into fixed-width temporaries first, because the stream
// operators cannot fill the typed members directly.
void readItem(QDataStream& s, PreparedItem& i)
{
    quint8 kind;
    qint32 align, frame, image, symbol;
    s >> kind >> i.name >> i.rect >> i.text >> i.font >> align >> i.wordWrap >> i.color >> i.fill >> frame
      >> i.frameWidth >> image >> i.keepAspect >> symbol >> i.data;
    i.kind = ObjectKind(kind);
    i.align = align;
    i.frame = frame;
    i.image = image;
    i.symbol = symbol;
}

[[noreturn]] void unsupported(bool saving)
{
    throw ReportError(saving ? QStringLiteral("Dieser Dateityp wird nicht unterstützt.\n\nDie Datei wird nicht gespeichert!")
                             : QStringLiteral("Dieser Dateityp wird nicht unterstützt.\n\nDie Datei wird nicht geöffnet!"));
}

} // namespace

// A page outside the valid range gives an empty list. Names compare case-insensitively. The
// returned pointers point into pages and are valid only while pages is unchanged.
std::vector<const PreparedItem*> PreparedReport::find(int page, const QString& name) const
{
    std::vector<const PreparedItem*> out;
    if (page < 0 || page >= pageCount())
        return out;
    for (const PreparedItem& i : pages[std::size_t(page)].items)
        if (i.name.compare(name, Qt::CaseInsensitive) == 0)
            out.push_back(&i);
    return out;
}

void PreparedReport::append(const PreparedReport& other)
{
    // The bases are taken before appending. Example: if this report already holds 3 images, an
    // item with image 2 from the other report becomes image 5. An index of -1 (none) stays -1.
    const int imageBase = int(images.size());
    const int symbolBase = int(symbols.size());
    images += other.images;
    symbols.insert(symbols.end(), other.symbols.begin(), other.symbols.end());
    // page is a copy, so re-indexing never changes the other report's items.
    for (PreparedPage page : other.pages) {
        for (PreparedItem& i : page.items) {
            if (i.image >= 0) i.image += imageBase;
            if (i.symbol >= 0) i.symbol += symbolBase;
        }
        pages.push_back(std::move(page));
    }
    // Only the first report that brings a name sets name, title and page setup; later appends keep
    // them.
    if (name.isEmpty()) {
        name = other.name;
        title = other.title;
        page = other.page;
    }
}

QByteArray PreparedReport::toBytes() const
{
    QByteArray out;
    QDataStream s(&out, QIODevice::WriteOnly);
    // The stream version is fixed, and readStream sets the same one, so bytes written by one Qt
    // release read back identically in another.
    s.setVersion(QDataStream::Qt_6_0);
    s << kMagic << kStreamVersion << name << title;
    s << page.size << page.landscape << page.left << page.top << page.right << page.bottom << page.printer << page.paperSource;
    s << qint32(images.size());
    // Each image is stored as a PNG byte array, preceded by the image count, and decoded again
    // with QImage::fromData on load.
    for (const QImage& img : images) {
        QByteArray png;
        QBuffer buf(&png);
        buf.open(QIODevice::WriteOnly);
        img.save(&buf, "PNG");
        s << png;
    }
    s << qint32(symbols.size());
    for (const BarcodeShape& b : symbols)
        s << quint8(b.kind) << b.size << b.bars << b.text << b.textPos << b.textSize;
    s << qint32(pages.size());
    for (const PreparedPage& p : pages) {
        s << p.size << qint32(p.items.size());
        for (const PreparedItem& i : p.items)
            writeItem(s, i);
    }
    return out;
}

PreparedReport PreparedReport::fromBytes(const QByteArray& bytes)
{
    try {
        return readStream(bytes);
    } catch (const std::bad_alloc&) {
        // A damaged count inside a list must not end the program.
        throw ReportError(QStringLiteral("Der vorbereitete Bericht ist beschädigt."));
    }
}

PreparedReport PreparedReport::readStream(const QByteArray& bytes)
{
    QDataStream s(bytes);
    s.setVersion(QDataStream::Qt_6_0);
    quint32 magic = 0;
    quint16 version = 0;
    s >> magic >> version;
    // magic and version start at 0, so a stream too short to hold the header also fails this test.
    if (magic != kMagic || version == 0 || version > kStreamVersion)
        throw ReportError(QStringLiteral("Die Datei enthält keinen vorbereiteten Bericht dieses Programms."));
    PreparedReport r;
    s >> r.name >> r.title;
    s >> r.page.size >> r.page.landscape >> r.page.left >> r.page.top >> r.page.right >> r.page.bottom >> r.page.printer
      >> r.page.paperSource;
    qint32 count = 0;
    // Rejects a stream that has already failed, a negative count, or a count larger than the whole
    // byte size. Each entry needs at least one byte, so such a count cannot be real. Example: a
    // 1000-byte stream announcing 5000 images is refused before the loop starts.
    auto checkCount = [&](qint32 n) {
        if (s.status() != QDataStream::Ok || n < 0 || n > bytes.size())
            throw ReportError(QStringLiteral("Der vorbereitete Bericht \"%1\" ist beschädigt.").arg(r.name));
    };
    s >> count;
    checkCount(count);
    // A PNG that does not decode gives a null image rather than an error. Render skips the aspect
    // fit for a null image.
    for (qint32 i = 0; i < count; ++i) {
        QByteArray png;
        s >> png;
        r.images.append(QImage::fromData(png, "PNG"));
    }
    s >> count;
    checkCount(count);
    for (qint32 i = 0; i < count; ++i) {
        BarcodeShape b;
        quint8 kind;
        // The bars by hand: Qt's list operator reserves the announced count before reading.
        quint32 bars = 0;
        s >> kind >> b.size >> bars;
        // Stops as soon as the stream fails, so a false bar count ends at the end of the data
        // instead of spinning up to four billion times. The failed status is caught by the next
        // checkCount.
        for (quint32 n = 0; n < bars && s.status() == QDataStream::Ok; ++n) {
            QRectF bar;
            s >> bar;
            b.bars << bar;
        }
        s >> b.text >> b.textPos >> b.textSize;
        b.kind = BarcodeKind(kind);
        r.symbols.push_back(std::move(b));
    }
    s >> count;
    checkCount(count);
    for (qint32 p = 0; p < count; ++p) {
        PreparedPage page;
        qint32 items = 0;
        s >> page.size >> items;
        checkCount(items);
        // Items are taken as they are read: the memory follows the data in the file, not the
        // count it announces.
        for (qint32 n = 0; n < items; ++n) {
            PreparedItem i;
            readItem(s, i);
            // A failed read, or an image or symbol index at or above the lists read so far, goes
            // through checkCount(-1), which always throws.
            if (s.status() != QDataStream::Ok || i.image >= int(r.images.size()) || i.symbol >= int(r.symbols.size()))
                checkCount(-1);
            page.items.push_back(std::move(i));
        }
        r.pages.push_back(std::move(page));
    }
    // Only the stream status is tested here, as a last check before the report is returned.
    checkCount(0);
    return r;
}

void PreparedReport::save(const QString& path) const
{
    // The extension is checked before any file is opened, so an unsupported name creates no file.
    const QString ext = QFileInfo(path).suffix().toLower();
    if (ext != QLatin1String("frp") && ext != QLatin1String("frz"))
        unsupported(true);
    const QByteArray stream = toBytes();
    QFile f(path);
    // ".frz" holds only the compressed stream with no size header; ZlibUncompress is written for
    // exactly that form.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || f.write(ext == QLatin1String("frz") ? ZlibCompress(stream) : stream) < 0)
        throw ReportError(QStringLiteral("Die Datei \"%1\" kann nicht geschrieben werden: %2").arg(path, f.errorString()));
}

PreparedReport PreparedReport::load(const QString& path)
{
    const QString ext = QFileInfo(path).suffix().toLower();
    if (ext != QLatin1String("frp") && ext != QLatin1String("frz"))
        unsupported(false);
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw ReportError(QStringLiteral("Die Datei \"%1\" kann nicht gelesen werden: %2").arg(path, f.errorString()));
    const QByteArray content = f.readAll();
    // A plain ".frp" is parsed directly. The compressed path needs its own bad_alloc handler,
    // because the unpacking buffer can grow before fromBytes runs.
    if (ext != QLatin1String("frz"))
        return fromBytes(content);
    try {
        return fromBytes(ZlibUncompress(content));
    } catch (const std::bad_alloc&) {
        throw ReportError(QStringLiteral("Die Datei \"%1\" ist zu groß oder beschädigt.").arg(path));
    }
}

QByteArray ZlibCompress(const QByteArray& data)
{
    // compressBound gives the largest possible output for this input, so compress2 has enough
    // room. size is then updated to the real length, and the buffer is cut to it.
    uLongf size = compressBound(uLong(data.size()));
    QByteArray out(qsizetype(size), Qt::Uninitialized);
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.constData()),
                  uLong(data.size()), Z_DEFAULT_COMPRESSION) != Z_OK)
        throw ReportError(QStringLiteral("Komprimieren fehlgeschlagen."));
    out.resize(qsizetype(size));
    return out;
}

QByteArray ZlibUncompress(const QByteArray& data, qsizetype maxSize)
{
    // The file holds only the zlib stream, without the original size: inflate in chunks.
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        throw ReportError(QStringLiteral("Dekomprimieren fehlgeschlagen."));
    // zlib's input pointer is not const, but inflate only reads through it.
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    z.avail_in = uInt(data.size());
    QByteArray out;
    char chunk[64 * 1024];
    int rc = Z_OK;
    // The loop continues while inflate reports progress (Z_OK). Z_STREAM_END ends it normally; any
    // error code ends it and is reported below.
    while (rc == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(chunk);
        z.avail_out = sizeof chunk;
        rc = inflate(&z, Z_NO_FLUSH);
        out.append(chunk, qsizetype(sizeof chunk - z.avail_out));
        // Input is used up but the stream has not ended: the data is truncated. rc stays
        // Z_BUF_ERROR and is reported as damaged below.
        if (rc == Z_BUF_ERROR && z.avail_in == 0)
            break;
        // A small file that unpacks without end is not a saved report.
        if (out.size() > maxSize) {
            inflateEnd(&z);
            // The limit is checked after each chunk, so out may exceed it by up to 64 KiB before
            // the throw. With the default of 512 << 20 bytes, the message names 512 MB.
            throw ReportError(QStringLiteral("Die komprimierte Datei ist zu groß (über %1 MB entpackt).")
                                  .arg(maxSize / (1024 * 1024)));
        }
    }
    // Frees zlib's state on both the normal and the damaged path.
    inflateEnd(&z);
    if (rc != Z_STREAM_END)
        throw ReportError(QStringLiteral("Die komprimierte Datei ist beschädigt (zlib %1).").arg(rc));
    return out;
}

} // namespace kv::report
