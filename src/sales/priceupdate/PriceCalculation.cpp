/*
 * Opens the price update dialog or its undo for a customer, modal over the main widget. Each runs
 * only when the current module host has a connection. The undo also needs admin mode or UndoRight.
 */
#include "sales/priceupdate/PriceCalculation.h"

#include "base/Error.h"
#include "base/Prompts.h"
#include "core/Config.h"
#include "core/helpers/Alerts.h"
#include "data/rights/Policy.h"
#include "data/services/ServiceRegistry.h"
#include "platform/dataset/Connection.h"
#include "sales/priceupdate/PreisKalk.h"
#include "shell/modules/ModuleHost.h"
#include "shell/modules/ModuleManager.h"

namespace kv::sales::priceupdate {

namespace {

IModuleHost* connectedHost()
{
    // A missing host or connection shows the not-available message, and the caller then stops.
    IModuleHost* host = CurrentModuleHost();
    if (!host || !host->Connection()) {
        MessageOk(services::NotAvailableText(QStringLiteral("Preisaktualisierung")));
        return nullptr;
    }
    return host;
}

} // namespace

void PriceCalculation::DoPreiskalk(int kundeNr)
{
    IModuleHost* host = connectedHost();
    if (!host)
        return;
    TPreisKalk dialog(*host->Connection(), kundeNr, host->IsAdminMode(), FindConfig(), host->MainWidget());
    Prompts().RunDialog(dialog);
}

void PriceCalculation::DoPreiskalkRueck(int kundeNr)
{
    IModuleHost* host = connectedHost();
    if (!host)
        return;
    // Admin mode skips the rights check, and any other user needs UndoRight.
    if (!host->IsAdminMode() && !rights::HasRight(host->Rights(), host->UserName(), UndoRight())) {
        AlertForm(host->MainWidget())->Error(NoUndoRightText());
        return;
    }
    // The undo dialog is given the host connection's database() rather than the connection
    // TPreisKalk gets.
    TPreisKalkRueck dialog(host->Connection()->database(), kundeNr, host->MainWidget());
    Prompts().RunDialog(dialog);
}

} // namespace kv::sales::priceupdate
