/*
 * Keeps account passwords and the price-replacement authorisation text as libsodium argon2 hash
 * strings, and checks typed values against them. HashPassword and VerifyPassword wrap
 * crypto_pwhash_str and crypto_pwhash_str_verify, and IsPasswordHash tells a hash from clear text
 * by its "$argon2" prefix. The writers, the login check and the upgrade steps all go through these
 * three. Every function works inside the caller's Firebird transaction, and ChangeOwnPassword is
 * the one that commits it. Each libsodium call is preceded by ensureSodium.
 */
#include "data/rights/PasswordStore.h"

#include "core/Config.h"
#include "base/Error.h"
#include "base/Prompts.h"
#include "platform/firebird/Connection.h"
#include "platform/firebird/Statement.h"
#include "platform/firebird/Transaction.h"

#include <sodium.h>

namespace kv::rights {

namespace {

void ensureSodium()
{
    // The function-local static runs sodium_init once, even with several threads. Its result is
    // cached, so a failed initialisation throws on every later call as well. A return of 1 means
    // the library was already initialised elsewhere and counts as success.
    static const int rc = sodium_init();
    if (rc < 0)
        throw kv::Error(QStringLiteral("libsodium konnte nicht initialisiert werden."));
}

} // namespace

QString DefaultAccountPassword(kv::IConfig* config)
{
    const QString fallback = QString::fromLatin1(kDefaultPasswordFallback);
    // A null config and an empty configured value both fall back to the built-in default.
    if (!config)
        return fallback;
    const QString value = config->ReadConfig(QStringLiteral("Rights"), QStringLiteral("DefaultPassword"), fallback);
    return value.isEmpty() ? fallback : value;
}

QString HashPassword(const QString& password)
{
    ensureSodium();
    const QByteArray pw = password.toUtf8();
    // crypto_pwhash_STRBYTES has room for the longest hash string plus its terminating zero, so
    // fromLatin1 can read `out` as a C string. Each call draws a new salt, so hashing the same
    // password twice gives different strings.
    char out[crypto_pwhash_STRBYTES];
    // The interactive limits set the CPU and memory cost, which is written into the hash string.
    // Verification reads the cost back from the stored string, so changing these limits affects
    // only new hashes.
    if (crypto_pwhash_str(out, pw.constData(), quint64(pw.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw kv::Error(QStringLiteral("Das Passwort konnte nicht verschlüsselt werden."));
    return QString::fromLatin1(out);
}

bool IsPasswordHash(const QString& stored)
{
    // crypto_pwhash_str output starts with "$argon2", so any other value, including an empty one,
    // counts as clear text.
    return stored.startsWith(QLatin1StringView("$argon2"));
}

bool VerifyPassword(const QString& hash, const QString& password)
{
    // A stored clear-text or empty value never matches, even when it equals the typed password.
    // Such accounts can log in only after an upgrade step has hashed their value.
    if (!IsPasswordHash(hash))
        return false;
    ensureSodium();
    // The hash string is ASCII, so the Latin-1 conversion keeps it byte for byte. The password
    // goes in as UTF-8, the same encoding HashPassword used.
    const QByteArray h = hash.toLatin1();
    const QByteArray pw = password.toUtf8();
    return crypto_pwhash_str_verify(h.constData(), pw.constData(), quint64(pw.size())) == 0;
}

QString ProposePassword()
{
    ensureSodium();
    QString s;
    for (int i = 0; i < 8; ++i)
        s += QChar(char16_t(48 + randombytes_uniform(42)));
    return s.toLower();
}

bool SetAccountPassword(kv::fb::Transaction& tx, int accountNr, const QString& password, bool mustChange)
{
    kv::fb::Statement st(tx, QStringLiteral("update t_lms_account set acc_pw=:pw, acc_pw_aendern=:chg where nr=:nr"));
    st.setParam(QStringLiteral("pw"), HashPassword(password));
    st.setParam(QStringLiteral("chg"), mustChange ? 1 : 0);
    st.setParam(QStringLiteral("nr"), accountNr);
    st.execute();
    // rowsAffected is 0 when no account has that nr, and that is how a missing account reports
    // false.
    return st.rowsAffected() > 0;
}

bool SetAccountPasswordByName(kv::fb::Transaction& tx, const QString& accountName, const QString& password,
                              bool mustChange)
{
    // Matches acc_name with "="; if several accounts share the name, only the first row the cursor
    // returns gets the new password.
    kv::fb::Cursor c(tx, QStringLiteral("select nr from t_lms_account where acc_name=:name"), {accountName});
    if (!c.next())
        return false;
    const int nr = int(c.asInt64(0));
    // The cursor is closed before the update runs against the same table.
    c.close();
    return SetAccountPassword(tx, nr, password, mustChange);
}

int HashClearTextPasswords(kv::fb::Transaction& tx)
{
    // Clear-text values are collected first and rewritten only after the cursor has gone out of
    // scope, so no update runs while the select is still open. Rows that already hold a hash are
    // skipped; a second call straight afterwards therefore changes nothing and returns 0.
    QList<QPair<int, QString>> clear;
    {
        kv::fb::Cursor c(tx, QStringLiteral("select nr, acc_pw from t_lms_account where acc_pw is not null and acc_pw<>''"));
        while (c.next()) {
            const QString pw = c.asString(QStringLiteral("ACC_PW"));
            if (!IsPasswordHash(pw))
                clear.append({int(c.asInt64(QStringLiteral("NR"))), pw});
        }
    }
    // One statement object serves all rows, with only the parameters changing. If HashPassword
    // throws midway, the rows already updated stay pending in the caller's transaction.
    kv::fb::Statement st(tx, QStringLiteral("update t_lms_account set acc_pw=:pw where nr=:nr"));
    for (const auto& [nr, pw] : clear) {
        st.setParam(QStringLiteral("pw"), HashPassword(pw));
        st.setParam(QStringLiteral("nr"), nr);
        st.execute();
    }
    return int(clear.size());
}

void AfterSchemaStep(kv::fb::Transaction& tx, int version)
{
    // Both checks use >=, so a call for any later version repeats both steps. Both steps skip
    // values that are already hashed, so repeating them rewrites nothing.
    if (version >= 2)
        HashClearTextPasswords(tx);
    if (version >= 5)
        HashReplacePricesText(tx);
}

namespace {

QString storedReplacePricesText(kv::fb::Transaction& tx, bool* found)
{
    // Reads row 1 of t_setup. `found` tells whether that row exists, which SetReplacePricesText
    // needs to choose between update and insert; a missing row gives an empty string.
    kv::fb::Statement st(tx, QStringLiteral("select pwd_replace_preise from t_setup where nr=1"));
    st.execute();
    *found = st.hasRow();
    return st.hasRow() ? st.asString(QStringLiteral("PWD_REPLACE_PREISE")) : QString();
}

} // namespace

bool CheckReplacePricesText(kv::fb::Transaction& tx, const QString& typed)
{
    bool found = false;
    const QString stored = storedReplacePricesText(tx, &found);
    // An empty typed text is refused before any hashing. A missing row or a text still stored in
    // clear gives false through VerifyPassword.
    return !typed.isEmpty() && VerifyPassword(stored, typed);
}

void SetReplacePricesText(kv::fb::Transaction& tx, const QString& text)
{
    bool found = false;
    storedReplacePricesText(tx, &found);
    // Inserts row 1 when t_setup has none yet and updates it otherwise. The parameter is bound by
    // position because both statements use "?".
    kv::fb::Statement st(tx, found ? QStringLiteral("update t_setup set pwd_replace_preise=? where nr=1")
                                   : QStringLiteral("insert into t_setup (pwd_replace_preise, nr) values (?, 1)"));
    // An empty text is bound as an empty QVariant, which removes the stored text.
    // CheckReplacePricesText then refuses every input.
    st.setParam(0, text.isEmpty() ? QVariant() : QVariant(HashPassword(text)));
    st.execute();
}

bool HashReplacePricesText(kv::fb::Transaction& tx)
{
    bool found = false;
    const QString stored = storedReplacePricesText(tx, &found);
    // With nothing stored, or a value that is already a hash, nothing is written and the result is
    // false. Otherwise the clear text itself is hashed, so users go on typing the same words.
    if (stored.isEmpty() || IsPasswordHash(stored))
        return false;
    kv::fb::Statement st(tx, QStringLiteral("update t_setup set pwd_replace_preise=? where nr=1"));
    st.setParam(0, HashPassword(stored));
    st.execute();
    return true;
}

bool AskReplacePricesText(kv::fb::Transaction& tx, QWidget* parent)
{
    const std::optional<QString> typed =
        Prompts().Input(QStringLiteral("Berechtigung"), QStringLiteral("Bitte Berechtigungstext eingeben:"), QString(),
                        parent);
    // No value means the prompt was cancelled. That refuses without an error message, unlike a
    // wrong text.
    if (!typed)
        return false;
    if (CheckReplacePricesText(tx, *typed))
        return true;
    Tell(PromptKind::Error, QStringLiteral("Berechtigungstext ungültig!"), parent);
    return false;
}

LoginCheck CheckLogin(kv::fb::Transaction& tx, const QString& userName, const QString& password)
{
    LoginCheck r;
    kv::fb::Cursor c(tx,
                     QStringLiteral(" select nr, acc_pw, acc_typ, acc_name, acc_active, acc_profil, acc_werksfilter, "
                                    "acc_vertreterfilter, acc_pw_aendern from t_lms_account where acc_name=:name "),
                     {userName});
    // Steps: 1 means no account has this exact name, 2 means the account type is above 0, 3 means
    // the account is inactive, 4 means the password is wrong. Steps 1 and 2 give the same message,
    // so only `step` tells them apart.
    if (!c.next()) {
        r.step = 1;
        r.message = QStringLiteral("Benutzer nicht definiert!");
        return r;
    }
    const QString stored = c.asString(c.indexOrThrow(QStringLiteral("acc_pw")));
    r.accTyp = int(c.asInt64(c.indexOrThrow(QStringLiteral("acc_typ"))));
    const int active = int(c.asInt64(c.indexOrThrow(QStringLiteral("acc_active"))));
    // The type and active checks run before the password is verified, so a group account or a
    // deactivated user is refused without spending the argon2 cost.
    if (r.accTyp > 0) {
        r.step = 2;
        r.message = QStringLiteral("Benutzer nicht definiert!");
        return r;
    }
    if (active != 1) {
        r.step = 3;
        r.message = QStringLiteral("Benutzer deaktiviert!");
        return r;
    }
    if (!VerifyPassword(stored, password)) {
        r.step = 4;
        r.message = QStringLiteral("Passwort ungültig!");
        return r;
    }
    // Only a full pass fills nr and the account fields; a refused result keeps nr at -1. accTyp is
    // already set for refusals from step 2 on.
    r.ok = true;
    r.nr = int(c.asInt64(c.indexOrThrow(QStringLiteral("nr"))));
    r.accName = c.asString(c.indexOrThrow(QStringLiteral("acc_name")));
    r.accProfil = c.asString(c.indexOrThrow(QStringLiteral("acc_profil")));
    r.werksFilter = int(c.asInt64(c.indexOrThrow(QStringLiteral("acc_werksfilter"))));
    r.vertreterFilter = c.asString(c.indexOrThrow(QStringLiteral("acc_vertreterfilter")));
    // Any nonzero acc_pw_aendern means the password must be changed; SetAccountPassword writes it
    // as 1 or 0.
    r.mustChangePassword = c.asInt64(c.indexOrThrow(QStringLiteral("acc_pw_aendern"))) != 0;
    return r;
}

QString ChangeOwnPassword(kv::fb::Transaction& tx, int accountNr, const QString& newPassword,
                          const QString& repetition, bool* changed)
{
    *changed = false;
    // size() counts UTF-16 code units. The length and repetition checks come first, so a refused
    // change touches no row.
    if (newPassword.size() < 4)
        return QStringLiteral("Das Passwort muss mindestens 4 Zeichen enthalten.\n\n"
                              "Die Passwortänderung wurde NICHT durchgeführt!");
    if (newPassword != repetition)
        return QStringLiteral("Die Passwortwiederholung ist nicht korrekt.\n\n"
                              "Die Passwortänderung wurde NICHT durchgeführt!");
    if (!SetAccountPassword(tx, accountNr, newPassword, false))
        return QStringLiteral("Benutzer nicht definiert!");
    // Commits the caller's transaction on success, including anything else done in it. `changed`
    // becomes true only after commit returns.
    tx.commit();
    *changed = true;
    return QStringLiteral("Passwort erfolgreich geändert!");
}

} // namespace kv::rights
