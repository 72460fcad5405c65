#pragma once
// Helpers of the report tests: definitions from inline XML, data sets from rows, reading
// PDFs back with poppler's tools and decoding barcodes from rendered pages.
#include "platform/report/DataSource.h"
#include "platform/report/Definition.h"
#include "platform/report/Engine.h"
#include "platform/report/Prepared.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <memory>
#include <vector>

namespace reporttest {

inline kv::report::ReportDefinition def(const char* xml)
{
    return kv::report::ReportDefinition::fromXml(QByteArray(xml), QStringLiteral("Test"));
}

inline std::unique_ptr<kv::report::UserDataSet> rows(QStringList fields, std::vector<QVariantList> data)
{
    return std::make_unique<kv::report::UserDataSet>(kv::report::UserDataSet::fromRows(std::move(fields), std::move(data)));
}

// Runs a program and returns its standard output; empty on failure.
QByteArray run(const QString& program, const QStringList& args);
QString pdfText(const QString& pdf);          // pdftotext -layout
QString pdfFonts(const QString& pdf);         // pdffonts
int pdfPages(const QString& pdf);             // pdfinfo "Pages:"

struct Decoded {
    QString format;                           // "DataMatrix", "Code128", "PDF417", "QRCode"
    QByteArray bytes;
};
// The barcode zxing reads in the page image around one prepared item (4 mm of quiet zone
// around it); an empty format when none is found.
Decoded decodeItem(const QImage& page, double dpi, const kv::report::PreparedItem& item);

// The delivery note sample with realistic demo rows (company layout, positions, DataMatrix).
kv::report::Report sampleDeliveryNote(int positions = 9);

} // namespace reporttest
