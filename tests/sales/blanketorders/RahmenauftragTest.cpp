// The blanket order window on a copy of the demo company: delivered and remaining quantity,
// the plant chooser, the jumps, printing, the save check and the hint of the order entry.
#include "sales/blanketorders/Rahmenauftrag.h"
#include "data/services/ModuleServices.h"
#include "data/services/ServiceRegistry.h"
#include "platform/dataset/Connection.h"
#include "platform/dataset/DatasetModel.h"
#include "platform/dataset/TOBK_Query.h"
#include "platform/dbwidgets/Lookup.h"
#include "platform/dbwidgets/Panels.h"
#include "platform/dbwidgets/TOBK_Grid.h"
#include "platform/firebird/Transaction.h"
#include "sales/blanketorders/RahmenauftragData.h"
#include "support/Builders.h"
#include "support/Statements.h"
#include "support/WindowFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QTest>

namespace build = kvtest::build;
using kv::sales::blanketorders::TRahmenauftrag;
using kv::sales::blanketorders::TRahmenauftragData;

namespace {

// Exercises the blanket order window of kBlanketModule: its list of contracts, the plant chooser,
// the jump and print buttons, and the static TRahmenauftragData helpers. Tests build customers,
// articles, contracts, orders and delivery notes with the build helpers and open the window
// through the WindowFixture host. RecordedWindows and RecordedReports stand in for the
// IWindowCalls and IReportCalls services and record each request as a line of text; tests withdraw
// them so later calls find no service. RahmenauftragTest grants the module in SetUp, lists
// contract numbers by walking the list's rows, and books deliveries through deliver().
struct RecordedWindows final : kv::services::IWindowCalls {
    // Each call appends one line, "module n" or kind and key, so a test can compare the whole
    // sequence at once.
    QStringList calls;
    void OpenModule(int number) override { calls << QStringLiteral("module %1").arg(number); }
    void Zeige_Fenster(int kind, const QString& key) override { calls << QStringLiteral("%1 %2").arg(kind).arg(key); }
};

// Records each report request as one line; preview titles are recorded as well, and the other two
// calls are ignored.
struct RecordedReports final : kv::services::IReportCalls {
    QStringList calls;
    void CallKordaReport(const QString& reportId, const QVariantMap& params) override
    {
        // Only NR and SONPR_NR are recorded. A missing key gives an empty QVariant and so an empty
        // text after the equals sign.
        calls << reportId + QStringLiteral(" NR=") + params.value(QStringLiteral("NR")).toString()
                + QStringLiteral(" SONPR_NR=") + params.value(QStringLiteral("SONPR_NR")).toString();
    }
    void CustomPreview(const QString& title) override { calls << QStringLiteral("preview ") + title; }
    void SetCustomReport(kv::report::PreparedReport) override {}
    void PreviewCentreAs(const QString&, int, const QString&, int) override {}
};

class RahmenauftragTest : public kvtest::WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        grant(kv::sales::blanketorders::kBlanketModule, QStringLiteral("VK: Rahmenauf."));
    }
    TRahmenauftrag* window() const { return qobject_cast<TRahmenauftrag*>(active()); }
    // Blanket is the query behind the window's list; every helper below works on it.
    kv::TOBK_Query& list() const { return window()->Data().Blanket(); }
    QList<int> listedNrs()
    {
        QList<int> out;
        // setCurrentRow returns false past the last row, which ends the walk. The walk moves the
        // current row, so tests locate again before reading a single contract.
        for (int row = 0; list().setCurrentRow(row); ++row)
            out << list().value(QStringLiteral("NR")).toInt();
        return out;
    }
    bool locate(int nr) { return list().locate({QStringLiteral("NR")}, {nr}); }

    // An order of the article's customer with one position of the article, delivered `menge`
    // with service date `day` (invalid: none).
    void deliver(const build::CustomerArticle& article, double menge, const QDate& day)
    {
        build::OrderOptions o;
        o.kdnr = article.kdnr;
        // One position of the article with quantity menge and 1100 as its further field.
        o.positions = {build::OrderPositionOptions{article.nr, menge, 1100}};
        build::DeliveryNoteOptions d;
        // The delivery note refers to the new order. An invalid day leaves it without a service
        // date, which then counts in no term.
        d.auftragNr = build::order(*db, o).nr;
        d.leistungsdatum = day;
        build::deliveryNote(*db, d);
    }
};

TEST_F(RahmenauftragTest, ListCountsDeliveriesOfTheArticleInsideTheTermOnly)
{
    const build::Customer customer = build::customer(*db, {.name = QStringLiteral("Kartonagen Nord GmbH")});
    const build::CustomerArticle a = build::customerArticle(*db, {.kdnr = customer.nr, .werk = 2});
    const build::CustomerArticle other = build::customerArticle(*db, {.kdnr = customer.nr});
    const int nr = build::blanketOrder(*db, {.sonprNr = a.nr});
    // A contract on the other article, with a term that excludes the delivery made for that
    // article below; it must show 0 delivered and all 1000 remaining.
    const int untouched = build::blanketOrder(
        *db, {.sonprNr = other.nr, .menge = 1000, .startdatum = {2027, 1, 1}, .enddatum = {2027, 6, 30}});
    struct Delivery {
        double menge;
        QDate day;
        bool counts;
    };
    // Only deliveries with a service date inside the term, both ends included, count. That gives
    // 6000 + 4000 = 10000 delivered and, against the 50000 the check assumes as the contract
    // quantity, 40000 remaining.
    const Delivery deliveries[] = {
        {6000, {2026, 1, 1}, true},    // first day of the term
        {4000, {2026, 12, 31}, true},  // last day
        {1000, {2025, 12, 31}, false}, // the day before
        {500, {2027, 1, 1}, false},    // the day after
        {300, {}, false},              // no service date
    };
    double expected = 0;
    for (const Delivery& d : deliveries) {
        deliver(a, d.menge, d.day);
        if (d.counts)
            expected += d.menge;
    }
    deliver(other, 700, {2026, 6, 1}); // another article, outside its own contract's term

    ASSERT_NE(open(kv::sales::blanketorders::kBlanketModule), nullptr);
    ASSERT_TRUE(locate(nr));
    EXPECT_DOUBLE_EQ(list().value(QStringLiteral("LIEFERMENGE")).toDouble(), expected);
    EXPECT_DOUBLE_EQ(list().value(QStringLiteral("RESTMENGE")).toDouble(), 50000 - expected);
    // The remaining columns are joined in from the article and its customer, including plant 2 set
    // on the article itself.
    EXPECT_EQ(list().value(QStringLiteral("KDNR")).toInt(), customer.nr);
    EXPECT_EQ(list().value(QStringLiteral("ARTIKELNR")).toInt(), a.artikelnr);
    EXPECT_EQ(list().value(QStringLiteral("WERK")).toInt(), 2);
    EXPECT_EQ(list().value(QStringLiteral("KUNDENNAME")).toString(), "Kartonagen Nord GmbH");
    EXPECT_EQ(list().value(QStringLiteral("ME")).toString(), "Stück");
    EXPECT_EQ(list().value(QStringLiteral("ABMESSUNG")).toString(), "80 x 120 x 1"); // laenge x breite x lagen
    ASSERT_TRUE(locate(untouched));
    EXPECT_DOUBLE_EQ(list().value(QStringLiteral("LIEFERMENGE")).toDouble(), 0);
    EXPECT_DOUBLE_EQ(list().value(QStringLiteral("RESTMENGE")).toDouble(), 1000);
}

TEST_F(RahmenauftragTest, PlantChooserFiltersByTheArticlesPlantAndKeepsOtherCriteria)
{
    const build::Customer customer = build::customer(*db);
    // Three contracts: plant 1 and plant 2 of one customer, and plant 2 of another customer.
    const int plant1 = build::blanketOrder(*db, {.sonprNr = build::customerArticle(*db, {.kdnr = customer.nr}).nr});
    const int plant2 =
        build::blanketOrder(*db, {.sonprNr = build::customerArticle(*db, {.kdnr = customer.nr, .werk = 2}).nr});
    const int otherCustomer = build::blanketOrder(*db, {.sonprNr = build::customerArticle(*db, {.werk = 2}).nr});
    ASSERT_NE(open(kv::sales::blanketorders::kBlanketModule), nullptr);
    EXPECT_EQ(listedNrs(), (QList<int>{plant1, plant2, otherCustomer}));

    struct Case {
        int plant;
        QString line;
        QList<int> listed;
    };
    // Each plant number turns into a fixed search panel line, and the list then shows only
    // contracts of that plant. Plant 0 gives an empty value and lists all three again.
    const Case cases[] = {
        {2, "CTL.OBK_SearchPanel1.cbOBK_SearchPanel1_0=2", {plant2, otherCustomer}},
        {1, "CTL.OBK_SearchPanel1.cbOBK_SearchPanel1_0=1", {plant1}},
        {0, "CTL.OBK_SearchPanel1.cbOBK_SearchPanel1_0=", {plant1, plant2, otherCustomer}},
    };
    kv::TOBK_ComboBox* chooser = window()->PlantChooser();
    for (const Case& c : cases) {
        EXPECT_EQ(TRahmenauftragData::PlantCriterion(c.plant), c.line);
        chooser->setPlantNr(c.plant);
        Q_EMIT chooser->activated(chooser->currentIndex()); // as the user picks it
        EXPECT_EQ(window()->Data().Plant(), c.plant);
        EXPECT_EQ(listedNrs(), c.listed) << c.plant;
    }

    // A customer criterion stays when the plant changes.
    list().setCriterion(QStringLiteral("KDNR"), QString::number(customer.nr));
    window()->Data().SetPlant(2);
    EXPECT_EQ(listedNrs(), QList<int>{plant2});
    window()->Data().SetPlant(0);
    EXPECT_EQ(listedNrs(), (QList<int>{plant1, plant2}));
    EXPECT_TRUE(prompts.texts(kv::PromptKind::Error).isEmpty());
}

TEST_F(RahmenauftragTest, JumpsOpenTheOrdersAndTheCustomerArticleOfTheCurrentContract)
{
    ASSERT_NE(open(kv::sales::blanketorders::kBlanketModule), nullptr);
    auto windows = std::make_shared<RecordedWindows>();
    // The recording service is provided after the window is open, so only the jump calls below
    // reach it.
    kv::services::Provide<kv::services::IWindowCalls>(windows);
    // An empty list has nothing to jump to.
    EXPECT_FALSE(window()->Data().ZumAuftrag());
    EXPECT_FALSE(window()->Data().ZumSonderpreis());
    EXPECT_TRUE(windows->calls.isEmpty());

    const build::CustomerArticle a = build::customerArticle(*db);
    const int nr = build::blanketOrder(*db, {.sonprNr = a.nr});
    // A second contract means the jumps must use the located contract and its article, not just
    // any row.
    build::blanketOrder(*db);
    list().refresh();
    ASSERT_TRUE(locate(nr));
    // The orders jump opens kind 102 with an order search line for the article; the article jump
    // opens kind 13 with the article nr.
    window()->ToOrdersButton()->click();
    window()->ToArticleButton()->click();
    // With the service withdrawn before the comparison, the next click finds none and must show
    // the error text without throwing.
    kv::services::Withdraw<kv::services::IWindowCalls>();
    EXPECT_EQ(windows->calls,
              (QStringList{QStringLiteral("102 CTL.Auftrag.IB_EditSonpr_nr=%1").arg(a.nr),
                           QStringLiteral("13 %1").arg(a.nr)}));

    // Without a window service the user is told, nothing is thrown out of the button.
    window()->ToOrdersButton()->click();
    EXPECT_EQ(prompts.texts(kv::PromptKind::Error),
              QStringList{"Modul Fenster ist in dieser Version noch nicht verfügbar."});
}

TEST_F(RahmenauftragTest, PrintAsksForReport105OnTheCurrentContract)
{
    const build::CustomerArticle a = build::customerArticle(*db);
    const int nr = build::blanketOrder(*db, {.sonprNr = a.nr});
    kv::TMdiChildForm* w = open(kv::sales::blanketorders::kBlanketModule);
    ASSERT_NE(w, nullptr);
    // Without a report service, druck only informs the user that the report module is not
    // available.
    kv::services::Withdraw<kv::services::IReportCalls>();
    w->druck();
    EXPECT_EQ(prompts.texts(kv::PromptKind::Information),
              QStringList{"Modul KordaReport ist in dieser Version noch nicht verfügbar."});

    auto reports = std::make_shared<RecordedReports>();
    kv::services::Provide<kv::services::IReportCalls>(reports);
    ASSERT_TRUE(locate(nr));
    // With the recorder provided, druck asks for report 105, and Print with another id passes that
    // id, both on the located contract's NR and SONPR_NR.
    w->druck();
    window()->Data().Print(QStringLiteral("977")); // a menu item's own report
    kv::services::Withdraw<kv::services::IReportCalls>();
    EXPECT_EQ(reports->calls,
              (QStringList{QStringLiteral("105 NR=%1 SONPR_NR=%2").arg(nr).arg(a.nr),
                           QStringLiteral("977 NR=%1 SONPR_NR=%2").arg(nr).arg(a.nr)}));
}

TEST_F(RahmenauftragTest, SaveCheckListsEveryProblemAndAValidContractGetsAGeneratorKey)
{
    const build::CustomerArticle a = build::customerArticle(*db);
    ASSERT_NE(open(kv::sales::blanketorders::kBlanketModule), nullptr);
    const QString heading = QStringLiteral("Bitte überprüfen oder korrigieren Sie:\n\n");
    struct Case {
        QVariant sonpr, menge, start, end;
        QString problems;
    };
    const QDate jan(2026, 1, 1), dec(2026, 12, 31);
    // An empty row lists all four problems, each on its own line under the heading. A quantity of
    // 0 counts as missing, and an end before the start or a missing end each give one line.
    const Case cases[] = {
        {{},
         {},
         {},
         {},
         "   -Kundenartikel (Sonderpreis-Nr.) fehlt\n   -Menge fehlt\n   -Startdatum fehlt\n   -Enddatum fehlt"},
        {a.nr, 0.0, jan, dec, "   -Menge fehlt"},
        {a.nr, 100.0, dec, jan, "   -Enddatum liegt vor dem Startdatum"},
        {a.nr, 100.0, jan, {}, "   -Enddatum fehlt"},
    };
    for (const Case& c : cases) {
        list().append();
        list().setValue(QStringLiteral("SONPR_NR"), c.sonpr);
        list().setValue(QStringLiteral("MENGE"), c.menge);
        list().setValue(QStringLiteral("STARTDATUM"), c.start);
        list().setValue(QStringLiteral("ENDDATUM"), c.end);
        // A failed check throws DatasetAbort, keeps the row in edit and warns once; cancel then
        // drops the row, so the table stays empty.
        EXPECT_THROW(list().post(), kv::DatasetAbort);
        EXPECT_TRUE(list().isEditing());
        ASSERT_FALSE(prompts.texts(kv::PromptKind::Warning).isEmpty());
        EXPECT_EQ(prompts.texts(kv::PromptKind::Warning).last(), heading + c.problems);
        list().cancel();
    }
    EXPECT_EQ(kvtest::count(*db, QStringLiteral("select count(*) from t_rahmenauftrag")), 0);

    list().append();
    list().setValue(QStringLiteral("NAME"), QStringLiteral("Jahresvertrag"));
    list().setValue(QStringLiteral("SONPR_NR"), a.nr);
    list().setValue(QStringLiteral("MENGE"), 12000.0);
    list().setValue(QStringLiteral("STARTDATUM"), jan);
    list().setValue(QStringLiteral("ENDDATUM"), jan); // a one-day term is a term
    // The valid row is stored with a positive NR and read back with the joined KDNR. RESTMENGE
    // equals MENGE because nothing has been delivered.
    list().post();
    const int nr = list().value(QStringLiteral("NR")).toInt();
    EXPECT_GT(nr, 0);
    EXPECT_EQ(list().value(QStringLiteral("KDNR")).toInt(), a.kdnr); // read again with the joined columns
    EXPECT_DOUBLE_EQ(list().value(QStringLiteral("RESTMENGE")).toDouble(), 12000);
    EXPECT_EQ(kvtest::scalarText(*db, QStringLiteral("select name from t_rahmenauftrag where nr = ?"), {nr}),
              "Jahresvertrag");
}

TEST_F(RahmenauftragTest, CustomerArticleOfANewContractIsChosenFromTheShownArticles)
{
    const build::CustomerArticle a = build::customerArticle(*db);
    const build::CustomerArticle hidden = build::customerArticle(*db, {.kdnr = a.kdnr});
    // The second article of the same customer is hidden with anzeige 0, so the lookup must not
    // offer it.
    kvtest::exec(*db, QStringLiteral("update t_sonderpreise set anzeige = 0 where nr = ?"), {hidden.nr});
    ASSERT_NE(open(kv::sales::blanketorders::kBlanketModule), nullptr);
    kv::TOBK_Grid* grid = window()->Grid();
    // sonpr_nr is one of the grid's edit links, the column this test fills through the lookup.
    EXPECT_TRUE(grid->EditLinks.contains(QStringLiteral("sonpr_nr")));
    list().append();
    // The grid's current cell is put on SONPR_NR of the appended row, and LookupCall is passed
    // that grid.
    grid->setCurrentIndex(
        grid->model()->index(list().currentRow(), grid->datasetModel()->columnOfField(QStringLiteral("SONPR_NR"))));
    QList<int> offered;
    // The callback collects every NR the lookup offers, locates a and clicks OK; the dialog's
    // result becomes the prompt's answer.
    prompts.Dialog([&](QDialog& d) {
        auto& f = dynamic_cast<kv::TLookUpForm1&>(d);
        EXPECT_TRUE(f.storeChangedBox()->isVisibleTo(&f)); // "Anz. indiv."
        for (int row = 0; f.query().setCurrentRow(row); ++row)
            offered << f.query().value(QStringLiteral("NR")).toInt();
        EXPECT_TRUE(f.query().locate({QStringLiteral("NR")}, {a.nr}));
        f.okButton()->click();
        return d.result();
    });
    EXPECT_TRUE(kv::LookupCall(list(), grid));
    EXPECT_TRUE(offered.contains(a.nr));
    EXPECT_FALSE(offered.contains(hidden.nr));
    EXPECT_EQ(list().value(QStringLiteral("SONPR_NR")).toInt(), a.nr);
    list().cancel();
}

TEST_F(RahmenauftragTest, HintNamesTheRunningContractWithItsQuantities)
{
    const build::CustomerArticle a = build::customerArticle(*db);
    const build::CustomerArticle none = build::customerArticle(*db, {.kdnr = a.kdnr});
    build::blanketOrder(*db,
                        {.sonprNr = a.nr,
                         .name = QStringLiteral("Jahresabruf"),
                         .menge = 1250000,
                         .startdatum = {2026, 3, 1},
                         .enddatum = {2026, 8, 31},
                         .vertragsdatum = {2026, 2, 14}});
    // Delivered 251500 inside the term; the 99 fall before it. Remaining is 1250000 - 251500 =
    // 998500, printed with thousand dots and CRLF line breaks.
    deliver(a, 251500, {2026, 3, 2});
    deliver(a, 99, {2026, 2, 28}); // before the term: not counted

    const QString expected = QStringLiteral("A C H T U N G:\r\nRahmenauftrag:\tJahresabruf vom 14.02.26"
                                            "\r\nLaufzeit:\t01.03.26 - 31.08.26"
                                            "\r\nMenge:\t\t1.250.000"
                                            "\r\nGeliefert:\t 251.500"
                                            "\r\nRestmenge:\t 998.500");
    struct Case {
        int sonpr;
        QDate today;
        bool hint;
    };
    // The hint appears from the start day to the end day inclusive, and only for an article that
    // has a contract.
    const Case cases[] = {
        {a.nr, {2026, 2, 28}, false},   // not yet running
        {a.nr, {2026, 3, 1}, true},     // first day
        {a.nr, {2026, 8, 31}, true},    // last day
        {a.nr, {2026, 9, 1}, false},    // ended
        {none.nr, {2026, 5, 5}, false}, // no contract for this article
    };
    // One transaction serves every call and is committed at the end.
    kv::fb::Transaction tx(*db);
    for (const Case& c : cases)
        EXPECT_EQ(TRahmenauftragData::BlanketOrderHint(tx, c.sonpr, c.today), c.hint ? expected : QString())
            << c.today.toString(Qt::ISODate).toStdString();

    // ShowBlanketOrderHint returns whether a hint exists and shows it as information only then.
    EXPECT_FALSE(TRahmenauftragData::ShowBlanketOrderHint(tx, none.nr, {2026, 5, 5}));
    EXPECT_TRUE(prompts.texts().isEmpty());
    EXPECT_TRUE(TRahmenauftragData::ShowBlanketOrderHint(tx, a.nr, {2026, 5, 5}));
    EXPECT_EQ(prompts.texts(kv::PromptKind::Information), QStringList{expected});
    tx.commit();
}

TEST_F(RahmenauftragTest, OpensFromItsModuleNumberAndItsKind)
{
    const int nr = build::blanketOrder(*db);
    build::blanketOrder(*db);
    kv::TMdiChildForm* w = open(kv::sales::blanketorders::kBlanketModule);
    ASSERT_NE(window(), nullptr);
    // Tag holds the module number. show() with a contract nr reuses the open window and positions
    // its list, so the window count stays 1.
    EXPECT_EQ(w->Tag, kv::sales::blanketorders::kBlanketModule);
    EXPECT_TRUE(host->calls.contains("usage 0 14 TRahmenauftrag"));
    EXPECT_EQ(show(kv::sales::blanketorders::kBlanketModule, QString::number(nr)), w);
    EXPECT_EQ(list().value(QStringLiteral("NR")).toInt(), nr);
    EXPECT_EQ(windowCount(), 1);
}

TEST_F(RahmenauftragTest, KindsFilterOnTheCustomerArticleOrTheArticleGroup)
{
    const build::CustomerArticle a = build::customerArticle(*db);
    const build::CustomerArticle sameGroup = build::customerArticle(*db, {.artikelnr = a.artikelnr});
    const int ofA = build::blanketOrder(*db, {.sonprNr = a.nr});
    const int ofSameGroup = build::blanketOrder(*db, {.sonprNr = sameGroup.nr});
    const int other = build::blanketOrder(*db);
    ASSERT_NE(open(kv::sales::blanketorders::kBlanketModule), nullptr);
    EXPECT_EQ(listedNrs(), (QList<int>{ofA, ofSameGroup, other}));

    struct Case {
        int kind;
        QString key;
        QList<int> listed;
    };
    // Kind 106 filters on the customer article, given as a plain number or as a search panel line.
    // Kind 107 filters on the article number that a and sameGroup share.
    const Case cases[] = {
        {106, QString::number(a.nr), {ofA}},
        {107, QString::number(a.artikelnr), {ofA, ofSameGroup}},
        {106, QStringLiteral("CTL.OBK_SearchPanel1.sonpr_nr=%1").arg(sameGroup.nr), {ofSameGroup}},
    };
    for (const Case& c : cases) {
        EXPECT_NE(show(c.kind, c.key), nullptr);
        EXPECT_EQ(listedNrs(), c.listed) << c.kind << " " << c.key.toStdString();
    }
    // Criteria from outside are bound values: text that is no number is refused and the list
    // shows every contract again instead of keeping the refused criterion.
    show(106, QStringLiteral("1 or 1=1"));
    EXPECT_EQ(prompts.texts(kv::PromptKind::Error), QStringList{"Ungültiger Suchbegriff: 1 or 1=1"});
    // The refused criterion leaves the list browsing with all three contracts in the same single
    // window.
    EXPECT_EQ(list().state(), kv::DatasetState::Browse);
    EXPECT_EQ(listedNrs(), (QList<int>{ofA, ofSameGroup, other}));
    EXPECT_EQ(windowCount(), 1);
}

} // namespace

namespace {

// The window on the demo company with two contracts, one partly delivered; with
// KV_SCREENSHOT_DIR set the picture is saved there (docs/rahmenauftrag.png).
TEST_F(RahmenauftragTest, ScreenshotOnTheDemoCompany)
{
    const int sonprNr = kvtest::scalar(*db, QStringLiteral("select min(nr) from t_sonderpreise")).toInt();
    // The demo company's lowest customer article and its customer are wrapped by hand so deliver()
    // can book against them.
    const build::CustomerArticle demo{
        sonprNr,
        kvtest::scalar(*db, QStringLiteral("select kdnr from t_sonderpreise where nr = ?"), {sonprNr}).toInt()};
    build::blanketOrder(*db, {.sonprNr = sonprNr, .name = QStringLiteral("Jahresabruf 2026"), .menge = 120000});
    build::blanketOrder(*db,
                        {.sonprNr = sonprNr,
                         .name = QStringLiteral("Anschlussvertrag"),
                         .menge = 60000,
                         .startdatum = {2027, 1, 1},
                         .enddatum = {2027, 12, 31},
                         .vertragsdatum = {2026, 11, 20}});
    deliver(demo, 18000, {2026, 3, 2});
    kv::TMdiChildForm* w = open(kv::sales::blanketorders::kBlanketModule);
    ASSERT_NE(w, nullptr);
    host->main.resize(1280, 640);
    host->main.show();
    // Pending events are processed so the shown window is laid out before the list is read and
    // grabbed.
    QApplication::processEvents();
    EXPECT_EQ(listedNrs().size(), 2);
    // The first contract is taken to be the 120000 one built first.
    list().first();
    // The demo company's own deliveries of the article count as well.
    EXPECT_GE(list().value(QStringLiteral("LIEFERMENGE")).toDouble(), 18000);
    // RESTMENGE must be 120000 minus whatever LIEFERMENGE the list shows, since the demo company's
    // own deliveries are not known in advance.
    EXPECT_DOUBLE_EQ(list().value(QStringLiteral("RESTMENGE")).toDouble(),
                     120000 - list().value(QStringLiteral("LIEFERMENGE")).toDouble());
    if (const QByteArray dir = qgetenv("KV_SCREENSHOT_DIR"); !dir.isEmpty())
        ASSERT_TRUE(host->main.grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/rahmenauftrag.png")));
}

} // namespace
