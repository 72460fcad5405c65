// The page "Lieferscheine" of the orders window on the demo company: the notes of the current
// order, the rules refusing through the grids, "&LS" with "Lieferschein/Rechnung", Zeige_Fenster
// 100 and the entries into delivery papers and invoicing.
#include "data/services/ModuleServices.h"
#include "data/services/ServiceRegistry.h"
#include "platform/dataset/Connection.h"
#include "platform/dataset/DatasetModel.h"
#include "platform/dataset/TOBK_Query.h"
#include "platform/dbwidgets/TOBK_Grid.h"
#include "sales/orders/Auftrag.h"
#include "sales/orders/AuftragData.h"
#include "sales/orders/DeliveryNotesData.h"
#include "sales/orders/DeliveryNotesPage.h"
#include "sales/orders/LS_Rechnung.h"
#include "sales/orders/LadelisteData.h"
#include "sales/orderprint/DruckAuftrag.h"
#include "OrderFixture.h"
#include "support/Statements.h"
#include "support/TempDir.h"
#include "support/TestDatabase.h"
#include "support/WindowFixture.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

using kv::sales::orders::DeliveryNotesPage;
using kv::sales::orders::TAuftrag;
using kv::sales::orders::TLS_Rechnung;

namespace {

// Drives the orders window opened with open(10) against the demo database and checks its delivery
// notes page. The tests cover which notes and positions the grids show for an order, which columns
// the plant-2 flag removes, and which cell edits the rules refuse. They also cover how "&LS"
// creates a note through its dialog, how show kind 100 finds an order and then one of its notes,
// and how the invoicing and delivery-paper actions reach registered services. SetUp grants the
// module and the edit policies before each test. committed reads through a second connection, so
// only data the window has committed is seen.
class DeliveryNotesWindowTest : public kvtest::WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        // Module 10 is granted before any test calls open(10). The two policies give the rights to
        // edit orders and delivery notes, which the grid rules check before they let a note or
        // position change.
        grant(10, QStringLiteral("VK: Auftrag"));
        host->AddPolicy(QStringLiteral("001.001."), QStringLiteral("Bearbeiten Auftrag"), 0);
        host->AddPolicy(QStringLiteral("001.010."), QStringLiteral("Bearbeiten Lieferschein"), 0);
    }
    TAuftrag* window() const { return qobject_cast<TAuftrag*>(active()); }
    kv::sales::orders::DeliveryNotesData& deliveries() const { return window()->Data().Deliveries(); }
    DeliveryNotesPage* page() const { return window()->NotesPage(); }
    // A fresh connection on the test database path sees only what the window's transactions have
    // committed. It does not see values still pending in the window's own datasets.
    QString committed(const QString& sql, const QVariantList& params = {})
    {
        auto other = kvtest::TestDatabase::connect(path);
        return kvtest::scalarText(*other, sql, params);
    }
    // A cell edit as the grid makes it; false when the rules refused.
    static bool editCell(kv::TOBK_Grid* grid, const char* field, const QVariant& value)
    {
        kv::DatasetModel* m = grid->datasetModel();
        // A negative column means the field is not in the grid's model. The EXPECT reports the
        // field name but does not stop the function.
        const int column = m->columnOfField(QLatin1String(field));
        EXPECT_GE(column, 0) << field;
        // setData on the current row runs the dataset's edit checks. A refusing rule may return
        // false or throw DatasetAbort, and both count as refused here.
        try {
            return m->setData(m->index(grid->dataset()->currentRow(), column), value, Qt::EditRole);
        } catch (const kv::DatasetAbort&) {
            return false;
        }
    }
};

// Each call is kept as one text entry: OpenModule as "open N", and Zeige_Fenster as kind and key
// joined by a space. A key containing a newline, such as "2\n0", therefore stays in a single
// entry.
struct RecordedWindows final : kv::services::IWindowCalls {
    QStringList calls;
    void OpenModule(int number) override { calls << QStringLiteral("open %1").arg(number); }
    void Zeige_Fenster(int kind, const QString& key) override { calls << QStringLiteral("%1 %2").arg(kind).arg(key); }
};

// One object serves both invoicing interfaces, so a single list shows run and reset in the order
// they were called.
struct RecordedInvoicing final : kv::services::IInvoicingRun, kv::services::IInvoicingReset {
    QStringList calls;
    void Fakturierungslauf() override { calls << QStringLiteral("lauf"); }
    void ResetFakturierung() override { calls << QStringLiteral("reset"); }
};

TEST_F(DeliveryNotesWindowTest, PageShowsTheNotesOfTheCurrentOrder)
{
    ASSERT_NE(open(10), nullptr);
    ASSERT_NE(page(), nullptr);
    EXPECT_EQ(window()->Pages()->tabText(window()->Pages()->indexOf(page())), "Lieferscheine");
    // For each order, the cases give the note numbers the notes grid lists and the positions grid
    // row count with the first note current. Order 3 has no notes, so both are empty.
    const struct {
        const char* order;
        QList<int> notes;
        int positions; // of the first note
    } cases[] = {{"1", {1}, 2}, {"2", {2}, 1}, {"3", {}, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.order);
        show(10, QString::fromLatin1(c.order));
        kv::Dataset* notes = page()->NotesGrid()->dataset();
        // All rows are fetched first, so the loop reads every note of the order by its NR field.
        notes->fetchAll();
        QList<int> shown;
        for (int row = 0; row < notes->rowCount(); ++row)
            shown << notes->valueAt(row, notes->fieldByName("NR").index()).toInt();
        EXPECT_EQ(shown, c.notes);
        EXPECT_EQ(page()->PositionsGrid()->datasetModel()->rowCount(), c.positions);
    }
    kv::DatasetModel* m = page()->NotesGrid()->datasetModel();
    EXPECT_EQ(m->headerData(m->columnOfField("LIEFERSCHEINNR"), Qt::Horizontal).toString(), "Lieferscheinnr");
}

TEST_F(DeliveryNotesWindowTest, Plant2HidesTheMoneyColumnsOfTheNotes)
{
    // The flag is set before the window is opened, and the window is closed at the end of each
    // round. Each round therefore builds its grids under the new flag.
    for (const bool plant2 : {false, true}) {
        SCOPED_TRACE(plant2);
        host->plant2 = plant2;
        ASSERT_NE(open(10), nullptr);
        show(10, "1");
        for (const char* column : {"MWST_SUMME", "RECHNUNGSBRUTTO", "WRG"})
            EXPECT_EQ(page()->NotesGrid()->datasetModel()->columnOfField(QLatin1String(column)) < 0, plant2) << column;
        EXPECT_EQ(page()->PositionsGrid()->datasetModel()->columnOfField("GESAMTPREIS") < 0, plant2);
        EXPECT_GE(page()->NotesGrid()->datasetModel()->columnOfField("LIEFERSCHEINNR"), 0);
        ASSERT_TRUE(closeActive());
    }
}

TEST_F(DeliveryNotesWindowTest, GridsRefuseWhatTheRulesRefuse)
{
    ASSERT_NE(open(10), nullptr);
    // Note 1 is invoiced: the system box, No leaves it unchanged.
    show(100, "1\n1");
    prompts.No();
    // Changing the shipping date of invoiced note 1 raises the warning box. The scripted No
    // answers it, the edit is refused, and the notes dataset is not left in edit state.
    EXPECT_FALSE(editCell(page()->NotesGrid(), "VERSANDDATUM", QDateTime(QDate(2026, 2, 10), QTime(0, 0))));
    EXPECT_FALSE(deliveries().Notes().isEditing());
    // The warning is identified by its caption, and exactly one was shown.
    EXPECT_EQ(prompts.captions(kv::PromptKind::Warning), QStringList{"Achtung!! Das ist eine bereits fakturierte Rechnung!"});

    // Note 2's carrier has no EDI dimensions and none entered: the quantity is not saved.
    show(100, "2\n2");
    // The cell edit itself is accepted. The dimension rule runs only on post, which throws and
    // shows the LadelisteData dimensions text as the only error.
    EXPECT_TRUE(editCell(page()->PositionsGrid(), "LIEFERMENGE", 3500));
    EXPECT_THROW(deliveries().Positions().post(), kv::DatasetAbort);
    EXPECT_EQ(prompts.texts(kv::PromptKind::Error), QStringList{kv::sales::orders::LadelisteData::DimensionsText()});
    // cancel drops the pending quantity, so delivery position 3 still holds its committed 4000.
    deliveries().Positions().cancel();
    EXPECT_EQ(committed("select cast(liefermenge as integer) from t_liefer_pos where nr=3"), "4000");
    // With the dimensions it is, and the order position is closed with the note's date.
    EXPECT_TRUE(editCell(page()->PositionsGrid(), "LM_B", 800));
    EXPECT_TRUE(editCell(page()->PositionsGrid(), "LM_L", 1200));
    EXPECT_TRUE(editCell(page()->PositionsGrid(), "LM_H", 1000));
    EXPECT_TRUE(editCell(page()->PositionsGrid(), "LIEFERMENGE", 3500));
    deliveries().Positions().post();
    EXPECT_EQ(committed("select cast(liefermenge as integer) from t_liefer_pos where nr=3"), "3500");
    // left(10) keeps only the date part of the committed timestamp text.
    EXPECT_EQ(committed("select abschluss_datum from t_auftrags_pos where nr=3").left(10), "2026-02-19");

    // Positions are never inserted from the grid.
    EXPECT_THROW(deliveries().Positions().append(), kv::DatasetAbort);
    EXPECT_EQ(committed("select count(*) from t_liefer_pos where liefernr=2"), "1");
}

TEST_F(DeliveryNotesWindowTest, LsCommandMakesTheNoteAndItsDialogCompletesIt)
{
    ASSERT_NE(open(10), nullptr);
    show(10, "3");
    // Order 3 has no note yet. Its count of order positions is the number of delivery positions
    // the completed note must end up with.
    const QString positions = committed("select count(*) from t_auftrags_pos where auftragsnr=3");
    ASSERT_NE(positions, "0");
    bool dialogSeen = false;
    // Answers are queued in the order the action asks them: the note kind pick, then the
    // "Lieferschein/Rechnung" dialog, then the completion question.
    prompts.Pick("Normallieferung");
    prompts.Dialog([&](QDialog& d) {
        auto* dialog = qobject_cast<TLS_Rechnung*>(&d);
        // Any other dialog is rejected, so only TLS_Rechnung is inspected and accepted.
        if (!dialog)
            return int(QDialog::Rejected);
        dialogSeen = true;
        EXPECT_EQ(dialog->windowTitle(), "Lieferschein/Rechnung");
        EXPECT_TRUE(dialog->OkButton()->isEnabled());
        EXPECT_FALSE(dialog->Rechnungsnr()->isEnabled()); // admin mode only
        EXPECT_FALSE(dialog->FibuErfolgt()->isEnabled());
        EXPECT_FALSE(dialog->Fakturieren()->isEnabled()); // not released yet
        // Checking Freigabe enables Fakturieren. Clicking OK then accepts, and the callback
        // returns the dialog's result as its exec value.
        dialog->Freigabe()->setChecked(true);
        EXPECT_TRUE(dialog->Fakturieren()->isEnabled());
        dialog->OkButton()->click();
        return d.result();
    });
    prompts.Yes(); // "Lieferschein komplettieren?"
    window()->Action("&LS")->trigger();
    EXPECT_TRUE(dialogSeen);
    // No queued answer is left, so the pick, the dialog and the Yes were all asked.
    EXPECT_EQ(prompts.pendingAnswers(), 0);
    EXPECT_EQ(committed("select count(*) from t_lieferschein where auftragsnr=3"), "1");
    EXPECT_EQ(committed("select count(*) from t_liefer_pos lp join t_lieferschein l on l.nr=lp.liefernr where l.auftragsnr=3"),
              positions);
    // The committed note is completed with one delivery position per order position and carries
    // ls_faktura 1 from the checked Fakturieren box.
    EXPECT_EQ(committed("select ls_faktura from t_lieferschein where auftragsnr=3"), "1");
    EXPECT_EQ(deliveries().Notes().rowCount(), 1);
    EXPECT_EQ(deliveries().Notes().value("AUFTRAGSNR").toInt(), 3);

    // Cancelled, the second note goes again.
    prompts.Pick("Restlieferung");
    prompts.Dialog([](QDialog&) { return int(QDialog::Rejected); });
    window()->Action("&LS")->trigger();
    // Rejecting the dialog leaves one committed note and one grid row, so the second note is not
    // kept.
    EXPECT_EQ(committed("select count(*) from t_lieferschein where auftragsnr=3"), "1");
    EXPECT_EQ(deliveries().Notes().rowCount(), 1);
}

TEST_F(DeliveryNotesWindowTest, ShowKind100FindsTheOrderThenItsNote)
{
    ASSERT_NE(open(10), nullptr);
    // The key is the order number, a newline, then the note number. The window switches to the
    // delivery notes page and makes both the order and the note current.
    EXPECT_NE(show(100, "2\n2"), nullptr);
    EXPECT_EQ(window()->Pages()->currentWidget(), page());
    EXPECT_EQ(window()->Data().Orders().value("NR").toInt(), 2);
    EXPECT_EQ(deliveries().Notes().value("NR").toInt(), 2);
    // Note 1 is not a note of order 2, so the search fails with one information text.
    show(100, "2\n1"); // note 1 belongs to order 1
    EXPECT_EQ(prompts.texts(kv::PromptKind::Information), QStringList{"LS-Suche war nicht erfolgreich!"});
}

TEST_F(DeliveryNotesWindowTest, EntriesIntoDeliveryPapersAndInvoicing)
{
    ASSERT_NE(open(10), nullptr);
    show(100, "2\n2");
    const QString missing = QStringLiteral("Modul %1 ist in dieser Version noch nicht verfügbar.");
    const qsizetype before = prompts.texts().size(); // what opening the window showed
    // Without providers each entry says so.
    window()->Action("&Fakturierungslauf")->trigger(); // no right yet
    host->AddPolicy(QStringLiteral("001.050."), QStringLiteral("Fakturierungslauf"), 0);
    host->AddPolicy(QStringLiteral("101.201."), QStringLiteral("Reset Fakturierung"), 0);
    // Once both policies are granted, the run and reset get past the right check. With no provider
    // registered, each shows the missing-module text for "Fakturierung".
    window()->Action("&Fakturierungslauf")->trigger();
    window()->Action("Reset Fakturierung")->trigger();
    EXPECT_EQ(prompts.texts().mid(before), (QStringList{"Sie haben keine Berechtigung für den Fakturierungslauf!",
                                            missing.arg("Fakturierung"), missing.arg("Fakturierung")}));

    window()->Data().config.reset(); // no settings: not in delivery paper mode
    auto windows = std::make_shared<RecordedWindows>();
    auto invoicing = std::make_shared<RecordedInvoicing>();
    // Providers are registered just before the four actions and withdrawn right after, so the loop
    // below and later tests see none.
    kv::services::Provide<kv::services::IWindowCalls>(windows);
    kv::services::Provide<kv::services::IInvoicingRun>(invoicing);
    kv::services::Provide<kv::services::IInvoicingReset>(invoicing);
    window()->Action("Lieferpapiere öffnen...")->trigger();
    window()->Action("Ladeliste öffnen...")->trigger();
    window()->Action("&Fakturierungslauf")->trigger();
    window()->Action("Reset Fakturierung")->trigger();
    kv::services::Withdraw<kv::services::IWindowCalls>();
    kv::services::Withdraw<kv::services::IInvoicingRun>();
    kv::services::Withdraw<kv::services::IInvoicingReset>();
    // Lieferpapiere calls kind 41 with key "2\n0", ending in 0 because the mode is off. Ladeliste
    // calls kind 851 with "2". The invoicing actions reach run and then reset.
    EXPECT_EQ(windows->calls, (QStringList{"41 2\n0", "851 2"}));
    EXPECT_EQ(invoicing->calls, (QStringList{"lauf", "reset"}));

    // The run is not for the plant-2 restriction nor in admin mode.
    for (const bool plant2 : {true, false}) {
        SCOPED_TRACE(plant2);
        host->plant2 = plant2;
        host->adminMode = !plant2;
        ASSERT_TRUE(closeActive());
        ASSERT_NE(open(10), nullptr);
        // The texts are read from a ScriptedPrompts created for this round only.
        kvtest::ScriptedPrompts local;
        window()->Action("&Fakturierungslauf")->trigger();
        EXPECT_EQ(local.texts(), QStringList{"Sie haben keine Berechtigung für den Fakturierungslauf!"});
    }
}

TEST_F(DeliveryNotesWindowTest, PrintDialogHandsTheCurrentNoteToDeliveryPapers)
{
    ASSERT_NE(open(10), nullptr);
    kvtest::TempDir dir;
    // The window's config becomes one backed by user settings in a temporary directory, so each
    // case can switch the delivery paper mode.
    auto config = std::make_shared<kvtest::UserSettingsConfig>(dir);
    window()->Data().config = config;
    auto windows = std::make_shared<RecordedWindows>();
    kv::services::Provide<kv::services::IWindowCalls>(windows);
    // For each case: the show key, the mode, the note label expected in the print dialog, and the
    // single Zeige_Fenster call. The digit after the newline follows the mode (1 on, 0 off), and
    // note 1's label names its invoice number.
    const struct {
        const char* show; // order, then note
        bool mode;
        const char* label;
        const char* call;
    } cases[] = {
        {"2\n2", true, "Lieferschein 2600201, noch nicht fakturiert", "41 2\n1"},
        {"2\n2", false, "Lieferschein 2600201, noch nicht fakturiert", "41 2\n0"},
        {"1\n1", true, "Lieferschein 2600101, Rechnung 260001", "41 1\n1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.show);
        show(100, QString::fromLatin1(c.show));
        config->SetLieferPapierModus(c.mode);
        // The list is cleared per case, so each case expects exactly one call.
        windows->calls.clear();
        QString label;
        prompts.Dialog([&](QDialog& d) {
            auto* dialog = qobject_cast<kv::sales::orderprint::TDruck_Auftrag*>(&d);
            if (!dialog)
                return int(QDialog::Rejected);
            label = dialog->NoteLabel()->text();
            // PapersButton hands the current note on to delivery papers through a Zeige_Fenster
            // call of kind 41.
            dialog->PapersButton()->click();
            return d.result();
        });
        window()->PrintOrder();
        EXPECT_EQ(label, QString::fromUtf8(c.label));
        EXPECT_EQ(windows->calls, QStringList{QString::fromLatin1(c.call)});
    }
    kv::services::Withdraw<kv::services::IWindowCalls>();
}

// The pictures of the documentation: the delivery notes of order 26001 and its dialog.
TEST_F(DeliveryNotesWindowTest, Screenshot)
{
    ASSERT_NE(open(10), nullptr);
    show(100, "1\n1");
    EXPECT_EQ(deliveries().Positions().rowCount(), 2);
    host->main.resize(1180, 720);
    host->main.show();
    active()->parentWidget()->showMaximized();
    QApplication::processEvents();
    // Images are written only when KV_SCREENSHOT_DIR is set. Without it, the test still shows the
    // window and opens the dialog.
    const QByteArray dir = qgetenv("KV_SCREENSHOT_DIR");
    if (!dir.isEmpty()) {
        ASSERT_TRUE(host->main.grab().save(QString::fromLocal8Bit(dir) + "/sales-orders-lieferscheine.png"));
    }
    bool shown = false;
    // The callback sizes and shows the dialog so it can be grabbed, then rejects it.
    prompts.Dialog([&](QDialog& d) {
        shown = qobject_cast<TLS_Rechnung*>(&d) != nullptr;
        d.resize(520, 560);
        d.show();
        QApplication::processEvents();
        if (!dir.isEmpty()) {
            EXPECT_TRUE(d.grab().save(QString::fromLocal8Bit(dir) + "/ls-rechnung.png"));
        }
        return int(QDialog::Rejected);
    });
    page()->NoteDialogButton()->click();
    EXPECT_TRUE(shown);
    EXPECT_EQ(committed("select count(*) from t_lieferschein where nr=1"), "1"); // an existing note stays on Cancel
}

} // namespace
