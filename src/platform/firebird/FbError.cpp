/*
 * Builds FbError values from a Firebird status vector and raises them for StatusHolder. makeError
 * gathers the ISC codes, the interpreted message lines, SQLSTATE and SQLCODE. check throws the
 * result after resetting the status, so the same holder can be used for the next call.
 */
#include "platform/firebird/FbError.h"

#include "platform/firebird/FbApi.h"

#include <ibase.h>

#include <vector>

namespace kv::fb {

FbError::FbError(const QString& message, QList<long> codes, int sqlCode, QString sqlState,
                 QStringList lines)
    : kv::Error(message), m_codes(std::move(codes)), m_sqlCode(sqlCode),
      m_sqlState(std::move(sqlState)), m_lines(std::move(lines))
{
}

namespace detail {

FbError makeError(Firebird::IStatus* status, const QString& context)
{
    const ISC_STATUS* vec = status->getErrors();

    QList<long> codes;
    // Each entry starts with a kind tag. isc_arg_cstring carries two words after the tag and every
    // other kind carries one, so the step leaves p on the next tag.
    for (const ISC_STATUS* p = vec; *p != isc_arg_end;) {
        const ISC_STATUS kind = *p++;
        if (kind == isc_arg_gds)
            codes.append(long(*p));
        if (kind == isc_arg_cstring)
            p += 2; // length and pointer
        else
            p += 1;
    }

    // fb_interpret walks the vector line by line.
    QStringList lines;
    char buf[1024];
    const ISC_STATUS* walk = vec;
    // fb_interpret moves walk past each message it formats and returns 0 once none is left.
    while (fb_interpret(buf, sizeof buf, &walk) > 0)
        lines.append(QString::fromUtf8(buf));

    char state[FB_SQLSTATE_SIZE] = {};
    fb_sqlstate(state, vec);
    const int sqlCode = int(isc_sqlcode(vec));

    QString message = lines.join(u'\n');
    if (!context.isEmpty())
        message = context + u'\n' + message;
    return FbError(message, std::move(codes), sqlCode, QString::fromLatin1(state), std::move(lines));
}

void StatusHolder::check(const char* what)
{
    if (failed()) {
        FbError e = makeError(&m_status, what ? QString::fromUtf8(what) : QString());
        m_status.init();
        throw e;
    }
    m_status.init();
}

} // namespace detail
} // namespace kv::fb
