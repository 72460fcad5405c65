/*
 * An MDI child that shows a prepared report in a ReportPreview under a row of five buttons. Four
 * ask for a file path, and an empty path from the dialog cancels. Saving, opening, PDF export and
 * printing are delegated to the preview. While m_sourceAlive is false, PDF export, sending and
 * printing show GoneText instead; OpenSaved clears it after loading a file. SaveAndSend exports a
 * PDF and then starts the mail program from mailClient with mailClientArgs.
 */
#include "reports/ReportViewer.h"

#include "base/Prompts.h"
#include "core/helpers/Alerts.h"
#include "platform/report/DataExport.h"
#include "platform/report/ReportError.h"
#include "platform/report/ReportPreview.h"
#include "platform/report/Render.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QPixmap>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QProcess>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv::reports {

TReportViewer::TReportViewer(report::PreparedReport prepared, QWidget* parent) : TMdiChildForm(parent)
{
    setWindowTitle(prepared.title);
    auto* tool = new QWidget(this);
    auto* row = new QHBoxLayout(tool);
    row->setContentsMargins(2, 0, 2, 0);
    // Buttons join the row left to right in creation order; the stretch added after the last one
    // keeps them at the left.
    auto button = [&](const QString& text, const QString& name) {
        auto* b = new QPushButton(text, tool);
        b->setObjectName(name);
        row->addWidget(b);
        return b;
    };
    // The title is the default file name. SaveReport goes by the extension of the returned path,
    // not by the chosen filter.
    connect(button(QStringLiteral("Bericht speichern"), QStringLiteral("Speichern")), &QPushButton::clicked, this, [this] {
        const QString path = Prompts().SaveFile(QStringLiteral("Bericht speichern"), Preview().report().title,
                                                QStringLiteral("Excel-Datei (*.xls);;CSV-Datei (*.csv);;"
                                                               "Vorbereiteter Bericht (*.frp);;Komprimierter Bericht (*.frz)"),
                                                this);
        if (!path.isEmpty())
            SaveReport(path);
    });
    connect(button(QStringLiteral("Gespeicherten Bericht öffnen"), QStringLiteral("Oeffnen")), &QPushButton::clicked, this,
            [this] {
                const QString path = Prompts().OpenFile(QStringLiteral("Gespeicherten Bericht öffnen"), QString(),
                                                        QStringLiteral("Berichte (*.frz *.frp);;alle Dateien (*)"), this);
                if (!path.isEmpty())
                    OpenSaved(path);
            });
    connect(button(QStringLiteral("Bericht als PDF-Datei speichern"), QStringLiteral("Pdf")), &QPushButton::clicked, this,
            [this] {
                const QString path = Prompts().SaveFile(QStringLiteral("Bericht als PDF-Datei speichern"),
                                                        Preview().report().title + QStringLiteral(".pdf"),
                                                        QStringLiteral("PDF-Datei (*.pdf)"), this);
                if (!path.isEmpty())
                    SavePdf(path);
            });
    connect(button(QStringLiteral("Bericht speichern und verschicken"), QStringLiteral("Verschicken")),
            &QPushButton::clicked, this, [this] {
                const QString path = Prompts().SaveFile(QStringLiteral("Bericht speichern und verschicken"),
                                                        Preview().report().title + QStringLiteral(".pdf"),
                                                        QStringLiteral("PDF-Datei (*.pdf)"), this);
                if (!path.isEmpty())
                    SaveAndSend(path);
            });
    auto* print = button(QStringLiteral("Drucken"), QStringLiteral("Drucken"));
    connect(print, &QPushButton::clicked, this, [this] { PrintReport(); });
    row->addStretch(1);

    auto* ground = new QWidget(this);
    auto* lay = new QVBoxLayout(ground);
    lay->setContentsMargins(0, 0, 0, 0);
    // prepared moves into the preview here, so its title had to be read at the top, before the
    // move.
    m_preview = new report::ReportPreview(std::move(prepared), ground);
    lay->addWidget(m_preview);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(tool);
    outer->addWidget(ground, 1);

    WindowParts parts;
    parts.toolPanel = tool;
    parts.groundPanel = ground;
    parts.printButton = print;
    SetupConventions(parts);
}

// The middle sentence depends on whether printing or further work was refused; a blank CRLF line
// precedes the request.
QString TReportViewer::GoneText(bool printing)
{
    return QStringLiteral("Die Datenquelle, aus der dieser Report generiert wurde, existiert nicht mehr. ")
           + (printing ? QStringLiteral("Ein Ausdruck ist daher nicht möglich. ")
                       : QStringLiteral("Eine Weiterbearbeitung ist daher nicht möglich. "))
           + QStringLiteral("\r\n\r\nBitte erstellen Sie den Report erneut.");
}

// Callers stop when this returns false, after the user has seen the message.
bool TReportViewer::sourceCheck(bool printing)
{
    if (m_sourceAlive)
        return true;
    MessageOk(GoneText(printing), this);
    return false;
}

bool TReportViewer::SaveReport(const QString& path)
{
    QString target = path;
    const QString ext = QFileInfo(path).suffix().toLower();
    // ".xls" is written as a real spreadsheet in the XLSX form, under that extension.
    if (ext == QLatin1String("xls"))
        target += u'x';
    std::shared_ptr<ISplash> progress;
    if (ext == QLatin1String("frz"))
        progress = Prompts().Progress(this, QStringLiteral("Komprimiere: ") + QFileInfo(path).fileName(), {}, true);
    const bool ok = m_preview->saveTo(target);
    return ok;
}

bool TReportViewer::OpenSaved(const QString& path)
{
    const QString ext = QFileInfo(path).suffix().toUpper();
    // The suffix is upper-cased, so the check ignores case.
    if (ext != QLatin1String("FRZ") && ext != QLatin1String("FRP")) {
        AlertForm(this)->Warning(QStringLiteral("Dieser Dateityp wird nicht unterstützt.\n\nDie Datei wird nicht geöffnet!"));
        return false;
    }
    std::shared_ptr<ISplash> progress;
    if (ext == QLatin1String("FRZ"))
        progress = Prompts().Progress(this, QStringLiteral("Dekomprimiere: ") + QFileInfo(path).fileName(), {}, true);
    const bool ok = m_preview->openFrom(path);
    // On success the window takes the loaded report's title.
    if (ok)
        setWindowTitle(m_preview->report().title);
    // Reopened pages have no report behind them.
    if (ok)
        m_sourceAlive = false;
    return ok;
}

// The PDF's title comes from the report and its author from companyName; the check refuses while
// the source is gone, before any file is written.
bool TReportViewer::SavePdf(const QString& path)
{
    if (!sourceCheck(false))
        return false;
    report::PdfOptions options;
    options.title = m_preview->report().title;
    options.author = companyName;
    m_preview->setPdfOptions(options);
    return m_preview->exportPdf(path);
}

bool TReportViewer::SaveAndSend(const QString& path)
{
    if (!SavePdf(path))
        return false;
    // The mail program gets its base arguments, then subject, body and the PDF's absolute path as
    // attachment. It runs detached, so success only means it started.
    QStringList args = mailClientArgs;
    args << QStringLiteral("--subject") << QStringLiteral("KordaReport: ") + QFileInfo(path).fileName()
         << QStringLiteral("--body") << QStringLiteral("Diese Mail enthält als Anhang eine KordaReport-Datei im PDF-Format.")
         << QStringLiteral("--attach") << QFileInfo(path).absoluteFilePath();
    if (!QProcess::startDetached(mailClient, args)) {
        AlertForm(this)->Error(QStringLiteral("Das Mailprogramm \"%1\" kann nicht gestartet werden.").arg(mailClient));
        return false;
    }
    return true;
}

bool TReportViewer::PrintReport()
{
    if (!sourceCheck(true))
        return false;
    return m_preview->print();
}

void TReportViewer::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        // In the main window the frame goes with it.
        if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
            sub->close();
        else
            close();
        return;
    }
    // Every other key goes to the base form.
    TMdiChildForm::keyPressEvent(event);
}

} // namespace kv::reports
