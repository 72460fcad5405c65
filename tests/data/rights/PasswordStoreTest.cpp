/*
 * Tests the password helpers of the rights module. It covers hashing and verifying account
 * passwords, proposing random passwords and reading the default password from the config. It also
 * covers the database paths that store, upgrade and check account passwords and the
 * price-replacement authorisation text. The RightsDb fixture tests create rows with account() and
 * write inside an inner transaction scope that commits before a fresh transaction reads back.
 * Several tests run AfterSchemaStep or the hashing pass twice to show that existing hashes are
 * left untouched.
 */
#include "data/rights/PasswordStore.h"

#include "core/Config.h"
#include "support/TempDir.h"
#include "RightsFixture.h"

using namespace kv::rights;
using rightstest::RightsDb;

TEST(PasswordStore, HashVerifiesOnlyTheRightPassword)
{
    // The hash must be recognised by IsPasswordHash and must not contain the clear text. Only the
    // exact password verifies, so a change of case or an empty string fails.
    const QString h = HashPassword(QStringLiteral("Demo2026!"));
    EXPECT_TRUE(IsPasswordHash(h));
    EXPECT_FALSE(h.contains(QStringLiteral("Demo2026!")));
    EXPECT_LE(h.size(), 128); // fits t_lms_account.acc_pw
    EXPECT_TRUE(VerifyPassword(h, QStringLiteral("Demo2026!")));
    EXPECT_FALSE(VerifyPassword(h, QStringLiteral("demo2026!")));
    EXPECT_FALSE(VerifyPassword(h, QString()));
    // Salted: the same password never gives the same text twice.
    EXPECT_NE(HashPassword(QStringLiteral("Demo2026!")), h);
    // A clear-text value in the column is never accepted as a password.
    EXPECT_FALSE(VerifyPassword(QStringLiteral("geheim"), QStringLiteral("geheim")));
    EXPECT_FALSE(IsPasswordHash(QStringLiteral("geheim")));
    // Umlauts survive the round trip.
    EXPECT_TRUE(VerifyPassword(HashPassword(QStringLiteral("Größe1")), QStringLiteral("Größe1")));
}

TEST(PasswordStore, ProposalIsEightLowerCasedCharactersOfTheRange)
{
    // Counts distinct proposals: with 20 draws, more than 15 distinct values shows the output is
    // not constant while leaving room for a rare repeat.
    QSet<QString> seen;
    for (int n = 0; n < 20; ++n) {
        const QString p = ProposePassword();
        ASSERT_EQ(p.size(), 8);
        for (QChar ch : p) {
            const ushort u = ch.unicode();
            // Each character must have a code from 48 to 64 or be a lower-case letter from a to y,
            // so z and upper case fall outside the allowed set.
            const bool inRange = (u >= 48 && u <= 64) || (u >= 'a' && u <= 'y');
            EXPECT_TRUE(inRange) << p.toStdString();
        }
        seen.insert(p);
    }
    EXPECT_GT(seen.size(), 15); // random, not a fixed text
}

TEST(PasswordStore, DefaultPasswordIsASetting)
{
    // A null config and a config without the DefaultPassword key in [Rights] both give the same
    // fallback text; only that key overrides it.
    EXPECT_EQ(DefaultAccountPassword(nullptr), QStringLiteral("kord"));
    kvtest::TempDir dir;
    kv::TConfig configured(dir.write(QStringLiteral("Kordavent.cfg"), "[Rights]\nDefaultPassword=Anf4ng\n"));
    EXPECT_EQ(DefaultAccountPassword(&configured), QStringLiteral("Anf4ng"));
    kv::TConfig without(dir.write(QStringLiteral("leer.cfg"), "[Info]\n"));
    EXPECT_EQ(DefaultAccountPassword(&without), QStringLiteral("kord"));
}

TEST_F(RightsDb, HashClearTextPasswordsReplacesOnlyClearText)
{
    const QString existing = HashPassword(QStringLiteral("schon"));
    // Three accounts cover clear text, an existing hash and a null column. Only the first should
    // be rewritten, so the pass must report a count of 1.
    const int clear = account(QStringLiteral("KLAR"), 0, QStringLiteral("geheim"));
    const int hashed = account(QStringLiteral("HASH"), 0, existing);
    const int none = account(QStringLiteral("OHNE"), 1);
    {
        // Committed in its own scope so the reading transaction below sees the rewritten column.
        kv::fb::Transaction tx(*db);
        EXPECT_EQ(HashClearTextPasswords(tx), 1);
        tx.commit();
    }
    kv::fb::Transaction tx(*db);
    // Reads acc_pw by nr and maps a null column to "<null>", so the null case can be compared as
    // text.
    auto pw = [&](int nr) {
        kv::fb::Cursor c(tx, QStringLiteral("select acc_pw from t_lms_account where nr=?"), {nr});
        EXPECT_TRUE(c.next());
        return c.isNull(0) ? QStringLiteral("<null>") : c.asString(0);
    };
    EXPECT_TRUE(VerifyPassword(pw(clear), QStringLiteral("geheim")));
    // Because hashing is salted, rehashing would change the text; equality proves the existing
    // hash was skipped.
    EXPECT_EQ(pw(hashed), existing);
    EXPECT_EQ(pw(none), QStringLiteral("<null>"));
    // A second run finds nothing left to do.
    EXPECT_EQ(HashClearTextPasswords(tx), 0);
}

TEST_F(RightsDb, LoginCheckTable)
{
    account(QStringLiteral("MEIER"), 0, HashPassword(QStringLiteral("Sommer24")));
    account(QStringLiteral("VERKAUF"), 1, HashPassword(QStringLiteral("Sommer24")));
    account(QStringLiteral("ALT"), 0, HashPassword(QStringLiteral("Sommer24")), 0);
    account(QStringLiteral("KLAR"), 0, QStringLiteral("Sommer24")); // not yet upgraded

    // Each case gives user, typed password, expected result and expected message; an empty message
    // goes only with success.
    struct Case { const char* user; const char* pw; bool ok; const char* message; };
    const Case cases[] = {
        {"MEIER", "Sommer24", true, ""},
        {"MEIER", "sommer24", false, "Passwort ungültig!"},
        {"MEIER", "", false, "Passwort ungültig!"},
        {"NIEMAND", "Sommer24", false, "Benutzer nicht definiert!"},
        {"VERKAUF", "Sommer24", false, "Benutzer nicht definiert!"},
        {"ALT", "Sommer24", false, "Benutzer deaktiviert!"},
        {"ALT", "falsch", false, "Benutzer deaktiviert!"}, // the active flag is checked first
        {"KLAR", "Sommer24", false, "Passwort ungültig!"},
        {"MEIER' or '1'='1", "x", false, "Benutzer nicht definiert!"},
    };
    kv::fb::Transaction tx(*db);
    for (const Case& c : cases) {
        // The cases fix the order of checks: an unknown name comes first, then deactivation, then
        // the password. A clear-text column fails even when the typed text matches it, and a name
        // containing quotes is looked up literally, so it finds no user.
        const LoginCheck r = CheckLogin(tx, QString::fromUtf8(c.user), QString::fromUtf8(c.pw));
        EXPECT_EQ(r.ok, c.ok) << c.user;
        EXPECT_EQ(r.message, QString::fromUtf8(c.message)) << c.user;
        // Only the MEIER case succeeds, so the returned name, a positive nr and a cleared
        // must-change flag are checked just for it.
        if (r.ok) {
            EXPECT_EQ(r.accName, QStringLiteral("MEIER"));
            EXPECT_GT(r.nr, 0);
            EXPECT_FALSE(r.mustChangePassword);
        }
    }
}

TEST_F(RightsDb, OwnPasswordChangeChecksAndClearsTheMustChangeFlag)
{
    const int nr = account(QStringLiteral("NEU"), 0);
    {
        kv::fb::Transaction tx(*db);
        // The trailing true sets the must-change flag that the login below must report.
        ASSERT_TRUE(SetAccountPassword(tx, nr, QStringLiteral("kord"), true));
        tx.commit();
    }
    kv::fb::Transaction tx(*db);
    LoginCheck r = CheckLogin(tx, QStringLiteral("NEU"), QStringLiteral("kord"));
    ASSERT_TRUE(r.ok);
    EXPECT_TRUE(r.mustChangePassword);

    // Starts as true so that the refusals below prove the function resets it to false.
    bool changed = true;
    // A three-character password is refused for length even though both entries match.
    EXPECT_EQ(ChangeOwnPassword(tx, nr, QStringLiteral("abc"), QStringLiteral("abc"), &changed),
              QStringLiteral("Das Passwort muss mindestens 4 Zeichen enthalten.\n\nDie Passwortänderung wurde NICHT durchgeführt!"));
    EXPECT_FALSE(changed);
    EXPECT_EQ(ChangeOwnPassword(tx, nr, QStringLiteral("abcd1"), QStringLiteral("abcd2"), &changed),
              QStringLiteral("Die Passwortwiederholung ist nicht korrekt.\n\nDie Passwortänderung wurde NICHT durchgeführt!"));
    EXPECT_FALSE(changed);
    // After both refusals the old password still logs in, so nothing was written.
    EXPECT_TRUE(CheckLogin(tx, QStringLiteral("NEU"), QStringLiteral("kord")).ok);

    EXPECT_EQ(ChangeOwnPassword(tx, nr, QStringLiteral("Herbst25"), QStringLiteral("Herbst25"), &changed),
              QStringLiteral("Passwort erfolgreich geändert!"));
    EXPECT_TRUE(changed);
    // A separate transaction confirms the change: the old password fails, the new one passes and
    // the must-change flag is gone.
    kv::fb::Transaction check(*db);
    EXPECT_FALSE(CheckLogin(check, QStringLiteral("NEU"), QStringLiteral("kord")).ok);
    r = CheckLogin(check, QStringLiteral("NEU"), QStringLiteral("Herbst25"));
    EXPECT_TRUE(r.ok);
    EXPECT_FALSE(r.mustChangePassword);
}

TEST_F(RightsDb, DemoPasswordIsSetByName)
{
    account(QStringLiteral("DEMO"), 0);
    kv::fb::Transaction tx(*db);
    // Setting by name returns false when no account carries the name, and no row is created.
    EXPECT_TRUE(SetAccountPasswordByName(tx, QStringLiteral("DEMO"), QStringLiteral("Demo2026!"), false));
    EXPECT_FALSE(SetAccountPasswordByName(tx, QStringLiteral("FEHLT"), QStringLiteral("x"), false));
    EXPECT_TRUE(CheckLogin(tx, QStringLiteral("DEMO"), QStringLiteral("Demo2026!")).ok);
}

TEST_F(RightsDb, UpgradeStepsHashClearTextPasswordsRepeatably)
{
    const int nr = account(QStringLiteral("KLAR"), 0, QStringLiteral("geheim"));
    auto stored = [&]() {
        kv::fb::Transaction tx(*db);
        kv::fb::Cursor c(tx, QStringLiteral("select acc_pw from t_lms_account where nr=?"), {nr});
        EXPECT_TRUE(c.next());
        return c.asString(0);
    };
    auto step = [&](int version) {
        kv::fb::Transaction tx(*db);
        // Each call runs in its own committed transaction, so stored() sees the result of the
        // step.
        AfterSchemaStep(tx, version);
        tx.commit();
    };
    step(1); // before version 2 the accounts stay as they are
    EXPECT_EQ(stored(), QStringLiteral("geheim"));
    step(3); // any later step still hashes what is left in clear
    const QString hashed = stored();
    EXPECT_TRUE(VerifyPassword(hashed, QStringLiteral("geheim")));
    step(3); // repeatable: a hash is not hashed again
    // Equal text after a second step proves the salted hash was not hashed again.
    EXPECT_EQ(stored(), hashed);
    kv::fb::Transaction tx(*db);
    // Login still accepts the original password through the upgraded hash.
    EXPECT_TRUE(CheckLogin(tx, QStringLiteral("KLAR"), QStringLiteral("geheim")).ok);
}

TEST_F(RightsDb, AuthorisationTextIsKeptAsAHashAndCheckedAgainstIt)
{
    auto stored = [&]() {
        kv::fb::Transaction tx(*db);
        kv::fb::Cursor c(tx, QStringLiteral("select pwd_replace_preise from t_setup where nr=1"));
        // Keeps a missing t_setup row apart from a null column, so either state can be reported.
        return c.next() ? (c.isNull(0) ? QStringLiteral("<null>") : c.asString(0)) : QStringLiteral("<no row>");
    };
    auto check = [&](const QString& typed) {
        kv::fb::Transaction tx(*db);
        return CheckReplacePricesText(tx, typed);
    };
    // Nothing stored: nothing unlocks, not even an empty text.
    EXPECT_FALSE(check(QString()));
    EXPECT_FALSE(check(QStringLiteral("Preise'26")));
    {
        kv::fb::Transaction tx(*db);
        // Setting the text must store only a hash; the checks below confirm the stored value
        // contains no part of it.
        SetReplacePricesText(tx, QStringLiteral("Preise'26"));
        tx.commit();
    }
    const QString hash = stored();
    EXPECT_TRUE(IsPasswordHash(hash));
    EXPECT_FALSE(hash.contains(QStringLiteral("Preise")));
    struct Case {
        const char* typed;
        bool ok;
    } cases[] = {{"Preise'26", true}, {"preise'26", false}, {"", false}, {"Preise'26 ", false}};
    // Only the exact text unlocks. Lower case, empty and a trailing space all fail, so nothing is
    // trimmed or case-folded.
    for (const Case& c : cases)
        EXPECT_EQ(check(QString::fromUtf8(c.typed)), c.ok) << c.typed;

    // The prompt: a wrong text is refused with a message, the typed text is shown nowhere.
    kvtest::ScriptedPrompts prompts;
    // Answers are consumed in order, one per call below: a wrong text fails, the right one passes,
    // and the cancel returns false.
    prompts.Text(QStringLiteral("falsch")).Text(QStringLiteral("Preise'26")).Cancel();
    kv::fb::Transaction tx(*db);
    EXPECT_FALSE(AskReplacePricesText(tx));
    EXPECT_TRUE(AskReplacePricesText(tx));
    EXPECT_FALSE(AskReplacePricesText(tx));
    // Exactly one error prompt is expected, and it comes from the wrong text; a cancel shows none.
    EXPECT_EQ(prompts.texts(kv::PromptKind::Error), QStringList{"Berechtigungstext ungültig!"});
    // Neither the prompt text nor its default text may reveal the stored authorisation text.
    for (const auto& shown : prompts.shown())
        EXPECT_FALSE(shown.text.contains(QStringLiteral("Preise")) || shown.defaultText.contains(QStringLiteral("Preise")));
}

TEST_F(RightsDb, UpgradeStepFiveHashesTheAuthorisationTextKeptInClear)
{
    // Writes the authorisation text in clear directly, bypassing SetReplacePricesText, to mimic
    // data from before the upgrade.
    exec(QStringLiteral("insert into t_setup (nr, pwd_replace_preise) values (1, 'Klartext-26')"));
    auto step = [&](int version) {
        kv::fb::Transaction tx(*db);
        AfterSchemaStep(tx, version);
        tx.commit();
    };
    auto stored = [&]() {
        kv::fb::Transaction tx(*db);
        kv::fb::Cursor c(tx, QStringLiteral("select pwd_replace_preise from t_setup where nr=1"));
        EXPECT_TRUE(c.next());
        return c.asString(0);
    };
    step(4); // before the column was wide enough the text stays
    EXPECT_EQ(stored(), QStringLiteral("Klartext-26"));
    // Step 5 hashes the clear text; running it again must leave that hash unchanged.
    step(5);
    const QString hashed = stored();
    EXPECT_TRUE(VerifyPassword(hashed, QStringLiteral("Klartext-26")));
    step(5); // repeatable
    EXPECT_EQ(stored(), hashed);
    kv::fb::Transaction tx(*db);
    // The check then accepts the original text against the stored hash.
    EXPECT_TRUE(CheckReplacePricesText(tx, QStringLiteral("Klartext-26")));
}
