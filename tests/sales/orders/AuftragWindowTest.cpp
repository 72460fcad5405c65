// The orders window through the window fixture: opened as the program opens it on the demo
// company, positioned by Zeige_Fenster, its commands wired to the rules and to other windows.
#include "data/services/ModuleServices.h"
#include "data/services/ServiceRegistry.h"
#include "platform/dataset/Connection.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/TOBK_Query.h"
#include "sales/orders/Auftrag.h"
#include "sales/orders/AuftragData.h"
#include "platform/dbwidgets/Lookup.h"
#include "support/Statements.h"
#include "support/TestDatabase.h"
#include "support/WindowFixture.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>

using kv::sales::orders::TAuftrag;
using kv::sales::orders::TAuftragKopie;

namespace {

// Fixture for every test in this file: each test starts with the orders window's rights granted
// and reaches the open window and its order dataset through the helpers below.
class AuftragWindowTest : public kvtest::WindowFixture {
protected:
    void SetUp() override
    {
        // The base fixture is set up before any right is added. Every test therefore opens module
        // 10 with "001.001." present, and the rights test withdraws it again with setRight.
        WindowFixture::SetUp();
        grant(10, QStringLiteral("VK: Auftrag"));
        host->AddPolicy(QStringLiteral("001.001."), QStringLiteral("Bearbeiten Auftrag"), 0);
    }
    // Yields null when the active window is not an orders window, which is why the tests assert on
    // open(10) before using it.
    TAuftrag* window() const { return qobject_cast<TAuftrag*>(active()); }
    // Grants or withdraws one right of the logged-in user.
    void setRight(const QString& id, bool granted)
    {
        // Linear search by ID. The first matching policy is changed in place and the search stops,
        // so a later duplicate keeps its state.
        for (int i = 0; i < host->rights.Policies.Count(); ++i)
            if (host->rights.Policies[i].ID == id) {
                host->rights.Policies[i].Granted = granted;
                return;
            }
        // Reached only when no policy has this ID: one is appended with the ID also as its name.
        host->AddPolicy(id, id, 0, granted);
    }
    // Dereferences window() unchecked, so it is only usable once an orders window is open.
    kv::TOBK_Query& orders() const { return window()->Data().Orders(); }
    QString committed(const QString& sql, const QVariantList& params = {})
    {
        // Uses a second connection to the database at path, so the check reads the stored rows and
        // not the window's own dataset buffers.
        auto other = kvtest::TestDatabase::connect(path);
        return kvtest::scalarText(*other, sql, params);
    }
};

// Zeige_Fenster calls of the window, as the module manager would receive them.
struct RecordedWindows final : kv::services::IWindowCalls {
    // Each call is kept as one string, so the order of calls can be compared as a single list:
    // "open N" for OpenModule, "kind key" for Zeige_Fenster.
    QStringList calls;
    void OpenModule(int number) override { calls << QStringLiteral("open %1").arg(number); }
    void Zeige_Fenster(int kind, const QString& key) override { calls << QStringLiteral("%1 %2").arg(kind).arg(key); }
};

TEST_F(AuftragWindowTest, OpensOnTheDemoOrdersAndIsPositionedByEveryKind)
{
    kv::TMdiChildForm* w = open(10);
    ASSERT_NE(window(), nullptr);
    EXPECT_EQ(w->windowTitle(), "VK: Auftrag");
    EXPECT_EQ(w->ToolPanel()->parentWidget(), host->toolHost);
    EXPECT_TRUE(orders().isActive());
    EXPECT_TRUE(window()->Data().Positions().isActive());

    // Per case: the kind and key passed to show, the expected order NR, the expected page index,
    // and the expected number of order rows, where -1 skips the count.
    struct Case { int kind; const char* key; int orderNr; int page; int rows; };
    const Case cases[] = {
        {10, "2", 2, 1, -1},
        {10, "1\n2", 1, 1, -1},       // line 2: the position
        {101, "260001", 1, 1, -1},    // invoice number
        {104, "100002", 2, 0, 1},     // orders of a customer
        {102, "5", 3, 0, 1},          // orders of a customer article
        {104, "CTL.Auftrag.IB_Edit_kdnr=300001", 3, 0, 1},
        {105, "1", 1, 1, 3},          // by nr, filters gone
    };
    // All cases run on the same window in order, so a filter left by one case stays for the next.
    // The kind 105 case clears it first with an empty FilterBy, after which 3 orders are counted.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key));
        if (c.kind == 105)
            window()->Data().FilterBy({});
        // Every call must return the window already open, not a new one; windowCount below
        // confirms that only one exists.
        EXPECT_EQ(show(c.kind, QString::fromLatin1(c.key)), w);
        EXPECT_EQ(orders().value("NR").toInt(), c.orderNr);
        EXPECT_EQ(window()->Pages()->currentIndex(), c.page);
        if (c.rows >= 0) {
            // fetchAll comes first so that rowCount counts every matching row, not only those
            // fetched so far. For example, kind 104 with "100002" must leave exactly 1 row.
            orders().fetchAll();
            EXPECT_EQ(orders().rowCount(), c.rows);
        }
    }
    EXPECT_EQ(window()->Data().Positions().value("NR").toInt(), 1);
    EXPECT_EQ(windowCount(), 1);

    // An unknown order says so.
    show(10, "9999");
    // Exactly one information prompt is expected, so none of the earlier show calls may have
    // raised one.
    EXPECT_EQ(prompts.texts(kv::PromptKind::Information),
              QStringList{"Auftrag/Rechnung nicht gefunden. Öffnen Sie ggf. das Archiv!"});
}

TEST_F(AuftragWindowTest, OtherWindowsAreCalledWithTheCurrentRecord)
{
    ASSERT_NE(open(10), nullptr);
    auto windows = std::make_shared<RecordedWindows>();
    // The recorder must be provided before the commands are triggered, because it receives the
    // calls that are compared at the end.
    kv::services::Provide<kv::services::IWindowCalls>(windows);
    show(10, "3");
    // With order 3 current, these two commands must produce "12 300001" and "13 5".
    window()->Action("Kunden zum Auftrag...")->trigger();
    window()->Action("Artikel zur Position...")->trigger();
    // Shipping labels need "070" or "049": without them the command is off and does nothing.
    QAction* labels = window()->Action("&Versandaufkleber");
    EXPECT_FALSE(labels->isEnabled());
    // Triggering while disabled must record nothing; the expected list holds only one label call.
    labels->trigger();
    host->AddPolicy(QStringLiteral("049"), QStringLiteral("Warenanhänger"), 60);
    // Adding "049" alone is enough, but the enabled state changes only after UpdateCommands.
    window()->UpdateCommands();
    EXPECT_TRUE(labels->isEnabled());
    EXPECT_EQ(labels->shortcut(), QKeySequence(Qt::SHIFT | Qt::Key_F8));
    labels->trigger();
    kv::services::Withdraw<kv::services::IWindowCalls>();
    // Three calls in this order: customer, article, then the single label call made after "049"
    // was granted.
    EXPECT_EQ(windows->calls, (QStringList{"12 300001", "13 5", "60 26003"}));
    EXPECT_TRUE(prompts.texts(kv::PromptKind::Error).isEmpty());
}

TEST_F(AuftragWindowTest, CopyDialogMakesTheChosenNumberOfCopies)
{
    ASSERT_NE(open(10), nullptr);
    show(10, "1");
    // Any dialog other than the copy dialog is rejected. The copy dialog must offer at most 20
    // copies and is set to 2 before being accepted.
    prompts.Dialog([](QDialog& d) {
        auto* kopie = qobject_cast<TAuftragKopie*>(&d);
        if (!kopie)
            return int(QDialog::Rejected);
        EXPECT_EQ(kopie->CopiesEdit()->maximum(), 20);
        kopie->CopiesEdit()->setValue(2);
        return int(QDialog::Accepted);
    });
    QAction* copy = window()->Action("&Auftrag kopieren");
    EXPECT_EQ(copy->shortcut(), QKeySequence(Qt::Key_F7));
    EXPECT_EQ(window()->Action("Auftrag abschließen")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F2));
    copy->trigger();
    // Read through a separate connection, so the copies must already be committed. The test
    // expects 3 orders and 4 open, unplanned positions for customer 100001.
    EXPECT_EQ(committed("select count(*) from t_auftrag where kdnr = 100001"), "3");
    EXPECT_EQ(committed("select count(*) from t_auftrags_pos p join t_auftrag a on a.nr = p.auftragsnr "
                        "where a.kdnr = 100001 and p.abschluss = 0 and p.geplant = 0"),
              "4");
    // No answer queued by the test may be left unused.
    EXPECT_EQ(prompts.pendingAnswers(), 0);
}

TEST_F(AuftragWindowTest, BillingBannerComesAndGoes)
{
    ASSERT_NE(open(10), nullptr);
    EXPECT_EQ(window()->BillingBanner(), nullptr);
    // The banner exists only while billing is active; deactivating it must remove it again,
    // leaving null.
    window()->SetBillingActive(true);
    ASSERT_NE(window()->BillingBanner(), nullptr);
    EXPECT_TRUE(window()->BillingBanner()->findChild<QLabel*>()->text().contains("Fakturierung aktiv"));
    window()->SetBillingActive(false);
    EXPECT_EQ(window()->BillingBanner(), nullptr);
}

TEST_F(AuftragWindowTest, OrderNumberEditSearchesAndRefusesOtherText)
{
    ASSERT_NE(open(10), nullptr);
    // Typing 26002 and Return must move to order NR 2 on page 1. Text with other characters is
    // refused: the current order stays 2 and one information prompt quotes the text.
    window()->Suche();
    QTest::keyClicks(window()->OrderSearch(), "26002");
    QTest::keyClick(window()->OrderSearch(), Qt::Key_Return);
    EXPECT_EQ(orders().value("NR").toInt(), 2);
    EXPECT_EQ(window()->Pages()->currentIndex(), 1);
    window()->OrderSearch()->setText("26001 or 1=1");
    QTest::keyClick(window()->OrderSearch(), Qt::Key_Return);
    EXPECT_EQ(orders().value("NR").toInt(), 2);
    EXPECT_EQ(prompts.texts(kv::PromptKind::Information),
              QStringList{"Keine Suche wegen ungültiger Zeichen in der Auftragsnr. \"26001 or 1=1\""});
}

TEST_F(AuftragWindowTest, CommandsAreDisabledWithoutTheirRightsAndComeOnWithThem)
{
    // Withdrawn before opening, so the window starts with every command of this right disabled.
    setRight(QStringLiteral("001.001."), false); // may look at orders, not change them
    ASSERT_NE(open(10), nullptr);
    show(10, "1");
    struct Case { const char* command; const char* right; };
    // Each command is paired with a right that should enable it; "&Versandaufkleber" is listed
    // twice because either "070" or "049" switches it on.
    const Case cases[] = {
        {"&Neuer Auftrag", "001.001."},
        {"&Auftrag kopieren", "001.001."},
        {"Auftrag abschließen", "001.001."},
        {"K&undendaten aktualisieren", "001.001."},
        {"Gefilterte Aufträge abschließen", "001.100."},
        {"&LS", "001.010."},
        {"&Versandaufkleber", "070"},
        {"&Versandaufkleber", "049"},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(window()->Action(QString::fromUtf8(c.command))->isEnabled()) << c.command;
    EXPECT_FALSE(window()->PickupButton()->isEnabled());
    // These four stay enabled without any of the rights above.
    for (const char* always : {"&Rechnung suchen", "Auftrags-Archiv ein/aus", "Kunden zum Auftrag...", "Artikel zur Position..."})
        EXPECT_TRUE(window()->Action(QString::fromUtf8(always))->isEnabled()) << always;

    // A disabled command does nothing, by the menu or by its key: no question, the order stays open.
    // Keys reach a window's shortcuts while the focus is inside it.
    auto pressCtrlF2 = [this] {
        // The main window is activated and awaited because shortcuts reach the window's actions
        // only while the focus is inside it.
        host->main.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&host->main));
        window()->Pages()->setFocus();
        QTest::keyClick(window()->Pages(), Qt::Key_F2, Qt::ControlModifier);
    };
    // Snapshot of all prompts so far; a disabled command must add none.
    const QStringList shownBefore = prompts.texts();
    window()->Action("Auftrag abschließen")->trigger();
    pressCtrlF2();
    EXPECT_EQ(prompts.texts(), shownBefore);
    EXPECT_EQ(committed("select abschluss from t_auftrag where nr = 1"), "0");

    // Each right switches on its own commands only.
    for (const Case& c : cases) {
        setRight(QString::fromLatin1(c.right), true);
        window()->UpdateCommands();
        for (const Case& other : cases) {
            // Compares command text, so both "&Versandaufkleber" cases count as the same command.
            const bool same = QLatin1String(other.command) == QLatin1String(c.command);
            EXPECT_EQ(window()->Action(QString::fromUtf8(other.command))->isEnabled(),
                      same || QLatin1String(other.right) == QLatin1String(c.right))
                << other.command << " with " << c.right;
        }
        EXPECT_EQ(window()->PickupButton()->isEnabled(), QLatin1String(c.right) == QLatin1String("001.001."));
        setRight(QString::fromLatin1(c.right), false);
    }
    // Granted again, the menu asks each time it opens, and the same key reaches the command.
    setRight(QStringLiteral("001.001."), true);
    // The action's parent is its menu. Emitting aboutToShow without UpdateCommands checks that the
    // menu refreshes the enabled state by itself.
    auto* menu = qobject_cast<QMenu*>(window()->Action("Auftrag abschließen")->parent());
    ASSERT_NE(menu, nullptr);
    Q_EMIT menu->aboutToShow();
    EXPECT_TRUE(window()->Action("Auftrag abschließen")->isEnabled());
    // A queued No means Ctrl+F2 must ask exactly once and leave order 1 open, with abschluss still
    // "0".
    prompts.No();
    pressCtrlF2();
    EXPECT_EQ(prompts.texts().mid(shownBefore.size()), QStringList{"Auftrag jetzt abschließen?"});
    EXPECT_EQ(committed("select abschluss from t_auftrag where nr = 1"), "0");

    // The administrator mode allows every command without any of the rights.
    setRight(QStringLiteral("001.001."), false);
    ASSERT_TRUE(closeActive());
    host->adminMode = true;
    ASSERT_NE(open(10), nullptr);
    for (const Case& c : cases)
        EXPECT_TRUE(window()->Action(QString::fromUtf8(c.command))->isEnabled()) << c.command;
    EXPECT_TRUE(window()->PickupButton()->isEnabled());
}

TEST_F(AuftragWindowTest, PlantTwoUsersGetNoNewOrderCommand)
{
    // The new-order command stays off even though SetUp granted "001.001.", while copying stays
    // on; the admin mode switches it on again.
    host->plant2 = true;
    ASSERT_NE(open(10), nullptr);
    EXPECT_FALSE(window()->Action("&Neuer Auftrag")->isEnabled());
    EXPECT_TRUE(window()->Action("&Auftrag kopieren")->isEnabled()); // has "001.001."
    ASSERT_TRUE(closeActive());
    host->adminMode = true;
    ASSERT_NE(open(10), nullptr);
    EXPECT_TRUE(window()->Action("&Neuer Auftrag")->isEnabled());
}

TEST_F(AuftragWindowTest, CreditInsuranceCheckBoxIsNeededForInsuredCustomers)
{
    // Written before the window opens, so the customer's remark is present when order 2 is shown.
    kvtest::exec(*db, "update t_kunden set kreditversicherung = 'Kreditversicherer Nord, Limit 50.000' where nr = 100002");
    ASSERT_NE(open(10), nullptr);
    show(10, "3"); // customer 300001: no remark
    EXPECT_FALSE(window()->CreditCheck()->isEnabled());
    show(10, "2"); // customer 100002: insured
    ASSERT_TRUE(window()->CreditCheck()->isEnabled());
    EXPECT_FALSE(window()->CreditCheck()->isChecked());
    EXPECT_EQ(window()->CreditCheck()->toolTip(), "Kreditversicherer Nord, Limit 50.000");

    orders().edit();
    orders().setValue("PUS_NR", "P-17");
    // Posting without the confirmation throws DatasetAbort, and the last error prompt names the
    // missing confirmation.
    EXPECT_THROW(orders().post(), kv::DatasetAbort);
    ASSERT_FALSE(prompts.texts(kv::PromptKind::Error).isEmpty());
    EXPECT_TRUE(prompts.texts(kv::PromptKind::Error).last().contains("   -Bestätigung Kreditversicherung"));
    // Checking the box lets the same pending edit post, and the new PUS_NR is then stored.
    window()->CreditCheck()->setChecked(true);
    orders().post();
    EXPECT_EQ(committed("select pus_nr from t_auftrag where nr = 2"), "P-17");

    // The next order starts unchecked again.
    show(10, "3");
    show(10, "2");
    EXPECT_FALSE(window()->CreditCheck()->isChecked());
}

TEST_F(AuftragWindowTest, ShipToLookupOffersTheCustomersAddressesAndCopiesTheChosenOne)
{
    // Adds address nr 2 for customer 100002 next to address nr 1, which the expectation below also
    // shows being offered.
    kvtest::exec(*db, "insert into t_versandadressen (id, kdnr, nr, name, strasse, lkz, plz_ort, edi, vlz_lt_abht, "
                      "gueltig_von, gueltig_bis) values (90, 100002, 2, 'Maschinenbau Weser AG Ersatzteile', "
                      "'Hafenstraße 7', 'D-', '32657 Lemgo', 0, 0, '01.01.2020', '31.12.2099')");
    ASSERT_NE(open(10), nullptr);
    show(10, "2");
    orders().edit();
    QList<int> offered;
    // Each offered row is encoded as NR*1000000+KDNR, so 1100002 is address 1 of customer 100002.
    // The handler then selects address 2 and clicks OK.
    prompts.Dialog([&](QDialog& d) {
        auto& f = dynamic_cast<kv::TLookUpForm1&>(d);
        // The loop ends when setCurrentRow returns false after the last row.
        for (int row = 0; f.query().setCurrentRow(row); ++row)
            offered << f.query().value(QStringLiteral("NR")).toInt() * 1000000 + f.query().value(QStringLiteral("KDNR")).toInt();
        EXPECT_TRUE(f.query().locate({QStringLiteral("NR")}, {2}));
        f.okButton()->click();
        return d.result();
    });
    window()->ShipToLookup()->click();
    EXPECT_EQ(offered, (QList<int>{1100002, 2100002})); // address nr 1 and 2 of customer 100002 only
    // The chosen address is copied into the order's V_ fields in the edit buffer.
    EXPECT_EQ(orders().value("V_NR").toInt(), 2);
    EXPECT_EQ(orders().value("V_NAME").toString(), "Maschinenbau Weser AG Ersatzteile");
    EXPECT_EQ(orders().value("V_PLZ_ORT").toString(), "32657 Lemgo");
    // Cancel discards the copied fields, so nothing is posted.
    orders().cancel();
}

} // namespace

namespace {

// The picture of the documentation: order 26001 of the demo company with its positions.
TEST_F(AuftragWindowTest, Screenshot)
{
    ASSERT_NE(open(10), nullptr);
    show(10, "1");
    // fetchAll is needed before rowCount so that both positions of order 1 are counted.
    window()->Data().Positions().fetchAll();
    EXPECT_EQ(window()->Data().Positions().rowCount(), 2);
    EXPECT_EQ(window()->Pages()->currentIndex(), 1);
    // A fixed size and a maximized child window keep the picture repeatable; processEvents lets
    // layout and painting finish before grab.
    host->main.resize(1180, 720);
    host->main.show();
    active()->parentWidget()->showMaximized();
    QApplication::processEvents();
    // The picture is saved only when KV_SCREENSHOT_DIR is set and not empty, and a failed save
    // fails the test.
    if (const QByteArray dir = qgetenv("KV_SCREENSHOT_DIR"); !dir.isEmpty()) {
        ASSERT_TRUE(host->main.grab().save(QString::fromLocal8Bit(dir) + "/sales-orders.png"));
    }
}

} // namespace
