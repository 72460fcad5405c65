/*
 * Decides what a click on a status light asks for and stores each light's text, telling listeners
 * about every change. Set is the only writer of the texts; its callbacks fire after the new text
 * is stored.
 */
#include "shell/mainform/StatusLights.h"

namespace kv::mainform {

TStatusClick StatusClick(TStatusType type, bool adminMode, const std::function<bool(const QString& id)>& hasRight)
{
    // Administrators always get a request, whatever light was clicked and whatever rights they
    // hold.
    if (adminMode)
        return {TStatusClick::Kind::Request, 0};
    if (type == TStatusType::Edi && hasRight(QStringLiteral("006.005.")))
        return {TStatusClick::Kind::OpenModule, 605};
    if (type == TStatusType::OpenTrans && hasRight(QStringLiteral("006.011.")))
        return {TStatusClick::Kind::OpenModule, 606};
    return {};
}

bool TStatusLights::Set(int type, const QString& text)
{
    // Only 0 to 2 are accepted, which also keeps the index inside m_texts.
    if (type < 0 || type > 2)
        return false;
    const auto t = TStatusType(type);
    m_texts[type] = text;
    // The text is stored first, so Text() already returns the new value inside either callback.
    if (onLook)
        onLook(t, StatusLook(t, text));
    if (t == TStatusType::Fakturierung && onBilling)
        onBilling(!text.isEmpty());
    return true;
}

} // namespace kv::mainform
