#pragma once
// A report's data as a table: every record of a data source with all its fields.
#include "platform/report/DataSource.h"

#include <QString>

namespace kv::report {

// CSV for German spreadsheet programs: ";" separated, values quoted when needed, decimal
// comma, dates "dd.mm.yyyy", UTF-8 with byte order mark. Throws ReportError.
void ExportCsv(IReportDataSource& source, const QString& path);
// XLSX through libxlsxwriter; numbers and dates stay typed.
void ExportXlsx(IReportDataSource& source, const QString& path, const QString& sheetName = QStringLiteral("Bericht"));

} // namespace kv::report

namespace kv::report {

struct PreparedReport;
// The text of prepared pages as a table: items of one line (same top) become the cells of
// one row, left to right. For ".csv" and ".xlsx" saves of a finished report.
void ExportPagesCsv(const PreparedReport& report, const QString& path);
void ExportPagesXlsx(const PreparedReport& report, const QString& path);

} // namespace kv::report
