#pragma once
// TReportViewer (module 1000): the preview of a prepared report around the engine's preview,
// with saving (".xls" is written as an XLSX spreadsheet, ".csv", ".frp", ".frz"), reopening,
// PDF export with title, subject, date and company, and mailing the PDF through the desktop's
// mail client. It keeps its own copy of the prepared pages; printing, PDF and mail need the
// report they came from (SetSourceAlive).
#include "platform/report/Prepared.h"
#include "shell/window/MdiChildForm.h"

#include <QStringList>

namespace kv::report { class ReportPreview; }

namespace kv::reports {

class TReportViewer : public TMdiChildForm {
    Q_OBJECT
public:
    explicit TReportViewer(report::PreparedReport report, QWidget* parent = nullptr);

    report::ReportPreview& Preview() const { return *m_preview; }
    // The company written into PDFs (creator: Qt's writer has no author field).
    QString companyName = QStringLiteral("Kordavent");
    // The mail client and its leading arguments; "xdg-email" on Linux. Started with an argument
    // list, never through a shell.
    QString mailClient = QStringLiteral("xdg-email");
    QStringList mailClientArgs;
    // False once the report the pages were made from is gone (a reopened file).
    bool SourceAlive() const { return m_sourceAlive; }
    void SetSourceAlive(bool alive) { m_sourceAlive = alive; }

    // "Bericht speichern": by extension; false after a message.
    bool SaveReport(const QString& path);
    // "Gespeicherten Bericht öffnen": ".FRZ" and ".FRP" in any case.
    bool OpenSaved(const QString& path);
    bool SavePdf(const QString& path);
    // "Bericht speichern und verschicken": the PDF, then a new mail with it attached.
    bool SaveAndSend(const QString& path);
    bool PrintReport();

    static QString GoneText(bool printing);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool sourceCheck(bool printing);
    report::ReportPreview* m_preview = nullptr;
    bool m_sourceAlive = true;
};

} // namespace kv::reports
