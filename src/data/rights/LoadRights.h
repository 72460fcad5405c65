#pragma once
// The rights part of the login: who is administrator, and which policies the account
// holds itself or through a group it is a direct member of.
#include <QStringList>

namespace kv::fb { class Transaction; }

namespace kv::rights {

class TOBK_RightManager;

// True when the account is a direct member of the group account "ADMIN" (type 1).
bool IsAdminGroupMember(kv::fb::Transaction& tx, int accountNr);

// IDs of the stored policies granted to the account itself or to one of its groups
// (one level only: a group's own groups do not count).
QStringList GrantedPolicyIds(kv::fb::Transaction& tx, int accountNr);

// Sets Granted of every catalogue policy for the account: everything for an administrator
// ("SYSDBA" or member of "ADMIN"), otherwise the default grants plus the stored grants.
// Stored IDs without a catalogue entry are ignored. Returns whether the user is an administrator.
bool LoadAccountRights(kv::fb::Transaction& tx, int accountNr, const QString& userName, TOBK_RightManager& rights);

} // namespace kv::rights
