#pragma once
// The footer's three status lights (EDI, invoicing, openTRANS), fed by the workstation
// messages: what a light shows, who hears of an invoicing run and what a click asks for.
#include "shell/mainform/MainFormTexts.h"

#include <functional>

namespace kv::mainform {

// What a click on a light asks for.
struct TStatusClick {
    enum class Kind { Nothing, Request, OpenModule };
    Kind kind = Kind::Nothing;
    int tag = 0; // the module to open
};

// Administrators ask every workstation for the state; others open the light's module when
// they hold its right (EDI 605, openTRANS 606; invoicing opens nothing).
TStatusClick StatusClick(TStatusType type, bool adminMode, const std::function<bool(const QString& id)>& hasRight);

class TStatusLights {
public:
    // A light changed its look; the frame paints its button.
    std::function<void(TStatusType, const TStatusLook&)> onLook;
    // Every invoicing message: whether a run is active (the open windows are told).
    std::function<void(bool active)> onBilling;

    // Type 0 EDI, 1 invoicing, 2 openTRANS as the messages number them; an empty text puts
    // the light out. Other numbers are ignored (false).
    bool Set(int type, const QString& text);
    // The text a light shows now (empty while it is out).
    QString Text(TStatusType type) const { return m_texts[int(type)]; }

private:
    QString m_texts[3];
};

} // namespace kv::mainform
