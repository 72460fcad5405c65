/*
 * Tests module opening through TModuleManager: by module number, deep link, show kind
 * (Zeige_Fenster), the service registry, and the guards for terminating, reentry and deferred
 * launcher clicks. Then it runs the master-data windows against a test database. Factories and
 * show kinds are registered in free functions that outlive the Subsystem objects used to add them,
 * so each fixture registers in SetUp and removes everything in TearDown. The host records its
 * callbacks as strings in calls, and its policies decide which tags are granted. ScriptedPrompts
 * objects collect the texts of messages shown while a test runs.
 */
#include "shell/modules/Subsystem.h"
#include "data/SharedDM.h"
#include "platform/dataset/Field.h"
#include "data/services/ModuleServices.h"
#include "data/services/ServiceRegistry.h"
#include "app/dbtool/DemoData.h"
#include "base/Error.h"
#include "support/ScriptedPrompts.h"
#include "data/rights/Policy.h"
#include "data/rights/PolicyCatalogue.h"
#include "shell/admin/KordaAdmin.h"
#include "shell/modules/ModuleHost.h"
#include "shell/modules/ModuleManager.h"
#include "shell/modules/ModuleTable.h"
#include "shell/window/MdiChildForm.h"
#include "shell/stammdaten/Stammdaten.h"
#include "shell/stammdaten/StammdatenTables.h"
#include "platform/dbwidgets/TOBK_Grid.h"
#include "platform/dataset/Connection.h"
#include "platform/dataset/Dataset.h"
#include "platform/firebird/Statement.h"
#include "platform/firebird/Transaction.h"
#include "support/TestDatabase.h"
#include "support/WindowFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSet>
#include <QTest>
#include <QVBoxLayout>

// Stand-ins for business windows that register under their real class names.
class TAuftrag : public kv::TMdiChildForm {
    Q_OBJECT
public:
    using kv::TMdiChildForm::TMdiChildForm;
};
class TKunden : public kv::TMdiChildForm {
    Q_OBJECT
public:
    using kv::TMdiChildForm::TMdiChildForm;
};

namespace {

// The window fixture's host with the policies these tests use.
struct Host final : kvtest::WindowHost {
    // Tag 11 and tag 910 are not granted. Tag 48 has an empty caption, so its notice names the
    // number instead. Tags 815 and 818 map to master-data tables in the database tests below.
    Host() {
        struct Row { const char* id; const char* caption; int tag; bool granted; };
        const Row rows[] = {
            {"001", "VK: Auftrag", 10, true},
            {"002", "VK: Kunde", 11, false},
            {"040", "VS: Lieferpapiere", 41, true},
            {"200.002.", "KordaNews-Assistent", 4001, true},
            {"X", "", 48, true},
            {"022", "VS: Versandart", 815, true},
            {"025", "VS: Speditionen", 818, true},
            {"041.010.", "ZE-Pers: Kalendarium", 910, false},
            {"037", "Prod: Grammatur", 829, true},
        };
        for (const Row& r : rows)
            AddPolicy(QString::fromUtf8(r.id), QString::fromUtf8(r.caption), r.tag, r.granted);
    }
};

// Both factories count into created. The TAuftrag factory also runs whileOpening before building
// its window, which lets a test throw, or call back into the manager, from inside window creation.
class ModuleManagerTest : public ::testing::Test {
protected:
    Host host;
    kv::TModuleManager mm{host};
    kvtest::ScriptedPrompts alerts;
    int created = 0;
    std::function<void()> whileOpening;

    void SetUp() override {
        kv::RegisterModuleFactory(QStringLiteral("TAuftrag"), [this](const kv::ModuleOpenContext& ctx) -> kv::TMdiChildForm* {
            ++created;
            if (whileOpening)
                whileOpening();
            auto* w = new TAuftrag(ctx.owner);
            w->SetupConventions();
            return w;
        });
        kv::RegisterModuleFactory(QStringLiteral("TKunden"), [this](const kv::ModuleOpenContext& ctx) -> kv::TMdiChildForm* {
            ++created;
            return new TKunden(ctx.owner);
        });
        // As the sales subsystem registers its kinds.
        kv::Subsystem sales;
        // A show kind maps to a module tag and a window class. Kinds 100 to 105 all map to tag 10.
        // Kind 12 maps to tag 11, which is not granted, so that kind opens nothing.
        sales.AddShowKind(10, {10, QStringLiteral("TAuftrag"), false, {}});
        sales.AddShowKinds(100, 105, {10, QStringLiteral("TAuftrag"), false, {}});
        sales.AddShowKind(12, {11, QStringLiteral("TKunden"), false, {}});
        // The main window is shown so sub windows get real visibility and geometry.
        host.main.show();
    }
    // The registrations live outside this fixture, so every factory and kind added in SetUp is
    // removed here. Otherwise it would still be present in the next test.
    void TearDown() override {
        kv::UnregisterModuleFactory(QStringLiteral("TAuftrag"));
        kv::UnregisterModuleFactory(QStringLiteral("TKunden"));
        for (int kind : {10, 12, 100, 101, 102, 103, 104, 105})
            kv::RemoveShowKind(kind);
    }
    int windows() const { return int(host.mdi->subWindowList().size()); }
};

// The first open creates the window with the module tag as Tag and the policy caption as title,
// and reports usage to the host. A second open of the same number creates nothing: it shows,
// maximises and activates the existing window.
TEST_F(ModuleManagerTest, SecondOpeningBringsTheFirstWindowBackMaximised) {
    mm.OpenModule(10);
    ASSERT_EQ(windows(), 1);
    QMdiSubWindow* first = host.mdi->subWindowList().first();
    EXPECT_EQ(qobject_cast<kv::TMdiChildForm*>(first->widget())->Tag, 10);
    EXPECT_EQ(first->widget()->windowTitle(), "VK: Auftrag");
    EXPECT_TRUE(host.calls.contains("usage 0 10 TAuftrag"));

    first->showMinimized();
    // qWaitFor runs the event loop until the sub window is hidden or the wait times out.
    EXPECT_TRUE(QTest::qWaitFor([&] { return first->isHidden(); })); // a minimised business window is hidden
    mm.OpenModule(10);
    EXPECT_EQ(created, 1);
    EXPECT_EQ(windows(), 1);
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(first->isMaximized());
    EXPECT_EQ(host.mdi->activeSubWindow(), first);
}

// Tag 11 is not granted, so each path gives up silently: no factory call, no window and no
// message. Kind 12 leads to the same tag.
TEST_F(ModuleManagerTest, ModuleNotGrantedOpensFromNoPath) {
    mm.OpenModule(11);                                   // menu, launcher and start module
    EXPECT_EQ(mm.OpenDeepLink("VK: Kunde/NR=5"), nullptr); // deep link
    EXPECT_EQ(mm.CreateModuleWindow("TKunden", 11), nullptr);
    mm.Zeige_Fenster(12, "5");
    EXPECT_EQ(created, 0);
    EXPECT_EQ(windows(), 0);
    EXPECT_TRUE(alerts.texts().isEmpty());
}

// Numbers 1 to 3 turn into host calls. 21 shows a removed-module message. A granted number with no
// window shows a not-yet-available notice with the caption, or with the number when the caption is
// empty (48). Unknown, negative and 1000 do nothing.
TEST_F(ModuleManagerTest, SpecialNumbers) {
    struct Case { int number; QStringList calls; QStringList texts; };
    const Case cases[] = {
        {1, {"loginAnew"}, {}},
        {2, {"disconnect"}, {}},
        {3, {"showInfo"}, {}},
        {21, {}, {"Der Aufruf für das Modul ID #21 wurd entfernt."}},
        {9999, {}, {}},
        {-5, {}, {}},
        {1000, {}, {}}, // the report viewer opens through Zeige_Fenster only
        {41, {}, {"Modul VS: Lieferpapiere ist in dieser Version noch nicht verfügbar."}},
        {48, {}, {"Modul 48 ist in dieser Version noch nicht verfügbar."}},
    };
    for (const Case& c : cases) {
        // A fresh prompt collector for each case keeps each case's texts apart.
        kvtest::ScriptedPrompts local;
        host.calls.clear();
        mm.OpenModule(c.number);
        EXPECT_EQ(host.calls, c.calls) << c.number;
        EXPECT_EQ(local.texts(), c.texts) << c.number;
        EXPECT_EQ(windows(), 0) << c.number;
    }
}

TEST_F(ModuleManagerTest, ZeigeFensterFindsTheKindInTheRegistry) {
    // A registered kind opens its module's window; the subsystem's hook positions it.
    QStringList shown;
    kv::Subsystem sales;
    // The hook receives the new form, the kind and the key. Kind 107 is removed right after use so
    // it does not reach later tests.
    sales.AddShowKind(107, {10, QStringLiteral("TAuftrag"), false, [&](kv::TMdiChildForm& w, int kind, const QString& key) {
                                shown << QStringLiteral("%1 %2 %3").arg(kv::FormClassName(&w)).arg(kind).arg(key);
                            }});
    mm.Zeige_Fenster(107, "4711");
    kv::RemoveShowKind(107);
    EXPECT_EQ(shown, QStringList{"TAuftrag 107 4711"});
    ASSERT_EQ(windows(), 1);
    EXPECT_EQ(qobject_cast<kv::TMdiChildForm*>(host.mdi->subWindowList().first()->widget())->Tag, 10);

    // A range registration: kind 103 reuses the open order window.
    mm.Zeige_Fenster(103, "1");
    // Kind 103 falls in the registered range 100 to 105 and maps to tag 10, so the open order
    // window is reused and created stays 1.
    EXPECT_EQ(created, 1);
    EXPECT_EQ(windows(), 1);

    // Nobody registered 9999; 41 is a module whose window no subsystem provides yet.
    kvtest::ScriptedPrompts local;
    mm.Zeige_Fenster(9999, "1");
    mm.Zeige_Fenster(41, "1");
    // Only one notice appears: the unregistered 9999 stays silent.
    EXPECT_EQ(local.texts(), QStringList{"Modul VS: Lieferpapiere ist in dieser Version noch nicht verfügbar."});
    EXPECT_EQ(windows(), 1);
}

TEST_F(ModuleManagerTest, ServicesAbsentAndPresent) {
    struct Prices final : kv::services::IPriceCalculation {
        QList<int> calls;
        // The return calculation records the customer number negated, so one list shows both which
        // call ran and in what order.
        void DoPreiskalk(int kundeNr) override { calls << kundeNr; }
        void DoPreiskalkRueck(int kundeNr) override { calls << -kundeNr; }
    };
    // Withdrawing first ensures no provider is left over from earlier, so Find must return null
    // and Need must throw ModuleMissing with the service name in the notice.
    kv::services::Withdraw<kv::services::IPriceCalculation>();
    EXPECT_EQ(kv::services::Find<kv::services::IPriceCalculation>(), nullptr);
    try {
        kv::services::Need<kv::services::IPriceCalculation>(QStringLiteral("Preiskalkulation"))->DoPreiskalk(1);
        ADD_FAILURE() << "no provider: Need must throw";
    } catch (const kv::services::ModuleMissing& e) {
        EXPECT_EQ(e.message(), "Modul Preiskalkulation ist in dieser Version noch nicht verfügbar.");
    }

    auto prices = std::make_shared<Prices>();
    kv::Subsystem sales;
    // Registering through a Subsystem makes the same object reachable through both Need and Find,
    // as the recorded 20001 and -20001 show.
    sales.AddService<kv::services::IPriceCalculation>(prices);
    kv::services::Need<kv::services::IPriceCalculation>(QStringLiteral("Preiskalkulation"))->DoPreiskalk(20001);
    kv::services::Find<kv::services::IPriceCalculation>()->DoPreiskalkRueck(20001);
    EXPECT_EQ(prices->calls, (QList<int>{20001, -20001}));
    kv::services::Withdraw<kv::services::IPriceCalculation>();

    // The module manager is the window service while it lives.
    auto windowsService = kv::services::Find<kv::services::IWindowCalls>();
    ASSERT_NE(windowsService, nullptr);
    windowsService->Zeige_Fenster(101, "7");
    EXPECT_EQ(created, 1);
    EXPECT_EQ(windows(), 1);
}

// While the host is terminating neither a window nor a special number does anything. The empty
// calls list shows that number 1 did not reach loginAnew.
TEST_F(ModuleManagerTest, NothingOpensWhileTerminating) {
    host.terminating = true;
    mm.OpenModule(10);
    mm.OpenModule(1);
    EXPECT_EQ(created, 0);
    EXPECT_TRUE(host.calls.isEmpty());
}

// The error thrown inside the factory is caught and shown as a message. The busy flag is cleared,
// main-window updates are enabled again and no window stays. A later open then succeeds.
TEST_F(ModuleManagerTest, BusyFlagReleasedWhenOpeningThrows) {
    whileOpening = [] { throw kv::Error(QStringLiteral("Tabelle fehlt")); };
    mm.OpenModule(10);
    EXPECT_FALSE(mm.ModuleBusy());
    EXPECT_EQ(windows(), 0);
    EXPECT_TRUE(alerts.texts().contains("Tabelle fehlt"));
    EXPECT_TRUE(host.main.updatesEnabled());

    whileOpening = {};
    mm.OpenModule(10);
    EXPECT_EQ(windows(), 1);
    EXPECT_FALSE(mm.ModuleBusy());
}

TEST_F(ModuleManagerTest, NoReentryWhileAWindowIsBeingCreated) {
    // inner starts as a non-null pointer that is never dereferenced, so a null afterwards proves
    // the nested call ran and returned null.
    kv::TMdiChildForm* inner = reinterpret_cast<kv::TMdiChildForm*>(1);
    bool busyInside = false;
    whileOpening = [&] {
        busyInside = mm.ModuleBusy();
        inner = mm.CreateModuleWindow("TAuftrag", 10, true);
    };
    mm.OpenModule(10);
    EXPECT_TRUE(busyInside);
    EXPECT_EQ(inner, nullptr);
    EXPECT_EQ(created, 1);
}

// LMSItemExecute only schedules the open. A second call while one is pending adds nothing, so
// exactly one window is created once the delay has passed, and the host is told to hide the
// launcher.
TEST_F(ModuleManagerTest, LauncherExecutionIsDeferredAndGuarded) {
    mm.LMSItemExecute(10);
    mm.LMSItemExecute(10); // a double click while pending
    EXPECT_TRUE(mm.ExecutePending());
    EXPECT_EQ(created, 0); // not yet: 10 ms later
    EXPECT_TRUE(QTest::qWaitFor([&] { return created == 1; }));
    EXPECT_FALSE(mm.ExecutePending());
    EXPECT_TRUE(host.calls.contains("hideLauncher"));
    EXPECT_EQ(windows(), 1);
}

// Tag 4001 is granted but has no window, so a notice with its caption appears and no wizard
// context stays behind.
TEST_F(ModuleManagerTest, NewsWizardNotBuiltShowsNoticeAndClearsContext) {
    mm.OpenModule(4001);
    EXPECT_EQ(alerts.texts(), QStringList{"Modul KordaNews-Assistent ist in dieser Version noch nicht verfügbar."});
    EXPECT_TRUE(mm.NewsWizardContext().isEmpty());
}

// Module windows on a test database; the shell's own master-data window is registered.
class DatabaseModuleTest : public ::testing::Test {
protected:
    Host host;
    kv::TModuleManager mm{host};
    kvtest::ScriptedPrompts alerts;
    std::unique_ptr<kv::fb::Connection> db;
    std::unique_ptr<kv::TOBK_Connection> conn;

    // RegisterSubsystems brings in the program's real show kinds and factories. The database is
    // filled before the connection wraps it, and the host gets that connection so module windows
    // query it.
    void openDatabase(const std::function<void(kv::fb::Connection&)>& fill) {
        kv::RegisterSubsystems(); // as the program does at start
        db = kvtest::TestDatabase::connect(kvtest::TestDatabase::fresh());
        fill(*db);
        conn = std::make_unique<kv::TOBK_Connection>(*db);
        host.connection = conn.get();
        host.main.show();
    }
    void TearDown() override {
        host.mdi->closeAllSubWindows();
        qDeleteAll(host.mdi->subWindowList());
        // Closed windows are deleted later; they go before the connection their queries use.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The connection was built on the database connection, so it is released first.
        conn.reset();
        db.reset();
    }
    // Returns null when no sub window is active or when the active one is not a master-data
    // window.
    kv::TStammdaten* active() const {
        auto* sub = host.mdi->activeSubWindow();
        return sub ? qobject_cast<kv::TStammdaten*>(sub->widget()) : nullptr;
    }
};

class MasterDataModuleTest : public DatabaseModuleTest {
protected:
    void SetUp() override {
        // Two of the three shipping types have LKZ DE, which is what the filtered deep link below
        // counts. The forwarders 4 and 5 are what kind 818 positions on.
        openDatabase([](kv::fb::Connection& c) {
            kv::fb::Transaction tx(c);
            kv::fb::Statement st(tx);
            st.execute("insert into t_versandart (nr, name, lkz) values (1, 'Abholung', 'DE')");
            st.execute("insert into t_versandart (nr, name, lkz) values (2, 'Spedition frei Haus', 'DE')");
            st.execute("insert into t_versandart (nr, name, lkz) values (3, 'Paketdienst', 'AT')");
            st.execute("insert into t_spedition (nr, name) values (4, 'Schnell Logistik')");
            st.execute("insert into t_spedition (nr, name) values (5, 'Weser Transporte')");
            tx.commit();
        });
    }
};

TEST_F(MasterDataModuleTest, DeepLinkWithFilterOpensTheWindowFilteredOnTheRow) {
    // The link is caption, then key=value for the row, then a filter on a column. The window opens
    // on row 2 with the LKZ criterion set, so fetching everything yields the two DE rows.
    kv::TMdiChildForm* w = mm.OpenDeepLink("VS: Versandart/NR=2/?filter=CTL.TStammdaten.LKZ=DE");
    ASSERT_NE(w, nullptr);
    kv::Dataset& q = *w->MainQuery();
    EXPECT_EQ(q.criterion("LKZ"), "DE");
    EXPECT_EQ(q.value("NR").toInt(), 2);
    q.fetchAll();
    EXPECT_EQ(q.rowCount(), 2);
    EXPECT_EQ(w->GetLinkCaption(), "VS: Versandart");
    EXPECT_TRUE(alerts.texts(kv::PromptKind::Message).isEmpty());
    // The caption shows up in a progress prompt, not in a message.
    EXPECT_TRUE(alerts.texts(kv::PromptKind::Progress).contains("VS: Versandart")); // the progress window
}

TEST_F(MasterDataModuleTest, ZeigeFensterPositionsTheMasterDataWindowAndReusesIt) {
    // Kind 818 opens the forwarder table on key 5. A second call with key 4 reuses that window and
    // moves it to row 4. Module 815 then opens a second window of the same class on another table.
    mm.Zeige_Fenster(818, "5");
    ASSERT_NE(active(), nullptr);
    EXPECT_EQ(active()->Data().Table(), "t_spedition");
    EXPECT_EQ(active()->MainQuery()->value("NR").toInt(), 5);
    mm.Zeige_Fenster(818, "4");
    EXPECT_EQ(host.mdi->subWindowList().size(), 1);
    EXPECT_EQ(active()->MainQuery()->value("NR").toInt(), 4);
    // Another module number is another window of the same class.
    mm.OpenModule(815);
    EXPECT_EQ(host.mdi->subWindowList().size(), 2);
    EXPECT_EQ(active()->Data().Table(), "t_versandart");
}

// 910 is not granted and stays silent. 855 is added at run time, granted, with no mapped table, so
// it shows a notice with its caption and leaves the busy flag clear.
TEST_F(MasterDataModuleTest, MasterDataModulesWithoutGrantOrTableDoNotOpen) {
    mm.OpenModule(910); // not granted
    EXPECT_TRUE(host.mdi->subWindowList().isEmpty());
    EXPECT_TRUE(alerts.texts().isEmpty());
    auto& p = host.rights.Policies.Add();
    p.Caption = "Stammtabelle ohne Tabelle";
    p.Tag = 855; // in the master-data range, but no table is mapped to it
    p.Granted = true;
    mm.OpenModule(855);
    EXPECT_TRUE(host.mdi->subWindowList().isEmpty());
    EXPECT_EQ(alerts.texts(kv::PromptKind::Message), QStringList{"Modul Stammtabelle ohne Tabelle ist in dieser Version noch nicht verfügbar."});
    EXPECT_FALSE(mm.ModuleBusy());
}

TEST_F(MasterDataModuleTest, OpenedWindowIsMaximisedAndRestoresInSight) {
    mm.OpenModule(815);
    QMdiSubWindow* sub = host.mdi->activeSubWindow();
    ASSERT_NE(sub, nullptr);
    EXPECT_TRUE(sub->isMaximized());
    // A restored window sits at the origin and is 100 smaller each way than the viewport. For
    // example, an 800x600 viewport gives a 700x500 window at 0,0.
    const QSize size = host.mdi->viewport()->size() - QSize(100, 100);
    sub->showNormal();
    EXPECT_TRUE(QTest::qWaitFor([&] { return sub->geometry() == QRect(QPoint(0, 0), size); }))
        << sub->geometry().x() << "," << sub->geometry().y() << " " << sub->width() << "x" << sub->height();
}

// Every master-data module of the catalogue, granted, on the demo company.
class CatalogueMasterDataTest : public DatabaseModuleTest {
protected:
    // The master-data module numbers (800-990) of the catalogue, in order.
    static QList<int> masterDataModules() {
        // Collects every catalogue tag from 800 to 990 inclusive. A set drops repeats, since
        // several entries may share a tag, and sorting gives a fixed order of opening.
        int count = 0;
        const kv::rights::PolicyEntry* entries = kv::rights::CatalogueEntries(&count);
        QSet<int> modules;
        for (int i = 0; i < count; ++i)
            if (entries[i].tag >= 800 && entries[i].tag <= 990)
                modules.insert(entries[i].tag);
        QList<int> sorted(modules.begin(), modules.end());
        std::sort(sorted.begin(), sorted.end());
        return sorted;
    }
    void SetUp() override {
        openDatabase([](kv::fb::Connection& c) { kv::dbtool::loadDemo(c, QStringLiteral(KV_SOURCE_DIR "/schema")); });
        // The demo data and the full policy catalogue are loaded and every policy is granted, so
        // every catalogue module should open.
        kv::rights::LoadCatalogue(host.rights);
        for (int i = 0; i < host.rights.Policies.Count(); ++i)
            host.rights.Policies[i].Granted = true;
    }
};

TEST_F(CatalogueMasterDataTest, EveryMasterDataModuleOfTheCatalogueOpensItsTable) {
    // The tables that came with schema version 3 carry demo rows; the others may be empty.
    const QSet<QString> withDemoRows = {
        "t_kampagne", "t_artikel", "t_stichwort", "t_personal", "t_wa_zuordnung", "t_provision", "t_warengruppe",
        "t_inventur", "t_lieferstop", "t_fibu_summen", "t_lagerart", "t_lagerartmerkmal", "t_lagerart_zuordnung",
        "t_lagername", "t_lagerreihe", "t_ze_la_gruppe", "t_ze_la_variante", "t_ze_gzart", "t_dokgruppe", "t_doktyp",
        "t_dokzuordnung"};
    const QList<int> sorted = masterDataModules();
    // The lower bound only confirms that the catalogue was read; it is not an exact count.
    ASSERT_GE(sorted.size(), 70); // the catalogue was read
    // Each module must open without message or error prompts as the active master-data window with
    // its module as Tag. It must show the table StammdatenTableOf gives and have an active query.
    // Only tables listed above must also show rows.
    for (int module : sorted) {
        kvtest::ScriptedPrompts local;
        mm.OpenModule(module);
        EXPECT_TRUE(local.texts(kv::PromptKind::Message).isEmpty()) << module << ": " << local.texts().join(" | ").toStdString();
        EXPECT_TRUE(local.texts(kv::PromptKind::Error).isEmpty()) << module << ": " << local.texts().join(" | ").toStdString();
        kv::TStammdaten* w = active();
        ASSERT_NE(w, nullptr) << module;
        EXPECT_EQ(w->Tag, module);
        const kv::StammdatenTable* t = kv::StammdatenTableOf(module);
        ASSERT_NE(t, nullptr) << module;
        EXPECT_EQ(w->Data().Table(), QString::fromLatin1(t->table)) << module;
        EXPECT_TRUE(w->MainQuery()->isActive()) << module;
        if (withDemoRows.contains(w->Data().Table()))
            EXPECT_GT(w->Grid()->model()->rowCount(), 0) << module << " " << t->table;
        host.mdi->closeActiveSubWindow();
        // Pending events from closing are handled before the next module opens, so active() finds
        // the new window.
        QCoreApplication::processEvents();
    }
}

// Every column a master-data window shows has a German label from the column dictionary, not
// its raw name. Columns whose name is the right label already are listed here.
TEST_F(CatalogueMasterDataTest, EveryShownMasterDataColumnHasALabel) {
    // With the dictionary installed, each field gets its label while it is set up. A visible field
    // whose label is just its upper-cased name counts as unlabelled unless it is listed in
    // nameIsTheLabel.
    conn->fieldDictionary = [](kv::Field& f) { kv::TShared_DM::applyDictionary(f); };
    const QSet<QString> nameIsTheLabel = {};
    const QList<int> sorted = masterDataModules();
    QStringList raw;
    for (int module : sorted) {
        mm.OpenModule(module);
        kv::TStammdaten* w = active();
        ASSERT_NE(w, nullptr) << module;
        kv::Dataset& q = *w->MainQuery();
        for (int i = 0; i < q.fieldCount(); ++i) {
            const kv::Field& f = q.field(i);
            if (f.visible && f.displayLabel == f.fieldName().toUpper()
                && !nameIsTheLabel.contains(f.fieldName().toUpper()))
                raw << QStringLiteral("%1.%2").arg(w->Data().Table(), f.fieldName());
        }
        host.mdi->closeActiveSubWindow();
        QCoreApplication::processEvents();
    }
    EXPECT_TRUE(raw.isEmpty()) << raw.size() << " columns without a label: " << raw.join(", ").toStdString();
}

TEST_F(CatalogueMasterDataTest, ArticleGroupJumpPositionsTheArticleGroupTable) {
    // "Zur Artikelgruppe..." of the articles window: kind 810 with the article group number.
    mm.Zeige_Fenster(810, "200");
    ASSERT_NE(active(), nullptr);
    EXPECT_EQ(active()->Data().Table(), "t_artikel");
    EXPECT_EQ(active()->MainQuery()->value("NR").toInt(), 200);
    EXPECT_EQ(active()->MainQuery()->value("NAME").toString(), "Kantenschutzwinkel");
    EXPECT_EQ(active()->windowTitle(), "VK: Artikelgruppe");
}

// Each line covering window actions must name a class, and no two lines may share a number. Two
// ranges pass only if one ends before the other starts: 800-810 and 811-820 pass, but 800-810 and
// 810-820 fail on 810. 799 and 991 lie just outside every line.
TEST(ModuleTable, EveryWindowNumberHasAClassAndNumbersDoNotOverlap) {
    int count = 0;
    const kv::ModuleLine* lines = kv::ModuleLines(&count);
    for (int i = 0; i < count; ++i) {
        if (lines[i].action == kv::ModuleAction::Window)
            EXPECT_STRNE(lines[i].className, "") << lines[i].from;
        for (int j = i + 1; j < count; ++j)
            EXPECT_TRUE(lines[i].to < lines[j].from || lines[j].to < lines[i].from) << lines[i].from << " " << lines[j].from;
    }
    EXPECT_STREQ(kv::ModuleLineOf(855)->className, "TStammdaten");
    EXPECT_EQ(kv::ModuleLineOf(991), nullptr);
    EXPECT_EQ(kv::ModuleLineOf(799), nullptr);
}

// The program's registration also brings the administration; its print buttons reach the host's report call.
TEST_F(CatalogueMasterDataTest, AdministrationOpensAsModule110AndPrintsThroughTheHost) {
    // Module 110 must open the administration window with no message, and its Print(903) must
    // reach the host's report call.
    mm.OpenModule(110);
    QMdiSubWindow* sub = host.mdi->activeSubWindow();
    ASSERT_NE(sub, nullptr);
    auto* w = qobject_cast<kv::admin::TKordaAdmin*>(sub->widget());
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(alerts.texts(kv::PromptKind::Message).isEmpty());
    w->Print(903);
    EXPECT_TRUE(host.calls.contains("report 903")) << host.calls.join(", ").toStdString();
}

} // namespace

#include "ModuleManagerTest.moc"
