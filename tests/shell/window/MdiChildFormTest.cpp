#include "core/IniFile.h"
#include "shell/window/MdiChildForm.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

class TZoomWindow : public kv::TMdiChildForm {
    Q_OBJECT
public:
    using kv::TMdiChildForm::TMdiChildForm;
};

namespace {

struct ChildHost final : kv::IChildHost {
    QWidget toolHost;
    std::unique_ptr<kv::IniFile> ini;
    bool scaling = true;
    int rebinds = 0;
    QList<QWidget*> destroyed;
    ChildHost() { new QHBoxLayout(&toolHost); }
    QWidget* ToolPanelHost() override { return &toolHost; }
    bool ScalingOn() override { return scaling; }
    kv::IniFile* UserSettings() override { return ini.get(); }
    void RebindToolbars() override { ++rebinds; }
    void ChildDestroyed(QWidget* child) override { destroyed << child; }
    QColor SearchingColor() override { return QColor(255, 255, 0); }
    QString DocumentationAddress() override { return QStringLiteral("https://doku.example.org/"); }
};

class MdiChildFormTest : public ::testing::Test {
protected:
    ChildHost host;
    void SetUp() override { kv::TMdiChildForm::SetHost(&host); }
    void TearDown() override { kv::TMdiChildForm::SetHost(nullptr); }
};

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
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.isNull(); })); // freed on close
    EXPECT_TRUE(QTest::qWaitFor([&] { return host.rebinds == 1; }));
    EXPECT_EQ(host.destroyed.size(), 1);
}

TEST_F(MdiChildFormTest, ToolPanelMovesToTheMainWindowAndComesBack) {
    auto* w = new kv::TMdiChildForm;
    auto* tool = new QWidget(w);
    tool->setObjectName("ToolPanel");
    auto* print = new QPushButton("Drucken", tool);
    print->setObjectName("Drucken");
    int pressed = 0;
    QObject::connect(print, &QPushButton::clicked, [&] { ++pressed; });
    w->SetupConventions();
    EXPECT_EQ(tool->parentWidget(), &host.toolHost);
    EXPECT_EQ(tool->height(), 27);
    EXPECT_TRUE(w->HasPrintButton());
    w->druck();
    EXPECT_EQ(pressed, 1);
    QPointer<QWidget> toolGuard = tool;
    delete w;
    EXPECT_TRUE(toolGuard.isNull()); // the tool panel goes with its window
}

TEST_F(MdiChildFormTest, QuickSearchAlternatesBetweenEdit1AndEdit2) {
    kv::TMdiChildForm w;
    auto* lay = new QVBoxLayout(&w);
    auto* e1 = new QLineEdit(&w);
    e1->setObjectName("Edit1");
    auto* e2 = new QLineEdit(&w);
    e2->setObjectName("Edit2");
    lay->addWidget(e1);
    lay->addWidget(e2);
    w.SetupConventions();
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
    EXPECT_EQ(w.focusWidget(), e2);
}

TEST_F(MdiChildFormTest, SearchEditsTakeTheSearchingColourWhileFocused) {
    kv::TMdiChildForm w;
    auto* e3 = new QLineEdit(&w);
    e3->setObjectName("Edit3");
    w.SetupConventions();
    const QColor normal = e3->palette().color(QPalette::Base);
    QFocusEvent in(QEvent::FocusIn);
    QApplication::sendEvent(e3, &in);
    EXPECT_EQ(e3->palette().color(QPalette::Base), QColor(255, 255, 0));
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(e3, &out);
    EXPECT_EQ(e3->palette().color(QPalette::Base), normal);
}

TEST_F(MdiChildFormTest, QuickSearchWithoutEditsPressesTheSearchButton) {
    kv::TMdiChildForm w;
    auto* b = new QPushButton(&w);
    b->setObjectName("LocateButton");
    int pressed = 0;
    QObject::connect(b, &QPushButton::clicked, [&] { ++pressed; });
    w.SetupConventions();
    w.Suche();
    EXPECT_EQ(pressed, 1);
}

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
    EXPECT_EQ(w.FormZoomBox->currentIndex(), 7);
    w.SetZoomFactor(90);
    EXPECT_EQ(kv::IniFile(dir.file("user.ini")).readInteger("TZoomWindow", "FormZoomScaleFactor", 0), 90);

    // With "Skalierung" off nothing is read or written.
    host.scaling = false;
    TZoomWindow off;
    off.FormZoomBox = new QComboBox(&off);
    off.SetupConventions();
    EXPECT_TRUE(off.NoScaling());
    EXPECT_EQ(off.ZoomFactor(), 100);
}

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

TEST_F(MdiChildFormTest, HelpPageIsTheConfiguredAddress) {
    kv::TMdiChildForm w;
    EXPECT_EQ(w.HelpPage(), "https://doku.example.org/");
}

} // namespace

#include "MdiChildFormTest.moc"
