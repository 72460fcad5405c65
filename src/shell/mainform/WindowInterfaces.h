#pragma once
// Interfaces open windows may implement; the main window only calls them.
#include <QString>

namespace kv {

// Windows with a representative filter of their own (the report centre) take the filter the
// user chose in the "Vertreterfilter" menu.
class IVertreterFilterTarget {
public:
    virtual ~IVertreterFilterTarget() = default;
    virtual void SetVertreterFilter(const QString& filter) = 0;
};

// Told whether an invoicing run is active (status type 1 of the workstation messages).
class IBillingStatusListener {
public:
    virtual ~IBillingStatusListener() = default;
    virtual void SetBillingActive(bool active) = 0;
};

} // namespace kv
