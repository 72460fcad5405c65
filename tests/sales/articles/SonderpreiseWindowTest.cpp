// The article window opened as the program opens it (module 13, Zeige_Fenster 13) on a copy of
// the demo company: lazy tab queries and the editing right.
#include "platform/dataset/Connection.h"
#include "platform/dataset/TOBK_Query.h"
#include "sales/articles/Sonderpreise.h"
#include "sales/articles/SonderpreiseData.h"
#include "support/Builders.h"
#include "support/Statements.h"
#include "support/WindowFixture.h"

#include <QTabWidget>

#include <gtest/gtest.h>

using kv::sales::articles::TSonderpreise;
namespace build = kvtest::build;

namespace {

class SonderpreiseWindowTest : public kvtest::WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        grant(kv::sales::articles::kArtikelModule, QStringLiteral("VK: Artikel"));
    }
    TSonderpreise* window() const { return qobject_cast<TSonderpreise*>(active()); }
};

TEST_F(SonderpreiseWindowTest, OnlyTheVisibleTabsQueryIsOpen)
{
    ASSERT_NE(open(kv::sales::articles::kArtikelModule), nullptr);
    ASSERT_NE(window(), nullptr);
    auto& data = window()->Data();
    EXPECT_EQ(window()->Pages()->tabText(0), QStringLiteral("Preise"));
    EXPECT_TRUE(data.Scales().isActive());
    EXPECT_FALSE(data.SetComponents().isActive());
    window()->Pages()->setCurrentIndex(1);
    EXPECT_FALSE(data.Scales().isActive());
    EXPECT_TRUE(data.SetComponents().isActive());
}

TEST_F(SonderpreiseWindowTest, ShowKindPositionsOnTheArticle)
{
    const auto a = build::customerArticle(*db, {.scales = {{.preis = 12}, {.menge = 500, .preis = 11}}});
    ASSERT_NE(show(kv::sales::articles::kArtikelModule, QString::number(a.nr)), nullptr);
    ASSERT_NE(window(), nullptr);
    EXPECT_EQ(window()->Data().Articles().value(QStringLiteral("NR")).toInt(), a.nr);
    kv::TOBK_Query& scales = window()->Data().Scales();
    scales.fetchAll();
    EXPECT_EQ(scales.rowCount(), 2) << "the scales of that article";
}

TEST_F(SonderpreiseWindowTest, EditingNeedsTheRightAndNoPlant2Restriction)
{
    struct Case {
        const char* what;
        bool right, plant2, modifiable;
    };
    const Case cases[] = {
        {"without 003.001.", false, false, false},
        {"with 003.001.", true, false, true},
        {"with 003.001. but plant 2 only", true, true, false},
    };
    for (const Case& c : cases) {
        host->rights.Policies.Clear();
        grant(kv::sales::articles::kArtikelModule, QStringLiteral("VK: Artikel"));
        host->AddPolicy(QStringLiteral("003.001."), QStringLiteral("Bearbeiten Artikel"), 0, c.right);
        host->plant2 = c.plant2;
        ASSERT_NE(open(kv::sales::articles::kArtikelModule), nullptr) << c.what;
        EXPECT_EQ(window()->Data().CanModify(), c.modifiable) << c.what;
        EXPECT_EQ(window()->Data().Articles().isReadOnly(), !c.modifiable) << c.what;
        EXPECT_EQ(window()->Data().Scales().isReadOnly(), !c.modifiable) << c.what;
        ASSERT_TRUE(closeActive()) << c.what;
    }
}

} // namespace

namespace {

// The window on a demo article with its price scales on the "Preise" tab; with
// KV_SCREENSHOT_DIR set the picture is saved there (docs/sonderpreise-preise.png).
TEST_F(SonderpreiseWindowTest, ScreenshotOfThePricesTab)
{
    const int nr = kvtest::scalar(*db, QStringLiteral("select min(nr) from t_sonderpreise")).toInt();
    ASSERT_GT(nr, 0) << "the demo company has customer articles";
    kvtest::exec(*db,
                 "insert into t_sonder_preise (nr, id, menge, preis, freihauspreis, wrg, gueltig_von, gueltig_bis)"
                 " values (gen_id(gen_sonder_preise_nr, 1), ?, 20000, 980, 1020, 'EUR', '01.01.2025', '31.12.2025')",
                 {nr});
    ASSERT_NE(show(kv::sales::articles::kArtikelModule, QString::number(nr)), nullptr);
    host->main.resize(1280, 800);
    host->main.show();
    kv::TOBK_Query& scales = window()->Data().Scales();
    scales.fetchAll();
    EXPECT_EQ(scales.rowCount(), kvtest::count(*db, "select count(*) from t_sonder_preise where id=?", {nr}));
    ASSERT_TRUE(scales.last());
    EXPECT_EQ(scales.value(QStringLiteral("GUELTIG")).toInt(), 0) << "the expired scale comes last";
    if (const QByteArray dir = qgetenv("KV_SCREENSHOT_DIR"); !dir.isEmpty())
        ASSERT_TRUE(host->main.grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/sonderpreise-preise.png")));
}

} // namespace
