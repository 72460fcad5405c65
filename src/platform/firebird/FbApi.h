#pragma once
// Internal: the Firebird OO API and the private parts shared by this folder's units.
// Never included by public headers.
#include <firebird/Interface.h>

#include "platform/firebird/Connection.h"
#include "platform/firebird/FbError.h"

#include <QByteArray>
#include <QString>

namespace kv::fb::detail {

using Status = Firebird::CheckStatusWrapper;

Firebird::IMaster* master();

// A status wrapper that owns its IStatus.
class StatusHolder {
public:
    StatusHolder() : m_raw(master()->getStatus()), m_status(m_raw) {}
    ~StatusHolder() { m_raw->dispose(); }
    StatusHolder(const StatusHolder&) = delete;
    StatusHolder& operator=(const StatusHolder&) = delete;
    Status* operator->() { return &m_status; }
    Status* get() { return &m_status; }
    // Throws FbError when the last call failed; clears the status otherwise.
    void check(const char* what = nullptr);
    void clear() { m_status.init(); }
    bool failed() const { return (m_status.getState() & Firebird::IStatus::STATE_ERRORS) != 0; }

private:
    Firebird::IStatus* m_raw;
    Status m_status;
};

FbError makeError(Firebird::IStatus* status, const QString& context = {});

struct ConnectionImpl {
    ConnectParams params;
    Firebird::IAttachment* att = nullptr;
};

Firebird::IAttachment* attachment(const Connection& c);

} // namespace kv::fb::detail
