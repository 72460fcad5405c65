/*
 * Checks a typed login inside the caller's transaction and maintains server logins for application
 * users. LMSCheckLogin checks the account through the rights layer, copies profile and filters
 * into the outcome and applies an optional own password change. CheckUserExists counts the user in
 * sec$users and then issues CREATE USER or ALTER USER.
 */
#include "shell/mainform/LoginFlow.h"

#include "base/Error.h"
#include "data/rights/PasswordStore.h"
#include "platform/firebird/Connection.h"
#include "platform/firebird/Statement.h"
#include "platform/firebird/Transaction.h"

#include <QRegularExpression>

namespace kv::mainform {

TLoginOutcome LMSCheckLogin(kv::fb::Transaction& tx, const TLoginInput& input)
{
    TLoginOutcome out;
    const rights::LoginCheck check = rights::CheckLogin(tx, input.userName, input.password);
    if (!check.ok) {
        out.step = 4; // the account step of the login
        out.error = check.message;
        out.messages << check.message;
        out.logLine = QStringLiteral("%1 - %2").arg(check.message).arg(out.step);
        out.accountNr = -1;
        return out;
    }
    out.accountNr = check.nr;
    out.userName = check.accName;
    out.dbRealName = input.dbName;
    out.profileText = check.accProfil;
    out.werksFilter = check.werksFilter;
    // The plant-2 flag is derived from a werks filter value of exactly 2.
    out.plant2Filter = check.werksFilter == 2;
    out.vertreterFilter = check.vertreterFilter;
    out.mustChangePassword = check.mustChangePassword;

    if (!input.newPassword.isEmpty()) {
        bool changed = false;
        const QString text = rights::ChangeOwnPassword(tx, check.nr, input.newPassword, input.newPassword2, &changed);
        // commitRetaining keeps a successful change while the transaction stays open for the
        // caller's commit.
        if (changed)
            tx.commitRetaining();
        out.passwordChanged = changed;
        out.mustChangePassword = out.mustChangePassword && !changed;
        if (!text.isEmpty())
            out.messages << text;
    }
    // A check that passes but yields no name or an account number of 0 still counts as not logged
    // in, with step 0 and no error text.
    out.loggedIn = !out.userName.isEmpty() && out.accountNr > 0;
    return out;
}

bool IsValidServerUserName(const QString& name)
{
    // The name is 1 to 31 characters long and starts with a letter, followed by letters, digits,
    // underscore or dollar: "Meier_2" matches, "2x" and "a-b" do not.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z][A-Za-z0-9_$]{0,30}$"));
    return re.match(name).hasMatch();
}

bool IsServerPath(const QString& database)
{
    // "C:/x" is a drive letter, not a host.
    const int colon = database.indexOf(u':');
    return colon > 1;
}

bool CheckUserExists(kv::fb::Connection& adminConnection, const QString& userName, const QString& serverPassword)
{
    if (!IsServerPath(adminConnection.params().database))
        return true; // embedded: the engine checks no logins
    if (!IsValidServerUserName(userName) || serverPassword.isEmpty())
        return false;
    try {
        // The engine keeps unquoted user names in upper case, so both the count and the statement
        // use the upper-case name.
        const QString user = userName.toUpper();
        int count = 0;
        {
            kv::fb::Transaction tx(adminConnection);
            kv::fb::Cursor c(tx, QStringLiteral("select count(*) from sec$users where sec$user_name=?"), {user});
            if (c.next())
                count = int(c.asInt64(0));
            tx.commit();
        }
        // User management takes no parameters: the name is checked above, the password is a
        // literal with its quotes doubled.
        QString literal = serverPassword;
        // Doubling each quote keeps the password inside one literal: a'b becomes 'a''b'.
        literal.replace(u'\'', QStringLiteral("''"));
        const QString sql = QStringLiteral("%1 USER %2 PASSWORD '%3'")
                                .arg(count == 1 ? QStringLiteral("ALTER") : QStringLiteral("CREATE"), user, literal);
        kv::fb::Transaction tx(adminConnection);
        kv::fb::Statement st(tx, sql);
        st.execute();
        tx.commit();
        return true;
    } catch (const std::exception&) { // kv::Error included
        return false;
    }
}

} // namespace kv::mainform
