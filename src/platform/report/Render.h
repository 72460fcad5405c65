#pragma once
// Drawing prepared pages: any QPainter (screen, image, PDF, printer), PDF files, PNG pages
// and printing with printer name and paper source.
#include "platform/report/Prepared.h"

#include <QImage>
#include <QString>

#include <functional>

class QPainter;
class QPrinter;

namespace kv::report {

// Paints one page with its top-left corner at the painter's origin. Uses the device's
// logical resolution, so fonts and mm come out at their true size.
void RenderPage(QPainter& painter, const PreparedReport& report, int page);
QImage RenderPageImage(const PreparedReport& report, int page, double dpi);

struct PdfOptions {
    QString title;                  // empty: the report title
    QString author;                 // the company's name; written as creator
    int resolution = 1200;
};
// Throws ReportError when the file cannot be written.
void ExportPdf(const PreparedReport& report, const QString& path, const PdfOptions& options = {});
// One PNG per page: base + "_1.png", "_2.png", ...; returns the file names.
QStringList ExportPng(const PreparedReport& report, const QString& basePath, double dpi = 150);

struct PrintOptions {
    QString printerName;            // empty: the report's printer, else the default printer
    QString paperSource;            // empty: the report's paper source
    int copies = 1;
    int fromPage = 0, toPage = 0;   // 1-based, 0: all
    QString outputFile;             // print into this PDF file instead (no spooler)
};
// Maps our paper source names ("Auto", "Oben", "Unten", "Manuell", "Schacht N", a number).
int PaperSourceId(const QString& name); // QPrinter::PaperSource value
// Sets up the printer for the report (name, paper source, size) without printing.
void SetupPrinter(QPrinter& printer, const PreparedReport& report, const PrintOptions& options);
// Prints on a printer already set up; throws ReportError when the printer cannot start.
void PrintReport(const PreparedReport& report, QPrinter& printer, const PrintOptions& options = {});
// Shows the print dialog first (parent may be null); false when the user cancels.
bool PrintWithDialog(const PreparedReport& report, const PrintOptions& options, QWidget* parent = nullptr);

} // namespace kv::report
