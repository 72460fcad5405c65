/*
 * Tests for the translation service on a database fixture. SetUp fills the language, identifier,
 * text and customer-assignment tables and commits; each test then loads translations for a
 * customer and document code and reads plain values and translated texts. Loaded translations are
 * reset through a free function in both SetUp and TearDown, so nothing carries over between tests.
 * The registered helper counts identifier rows to show that a text without translation is recorded
 * only once.
 */
#include "data/services/Translations.h"

#include "ServicesFixture.h"

using namespace kv;

namespace {

class TranslationsTest : public ServicesDbTest {
protected:
    void SetUp() override
    {
        ServicesDbTest::SetUp();
        ResetTranslations();
        // Language 3 is switched off, so its texts are never used, even where an assignment picks
        // it.
        exec("insert into t_sprache (nr, name, aktiv) values (1, \"Deutsch\", 1)");
        exec("insert into t_sprache (nr, name, aktiv) values (2, \"Englisch\", 1)");
        exec("insert into t_sprache (nr, name, aktiv) values (3, \"Französisch\", 0)");
        exec("insert into t_sprachid (nr, name, aktiv) values (10, \"LIEFERTERMIN\", 1)");
        exec("insert into t_sprachid (nr, name, aktiv) values (11, \"AB_Menge\", 1)");
        // Identifier ALT is switched off; its only text is for language 2.
        exec("insert into t_sprachid (nr, name, aktiv) values (12, \"ALT\", 0)");
        const struct {
            int sprache, id;
            const char* text;
        } texts[] = {{1, 10, "Liefertermin (KW)"}, {2, 10, "Delivery date"}, {3, 10, "Date de livraison"},
                     {2, 11, "Quantity"}, {2, 12, "old"}};
        for (const auto& t : texts)
            exec("insert into t_sprachtext (sprache, sprachid, name) values (?, ?, ?)",
                 {t.sprache, t.id, QString::fromUtf8(t.text)});
        // formular is a QVariant so that a row can carry SQL null (customer 200, language 2) as
        // well as an empty string (customer 200, language 3).
        const struct {
            int kdnr, sprache;
            QVariant formular;
        } assignments[] = {{100, 2, "AB, re"}, {100, 3, "LS"}, {200, 2, QVariant()}, {200, 3, ""}, {300, 2, "PAB"}};
        for (const auto& a : assignments)
            exec("insert into t_sprachzuordnung (kdnr, sprache, formular) values (?, ?, ?)",
                 {a.kdnr, a.sprache, a.formular});
        commit();
    }

    void TearDown() override
    {
        ResetTranslations();
        ServicesDbTest::TearDown();
    }

    // Returns how many identifiers have exactly this name. When there is at least one, it also
    // expects min(aktiv) to be 1, so every such row must be active.
    int registered(const QString& name)
    {
        kv::fb::Statement st(*tr, "select count(*), min(aktiv) from t_sprachid where name = ?");
        st.setParam(0, name);
        st.execute();
        if (st.asInt64(0) > 0) {
            EXPECT_EQ(st.asInt64(1), 1) << name.toStdString();
        }
        return int(st.asInt64(0));
    }
};

// Traces: customer 100 with "ab" matches the list "AB, re" regardless of case, so language 02 is
// used. The list comes back one code per line, as written. "GBS" is not in the list, so the
// default 01 and no codes apply. "LS" picks language 03, which has no active texts, so the key
// word itself comes back. For customer 200, the null and empty forms both apply and the later one
// (03) is used; 999 has no assignment at all.
TEST_F(TranslationsTest, LanguageOfTheCustomersAssignmentForTheDocument)
{
    const struct {
        int kdnr;
        const char* form;
        const char* sprache;
        const char* codes;
        const char* liefertermin;
    } cases[] = {
        {100, "ab", "02", "AB\r\nre", "Delivery date"},
        {100, "RE", "02", "AB\r\nre", "Delivery date"},
        {100, "GBS", "01", "", "Liefertermin (KW)"},
        {100, "LS", "03", "LS", "Liefertermin"}, // French is switched off: no texts
        {200, "LS", "03", "", "Liefertermin"},   // the last applicable assignment wins
        {300, "AB", "01", "", "Liefertermin (KW)"}, // "PAB" is another code, not "AB"
        {999, "AB", "01", "", "Liefertermin (KW)"},
    };
    for (const auto& c : cases) {
        LoadTranslations(*tr, c.kdnr, QString::fromLatin1(c.form));
        const std::string what = std::to_string(c.kdnr) + " " + c.form;
        EXPECT_EQ(TranslationValue("Sprache"), QString::fromLatin1(c.sprache)) << what;
        EXPECT_EQ(TranslationValue("SPRACHKDNRFORM"), QString::fromLatin1(c.codes)) << what;
        // The document code is kept in upper case whatever case was passed.
        EXPECT_EQ(TranslationValue("form"), QString::fromLatin1(c.form).toUpper()) << what;
        EXPECT_EQ(TranslationValue("KDNR"), QString::number(c.kdnr)) << what;
        EXPECT_EQ(Translate(*tr, "Liefertermin"), QString::fromUtf8(c.liefertermin)) << what;
    }
}

// AB_MENGE has only a language-2 text. Loading customer 100 for AB finds it, and the loaded value
// is also readable under "02_ab_menge", made of language, document code and word. For RE no such
// identifier exists, so the word comes back unchanged.
TEST_F(TranslationsTest, DocumentSpecificTextBeforeTheGeneralOne)
{
    LoadTranslations(*tr, 100, "AB");
    EXPECT_EQ(Translate(*tr, "Menge"), u"Quantity");
    EXPECT_EQ(TranslationValue("02_ab_menge"), u"Quantity");
    LoadTranslations(*tr, 100, "RE");
    EXPECT_EQ(Translate(*tr, "Menge"), u"Menge");
}

// With no LoadTranslations call, Translate still finds the language-1 text. KDNR reads -1 and FORM
// is empty, so lookup works with no customer loaded. The lookup ignores case ("liefertermin").
TEST_F(TranslationsTest, WithoutTableTheNeutralOneIsLoaded)
{
    EXPECT_EQ(Translate(*tr, "liefertermin"), u"Liefertermin (KW)");
    EXPECT_EQ(TranslationValue("KDNR"), u"-1");
    EXPECT_EQ(TranslationValue("FORM"), QString());
}

// An unknown text is registered once, as document code, underscore and the upper-cased text.
// Asking again in another case adds no second row, and the input text is returned unchanged each
// time.
TEST_F(TranslationsTest, MissingTextIsRegisteredOnce)
{
    LoadTranslations(*tr, 100, "AB");
    ASSERT_EQ(registered("AB_UNBEKANNTER TEXT"), 0);
    EXPECT_EQ(Translate(*tr, "Unbekannter Text"), u"Unbekannter Text");
    EXPECT_EQ(registered("AB_UNBEKANNTER TEXT"), 1);
    EXPECT_EQ(Translate(*tr, "unbekannter text"), u"unbekannter text");
    EXPECT_EQ(registered("AB_UNBEKANNTER TEXT"), 1);

    // An identifier without document code counts as registered; a switched-off one too.
    exec("insert into t_sprachid (name, aktiv) values (\"SUMME\", 1)");
    // The insert is committed so that the identifier already exists when Translate checks for it.
    commit();
    EXPECT_EQ(Translate(*tr, "Summe"), u"Summe");
    EXPECT_EQ(Translate(*tr, "alt"), u"alt");
    EXPECT_EQ(registered("AB_SUMME"), 0);
    EXPECT_EQ(registered("AB_ALT"), 0);

    // A text with a quote goes in as it is.
    EXPECT_EQ(Translate(*tr, "Zoll \"Maß\""), u"Zoll \"Maß\"");
    // The registered name keeps the quotes, and ß comes out as SS after upper-casing.
    EXPECT_EQ(registered("AB_ZOLL \"MASS\""), 1);
}

// Texts that begin with "Wert_" in any case return the part after the prefix, upper-cased: "kg"
// becomes KG, and "12,50 EUR" stays as it is. No identifier containing WERT_ is created.
TEST_F(TranslationsTest, ValueTextsAreNotTranslatedNorRegistered)
{
    LoadTranslations(*tr, 100, "AB");
    EXPECT_EQ(Translate(*tr, "Wert_12,50 EUR"), u"12,50 EUR");
    EXPECT_EQ(Translate(*tr, "wert_kg"), u"KG");
    EXPECT_EQ(scalar("select count(*) from t_sprachid where name containing \"WERT_\"").toInt(), 0);
}

} // namespace
