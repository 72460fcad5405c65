// The price update and undo dialogs as the program opens them: module 5010 and the price
// calculation service on the demo company, the buttons wired to the rules, and the pictures of
// the documentation (written when KV_SCREENSHOT_DIR is set).
#include "data/services/ModuleServices.h"
#include "data/services/ServiceRegistry.h"
#include "platform/dataset/Connection.h"
#include "platform/dataset/TOBK_Query.h"
#include "platform/dbwidgets/TOBK_Grid.h"
#include "platform/firebird/Statement.h"
#include "platform/firebird/Transaction.h"
#include "sales/priceupdate/PreisKalk.h"
#include "sales/priceupdate/PreisKalkData.h"
#include "sales/priceupdate/PreisKalkRueckData.h"
#include "sales/priceupdate/PriceCalculation.h"
#include "support/Statements.h"
#include "support/TempDir.h"
#include "support/WindowFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QToolButton>

namespace kvtest {
namespace {

using kv::sales::priceupdate::TPreisKalk;
using kv::sales::priceupdate::TPreisKalkRueck;

// The counts asserted in the run and lookup tests depend on the demo data for this customer: 2
// listed articles, and 5 scales that reach past the first day.
constexpr int kDemoCustomer = 100001; // two articles with five scales

// Writes a picture only when KV_SCREENSHOT_DIR is set and non-empty. Otherwise it does nothing, so
// normal test runs write no files. An ASSERT inside this void helper ends the helper and records
// the failure.
void screenshot(QWidget& w, const char* file)
{
    // The path is the directory, a '/' and the file name. For example, "/tmp/shots" and
    // "preisaktualisierung.png" give "/tmp/shots/preisaktualisierung.png".
    if (const QByteArray dir = qgetenv("KV_SCREENSHOT_DIR"); !dir.isEmpty()) {
        ASSERT_TRUE(w.grab().save(QString::fromLocal8Bit(dir) + u'/' + QString::fromLatin1(file)));
    }
}

class PreisKalkWindowTest : public WindowFixture {
protected:
    // Resolves the price calculation service through the registry on every call. A null result is
    // recorded as a test failure.
    kv::services::IPriceCalculation& prices() const
    {
        auto* p = kv::services::Find<kv::services::IPriceCalculation>().get();
        EXPECT_NE(p, nullptr);
        return *p;
    }

    // The price update of the demo customer from `first`, through the dialog's buttons.
    void runUpdate(TPreisKalk& w, const QDate& first)
    {
        // The period covers one year from the first day. For example, 2026-07-01 runs to
        // 2027-07-01.
        w.FirstDayEdit()->setDate(first);
        w.LastDayEdit()->setDate(first.addYears(1));
        // 4.5 percent is the raise the run test checks: 1250.00 becomes 1306.25.
        w.PercentEdit()->setValue(4.5);
        w.CommentEdit()->setText(QStringLiteral("Papierpreise"));
        w.AllButton()->click();
        // The Yes must be queued before the click, because the run's confirmation is asked inside
        // the click.
        prompts.Yes();
        w.RunButton()->click();
    }
};

TEST_F(PreisKalkWindowTest, Module5010OpensThePriceUpdateWithoutACustomer)
{
    // Registers the policy entry under module number 5010, which OpenModule is given next.
    host->AddPolicy(QStringLiteral("002.050."), QStringLiteral("VK: Preisaktualisierung"), 5010);
    QString title, customer;
    // The hook replaces the modal run of the dialog. It captures the title and the customer field,
    // then returns Rejected so nothing is executed.
    prompts.Dialog([&](QDialog& d) {
        auto* w = qobject_cast<TPreisKalk*>(&d);
        EXPECT_NE(w, nullptr);
        title = d.windowTitle();
        customer = w ? w->CustomerEdit()->text() : QStringLiteral("?");
        return int(QDialog::Rejected);
    });
    modules->OpenModule(5010);
    // Nothing queued is left over, so the dialog hook was actually used.
    EXPECT_EQ(prompts.pendingAnswers(), 0);
    EXPECT_EQ(title, QStringLiteral("Preisaktualisierung"));
    // When the dialog is opened from the module, no customer is preselected.
    EXPECT_EQ(customer, QString());
}

TEST_F(PreisKalkWindowTest, ButtonsMarkCountAndRunOnTheDemoCustomer)
{
    // A null config means this dialog neither reads nor stores its inputs.
    TPreisKalk w(*connection, kDemoCustomer, false, nullptr, &host->main);
    w.show();
    // Lets the events queued by show() run before the grid and its data are inspected.
    QApplication::processEvents();
    EXPECT_EQ(w.CustomerEdit()->text(), QStringLiteral("100001"));
    EXPECT_EQ(w.Data().ListedCount(), 2);
    // The header is looked up by the field's index in the articles dataset, so the grid's columns
    // follow the dataset's field order.
    EXPECT_EQ(w.Grid()
                  ->model()
                  ->headerData(w.Data().Articles().fieldByName(QStringLiteral("LDATUM")).index(), Qt::Horizontal)
                  .toString(),
              QStringLiteral("Letzte Preisakt."));

    // The left border toggles a row's mark, "?" tells the count.
    emit w.Grid()->verticalHeader()->sectionClicked(1);
    // Rows are zero-based, so this is the second of the two articles.
    EXPECT_TRUE(w.Data().IsRowMarked(1));
    EXPECT_EQ(w.Grid()->cellBackground(1, 0), w.Grid()->markColor);
    w.CountButton()->click();
    // The count prompt reports marked of listed rows: here 1 of 2.
    EXPECT_EQ(prompts.texts().last(), QStringLiteral("1 von 2 Artikeln ausgewählt."));
    screenshot(w, "preisaktualisierung.png");
    w.NoneButton()->click();
    EXPECT_EQ(w.Data().MarkedCount(), 0);

    const QDate first(2026, 7, 1);
    // Counting before and after isolates the rows this run adds from those the demo company
    // already has.
    const qint64 scalesBefore = count(*db,
                                      QStringLiteral("select count(*) from t_sonder_preise sop join t_sonderpreise sp"
                                                     " on sp.nr=sop.id where sp.kdnr=?"),
                                      {kDemoCustomer});
    const qint64 archivedBefore = count(*db, QStringLiteral("select count(*) from t_preisakt"));
    // With "Nur Preise" the run writes no archive rows, as the check on t_preisakt below confirms.
    w.ActionButton(2)->setChecked(true); // "Nur Preise"
    runUpdate(w, first);
    // Five scales reach past the first day: each is ended and succeeded.
    EXPECT_EQ(prompts.texts().last(), QStringLiteral("10 Preis-Aktionen erfolgreich durchgeführt."));
    // Ten actions yield only five new rows. Each old scale keeps its row when it is ended, and
    // each successor is a new row.
    EXPECT_EQ(count(*db,
                    QStringLiteral("select count(*) from t_sonder_preise sop join t_sonderpreise sp"
                                   " on sp.nr=sop.id where sp.kdnr=?"),
                    {kDemoCustomer}),
              scalesBefore + 5);
    // 1250.00 × 1.045 = 1306.25, stored for quantity 0 of scale key 1, starting on the first day.
    EXPECT_EQ(scalarText(*db,
                         QStringLiteral("select preis from t_sonder_preise where id=1 and menge=0"
                                        " and gueltig_von='01.07.2026'")),
              QStringLiteral("1306.25")); // 1250.00 + 4.5 %
    EXPECT_EQ(count(*db, QStringLiteral("select count(*) from t_preisakt")), archivedBefore);
    // A finished run leaves no row marked.
    EXPECT_EQ(w.Data().MarkedCount(), 0);
}

TEST_F(PreisKalkWindowTest, TheLookupAndTheTypedNumberChangeTheCustomer)
{
    TPreisKalk w(*connection, kDemoCustomer, false, nullptr, &host->main);
    // A row is marked first so the test can show that changing the customer drops the mark.
    emit w.Grid()->verticalHeader()->sectionClicked(0);
    ASSERT_EQ(w.Data().MarkedCount(), 1);

    QString weser;
    // Each choice is a pair of customer number and display text. The entry is found by number, not
    // by text.
    for (const auto& [nr, text] : w.Data().CustomerChoices())
        if (nr == 100002)
            weser = text;
    // The display text starts with the number, two spaces and the name. On failure the message
    // prints the whole text.
    ASSERT_TRUE(weser.startsWith(QStringLiteral("100002  Maschinenbau Weser AG, "))) << weser.toStdString();
    // Queues the text that the lookup's pick prompt will return.
    prompts.Pick(weser);
    w.LookupButton()->click();
    EXPECT_EQ(w.CustomerEdit()->text(), QStringLiteral("100002"));
    EXPECT_EQ(w.Data().Customer(), 100002);
    EXPECT_EQ(w.Data().MarkedCount(), 0); // marks belong to the customer shown
    // The listed count equals the customer's rows in t_sonderpreise.
    EXPECT_EQ(w.Data().ListedCount(),
              count(*db, QStringLiteral("select count(*) from t_sonderpreise where kdnr=?"), {100002}));

    w.CustomerEdit()->setText(QStringLiteral("100001"));
    // The reload is bound to editingFinished, which no focus change raises here, so the signal is
    // emitted by hand.
    emit w.CustomerEdit()->editingFinished();
    EXPECT_EQ(w.Data().Customer(), 100001);
    EXPECT_EQ(w.Data().ListedCount(), 2);
}

TEST_F(PreisKalkWindowTest, ClosingKeepsTheInputsForTheNextOpening)
{
    TempDir tmp;
    // Both dialogs share this one config object, so the second one reads what the first stored.
    auto config = std::make_shared<kv::TConfig>(tmp.file(QStringLiteral("Kordavent.cfg")));
    {
        // The inner scope destroys the first dialog before the second is built.
        TPreisKalk w(*connection, kDemoCustomer, false, config, &host->main);
        w.move(123, 77);
        w.FirstDayEdit()->setDate(QDate(2026, 10, 1));
        w.LastDayEdit()->setDate(QDate(2027, 9, 30));
        w.PercentEdit()->setValue(-1.25);
        // The embedded quotes check that the stored comment comes back unchanged.
        w.CommentEdit()->setText(QStringLiteral("Herbst \"Aktion\""));
        // The ordering is chosen by its item data "NAME", not by a fixed index.
        w.CustomerOrderingBox()->setCurrentIndex(w.CustomerOrderingBox()->findData(QStringLiteral("NAME")));
        w.CloseButton()->click();
    }
    TPreisKalk again(*connection, kDemoCustomer, false, config, &host->main);
    EXPECT_EQ(again.pos(), QPoint(123, 77));
    EXPECT_EQ(again.FirstDayEdit()->date(), QDate(2026, 10, 1));
    EXPECT_EQ(again.LastDayEdit()->date(), QDate(2027, 9, 30));
    EXPECT_DOUBLE_EQ(again.PercentEdit()->value(), -1.25);
    EXPECT_EQ(again.CommentEdit()->text(), QStringLiteral("Herbst \"Aktion\""));
    EXPECT_EQ(again.CustomerOrderingBox()->currentData().toString(), QStringLiteral("NAME"));
    // The choice lists the customers in the order of their names now.
    QHash<int, int> byName;
    {
        // Builds each customer's rank in name order, with the number breaking ties between equal
        // names.
        kv::fb::Transaction tx(*db);
        kv::fb::Cursor c(tx, QStringLiteral("select nr from t_kunden order by name, nr"));
        // byName.size() is evaluated before the insert, so the ranks run 0, 1, 2 and so on.
        while (c.next())
            byName.insert(int(c.asInt64(QStringLiteral("NR"))), int(byName.size()));
    }
    const auto choices = again.Data().CustomerChoices();
    // At least two choices are needed for the pairwise order check to prove anything.
    ASSERT_GT(choices.size(), 1);
    // Each adjacent pair must have a strictly rising rank.
    for (qsizetype i = 1; i < choices.size(); ++i)
        EXPECT_LT(byName.value(choices[i - 1].first), byName.value(choices[i].first))
            << choices[i - 1].second.toStdString() << " / " << choices[i].second.toStdString();
    // The percent is stored as the text "-1.25" under section "Preisaktualisierung", key
    // "Prozent".
    EXPECT_EQ(config->ReadUserIni(QStringLiteral("Preisaktualisierung"), QStringLiteral("Prozent")),
              QStringLiteral("-1.25"));
}

TEST_F(PreisKalkWindowTest, UndoNeedsItsRightWhoeverAsks)
{
    constexpr int kNeverUpdated = 100002;
    // Without the policy, the service shows only the no-right error and opens no dialog.
    prices().DoPreiskalkRueck(kNeverUpdated);
    EXPECT_EQ(prompts.texts(kv::PromptKind::Error),
              QStringList{kv::sales::priceupdate::PriceCalculation::NoUndoRightText()});
    EXPECT_EQ(prompts.pendingAnswers(), 0);

    // Once the same policy is granted, the same call opens the undo dialog.
    host->AddPolicy(QStringLiteral("002.050."), QStringLiteral("VK: Preisaktualisierung"), 5010);
    QString title;
    prompts.Dialog([&](QDialog& d) {
        auto* w = qobject_cast<TPreisKalkRueck*>(&d);
        EXPECT_NE(w, nullptr);
        title = w ? w->TitleLabel()->text() : QString();
        // isVisibleTo works before the dialog is shown. For a customer without an update, neither
        // the run button nor the archive table is offered.
        EXPECT_FALSE(w && w->RunButton()->isVisibleTo(w));
        EXPECT_FALSE(w && w->ArchiveTable()->isVisibleTo(w));
        return int(QDialog::Rejected);
    });
    prices().DoPreiskalkRueck(kNeverUpdated);
    EXPECT_EQ(title,
              QStringLiteral("Keine Preisaktualisierung für den Kunden 100002 Maschinenbau Weser AG vereinbart !"));
}

TEST_F(PreisKalkWindowTest, UndoDialogShowsRunsAndAsksOnClose)
{
    // The update starts five days before today, and the undo title shows that date as dd.MM.yyyy.
    const QDate first = QDate::currentDate().addDays(-5);
    {
        TPreisKalk w(*connection, kDemoCustomer, false, nullptr, &host->main);
        // The scope ends the update dialog before the undo dialog reads the results.
        runUpdate(w, first);
    }
    const qint64 created = count(*db,
                                 QStringLiteral("select count(*) from t_sonder_preise sop join t_sonderpreise sp"
                                                " on sp.nr=sop.id where sp.kdnr=? and sop.gueltig_von=?"),
                                 {kDemoCustomer, QDateTime(first, QTime(0, 0))});

    // The undo dialog takes the plain database connection, not the dataset connection.
    TPreisKalkRueck w(*db, kDemoCustomer, &host->main);
    w.show();
    QApplication::processEvents();
    EXPECT_TRUE(w.TitleLabel()->text().startsWith(
        QStringLiteral("Die Preisaktualisierung vom %1 für den Kunden 100001 ").arg(first.toString("dd.MM.yyyy"))));
    // Two archive rows: the demo's own entry and the one from this run.
    EXPECT_EQ(w.ArchiveTable()->rowCount(), 2);
    // Each created price replaced one old scale, so both tables list the same count.
    EXPECT_EQ(w.CreatedTable()->rowCount(), created);
    EXPECT_EQ(w.ReplacedTable()->rowCount(), created);
    // Nine fixed column widths for the replaced-prices table.
    const QList<int> widths{45, 42, 43, 45, 40, 52, 185, 58, 58};
    ASSERT_EQ(w.ReplacedTable()->columnCount(), widths.size());
    for (int i = 0; i < widths.size(); ++i)
        EXPECT_EQ(w.ReplacedTable()->columnWidth(i), widths[i]) << i;
    EXPECT_EQ(w.ReplacedTable()->horizontalHeaderItem(5)->text(), QStringLiteral("ohne Rab."));
    screenshot(w, "preisaktualisierung-zuruecknehmen.png");

    w.RunButton()->click();
    // After a run its button is disabled, so the same undo cannot be started twice.
    EXPECT_FALSE(w.RunButton()->isEnabled());
    prompts.Cancel();
    w.CloseButton()->click();
    // Cancel on the close question keeps the dialog open.
    EXPECT_TRUE(w.isVisible()); // cancel keeps the dialog
    prompts.Yes();
    w.CloseButton()->click();
    EXPECT_FALSE(w.isVisible());
    // Closing with Yes leaves none of this run's archive rows or successor prices.
    EXPECT_EQ(
        count(*db, QStringLiteral("select count(*) from t_preisakt where datum=?"), {QDateTime(first, QTime(0, 0))}),
        0);
    EXPECT_EQ(count(*db, QStringLiteral("select count(*) from t_preisakt")), 1); // the demo's own entry stays
    EXPECT_EQ(count(*db,
                    QStringLiteral("select count(*) from t_sonder_preise sop join t_sonderpreise sp"
                                   " on sp.nr=sop.id where sp.kdnr=? and sop.gueltig_von=?"),
                    {kDemoCustomer, QDateTime(first, QTime(0, 0))}),
              0);
}

} // namespace
} // namespace kvtest
