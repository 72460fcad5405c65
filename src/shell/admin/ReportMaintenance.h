#pragma once
// Report maintenance of the administration's reports page: the report centre's parameter
// windows (or bare engine definitions) are loaded from and saved to files and kept in
// t_lms_report.dfm. No widgets; questions go through kv::Prompts().
#include "core/helpers/Alerts.h"

#include <QDateTime>
#include <QString>

namespace kv { class Dataset; }
namespace kv::fb { class Transaction; }

namespace kv::admin {

// File choice filter of "Lade neuen Bericht" and "Speichern".
QString ReportFileFilter();

class TReportMaintenance {
public:
    explicit TReportMaintenance(kv::fb::Transaction& transaction) : m_tx(transaction), m_prompts(AlertForm()) {}

    // "Lade neuen Bericht": reads and checks the parameter window, then stores it with the file
    // name, the file time and the flags wf/vf (from RO's plant selector and representative
    // filter edit), and marks the report for transfer. An
    // unreadable or broken file reports and leaves the report unchanged.
    bool LoadDefinition(int reportNr, const QString& path);
    // "Update alle Berichte": asks "Nur aktualisierte Reports berücksichtigen?" (yes: only
    // files newer than the stored time, no: every existing file, cancel: nothing).
    // Returns the number of reports reloaded.
    int UpdateAll();
    // "Speichern": writes the stored definition to `path`. False when it holds none.
    bool SaveDefinition(int reportNr, const QString& path);
    // The stored file name of a report (start of the file choice).
    QString StoredFileName(int reportNr);

    // The admin-mode rule for a posted report edit: without an explicit change of
    // UPDATE_NEEDED the report is marked for transfer. Call from the query's beforePost.
    static void MarkEditedReport(Dataset& reports, bool adminMode);

private:
    IAlertForm& prompts() { return *m_prompts; }
    kv::fb::Transaction& m_tx;
    std::shared_ptr<IAlertForm> m_prompts;
};

} // namespace kv::admin
