// The sample window through the window fixture: opened as the program opens it, positioned,
// searched, printed and closed with an unposted change.
#include "data/services/ModuleServices.h"
#include "data/services/ServiceRegistry.h"
#include "gallery/WidgetGallery.h"
#include "gallery/WidgetGalleryData.h"
#include "platform/dataset/Connection.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/TOBK_Query.h"
#include "support/Statements.h"
#include "support/TestDatabase.h"
#include "support/WindowFixture.h"
#include "support/QtPrinting.h"

#include <QLineEdit>
#include <QTest>

using kv::gallery::TWidgetGallery;

namespace {

class WidgetGalleryTest : public kvtest::WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        grant(kv::gallery::kGalleryModule, QStringLiteral("Entw: Widget-Galerie"));
    }
    TWidgetGallery* gallery() const { return qobject_cast<TWidgetGallery*>(active()); }
    kv::TOBK_Query& customers() const { return gallery()->Data().Customers(); }
    QString committedName(int nr)
    {
        auto other = kvtest::TestDatabase::connect(path);
        return kvtest::scalarText(*other, QStringLiteral("select name from t_kunden where nr = ?"), {nr});
    }
};

// Reports asked for through the service, as the report centre would receive them.
struct RecordedReports final : kv::services::IReportCalls {
    QStringList calls;
    void CallKordaReport(const QString& reportId, const QVariantMap& params) override
    {
        calls << reportId + QStringLiteral(" KDNR=") + params.value(QStringLiteral("KDNR")).toString();
    }
    void CustomPreview(const QString& title) override { calls << QStringLiteral("preview ") + title; }
    void SetCustomReport(kv::report::PreparedReport) override {}
    void PreviewCentreAs(const QString& userName, int, const QString&, int) override
    {
        calls << QStringLiteral("centre ") + userName;
    }
};

TEST_F(WidgetGalleryTest, OpensFromItsModuleNumberOnceAndFromALinkOrAKind)
{
    kv::TMdiChildForm* w = open(kv::gallery::kGalleryModule);
    ASSERT_NE(gallery(), nullptr);
    EXPECT_EQ(w->Tag, kv::gallery::kGalleryModule);
    EXPECT_EQ(w->windowTitle(), "Entw: Widget-Galerie");
    EXPECT_TRUE(host->calls.contains("usage 0 9000 TWidgetGallery"));
    EXPECT_TRUE(customers().isActive());
    EXPECT_EQ(customers().value("NR").toInt(), 100001);
    EXPECT_EQ(w->ToolPanel()->parentWidget(), host->toolHost); // the tool panel sits in the main window
    EXPECT_TRUE(w->HasPrintButton());
    EXPECT_TRUE(w->TablePrintAllowed());

    // A deep link to a record reuses the open window and positions it.
    EXPECT_EQ(openLink("Entw: Widget-Galerie/NR=100003"), w);
    EXPECT_EQ(customers().value("NAME").toString(), "Großhandel Rhein KG");
    EXPECT_EQ(w->LinkArguments(true, false), "/NR=100003");
    // Zeige_Fenster kind 9000 is the gallery's own registration.
    EXPECT_EQ(show(kv::gallery::kGalleryModule, "300001"), w);
    EXPECT_EQ(customers().value("NAME").toString(), "Verpackungen Alpen GmbH");
    EXPECT_EQ(windowCount(), 1);
    // The progress window while it opened, and nothing asked.
    EXPECT_EQ(prompts.texts(), QStringList{"Entw: Widget-Galerie"});
    EXPECT_EQ(prompts.shown().first().kind, kv::PromptKind::Progress);
}

TEST_F(WidgetGalleryTest, NotGrantedItDoesNotOpen)
{
    host->rights.Policies.Clear();
    EXPECT_EQ(open(kv::gallery::kGalleryModule), nullptr);
    EXPECT_EQ(openLink("Entw: Widget-Galerie/NR=100003"), nullptr);
    EXPECT_EQ(windowCount(), 0);
}

TEST_F(WidgetGalleryTest, QuickSearchGoesToTheNameSearch)
{
    TWidgetGallery* w = qobject_cast<TWidgetGallery*>(open(kv::gallery::kGalleryModule));
    ASSERT_NE(w, nullptr);
    w->Suche();
    EXPECT_EQ(w->NameSearch()->window()->focusWidget(), w->NameSearch());
    QTest::keyClicks(w->NameSearch(), "elektro");
    QTest::keyClick(w->NameSearch(), Qt::Key_Return);
    EXPECT_EQ(customers().value("NR").toInt(), 100004);
    // Nothing begins with it: the row stays.
    EXPECT_FALSE(w->Data().LocateName(QStringLiteral("Zwerg")));
    EXPECT_EQ(customers().value("NR").toInt(), 100004);
}

TEST_F(WidgetGalleryTest, PrintAsksTheReportServiceForTheCurrentCustomer)
{
    kv::TMdiChildForm* w = open(kv::gallery::kGalleryModule);
    ASSERT_NE(w, nullptr);
    // Without a report centre the user is told so.
    kv::services::Withdraw<kv::services::IReportCalls>();
    w->druck();
    EXPECT_EQ(prompts.texts(kv::PromptKind::Information),
              QStringList{"Modul KordaReport ist in dieser Version noch nicht verfügbar."});

    auto reports = std::make_shared<RecordedReports>();
    kv::services::Provide<kv::services::IReportCalls>(reports);
    customers().locate({QStringLiteral("NR")}, {100002}, false);
    w->druck();
    kv::services::Withdraw<kv::services::IReportCalls>();
    EXPECT_EQ(reports->calls, QStringList{"901 KDNR=100002"});
}

TEST_F(WidgetGalleryTest, ClosingWithAnUnpostedChangeAsksFirst)
{
    const QString question = kv::TOBK_Transaction::closeQuestion();
    ASSERT_NE(open(kv::gallery::kGalleryModule), nullptr);
    customers().edit();
    customers().setValue(QStringLiteral("NAME"), QStringLiteral("Autoteile Nord GmbH"));

    // Cancel keeps the window and the edit.
    prompts.Cancel();
    EXPECT_FALSE(closeActive());
    EXPECT_EQ(windowCount(), 1);
    EXPECT_TRUE(customers().isEditing());

    // An empty name is refused by the rule: the window stays, the refusal is shown.
    customers().setValue(QStringLiteral("NAME"), QStringLiteral(" "));
    prompts.Yes();
    EXPECT_FALSE(closeActive());
    EXPECT_EQ(prompts.texts(kv::PromptKind::Warning), QStringList{"Bitte geben Sie einen Namen ein!"});

    // Yes posts and commits.
    customers().setValue(QStringLiteral("NAME"), QStringLiteral("Autoteile Nord GmbH"));
    prompts.Yes();
    EXPECT_TRUE(closeActive());
    EXPECT_EQ(windowCount(), 0);
    EXPECT_EQ(committedName(100001), "Autoteile Nord GmbH");
    EXPECT_EQ(prompts.texts(kv::PromptKind::Confirmation), (QStringList{question, question, question}));
    EXPECT_EQ(prompts.pendingAnswers(), 0);
}

TEST_F(WidgetGalleryTest, NoDropsTheChangeAndUnchangedClosesWithoutAQuestion)
{
    ASSERT_NE(open(kv::gallery::kGalleryModule), nullptr);
    customers().edit();
    customers().setValue(QStringLiteral("NAME"), QStringLiteral("Verworfen"));
    prompts.No();
    EXPECT_TRUE(closeActive());
    EXPECT_EQ(committedName(100001), "Autoteile Süd GmbH");

    ASSERT_NE(open(kv::gallery::kGalleryModule), nullptr);
    customers().edit(); // an edit without a change asks nothing
    EXPECT_TRUE(closeActive());
    EXPECT_EQ(prompts.texts(kv::PromptKind::Confirmation).size(), 1);
}

} // namespace
