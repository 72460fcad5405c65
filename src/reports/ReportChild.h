#pragma once
// TReportChild: the widgets of a stored parameter window, built from its description.
// Controls keep their names (stored values and links name them); the values go back and
// forth between the widgets and the description the rules work on.
#include "platform/report/ReportForm.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace kv {
class TOBK_DataSource;
class TOBK_SearchPanel;
}

namespace kv::reports {

class TReportChild : public QWidget {
    Q_OBJECT
public:
    TReportChild(const report::ReportForm& form, QWidget* parent = nullptr);

    // Panel1 when the window has one, else the window itself.
    QWidget* Panel1() const { return m_panel; }
    QWidget* Control(const QString& name) const;
    // Data-bound edits to their data sources, and the search panel (OBK_SearchPanel1) on
    // the data source it names; sourceOf finds a data source by name.
    void BindData(const report::ReportForm& form, const std::function<TOBK_DataSource*(const QString&)>& sourceOf);
    TOBK_SearchPanel* SearchPanel() const { return m_searchPanel; }
    // Widget values into the description, and back.
    void StoreValues(report::ReportForm& form) const;
    void ShowValues(const report::ReportForm& form);
    // Stored positions are not moved; values of edits, dates, combo boxes and check boxes
    // are kept in the report settings file under "ReportNr<n>".
    void SaveSettings(const QString& iniFile, int reportNr) const;
    void RestoreSettings(const QString& iniFile, int reportNr, report::ReportForm& form);

private:
    QHash<QString, QPointer<QWidget>> m_controls; // upper-case names
    QWidget* m_panel = nullptr;
    TOBK_SearchPanel* m_searchPanel = nullptr;
    QList<report::FormControl> m_kinds;
};

} // namespace kv::reports
