/*
 * Provides the ISearchReplace service. The right string a window passes picks the variant, and one
 * TReplace dialog is kept per main query and reused on later calls. Each call runs the dialog
 * modally on the marked rows or, when none are marked, on the rows the query lists. A dialog is
 * deleted when its query is destroyed.
 */
#include "sales/replace/Register.h"

#include "core/helpers/Alerts.h"
#include "data/services/ModuleServices.h"
#include "data/services/ServiceRegistry.h"
#include "platform/dataset/Connection.h"
#include "platform/dataset/Dataset.h"
#include "sales/replace/Replace.h"
#include "shell/modules/ModuleHost.h"
#include "shell/modules/ModuleManager.h"
#include "shell/modules/Subsystem.h"

#include <QHash>
#include <QLineEdit>
#include <QPointer>

namespace kv::sales::replace {

namespace {

class SearchReplace final : public services::ISearchReplace {
public:
    void SuchenUndErsetzen(const QString& right, kv::Dataset& mainQuery, kv::Dataset* detailQuery,
                           const QList<int>& markedRows) override
    {
        // A right that matches no variant only shows the not-available message.
        const std::optional<Variant> variant = VariantOfRight(right);
        if (!variant) {
            MessageOk(services::NotAvailableText(QStringLiteral("Suchen und Ersetzen")));
            return;
        }
        // Built once per window: the lists and the typed values stay while its query lives.
        QPointer<TReplace>& dialog = m_dialogs[&mainQuery];
        if (!dialog) {
            IModuleHost* host = CurrentModuleHost();
            dialog = new TReplace(mainQuery.connection().database(), *variant, &mainQuery, detailQuery,
                                  host ? host->MainWidget() : nullptr);
            // The dialog is the connection's context, so the connection ends if the dialog goes
            // first. The captured key is used only as a hash key after the query has gone.
            QObject::connect(&mainQuery, &QObject::destroyed, dialog.data(), [this, key = &mainQuery] {
                if (QPointer<TReplace> d = m_dialogs.take(key))
                    d->deleteLater();
            });
        }
        // A new run asks for the authorisation text again.
        dialog->LegitimationEdit()->clear();
        // The listed-rows function is only called when Ok finds no marked rows, which saves
        // re-running the query otherwise.
        dialog->SetRows(markedRows, [query = &mainQuery] { return TReplaceData::ListedRows(*query); });
        Prompts().RunDialog(*dialog);
    }

private:
    // QPointer turns null if a dialog is deleted elsewhere, and the next call then builds a new
    // one.
    QHash<kv::Dataset*, QPointer<TReplace>> m_dialogs;
};

} // namespace

void Register(Subsystem& registry)
{
    registry.AddService<services::ISearchReplace>(std::make_shared<SearchReplace>());
}

} // namespace kv::sales::replace
