#pragma once
// Where the launcher profiles are stored: the account's own text and its groups' texts
// (t_lms_account.acc_profil).
#include <QString>
#include <QStringList>

namespace kv::fb { class Transaction; }

namespace kv::profiles {

// Writes the account's profile text; throws kv::Error when the database refuses.
void StoreAccountProfile(kv::fb::Transaction& tx, int accountNr, const QString& profileText);

// The stored profile texts of the account's groups, ordered by group name (groups without one
// are left out).
QStringList GroupProfileTexts(kv::fb::Transaction& tx, int accountNr);

} // namespace kv::profiles
