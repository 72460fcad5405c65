#pragma once
// The report service the main window and business windows call: a stored report in the
// centre's dialog form, and the preview of pages a window prepared itself.
#include "data/services/ModuleServices.h"
#include "platform/report/Prepared.h"

#include <optional>

namespace kv::reports {

class ReportCalls final : public services::IReportCalls {
public:
    // Keys of `params` name parameter controls (name or owner path); values are written
    // into them as link values are.
    void CallKordaReport(const QString& reportId, const QVariantMap& params) override;
    void CustomPreview(const QString& title) override;
    void PreviewCentreAs(const QString& userName, int accountNr, const QString& vertreterFilter, int werksFilter) override;
    void SetCustomReport(report::PreparedReport pages) override { m_custom = std::move(pages); }

private:
    std::optional<report::PreparedReport> m_custom;
};

} // namespace kv::reports
