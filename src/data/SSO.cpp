/*
 * Finds the single sign-on account for a workstation. SSOAccountFrom reads the active accounts
 * with notes in a read-only transaction. MatchSsoAccount picks the first whose notes' "Host" and
 * "Name" lists fit the computer and user, and that account fills a TAccSSO. The user name comes
 * from a process-wide override, then the effective account, then the environment.
 */
#include "data/SSO.h"

#include "core/Log.h"
#include "core/helpers/TextHelpers.h"
#include "platform/firebird/Statement.h"
#include "platform/firebird/Transaction.h"

#include <QHostInfo>

#ifdef Q_OS_UNIX
#include <pwd.h>
#include <unistd.h>
#endif

namespace kv {

namespace {

QStringList commaList(const QString& text)
{
    QStringList out;
    // Blank entries are dropped and the others trimmed; " a, ,b " gives ["a","b"].
    for (const QString& s : text.split(u',', Qt::SkipEmptyParts))
        if (!s.trimmed().isEmpty())
            out << s.trimmed();
    return out;
}

bool containsNoCase(const QStringList& list, const QString& value)
{
    return list.contains(value, Qt::CaseInsensitive);
}

} // namespace

int MatchSsoAccount(const QList<SsoCandidate>& accounts, const QString& computer, const QString& user)
{
    if (user.isEmpty())
        return -1;
    for (int i = 0; i < accounts.size(); ++i) {
        const QString notes = accounts[i].notiz;
        const QStringList hosts = commaList(ValueOfName(notes, QStringLiteral("Host")));
        const QStringList names = commaList(ValueOfName(notes, QStringLiteral("Name")));
        // Only the first host entry is checked for "*"; an empty Host list matches any computer.
        // Names compare case-insensitively.
        const bool hostOk = hosts.isEmpty() || hosts.first() == QLatin1String("*") || containsNoCase(hosts, computer);
        // The first account matching in query order wins; later matches are ignored.
        if (hostOk && containsNoCase(names, user))
            return i;
    }
    return -1;
}

QString WorkstationComputerName()
{
    return QHostInfo::localHostName();
}

namespace {
QString& userNameOverride()
{
    // A function-local static, shared by every caller in the process.
    static QString name;
    return name;
}
} // namespace

void SetWorkstationUserName(const QString& name)
{
    userNameOverride() = name;
}

QString WorkstationUserName()
{
    if (!userNameOverride().isEmpty())
        return userNameOverride();
#ifdef Q_OS_UNIX
    // The account the process runs as, not what the environment claims.
    if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_name)
        return QString::fromLocal8Bit(pw->pw_name);
#endif
    // USERNAME is tried first, then USER; the result is empty when neither is set.
    QString user = qEnvironmentVariable("USERNAME");
    if (user.isEmpty())
        user = qEnvironmentVariable("USER");
    return user;
}

TAccSSO SSOAccountFrom(fb::Connection& connection, const QString& adminPassword, const QString& database,
                       const QString& computer, const QString& user)
{
    TAccSSO acc;
    QList<SsoCandidate> accounts;
    {
        fb::TransactionOptions ro;
        ro.readOnly = true;
        fb::Transaction tr(connection, ro);
        // notiz > '' leaves out accounts whose notes are null or empty, since they could never
        // match.
        fb::Cursor c(tr, QStringLiteral("select * from t_lms_account where acc_typ = 0 and acc_active = 1 and notiz > '' "));
        while (c.next()) {
            SsoCandidate a;
            // indexOrThrow throws when the column is missing, so a changed table fails here
            // instead of reading the wrong column.
            a.nr = int(c.asInt64(c.indexOrThrow(QStringLiteral("nr"))));
            a.accName = c.asString(c.indexOrThrow(QStringLiteral("acc_name")));
            a.profile = c.asString(c.indexOrThrow(QStringLiteral("acc_profil")));
            a.vertreterFilter = c.asString(c.indexOrThrow(QStringLiteral("acc_vertreterfilter")));
            a.werksFilter = int(c.asInt64(c.indexOrThrow(QStringLiteral("acc_werksfilter"))));
            a.persNr = int(c.asInt64(c.indexOrThrow(QStringLiteral("ass_persnr"))));
            a.notiz = c.asString(c.indexOrThrow(QStringLiteral("notiz")));
            accounts << a;
        }
        // The read-only transaction ends before matching; the remaining work uses only the copied
        // candidates.
        tr.commit();
    }
    WriteLogAs(QStringLiteral("TShared_DM"), QStringLiteral("SSO Computer ") + computer);
    WriteLogAs(QStringLiteral("TShared_DM"), QStringLiteral("SSO User ") + user);
    const int i = MatchSsoAccount(accounts, computer, user);
    // Without a match the record stays at its defaults, with active false.
    if (i < 0)
        return acc;
    const SsoCandidate& a = accounts[i];
    acc.active = true;
    acc.userName = a.accName;
    // The password is the administrator password passed in, not one from the account.
    acc.password = adminPassword;
    acc.profile = a.profile;
    acc.vertreterFilterAll = commaList(a.vertreterFilter);
    // QStringList::value gives an empty filter when the list is empty.
    acc.vertreterFilter = acc.vertreterFilterAll.value(0);
    acc.accountNr = a.nr;
    acc.persNr = a.persNr;
    acc.werksFilter = a.werksFilter;
    acc.startModule = ValueOfName(a.notiz, QStringLiteral("AutoModul"));
    acc.database = database;
    return acc;
}

} // namespace kv
