// Delivery notes as the orders window works on them: the notes and positions queries with
// their rules, the remembered load list and its checks, the carrier dimensions, a position's
// save with its write-back, and the steps of OK in "Lieferschein/Rechnung".
#include "OrderFixture.h"

#include "data/services/ModuleServices.h"
#include "data/services/ServiceRegistry.h"
#include "platform/firebird/Transaction.h"
#include "sales/orders/DeliveryNotesData.h"
#include "sales/orders/DeliveryNotesPage.h"
#include "sales/orders/LS_RechnungData.h"
#include "sales/orders/LadelisteData.h"
#include "sales/orders/LieferscheinData.h"

#include <QDate>

using kv::sales::orders::DeliveryNotesData;
using kv::sales::orders::LadelisteData;
using kv::sales::orders::LsRechnungResult;
using kv::sales::orders::NoteValues;
using kv::sales::orders::OrderUser;
using kv::sales::orders::TLS_RechnungData;

namespace kvtest {
namespace {

// The load list dialog of the delivery papers: answers with a list and records what it was opened on.
struct FakeLoadListDialog final : kv::services::ILoadListDialog {
    // Any answer of zero or below makes EditLoadList return no list, which the data side treats as
    // a cancelled dialog; a positive answer such as 7 comes back as list 7.
    int answer = 0; // 0: cancelled
    // Gets the list number of each EditLoadList call, in call order; tests clear it when only one
    // step's calls should count.
    QList<int> openedOn;
    // Records the list the note already has before answering, so a test can see both that the
    // dialog opened and on which list, for example 0 for a note without one.
    std::optional<int> EditLoadList(int ladenr, QWidget*) override
    {
        openedOn << ladenr;
        return answer > 0 ? std::optional<int>(answer) : std::nullopt;
    }
};

// Every test here runs with the right "001.010." added, two VAT keys in t_steuer and the fake load
// list dialog provided as the ILoadListDialog service.
class DeliveryNotesWork : public OrderFixture {
protected:
    void SetUp() override
    {
        OrderFixture::SetUp();
        // Appended to whatever the base setup granted; tests that need fewer rights assign the
        // whole list again before the next open().
        rights << QStringLiteral("001.010.");
        // Key 19 covers every shipping date from 2007 on, so it is the normal key for the 2026
        // dates used below.
        exec(*db, "insert into t_steuer (nr, name, wert, gueltig_von, gueltig_bis) values (19, 'MwSt 19%', 19, '01.01.2007', '31.12.2099')");
        // Key 16 covers only the second half of 2020; the shipping date 2020-08-15 in the
        // "Lieferschein/Rechnung" tests falls inside it, which is what raises the VAT question
        // there.
        exec(*db, "insert into t_steuer (nr, name, wert, gueltig_von, gueltig_bis) values (16, 'MwSt 16%', 16, '01.07.2020', '31.12.2020')");
        // The shared dialog is handed to the registry, so changing its answer in a test changes
        // what the data code gets from the service.
        kv::services::Provide<kv::services::ILoadListDialog>(dialog);
    }
    void TearDown() override
    {
        // Withdrawn before the base teardown so no later test finds this test's dialog registered.
        kv::services::Withdraw<kv::services::ILoadListDialog>();
        OrderFixture::TearDown();
    }
    DeliveryNotesData& deliveries() { return data->Deliveries(); }
    // Only adminMode is set; all other OrderUser members keep their defaults.
    static OrderUser AdminMode(bool on)
    {
        OrderUser u;
        u.adminMode = on;
        return u;
    }
    // Reads one value through committed and turns its text into an int; a text that is not a
    // number gives 0.
    int number(const QString& sql, const QVariantList& params = {}) { return committed(sql, params).toInt(); }
    // The order with its delivery date, time and pickup number.
    build::Order orderAt(const QDate& termin, const QVariant& zeit, const QVariant& pusNr)
    {
        // The builder's order is returned as built; termin, zeit and pus_nr are set on the row
        // afterwards, so the returned struct carries only its number and builder values.
        const build::Order o = build::order(*db);
        exec(*db, "update t_auftrag set termin=?, zeit=?, pus_nr=? where nr=?", {termin, zeit, pusNr, o.nr});
        return o;
    }

    // Shared so the service registry and the test hold the same object and the test can change
    // answer and read openedOn at any time.
    std::shared_ptr<FakeLoadListDialog> dialog = std::make_shared<FakeLoadListDialog>();
};

// Fixed date that the slot cases shift with addDays, so "other date" is always one day later than
// the list's order.
const QDate kTermin(2026, 2, 20);

TEST_F(DeliveryNotesWork, RememberedLoadListTakesOnlyNotesOfTheSameSlotAndPickup)
{
    // %1 is filled with the list number when compared, so list 5 would give "Der aktuellen
    // Ladeliste 5 ist bereits eine andere Zeitscheibe zugeordnet !".
    const QString slot = QStringLiteral("Der aktuellen Ladeliste %1 ist bereits eine andere Zeitscheibe zugeordnet !");
    const QString pickup = QStringLiteral("Der aktuellen Ladeliste %1 ist bereits einer anderen Pickup-Liste zugeordnet !");
    const struct {
        const char* name;
        bool emptyList;
        QVariant listZeit, listPus; // the order already on the list
        QDate termin;
        QVariant zeit, pus;         // the order of the new note
        QString refusal;            // %1: the list
    } cases[] = {
        {"empty list", true, "08:00", "P1", kTermin.addDays(3), "10:00", "P9", {}},
        {"same slot and pickup", false, "08:00", "P1", kTermin, "08:00", "P1", {}},
        {"other time", false, "08:00", "P1", kTermin, "10:00", "P1", slot},
        {"other date", false, "08:00", "P1", kTermin.addDays(1), "08:00", "P1", slot},
        {"other pickup", false, "08:00", "P1", kTermin, "08:00", "P2", pickup},
        {"no time and no pickup on both", false, QVariant(), QVariant(), kTermin, "", QVariant(), {}},
    };
    // Each case builds its own orders, note and list, so one case's list never holds another
    // case's note.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedPrompts prompts; // this case's answers and texts
        QList<int> onList;
        // Only non-empty cases put a note on the list, on an order at kTermin with the list's time
        // and pickup; the empty list accepts any date, time and pickup, as the first case shows
        // with three days later, 10:00 and P9.
        if (!c.emptyList) {
            const build::Order first = orderAt(kTermin, c.listZeit, c.listPus);
            onList << build::deliveryNote(*db, {.auftragNr = first.nr}).nr;
        }
        const int list = build::loadList(*db, {.notes = onList});
        // The new note's order differs from the list's order only in the fields the case changes.
        const build::Order o = orderAt(c.termin, c.zeit, c.pus);

        open();
        ASSERT_TRUE(at(o.nr));
        // LoadList opens the dialog, and its answer becomes the remembered list that
        // NewDeliveryNote assigns.
        dialog->answer = list;
        ASSERT_TRUE(deliveries().LoadList(nullptr));
        EXPECT_EQ(deliveries().RememberedLoadList(), list);
        // The delivery type is scripted only for accepted cases; since pending answers must be
        // zero at the end, a refusal has to come before that choice is asked.
        if (c.refusal.isEmpty())
            prompts.Pick(QStringLiteral("Normallieferung"));
        // A refused note comes back as 0 and nothing is inserted for the order.
        const int nr = data->NewDeliveryNote();
        if (c.refusal.isEmpty()) {
            ASSERT_GT(nr, 0);
            EXPECT_EQ(number("select ladenr from t_lieferschein where nr=?", {nr}), list);
            // After the insert the notes query's current row is the new note.
            EXPECT_EQ(deliveries().Notes().value("NR").toInt(), nr); // the new note is current
        } else {
            EXPECT_EQ(nr, 0);
            // Only the first error text is compared; "other time" and "other date" share the slot
            // text, "other pickup" gets the pickup text.
            EXPECT_EQ(prompts.texts(kv::PromptKind::Error).value(0), c.refusal.arg(list));
            EXPECT_EQ(number("select count(*) from t_lieferschein where auftragsnr=?", {o.nr}), 0);
        }
        EXPECT_EQ(prompts.pendingAnswers(), 0);
    }
}

// A list counts as locked once a note on it has an invoice number or the order of such a note is
// closed.
TEST_F(DeliveryNotesWork, InvoicedNoteOrClosedOrderLocksTheLoadList)
{
    const struct {
        const char* name;
        const char* change; // on the list's note (?: note nr) or its order (?: order nr)
        bool onOrder;
        bool locked;
    } cases[] = {
        {"nothing invoiced", nullptr, false, false},
        {"a note invoiced", "update t_lieferschein set rechnungsnr=4711 where nr=?", false, true},
        {"its order closed", "update t_auftrag set abschluss=1 where nr=?", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedPrompts prompts; // this case's answers and texts
        // Each case builds a fresh order and list, so the earlier case's change does not reach
        // this case's list.
        const build::Order o = build::order(*db);
        const build::DeliveryNote n = build::deliveryNote(*db, {.auftragNr = o.nr});
        build::deliveryNote(*db, {.auftragNr = build::order(*db).nr}); // a note of another order, not on the list
        const int list = build::loadList(*db, {.notes = {n.nr}});
        // The SQL's single parameter is the order number for the closing case and the note number
        // otherwise.
        if (c.change)
            exec(*db, c.change, {c.onOrder ? o.nr : n.nr});
        {
            // Own transaction in its own scope, so it is ended before open() works on the
            // database.
            kv::fb::Transaction tx(*db);
            EXPECT_EQ(LadelisteData::Locked(tx, list), c.locked);
        }
        // "&LL" on the note: a locked list is not opened at all.
        open();
        data->SetArchive(true);
        ASSERT_TRUE(at(o.nr));
        ASSERT_TRUE(deliveries().ShowNote(n.nr));
        // Cleared so openedOn shows only whether this case's LoadList opened the dialog.
        dialog->openedOn.clear();
        dialog->answer = list;
        // A locked list makes LoadList return false without calling the dialog and shows
        // LockedText as the only error.
        EXPECT_EQ(deliveries().LoadList(nullptr), !c.locked);
        EXPECT_EQ(dialog->openedOn, c.locked ? QList<int>{} : QList<int>{list});
        EXPECT_EQ(prompts.texts(kv::PromptKind::Error), c.locked ? QStringList{LadelisteData::LockedText()} : QStringList{});
    }
    kv::fb::Transaction tx(*db);
    // List number 0, a note without list, is never reported as locked.
    EXPECT_FALSE(LadelisteData::Locked(tx, 0));
}

TEST_F(DeliveryNotesWork, LoadListGoesToANoteWithoutOneAndIsMissingWithoutDeliveryPapers)
{
    const build::Order o = build::order(*db);
    const build::DeliveryNote n = build::deliveryNote(*db, {.auftragNr = o.nr});
    const int list = build::loadList(*db);
    open();
    ASSERT_TRUE(at(o.nr));
    ASSERT_TRUE(deliveries().ShowNote(n.nr));
    // The cancelled dialog call still counts in openedOn, which is why two calls are expected
    // below.
    dialog->answer = 0; // cancelled: nothing remembered
    EXPECT_FALSE(deliveries().LoadList(nullptr));
    EXPECT_EQ(deliveries().RememberedLoadList(), 0);
    dialog->answer = list;
    EXPECT_TRUE(deliveries().LoadList(nullptr));
    // Both calls get 0 because the note has no list yet; the first answer was a cancel, so nothing
    // was written.
    EXPECT_EQ(dialog->openedOn, (QList<int>{0, 0}));
    // The accepted list is stored in the note's ladenr and also shows in the current row of the
    // notes query without reopening.
    EXPECT_EQ(number("select ladenr from t_lieferschein where nr=?", {n.nr}), list);
    EXPECT_EQ(deliveries().Notes().value("LADENR").toInt(), list);

    // Without a registered dialog LoadList fails with the notice text instead of opening anything.
    kv::services::Withdraw<kv::services::ILoadListDialog>();
    EXPECT_FALSE(deliveries().LoadList(nullptr));
    EXPECT_EQ(prompts.texts(), QStringList{"Modul Ladeliste ist in dieser Version noch nicht verfügbar."});

    // Without "001.010." the refusal is an error text about load list rights; open() is repeated
    // so the reduced rights apply.
    rights = {QStringLiteral("001.001.")};
    open();
    ASSERT_TRUE(at(o.nr));
    EXPECT_FALSE(deliveries().LoadList(nullptr));
    EXPECT_EQ(prompts.texts(kv::PromptKind::Error).value(0), "Sie haben keine Berechtigung, Ladelisten zu bearbeiten!");
}

// With the EDI dimension all zeros, width, length and height must each lie in 1..9999; a carrier
// with EDI dimensions accepts zeros because nothing is entered.
TEST(CarrierDimensions, EachBetweenOneAnd9999WithoutEdiDimensions)
{
    const struct {
        const char* abmessung;
        int b, l, h;
        bool valid;
    } cases[] = {
        {"000000000000", 0, 800, 1200, false},  {"000000000000", 1, 800, 1200, true},
        {"000000000000", 9999, 800, 1200, true}, {"000000000000", 10000, 800, 1200, false},
        {"000000000000", 800, 10000, 1200, false}, {"000000000000", 800, 1200, 0, false},
        {"080012000144", 0, 0, 0, true}, // EDI dimensions: nothing to enter
    };
    for (const auto& c : cases) {
        // The trace reads like "000000000000 0x800x1200", so a failing case shows carrier and
        // dimensions.
        SCOPED_TRACE(testing::Message() << c.abmessung << " " << c.b << "x" << c.l << "x" << c.h);
        ScriptedPrompts prompts; // this case's answers and texts
        EXPECT_EQ(LadelisteData::DimensionsValid(QString::fromLatin1(c.abmessung), c.b, c.l, c.h), c.valid);
    }
}

// Each test starts with a note delivering 100 of the order's first position on a carrier without
// EDI dimensions, 800x1200x1000, and both order positions open at price 2.
class DeliveryPositions : public DeliveryNotesWork {
protected:
    void SetUp() override
    {
        DeliveryNotesWork::SetUp();
        // The all-zero EDI dimension is what makes the three carrier values compulsory when a
        // position is saved.
        exec(*db, "insert into t_lademittel (nr, kurz, name, edi_abmessung) values (1, 'EWPAL', 'Einwegpalette', '000000000000')");
        o = build::order(*db, {.positions = {{}, {}}});
        n = build::deliveryNote(*db, {.auftragNr = o.nr, .versanddatum = QDate(2026, 3, 5), .positions = {{o.positionNrs[0], 100}}});
        exec(*db, "update t_liefer_pos set lademittel='EWPAL', lm_b=800, lm_l=1200, lm_h=1000, abschluss=1 where nr=?", {n.positionNrs[0]});
        exec(*db, "update t_auftrags_pos set abschluss=0, preis=2, rabatt=0, pr_faktor=1 where auftragsnr=?", {o.nr});
        // The note's value is set to 1 so a recalculation is visible; 250 delivered at price 2
        // becomes 500.
        exec(*db, "update t_lieferschein set rechnungswert_eur=1 where nr=?", {n.nr});
    }
    kv::TOBK_Query& lines() { return deliveries().Positions(); }
    // ASSERT inside this helper only leaves the helper, so a test that calls it still runs on
    // after a failed precondition.
    void openOnNote(OrderUser user = {})
    {
        open(user);
        ASSERT_TRUE(at(o.nr));
        ASSERT_TRUE(deliveries().ShowNote(n.nr));
        ASSERT_EQ(lines().rowCount(), 1);
    }
    build::Order o;
    build::DeliveryNote n;
};

TEST_F(DeliveryPositions, SaveWritesTheClosedFlagBackAndAdminModeRefreshesTheNoteValue)
{
    for (const bool admin : {false, true}) {
        SCOPED_TRACE(admin);
        ScriptedPrompts prompts; // this case's answers and texts
        // Reset each round because the admin round recalculates the note's value.
        exec(*db, "update t_lieferschein set rechnungswert_eur=1 where nr=?", {n.nr});
        openOnNote(AdminMode(admin));
        lines().edit();
        lines().setValue("LIEFERMENGE", 250);
        // The order position's closed flag follows whatever is saved here, 1 outside admin mode
        // and 0 in it.
        lines().setValue("ABSCHLUSS", admin ? 0 : 1);
        lines().post();
        EXPECT_EQ(number("select cast(liefermenge as integer) from t_liefer_pos where nr=?", {n.positionNrs[0]}), 250);
        EXPECT_EQ(number("select abschluss from t_auftrags_pos where nr=?", {o.positionNrs[0]}), admin ? 0 : 1);
        // Both rounds date the order position's closing with the note's shipping date, 2026-03-05.
        EXPECT_EQ(committed("select abschluss_datum from t_auftrags_pos where nr=?", {o.positionNrs[0]}).left(10),
                  "2026-03-05");
        // 250 × 2; outside admin mode the order's save does it.
        EXPECT_EQ(number("select cast(rechnungswert_eur as integer) from t_lieferschein where nr=?", {n.nr}),
                  admin ? 500 : 1);
        // The order's second position is not on the note, so its flag must stay untouched.
        EXPECT_EQ(number("select abschluss from t_auftrags_pos where nr=?", {o.positionNrs[1]}), 0);
        EXPECT_TRUE(prompts.texts().isEmpty());
    }
}

TEST_F(DeliveryPositions, FailedWriteBackDropsThePositionsChangeToo)
{
    openOnNote();
    // The trigger makes every update of t_auftrags_pos fail, so the write-back after the position
    // save fails.
    exec(*db, "create exception e_gesperrt 'Auftragsposition gesperrt'");
    exec(*db, "create trigger t_sperre for t_auftrags_pos before update as begin exception e_gesperrt; end");
    lines().edit();
    lines().setValue("LIEFERMENGE", 250);
    lines().post();
    // One error is shown, and the position save is undone with the failed write-back.
    EXPECT_EQ(prompts.texts(kv::PromptKind::Error).size(), 1);
    EXPECT_EQ(number("select cast(liefermenge as integer) from t_liefer_pos where nr=?", {n.positionNrs[0]}), 100);
    // The query's buffer is back at 100 too, not only the table.
    EXPECT_EQ(lines().value("LIEFERMENGE").toInt(), 100);
}

TEST_F(DeliveryPositions, CarrierWithoutEdiDimensionsNeedsAllThree)
{
    const struct {
        int b;
        bool saved;
    } cases[] = {{0, false}, {1, true}, {9999, true}, {10000, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.b);
        ScriptedPrompts prompts; // this case's answers and texts
        openOnNote();
        lines().edit();
        lines().setValue("LM_B", c.b);
        // The quantity changes with every case, so each post carries a change besides the width.
        lines().setValue("LIEFERMENGE", 300 + c.b);
        // A refused post may end in DatasetAbort, which is caught here; any other exception fails
        // the expectation.
        EXPECT_NO_THROW({
            try {
                lines().post();
            } catch (const kv::DatasetAbort&) {
            }
        });
        // A refused save leaves the row in edit mode, so it is cancelled before the next case
        // opens the window again.
        EXPECT_EQ(lines().isEditing(), !c.saved);
        if (lines().isEditing())
            lines().cancel();
        // A refused width leaves the table at the setup value 800.
        EXPECT_EQ(number("select lm_b from t_liefer_pos where nr=?", {n.positionNrs[0]}), c.saved ? c.b : 800);
        EXPECT_EQ(prompts.texts(kv::PromptKind::Error),
                  c.saved ? QStringList{} : QStringList{LadelisteData::DimensionsText()});
        // Restores the setup width so every case starts from 800 whether it saved or not.
        exec(*db, "update t_liefer_pos set lm_b=800 where nr=?", {n.positionNrs[0]});
    }
}

TEST_F(DeliveryPositions, NoDirectInsertAndAClosedOneIsDeletedOnlyInAdminModeWithTheFlagQuestion)
{
    openOnNote();
    // Positions come only from completing the note; a direct append is aborted and leaves no row
    // in edit.
    EXPECT_THROW(lines().append(), kv::DatasetAbort);
    EXPECT_FALSE(lines().isEditing());
    EXPECT_THROW(lines().deleteRecord(), kv::DatasetAbort);
    // Both refusals appear in order, first the insert text and then the delete text outside admin
    // mode.
    EXPECT_EQ(prompts.texts(kv::PromptKind::Error),
              (QStringList{"Lieferpositionen können nicht direkt angelegt werden! Nutzen Sie \"Lieferschein komplettieren\".",
                           "Die Lieferschein-Position kann nicht gelöscht werden!"}));
    EXPECT_EQ(number("select count(*) from t_liefer_pos where liefernr=?", {n.nr}), 1);

    // Admin mode: the delete question, then the order position's flag.
    for (const bool clear : {false, true}) {
        SCOPED_TRACE(clear);
        ScriptedPrompts prompts; // this case's answers and texts
        // Each round adds another note on the second order position, with both that position and
        // the delivery position closed.
        const build::DeliveryNote more = build::deliveryNote(*db, {.auftragNr = o.nr, .positions = {{o.positionNrs[1], 1}}});
        exec(*db, "update t_auftrags_pos set abschluss=1 where nr=?", {o.positionNrs[1]});
        exec(*db, "update t_liefer_pos set abschluss=1 where nr=?", {more.positionNrs[0]});
        open(AdminMode(true));
        ASSERT_TRUE(at(o.nr));
        ASSERT_TRUE(deliveries().ShowNote(more.nr));
        // The first Yes confirms the delete; the second answer decides whether the order
        // position's closed flag is cleared.
        prompts.Yes();
        clear ? prompts.Yes() : prompts.No();
        lines().deleteRecord();
        EXPECT_EQ(number("select count(*) from t_liefer_pos where nr=?", {more.positionNrs[0]}), 0);
        // The order position's flag is cleared only after Yes, otherwise it stays 1.
        EXPECT_EQ(number("select abschluss from t_auftrags_pos where nr=?", {o.positionNrs[1]}), clear ? 0 : 1);
        EXPECT_EQ(prompts.pendingAnswers(), 0);
    }
}

TEST_F(DeliveryPositions, NoteEditFollowsTheRules)
{
    const QString invoiced = QStringLiteral("Achtung!! Das ist eine bereits fakturierte Rechnung!");
    const struct {
        const char* name;
        // Exported means fibu and an invoice number; an invoice number alone only warns and asks.
        bool fibu, invoiceNr, orderClosed, admin, right;
        int answer;        // -1 nothing asked, 0 No, 1 Yes
        bool editing;
        const char* error; // the refusal shown
    } cases[] = {
        {"fresh note", false, false, false, false, true, -1, true, nullptr},
        {"without right", false, false, false, false, false, -1, false, "Der Lieferschein kann nicht bearbeitet werden!"},
        {"order closed", false, false, true, false, true, -1, false, "Der Lieferschein kann nicht bearbeitet werden!"},
        {"exported", true, true, false, false, true, -1, false, "Dieser Lieferschein wurde bereits abgerechnet und kann nicht mehr bearbeitet werden!"},
        {"invoiced, No", false, true, false, false, true, 0, false, nullptr},
        {"invoiced, Yes", false, true, false, false, true, 1, true, nullptr},
        {"admin: closed and exported", true, false, true, true, false, -1, true, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedPrompts prompts; // this case's answers and texts
        // Without an invoice number the column is written as null.
        exec(*db, "update t_lieferschein set fibu=?, rechnungsnr=? where nr=?", {int(c.fibu), c.invoiceNr ? QVariant(77) : QVariant(), n.nr});
        exec(*db, "update t_auftrag set abschluss=? where nr=?", {int(c.orderClosed), o.nr});
        // Rights are rebuilt on every case, so "001.010." is present only where the case asks for
        // it.
        rights = {QStringLiteral("001.001.")};
        if (c.right)
            rights << QStringLiteral("001.010.");
        open(AdminMode(c.admin));
        data->SetArchive(true);
        ASSERT_TRUE(at(o.nr));
        ASSERT_TRUE(deliveries().ShowNote(n.nr));
        if (c.answer >= 0)
            c.answer ? prompts.Yes() : prompts.No();
        // A refused edit ends in DatasetAbort; it is caught so edit mode and prompts can be
        // checked.
        try {
            deliveries().Notes().edit();
        } catch (const kv::DatasetAbort&) {
        }
        EXPECT_EQ(deliveries().Notes().isEditing(), c.editing);
        EXPECT_EQ(prompts.texts(kv::PromptKind::Error), c.error ? QStringList{QString::fromUtf8(c.error)} : QStringList{});
        // The invoiced warning appears as a caption exactly in the cases that scripted an answer;
        // No leaves the note out of edit mode without an error.
        EXPECT_EQ(prompts.captions(kv::PromptKind::Warning).contains(invoiced), c.answer >= 0);
        deliveries().Notes().cancel();
    }
}

// The windows other subsystems open, as they would be asked.
struct RecordedWindows final : kv::services::IWindowCalls {
    // Gets each window request as text: "open N" for a module, otherwise the kind and the key
    // separated by a space.
    QStringList calls;
    void OpenModule(int number) override { calls << QStringLiteral("open %1").arg(number); }
    void Zeige_Fenster(int kind, const QString& key) override { calls << QStringLiteral("%1 %2").arg(kind).arg(key); }
};

TEST_F(DeliveryPositions, DeliveryPapersGetTheNoteWithTheUsersPaperMode)
{
    openOnNote();
    // The page works on the same order data the note was opened in.
    kv::sales::orders::DeliveryNotesPage page(*data);
    TempDir dir;
    // The user settings are written into the temporary folder, so the ini file can be read at the
    // end.
    auto config = std::make_shared<UserSettingsConfig>(dir);
    auto windows = std::make_shared<RecordedWindows>();
    kv::services::Provide<kv::services::IWindowCalls>(windows);
    const struct {
        const char* name;
        bool configured;
        bool mode;
        const char* line2;
    } cases[] = {
        {"mode on", true, true, "1"},
        {"mode off", true, false, "0"},
        {"no configuration", false, true, "0"},
        {"on again", true, true, "1"},
    };
    // The mode is set in every case, but with no configuration the key gets "0" even with the mode
    // on.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        config->SetLieferPapierModus(c.mode);
        data->config = c.configured ? config : nullptr;
        windows->calls.clear();
        page.OpenDeliveryPapers();
        // The key is the note number, a newline and the mode digit, for example "41 12\n1" for
        // note 12 with the mode on.
        EXPECT_EQ(windows->calls, QStringList{QStringLiteral("41 %1\n%2").arg(n.nr).arg(QLatin1String(c.line2))});
    }
    kv::services::Withdraw<kv::services::IWindowCalls>();
    // The setting is the user's key "LieferPapierModus" in section "Auftrag".
    EXPECT_EQ(kv::IniFile(dir.file(QStringLiteral("Kordavent.ini"))).readString("Auftrag", "LieferPapierModus"), "1");

    // Without the delivery papers window: its notice, whatever the mode.
    page.OpenDeliveryPapers();
    // With the window service withdrawn the call only shows this notice.
    EXPECT_EQ(prompts.texts(), QStringList{"Modul Lieferpapiere ist in dieser Version noch nicht verfügbar."});
}

// While a note or a delivery position is in edit, inserting an order, order position or delivery
// position is refused with a text naming the level in edit, and that edit stays open.
TEST_F(DeliveryPositions, NothingIsInsertedWhileANoteOrADeliveryPositionIsEdited)
{
    enum class Level { OrderPosition, Note, DeliveryPosition, Nothing };
    const struct {
        const char* name;
        Level editing;
        const char* refusal; // nullptr: the insert goes ahead
    } cases[] = {
        {"order position", Level::OrderPosition, "Bitte schliessen Sie zuvor Bearbeitung der Auftragsposition ab!"},
        {"note", Level::Note, "Bitte schliessen Sie zuvor Bearbeitung des Lieferscheins ab!"},
        {"delivery position", Level::DeliveryPosition, "Bitte schliessen Sie zuvor Bearbeitung der Lieferschein-Position ab!"},
        {"nothing", Level::Nothing, nullptr},
    };
    // Counted once, so every insert, refused or cancelled, must leave the number of orders
    // unchanged.
    const int ordersBefore = number("select count(*) from t_auftrag");
    enum class Target { Order, OrderPosition, DeliveryPosition };
    for (const auto& c : cases) {
        for (const Target t : {Target::Order, Target::OrderPosition, Target::DeliveryPosition}) {
            // A level being edited is saved by its own insert, not refused.
            if ((c.editing == Level::OrderPosition && t == Target::OrderPosition)
                || (c.editing == Level::DeliveryPosition && t == Target::DeliveryPosition))
                continue;
            SCOPED_TRACE(testing::Message() << c.name << " / new " << int(t));
            ScriptedPrompts prompts; // this case's answers and texts
            // Delivery positions are inserted directly in admin mode only.
            openOnNote(AdminMode(t == Target::DeliveryPosition));
            switch (c.editing) {
            case Level::OrderPosition:
                // The second order position is put in edit.
                ASSERT_TRUE(positions().locate({"NR"}, {o.positionNrs[1]}));
                positions().edit();
                break;
            case Level::Note: deliveries().Notes().edit(); break;
            case Level::DeliveryPosition: lines().edit(); break;
            case Level::Nothing: break;
            }
            // The refusal text depends on the level in edit, not on the target.
            kv::TOBK_Query& target = t == Target::Order ? orders() : t == Target::OrderPosition ? positions() : lines();
            if (c.refusal) {
                EXPECT_THROW(target.insert(), kv::DatasetAbort);
                EXPECT_FALSE(target.isEditing());
                EXPECT_EQ(prompts.texts(), QStringList{QString::fromUtf8(c.refusal)});
            } else {
                EXPECT_NO_THROW(target.insert());
                EXPECT_TRUE(target.isEditing());
                EXPECT_TRUE(prompts.texts().isEmpty()) << prompts.texts().join(u'|').toStdString();
                // An accepted insert is cancelled so no row is stored.
                target.cancel();
            }
            // The edit that was going on is still there to be finished.
            const bool stillEditing = c.editing == Level::OrderPosition ? positions().isEditing()
                                    : c.editing == Level::Note          ? deliveries().Notes().isEditing()
                                    : c.editing == Level::DeliveryPosition ? lines().isEditing()
                                                                           : false;
            // After a refusal the edit that was going on must still be open; with nothing in edit
            // there is nothing to check.
            EXPECT_EQ(stillEditing, c.refusal != nullptr);
            // Every level still in edit is cancelled so the next case starts from browsing.
            for (kv::TOBK_Query* q : {&positions(), &deliveries().Notes(), &lines()})
                if (q->isEditing())
                    q->cancel();
        }
    }
    EXPECT_EQ(number("select count(*) from t_auftrag"), ordersBefore);
    // The order still has its two positions after all the cancelled inserts.
    EXPECT_EQ(number("select count(*) from t_auftrags_pos where auftragsnr=?", {o.nr}), 2);
}

// ---- "Lieferschein/Rechnung"

class LsRechnung : public DeliveryNotesWork {
protected:
    // Each test starts with a note delivering all 10 ordered of the first of two positions, 20
    // ordered on the second, released for invoicing but not invoiced, VAT 19 and the remark "alt".
    void SetUp() override
    {
        DeliveryNotesWork::SetUp();
        o = build::order(*db, {.positions = {{.bestellmenge = 10}, {.bestellmenge = 20}}});
        n = build::deliveryNote(*db, {.auftragNr = o.nr, .versanddatum = QDate(2026, 3, 5), .positions = {{o.positionNrs[0], 10}}});
        exec(*db, "update t_lieferschein set ls_faktura=1, r_faktura=0, mwst_wert=19, vermerke='alt' where nr=?", {n.nr});
        exec(*db, "update t_auftrag set mwst_nr=19, mwst_wert=19, auftragsart=0 where nr=?", {o.nr});
    }
    OrderUser user(bool admin = false, bool plant2 = false)
    {
        OrderUser u;
        u.userName = QStringLiteral("DEMO");
        u.adminMode = admin;
        u.plant2 = plant2;
        // The lambda reads rights when called, so changing rights after building the user still
        // counts.
        u.hasRight = [this](const QString& r) { return rights.contains(r); };
        return u;
    }
    // OK with the dialog's values changed by `change`.
    LsRechnungResult ok(const std::function<void(NoteValues&)>& change, OrderUser u, bool isNew = false)
    {
        // A fresh rules object on every call, opened on note n; isNew marks it as a note just
        // created.
        TLS_RechnungData rules(*db, std::move(u), n.nr, isNew);
        // Fixed today, so an archiving in OK gets the date 2026-03-11.
        rules.today = QDate(2026, 3, 11);
        EXPECT_TRUE(rules.Load());
        // The loaded values are changed on a copy and passed to Ok.
        NoteValues v = rules.Loaded();
        change(v);
        return rules.Ok(v);
    }
    // The column is pasted into the SQL, so an expression such as a cast works as well as a name.
    QString order(const char* column) { return committed(QStringLiteral("select %1 from t_auftrag where nr=?").arg(QLatin1String(column)), {o.nr}); }
    QString note(const char* column) { return committed(QStringLiteral("select %1 from t_lieferschein where nr=?").arg(QLatin1String(column)), {n.nr}); }
    build::Order o;
    build::DeliveryNote n;
};

TEST_F(LsRechnung, OkStepsInOrder)
{
    const QString forbidden = QStringLiteral("Die Auftragsart Art 4 erlaubt kein Berechnen! Auftrag jetzt archivieren?");
    const QString vat = QStringLiteral("Das Versanddatum im Jahr 2020 verlangt den Umsatzsteuerschlüssel \"16\". \r\n\r\nAuftragsdaten jetzt anpassen?");
    const QString complete = QStringLiteral("Lieferschein komplettieren?");
    const QString archive = QStringLiteral("Auftrag nach FiBu-Übergabe archivieren?");
    const struct {
        const char* name;
        int art;
        QDate versand;
        bool isNew;
        QList<bool> answers;   // in the order of `asked`
        QStringList asked;
        QString rFaktura, abschluss, fertig, mwstNr;
        int positions;         // delivery positions of the note afterwards
    } cases[] = {
        {"plain save", 0, QDate(2026, 3, 6), false, {}, {}, "1", "0", "0", "19", 1},
        {"type 4 forbids invoicing, archived now", 4, QDate(2026, 3, 6), false, {true}, {forbidden}, "0", "1", "0", "19", 1},
        {"type 4 forbids invoicing, not archived", 4, QDate(2026, 3, 6), false, {false}, {forbidden}, "0", "0", "0", "19", 1},
        {"VAT switched", 0, QDate(2020, 8, 15), false, {true}, {vat}, "1", "0", "0", "16", 1},
        {"VAT kept", 0, QDate(2020, 8, 15), false, {false}, {vat}, "1", "0", "0", "19", 1},
        {"new note completed, all delivered and billed: archive after hand-over", 0, QDate(2026, 3, 6), true,
         {true, true}, {complete, archive}, "1", "0", "1", "19", 2},
        {"new note completed, archive declined", 0, QDate(2026, 3, 6), true, {true, false}, {complete, archive}, "1", "0", "0", "19", 2},
        {"new note not completed: an open position, no archive question", 0, QDate(2026, 3, 6), true, {false}, {complete}, "1", "0", "0", "19", 1},
        // Marked earlier for archiving after the hand-over: an OK without questions keeps the mark.
        {"earlier archive mark kept", 0, QDate(2026, 3, 6), false, {}, {}, "1", "0", "1", "19", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedPrompts prompts; // this case's answers and texts
        // abschluss_fertig starts as 1 only for the case whose mark must survive an OK without
        // questions.
        exec(*db, "update t_auftrag set auftragsart=?, abschluss=0, abschluss_fertig=?, mwst_nr=19, mwst_wert=19 where nr=?",
             {c.art, c.fertig == "1" && c.asked.isEmpty() ? 1 : 0, o.nr});
        // Removes positions an earlier case added by completing the note, back to the one from
        // setup.
        exec(*db, "delete from t_liefer_pos where liefernr=? and nr<>?", {n.nr, n.positionNrs[0]});
        // The first order position is closed and the second open on every case.
        exec(*db, "update t_auftrags_pos set abschluss=case when nr=? then 1 else 0 end where auftragsnr=?", {o.positionNrs[0], o.nr});
        exec(*db, "update t_lieferschein set r_faktura=0, mwst_wert=19 where nr=?", {n.nr});
        // Answers are queued in the order the questions are expected.
        for (const bool a : c.answers)
            a ? prompts.Yes() : prompts.No();
        const LsRechnungResult r = ok([&](NoteValues& v) {
            v.rFaktura = true;
            v.versanddatum = c.versand;
            v.vermerke = QStringLiteral("neu");
        }, user(), c.isNew);
        EXPECT_TRUE(r.saved);
        EXPECT_EQ(prompts.texts(), c.asked);
        EXPECT_EQ(prompts.pendingAnswers(), 0);
        EXPECT_EQ(note("r_faktura"), c.rFaktura);
        EXPECT_EQ(note("vermerke"), "neu");
        EXPECT_EQ(note("versanddatum").left(10), c.versand.toString(Qt::ISODate));
        EXPECT_EQ(order("abschluss"), c.abschluss);
        EXPECT_EQ(order("abschluss_fertig"), c.fertig);
        EXPECT_EQ(order("mwst_nr"), c.mwstNr);
        EXPECT_EQ(note("cast(mwst_wert as integer)"), c.mwstNr);
        EXPECT_EQ(number("select count(*) from t_liefer_pos where liefernr=?", {n.nr}), c.positions);
        // Archived now only when the order is closed in this OK; the type 4 Yes case then has the
        // date 2026-03-11.
        EXPECT_EQ(r.archivedNow, c.abschluss == "1");
        // archiveAfter reports a mark set in this OK, not one found on the order.
        EXPECT_EQ(r.archiveAfter, c.fertig == "1" && !c.asked.isEmpty());
        if (r.archivedNow) {
            EXPECT_EQ(order("abschluss_datum").left(10), "2026-03-11");
        }
    }
}

TEST_F(LsRechnung, ArchiveQuestionOnlyWhenAllClosedAndBilledAndNeverUnderPlant2)
{
    const QString archive = QStringLiteral("Auftrag nach FiBu-Übergabe archivieren?");
    const struct {
        const char* name;
        bool openPosition, otherNoteUnbilled, plant2;
        bool asked;
    } cases[] = {
        {"all closed and billed", false, false, false, true},
        {"an open position", true, false, false, false},
        {"another note not billed", false, true, false, false},
        {"plant-2 restriction", false, false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedPrompts prompts; // this case's answers and texts
        // Removes notes an earlier case added, leaving only note n on the order.
        exec(*db, "delete from t_lieferschein where auftragsnr=? and nr<>?", {o.nr, n.nr});
        exec(*db, "update t_auftrags_pos set abschluss=? where nr=?", {int(!c.openPosition), o.positionNrs[1]});
        exec(*db, "update t_auftrags_pos set abschluss=1 where nr=?", {o.positionNrs[0]});
        exec(*db, "update t_lieferschein set r_faktura=1 where nr=?", {n.nr});
        if (c.otherNoteUnbilled)
            build::deliveryNote(*db, {.auftragNr = o.nr, .positions = {{o.positionNrs[1], 1}}});
        // No is queued only when the question is expected, so the pending count checks that it was
        // asked.
        if (c.asked)
            prompts.No();
        // The archive question never changes whether the note itself is saved.
        EXPECT_TRUE(ok([](NoteValues&) {}, user(false, c.plant2)).saved);
        EXPECT_EQ(prompts.texts().contains(archive), c.asked);
        EXPECT_EQ(prompts.pendingAnswers(), 0);
    }
}

TEST_F(LsRechnung, FieldsTheUserMayNotChangeKeepTheirValues)
{
    const struct {
        const char* name;
        bool admin, plant2;
        int kdnr;
        // Cleared before each case like r_faktura, rechnungsnr, fibu and rechnung.
        bool released;   // ls_faktura
        bool changeable; // "fakturieren" enabled when the dialog opens
        // Expected columns as committed returns their text; a null column is expected as "<null>".
        const char* rFaktura, *rechnungsnr, *fibu, *rechnung;
    } cases[] = {
        {"user", false, false, 0, true, true, "1", "<null>", "0", "0"},
        // Exported in the same OK: "fakturieren" goes with it.
        {"admin", true, false, 0, true, true, "0", "4711", "1", "1"},
        {"customer below 100", false, false, 99, true, false, "0", "<null>", "0", "0"},
        {"not released for invoicing", false, false, 0, false, false, "0", "<null>", "0", "0"},
        {"plant-2 restriction", false, true, 0, true, false, "0", "<null>", "0", "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedPrompts prompts; // this case's answers and texts
        // A customer of 0 keeps the order's customer; 99 puts the note under a customer below 100.
        exec(*db, "update t_lieferschein set r_faktura=0, rechnungsnr=null, fibu=0, rechnung=0, ls_faktura=?,"
                  " kdnr=coalesce(nullif(?, 0), (select kdnr from t_auftrag where nr=?)) where nr=?",
             {int(c.released), c.kdnr, o.nr, n.nr});
        {
            // Own scope, so this rules object is gone before ok() opens another on the same note.
            TLS_RechnungData rules(*db, user(c.admin, c.plant2), n.nr, false);
            ASSERT_TRUE(rules.Load());
            EXPECT_EQ(rules.AdminFieldsEditable(), c.admin);
            // "fakturieren" opens only for a released note of a customer from 100 on and without
            // the plant-2 restriction.
            EXPECT_EQ(rules.InvoicingChangeable(rules.Loaded()), c.changeable);
        }
        const LsRechnungResult r = ok([](NoteValues& v) {
            v.rFaktura = true;
            v.rechnungsnr = 4711;
            v.fibu = true;
            v.rechnung = true;
        }, user(c.admin, c.plant2));
        EXPECT_TRUE(r.saved);
        EXPECT_EQ(note("r_faktura"), c.rFaktura);
        EXPECT_EQ(note("rechnungsnr"), c.rechnungsnr);
        EXPECT_EQ(note("fibu"), c.fibu);
        EXPECT_EQ(note("rechnung"), c.rechnung);
    }
}

TEST_F(LsRechnung, RefusedOkAndAFailingStepWriteNothing)
{
    // Without the right, or on a closed order outside admin mode.
    for (const bool closed : {false, true}) {
        SCOPED_TRACE(closed);
        ScriptedPrompts prompts; // this case's answers and texts
        // Without "001.010.", or with it on a closed order outside admin mode, OK is refused.
        rights = closed ? QStringList{"001.001.", "001.010."} : QStringList{"001.001."};
        exec(*db, "update t_auftrag set abschluss=? where nr=?", {int(closed), o.nr});
        TLS_RechnungData rules(*db, user(), n.nr, false);
        ASSERT_TRUE(rules.Load());
        EXPECT_FALSE(rules.CanOk());
        NoteValues v = rules.Loaded();
        v.vermerke = QStringLiteral("neu");
        EXPECT_FALSE(rules.Ok(v).saved);
        // A refused OK writes nothing, so the remark stays "alt".
        EXPECT_EQ(note("vermerke"), "alt");
        EXPECT_EQ(prompts.texts(kv::PromptKind::Error), QStringList{"Der Auftrag kann nicht bearbeitet werden!"});
    }
    exec(*db, "update t_auftrag set abschluss=0 where nr=?", {o.nr});
    rights = {QStringLiteral("001.001."), QStringLiteral("001.010.")};

    // Archiving fails at the last step: the VAT switch and the note go with it.
    exec(*db, "update t_auftrag set auftragsart=4 where nr=?", {o.nr});
    exec(*db, "create exception e_gesperrt 'Auftrag gesperrt'");
    // The trigger lets all order updates through except closing, so only the archiving step fails.
    exec(*db, "create trigger t_sperre for t_auftrag before update as begin if (new.abschluss=1) then exception e_gesperrt; end");
    // Yes to archiving the type 4 order and to switching the VAT key.
    prompts.Yes().Yes();
    const LsRechnungResult r = ok([](NoteValues& v) {
        v.rFaktura = true;
        v.versanddatum = QDate(2020, 8, 15);
        v.vermerke = QStringLiteral("neu");
    }, user());
    EXPECT_FALSE(r.saved);
    EXPECT_EQ(prompts.texts(kv::PromptKind::Error).size(), 1);
    // The remark, the VAT switch and the closing are all undone with the failing step.
    EXPECT_EQ(note("vermerke"), "alt");
    EXPECT_EQ(order("mwst_nr"), "19");
    EXPECT_EQ(order("abschluss"), "0");
}

TEST_F(LsRechnung, CancelDropsTheNewNoteOnly)
{
    TLS_RechnungData fresh(*db, user(), n.nr, true);
    // The new note's positions are removed first, so Cancel works on a note without positions.
    exec(*db, "delete from t_liefer_pos where liefernr=?", {n.nr});
    // Cancel deletes the note only because it was opened as new.
    fresh.Cancel();
    EXPECT_EQ(number("select count(*) from t_lieferschein where nr=?", {n.nr}), 0);

    const build::DeliveryNote kept = build::deliveryNote(*db, {.auftragNr = o.nr});
    TLS_RechnungData existing(*db, user(), kept.nr, false);
    // An existing note stays after Cancel.
    existing.Cancel();
    EXPECT_EQ(number("select count(*) from t_lieferschein where nr=?", {kept.nr}), 1);
}

} // namespace
} // namespace kvtest
