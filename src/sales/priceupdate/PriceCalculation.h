#pragma once
// The price calculation service: opens the price update or its undo for a customer, modal, on
// the main window's connection.
#include "data/services/ModuleServices.h"

#include <QString>

namespace kv::sales::priceupdate {

inline constexpr int kPriceUpdateModule = 5010;

class PriceCalculation final : public services::IPriceCalculation {
public:
    // The undo needs this right whichever window asks for it.
    static QString UndoRight() { return QStringLiteral("002.050."); }
    static QString NoUndoRightText()
    {
        return QStringLiteral("Sie haben keine Berechtigung, Preisaktualisierungen zurückzunehmen!");
    }

    void DoPreiskalk(int kundeNr) override;
    void DoPreiskalkRueck(int kundeNr) override;
};

} // namespace kv::sales::priceupdate
