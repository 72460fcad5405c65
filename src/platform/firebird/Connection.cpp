/*
 * Wraps Firebird's object API behind a connection holding one attachment handle. Every open goes
 * through openAttachment, which builds the DPB with buildDpb, attaches or creates through the
 * dispatcher and releases the builder and provider on either path. master() prepares the embedded
 * engine and registers Decimal before handing out the interface. The static helpers open a
 * short-lived attachment only to create a database or switch forced writes.
 */
#include "platform/firebird/Connection.h"

#include "platform/firebird/Decimal.h"
#include "platform/firebird/Embedded.h"
#include "platform/firebird/FbApi.h"

#include <ibase.h>

namespace kv::fb {

using namespace Firebird;

namespace detail {

IMaster* master()
{
    // Initialised once on first call; the engine set-up runs first so its environment variables
    // are in place before fb_get_master_interface is called.
    static IMaster* m = [] {
        prepareEmbeddedEngine();
        registerDecimalType();
        return fb_get_master_interface();
    }();
    return m;
}

IAttachment* attachment(const Connection& c)
{
    // Any call needing a live attachment fails with an FbError while detached.
    if (!c.impl()->att)
        throw FbError(QStringLiteral("Keine Verbindung zur Datenbank."));
    return c.impl()->att;
}

} // namespace detail

using detail::StatusHolder;

namespace {

// Builds the DPB for attach or create.
// forcedWrites: 1 on, 0 off, -1 leave as the database has it.
IXpbBuilder* buildDpb(StatusHolder& st, const ConnectParams& p, int pageSize, int forcedWrites)
{
    IXpbBuilder* dpb = detail::master()->getUtilInterface()->getXpbBuilder(st.get(), IXpbBuilder::DPB, nullptr, 0);
    st.check();
    // The builder is disposed by the caller only once returned; free it on a failure here.
    struct Guard {
        IXpbBuilder* b;
        ~Guard() { if (b) b->dispose(); }
    } guard{dpb};
    auto str = [&](unsigned char tag, const QString& v) {
        if (!v.isEmpty()) {
            // Empty values are left out of the DPB entirely.
            dpb->insertString(st.get(), tag, v.toUtf8().constData());
            st.check();
        }
    };
    str(isc_dpb_user_name, p.user);
    str(isc_dpb_password, p.password);
    str(isc_dpb_sql_role_name, p.role);
    str(isc_dpb_lc_ctype, p.charset);
    dpb->insertInt(st.get(), isc_dpb_sql_dialect, p.dialect);
    st.check();
    dpb->insertTag(st.get(), isc_dpb_utf8_filename);
    st.check();
    // Only a create passes a page size, so the character set and dialect items shape new databases
    // only.
    if (pageSize > 0) {
        dpb->insertInt(st.get(), isc_dpb_page_size, pageSize);
        dpb->insertString(st.get(), isc_dpb_set_db_charset, "ISO8859_1");
        dpb->insertInt(st.get(), isc_dpb_set_db_sql_dialect, 1);
        st.check();
    }
    if (forcedWrites >= 0) {
        dpb->insertInt(st.get(), isc_dpb_force_write, forcedWrites);
        st.check();
    }
    guard.b = nullptr;
    return dpb;
}

// Attaches, or creates when `create` is set; throws FbError.
IAttachment* openAttachment(const ConnectParams& params, bool create, int pageSize, int forcedWrites)
{
    StatusHolder st;
    IXpbBuilder* dpb = nullptr;
    IProvider* prov = detail::master()->getDispatcher();
    IAttachment* att = nullptr;
    try {
        dpb = buildDpb(st, params, create ? pageSize : 0, forcedWrites);
        const QByteArray path = params.database.toUtf8();
        const unsigned len = dpb->getBufferLength(st.get());
        const unsigned char* buf = dpb->getBuffer(st.get());
        att = create ? prov->createDatabase(st.get(), path.constData(), len, buf)
                     : prov->attachDatabase(st.get(), path.constData(), len, buf);
        st.check();
    } catch (...) {
        if (att)
            att->release();
        if (dpb)
            dpb->dispose();
        prov->release();
        throw;
    }
    dpb->dispose();
    prov->release();
    return att;
}

} // namespace

Connection::Connection() : m_impl(std::make_unique<detail::ConnectionImpl>()) {}

Connection::Connection(const ConnectParams& params) : Connection()
{
    attach(params);
}

Connection::~Connection()
{
    detach();
}

void Connection::attach(const ConnectParams& params)
{
    detach();
    try {
        m_impl->att = openAttachment(params, false, 0, -1);
    } catch (const FbError& e) {
        // Only the "already opened" code is reworded; the new error keeps the engine's codes, SQL
        // code, state and lines.
        if (!e.hasCode(isc::already_opened))
            throw;
        // Another program holds the file in the engine's exclusive mode: say why, in the user's words.
        const QString why = prepareEmbeddedEngine().sharedFiles
            ? QStringLiteral("Das andere Programm hat die Datei allein geöffnet (etwa eine ältere Kordavent-Version "
                             "oder ein Firebird-Werkzeug ohne geteilten Zugriff).")
            : QStringLiteral("Die eingebettete Firebird-Engine ist auf diesem Rechner nicht für geteilten Zugriff "
                             "eingerichtet und lässt eine Datei nur von einem Programm öffnen.");
        throw FbError(QStringLiteral("Die Datenbank %1 ist bereits von einem anderen Programm geöffnet. %2\n"
                                     "Bitte im bereits laufenden Kordavent weiterarbeiten oder mehrere Arbeitsplätze "
                                     "über den Firebird-Server betreiben.")
                          .arg(params.database, why),
                      e.codes(), e.sqlCode(), e.sqlState(), e.lines());
    }
    // Parameters are stored only after a successful attach, so clone reuses the last set that
    // worked.
    m_impl->params = params;
}

void Connection::detach()
{
    if (!m_impl || !m_impl->att)
        return;
    StatusHolder st;
    m_impl->att->detach(st.get());
    // A failed detach releases the handle instead, so the pointer is cleared whatever happened and
    // no error escapes.
    if (st.failed()) {
        // Open transactions or a broken link: drop the handle anyway.
        st.clear();
        m_impl->att->release();
    }
    m_impl->att = nullptr;
}

bool Connection::isConnected() const
{
    return m_impl->att != nullptr;
}

const ConnectParams& Connection::params() const
{
    return m_impl->params;
}

std::unique_ptr<Connection> Connection::clone() const
{
    // On a never-attached connection the stored parameters are the ConnectParams defaults.
    return std::make_unique<Connection>(m_impl->params);
}

void Connection::createDatabase(const ConnectParams& params, int pageSize, bool forcedWrites)
{
    // forcedWrites true maps to -1, leaving the force-write item out; false writes 0. A page size
    // of 0 or less becomes 8192.
    IAttachment* att = openAttachment(params, true, pageSize > 0 ? pageSize : 8192, forcedWrites ? -1 : 0);
    StatusHolder st;
    // The attachment only serves the create and is detached at once; a failed detach releases it
    // and throws.
    att->detach(st.get());
    if (st.failed()) {
        att->release();
        st.check();
    }
}

void Connection::setForcedWrites(const ConnectParams& params, bool on)
{
    // The DPB item carries the change; the attachment is closed right after.
    IAttachment* att = openAttachment(params, false, 0, on ? 1 : 0);
    StatusHolder st;
    att->detach(st.get());
    if (st.failed()) {
        att->release();
        st.check();
    }
}

void Connection::executeImmediate(const QString& sql)
{
    IAttachment* att = detail::attachment(*this);
    StatusHolder st;
    ITransaction* tra = att->startTransaction(st.get(), 0, nullptr);
    st.check();
    const QByteArray text = sql.toUtf8();
    att->execute(st.get(), tra, text.size(), text.constData(), unsigned(m_impl->params.dialect),
                 nullptr, nullptr, nullptr, nullptr);
    // The error is captured before the status is cleared for the rollback; if the rollback fails
    // too, the handle is released and the original error is still thrown.
    if (st.failed()) {
        FbError e = detail::makeError(st.get());
        st.clear();
        tra->rollback(st.get());
        if (st.failed())
            tra->release();
        throw e;
    }
    // A failed commit releases the transaction and throws the commit's error.
    tra->commit(st.get());
    if (st.failed()) {
        tra->release();
        st.check();
    }
}

} // namespace kv::fb
