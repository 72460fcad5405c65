#pragma once
// Account passwords are kept as salted libsodium hashes (argon2id, crypto_pwhash_str),
// never in clear. The login verifies against the hash; nothing can show a stored password.
#include <QString>

#include <optional>

class QWidget;

namespace kv { class IConfig; }
namespace kv::fb { class Connection; class Transaction; }

namespace kv::rights {

// Built-in value of "[Rights] DefaultPassword", the password of a new account until the
// administrator sets one; the account must change it at its first login.
inline constexpr const char* kDefaultPasswordFallback = "kord";

QString DefaultAccountPassword(kv::IConfig* config);

// A salted hash of `password`. Throws kv::Error when hashing fails (out of memory).
QString HashPassword(const QString& password);
// True when `hash` is a hash made by HashPassword and `password` matches it.
bool VerifyPassword(const QString& hash, const QString& password);
// True for stored values that are password hashes (as opposed to clear text).
bool IsPasswordHash(const QString& stored);

// A new random proposal: eight characters drawn from the codes 48..89, lower-cased.
QString ProposePassword();

// Stores the hash of `password` for the account and sets or clears its
// "must change at next login" flag. False when there is no such account.
bool SetAccountPassword(kv::fb::Transaction& tx, int accountNr, const QString& password, bool mustChange);
bool SetAccountPasswordByName(kv::fb::Transaction& tx, const QString& accountName, const QString& password,
                              bool mustChange);

// Replaces every clear-text `acc_pw` by its hash (empty and NULL values stay as they are).
// Run by every database upgrade; returns the number of rows changed.
int HashClearTextPasswords(kv::fb::Transaction& tx);

// The authorisation text (t_setup row 1, pwd_replace_preise) unlocks moving a customer's
// orders and replacing prices. It is kept as a hash like a password: nothing shows or logs it.
// True when `typed` matches the stored text; false when none is stored.
bool CheckReplacePricesText(kv::fb::Transaction& tx, const QString& typed);
// Stores the hash of a new text (an empty text removes it).
void SetReplacePricesText(kv::fb::Transaction& tx, const QString& text);
// Replaces a text still kept in clear by its hash; true when it did.
bool HashReplacePricesText(kv::fb::Transaction& tx);
// Asks for the text ("Berechtigung") and checks it; a wrong text is refused with a message.
bool AskReplacePricesText(kv::fb::Transaction& tx, QWidget* parent = nullptr);

// Program work that belongs to the schema upgrade steps (the StepWork of kordavent-db upgrade),
// in the caller's transaction: from version 2 on every password still kept in clear is replaced
// by its hash, from version 5 on the authorisation text as well. Repeatable, so an upgrade interrupted at any point leaves no clear text for good.
void AfterSchemaStep(kv::fb::Transaction& tx, int version);

// The account check of the login.
struct LoginCheck {
    bool ok = false;
    QString message;          // German reason when refused
    int step = 0;             // the check that refused
    int nr = -1;
    QString accName;
    int accTyp = 0;
    QString accProfil;
    int werksFilter = 0;
    QString vertreterFilter;
    bool mustChangePassword = false;
};

// Looks up the account by its exact name and checks type, active flag and password.
// Messages: "Benutzer nicht definiert!", "Benutzer deaktiviert!", "Passwort ungültig!".
LoginCheck CheckLogin(kv::fb::Transaction& tx, const QString& userName, const QString& password);

// The user's own password change at login. Returns the German message to show; `changed`
// tells whether the new password was stored (which also clears the must-change flag).
QString ChangeOwnPassword(kv::fb::Transaction& tx, int accountNr, const QString& newPassword,
                          const QString& repetition, bool* changed);

} // namespace kv::rights
