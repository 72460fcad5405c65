/*
 * Reads and writes launcher profile texts in t_lms_account.acc_profil: the account's own by its
 * number, and its groups' through t_lms_member. Both calls work within the caller's transaction.
 */
#include "data/profiles/ProfileStore.h"

#include "platform/firebird/Statement.h"
#include "platform/firebird/Transaction.h"

namespace kv::profiles {

void StoreAccountProfile(kv::fb::Transaction& tx, int accountNr, const QString& profileText)
{
    kv::fb::Statement st(tx, QStringLiteral("update t_lms_account set acc_profil=? where nr=?"));
    st.setParam(0, profileText);
    st.setParam(1, accountNr);
    st.execute();
}

QStringList GroupProfileTexts(kv::fb::Transaction& tx, int accountNr)
{
    QStringList texts;
    kv::fb::Cursor c(tx,
                     QStringLiteral("select a.acc_profil from t_lms_member m "
                                    "left outer join t_lms_account a on m.acc_master=a.nr "
                                    "where m.acc_child=? order by a.acc_name"),
                     {accountNr});
    // The outer join gives NULL for a membership with no group account or no text, and those rows
    // are skipped.
    while (c.next())
        if (!c.isNull(0))
            texts << c.asString(0);
    return texts;
}

} // namespace kv::profiles
