#pragma once
// The badge reader as windows use it: register a log callback and a card callback,
// then start the reader. Both callbacks run on the thread that created the
// object (the GUI thread), never on the reader's worker.
#include <QString>

#include <functional>
#include <memory>

namespace kv {

class IKV_Smartcard {
public:
    using LogCallback = std::function<void(const QString& sender, const QString& message)>;
    using CardCallback = std::function<void(const QString& cardId)>;

    virtual ~IKV_Smartcard() = default;
    virtual IKV_Smartcard& SetLogCallback(LogCallback callback) = 0;
    // Throws kv::Error when no reader can be initialised; the window then switches
    // its badge functions off.
    virtual void StartReader() = 0;
    // The card identifier: the card's UID in upper-case hex ("04A1B2C3").
    virtual IKV_Smartcard& SetCardCallback(CardCallback callback) = 0;
    virtual void StopReader() = 0;
};

using IKV_SmartcardPtr = std::shared_ptr<IKV_Smartcard>;

// A reader object for one window; create it on the GUI thread.
IKV_SmartcardPtr KV_SmartcardIntf();

} // namespace kv
