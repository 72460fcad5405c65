// The customer article rules against a real database: protection of articles used in orders,
// save checks, price scales, the copy, set components and the set tree, going to an article,
// the quick filters and the representative filter.
#include "ArticleFixture.h"

#include "base/Error.h"
#include "platform/dataset/Field.h"
#include "platform/firebird/Transaction.h"
#include "sales/services/LinePrice.h"

#include <algorithm>
#include <functional>

using kv::sales::articles::QuickFilter;
using kv::sales::articles::SetTreeNode;
using kv::sales::articles::TSonderpreiseData;
namespace build = kvtest::build;

namespace {

// Takes its argument by value and sorts that copy, so column lists compare regardless of order.
QStringList Sorted(QStringList l)
{
    std::sort(l.begin(), l.end());
    return l;
}

// The fixture supplies db, rights, prompts, open(), at(), articles(), committed() and data, which
// all tests below share.
class SonderpreiseDataTest : public kvtest::ArticleFixture {};

// Once an article appears in an order position, its dimension and note columns become read-only
// unless the user holds the matching right; admin mode and unused articles lock nothing.
TEST_F(SonderpreiseDataTest, ArticlesUsedInOrdersAreProtectedByRights)
{
    const auto used = build::customerArticle(*db);
    build::order(*db, {.kdnr = used.kdnr, .positions = {{.sonprNr = used.nr}}});
    const auto unused = build::customerArticle(*db, {.kdnr = used.kdnr});
    struct Case {
        const char* what;
        QStringList rights;
        bool admin;
        int article;
        QStringList want;
    };
    // The full list of columns that can be locked, kept in sorted order so that mid(0, 6) drops
    // only vermerk_intern_lang.
    const QStringList all{"artikelnr", "breite", "hoehe", "kdnr", "laenge", "lagen", "vermerk_intern_lang"};
    const Case cases[] = {
        {"no further right", {"003.001."}, false, used.nr, all},
        {"dimensions", {"003.001.", "003.002."}, false, used.nr, {"artikelnr", "kdnr", "vermerk_intern_lang"}},
        {"dimensions and note", {"003.001.", "003.002.", "003.004."}, false, used.nr, {"artikelnr", "kdnr"}},
        {"note only", {"003.001.", "003.004."}, false, used.nr, Sorted(QStringList(all).mid(0, 6))},
        {"admin mode", {"003.001."}, true, used.nr, {}},
        {"not used in an order", {"003.001."}, false, unused.nr, {}},
    };
    for (const Case& c : cases) {
        // rights is a fixture member read when the data module is opened, so it must be set before
        // open().
        rights = c.rights;
        open({.adminMode = c.admin});
        ASSERT_TRUE(at(c.article)) << c.what;
        articles().edit();
        // The read-only columns are computed when the edit starts, which is why they are read
        // after edit() and before cancel().
        EXPECT_EQ(Sorted(data->ReadOnlyColumns()), Sorted(c.want)) << c.what;
        articles().cancel();
    }
    // Inserting clears the marks the last edit left.
    rights = {"003.001."};
    // The article must first get its marks from an edit, so that append() can be shown to clear
    // them.
    open();
    ASSERT_TRUE(at(used.nr));
    articles().edit();
    articles().cancel();
    articles().append();
    EXPECT_TRUE(data->ReadOnlyColumns().isEmpty());
    articles().cancel();
}

// On post, a protected column whose value differs from the stored one is put back and a warning is
// shown, while the other changes in the same record are still saved.
TEST_F(SonderpreiseDataTest, AProtectedValueThatChangedAnywayIsPutBackWithAWarning)
{
    const auto a = build::customerArticle(*db, {.breite = 120});
    build::order(*db, {.kdnr = a.kdnr, .positions = {{.sonprNr = a.nr}}});
    open();
    ASSERT_TRUE(at(a.nr));
    articles().edit();
    // A value that reached the edit buffer past the read-only mark (a rule of another column).
    kv::Field& breite = articles().fieldByName(QStringLiteral("BREITE"));
    ASSERT_TRUE(breite.readOnly);
    // The read-only flag is lifted only long enough to put a value into the buffer, then restored,
    // so that post sees a locked column with a changed value.
    breite.readOnly = false;
    breite.setValue(999);
    breite.readOnly = true;
    // A real change to an unprotected column, so the post writes a row and the kept value can be
    // checked.
    articles().setValue(QStringLiteral("BESTELLNR_EXTERN"), QStringLiteral("B-1"));
    articles().post();
    EXPECT_EQ(
        prompts.texts(kv::PromptKind::Warning),
        QStringList{QString::fromUtf8("Ursprünglicher Wert für \"Breite\" wurde wieder eingetragen (Schreibschutz).")});
    EXPECT_EQ(committed("select breite from t_sonderpreise where nr=?", {a.nr}).toDouble(), 120);
    EXPECT_EQ(committed("select bestellnr_extern from t_sonderpreise where nr=?", {a.nr}), "B-1");
}

// Each case builds a fresh article, changes it in the edit buffer, queues the answers to the
// expected questions, then posts. It checks both the prompts shown and the committed value of one
// column.
TEST_F(SonderpreiseDataTest, SaveChecks)
{
    // The builder's article evidently carries a PM quantity of 50 and a carrier quantity of 2000,
    // since the rejected case keeps 2000 and the accepted one stores 20 × 50 = 1000.
    const QString lmPm = QString::fromUtf8("LM-Füllmenge muss größer als die PM-Füllmenge sein!\n\n"
                                           "Soll die LM-Füllmenge 1000 (20 * 50) betragen?");
    const QString label = QString::fromUtf8("Label-Druck kann nur mit gültigen Angaben für Packmittel und PM-Füllmenge "
                                            "aktiviert werden!");
    const QString dims = QString::fromUtf8(
        "Achtung - unvollständige oder ungültige Lademittelabmessungen :\n\nUm den Vorgang abzuschließen, müssen für "
        "das zugeordnete Lademittel\ndie Abmessungen korrekt hinterlegt sein.\n\nBreite x Länge x Höhe [mm], jeweils > "
        "0 und maximal 4-stellig !");
    const QString werk = QStringLiteral("Achtung - Werkszuordnung ( 1 oder 2) ist ein Pflichtfeld !");
    const QString security =
        QStringLiteral("Sicherheitsabfrage:\n\nSoll die Kundenartikelnummer wirklich\nvon K-4711 \n"
                       "auf K-4712 \ngeändert werden?");
    const QString ediText = QString::fromUtf8("Dieser EDI-Artikel kann nun erst durch einen erneuten Abruf wieder "
                                              "aktiviert werden!\nÄnderungen wirklich speichern?");
    using Change = std::function<void(kv::TOBK_Query&)>;
    // The pairs are copied into a QList because the array behind an initializer_list lives only
    // until the end of the full expression, while the returned closure runs later.
    const auto set = [](std::initializer_list<std::pair<const char*, QVariant>> values) -> Change {
        const QList<std::pair<const char*, QVariant>> list(values);
        return [list](kv::TOBK_Query& q) {
            for (const auto& [column, value] : list)
                q.setValue(QLatin1String(column), value);
        };
    };
    struct Case {
        const char* what;
        bool edi;
        Change change;
        QList<bool> answers;
        QStringList prompts;
        bool saved;
        const char* column; // checked in the database afterwards
        QString want;
    };
    // A null QVariant clears PACKMITTEL, which must make the label print check fail.
    const QVariant null;
    const Case cases[] = {
        {"LM below PM, yes multiplies",
         false,
         set({{"LADEMITTEL_ANZAHL", 20}}),
         {true},
         {lmPm},
         true,
         "lademittel_anzahl",
         "1000"},
        {"LM below PM, no aborts",
         false,
         set({{"LADEMITTEL_ANZAHL", 20}}),
         {false},
         {lmPm},
         false,
         "lademittel_anzahl",
         "2000"},
        {"label without pack",
         false,
         set({{"PM_DRUCK", 1}, {"PACKMITTEL", null}}),
         {},
         {label},
         false,
         "pm_druck",
         "0"},
        {"label without PM quantity",
         false,
         set({{"PM_DRUCK", 1}, {"PACKMITTEL_ANZAHL", 0}}),
         {},
         {label},
         false,
         "pm_druck",
         "0"},
        {"label with pack", false, set({{"PM_DRUCK", 1}}), {}, {}, true, "pm_druck", "1"},
        {"own dimensions 0",
         false,
         set({{"LADEMITTEL", "GITTER"}, {"LM_B", 0}, {"LM_L", 1}, {"LM_H", 1}}),
         {},
         {dims},
         false,
         "lademittel",
         "EURO"},
        {"own dimensions missing", false, set({{"LADEMITTEL", "GITTER"}}), {}, {dims}, false, "lademittel", "EURO"},
        {"own dimensions 1",
         false,
         set({{"LADEMITTEL", "GITTER"}, {"LM_B", 1}, {"LM_L", 1}, {"LM_H", 1}}),
         {},
         {},
         true,
         "lademittel",
         "GITTER"},
        {"own dimensions 9999",
         false,
         set({{"LADEMITTEL", "GITTER"}, {"LM_B", 9999}, {"LM_L", 9999}, {"LM_H", 9999}}),
         {},
         {},
         true,
         "lm_l",
         "9999"},
        {"own dimensions 10000",
         false,
         set({{"LADEMITTEL", "GITTER"}, {"LM_B", 1}, {"LM_L", 10000}, {"LM_H", 1}}),
         {},
         {dims},
         false,
         "lademittel",
         "EURO"},
        {"plant 3", false, set({{"WERK", 3}}), {}, {werk}, false, "werk", "1"},
        {"plant 2", false, set({{"WERK", 2}}), {}, {}, true, "werk", "2"},
        {"customer article number, no",
         false,
         set({{"ARTIKELNR_EXTERN", "K-4712"}}),
         {false},
         {security},
         false,
         "artikelnr_extern",
         "K-4711"},
        {"customer article number, yes",
         false,
         set({{"ARTIKELNR_EXTERN", "K-4712"}}),
         {true},
         {security},
         true,
         "artikelnr_extern",
         "K-4712"},
        {"EDI article, yes clears EDI",
         true,
         set({{"ARTIKELNR_EXTERN", "K-4712"}}),
         {true, true},
         {security, ediText},
         true,
         "edi",
         "0"},
        {"EDI article, no keeps it",
         true,
         set({{"ARTIKELNR_EXTERN", "K-4712"}}),
         {true, false},
         {security, ediText},
         false,
         "artikelnr_extern",
         "K-4711"},
    };
    // Carrier dimensions must each be from 1 to 9999: the cases with 0, missing and 10000 are
    // rejected, and the cases with 1 and 9999 are accepted.
    for (const Case& c : cases) {
        const auto a = build::customerArticle(*db);
        if (c.edi)
            kvtest::exec(*db, "update t_sonderpreise set edi=1 where nr=?", {a.nr});
        open();
        ASSERT_TRUE(at(a.nr)) << c.what;
        // The prompt count before this case, so only this case's prompts are compared later.
        const int before = int(prompts.shown().size());
        articles().edit();
        c.change(articles());
        // Answers are queued in advance and the prompt double uses them in order, one per
        // question.
        for (bool yes : c.answers)
            yes ? prompts.Yes() : prompts.No();
        if (c.saved) {
            EXPECT_NO_THROW(articles().post()) << c.what;
        } else {
            // A rejected save shows up as kv::DatasetAbort, and the record is cancelled so the
            // next case can open cleanly.
            EXPECT_THROW(articles().post(), kv::DatasetAbort) << c.what;
            articles().cancel();
        }
        QStringList shown = prompts.texts().mid(before);
        EXPECT_EQ(shown, c.prompts) << c.what;
        EXPECT_EQ(
            committed(QStringLiteral("select %1 from t_sonderpreise where nr=?").arg(QLatin1String(c.column)), {a.nr}),
            c.want)
            << c.what;
        // No queued answer may be left over, which proves that exactly the expected questions were
        // asked.
        EXPECT_EQ(prompts.pendingAnswers(), 0) << c.what;
    }
}

// The scale dataset hangs off the current article; its rules cover the currency code, the validity
// period, an empty quantity and the ban on scales while the article itself is being edited.
TEST_F(SonderpreiseDataTest, ScaleRules)
{
    // Lists EUR as a currency, so only that code survives the WRG rule.
    kvtest::exec(*db, "insert into t_auswahl (nr, id, wert, name) values (1, 1, 1, 'EUR')");
    // The starting scale has quantity 0 and price 10 with no period, and it is the one the
    // order-line price must still find later.
    const auto a = build::customerArticle(*db, {.scales = {{.menge = 0, .preis = 10}}});
    open();
    ASSERT_TRUE(at(a.nr));
    kv::TOBK_Query& scales = data->Scales();
    scales.open();

    // WRG is stored upper-cased when the currency is listed, otherwise cleared.
    struct Wrg {
        const char* typed;
        QVariant want;
    };
    for (const Wrg& w : {Wrg{"eur", QStringLiteral("EUR")}, Wrg{"xyz", QVariant()}}) {
        scales.append();
        scales.setValue(QStringLiteral("WRG"), QString::fromLatin1(w.typed));
        EXPECT_EQ(scales.value(QStringLiteral("WRG")), w.want) << w.typed;
        scales.cancel();
    }

    const QString missing =
        QString::fromUtf8("Ohne vollständig angegebenen Gültigkeitsbereich wird dieser Staffelpreis bei "
                          "der Auftragserfassung nicht berücksichtigt!\n\nDatumsbereich berichtigen?");
    const QString reversed =
        QString::fromUtf8("Fehlerhafter Gültigkeitsbereich (Staffelpreis wird bei der Auftragserfassung "
                          "nicht berücksichtigt)!\n\nDatumsbereich berichtigen?");
    struct Case {
        const char* what;
        QVariant von, bis;
        bool correct; // Yes: the user corrects, nothing saved
        QString prompt;
    };
    // A period from March 1 to February 1 is reversed; a period with only a start date is
    // open-ended.
    const QDateTime mar1(QDate(2026, 3, 1), QTime(0, 0)), feb1(QDate(2026, 2, 1), QTime(0, 0));
    const Case cases[] = {
        {"reversed, corrected", mar1, feb1, true, reversed},
        {"reversed, saved anyway", mar1, feb1, false, reversed},
        {"no end, saved anyway", mar1, QVariant(), false, missing},
    };
    for (const Case& c : cases) {
        const qint64 before = kvtest::count(*db, "select count(*) from t_sonder_preise where id=?", {a.nr});
        scales.append();
        scales.setValue(QStringLiteral("PREIS"), 1);
        scales.setValue(QStringLiteral("GUELTIG_VON"), c.von);
        scales.setValue(QStringLiteral("GUELTIG_BIS"), c.bis);
        // Answering Yes means the user wants to correct the period, so the post is aborted; No
        // saves the scale as entered.
        c.correct ? prompts.Yes() : prompts.No();
        if (c.correct) {
            EXPECT_THROW(scales.post(), kv::DatasetAbort) << c.what;
            scales.cancel();
        } else {
            scales.post(); // MENGE left empty
        }
        EXPECT_EQ(prompts.texts(kv::PromptKind::Warning).last(), c.prompt) << c.what;
        EXPECT_EQ(kvtest::count(*db, "select count(*) from t_sonder_preise where id=?", {a.nr}),
                  before + (c.correct ? 0 : 1))
            << c.what;
    }
    // The two scales saved anyway both had MENGE empty and PREIS 1, so both must be stored with
    // quantity 0.
    EXPECT_EQ(kvtest::count(*db, "select count(*) from t_sonder_preise where id=? and menge=0 and preis=1", {a.nr}), 2)
        << "an empty quantity becomes 0";
    EXPECT_NE(kvtest::scalarText(*db, "select datum from t_sonderpreise where nr=?", {a.nr}), "<null>")
        << "a new price sets the article's price date";

    // The order line never takes the scale with the reversed period, nor the open-ended one.
    kv::fb::Transaction tx(*db);
    kv::sales::LineInput in;
    in.sonprNr = a.nr;
    in.kdnr = a.kdnr;
    in.bestellmenge = 5000;
    in.termin = QDate(2026, 2, 15);
    const auto r = kv::sales::LinePrice::Calculate(tx, in, QDate(2026, 2, 10));
    ASSERT_TRUE(r.found);
    EXPECT_EQ(r.scaleNr, a.scaleNrs[0]);
    EXPECT_EQ(r.preis, 10);

    // No scale while the article itself is edited.
    articles().edit();
    EXPECT_THROW(scales.append(), kv::DatasetAbort);
    EXPECT_EQ(prompts.texts(kv::PromptKind::Information).last(),
              "Bitte schliessen Sie zuvor die Neuanlage des Artikels ab!");
    articles().cancel();
}

// Sets up a source article with two scales, one open and one limited to 2025, an existing variant
// 3 of the same customer and article, and two standard times, one current and one that ended in
// 2024.
class CopyTest : public kvtest::ArticleFixture {
protected:
    void SetUp() override
    {
        ArticleFixture::SetUp();
        source = build::customerArticle(
            *db, {.scales = {{.preis = 10}, {.preis = 9, .gueltigVon = {2025, 1, 1}, .gueltigBis = {2025, 12, 31}}}});
        // A higher variant of the same dimensions exists already.
        const auto higher = build::customerArticle(*db, {.kdnr = source.kdnr, .artikelnr = source.artikelnr});
        // With variant 3 already taken, the copy must become variant 4.
        kvtest::exec(*db, "update t_sonderpreise set variante=3 where nr=?", {higher.nr});
        // Inserts a standard-time row for the source article, taking its number from the
        // gen_lohnschein_nr generator.
        const auto time = [&](int posnr, QDate von, QDate bis) {
            kvtest::exec(
                *db,
                "insert into t_lohnschein (nr, posnr, sonpr_nr, kostenstelle, sollzeit1, gueltig_von, gueltig_bis)"
                " values (gen_id(gen_lohnschein_nr, 1), ?, ?, 410, 1.5, ?, ?)",
                {posnr, source.nr, von, bis});
        };
        time(1, {2026, 1, 1}, {2099, 12, 31});
        time(2, {2024, 1, 1}, {2024, 12, 31});
    }
    build::CustomerArticle source;
};

TEST_F(CopyTest, TheNextFreeVariantWithTheChosenPricesAndTimes)
{
    // Right 003.003. is granted here and nowhere else in the copy tests.
    rights << QStringLiteral("003.003.");
    open();
    ASSERT_TRUE(at(source.nr));
    prompts.Yes().Yes().No(); // copy; only valid prices; all standard times
    ASSERT_TRUE(data->Copy());
    // The copy is the newest article, so the highest number identifies it.
    const int newNr = kvtest::scalar(*db, "select max(nr) from t_sonderpreise").toInt();
    EXPECT_EQ(kvtest::scalar(*db, "select variante from t_sonderpreise where nr=?", {newNr}).toInt(), 4);
    EXPECT_EQ(kvtest::scalarText(*db, "select artikelnr_extern from t_sonderpreise where nr=?", {newNr}), "K-4711");
    EXPECT_EQ(kvtest::count(*db, "select count(*) from t_sonder_preise where id=? and preis=10", {newNr}), 1);
    // Only the open scale with price 10 is copied, so the 2025 scale is left out.
    EXPECT_EQ(kvtest::count(*db, "select count(*) from t_sonder_preise where id=?", {newNr}), 1);
    EXPECT_EQ(kvtest::count(*db, "select count(*) from t_lohnschein where sonpr_nr=?", {newNr}), 2);
    EXPECT_EQ(articles().value(QStringLiteral("NR")).toInt(), newNr) << "the list stands on the copy";
    const QStringList texts = prompts.texts();
    // Three questions and the success text, which is the fourth prompt.
    ASSERT_EQ(texts.size(), 4);
    EXPECT_TRUE(texts[0].endsWith(QStringLiteral("(neue Variante: 4). "))) << texts[0].toStdString();
    EXPECT_EQ(texts[3],
              QStringLiteral("Artikel \"%1\" zu Artikel \"%2\" erfolgreich mit 1 von 1 Preisen \n"
                             "und 2 von 2 Vorgabezeiten kopiert!")
                  .arg(source.nr)
                  .arg(newNr));
}

// A trigger that raises an exception on every t_lohnschein insert makes the copy fail part-way.
// The article and scale counts must then be unchanged, which shows that the partial copy is undone
// as a whole, and an error replaces the success text.
TEST_F(CopyTest, AFailureLeavesNothingAndNoSuccessText)
{
    kvtest::exec(*db, "create exception e_test 'Vorgabezeit gesperrt'");
    kvtest::exec(*db, "create trigger t_lohnschein_test for t_lohnschein before insert as begin exception e_test; end");
    open();
    ASSERT_TRUE(at(source.nr));
    const qint64 articlesBefore = kvtest::count(*db, "select count(*) from t_sonderpreise");
    const qint64 scalesBefore = kvtest::count(*db, "select count(*) from t_sonder_preise");
    prompts.Yes().No().No();
    EXPECT_FALSE(data->Copy());
    EXPECT_EQ(kvtest::count(*db, "select count(*) from t_sonderpreise"), articlesBefore);
    EXPECT_EQ(kvtest::count(*db, "select count(*) from t_sonder_preise"), scalesBefore);
    EXPECT_TRUE(prompts.texts(kv::PromptKind::Information).isEmpty());
    EXPECT_EQ(prompts.texts(kv::PromptKind::Error).size(), 1);
}

// A carrier with a zero length among its own dimensions stops the copy before any question, with a
// single warning and no new article.
TEST_F(CopyTest, RefusedWithoutTheArticlesOwnCarrierDimensions)
{
    kvtest::exec(*db, "update t_sonderpreise set lademittel='GITTER', lm_b=800, lm_l=0, lm_h=100 where nr=?",
                 {source.nr});
    open();
    ASSERT_TRUE(at(source.nr));
    const qint64 before = kvtest::count(*db, "select count(*) from t_sonderpreise");
    EXPECT_FALSE(data->Copy());
    EXPECT_EQ(kvtest::count(*db, "select count(*) from t_sonderpreise"), before);
    ASSERT_EQ(prompts.texts().size(), 1);
    EXPECT_TRUE(prompts.texts()[0].startsWith(QStringLiteral("Achtung:\n\nDem Artikel ist ein Lademittel")));
}

// The component must belong to the same customer and must not be the set itself or any set above
// it. A rejected choice aborts at setValue and leaves SET_POSITION null.
TEST_F(SonderpreiseDataTest, SetComponentsOfTheSameCustomerWithoutCycles)
{
    const auto a = build::customerArticle(*db);
    const auto b = build::customerArticle(*db, {.kdnr = a.kdnr});
    const auto c = build::customerArticle(*db, {.kdnr = a.kdnr});
    const auto other = build::customerArticle(*db); // another customer
    // Marks the other customer's article as a standard article, to show that this does not make it
    // acceptable to another customer's set.
    kvtest::exec(*db, "update t_sonderpreise set standard=1 where nr=?", {other.nr});
    build::setComponent(*db, {.set = a.nr, .component = b.nr});
    // The chain a → b → c means that a and b both lie above c.
    build::setComponent(*db, {.set = b.nr, .component = c.nr});
    struct Case {
        const char* what;
        int set, component;
        bool accepted;
    };
    const Case cases[] = {
        {"another customer's standard article", c.nr, other.nr, false},
        {"the set itself", c.nr, c.nr, false},
        {"a set that contains it two levels down", c.nr, a.nr, false},
        {"a set that contains it directly", c.nr, b.nr, false},
        {"an article of the same customer", a.nr, c.nr, true},
    };
    open();
    for (const Case& k : cases) {
        ASSERT_TRUE(at(k.set)) << k.what;
        kv::TOBK_Query& set = data->SetComponents();
        set.open();
        set.append();
        // The error count before the attempt, so only this attempt's error texts are compared.
        const int errors = int(prompts.texts(kv::PromptKind::Error).size());
        if (k.accepted) {
            set.setValue(QStringLiteral("SET_POSITION"), k.component);
            set.setValue(QStringLiteral("MENGE"), 2);
            set.post();
        } else {
            EXPECT_THROW(set.setValue(QStringLiteral("SET_POSITION"), k.component), kv::DatasetAbort) << k.what;
            EXPECT_TRUE(set.value(QStringLiteral("SET_POSITION")).isNull()) << k.what;
            EXPECT_EQ(prompts.texts(kv::PromptKind::Error).mid(errors),
                      QStringList{QString::fromUtf8("Ungültige Artikelzuordnung!")})
                << k.what;
            set.cancel();
        }
    }
    // Only the accepted a → c link is stored, and c, which took no component, has no rows.
    EXPECT_EQ(kvtest::count(*db, "select count(*) from t_artikelset where sonpr_nr=? and set_position=?", {a.nr, c.nr}),
              1);
    EXPECT_EQ(kvtest::count(*db, "select count(*) from t_artikelset where sonpr_nr=?", {c.nr}), 0);
}

// "nr(children…)", a repeated node marked with "!".
QString Shape(const SetTreeNode& n)
{
    // A node is printed as its number with a "!" when it is repeated, followed by its children in
    // brackets when it has any.
    QString s = QString::number(n.nr) + (n.repeated ? QStringLiteral("!") : QString());
    if (n.children.isEmpty())
        return s;
    QStringList parts;
    for (const SetTreeNode& c : n.children)
        parts << Shape(c);
    // Children are joined with spaces, for example "1(2(3(2! 4)) 4)".
    return s + QLatin1Char('(') + parts.join(QLatin1Char(' ')) + QLatin1Char(')');
}

// The cycle b → c → b is inserted directly, so SetTree must stop at the repeated b. That b is
// marked and not expanded. In reference mode the tree lists only the sets that contain d directly.
TEST_F(SonderpreiseDataTest, SetTreeEndsOnACycleAlreadyStoredAndListsReferences)
{
    const auto a = build::customerArticle(*db);
    const auto b = build::customerArticle(*db, {.kdnr = a.kdnr});
    const auto c = build::customerArticle(*db, {.kdnr = a.kdnr});
    const auto d = build::customerArticle(*db, {.kdnr = a.kdnr});
    // A → B → C → B (stored before components were checked), A → D, C → D
    build::setComponent(*db, {.set = a.nr, .component = b.nr});
    build::setComponent(*db, {.set = a.nr, .component = d.nr});
    build::setComponent(*db, {.set = b.nr, .component = c.nr});
    build::setComponent(*db, {.set = c.nr, .component = b.nr});
    build::setComponent(*db, {.set = c.nr, .component = d.nr});
    kv::fb::Transaction tx(*db);
    const auto n = [](const build::CustomerArticle& x) { return QString::number(x.nr); };

    const SetTreeNode positions = TSonderpreiseData::SetTree(tx, a.nr, false);
    EXPECT_EQ(Shape(positions), QStringLiteral("%1(%2(%3(%2! %4)) %4)").arg(n(a), n(b), n(c), n(d)));
    // The text and anzPos describe the root: anzPos is a's two direct components, b and d.
    EXPECT_EQ(positions.text, QStringLiteral("Wellpappzuschnitt / 2.40 BC braun"));
    EXPECT_EQ(positions.anzPos, 2);

    const SetTreeNode references = TSonderpreiseData::SetTree(tx, d.nr, true);
    EXPECT_EQ(Shape(references), QStringLiteral("%1(%2 %3)").arg(n(d), n(a), n(c))) << "one level only";
    EXPECT_EQ(TSonderpreiseData::SetTreeCaption(d.nr, true),
              QStringLiteral("Artikelset Nr. %1 (Referenzen)").arg(d.nr));
}

// GotoArticle accepts only a plain article number, ignoring surrounding spaces. It widens the list
// to show a hidden article, and it warns with the typed text quoted when it finds nothing.
TEST_F(SonderpreiseDataTest, GoToArticleNumber)
{
    const auto active = build::customerArticle(*db);
    const auto inactive = build::customerArticle(*db);
    // anzeige=0 keeps the article out of the normal list, so the second case needs the widening.
    kvtest::exec(*db, "update t_sonderpreise set anzeige=0 where nr=?", {inactive.nr});
    open();
    struct Case {
        QString text;
        int want; // 0: not found
    };
    const Case cases[] = {
        {QString::number(active.nr), active.nr},
        {QStringLiteral(" %1 ").arg(inactive.nr), inactive.nr}, // not listed: the list is widened
        {QStringLiteral("abc"), 0},
        {QStringLiteral("%1 or 1=1").arg(active.nr), 0},
        {QStringLiteral("999999"), 0},
    };
    for (const Case& c : cases) {
        const int warnings = int(prompts.texts(kv::PromptKind::Warning).size());
        EXPECT_EQ(data->GotoArticle(c.text), c.want != 0) << c.text.toStdString();
        if (c.want != 0) {
            EXPECT_EQ(articles().value(QStringLiteral("NR")).toInt(), c.want);
        } else {
            EXPECT_EQ(prompts.texts(kv::PromptKind::Warning).mid(warnings),
                      QStringList{QStringLiteral("Nr. %1 konnte nicht gefunden werden.").arg(c.text)});
        }
    }
}

// QuickFilterText upper-cases the typed text and wraps it in "*". For KdArtnr, spaces and hyphens
// also become "*", and any asterisks already typed are not doubled; KdName and KdArtBez keep their
// hyphens and spaces.
TEST_F(SonderpreiseDataTest, QuickFilter)
{
    struct Text {
        QuickFilter kind;
        const char* typed;
        const char* want;
    };
    for (const Text& t :
         {Text{QuickFilter::KdArtnr, "ab-12 c", "*AB*12*C*"}, Text{QuickFilter::KdArtnr, " *x* ", "*X*"},
          Text{QuickFilter::KdName, "müller-bau", "*MÜLLER-BAU*"},
          Text{QuickFilter::KdArtBez, "deckel 40", "*DECKEL 40*"}})
        EXPECT_EQ(TSonderpreiseData::QuickFilterText(t.kind, QString::fromUtf8(t.typed)), QString::fromUtf8(t.want))
            << t.typed;

    QList<int> matching;
    // All three numbers match "*AB*12*C*" despite the different case and separators.
    for (const char* number : {"AB-12 C", "ab12c", "XAB/9/12-CC"})
        matching << build::customerArticle(*db, {.artikelnrExtern = QLatin1String(number)}).nr;
    // BA-12 has the letters in another order and must not match.
    build::customerArticle(*db, {.artikelnrExtern = QStringLiteral("BA-12")});
    build::customerArticle(*db, {.artikelnrExtern = QStringLiteral("AB%12C'")}); // matches too: % and ' are plain text
    open();
    ASSERT_TRUE(data->ApplyQuickFilter(QuickFilter::KdArtnr, QStringLiteral("ab-12 c")));
    articles().fetchAll();
    // Three matching numbers plus the one with % and ' make four rows.
    EXPECT_EQ(articles().rowCount(), 4);
    // The criterion in force is dropped only after asking.
    prompts.No();
    EXPECT_FALSE(
        data->ApplyQuickFilter(QuickFilter::KdArtnr, QStringLiteral("zz"), QStringLiteral("Filter: Kd.Art.Nr.")));
    EXPECT_EQ(prompts.texts(kv::PromptKind::Warning).last(),
              QStringLiteral("Filter: Kd.Art.Nr.\n\nDiese Filterbedingungen zuvor entfernen?"));
    articles().fetchAll();
    EXPECT_EQ(articles().rowCount(), 4);
    prompts.Yes();
    // The quote in the typed text is treated as plain text, so this filter matches nothing.
    ASSERT_TRUE(data->ApplyQuickFilter(QuickFilter::KdArtnr, QStringLiteral("x' or 'a'='a")));
    articles().fetchAll();
    EXPECT_EQ(articles().rowCount(), 0);

    // While a record is being appended, a quick filter is refused with a warning and the dataset
    // is left alone.
    articles().append();
    EXPECT_FALSE(data->ApplyQuickFilter(QuickFilter::KdArtnr, QStringLiteral("ab")));
    EXPECT_EQ(prompts.texts(kv::PromptKind::Warning).last(),
              QString::fromUtf8("Bitte zuvor die laufende Aktion abschließen."));
    articles().cancel();
}

// The representative filter is compared as a value: a representative number selects that
// customer's article, and text with brackets and quotes matches nothing.
TEST_F(SonderpreiseDataTest, RepresentativeFilterIsBound)
{
    const auto c1 = build::customer(*db);
    const auto c2 = build::customer(*db);
    const int mine = build::customerArticle(*db, {.kdnr = c1.nr}).nr;
    build::customerArticle(*db, {.kdnr = c2.nr});
    struct Case {
        QString filter;
        QList<int> want;
    };
    const Case cases[] = {
        {QString::number(c1.vertreter1), {mine}},
        {QStringLiteral("x') or (1=1"), {}},
    };
    for (const Case& c : cases) {
        open({.vertreterFilter = c.filter});
        articles().fetchAll();
        QList<int> nrs;
        for (int row = 0; row < articles().rowCount(); ++row)
            nrs << articles().valueAt(row, articles().fieldByName(QStringLiteral("NR")).index()).toInt();
        EXPECT_EQ(nrs, c.want) << c.filter.toStdString();
    }
}

} // namespace

namespace {

// A valid KDNR or ARTIKELNR fills in the related name columns, and an unknown number clears the
// number and those columns. A carrier with fixed dimensions replaces and hides the article's own
// dimensions, and append sets defaults.
TEST_F(SonderpreiseDataTest, FieldRulesAndDefaults)
{
    const auto a = build::customerArticle(*db);
    const auto b = build::customerArticle(*db, {.kdnr = a.kdnr});
    kvtest::exec(*db, "update t_kunden set name='Kartonagen Nord GmbH' where nr=?", {b.kdnr});
    const int group =
        build::article(*db, {.name = QStringLiteral("Deckel"), .material = QStringLiteral("1.30 B weiß")});
    open();
    ASSERT_TRUE(at(a.nr));
    kv::TOBK_Query& q = articles();
    q.edit();
    struct Case {
        const char* column;
        QVariant typed;
        // Each entry is "COLUMN=value", and the check reads the column name back from the part
        // before "=".
        QStringList shown; // column=value after the rule, "" for null
    };
    const Case cases[] = {
        {"KDNR", b.kdnr, {QStringLiteral("KDNR=%1").arg(b.kdnr), "KUNDENNAME=Kartonagen Nord GmbH"}},
        {"KDNR", 999999, {"KDNR=", "KUNDENNAME="}},
        {"ARTIKELNR",
         group,
         {QStringLiteral("ARTIKELNR=%1").arg(group), "ARTIKELNAME=Deckel",
          QString::fromUtf8("ARTIKELMATERIAL=1.30 B weiß")}},
        {"ARTIKELNR", 99999, {"ARTIKELNR=", "ARTIKELNAME=", "ARTIKELMATERIAL="}},
    };
    for (const Case& c : cases) {
        q.setValue(QLatin1String(c.column), c.typed);
        for (const QString& expected : c.shown) {
            const QString column = expected.section(QLatin1Char('='), 0, 0);
            EXPECT_EQ(column + QLatin1Char('=') + q.value(column).toString(), expected) << c.column;
        }
    }
    // A carrier with fixed dimensions shows its own, four characters each; the article's go.
    q.setValue(QStringLiteral("LM_B"), 700);
    q.setValue(QStringLiteral("LADEMITTEL"), QStringLiteral("EURO"));
    // The fixed dimensions are right-aligned to four characters, so 800 becomes " 800".
    EXPECT_EQ(data->carrierDims, (QStringList{" 800", "1200", " 144"}));
    EXPECT_TRUE(q.value(QStringLiteral("LM_B")).isNull());
    EXPECT_FALSE(q.fieldByName(QStringLiteral("LM_B")).visible);
    // A carrier without fixed dimensions clears the list and shows the article's dimension fields
    // again.
    q.setValue(QStringLiteral("LADEMITTEL"), QStringLiteral("GITTER"));
    EXPECT_TRUE(data->carrierDims.isEmpty());
    EXPECT_TRUE(q.fieldByName(QStringLiteral("LM_B")).visible);
    q.cancel();

    q.append();
    // Numeric columns start at 0 on append, while ANZEIGE starts at 1 so a new article is listed.
    for (const char* zero : {"STANDARD", "MATERIAL_AUS", "BREITE", "LAENGE", "HOEHE", "LAGEN", "VARIANTE", "SET_EXTERN",
                             "GES_GEWICHT_MAN", "LAGERAUFTRAG", "EDI", "ARTIKELTEXT_MERGETYPE", "EDI_VNR"})
        EXPECT_EQ(q.value(QLatin1String(zero)).toInt(), 0) << zero;
    EXPECT_EQ(q.value(QStringLiteral("ANZEIGE")).toInt(), 1);
    // KDNR, LADEMITTEL and WERK are set because the save checks reject an article without a valid
    // carrier or plant.
    q.setValue(QStringLiteral("KDNR"), a.kdnr);
    q.setValue(QStringLiteral("LADEMITTEL"), QStringLiteral("EURO"));
    q.setValue(QStringLiteral("WERK"), 1);
    q.post();
    // The stored ext_preisbezug is 0 although it was never set in the edit buffer.
    EXPECT_EQ(committed("select ext_preisbezug from t_sonderpreise where nr=?", {q.value(QStringLiteral("NR"))}), "0");
}

// AfterSaveDimensions stores the dimensions text and refreshes the record. OpenOrdersQuestion
// lists the positions of orders that are still open, here both positions of the first order, and
// leaves out the closed order.
TEST_F(SonderpreiseDataTest, AfterSaveTheDimensionsTextAndTheOpenOrdersQuestion)
{
    const auto a = build::customerArticle(*db, {.breite = 120, .laenge = 80});
    const auto open1 = build::order(*db, {.kdnr = a.kdnr, .positions = {{.sonprNr = a.nr}, {.sonprNr = a.nr}}});
    const auto closed = build::order(*db, {.kdnr = a.kdnr, .positions = {{.sonprNr = a.nr}}});
    kvtest::exec(*db, "update t_auftrag set abschluss=1 where nr=?", {closed.nr});
    // Right 003.002. unlocks the dimensions, which the order positions would otherwise protect.
    rights << QStringLiteral("003.002.");
    open();
    ASSERT_TRUE(at(a.nr));
    articles().edit();
    articles().setValue(QStringLiteral("HOEHE"), 5);
    articles().post();
    data->AfterSaveDimensions();
    EXPECT_EQ(committed("select masse_verarbeitung from t_sonderpreise where nr=?", {a.nr}),
              QStringLiteral("B 120,0 x L 80,0 x H 5,0 x 1 Lagen"));
    EXPECT_EQ(articles().value(QStringLiteral("MASSE_VERARBEITUNG")).toString(),
              QStringLiteral("B 120,0 x L 80,0 x H 5,0 x 1 Lagen"))
        << "the record is refreshed";

    prompts.Yes();
    EXPECT_TRUE(data->OpenOrdersQuestion());
    EXPECT_EQ(prompts.texts().last(),
              QString::fromUtf8("Die geänderte Sonderpreis-Nr. kommt in folgenden offenen Auftragspositionen vor:\n\n"
                                "%1 Position 1\n%1 Position 2\n\n"
                                "Möchten Sie zur Bearbeitung der aufgelisteten Aufträge verzweigen?")
                  .arg(open1.auftragsnr));
    // After a copy nobody is asked.
    const int before = int(prompts.texts().size());
    // With copied set, OpenOrdersQuestion returns false without any prompt.
    data->copied = true;
    EXPECT_FALSE(data->OpenOrdersQuestion());
    EXPECT_EQ(int(prompts.texts().size()), before);
}

// Only the marked articles get a new piece weight. 624 and 650 stand in the ratio of their areas,
// 9600 to 10000 cm², and the unmarked article stays null.
TEST_F(SonderpreiseDataTest, PieceWeightUpdateOfMarkedArticles)
{
    const auto a = build::customerArticle(*db, {.breite = 120, .laenge = 80});
    const auto b = build::customerArticle(*db, {.breite = 100, .laenge = 100});
    const auto untouched = build::customerArticle(*db, {.breite = 100, .laenge = 100});
    open();
    prompts.Yes();
    EXPECT_EQ(data->UpdatePieceWeights({a.nr, b.nr}), 2);
    EXPECT_EQ(prompts.texts(),
              (QStringList{QString::fromUtf8("Wollen Sie das Stückgewicht der 2 markierten Artikel in der "
                                             "Liste jetzt aktualisieren?"),
                           QString::fromUtf8("Es wurde das Stückgewicht von 2 Artikeln aktualisiert.")}));
    EXPECT_EQ(committed("select ges_gewicht from t_sonderpreise where nr=?", {a.nr}).toDouble(), 624);
    EXPECT_EQ(committed("select ges_gewicht from t_sonderpreise where nr=?", {b.nr}).toDouble(), 650);
    EXPECT_EQ(committed("select ges_gewicht from t_sonderpreise where nr=?", {untouched.nr}), "<null>");
}

} // namespace

namespace {

// Without marks every listed article is updated, also when the list is longer than the rows
// the query holds at once; an article the list does not show is left alone.
TEST_F(SonderpreiseDataTest, PieceWeightUpdateOfEveryListedArticle)
{
    // Nine listed articles of one customer, and a tenth that is hidden with anzeige=0.
    QList<int> listedNrs;
    const auto first = build::customerArticle(*db, {.breite = 100, .laenge = 100});
    listedNrs << first.nr;
    for (int i = 0; i < 8; ++i)
        listedNrs << build::customerArticle(*db, {.kdnr = first.kdnr, .breite = 100, .laenge = 100}).nr;
    const auto hidden = build::customerArticle(*db, {.kdnr = first.kdnr, .breite = 100, .laenge = 100});
    kvtest::exec(*db, "update t_sonderpreise set anzeige=0 where nr=?", {hidden.nr});
    open();
    // Two rows per page and at most four resident rows, so the nine listed articles cannot all be
    // in memory at once.
    articles().setPageSize(2);
    articles().setMaxResidentRows(4);
    articles().refresh();
    prompts.Yes();
    // An empty mark list means every listed article, which gives 9 here.
    EXPECT_EQ(data->UpdatePieceWeights({}), 9);
    EXPECT_EQ(prompts.texts(),
              (QStringList{QString::fromUtf8("Wollen Sie das Stückgewicht aller Artikel in der Liste jetzt aktualisieren?"),
                           QString::fromUtf8("Es wurde das Stückgewicht von 9 Artikeln aktualisiert.")}));
    for (int nr : listedNrs)
        EXPECT_EQ(committed("select ges_gewicht from t_sonderpreise where nr=?", {nr}).toDouble(), 650) << nr;
    EXPECT_EQ(committed("select ges_gewicht from t_sonderpreise where nr=?", {hidden.nr}), "<null>");
}

// Scale prices are also shown per running metre with four decimals and per square metre with six.
// For price 10 and 120 × 80 cm, that is 10 / 0.8 = 12,5000 and 10 / 0.96 = 10,416667.
TEST_F(SonderpreiseDataTest, ScalesShowPricesPerMetreAndSquareMetre)
{
    const auto a =
        build::customerArticle(*db, {.breite = 120, .laenge = 80, .scales = {{.preis = 10, .freihauspreis = 11}}});
    open();
    ASSERT_TRUE(at(a.nr));
    kv::TOBK_Query& scales = data->Scales();
    scales.open();
    ASSERT_TRUE(scales.first());
    struct Case {
        const char* column;
        const char* shown;
    };
    for (const Case& c : {Case{"C_PREIS_LFM", "12,5000"}, Case{"C_PREIS_QM", "10,416667"},
                          Case{"C_FREIHAUSPREIS_LFM", "13,7500"}, Case{"C_FREIHAUSPREIS_QM", "11,458333"}})
        EXPECT_EQ(scales.fieldByName(QLatin1String(c.column)).displayText(), QLatin1String(c.shown)) << c.column;

    // A changed length changes the per-metre price once the article is saved.
    rights << QStringLiteral("003.002.");
    articles().edit();
    articles().setValue(QStringLiteral("LAENGE"), 100);
    articles().post();
    // The scales show the new price only after a refresh: with a length of 100 cm, 10 / 1.0 gives
    // 10,0000.
    scales.refresh();
    ASSERT_TRUE(scales.first());
    EXPECT_EQ(scales.fieldByName(QStringLiteral("C_PREIS_LFM")).displayText(), QStringLiteral("10,0000"));
}

} // namespace

namespace {

// ShipTo returns one row per ship-to address that received the article, so repeat deliveries to
// the same address give one row. Orders without the article and unknown article numbers give no
// rows.
TEST_F(SonderpreiseDataTest, ShipToAddressesThatReceivedTheArticle)
{
    const auto a = build::customerArticle(*db);
    build::order(*db, {.kdnr = a.kdnr, .positions = {{.sonprNr = a.nr}}});
    build::order(*db, {.kdnr = a.kdnr, .positions = {{.sonprNr = a.nr}, {.sonprNr = a.nr}}}); // same address again
    build::order(*db, {.kdnr = a.kdnr});                                                      // another article
    open();
    const QStringList rows = data->ShipTo(a.nr);
    ASSERT_EQ(rows.size(), 1) << rows.join(QLatin1Char('|')).toStdString();
    // The row starts with the customer number, the customer's name and the address number 1.
    EXPECT_TRUE(rows[0].startsWith(QStringLiteral("%1 Autoteile Süd GmbH / 1 ").arg(a.kdnr))) << rows[0].toStdString();
    EXPECT_EQ(data->ShipTo(999999), QStringList{});
    // The title text repeats the article number and the row count it is given.
    EXPECT_EQ(data->ShipToTitle(a.nr, int(rows.size())),
              QStringLiteral("Sonderpreisnr %1 wurde an 1 Versandadressen geliefert:").arg(a.nr));
}

} // namespace
