// The customer window opened as the program opens it, on the demo company.
#include "data/rights/PasswordStore.h"
#include "data/services/ModuleServices.h"
#include "data/services/ServiceRegistry.h"
#include "platform/dataset/Connection.h"
#include "platform/dataset/TOBK_Query.h"
#include "platform/dbwidgets/TOBK_Grid.h"
#include "platform/firebird/Transaction.h"
#include "sales/customers/Kunden.h"
#include "sales/customers/KundenData.h"
#include "support/Statements.h"
#include "support/TestDatabase.h"
#include "support/WindowFixture.h"

#include <QAction>
#include <QApplication>
#include <QFormLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QTabWidget>

using kv::sales::customers::TKunden;
using kvtest::count;
using kvtest::exec;

namespace {

class KundenWindowTest : public kvtest::WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        grant(kv::sales::customers::kCustomerModule, QStringLiteral("Kunden"));
        // The demo company has exported none of its customers yet: the active view shows two.
        exec(*db, QStringLiteral("update t_kunden set fibu=1 where nr in (100002, 300001)"));
    }
    // The active window cast to TKunden; it is null when no window is open or the active one is of
    // another type, which is why the tests assert on it before using it.
    TKunden* window() const { return qobject_cast<TKunden*>(active()); }
    // Collects the tab captions in tab order, so the tests can find a page by its caption with
    // indexOf instead of relying on a fixed index.
    QStringList tabs() const
    {
        QStringList titles;
        for (int i = 0; i < window()->Pages()->count(); ++i)
            titles << window()->Pages()->tabText(i);
        return titles;
    }
};

// A price calculation service that only records each call with the customer number it received, so
// a test can check which customer the window passed and in what order the calls came.
struct RecordedPrices final : kv::services::IPriceCalculation {
    QStringList calls;
    void DoPreiskalk(int kundeNr) override { calls << QStringLiteral("kalk %1").arg(kundeNr); }
    void DoPreiskalkRueck(int kundeNr) override { calls << QStringLiteral("rueck %1").arg(kundeNr); }
};

// Opens the window through its module with two extra policies, then checks the tab list, the first
// customer shown and the enabled state of each command against the rights granted.
TEST_F(KundenWindowTest, OpensWithItsTabsAndTheMenuFollowsTheRights)
{
    // Grants the article right with a non-zero number; the Artikel tab and the "Artikel zum
    // Kunden" command are expected to follow from it.
    host->AddPolicy(QStringLiteral("003"), QStringLiteral("VK: Artikel"), 13);
    host->AddPolicy(QStringLiteral("002.008."), QStringLiteral("Kunden-Kontakt bearbeiten"), 0);
    ASSERT_NE(open(kv::sales::customers::kCustomerModule), nullptr);
    ASSERT_NE(window(), nullptr);
    EXPECT_EQ(window()->windowTitle(), "Kunden");
    EXPECT_EQ(tabs(),
              (QStringList{"Status", "Versand", "Umsatz", "Artikel", "Produktion", "Preisakt.", "Merkmale", "Kontakt",
                           "Link", "Bonus", "Bonität", "Ansicht"}));
    // Link is still listed in the tabs but is disabled, so tab presence and tab rights are checked
    // separately.
    EXPECT_FALSE(window()->Pages()->isTabEnabled(tabs().indexOf("Link"))); // needs "002.007."
    // With no representative filter on the host, the filter label stays hidden;
    // RepresentativeFilterIsShownAndApplied checks the opposite case.
    EXPECT_FALSE(window()->VertreterFilterLabel()->isVisibleTo(window()));
    // SetUp leaves 100002 and 300001 in the active view, and 100002 comes first.
    EXPECT_EQ(window()->Data().Customers().value("NR").toInt(), 100002);

    // Each command caption is paired with the enabled state expected under the rights above; the
    // captions hold umlauts, so they are converted with fromUtf8 below.
    struct Case {
        const char* command;
        bool enabled;
    } cases[] = {
        {"Artikel zum Kunden", true}, {"Aufträge zum Kunden", false}, {"Grosshändler-Kunde anlegen", false},
        {"Kunden umsetzen", false},   {"Preisaktualisierung", false}, {"Suchen und Ersetzen", false},
        {"Versandadressen", true},    {"Kontakt-Verwaltung", true},   {"Gelangensbestätigung", true},
    };
    for (const Case& c : cases) {
        QAction* a = window()->Command(QString::fromUtf8(c.command));
        // Streaming the caption into the assertion names the command that failed.
        ASSERT_NE(a, nullptr) << c.command;
        EXPECT_EQ(a->isEnabled(), c.enabled) << c.command;
    }
    EXPECT_EQ(window()->Command("Kunden umsetzen")->shortcut(), QKeySequence(Qt::Key_F7));
    EXPECT_EQ(window()->Command("Kontakt-Verwaltung")->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V));
    // Triggering the contact command switches the window to the Kontakt tab, as the next check
    // shows.
    window()->Command("Kontakt-Verwaltung")->trigger();
    EXPECT_EQ(window()->Pages()->tabText(window()->Pages()->currentIndex()), "Kontakt");
    // The prospects' view needs its right.
    EXPECT_FALSE(window()->ViewMenu()->actions()[2]->isEnabled());
}

// Shows customer 100002 with kind 11 and reads the Ansicht form row by row; every row must pair a
// QLabel with a read-only QLineEdit, and the labels must come in a fixed order.
TEST_F(KundenWindowTest, ViewTabShowsGermanLabelsWithTheCustomersValues)
{
    host->AddPolicy(QStringLiteral("002.001."), QStringLiteral("Kunden bearbeiten"), 0);
    ASSERT_NE(show(11, QStringLiteral("100002")), nullptr);
    QWidget* view = window()->Pages()->widget(tabs().indexOf("Ansicht"));
    ASSERT_NE(view, nullptr);
    // The page's layout must be a QFormLayout, because the rows are read below by label and field
    // role.
    auto* form = qobject_cast<QFormLayout*>(view->layout());
    ASSERT_NE(form, nullptr);
    QStringList labels;
    QMap<QString, QString> values;
    for (int row = 0; row < form->rowCount(); ++row) {
        // qobject_cast returns null for any other widget type, so the asserts below catch a row
        // that is not a label and line edit pair.
        auto* label = qobject_cast<QLabel*>(form->itemAt(row, QFormLayout::LabelRole)->widget());
        auto* edit = qobject_cast<QLineEdit*>(form->itemAt(row, QFormLayout::FieldRole)->widget());
        ASSERT_NE(label, nullptr);
        ASSERT_NE(edit, nullptr);
        labels << label->text();
        // The values are keyed by label text so they can be compared by caption with the record's
        // fields.
        values.insert(label->text(), edit->text());
        EXPECT_TRUE(edit->isReadOnly()) << label->text().toStdString();
    }
    EXPECT_EQ(labels, (QStringList{"Name", "Name 2", "Name 3", "Strasse", "Plz", "Ort", "Land", "Telefon", "E-Mail",
                                   "Name Vertreter 1", "Versandart-Bez.", "Zahlkondition", "Erste Rechnung",
                                   "Letzte Rechnung"}));
    EXPECT_EQ(values.value("Name"), window()->Data().Customers().value("NAME").toString());
    EXPECT_EQ(values.value("Ort"), window()->Data().Customers().value("ORT").toString());
    // Guards against a match where both the shown name and the field are empty.
    EXPECT_FALSE(values.value("Name").isEmpty());

    // Display only, like the credit tab, also while the record is edited.
    window()->Data().Customers().edit();
    // Even after edit() puts the record into edit state, every line edit on the two display tabs
    // must stay read-only.
    for (const char* tab : {"Ansicht", "Bonität"})
        for (QLineEdit* edit : window()->Pages()->widget(tabs().indexOf(QString::fromUtf8(tab)))->findChildren<QLineEdit*>())
            EXPECT_TRUE(edit->isReadOnly()) << tab;
    // cancel() discards the edit state, so the record is left unchanged.
    window()->Data().Customers().cancel();
}

// The Versand page creates its grid the first time the page is shown, and after that the grid
// follows the current customer.
TEST_F(KundenWindowTest, TabListIsMadeWhenItsTabIsFirstShownAndFollowsTheCustomer)
{
    ASSERT_NE(show(11, QStringLiteral("100001")), nullptr);
    QWidget* page = window()->Pages()->widget(tabs().indexOf("Versand"));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->findChild<kv::TOBK_Grid*>(), nullptr); // not shown yet: no list
    // Triggering the command makes the page current, and that is what creates the grid.
    window()->Command("Versandadressen")->trigger();
    EXPECT_EQ(window()->Pages()->currentWidget(), page);
    auto* grid = page->findChild<kv::TOBK_Grid*>();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->model()->rowCount(), 2); // the demo customer 100001 has two addresses
    EXPECT_EQ(window()->Data().ShipTo().value("KDNR").toInt(), 100001);
    // Showing another customer queries the ship-to addresses again; the same grid object now holds
    // that customer's single row.
    show(11, QStringLiteral("100002"));
    EXPECT_EQ(grid->model()->rowCount(), 1);
    EXPECT_EQ(window()->Data().ShipTo().value("KDNR").toInt(), 100002);
}

TEST_F(KundenWindowTest, KindElevenSearchesTheArchiveToo)
{
    // 300001 is in the active view because SetUp flagged it, so it is found without changing the
    // view.
    ASSERT_NE(show(11, QStringLiteral("300001")), nullptr);
    EXPECT_EQ(window()->Data().Customers().value("NR").toInt(), 300001);
    EXPECT_EQ(window()->Data().View(), 0);
    // Not exported: only the archive view has it.
    EXPECT_EQ(show(11, QStringLiteral("100004")), window());
    // The first search misses, the window repeats it in view 1, and it reports this with the
    // progress text checked below.
    EXPECT_EQ(window()->Data().Customers().value("NR").toInt(), 100004);
    EXPECT_EQ(window()->Data().View(), 1);
    EXPECT_TRUE(prompts.texts(kv::PromptKind::Progress).contains("Wiederhole Suche im Archiv..."));
    // A supplier is in no customer view.
    show(11, QStringLiteral("900001"));
    // Not found in any view, the search ends with exactly one information message.
    EXPECT_EQ(prompts.texts(kv::PromptKind::Information), QStringList{"Suche im Kundenstamm war nicht erfolgreich!"});
    // Kind 12 positions in the list as it is.
    EXPECT_EQ(show(12, QStringLiteral("100003")), window());
    EXPECT_EQ(window()->Data().Customers().value("NR").toInt(), 100003);
    // More lines open the status panels.
    show(11, QStringLiteral("100002\nStatus"));
    // The second line of the key selects the Status tab after the customer is positioned.
    EXPECT_EQ(window()->Pages()->tabText(window()->Pages()->currentIndex()), "Status");
}

// Kinds 111 and 112 take lines of the form CTL.<window>.<control>=<value> and filter the customer
// query by them instead of searching for one key.
TEST_F(KundenWindowTest, KindsOneElevenAndTwelveFilterByCriteriaLines)
{
    // A single customer number criterion leaves exactly one row.
    ASSERT_NE(show(111, QStringLiteral("CTL.Kunden.KdnrEdit=300001")), nullptr);
    EXPECT_EQ(window()->Data().Customers().rowCount(), 1);
    EXPECT_EQ(window()->Data().Customers().value("NR").toInt(), 300001);
    window()->Data().SetView(1);
    // Both criteria must hold together; in view 1 only 100001 matches both.
    show(112, QStringLiteral("CTL.Kunden.OBK_SearchPanel1.abladestelle=12\nCTL.Kunden.OBK_SearchPanel1.lagerort=WE2"));
    EXPECT_EQ(window()->Data().Customers().rowCount(), 1);
    EXPECT_EQ(window()->Data().Customers().value("NR").toInt(), 100001);
    // A value with a quote is a value, not SQL.
    show(112, QStringLiteral("CTL.Kunden.OBK_SearchPanel1.lagerort=x' or 1=1 --"));
    // The quote and "or 1=1" are taken as part of the value, so no row matches and the filter does
    // not widen.
    EXPECT_EQ(window()->Data().Customers().rowCount(), 0);
    // Each of the three filtered shows reports the filter step once.
    EXPECT_EQ(prompts.texts(kv::PromptKind::Progress).count("Setze Datenfilter..."), 3);
}

// The price update commands call IPriceCalculation from the service registry: with no service
// registered the user is told so, and with one registered the current customer's number is passed
// to it.
TEST_F(KundenWindowTest, PriceUpdateGoesThroughTheServiceAndSaysWhenItIsMissing)
{
    host->AddPolicy(QStringLiteral("002.050."), QStringLiteral("VK: Preisaktualisierung"), 5010);
    ASSERT_NE(open(kv::sales::customers::kCustomerModule), nullptr);
    // Withdrawing first makes sure no service is registered, whatever ran before.
    kv::services::Withdraw<kv::services::IPriceCalculation>();
    window()->Command("Preisaktualisierung")->trigger();
    EXPECT_EQ(prompts.texts(kv::PromptKind::Information),
              QStringList{"Modul Preisaktualisierung ist in dieser Version noch nicht verfügbar."});
    auto prices = std::make_shared<RecordedPrices>();
    kv::services::Provide<kv::services::IPriceCalculation>(prices);
    window()->Command("Preisaktualisierung")->trigger();
    window()->Command("letzte Preisaktualisierung zurücknehmen")->trigger();
    // Withdrawn before the check, so later tests start without this recorder registered.
    kv::services::Withdraw<kv::services::IPriceCalculation>();
    // Both commands act on the current customer 100002, in the order they were triggered.
    EXPECT_EQ(prices->calls, (QStringList{"kalk 100002", "rueck 100002"}));
}

TEST_F(KundenWindowTest, RepresentativeFilterIsShownAndApplied)
{
    // With a representative filter on the host, the label is shown and the listed customers are
    // limited to those that match.
    host->vertreterFilter = QStringLiteral("20");
    ASSERT_NE(open(kv::sales::customers::kCustomerModule), nullptr);
    EXPECT_TRUE(window()->VertreterFilterLabel()->isVisibleTo(window()));
    window()->Data().SetView(1);
    QList<int> nrs;
    // setCurrentRow returns false past the last row, which ends the loop after every row's NR has
    // been collected.
    for (int row = 0; window()->Data().Customers().setCurrentRow(row); ++row)
        nrs << window()->Data().Customers().value("NR").toInt();
    EXPECT_EQ(nrs, (QList<int>{100002, 100003}));
}

// Moving a customer's orders first asks for the stored authorisation text and then for the target
// customer; a text whose case differs is rejected and nothing is moved.
TEST_F(KundenWindowTest, MovingCustomersNeedsTheAuthorisationText)
{
    host->AddPolicy(QStringLiteral("002.001."), QStringLiteral("Bearbeiten Kunde"), 0);
    {
        // The text is stored and committed in its own transaction, so the window's connection can
        // read it.
        kv::fb::Transaction tx(*db);
        kv::rights::SetReplacePricesText(tx, QStringLiteral("Umsetzen!"));
        tx.commit();
    }
    // Gives every order of 100001 v_nr 1; the count below matches those orders by the current
    // ship-to NR, and ASSERT_GT confirms that such orders exist.
    exec(*db, QStringLiteral("update t_auftrag set v_nr=1 where kdnr=100001"));
    ASSERT_NE(show(11, QStringLiteral("100001")), nullptr);
    ASSERT_FALSE(window()->Data().ShipTo().isEmpty());
    QAction* move = window()->Command("Kunden umsetzen");
    ASSERT_TRUE(move->isEnabled());
    // Queues the answer for the next text prompt; it differs from the stored text only in case.
    prompts.Text(QStringLiteral("umsetzen!"));
    move->trigger();
    EXPECT_EQ(prompts.texts(kv::PromptKind::Error), QStringList{"Berechtigungstext ungültig!"});
    // Counted after the rejected attempt, so the orders are shown to still belong to 100001.
    const int orders = count(*db, QStringLiteral("select count(*) from t_auftrag where kdnr=100001 and v_nr=?"),
                             {window()->Data().ShipTo().value("NR")});
    ASSERT_GT(orders, 0);
    // Answers are consumed in order: first the authorisation text, then the target customer
    // number.
    prompts.Text(QStringLiteral("Umsetzen!")).Text(QStringLiteral("100004"));
    move->trigger();
    EXPECT_EQ(prompts.texts(kv::PromptKind::Information),
              QStringList{QStringLiteral("Es wurden %1 Aufträge umgesetzt.").arg(orders)});
    // The moved orders belong to 100004 and have v_nr 0.
    EXPECT_EQ(count(*db, QStringLiteral("select count(*) from t_auftrag where kdnr=100004 and v_nr=0")), orders);
    // Both queued answers were used, so the move asked exactly two questions.
    EXPECT_EQ(prompts.pendingAnswers(), 0);
}

TEST_F(KundenWindowTest, BonusTabCalculatesAndArchivesTheMarkedRules)
{
    ASSERT_NE(show(11, QStringLiteral("100002")), nullptr); // the demo company's rule
    kv::TOBK_Query& bonus = window()->Data().Bonus();
    ASSERT_GT(bonus.rowCount(), 0);
    const int before = bonus.rowCount();
    // Queues a yes for the confirmation that the calculation asks for.
    prompts.Yes();
    window()->BonusBerechnen();
    ASSERT_EQ(prompts.texts(kv::PromptKind::Error), QStringList{});
    EXPECT_EQ(prompts.texts(kv::PromptKind::Information),
              QStringList{"Es wurden 1 Bonusregeln erfolgreich aktualisiert!"});
    EXPECT_FALSE(bonus.value("STAND_DER_BEARBEITUNG").isNull()); // the list shows the result

    // Mark the first rule in the grid and archive it.
    window()->BonusGrid()->selectRow(0);
    // Reads NR at row 0 through the column index, independently of where the current row is.
    const int first = bonus.valueAt(0, bonus.fieldByName("NR").index()).toInt();
    prompts.Yes();
    // Archiving takes the chosen rule numbers; for one rule the list gains a copy and two
    // separator rows, which is before + 3.
    window()->BonusArchivieren({first});
    EXPECT_EQ(bonus.rowCount(), before + 3); // a copy and the two separator rows
    // The archived rule's NR still names exactly one row in the table.
    EXPECT_EQ(count(*db, QStringLiteral("select info from t_kundenbonus where nr=?"), {first}), 1);
}

} // namespace

namespace {

// The picture of the documentation: the bonus tab on the demo company.
TEST_F(KundenWindowTest, ScreenshotOfTheBonusTab)
{
    ASSERT_NE(show(11, QStringLiteral("100002")), nullptr);
    window()->Pages()->setCurrentIndex(tabs().indexOf("Bonus"));
    // A fixed size plus processEvents lets layout and painting finish, so the grabbed image is the
    // same on every run.
    window()->resize(1100, 640);
    QApplication::processEvents();
    EXPECT_EQ(window()->Pages()->tabText(window()->Pages()->currentIndex()), "Bonus");
    // The grid shows every row of the bonus query.
    EXPECT_EQ(window()->BonusGrid()->model()->rowCount(), window()->Data().Bonus().rowCount());
    EXPECT_GT(window()->Data().Bonus().rowCount(), 0);
    // The image is only written when the variable is set, and a failed save fails the test;
    // otherwise only the state is checked.
    if (const QByteArray dir = qgetenv("KV_SCREENSHOT_DIR"); !dir.isEmpty())
        ASSERT_TRUE(window()->grab().save(QString::fromLocal8Bit(dir) + "/kunden-bonus.png"));
}

} // namespace

namespace {

TEST_F(KundenWindowTest, OnlyTheAdminSetsANewAuthorisationText)
{
    ASSERT_NE(open(kv::sales::customers::kCustomerModule), nullptr);
    // Outside admin mode the command is not created at all, so the lookup returns null.
    EXPECT_EQ(window()->Command("Berechtigungstext setzen..."), nullptr);
    // The window is closed and opened again after switching admin mode, so its commands are built
    // under the new mode.
    closeActive();
    host->adminMode = true;
    ASSERT_NE(open(kv::sales::customers::kCustomerModule), nullptr);
    QAction* set = window()->Command("Berechtigungstext setzen...");
    ASSERT_NE(set, nullptr);
    // The new text contains a quote, which must survive storing and checking.
    prompts.Text(QStringLiteral("Neu'26"));
    set->trigger();
    const QString stored = kvtest::scalarText(*db, QStringLiteral("select pwd_replace_preise from t_setup where nr=1"));
    EXPECT_TRUE(kv::rights::VerifyPassword(stored, QStringLiteral("Neu'26")));
    // Only a verifiable form of the text is stored: it must verify, yet not contain the text
    // itself.
    EXPECT_FALSE(stored.contains(QStringLiteral("Neu'26")));
    EXPECT_EQ(prompts.texts(kv::PromptKind::Information), QStringList{"Der Berechtigungstext wurde gespeichert."});
}

} // namespace
