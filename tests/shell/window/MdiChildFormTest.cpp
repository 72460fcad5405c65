/*
 * Tests TMdiChildForm, the base of the MDI child windows, against a fake host that implements
 * IChildHost. The fixture installs the host statically in SetUp and removes it in TearDown, so
 * every form created in a test reaches the same host. SetupConventions takes a WindowParts record
 * of optional parts: tool panel, print button, search edits or search button, zoom box and help
 * context. The tests check the form's commands both with and without these parts. Free functions
 * for child placement and for the billing banner are tested alongside.
 */
#include "core/IniFile.h"
#include "shell/window/ChildGeometry.h"
#include "shell/window/MdiChildForm.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

// A subclass with its own Q_OBJECT meta-object, so its class name differs from the base. The zoom
// test expects the factor under a settings section of this name, and the moc include at the end of
// the file provides the meta-object.
class TZoomWindow : public kv::TMdiChildForm {
    Q_OBJECT
public:
    using kv::TMdiChildForm::TMdiChildForm;
};

namespace {

// Records what the form asks of its host. toolHost receives moved tool panels, rebinds counts
// toolbar rebinding, and destroyed lists the children reported as gone.
struct ChildHost final : kv::IChildHost {
    QWidget toolHost;
    std::unique_ptr<kv::IniFile> ini;
    bool scaling = true;
    int rebinds = 0;
    QList<QWidget*> destroyed;
    // The tool host needs a layout to take the panels it receives; the layout is parented to
    // toolHost.
    ChildHost() { new QHBoxLayout(&toolHost); }
    QWidget* ToolPanelHost() override { return &toolHost; }
    bool ScalingOn() override { return scaling; }
    kv::IniFile* UserSettings() override { return ini.get(); }
    void RebindToolbars() override { ++rebinds; }
    void ChildDestroyed(QWidget* child) override { destroyed << child; }
    QColor SearchingColor() override { return QColor(255, 255, 0); }
    // The documentation start that HelpPage falls back to when a window has no help context of its
    // own.
    QString DocumentationAddress() override { return QStringLiteral("https://doku.example.org/"); }
};

class MdiChildFormTest : public ::testing::Test {
protected:
    ChildHost host;
    // Forms reach the host through a static, so it must be set before any form is built and
    // cleared afterwards; otherwise a later test would see a destroyed host.
    void SetUp() override { kv::TMdiChildForm::SetHost(&host); }
    void TearDown() override { kv::TMdiChildForm::SetHost(nullptr); }
};

// A form with none of the conventional parts: print and quick search do nothing, no link or
// sharing is offered, and closing frees the form and tells the host exactly once.
TEST_F(MdiChildFormTest, WindowWithoutConventionalComponentsOpensAndCloses) {
    QPointer<kv::TMdiChildForm> w = new kv::TMdiChildForm;
    new QLabel(QStringLiteral("nur Text"), w);
    w->SetupConventions();
    w->show();
    EXPECT_FALSE(w->HasPrintButton());
    EXPECT_FALSE(w->TablePrintAllowed());
    EXPECT_EQ(w->ToolPanel(), nullptr);
    w->druck();
    w->Suche();
    EXPECT_EQ(w->LinkArguments(true, true), QString());
    EXPECT_FALSE(w->CanShare());
    w->CloseForm();
    // Freeing happens only after the event loop runs, so the test polls through a guarded pointer
    // instead of checking at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.isNull(); })); // freed on close
    EXPECT_TRUE(QTest::qWaitFor([&] { return host.rebinds == 1; }));
    EXPECT_EQ(host.destroyed.size(), 1);
}

// The named tool panel moves into the host's tool area at a height of 27, and druck clicks the
// print button. Deleting the window deletes the panel too, even though the panel now has another
// parent.
TEST_F(MdiChildFormTest, ToolPanelMovesToTheMainWindowAndComesBack) {
    auto* w = new kv::TMdiChildForm;
    auto* tool = new QWidget(w);
    tool->setObjectName("ToolPanel");
    auto* print = new QPushButton("Drucken", tool);
    print->setObjectName("Drucken");
    int pressed = 0;
    QObject::connect(print, &QPushButton::clicked, [&] { ++pressed; });
    kv::WindowParts parts;
    parts.toolPanel = tool;
    parts.printButton = print;
    w->SetupConventions(parts);
    EXPECT_EQ(tool->parentWidget(), &host.toolHost);
    EXPECT_EQ(tool->height(), 27);
    EXPECT_TRUE(w->HasPrintButton());
    w->druck();
    EXPECT_EQ(pressed, 1);
    QPointer<QWidget> toolGuard = tool;
    delete w;
    // The guarded pointer turns null only if the panel was deleted together with its window.
    EXPECT_TRUE(toolGuard.isNull()); // the tool panel goes with its window
}

// Each Suche moves the focus to the other search edit, starting with the first; an edit that is
// disabled is passed over.
TEST_F(MdiChildFormTest, QuickSearchAlternatesBetweenEdit1AndEdit2) {
    kv::TMdiChildForm w;
    auto* lay = new QVBoxLayout(&w);
    auto* e1 = new QLineEdit(&w);
    e1->setObjectName("Edit1");
    auto* e2 = new QLineEdit(&w);
    e2->setObjectName("Edit2");
    lay->addWidget(e1);
    lay->addWidget(e2);
    kv::WindowParts parts;
    parts.searchEdits = {e1, e2};
    w.SetupConventions(parts);
    w.show();
    w.Suche();
    EXPECT_EQ(w.focusWidget(), e1);
    w.Suche();
    EXPECT_EQ(w.focusWidget(), e2);
    w.Suche();
    EXPECT_EQ(w.focusWidget(), e1);
    w.Suche();
    EXPECT_EQ(w.focusWidget(), e2);
    // A disabled edit is not focused.
    e1->setEnabled(false);
    w.Suche();
    // With Edit1 disabled, repeated Suche stays on Edit2.
    EXPECT_EQ(w.focusWidget(), e2);
}

// Null entries in searchEdits are allowed; only the third slot holds an edit here. Focus-in paints
// its base in the host's searching colour, and focus-out restores the colour it had before.
TEST_F(MdiChildFormTest, SearchEditsTakeTheSearchingColourWhileFocused) {
    kv::TMdiChildForm w;
    auto* e3 = new QLineEdit(&w);
    kv::WindowParts parts;
    parts.searchEdits = {nullptr, nullptr, e3};
    w.SetupConventions(parts);
    const QColor normal = e3->palette().color(QPalette::Base);
    QFocusEvent in(QEvent::FocusIn);
    QApplication::sendEvent(e3, &in);
    EXPECT_EQ(e3->palette().color(QPalette::Base), QColor(255, 255, 0));
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(e3, &out);
    EXPECT_EQ(e3->palette().color(QPalette::Base), normal);
}

// Without search edits, quick search clicks the search button instead, exactly once.
TEST_F(MdiChildFormTest, QuickSearchWithoutEditsPressesTheSearchButton) {
    kv::TMdiChildForm w;
    auto* b = new QPushButton(&w);
    int pressed = 0;
    QObject::connect(b, &QPushButton::clicked, [&] { ++pressed; });
    kv::WindowParts parts;
    parts.searchButton = b;
    w.SetupConventions(parts);
    w.Suche();
    EXPECT_EQ(pressed, 1);
}

// The zoom factor is read from and written to the user settings, under the window's class name and
// key FormZoomScaleFactor. The zoom box holds 50 to 200 in steps of 10.
TEST_F(MdiChildFormTest, ZoomFactorIsStoredPerWindowClass) {
    kvtest::TempDir dir;
    host.ini = std::make_unique<kv::IniFile>(dir.file("user.ini"));
    host.ini->writeInteger("TZoomWindow", "FormZoomScaleFactor", 120);
    TZoomWindow w;
    w.FormZoomBox = new QComboBox(&w);
    for (int f = 50; f <= 200; f += 10)
        w.FormZoomBox->addItem(QString::number(f));
    w.SetupConventions();
    EXPECT_EQ(w.ZoomFactor(), 120);
    // 120 is item 7, since 50 + 7 × 10 = 120.
    EXPECT_EQ(w.FormZoomBox->currentIndex(), 7);
    // Setting the factor writes it straight to the ini file, where a fresh reader sees 90.
    w.SetZoomFactor(90);
    EXPECT_EQ(kv::IniFile(dir.file("user.ini")).readInteger("TZoomWindow", "FormZoomScaleFactor", 0), 90);
    // Choosing in the zoom box scales the open window at once.
    w.setFont([] { QFont f; f.setPointSizeF(10); return f; }());
    // Clears the stored base size, so that scaling starts from the 10-point font just set, as the
    // checks of 15.0 and 10.0 below require.
    w.setProperty("kvBasePointSize", QVariant());
    // Item 10 is 150 %, so the font becomes 10 × 150 / 100 = 15 points, and the choice is saved.
    w.FormZoomBox->setCurrentIndex(10); // 150 %
    EXPECT_EQ(w.ZoomFactor(), 150);
    EXPECT_DOUBLE_EQ(w.font().pointSizeF(), 15.0);
    EXPECT_EQ(kv::IniFile(dir.file("user.ini")).readInteger("TZoomWindow", "FormZoomScaleFactor", 0), 150);
    w.FormZoomBox->setCurrentIndex(5); // 100 %: back to the base size
    EXPECT_DOUBLE_EQ(w.font().pointSizeF(), 10.0);

    // With "Skalierung" off nothing is read or written.
    host.scaling = false;
    TZoomWindow off;
    off.FormZoomBox = new QComboBox(&off);
    off.SetupConventions();
    EXPECT_TRUE(off.NoScaling());
    EXPECT_EQ(off.ZoomFactor(), 100);
}

// The banner carries a bold, wrapping label with the time in brackets, given as day.month.year and
// hours:minutes:seconds. It has a fixed blue background and is inserted as the first item of the
// parent's layout.
TEST_F(MdiChildFormTest, BillingBanner) {
    QWidget parent;
    new QVBoxLayout(&parent);
    const QDateTime at(QDate(2026, 12, 13), QTime(9, 5, 7));
    QWidget* banner = kv::CreateBillingBanner(&parent, at);
    auto* label = banner->findChild<QLabel*>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "[13.12.2026 09:05:07] Fakturierung aktiv: Bitte Bearbeitung temporär pausieren, um Zugriffskonflikte zu vermeiden. Danke.");
    EXPECT_TRUE(label->font().bold());
    EXPECT_TRUE(label->wordWrap());
    EXPECT_EQ(banner->palette().color(QPalette::Window), QColor(0x5C, 0xAA, 0xE0));
    EXPECT_EQ(static_cast<QBoxLayout*>(parent.layout())->itemAt(0)->widget(), banner);
}

// HelpPage returns the window's own help context when it has one, otherwise the host's
// documentation start. Without a host, a window with no context of its own gets an empty string.
TEST_F(MdiChildFormTest, HelpPageIsTheWindowsOwnOrTheDocumentationStart) {
    kv::TMdiChildForm plain;
    EXPECT_EQ(plain.HelpPage(), "https://doku.example.org/"); // no page of its own: the documentation start
    kv::TMdiChildForm own;
    kv::WindowParts parts;
    parts.helpContext = QStringLiteral("https://doku.example.org/auftrag.html");
    own.SetupConventions(parts);
    EXPECT_EQ(own.HelpPage(), "https://doku.example.org/auftrag.html");
    kv::TMdiChildForm::SetHost(nullptr);
    EXPECT_EQ(plain.HelpPage(), QString()); // without a main window there is no address at all
    EXPECT_EQ(own.HelpPage(), "https://doku.example.org/auftrag.html");
}

// A new child is sized to the client area less 100 pixels each way, but at least 100 × 100, and
// placed with its bottom edge on the top edge, out of sight. On restore, a child whose top lies
// above zero moves to the origin at that initial size; one at or below the top edge keeps its
// place, shown as nullopt.
TEST(ChildGeometry, InitialAndRestoredPlaces) {
    struct Case {
        QSize client;
        QRect current;             // the window's place when it is restored
        QRect initial;             // where a new window goes
        std::optional<QRect> restored;
    };
    const Case cases[] = {
        {{1200, 800}, {0, -700, 1100, 700}, {0, -700, 1100, 700}, QRect(0, 0, 1100, 700)}, // restored from its first maximise
        {{1200, 800}, {250, -1, 300, 200}, {0, -700, 1100, 700}, QRect(0, 0, 1100, 700)},  // a pixel above the top
        {{1200, 800}, {250, 0, 300, 200}, {0, -700, 1100, 700}, std::nullopt},             // at the top edge: stays
        {{1200, 800}, {40, 50, 300, 200}, {0, -700, 1100, 700}, std::nullopt},
        {{800, 600}, {-30, -20, 300, 200}, {0, -500, 700, 500}, QRect(0, 0, 700, 500)},
        {{150, 120}, {0, -100, 100, 100}, {0, -100, 100, 100}, QRect(0, 0, 100, 100)},     // tiny client: 100 at least
        {{0, 0}, {0, -100, 100, 100}, {0, -100, 100, 100}, QRect(0, 0, 100, 100)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kv::InitialChildGeometry(c.client), c.initial) << c.client.width() << "x" << c.client.height();
        EXPECT_EQ(kv::RestoredChildGeometry(c.current, c.client), c.restored)
            << c.current.x() << "," << c.current.y() << " in " << c.client.width() << "x" << c.client.height();
    }
}

// In a real MDI area a new child starts out of sight above the viewport. Its first maximise and
// restore bring it to the origin, while a child the user has placed keeps its place across later
// restores.
TEST_F(MdiChildFormTest, NewWindowIsPlacedOutOfSightAndRestoredAtTheOrigin) {
    QMdiArea mdi;
    mdi.resize(900, 700);
    mdi.show();
    auto* w = new kv::TMdiChildForm;
    w->SetupConventions();
    QMdiSubWindow* sub = mdi.addSubWindow(w);
    // The form filters its subwindow's events, which the restore handling checked below depends
    // on.
    sub->installEventFilter(w);
    kv::PlaceNewChild(sub);
    // The expected size follows the same rule as InitialChildGeometry, applied to the viewport.
    const QSize size = mdi.viewport()->size() - QSize(100, 100);
    EXPECT_EQ(sub->geometry(), QRect(QPoint(0, -size.height()), size));
    EXPECT_FALSE(sub->geometry().intersects(mdi.viewport()->rect())); // out of sight until maximised

    sub->showMaximized();
    EXPECT_EQ(sub->geometry().topLeft(), QPoint(0, 0));
    sub->showNormal();
    // The move to the origin may happen after further events, so the test polls for it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return sub->geometry() == QRect(QPoint(0, 0), size); }))
        << sub->geometry().x() << "," << sub->geometry().y() << " " << sub->width() << "x" << sub->height();

    // A window the user placed keeps its place when restored.
    sub->setGeometry(40, 50, 300, 200);
    sub->showMaximized();
    sub->showNormal();
    QCoreApplication::processEvents();
    EXPECT_EQ(sub->geometry(), QRect(40, 50, 300, 200));

    // Only restoring moves a window: one merely activated above the top stays there.
    sub->setGeometry(40, -50, 300, 200);
    auto* other = mdi.addSubWindow(new kv::TMdiChildForm);
    other->show();
    mdi.setActiveSubWindow(other);
    mdi.setActiveSubWindow(sub);
    QCoreApplication::processEvents();
    EXPECT_EQ(sub->geometry(), QRect(40, -50, 300, 200));
}

} // namespace

#include "MdiChildFormTest.moc"
