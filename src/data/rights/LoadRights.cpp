/*
 * Turns an account's database rows into the Granted flags of an already loaded catalogue.
 * LoadAccountRights first resets every flag from the administrator test, then sets the flags named
 * by stored grants, so the catalogue must be filled before it runs.
 */
#include "data/rights/LoadRights.h"

#include "data/rights/Policy.h"
#include "platform/firebird/Statement.h"

namespace kv::rights {

bool IsAdminGroupMember(kv::fb::Transaction& tx, int accountNr)
{
    kv::fb::Cursor c(tx,
                     QStringLiteral(" select min(nr) as nr from t_lms_account a where upper(acc_name)=\"ADMIN\" and acc_typ=1 "
                                    " and exists(select * from t_lms_member m where m.acc_master=a.nr and m.acc_child=:acc) "),
                     {accountNr});
    // min() without group by always returns one row, so "no matching group" shows up as NULL
    // rather than as an empty result.
    return c.next() && !c.isNull(0) && c.asInt64(0) > 0;
}

QStringList GrantedPolicyIds(kv::fb::Transaction& tx, int accountNr)
{
    QStringList ids;
    kv::fb::Cursor c(tx,
                     QStringLiteral(" select ID from t_lms_policy po  where exists(select * from t_lms_permission pe "
                                    "where pe.policy_nr=po.nr and  ((pe.account_nr=:acc) or (pe.account_nr in "
                                    "(select acc_master from t_lms_member where acc_child=:acc)))) "),
                     {accountNr, accountNr});
    while (c.next())
        ids.append(c.asString(0));
    return ids;
}

bool LoadAccountRights(kv::fb::Transaction& tx, int accountNr, const QString& userName, TOBK_RightManager& rights)
{
    if (accountNr <= 0) {
        // No account: nothing of a previous login may stay granted.
        rights.ResetGrants(false);
        return false;
    }
    const bool administrator = userName.compare(QLatin1StringView("SYSDBA"), Qt::CaseInsensitive) == 0
        || IsAdminGroupMember(tx, accountNr);
    rights.ResetGrants(administrator);
    // Stored IDs the catalogue does not know give -1 and are skipped; for an administrator every
    // flag is already true after ResetGrants.
    for (const QString& id : GrantedPolicyIds(tx, accountNr)) {
        const int i = rights.IndexOfID(id);
        if (i >= 0)
            rights.Policies[i].Granted = true;
    }
    return administrator;
}

} // namespace kv::rights
