#pragma once
// Definitions kept in the database: goods-tag and label layouts in t_wa_report.report and
// report-centre reports in t_lms_report.dfm. Values are always bound parameters.
#include "platform/report/Definition.h"
#include "platform/report/ReportForm.h"

namespace kv::fb { class Transaction; }

namespace kv::report {

// Throws ReportError when the row does not exist or holds no readable definition.
ReportDefinition LoadWaReport(kv::fb::Transaction& transaction, int nr);
// Inserts (nr <= 0, key from the generator) or updates the layout; returns its nr.
int SaveWaReport(kv::fb::Transaction& transaction, const ReportDefinition& definition, const QString& formTyp, int nr = 0);

// The stored parameter window (or bare definition) of a report-centre report; its engine
// definition for LoadLmsReport (ReportError when it has none).
ReportForm LoadLmsReportForm(kv::fb::Transaction& transaction, int nr);
ReportDefinition LoadLmsReport(kv::fb::Transaction& transaction, int nr);
void SaveLmsReport(kv::fb::Transaction& transaction, int nr, const ReportDefinition& definition);

} // namespace kv::report
