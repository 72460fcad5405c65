/*
 * Implements the report service the main window calls. CallKordaReport and PreviewCentreAs each
 * build a TKordaReport inside a dialog on the current module host's connection. Each then sets a
 * login, turns off value restoring and routes viewers through showInHost. Both show a
 * not-available notice when there is no host or no connection. CustomPreview hands the stored
 * m_custom report to a new viewer once and then clears it.
 */
#include "reports/ReportCalls.h"

#include "base/Prompts.h"
#include "core/helpers/Alerts.h"
#include "platform/dataset/Connection.h"
#include "data/services/ServiceRegistry.h"
#include "reports/KordaReport.h"
#include "reports/ReportChild.h"
#include "reports/ReportViewer.h"
#include "shell/modules/ModuleHost.h"
#include "shell/modules/ModuleManager.h"

#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QVBoxLayout>

namespace kv::reports {

namespace {

// With an MDI area the viewer becomes a 900x700 subwindow. Without a host or area it opens as a
// top-level window. In both cases it is deleted when closed.
void showInHost(IModuleHost* host, TReportViewer* viewer)
{
    if (host && host->MdiArea()) {
        QMdiSubWindow* sub = host->MdiArea()->addSubWindow(viewer);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->resize(900, 700);
        sub->show();
    } else {
        viewer->setAttribute(Qt::WA_DeleteOnClose);
        viewer->show();
    }
}

} // namespace

void ReportCalls::CallKordaReport(const QString& reportId, const QVariantMap& params)
{
    IModuleHost* host = CurrentModuleHost();
    if (!host || !host->Connection()) {
        MessageOk(services::NotAvailableText(QStringLiteral("KordaReport")));
        return;
    }
    // The dialog lives on the stack. The centre is parented to it, so Qt destroys the centre when
    // the dialog goes out of scope at any return.
    QDialog dialog(host->MainWidget());
    dialog.setWindowTitle(QStringLiteral("KordaReport"));
    dialog.resize(640, 420);
    auto* centre = new TKordaReport(host->Connection()->database(), true, &dialog);
    centre->Data().SetFieldDictionary(host->Connection()->fieldDictionary);
    auto* lay = new QVBoxLayout(&dialog);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(centre);
    centre->SetLogin({host->UserName(), host->AccountNr(), host->UserVertreterFilter(), host->UserWerksFilter()});
    // Called from a business window: stored values are not restored, and the caller's right governs.
    centre->restoreValues = false;
    centre->showViewer = [host](TReportViewer* viewer) { showInHost(host, viewer); };
    // toInt yields 0 for a non-numeric id. The true flag makes the node load under the calling
    // window's right rather than the user's visibility. Any failure ends the call with the
    // not-found message.
    if (!centre->Data().GotoReport(reportId.toInt(), true)) {
        MessageOk(QStringLiteral("Report Nr. %1 nicht gefunden.").arg(reportId));
        return;
    }
    // A successful GotoReport leaves a current node, so its short text can title the dialog.
    dialog.setWindowTitle(centre->Data().Current()->kurztext);
    // Preset values; names the window does not have are left out.
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        centre->Data().SetControlValue(it.key(), it.value().toString());
    // The centre's finished signal accepts the dialog, which ends RunDialog.
    QObject::connect(centre, &TKordaReport::finished, &dialog, &QDialog::accept);
    Prompts().RunDialog(dialog);
}

// Shows the centre as another account would see it. The login comes from the parameters instead of
// the host, and admin mode is not set.
void ReportCalls::PreviewCentreAs(const QString& userName, int accountNr, const QString& vertreterFilter, int werksFilter)
{
    IModuleHost* host = CurrentModuleHost();
    if (!host || !host->Connection()) {
        MessageOk(services::NotAvailableText(QStringLiteral("KordaReport")));
        return;
    }
    QDialog dialog(host->MainWidget());
    dialog.setWindowTitle(QStringLiteral("KordaReport: ") + userName);
    dialog.resize(900, 600);
    auto* centre = new TKordaReport(host->Connection()->database(), false, &dialog);
    centre->Data().SetFieldDictionary(host->Connection()->fieldDictionary);
    auto* lay = new QVBoxLayout(&dialog);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(centre);
    centre->SetLogin({userName, accountNr, vertreterFilter, werksFilter});
    centre->restoreValues = false;
    centre->showViewer = [host](TReportViewer* viewer) { showInHost(host, viewer); };
    centre->RefreshTree();
    Prompts().RunDialog(dialog);
}

void ReportCalls::CustomPreview(const QString& title)
{
    if (!m_custom) {
        MessageOk(QStringLiteral("Es liegt kein Bericht zur Vorschau vor."));
        return;
    }
    // The report is moved out and the optional reset, so a second call without new data shows the
    // notice. A non-empty title replaces the report's own title.
    report::PreparedReport pages = std::move(*m_custom);
    m_custom.reset();
    if (!title.isEmpty())
        pages.title = title;
    // CurrentModuleHost may be null here; showInHost then opens the viewer as a top-level window.
    showInHost(CurrentModuleHost(), new TReportViewer(std::move(pages)));
}

} // namespace kv::reports
