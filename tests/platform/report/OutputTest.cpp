// PDF (text and fonts read back with poppler), PNG, prepared-page files, composite jobs,
// CSV/XLSX export and the printer set-up.
#include "ReportTestSupport.h"

#include "platform/report/CompositeJob.h"
#include "platform/report/DataExport.h"
#include "platform/report/Definition.h"
#include "platform/report/ReportError.h"
#include "platform/report/Render.h"
#include "support/TempDir.h"

#include <QDataStream>
#include <QFile>
#include <QPrinter>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace kv::report;

TEST(ReportOutput, PdfHoldsTheTextWithEmbeddedFonts)
{
    kvtest::TempDir dir;
    Report report = reporttest::sampleDeliveryNote(40);
    const PreparedReport r = report.prepare();
    ASSERT_EQ(r.pageCount(), 3);
    const QString pdf = dir.file(QStringLiteral("ls.pdf"));
    // The PDF is written from the prepared report rather than re-run, so the page count checked
    // next must equal the three pages just asserted.
    ExportPdf(r, pdf, {QString(), QStringLiteral("Kordavent Demo Verpackungen GmbH")});
    EXPECT_EQ(reporttest::pdfPages(pdf), 3);
    const QString text = reporttest::pdfText(pdf);
    // The parts cover the first and last page, the continuation heading repeated on later pages,
    // and the closing text.
    for (const char* part : {"Lieferschein 260117", "Autoteile Süd GmbH", "Am Flugfeld 9", "Faltschachtel FEFCO 0201",
                             "12.000", "Seite 1 von 3", "Seite 3 von 3", "Lieferschein 260117 vom 09.02.2026 – Fortsetzung",
                             "Ware vollständig und in einwandfreiem Zustand erhalten"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(part))) << part;
    // Totals over all 40 positions: the nine demo lines (52 packages) four times, then 4+12+6+3.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("Anzahl Positionen:\\s+40\\b")).match(text).hasMatch()) << text.toStdString();
    // 40 positions are nine demo lines four times (36) plus four more, and the packages add up as
    // 52 × 4 = 208 plus 4 + 12 + 6 + 3 = 25, giving 233.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("Packstücke gesamt:\\s+233\\b")).match(text).hasMatch());
    const QString fonts = reporttest::pdfFonts(pdf);
    // The first two lines of the font listing are treated as headings and dropped, so each
    // remaining line describes one font used in the PDF.
    const QStringList lines = fonts.split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(2);
    ASSERT_FALSE(lines.isEmpty()) << fonts.toStdString();
    for (const QString& line : lines) {
        const QStringList cols = line.simplified().split(QLatin1Char(' '));
        // name type encoding emb sub uni object ID: "emb" is the fourth column from the end but two
        ASSERT_GE(cols.size(), 7);
        // Counting from the end gives ID, object, uni, sub, emb, so the emb flag sits at size − 5;
        // indexing from the front would shift whenever a name or type column holds spaces.
        EXPECT_EQ(cols[cols.size() - 5], QStringLiteral("yes")) << line.toStdString();
    }
}

TEST(ReportOutput, PreparedPagesRoundTripThroughFrpAndFrz)
{
    kvtest::TempDir dir;
    Report report = reporttest::sampleDeliveryNote(25);
    const PreparedReport r = report.prepare();
    // The upper-case name checks that the extension picks the format regardless of letter case.
    for (const char* name : {"bericht.frp", "bericht.frz", "BERICHT.FRZ"}) {
        const QString path = dir.file(QString::fromLatin1(name));
        r.save(path);
        const PreparedReport back = PreparedReport::load(path);
        EXPECT_EQ(back.name, r.name);
        EXPECT_EQ(back.title, r.title);
        ASSERT_EQ(back.pageCount(), r.pageCount());
        // Pages are compared as whole values, while images are only compared by count below; their
        // drawn effect is covered by the rendering comparison.
        EXPECT_EQ(back.pages, r.pages) << name;
        EXPECT_EQ(back.symbols, r.symbols);
        ASSERT_EQ(back.images.size(), r.images.size());
        // Drawn the same: the first page pixel by pixel.
        EXPECT_EQ(RenderPageImage(back, 0, 72), RenderPageImage(r, 0, 72)) << name;
    }
    // ".frz" is the stream compressed as a whole with zlib; ".frp" the stream itself.
    QFile frp(dir.file(QStringLiteral("bericht.frp"))), frz(dir.file(QStringLiteral("bericht.frz")));
    ASSERT_TRUE(frp.open(QIODevice::ReadOnly) && frz.open(QIODevice::ReadOnly));
    const QByteArray plain = frp.readAll(), packed = frz.readAll();
    // The plain file must be exactly the in-memory stream, and the packed file must unpack to
    // those same bytes and be smaller than them.
    EXPECT_EQ(plain, r.toBytes());
    EXPECT_EQ(ZlibUncompress(packed), plain);
    EXPECT_LT(packed.size(), plain.size());
}

TEST(ReportOutput, UnsupportedAndDamagedFilesAreRefused)
{
    kvtest::TempDir dir;
    Report report = reporttest::sampleDeliveryNote(2);
    const PreparedReport r = report.prepare();
    try {
        // A .doc extension is not one of the prepared-page formats, so save must throw before
        // writing; reaching ADD_FAILURE means it did not.
        r.save(dir.file(QStringLiteral("bericht.doc")));
        ADD_FAILURE();
    } catch (const ReportError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Dieser Dateityp wird nicht unterstützt.\n\nDie Datei wird nicht gespeichert!"));
    }
    try {
        // dir.write creates the file with the given content and returns its path; the .txt
        // extension alone is expected to cause the refusal.
        PreparedReport::load(dir.write(QStringLiteral("x.txt"), "abc"));
        ADD_FAILURE();
    } catch (const ReportError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Dieser Dateityp wird nicht unterstützt.\n\nDie Datei wird nicht geöffnet!"));
    }
    r.save(dir.file(QStringLiteral("ok.frz")));
    QFile f(dir.file(QStringLiteral("ok.frz")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Only the first 200 bytes of a valid compressed file are kept, so unpacking or parsing must
    // fail part way.
    const QByteArray cut = f.readAll().left(200);
    EXPECT_THROW(PreparedReport::load(dir.write(QStringLiteral("cut.frz"), cut)), ReportError);
    QByteArray stream = r.toBytes();
    stream.truncate(stream.size() / 2);
    // Halving the plain stream cuts it in the middle of its data, which load must detect rather
    // than return a partial report.
    EXPECT_THROW(PreparedReport::load(dir.write(QStringLiteral("cut.frp"), stream)), ReportError);
    // The extension is right but the content is not a stream written by save, so the format check
    // must come from the data, not the name.
    EXPECT_THROW(PreparedReport::load(dir.write(QStringLiteral("fremd.frp"), "FRP-fremdes Format")), ReportError);

    // A damaged element count inside the stream (the bar list of the first symbol) is refused
    // instead of allocating without bound.
    ASSERT_FALSE(r.symbols.empty());
    QByteArray damaged = r.toBytes();
    QByteArray barsCount;
    {
        QDataStream c(&barsCount, QIODevice::WriteOnly);
        // The count is encoded on its own, so its 4 bytes can be located and replaced after the
        // symbol head.
        c << quint32(r.symbols[0].bars.size());
    }
    QByteArray symbolHead;
    {
        QDataStream c(&symbolHead, QIODevice::WriteOnly);
        // The search below only finds its place if these bytes match what the stream writes for
        // the first symbol's kind and size, so both are encoded the same way here.
        c.setVersion(QDataStream::Qt_6_0);
        c << quint8(r.symbols[0].kind) << r.symbols[0].size;
    }
    // Searching head plus count pins the first symbol's bar count; a position above 0 confirms it
    // was found after the stream's leading data.
    const qsizetype at = damaged.indexOf(symbolHead + barsCount);
    ASSERT_GT(at, 0);
    // Exactly the 4 count bytes are overwritten, so the stream keeps its length and only the count
    // is wrong, which load must reject with a ReportError.
    damaged.replace(at + symbolHead.size(), 4, QByteArray("\x7f\xff\xff\xf0", 4));
    EXPECT_THROW(PreparedReport::load(dir.write(QStringLiteral("gross.frp"), damaged)), ReportError);
}

TEST(ReportOutput, CompositeJobPrintsThreeStreamsToTheirPrinters)
{
    kvtest::TempDir dir;
    // Builds a report with one data band of 20 mm rows on the given paper size, each row printing
    // the report name and its row number.
    auto simple = [](const QString& name, const char* size, int rows) {
        auto report = std::make_shared<Report>(reporttest::def(
            (QByteArray("<report name=\"") + name.toLatin1() + "\"><page size=\"" + size + "\"/>"
             "<data name=\"D\" dataset=\"d\" height=\"20\"><text name=\"T\" x=\"0\" y=\"0\" w=\"80\" h=\"6\">"
             + name.toLatin1() + " Zeile [d.\"nr\"]</text></data></report>").constData()));
        std::vector<QVariantList> data;
        for (int i = 1; i <= rows; ++i)
            data.push_back({i});
        report->addDataSource(QStringLiteral("d"), reporttest::rows({QStringLiteral("nr")}, data));
        return report;
    };
    CompositeJob job;
    // Each stream gets a paper-source name and an output file; the assertions further down expect
    // Unten, Oben and Manuell to map to the lower, upper and manual trays.
    job.addStream({QStringLiteral("A4"), {QString(), QStringLiteral("Unten"), 1, 0, 0, dir.file(QStringLiteral("a4.pdf"))}});
    job.addStream({QStringLiteral("WA"), {QString(), QStringLiteral("Oben"), 1, 0, 0, dir.file(QStringLiteral("wa.pdf"))}});
    job.addStream({QStringLiteral("PM"), {QString(), QStringLiteral("Manuell"), 1, 0, 0, dir.file(QStringLiteral("pm.pdf"))}});
    job.add(QStringLiteral("A4"), simple(QStringLiteral("Ladeliste"), "A4", 3));
    job.add(QStringLiteral("WA"), simple(QStringLiteral("Warenanhaenger"), "A5", 12));
    job.add(QStringLiteral("A4"), simple(QStringLiteral("Lieferschein"), "A4", 2));
    job.add(QStringLiteral("PM"), simple(QStringLiteral("Packmittel"), "100x150", 4));
    // A report for a stream that was never added is refused at once.
    EXPECT_THROW(job.add(QStringLiteral("XY"), simple(QStringLiteral("Fremd"), "A4", 1)), ReportError);
    QStringList progress;
    // The callback records the stream and the report's position in the order of add; returning
    // true lets preparation go on.
    job.setProgress([&](const QString& stream, int index, int) { progress << QStringLiteral("%1:%2").arg(stream).arg(index); return true; });
    ASSERT_TRUE(job.prepare());
    // Reports are prepared stream by stream in the order the streams were added, while the index
    // stays each report's overall add position, so A4 yields 0 and 2 before WA 1 and PM 3.
    EXPECT_EQ(progress, (QStringList{QStringLiteral("A4:0"), QStringLiteral("A4:2"), QStringLiteral("WA:1"), QStringLiteral("PM:3")}));
    EXPECT_EQ(job.prepared(QStringLiteral("A4"))->pageCount(), 2);  // two A4 reports, one page each
    // 12 rows of 20 mm are 240 mm, more than the 210 mm height of A5, so the rows spill onto a
    // second page.
    EXPECT_EQ(job.prepared(QStringLiteral("WA"))->pageCount(), 2);  // 12 rows of 20 mm on A5
    std::map<QString, int> sources;
    // print hands each stream's configured printer to the callback, which records the paper source
    // set on it.
    job.print([&](const JobStream& s, QPrinter& printer) { sources[s.name] = printer.paperSource(); });
    EXPECT_EQ(sources[QStringLiteral("A4")], QPrinter::Lower);
    EXPECT_EQ(sources[QStringLiteral("WA")], QPrinter::Upper);
    EXPECT_EQ(sources[QStringLiteral("PM")], QPrinter::Manual);
    EXPECT_EQ(reporttest::pdfPages(dir.file(QStringLiteral("a4.pdf"))), 2);
    const QString a4 = reporttest::pdfText(dir.file(QStringLiteral("a4.pdf")));
    // Both A4 reports land in one file, and no text from another stream may appear there.
    EXPECT_TRUE(a4.contains(QStringLiteral("Ladeliste Zeile 3")) && a4.contains(QStringLiteral("Lieferschein Zeile 2")));
    EXPECT_FALSE(a4.contains(QStringLiteral("Warenanhaenger")));
    EXPECT_TRUE(reporttest::pdfText(dir.file(QStringLiteral("wa.pdf"))).contains(QStringLiteral("Warenanhaenger Zeile 12")));
    const QString pmInfo = QString::fromUtf8(reporttest::run(QStringLiteral("pdfinfo"), {dir.file(QStringLiteral("pm.pdf"))}));
    // 100 x 150 mm label in points
    EXPECT_TRUE(QRegularExpression(QStringLiteral("Page size:\\s+283(\\.\\d+)? x 425(\\.\\d+)? pts")).match(pmInfo).hasMatch()) << pmInfo.toStdString();

    // A cancelled preparation ends the run without documents.
    CompositeJob cancelled;
    // This stream uses default settings, since preparation is cancelled before anything is
    // printed.
    cancelled.addStream({QStringLiteral("A4"), {}});
    cancelled.add(QStringLiteral("A4"), simple(QStringLiteral("Ladeliste"), "A4", 1));
    // Returning false at the first progress call cancels; prepare then reports false and leaves no
    // prepared document for the stream.
    cancelled.setProgress([](const QString&, int, int) { return false; });
    EXPECT_FALSE(cancelled.prepare());
    EXPECT_EQ(cancelled.prepared(QStringLiteral("A4")), nullptr);
}

// Appended reports of other paper sizes keep their size page by page in the PDF.
TEST(ReportOutput, PdfPagesKeepTheSizeOfTheirReport)
{
    kvtest::TempDir dir;
    auto pages = [](const char* size, int count) {
        // startNewPage puts each row on its own page, so the count of rows equals the count of
        // pages.
        Report report(reporttest::def((QByteArray("<report name=\"R\"><page size=\"") + size
                                       + "\"/><data name=\"D\" dataset=\"d\" height=\"20\" startNewPage=\"1\">"
                                         "<text name=\"T\" x=\"0\" y=\"0\" w=\"40\" h=\"6\">[d.\"nr\"]</text></data></report>").constData()));
        std::vector<QVariantList> data;
        for (int i = 1; i <= count; ++i)
            data.push_back({i});
        report.addDataSource(QStringLiteral("d"), reporttest::rows({QStringLiteral("nr")}, data));
        return report.prepare();
    };
    PreparedReport all = pages("A4", 1);
    // Appending keeps each page's own size, so the five pages are 1 A4, 2 A5, 1 A4 and 1 label.
    all.append(pages("A5", 2));
    all.append(pages("A4", 1));
    all.append(pages("100x150", 1));
    ASSERT_EQ(all.pageCount(), 5);
    const QString pdf = dir.file(QStringLiteral("gemischt.pdf"));
    ExportPdf(all, pdf);
    // Passing a first and last page makes pdfinfo print one size line per page instead of only the
    // first.
    const QString info = QString::fromUtf8(reporttest::run(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"),
                                                                                     QStringLiteral("-l"), QStringLiteral("5"), pdf}));
    // Points, as pdfinfo rounds them: A4, A5, A5, A4, 100 x 150 mm.
    const char* expected[] = {"595 x 842", "420 x 595", "420 x 595", "595 x 842", "283 x 425"};
    for (int p = 0; p < 5; ++p)
        EXPECT_TRUE(QRegularExpression(QStringLiteral("Page +%1 size: +%2 pts").arg(p + 1).arg(QLatin1String(expected[p]))).match(info).hasMatch())
            << "page " << p + 1 << "\n" << info.toStdString();
}

TEST(ReportOutput, PaperSourcesByName)
{
    // An empty name means automatic, a named tray maps to its source, a plain number passes
    // through as the source id, and an unknown name throws.
    EXPECT_EQ(PaperSourceId(QString()), QPrinter::Auto);
    EXPECT_EQ(PaperSourceId(QStringLiteral("Schacht 2")), QPrinter::Lower);
    EXPECT_EQ(PaperSourceId(QStringLiteral("4")), 4);
    EXPECT_THROW(PaperSourceId(QStringLiteral("Keller")), ReportError);
}

// Texts drawn after frames, lines and symbols (which set pens of their own) keep their colour.
TEST(ReportOutput, TextsKeepTheirColoursBetweenOtherObjects)
{
    PreparedReport r;
    r.name = QStringLiteral("Farben");
    PreparedPage page;
    page.size = QSizeF(100, 160);
    // Each added item is 90 × 15 mm at the given height, drawn in bold 36 pt, and gets a name from
    // the current item count; the lambda returns the new item's index.
    auto add = [&](ObjectKind kind, double y, QColor color, int frame = 0) {
        PreparedItem i;
        i.kind = kind;
        i.name = QStringLiteral("T%1").arg(page.items.size());
        i.rect = QRectF(5, y, 90, 15);
        i.text = kind == ObjectKind::Text ? QStringLiteral("MMMM") : QString();
        i.font.size = 36;
        i.font.bold = true;
        i.color = color;
        i.frame = frame;
        i.frameWidth = 1;
        page.items.push_back(i);
        return int(page.items.size()) - 1;
    };
    std::vector<std::pair<int, QColor>> texts;
    // The texts alternate with a framed text, a line and a rectangle, each setting its own pen, to
    // show no pen colour carries over to the next text.
    texts.push_back({add(ObjectKind::Text, 0, Qt::red), Qt::red});
    texts.push_back({add(ObjectKind::Text, 20, Qt::blue, FrameAll), Qt::blue});
    texts.push_back({add(ObjectKind::Text, 40, Qt::red), Qt::red});
    add(ObjectKind::Line, 60, Qt::green);
    texts.push_back({add(ObjectKind::Text, 80, Qt::red), Qt::red});
    add(ObjectKind::Rect, 100, Qt::blue);
    texts.push_back({add(ObjectKind::Text, 120, Qt::red), Qt::red});
    texts.push_back({add(ObjectKind::Text, 140, Qt::black), Qt::black});
    r.pages.push_back(page);
    const double dpi = 100;
    const QImage img = RenderPageImage(r, 0, dpi);
    for (const auto& [index, colour] : texts) {
        // Inside the glyphs (clear of the frame line), count pixels of each colour.
        const QRectF mm = page.items[std::size_t(index)].rect.adjusted(2, 2, -2, -2);
        // Millimetres become pixels as mm / 25.4 × dpi; the first text, shrunk to (7, 2, 86, 11)
        // mm, gives x 28, y 8, width 339 and height 43 px at 100 dpi.
        const QRect px(qRound(mm.x() / 25.4 * dpi), qRound(mm.y() / 25.4 * dpi), qRound(mm.width() / 25.4 * dpi),
                       qRound(mm.height() / 25.4 * dpi));
        int own = 0, other = 0;
        for (int y = px.top(); y <= px.bottom(); ++y)
            for (int x = px.left(); x <= px.right(); ++x) {
                const QColor c = img.pixelColor(x, y);
                // Only exact matches count as the text's own colour; anti-aliased edges fall into
                // neither count unless strongly coloured.
                if (c == colour)
                    ++own;
                else if (c.saturation() > 150 && c.value() > 100 && (colour.saturation() < 150 || qAbs(c.hue() - colour.hue()) > 30))
                    ++other; // a clear colour of another hue (edges are lighter shades of the own)
            }
        // More than 50 own pixels shows the glyphs were drawn at all, so zero foreign pixels is
        // not passed by an empty area.
        EXPECT_GT(own, 50) << "item " << index;
        EXPECT_EQ(other, 0) << "item " << index;
    }
}

TEST(ReportOutput, PngPerPage)
{
    kvtest::TempDir dir;
    Report report = reporttest::sampleDeliveryNote(40);
    // The page images are written from the base path at 50 dpi, one file per page, and the
    // returned list names them.
    const QStringList files = ExportPng(report.prepare(), dir.file(QStringLiteral("seite")), 50);
    ASSERT_EQ(files.size(), 3);
    const QImage first(files[0]);
    // The width checks the A4 page width: 210 / 25.4 × 50 ≈ 413.4, rounded to 413 px.
    EXPECT_EQ(first.width(), qRound(210 / 25.4 * 50));
}

TEST(ReportOutput, CsvAndXlsxOfTheData)
{
    kvtest::TempDir dir;
    auto data = reporttest::rows({QStringLiteral("nr"), QStringLiteral("text"), QStringLiteral("menge"), QStringLiteral("datum")},
                                 {{1, QStringLiteral("Schachtel; braun"), 1234.5, QDate(2026, 2, 9)},
                                  {2, QStringLiteral("Etikett \"rund\""), 12, QVariant()}});
    const QString csv = dir.file(QStringLiteral("daten.csv"));
    ExportCsv(*data, csv);
    QFile f(csv);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The CSV starts with a UTF-8 byte order mark, uses semicolons and CRLF, quotes fields holding
    // a semicolon or quote, doubles inner quotes, writes a decimal comma and dd.MM.yyyy dates, and
    // leaves a null value empty.
    EXPECT_EQ(f.readAll(), QByteArray("\xEF\xBB\xBFnr;text;menge;datum\r\n1;\"Schachtel; braun\";1234,5;09.02.2026\r\n"
                                      "2;\"Etikett \"\"rund\"\"\";12;\r\n"));
    const QString xlsx = dir.file(QStringLiteral("daten.xlsx"));
    ExportXlsx(*data, xlsx);
    auto member = [&](const char* name) {
        // The XLSX is a zip archive, so Python's zipfile prints the named member as text.
        return QString::fromUtf8(reporttest::run(QStringLiteral("python3"), {QStringLiteral("-c"),
            QStringLiteral("import sys, zipfile; sys.stdout.write(zipfile.ZipFile(sys.argv[1]).read(sys.argv[2]).decode())"),
            xlsx, QString::fromLatin1(name)}));
    };
    const QString sheet = member("xl/worksheets/sheet1.xml");
    const QString strings = member("xl/sharedStrings.xml");
    // In the sheet the number keeps a decimal point and stays a value, while text goes to the
    // shared strings.
    EXPECT_TRUE(sheet.contains(QStringLiteral("<v>1234.5</v>"))) << sheet.toStdString();
    EXPECT_TRUE(strings.contains(QStringLiteral("Schachtel; braun")));
}

// Files from outside stay within bounds: a small ".frz" that unpacks without end, and a
// definition whose bands nest deeper than any report needs, are refused with a message.
TEST(ReportOutput, InputsBeyondTheirBoundsAreRefused)
{
    const QByteArray zeros(3 * 1024 * 1024, '\0');
    // Three MiB of zeros pack far below 64 KiB, giving a small input that unpacks to a large size.
    const QByteArray packed = ZlibCompress(zeros);
    ASSERT_LT(packed.size(), 64 * 1024);
    // A limit equal to the unpacked size still succeeds, so the limit is inclusive of exact sizes.
    EXPECT_EQ(ZlibUncompress(packed, zeros.size()), zeros);
    try {
        // With a 1 MiB limit the same data must throw instead of growing the buffer.
        ZlibUncompress(packed, 1024 * 1024);
        ADD_FAILURE() << "a stream above the limit was unpacked";
    } catch (const ReportError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Die komprimierte Datei ist zu groß (über 1 MB entpackt)."));
    }

    // depth counts all band levels: the report title plus depth − 1 nested child bands, each with
    // height 1.
    auto nested = [](int depth) {
        QByteArray xml = "<report format=\"1\">";
        xml += "<reportTitle name=\"b0\" height=\"10\">";
        for (int i = 1; i < depth; ++i)
            xml += "<child name=\"b" + QByteArray::number(i) + "\" height=\"1\">";
        for (int i = 1; i < depth; ++i)
            xml += "</child>";
        xml += "</reportTitle></report>";
        return xml;
    };
    // Exactly 64 levels are accepted and 65 are refused, so the limit lies between them.
    EXPECT_NO_THROW(ReportDefinition::fromXml(nested(64), QStringLiteral("flach")));
    try {
        ReportDefinition::fromXml(nested(65), QStringLiteral("tief"));
        ADD_FAILURE() << "65 nested bands were read";
    } catch (const ReportError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("tiefer als 64 Ebenen"))) << e.message().toStdString();
    }
    // A depth far beyond the limit must also end in a ReportError rather than being read.
    EXPECT_THROW(ReportDefinition::fromXml(nested(100000), QStringLiteral("sehr tief")), ReportError);
}
