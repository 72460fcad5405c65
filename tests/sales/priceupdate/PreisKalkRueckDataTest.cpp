// The undo of a customer's last price update against a real database: what it shows, what it
// deletes and puts back, and the close question of its own transaction.
#include "PriceUpdateFixture.h"

#include "sales/priceupdate/PreisKalkRueckData.h"

namespace kvtest {
namespace {

using build::PriceScaleOptions;
using kv::fb::Decimal;
using kv::sales::priceupdate::PriceAction;
using kv::sales::priceupdate::TPreisKalkRueckData;

// The open end date the scales start with; after an undo it is replaced by the deleted successor's
// last day.
const QDate kOpen(2099, 12, 31);

// Runs a price update through data, then an undo on a connection of its own, and reads the rows
// back with scales() and archive().
class PreisKalkRueckDataTest : public PriceUpdateFixture {
protected:
    // A price update of every listed article from `first` for a year, answered yes.
    void update(const QDate& first, PriceAction action = PriceAction::PricesAndArchive, Decimal percent = {500, 2})
    {
        // Marks every listed article and takes a one-year window, so each successor ends the day
        // before the first day's anniversary.
        data->SetCustomer(kunde);
        data->MarkAll();
        data->firstDay = first;
        data->lastDay = first.addYears(1).addDays(-1);
        data->action = action;
        data->percent = percent;
        data->comment = QStringLiteral("Index");
        prompts.Yes();
        // Fails the test unless the update ran at least one statement.
        ASSERT_GT(data->Execute(), 0);
    }

    // Opens a second connection so that the undo runs in its own transaction; today is set before
    // Load, and Load uses it to decide which part of the last update is taken back.
    std::unique_ptr<TPreisKalkRueckData> undo(const QDate& today)
    {
        undoDb = TestDatabase::connect(path);
        auto u = std::make_unique<TPreisKalkRueckData>(*undoDb, kunde);
        u->today = today;
        u->Load();
        return u;
    }

    // The undo's connection, held by the fixture rather than by the returned object.
    std::unique_ptr<kv::fb::Connection> undoDb;
};

TEST_F(PreisKalkRueckDataTest, UndoPutsBackEachReplacedScaleByItsExactQuantity)
{
    // Three scales, including quantity 2.5, to show that each one is matched by its exact
    // quantity.
    const int nr =
        article({{.menge = 0, .preis = 100, .freihauspreis = 110, .gueltigVon = {2026, 1, 1}, .gueltigBis = kOpen},
                 {.menge = 2, .preis = 90, .freihauspreis = 95, .gueltigVon = {2026, 1, 1}, .gueltigBis = kOpen},
                 {.menge = 2.5, .preis = 80, .freihauspreis = 85, .gueltigVon = {2026, 1, 1}, .gueltigBis = kOpen}});
    const QStringList original = scales(nr);
    update({2026, 3, 1}, PriceAction::ArchiveOnly); // an older archive entry the undo leaves alone
    update({2026, 7, 1});
    ASSERT_EQ(scales(nr).size(), 6);

    // Today falls after 1 July, so the July update is already in force and its scales are listed.
    auto u = undo({2026, 7, 15});
    ASSERT_TRUE(u->HasUpdate());
    EXPECT_EQ(u->Title(),
              QStringLiteral("Die Preisaktualisierung vom 01.07.2026 für den Kunden %1 Verpackung O'Neill KG"
                             " zurücknehmen :")
                  .arg(kunde));
    EXPECT_EQ(u->ArchiveCaption(),
              QStringLiteral("Die Preisaktualisierung für folgende Sonderpreis-Nr. (1) werden  gelöscht:"));
    EXPECT_EQ(u->CreatedCaption(), QStringLiteral("Folgende Preisvereinbarungen (3) werden gelöscht:"));
    // The replaced scales are the three that the July update ended on 30.06.2026.
    ASSERT_EQ(u->ReplacedScales().size(), 3);
    QStringList replaced;
    for (const QVariantMap& r : u->ReplacedScales())
        replaced << r.value(QStringLiteral("MENGE")).toString() + u'|' + r.value(QStringLiteral("PREIS")).toString()
                + u'|' + r.value(QStringLiteral("GUELTIG_BIS")).toDateTime().date().toString(Qt::ISODate);
    EXPECT_EQ(replaced, (QStringList{"0|100|2026-06-30", "2|90|2026-06-30", "2.5|80|2026-06-30"}));
    EXPECT_EQ(u->ReplacedScales().first().size(), 10); // the nine shown columns and the key

    // Execute runs the deletes in the undo's open transaction; a second call is refused.
    EXPECT_TRUE(u->Execute());
    EXPECT_TRUE(u->Executed());
    EXPECT_FALSE(u->Execute()); // the button is spent
    EXPECT_EQ(scales(nr).size(), 6) << "nothing is visible before the commit";
    // Yes to the close question commits the undo.
    prompts.Yes();
    EXPECT_TRUE(u->CanClose());
    EXPECT_EQ(prompts.texts().last(), QStringLiteral("Alle angezeigten Änderungen jetzt speichern?"));
    // Each replaced scale is valid again, up to the deleted successor's last day.
    QStringList restored = original;
    restored.replaceInStrings(QStringLiteral("31.12.2099"), QStringLiteral("30.06.2027"));
    EXPECT_EQ(scales(nr), restored);
    // Only the July archive row is deleted; the March archive-only row, with archiv 0, remains.
    EXPECT_EQ(archive(nr), QStringList{"01.03.2026|Index|5.00|0"});
}

TEST_F(PreisKalkRueckDataTest, AFutureDatedUpdateLosesItsArchiveButStaysInForce)
{
    const int nr = article({{.preis = 100, .freihauspreis = 110, .gueltigVon = {2026, 1, 1}, .gueltigBis = kOpen}});
    update({2026, 9, 1});
    const QStringList updated = scales(nr);
    ASSERT_EQ(updated.size(), 2);

    // Today is before the update's 1 September start, so the undo lists only the archive row and
    // leaves both scales.
    auto u = undo({2026, 7, 15});
    ASSERT_TRUE(u->HasUpdate());
    EXPECT_EQ(u->ArchiveRows().size(), 1);
    EXPECT_TRUE(u->CreatedScales().isEmpty());
    EXPECT_TRUE(u->ReplacedScales().isEmpty());
    EXPECT_EQ(u->CreatedCaption(), QStringLiteral("Keine Preisvereinbarungen betroffen !"));
    EXPECT_TRUE(u->Execute());
    prompts.Yes();
    EXPECT_TRUE(u->CanClose());
    EXPECT_EQ(archive(nr), QStringList());
    EXPECT_EQ(scales(nr), updated);
}

TEST_F(PreisKalkRueckDataTest, WithoutAnyUpdateOnlyTheTitleSaysSo)
{
    article({{.gueltigVon = {2026, 1, 1}}});
    auto u = undo({2026, 7, 15});
    EXPECT_FALSE(u->HasUpdate());
    EXPECT_EQ(
        u->Title(),
        QStringLiteral("Keine Preisaktualisierung für den Kunden %1 Verpackung O'Neill KG vereinbart !").arg(kunde));
    EXPECT_FALSE(u->Execute());
    EXPECT_TRUE(u->CanClose()); // nothing to keep: no question
    EXPECT_TRUE(prompts.shown().isEmpty());
}

TEST_F(PreisKalkRueckDataTest, CloseQuestionCancelKeepsNoDropsYesKeepsTheUndo)
{
    const int nr = article({{.preis = 100, .freihauspreis = 110, .gueltigVon = {2026, 1, 1}, .gueltigBis = kOpen}});
    update({2026, 7, 1});
    const QStringList updated = scales(nr);
    const QStringList archived = archive(nr);

    auto u = undo({2026, 7, 15});
    ASSERT_TRUE(u->Execute());
    // Cancel keeps the form open with the undo still pending; No then rolls it back and closes.
    prompts.Cancel();
    EXPECT_FALSE(u->CanClose());
    EXPECT_TRUE(u->HasPendingChanges());
    EXPECT_EQ(prompts.shown().last().buttons, kv::PromptButtons::YesNoCancel);
    prompts.No();
    EXPECT_TRUE(u->CanClose());
    EXPECT_EQ(scales(nr), updated);
    EXPECT_EQ(archive(nr), archived);

    // A fresh undo finds the same update again, which proves the No kept nothing.
    auto again = undo({2026, 7, 15});
    EXPECT_EQ(again->CreatedScales().size(), 1);
    ASSERT_TRUE(again->Execute());
    prompts.Yes();
    EXPECT_TRUE(again->CanClose());
    // Yes commits: only the old scale stays, now running to the deleted successor's 30.06.2027.
    EXPECT_EQ(scales(nr), QStringList{"0.000|100.0000|110.0000|0.00|0|<null>|01.01.2026|30.06.2027"});
    EXPECT_EQ(archive(nr), QStringList());
}

TEST_F(PreisKalkRueckDataTest, AFailingUndoKeepsEverything)
{
    const int nr = article({{.preis = 100, .freihauspreis = 110, .gueltigVon = {2026, 1, 1}, .gueltigBis = kOpen}});
    update({2026, 7, 1});
    const QStringList updated = scales(nr);
    // Every delete of a scale fails, after the archive row has already been deleted in the same
    // transaction.
    exec(*db, QStringLiteral("create exception e_test_undo 'Testfehler: Loeschen gesperrt'"));
    exec(*db,
         QStringLiteral("create trigger t_test_undo for t_sonder_preise active before delete position 20 as "
                        "begin exception e_test_undo; end"));

    auto u = undo({2026, 7, 15});
    // The failure is rolled back at once and reported as an Error prompt, so Executed stays false.
    EXPECT_FALSE(u->Execute());
    ASSERT_FALSE(prompts.shown().isEmpty());
    EXPECT_EQ(prompts.shown().last().kind, kv::PromptKind::Error);
    EXPECT_TRUE(prompts.shown().last().text.startsWith(
        QStringLiteral("Die Rücknahme ist fehlgeschlagen. Es wurde nichts geändert.")));
    EXPECT_TRUE(prompts.shown().last().text.contains(QStringLiteral("Testfehler")));
    EXPECT_FALSE(u->Executed());
    EXPECT_TRUE(u->CanClose()); // rolled back already: nothing to ask
    EXPECT_EQ(scales(nr), updated);
    EXPECT_EQ(archive(nr).size(), 1); // deleted before the failing scale, and back again
}

} // namespace
} // namespace kvtest
