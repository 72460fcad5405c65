// Writes the sample delivery note with its demo rows as PDF: report_sample OUT.pdf [positions]
#include "ReportTestSupport.h"

#include "platform/report/Render.h"
#include "base/Error.h"

#include <QApplication>

#include <cstdio>

// Builds the sample note, with 9 positions unless a count is given, and exports it as PDF. It
// exits with 2 when the file argument is missing and with 1 when report code throws kv::Error.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "Aufruf: report_sample DATEI.pdf [Positionen]\n");
        return 2;
    }
    try {
        // A non-numeric count makes atoi return 0, which gives a note without positions.
        kv::report::Report report = reporttest::sampleDeliveryNote(argc > 2 ? std::atoi(argv[2]) : 9);
        kv::report::ExportPdf(report.prepare(), QString::fromLocal8Bit(argv[1]),
                              {QString(), QStringLiteral("Kordavent Demo Verpackungen GmbH")});
    } catch (const kv::Error& e) {
        std::fprintf(stderr, "%s\n", e.message().toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
