#include "platform/firebird/Validation.h"

#include <algorithm>

#include "platform/firebird/FbApi.h"

#include <ibase.h>

#include <QRegularExpression>

namespace kv::fb {

using namespace Firebird;
using detail::StatusHolder;

namespace {

// "host/port:/path" → ("host/port:service_mgr", "/path"); a local file → ("service_mgr", file).
QPair<QString, QString> serviceAndFile(const QString& database)
{
    static const QRegularExpression remote(QStringLiteral(R"(^([^/\\:]+(/\d+)?):(.+)$)"));
    const auto m = remote.match(database);
    // "C:\…" is a local Windows path, not a host named C.
    if (m.hasMatch() && m.captured(1).size() > 1)
        return {m.captured(1) + QStringLiteral(":service_mgr"), m.captured(3)};
    return {QStringLiteral("service_mgr"), database};
}

struct XpbGuard {
    IXpbBuilder* b;
    ~XpbGuard() { if (b) b->dispose(); }
};

struct ServiceGuard {
    IService* s = nullptr;
    ~ServiceGuard()
    {
        if (!s)
            return;
        StatusHolder st;
        s->detach(st.get());
        if (st.failed())
            s->release();
    }
};

// Reads the service's output lines until it has finished.
QStringList readServiceLines(IService* service)
{
    QStringList lines;
    const unsigned char items[] = {isc_info_svc_line};
    QByteArray buffer(16 * 1024, '\0');
    for (;;) {
        StatusHolder st;
        service->query(st.get(), 0, nullptr, sizeof(items), items, unsigned(buffer.size()),
                       reinterpret_cast<unsigned char*>(buffer.data()));
        st.check();
        const auto* p = reinterpret_cast<const unsigned char*>(buffer.constData());
        if (*p != isc_info_svc_line)
            break;
        ++p;
        const unsigned len = unsigned(p[0]) | (unsigned(p[1]) << 8);
        p += 2;
        if (len == 0)
            break; // no more output: the service has finished
        lines << QString::fromUtf8(reinterpret_cast<const char*>(p), int(len));
    }
    return lines;
}

} // namespace

ValidationResult DamageSeenByEngine(const FbError& error)
{
    ValidationResult r;
    r.damaged = true;
    r.findings = error.lines().isEmpty() ? QStringList{error.message()} : error.lines();
    return r;
}

ValidationResult validateDatabase(const ConnectParams& params)
{
    const auto [serviceName, file] = serviceAndFile(params.database);
    IMaster* master = detail::master();
    IUtil* util = master->getUtilInterface();
    StatusHolder st;

    IXpbBuilder* attachSpb = util->getXpbBuilder(st.get(), IXpbBuilder::SPB_ATTACH, nullptr, 0);
    st.check();
    XpbGuard attachGuard{attachSpb};
    if (!params.user.isEmpty())
        attachSpb->insertString(st.get(), isc_spb_user_name, params.user.toUtf8().constData());
    if (!params.password.isEmpty())
        attachSpb->insertString(st.get(), isc_spb_password, params.password.toUtf8().constData());
    attachSpb->insertTag(st.get(), isc_spb_utf8_filename);
    st.check();

    IProvider* provider = master->getDispatcher();
    ServiceGuard service;
    service.s = provider->attachServiceManager(st.get(), serviceName.toUtf8().constData(),
                                               attachSpb->getBufferLength(st.get()), attachSpb->getBuffer(st.get()));
    provider->release();
    st.check();

    IXpbBuilder* startSpb = util->getXpbBuilder(st.get(), IXpbBuilder::SPB_START, nullptr, 0);
    st.check();
    XpbGuard startGuard{startSpb};
    startSpb->insertTag(st.get(), isc_action_svc_repair);
    startSpb->insertString(st.get(), isc_spb_dbname, file.toUtf8().constData());
    // What "gfix -v" asks for: the page structure (the record walk of -full also flags index
    // entries a crash left behind, which a later garbage collection removes anyway).
    startSpb->insertInt(st.get(), isc_spb_options, isc_spb_rpr_validate_db);
    st.check();

    ValidationResult result;
    try {
        service.s->start(st.get(), startSpb->getBufferLength(st.get()), startSpb->getBuffer(st.get()));
        st.check();
        result.findings = readServiceLines(service.s);
    } catch (const FbError& e) {
        // Refused before checking anything, e.g. while another attachment of this process has the
        // file open ("secondary server attachments cannot validate databases"): no result at all.
        if (e.hasCode(isc_bad_dpb_content))
            throw;
        // The engine ends with an error when it found anything, even warnings only, and stops
        // early on damage it cannot walk past (a broken header or page inventory).
        result = DamageSeenByEngine(e);
        if (!result.findings.join(u'\n').contains(QLatin1StringView("Summary of validation")))
            return result;
        result.damaged = false; // with a summary, its counts decide below
    }
    // The summary lists "Number of … errors : N" and "… warnings : N" only for kinds it found;
    // warnings (orphan pages left by a crash) are harmless and the engine frees them itself.
    static const QRegularExpression errors(QStringLiteral(R"(Number of .*errors\s*:\s*(\d+))"));
    for (const QString& line : result.findings) {
        const auto m = errors.match(line);
        if (m.hasMatch() && m.captured(1).toInt() > 0)
            result.damaged = true;
    }
    return result;
}

bool IsPageDamageError(const QList<long>& codes)
{
    static const long damage[] = {
        335544335,  // isc_db_corrupt: database file appears corrupt
        335544403,  // isc_badpagtyp: page is of wrong type
        335544405,  // isc_badpage: database corrupted
        335544649,  // isc_bad_checksum: checksum error on database page
        335544650,  // isc_page_type_err: unexpected page type
        335545043,  // isc_decrypt_error: no database is encrypted here, a page that looks so is noise
    };
    for (const long c : codes)
        if (std::find(std::begin(damage), std::end(damage), c) != std::end(damage))
            return true;
    return false;
}

bool IsDatabaseDamageError(const QList<long>& codes)
{
    return IsPageDamageError(codes) || codes.contains(335544333);  // isc_bug_check: internal consistency check
}

QString damagedDatabaseMessage(const QString& database, const ValidationResult& result)
{
    QStringList findings;
    for (const QString& line : result.findings) {
        const QString t = line.trimmed();
        if (!t.isEmpty())
            findings << t;
    }
    return QStringLiteral("Die Datenbank \"%1\" ist beschädigt; die Prüfung der Datenbankseiten meldet:\n%2\n"
                          "Bitte arbeiten Sie nicht weiter mit dieser Datei. Sichern Sie sie mit gbak und stellen Sie sie "
                          "aus der Sicherung wieder her (gbak -b -g -ig \"%1\" kordavent.fbk, dann gbak -c kordavent.fbk "
                          "NEUE_DATEI.fdb); erst die wiederhergestellte Datenbank wird wieder verwendet.")
        .arg(database, findings.join(u'\n'));
}

} // namespace kv::fb
