/*
 * Wraps one native transaction handle whose presence means the transaction is active. start()
 * builds a parameter block from the options and asks the connection's attachment for a handle;
 * commit and rollback clear it, while the retaining variants keep it. handle() starts lazily, so
 * statements need no explicit start(), and statementDone() turns autoCommit into a retaining
 * commit.
 */
#include "platform/firebird/Transaction.h"

#include "platform/firebird/FbApi.h"

#include <ibase.h>

#include <vector>

namespace kv::fb {

using namespace Firebird;
using detail::StatusHolder;

struct Transaction::Impl {
    ITransaction* tra = nullptr;
};

Transaction::Transaction(Connection& connection, TransactionOptions options)
    : m_connection(connection), m_options(options), m_impl(std::make_unique<Impl>())
{
}

Transaction::~Transaction()
{
    if (m_impl->tra) {
        // A failed rollback leaves the handle unreleased, so it is released here; nothing is
        // thrown from the destructor.
        StatusHolder st;
        m_impl->tra->rollback(st.get());
        if (st.failed())
            m_impl->tra->release();
        m_impl->tra = nullptr;
    }
}

void Transaction::start()
{
    if (m_impl->tra)
        return;
    // The block begins with its version byte, then access mode, isolation and wait items.
    std::vector<unsigned char> tpb{isc_tpb_version3};
    tpb.push_back(m_options.readOnly ? isc_tpb_read : isc_tpb_write);
    if (m_options.isolation == Isolation::Snapshot) {
        tpb.push_back(isc_tpb_concurrency);
    } else {
        tpb.push_back(isc_tpb_read_committed);
        tpb.push_back(isc_tpb_rec_version);
    }
    if (m_options.wait) {
        tpb.push_back(isc_tpb_wait);
        if (m_options.lockTimeoutSeconds > 0) {
            const int t = m_options.lockTimeoutSeconds;
            // The timeout is a length byte of 4 and then four little-endian bytes, e.g. 300
            // seconds gives 0x2C, 0x01, 0, 0.
            tpb.insert(tpb.end(), {isc_tpb_lock_timeout, 4, (unsigned char)(t & 0xff),
                                   (unsigned char)((t >> 8) & 0xff), (unsigned char)((t >> 16) & 0xff),
                                   (unsigned char)((t >> 24) & 0xff)});
        }
    } else {
        tpb.push_back(isc_tpb_nowait);
    }
    StatusHolder st;
    ITransaction* tra = detail::attachment(m_connection)->startTransaction(st.get(), unsigned(tpb.size()), tpb.data());
    // Throws before the handle is stored, so a failed start leaves the transaction inactive.
    st.check();
    m_impl->tra = tra;
}

bool Transaction::isActive() const
{
    return m_impl->tra != nullptr;
}

void Transaction::commit()
{
    if (!m_impl->tra)
        return;
    StatusHolder st;
    m_impl->tra->commit(st.get());
    st.check(); // still active when the commit failed: the caller may roll back
    m_impl->tra = nullptr;
}

void Transaction::rollback()
{
    if (!m_impl->tra)
        return;
    StatusHolder st;
    m_impl->tra->rollback(st.get());
    // The handle is released and cleared before check() throws, so a failed rollback still leaves
    // the transaction inactive.
    if (st.failed()) {
        m_impl->tra->release();
        m_impl->tra = nullptr;
        st.check();
    }
    m_impl->tra = nullptr;
}

void Transaction::commitRetaining()
{
    if (!m_impl->tra)
        return;
    StatusHolder st;
    m_impl->tra->commitRetaining(st.get());
    // Keeps the same handle, so the transaction stays active.
    st.check();
}

void Transaction::rollbackRetaining()
{
    if (!m_impl->tra)
        return;
    StatusHolder st;
    m_impl->tra->rollbackRetaining(st.get());
    st.check();
}

void Transaction::statementDone()
{
    if (m_options.autoCommit)
        commitRetaining();
}

void* Transaction::handle()
{
    start();
    return m_impl->tra;
}

} // namespace kv::fb
