// The main window and the active business window: tool controls, data menus, printing,
// Escape, record count, representative filter and the table layout switch.
#include "MainFormFixture.h"

#include "core/Config.h"
#include "core/IniFile.h"
#include "support/ScriptedPrompts.h"
#include "data/SharedDM.h"
#include "platform/dataset/Connection.h"
#include "platform/dataset/DataSource.h"
#include "platform/dataset/TOBK_Query.h"
#include "platform/dbwidgets/DbColors.h"
#include "shell/mainform/MainForm.h"
#include "shell/mainform/WindowInterfaces.h"
#include "support/TempDir.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>

using kvtest::MainFormDb;

namespace {

// A business window with a query on the account table; print button and grid on request.
class TTestWindow : public kv::TMdiChildForm, public kv::IVertreterFilterTarget {
public:
    // Builds the widgets the main form learns about through WindowParts. There is a tool panel
    // only when a print button or a tool height is asked for, and toolTag becomes its height. A
    // grid label is added when withGrid is set, along with a query on the account table and its
    // data source. SetupConventions runs last, after every part is filled in.
    TTestWindow(kv::TOBK_Connection& connection, bool withPrint, bool withGrid, int toolTag = 0)
    {
        auto* lay = new QVBoxLayout(this);
        kv::WindowParts parts;
        if (withPrint || toolTag) {
            tool = new QWidget(this);
            tool->setObjectName(QStringLiteral("ToolPanel"));
            new QHBoxLayout(tool);
            parts.toolPanel = tool;
            parts.toolPanelHeight = toolTag;
            if (withPrint) {
                auto* print = new QPushButton(QStringLiteral("Drucken"), tool);
                print->setObjectName(QStringLiteral("Drucken"));
                parts.printButton = print;
                tool->layout()->addWidget(print);
                // Counts clicks so a test can see that the main form's print action reaches this
                // button.
                connect(print, &QPushButton::clicked, this, [this] { ++printed; });
            }
            static_cast<QHBoxLayout*>(tool->layout())->addStretch();
        }
        if (withGrid) {
            auto* grid = new QLabel(QStringLiteral("Tabelle"), this);
            grid->setObjectName(QStringLiteral("OBK_Grid1"));
            parts.mainGrid = grid;
            lay->addWidget(grid);
        }
        query = new kv::TOBK_Query(connection, nullptr, this);
        query->setObjectName(QStringLiteral("obk_query1"));
        query->setSql(QStringLiteral("select nr, acc_name, acc_typ, acc_active from t_lms_account order by nr"));
        // The table name is what RecordCount reports in its text.
        query->setTableName(QStringLiteral("T_LMS_ACCOUNT"));
        source = new kv::TOBK_DataSource(query, this);
        source->setObjectName(QStringLiteral("obk_DataSource1"));
        lay->addWidget(new QLabel(QStringLiteral("Maske"), this));
        parts.mainQuery = query;
        SetupConventions(parts);
    }
    // Records every filter handed in through IVertreterFilterTarget, so a test can see which
    // windows received it.
    void SetVertreterFilter(const QString& filter) override { filters << filter; }

    kv::TOBK_Query* query = nullptr;
    kv::TOBK_DataSource* source = nullptr;
    QWidget* tool = nullptr;
    int printed = 0;
    QStringList filters;
};

} // namespace

class ActiveWindowTest : public MainFormDb {
protected:
    void SetUp() override
    {
        // Connects the shared data module to the test database and adds four accounts. Then it
        // writes a config naming that database and sets the program file into the temp dir, all
        // before the main form is created.
        MainFormDb::SetUp();
        dm = kvtest::QuietSharedDm();
        dm->Connect(kvtest::TestDatabase::params(path));
        // The tests expect TEST_A as the first row and ANDERE as the last, and three matches for
        // "TEST*".
        for (const char* name : {"TEST_A", "TEST_B", "TEST_C"})
            account(QString::fromLatin1(name), 0);
        account(QStringLiteral("ANDERE"), 0);
        tmp.write(QStringLiteral("prog/Kordavent.cfg"),
                  QStringLiteral("[Info]\nDatenbanken=Demo\n[Demo]\nName=Demo\nDataBaseName=%1\n").arg(path).toUtf8());
        kv::AppPaths::setProgramFile(tmp.file(QStringLiteral("prog/kordavent")));
        form = std::make_unique<kv::TMainForm>();
        // The launcher opens after showing; its login mode would close the test windows.
        form->LMS.OnBeforeLogin = [](kv::TOBK_LMS&) {};
        form->resize(1280, 760);
        form->show();
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse order: the form goes before the data module, and the program
        // file is reset last.
        form.reset();
        dm.reset();
        kv::AppPaths::setProgramFile({});
        MainFormDb::TearDown();
    }
    // Adds the window as a maximised MDI child that deletes itself on close, then activates it.
    // Events are processed so the main form has reacted to the activation before the caller
    // checks.
    TTestWindow* open(TTestWindow* w)
    {
        QMdiSubWindow* sub = form->mdiArea()->addSubWindow(w);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->showMaximized();
        form->mdiArea()->setActiveSubWindow(sub);
        QApplication::processEvents();
        return w;
    }
    void activate(TTestWindow* w)
    {
        // The child's parent widget is the QMdiSubWindow that addSubWindow created in open().
        form->mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(w->parentWidget()));
        QApplication::processEvents();
    }
    bool enabled(QMenu* menu, const char* name) const
    {
        // Mirrored actions are named "mirror_" plus the bar action's name. A missing one fails
        // through EXPECT_NE and counts as disabled.
        auto* a = menu->findChild<QAction*>(QString::fromLatin1("mirror_") + QString::fromLatin1(name));
        EXPECT_NE(a, nullptr) << name;
        return a && a->isEnabled();
    }

    kvtest::TempDir tmp;
    // Lives as long as the fixture, so every prompt shown during a test is recorded for texts().
    kvtest::ScriptedPrompts alerts;
    std::unique_ptr<kv::TShared_DM> dm;
    std::unique_ptr<kv::TMainForm> form;
};

TEST_F(ActiveWindowTest, MenusAndToolControlsFollowTheActiveWindow)
{
    // With no window open, the window and record menus are hidden, printing is off, there is no
    // data panel and the top panel height is 28.
    EXPECT_FALSE(form->FensterMenu()->menuAction()->isVisible());
    EXPECT_FALSE(form->DatensatzMenu()->menuAction()->isVisible());
    EXPECT_FALSE(form->DruckenAction()->isEnabled());
    EXPECT_FALSE(form->DataPanelVisible());
    EXPECT_EQ(form->TopPanelHeight(), 28);

    auto* a = open(new TTestWindow(dm->IB_Connection1(), true, false));
    a->query->open();
    auto* b = open(new TTestWindow(dm->IB_Connection1(), false, true, 40));
    // "KEINER*" matches none of the four accounts, so b has an empty result.
    b->query->setCriterion(QStringLiteral("acc_name"), QStringLiteral("KEINER*"));
    b->query->applySearch();
    ASSERT_TRUE(b->query->isEmpty());

    EXPECT_TRUE(form->FensterMenu()->menuAction()->isVisible());
    EXPECT_TRUE(form->BearbeitenMenu()->menuAction()->isVisible());

    // Activating a shows its tool panel and hides b's. It enables printing but not table printing,
    // since a has no grid, and adds the data panel, which raises the top height to 56.
    activate(a);
    EXPECT_EQ(form->ActiveChild(), a);
    EXPECT_EQ(kv::TOBK_DataSource::focused(), a->source);
    EXPECT_TRUE(form->DruckenAction()->isEnabled());
    EXPECT_FALSE(form->TabellendruckAction()->isEnabled());
    EXPECT_FALSE(a->tool->isHidden());
    EXPECT_TRUE(b->tool->isHidden());
    EXPECT_TRUE(form->DataPanelVisible());
    EXPECT_TRUE(form->DatensatzMenu()->menuAction()->isVisible());
    EXPECT_TRUE(form->TabelleMenu()->menuAction()->isVisible());
    EXPECT_EQ(form->TopPanelHeight(), 56);
    // First row of a filled table: back is off, forward and editing are on.
    EXPECT_FALSE(enabled(form->DatensatzMenu(), "first"));
    EXPECT_TRUE(enabled(form->DatensatzMenu(), "next"));
    EXPECT_TRUE(enabled(form->DatensatzMenu(), "editPost"));
    EXPECT_FALSE(enabled(form->DatensatzMenu(), "cancel"));
    EXPECT_TRUE(enabled(form->TabelleMenu(), "count"));
    form->DruckenAction()->trigger();
    EXPECT_EQ(a->printed, 1);
    form->grab().save(QStringLiteral(KV_BINARY_DIR "/mainwindow-window.png"));

    // The menu drives the bars: "last" moves the row of the focused window's query.
    form->DatensatzMenu()->findChild<QAction*>(QStringLiteral("mirror_last"))->trigger();
    EXPECT_EQ(a->query->value(QStringLiteral("acc_name")).toString(), QStringLiteral("ANDERE"));
    EXPECT_TRUE(enabled(form->DatensatzMenu(), "first"));
    EXPECT_FALSE(enabled(form->DatensatzMenu(), "next"));

    // b has a grid but no print button, so the two print actions swap.
    activate(b);
    EXPECT_EQ(kv::TOBK_DataSource::focused(), b->source);
    EXPECT_FALSE(form->DruckenAction()->isEnabled());
    EXPECT_TRUE(form->TabellendruckAction()->isEnabled());
    EXPECT_TRUE(a->tool->isHidden());
    EXPECT_FALSE(b->tool->isHidden());
    // An empty result: nothing to move to or edit, but a new record may be added.
    for (const char* name : {"first", "next", "last", "editPost", "delete"})
        EXPECT_FALSE(enabled(form->DatensatzMenu(), name)) << name;
    EXPECT_TRUE(enabled(form->DatensatzMenu(), "insert"));

    // Without the data panel the height comes from the window's tool control.
    kv::WindowParts parts = b->Parts();
    parts.hideDataToolbar = true;
    b->SetupConventions(parts);
    form->RebindToolbars();
    EXPECT_FALSE(form->DataPanelVisible());
    EXPECT_EQ(form->TopPanelHeight(), 40);

    form->mdiArea()->closeAllSubWindows();
    // qWaitFor keeps processing events until the window menu hides, since closed subwindows are
    // removed through the event loop.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !form->FensterMenu()->menuAction()->isVisible(); }));
    EXPECT_FALSE(form->DruckenAction()->isEnabled());
    EXPECT_FALSE(form->TabellendruckAction()->isEnabled());
}

TEST_F(ActiveWindowTest, EscapeInTheMainWindowCancelsTheEditOfTheFocusedDataSource)
{
    auto* w = open(new TTestWindow(dm->IB_Connection1(), false, false));
    w->query->open();
    // Focus is set on the source directly so that the main form's Escape handling has a focused
    // data source to act on.
    w->source->setFocused();
    w->query->edit();
    w->query->setValue(QStringLiteral("acc_name"), QStringLiteral("GEAENDERT"));
    ASSERT_EQ(w->query->state(), kv::DatasetState::Edit);
    EXPECT_TRUE(enabled(form->DatensatzMenu(), "cancel"));

    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(form.get(), &esc);
    // Accepted because an edit was cancelled. The value goes back to the stored "TEST_A".
    EXPECT_TRUE(esc.isAccepted());
    EXPECT_EQ(w->query->state(), kv::DatasetState::Browse);
    EXPECT_EQ(w->query->value(QStringLiteral("acc_name")).toString(), QStringLiteral("TEST_A"));
    EXPECT_FALSE(enabled(form->DatensatzMenu(), "cancel"));

    // Nothing to cancel: the key goes on as usual and changes nothing.
    QKeyEvent again(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(form.get(), &again);
    EXPECT_EQ(w->query->state(), kv::DatasetState::Browse);
}

TEST_F(ActiveWindowTest, InfoPanelColourFollowsTheStateAndSearchingShowsTheMask)
{
    auto* w = new TTestWindow(dm->IB_Connection1(), false, false);
    // The tab widget is passed in as pages before its tabs exist. Entering search later switches
    // it to tab 1, the mask.
    auto* pages = new QTabWidget(w);
    pages->setObjectName(QStringLiteral("PageControl1"));
    kv::WindowParts parts = w->Parts();
    parts.pages = pages;
    w->SetupConventions(parts);
    pages->addTab(new QLabel(QStringLiteral("Tabelle")), QStringLiteral("&Tabelle"));
    pages->addTab(new QLabel(QStringLiteral("Maske")), QStringLiteral("&Maske"));
    w->layout()->addWidget(pages);
    open(w);
    w->query->open();
    w->source->setFocused();
    // While browsing, the panel takes the connection's grid focus colour. Editing, inserting and
    // searching each have their own colour.
    EXPECT_EQ(form->InfoPanelColour(), kv::fromBgr(dm->IB_Connection1().GridFocusedColor));
    w->query->edit();
    EXPECT_EQ(form->InfoPanelColour(), kv::fromBgr(kv::kEditingColor));
    w->query->cancel();
    w->query->insert();
    EXPECT_EQ(form->InfoPanelColour(), kv::fromBgr(kv::kInsertingColor));
    w->query->cancel();
    EXPECT_EQ(pages->currentIndex(), 0);
    w->query->enterSearch();
    EXPECT_EQ(form->InfoPanelColour(), kv::fromBgr(kv::kSearchingColor));
    EXPECT_EQ(pages->currentIndex(), 1);
    w->query->setCriterion(QStringLiteral("acc_name"), QStringLiteral("TEST*"));
    w->query->applySearch();
    EXPECT_FALSE(form->InfoPanelColour().isValid()); // filtered: no browse colour
}

TEST_F(ActiveWindowTest, RecordCountCountsTheQueryWithItsCriteria)
{
    auto* w = open(new TTestWindow(dm->IB_Connection1(), false, false));
    w->query->setCriterion(QStringLiteral("acc_name"), QStringLiteral("TEST*"));
    w->query->applySearch();
    // Row 1 is chosen first so the test can confirm that counting leaves the cursor there.
    w->query->setCurrentRow(1);
    w->source->setFocused();

    // Three accounts match "TEST*". The count comes back as the return value and is also shown as
    // the last prompt, after a prompt that the server computes it.
    EXPECT_EQ(form->RecordCount(), QStringLiteral("Tabelle T_LMS_ACCOUNT\n\nAnzahl der Datensätze: 3"));
    EXPECT_EQ(alerts.texts().last(), QStringLiteral("Tabelle T_LMS_ACCOUNT\n\nAnzahl der Datensätze: 3"));
    EXPECT_TRUE(alerts.texts().contains(QStringLiteral("Die Anzahl wird vom Server berechnet. ")));
    EXPECT_EQ(w->query->currentRow(), 1); // the cursor stays where it was
    EXPECT_EQ(w->query->value(QStringLiteral("acc_name")).toString(), QStringLiteral("TEST_B"));
    // The info panel's hint names the criteria in force.
    EXPECT_TRUE(form->InfoPanelHint().startsWith(QStringLiteral("Aktive Filterbedingungen:\n\n"))) << form->InfoPanelHint().toStdString();
    EXPECT_TRUE(form->InfoPanelHint().contains(QStringLiteral("=TEST*"))) << form->InfoPanelHint().toStdString();

    // Criteria that match nothing count 0.
    w->query->setCriterion(QStringLiteral("acc_name"), QStringLiteral("NIEMAND*"));
    w->query->applySearch();
    EXPECT_EQ(form->RecordCount(), QStringLiteral("Tabelle T_LMS_ACCOUNT\n\nAnzahl der Datensätze: 0"));

    // Only while browsing.
    w->query->clearCriteria();
    w->query->applySearch();
    w->query->edit();
    EXPECT_EQ(form->RecordCount(), QStringLiteral("Bitte schließen Sie zuvor die Bearbeitung ab!"));
    w->query->cancel();

    // A count the server refuses gives the error text, not a number.
    kv::TOBK_Query broken(dm->IB_Connection1(), nullptr, w);
    broken.setSql(QStringLiteral("select nr from t_lms_account"));
    broken.setTableName(QStringLiteral("T_LMS_ACCOUNT"));
    broken.open();
    kv::TOBK_DataSource brokenSource(&broken, w);
    brokenSource.setFocused();
    broken.setFilterWhere(QStringLiteral("gibt_es_nicht = 1"));
    EXPECT_EQ(form->RecordCount(), QStringLiteral("Tabelle T_LMS_ACCOUNT\n\nFehler beim Berechnen der Anzahl!"));
}

TEST_F(ActiveWindowTest, RepresentativeFilterGoesToWindowsWithAFilterOfTheirOwn)
{
    auto* w = open(new TTestWindow(dm->IB_Connection1(), false, false));
    // "12,12;14" yields two menu entries. Triggering the second sets the user filter to "12;14",
    // passes it to the open window through SetVertreterFilter and shows the reopen hint.
    form->LMS.UserVFilterAll = QStringLiteral("12,12;14");
    form->BuildVFilterMenu();
    QList<QAction*> entries = form->VFilterMenu()->actions();
    ASSERT_EQ(entries.size(), 2);
    entries[1]->trigger();
    EXPECT_EQ(form->LMS.UserVertreterFilter, QStringLiteral("12;14"));
    EXPECT_EQ(w->filters, QStringList{QStringLiteral("12;14")});
    EXPECT_EQ(alerts.texts().last(),
              QStringLiteral("Bitte offene Formulare - außer KordaReport - schließen, damit der neue Filter wirksam wird."));
}

TEST_F(ActiveWindowTest, TableLayoutSwitchDecidesForQueriesWithoutTag)
{
    QAction* layoutSwitch = form->findChild<QAction*>(QStringLiteral("Act_TabellenLayout"));
    ASSERT_NE(layoutSwitch, nullptr);
    struct Case {
        bool individual;
        int tag;
        bool designedFix;
        bool expectedFix;
    };
    // The switch changes FieldsVisualFix only for queries with Tag 0. With it on, a query keeps
    // its designed value, and with it off, the query opens fixed. A nonzero Tag keeps the designed
    // value either way.
    const Case cases[] = {
        {true, 0, false, false},  // stored user layout
        {false, 0, false, true},  // designed layout only
        {true, 0, true, true},    // a fixed design stays fixed
        {false, 7, false, false}, // queries with a Tag are not switched
    };
    for (const Case& c : cases) {
        layoutSwitch->setChecked(c.individual);
        kv::TOBK_Query q(dm->IB_Connection1());
        q.setSql(QStringLiteral("select nr, acc_name from t_lms_account"));
        q.Tag = c.tag;
        q.FieldsVisualFix = c.designedFix;
        // The switch takes effect when the query opens, so Tag and FieldsVisualFix are set before
        // open().
        q.open();
        EXPECT_EQ(q.FieldsVisualFix, c.expectedFix) << c.individual << " " << c.tag << " " << c.designedFix;
        EXPECT_EQ(form->TableLayoutIndividual(), c.individual);
    }
}

TEST_F(ActiveWindowTest, ScalingZoomsNewWindowsOnlyWhileSwitchedOn)
{
    QAction* scaling = form->findChild<QAction*>(QStringLiteral("Skalierung1"));
    ASSERT_NE(scaling, nullptr);
    // Each zoomed window starts at 10 pt with zoom choices from 50 to 200 and a factor of 150.
    // With scaling on it opens at 10 × 1.5 = 15 pt.
    auto makeZoomed = [&] {
        auto* w = new TTestWindow(dm->IB_Connection1(), false, false);
        w->setObjectName(QStringLiteral("zoom"));
        QFont f = w->font();
        f.setPointSizeF(10);
        w->setFont(f);
        w->FormZoomBox = new QComboBox(w);
        for (int z = 50; z <= 200; z += 10)
            w->FormZoomBox->addItem(QString::number(z));
        w->SetZoomFactor(150);
        return w;
    };
    scaling->setChecked(true);
    auto* on = open(makeZoomed());
    EXPECT_DOUBLE_EQ(on->font().pointSizeF(), 15.0);

    scaling->trigger(); // off, with the hint to reopen the windows
    EXPECT_FALSE(form->ScalingOn());
    EXPECT_EQ(alerts.texts().last(),
              QStringLiteral("Bitte schließen Sie die geöffneten Formulare, damit die neue Einstellung wirksam werden kann."));
    // Opened with scaling off, the window is marked NoScaling and keeps its 10 pt font.
    auto* off = new TTestWindow(dm->IB_Connection1(), false, false);
    QFont f = off->font();
    f.setPointSizeF(10);
    off->setFont(f);
    open(off);
    EXPECT_TRUE(off->NoScaling());
    EXPECT_DOUBLE_EQ(off->font().pointSizeF(), 10.0);

    // The switch is a per-user setting.
    form->close();
    EXPECT_EQ(kv::UserIni().readInteger(QStringLiteral("HauptForm"), QStringLiteral("Skalierung1.Checked"), -1), 0);
    kv::TMainForm again;
    EXPECT_FALSE(again.ScalingOn());
    kv::UserIni().writeInteger(QStringLiteral("HauptForm"), QStringLiteral("Skalierung1.Checked"), 1);
}
