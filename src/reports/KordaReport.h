#pragma once
// TKordaReport (module 3000): the report centre. The tree of the reports the user may see,
// the description, the loaded parameter window, preview and print, and the print service's
// job list. In dialog form (one given report, CallKordaReport) without tree and job list.
#include "platform/report/Render.h"
#include "reports/KordaReportData.h"
#include "shell/window/MdiChildForm.h"

#include <QPointer>

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QTableWidget;
class QTextEdit;
class QTreeWidget;
class QTreeWidgetItem;

namespace kv {
class TOBK_Connection;
class IModuleHost;
}

namespace kv::reports {

class TReportChild;
class TReportViewer;

class TKordaReport : public TMdiChildForm {
    Q_OBJECT
public:
    TKordaReport(kv::fb::Connection& connection, bool dialogForm, QWidget* parent = nullptr);
    ~TKordaReport() override;

    TKordaReportData& Data() { return *m_data; }
    // Taken from the login state on first activation unless a caller set it before.
    void SetLogin(const ReportLogin& login);
    void SetAdminMode(bool admin) { m_adminView = admin; }
    // The report settings file ("KordaReport.ini"); empty: values are not kept.
    QString iniFile;
    bool restoreValues = true;
    // Direct printing: printer, paper source, copies (outputFile: into a PDF file, for tests).
    report::PrintOptions printOptions;
    // Where previews go; unset: a viewer window of its own.
    std::function<void(TReportViewer*)> showViewer;

    void RefreshTree();
    bool GotoReport(int nr);
    TReportChild* GetReportChild() const { return m_child; }
    // Preview (true) or direct print to the printer of the report.
    bool RunReport(bool preview);
    QTreeWidget* Tree() const { return m_tree; }
    QPushButton* PreviewButton() const { return m_preview; }
    QTableWidget* Jobs() const { return m_jobs; }
    void RefreshJobs();
    static QColor StatusColour(int status);

    QString LinkArguments(bool withKey, bool withFilter) override;
    void OpenFromLink(const QStringList& lines) override;

Q_SIGNALS:
    void finished(); // dialog form: the report ran

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void rebuildChild();
    void fillTree();
    void storeValues();
    kv::fb::Connection& m_connection;
    TKordaReportData* m_data = nullptr;
    bool m_dialogForm = false;
    bool m_adminView = false;
    QLineEdit* m_filter = nullptr;
    QTreeWidget* m_tree = nullptr;
    QLabel* m_header = nullptr;
    QTextEdit* m_description = nullptr;
    QPushButton* m_saveDescription = nullptr;
    QLabel* m_lastChange = nullptr;
    QScrollArea* m_scroll = nullptr;
    QPushButton* m_preview = nullptr;
    QPushButton* m_print = nullptr;
    QTableWidget* m_jobs = nullptr;
    QPointer<TReportChild> m_child;
    int m_childNr = 0;
};

} // namespace kv::reports
