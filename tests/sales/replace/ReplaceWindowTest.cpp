// The dialog as the windows open it through the service: the orders window's command, the
// customer window's and the article window's commands, the masked authorisation text that enables "Ok", and the lists
// and values kept for the window.
#include "data/rights/PasswordStore.h"
#include "platform/dataset/Connection.h"
#include "platform/dataset/TOBK_Query.h"
#include "platform/firebird/Transaction.h"
#include "sales/articles/Sonderpreise.h"
#include "sales/articles/SonderpreiseData.h"
#include "sales/customers/Kunden.h"
#include "sales/customers/KundenData.h"
#include "sales/orders/Auftrag.h"
#include "sales/orders/AuftragData.h"
#include "sales/replace/Replace.h"
#include "support/Statements.h"
#include "support/WindowFixture.h"

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

using kv::sales::replace::List;
using kv::sales::replace::TReplace;
using kv::sales::replace::TReplaceData;

namespace {

// The authorisation text stored for this suite; the dialog compares what is typed in its masked
// field against it.
const QString kText = QStringLiteral("Tor 7 auf");

class ReplaceWindowTest : public kvtest::WindowFixture {
protected:
    // Stores the text after the window fixture has set up its database, and commits it so the
    // dialog can read it.
    void SetUp() override
    {
        WindowFixture::SetUp();
        kv::fb::Transaction tx(*db);
        kv::rights::SetReplacePricesText(tx, kText);
        tx.commit();
    }
    // Group box titles in findChildren order, used to check the two list boxes each variant shows.
    static QStringList boxTitles(QDialog& d)
    {
        QStringList titles;
        for (QGroupBox* b : d.findChildren<QGroupBox*>())
            titles << b->title();
        return titles;
    }
};

// The orders variant on the orders window: module 10 with its right, and the 001.100. policy that
// enables the command.
TEST_F(ReplaceWindowTest, OrdersWindowRunsItOnEveryListedOrder)
{
    grant(10, QStringLiteral("VK: Auftrag"));
    host->AddPolicy(QStringLiteral("001.100."), QStringLiteral("Suchen und Ersetzen"), 0);
    open(10);
    auto* window = qobject_cast<kv::sales::orders::TAuftrag*>(active());
    ASSERT_NE(window, nullptr);
    QAction* command = window->Action(QStringLiteral("Suchen und Ersetzen"));
    ASSERT_NE(command, nullptr);
    ASSERT_TRUE(command->isEnabled());
    // More than one listed order is required, so the counts in the confirmation and in the updated
    // rows can tell all orders apart from just the current one.
    const QList<int> listed = TReplaceData::ListedRows(window->Data().Orders());
    ASSERT_GT(listed.size(), 1);

    // The handler stands in for the modal dialog: it drives the dialog and returns its result as
    // exec would.
    prompts.Dialog([&](QDialog& d) {
        auto* dialog = qobject_cast<TReplace*>(&d);
        EXPECT_NE(dialog, nullptr);
        if (!dialog)
            return int(QDialog::Rejected);
        EXPECT_EQ(d.windowTitle(), "Auftrags-Aktualisierung");
        EXPECT_EQ(boxTitles(d), (QStringList{"Auftrags-Daten", "Auftrags-Positionen"}));
        // Computed columns of the window's query are not offered.
        EXPECT_EQ(dialog->Data().IndexOf(List::Main, "I_LIEFERSCHEIN"), -1);
        EXPECT_EQ(dialog->Data().IndexOf(List::Detail, "GESAMTPREIS"), -1);
        EXPECT_EQ(dialog->LegitimationEdit()->echoMode(), QLineEdit::Password);
        EXPECT_FALSE(dialog->OkButton()->isEnabled());

        // Selecting a column shows "NAME3 = " and fills the value with the column's own name,
        // which would set the column to itself. The test replaces it with a text literal and ticks
        // the item.
        const int name3 = dialog->Data().IndexOf(List::Main, "NAME3");
        dialog->MainList()->setCurrentRow(name3);
        EXPECT_EQ(dialog->ColumnLabel()->text(), "NAME3 = ");
        EXPECT_EQ(dialog->ValueEdit()->text(), "NAME3");
        dialog->ValueEdit()->clear();
        QTest::keyClicks(dialog->ValueEdit(), "'Neu'");
        dialog->MainList()->item(name3)->setCheckState(Qt::Checked);
        EXPECT_EQ(dialog->Data().ItemText(List::Main, name3), "NAME3 = 'Neu'");

        // Ok follows the typed text exactly. A prefix, the full text plus one more character, and
        // the text corrected by Backspace are each checked.
        QTest::keyClicks(dialog->LegitimationEdit(), "Tor 7");
        EXPECT_FALSE(dialog->OkButton()->isEnabled());
        QTest::keyClicks(dialog->LegitimationEdit(), " auf");
        EXPECT_TRUE(dialog->OkButton()->isEnabled());
        QTest::keyClicks(dialog->LegitimationEdit(), "!");
        EXPECT_FALSE(dialog->OkButton()->isEnabled());
        QTest::keyClick(dialog->LegitimationEdit(), Qt::Key_Backspace);
        EXPECT_TRUE(dialog->OkButton()->isEnabled());
        dialog->OkButton()->click();
        return d.result();
    });
    // Answers the confirmation that is asked after Ok.
    prompts.Yes();
    command->trigger();
    // Exactly one confirmation is asked, and it names the number of listed orders.
    EXPECT_EQ(prompts.texts(kv::PromptKind::Confirmation),
              QStringList{QStringLiteral("Wollen Sie den Datenaktualisierung an den %1 Aufträgen wirklich vornehmen?")
                              .arg(listed.size())});
    EXPECT_EQ(kvtest::count(*db, "select count(*) from t_auftrag where name3='Neu'"), listed.size());

    // Built once per window: the second call shows the same lists and values, locked again.
    prompts.Dialog([&](QDialog& d) {
        auto* dialog = qobject_cast<TReplace*>(&d);
        EXPECT_NE(dialog, nullptr);
        if (dialog) {
            const int name3 = dialog->Data().IndexOf(List::Main, "NAME3");
            // The typed NAME3 value is kept from the first run, while the authorisation field is
            // empty again and Ok is disabled, so each run needs the text anew.
            EXPECT_EQ(dialog->Data().Items(List::Main)[name3].value, "'Neu'");
            EXPECT_TRUE(dialog->LegitimationEdit()->text().isEmpty());
            EXPECT_FALSE(dialog->OkButton()->isEnabled());
        }
        return int(QDialog::Rejected);
    });
    command->trigger();
    // The rejected dialog asks nothing further, so no scripted answer is left over.
    EXPECT_EQ(prompts.pendingAnswers(), 0);
}

// Without the 001.100. policy, the command exists but stays disabled.
TEST_F(ReplaceWindowTest, OrdersCommandNeedsItsRight)
{
    grant(10, QStringLiteral("VK: Auftrag"));
    open(10);
    auto* window = qobject_cast<kv::sales::orders::TAuftrag*>(active());
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->Action(QStringLiteral("Suchen und Ersetzen"))->isEnabled());
}

// The customer variant, with customers in the main list and ship-to addresses in the detail list,
// opened through the customer window's command with the 002.100. policy.
TEST_F(ReplaceWindowTest, CustomerWindowOpensItThroughTheService)
{
    grant(kv::sales::customers::kCustomerModule, QStringLiteral("Kunden"));
    host->AddPolicy(QStringLiteral("002.100."), QStringLiteral("Suchen und Ersetzen"), 0);
    // Sets fibu=1 on every customer, so the count below can join all of them by that flag.
    kvtest::exec(*db, QStringLiteral("update t_kunden set fibu=1"));
    open(kv::sales::customers::kCustomerModule);
    auto* window = qobject_cast<kv::sales::customers::TKunden*>(active());
    ASSERT_NE(window, nullptr);
    QAction* command = window->Command(QStringLiteral("Suchen und Ersetzen"));
    ASSERT_NE(command, nullptr);
    ASSERT_TRUE(command->isEnabled());
    // Every listed customer (the list has no marks), and the ship-to addresses valid today of each.
    const int listed = window->Data().Customers().rowCount();
    ASSERT_GT(listed, 1);

    prompts.Dialog([&](QDialog& d) {
        auto* dialog = qobject_cast<TReplace*>(&d);
        EXPECT_NE(dialog, nullptr);
        if (!dialog)
            return int(QDialog::Rejected);
        EXPECT_EQ(d.windowTitle(), "Kunden-Aktualisierung");
        EXPECT_EQ(boxTitles(d), (QStringList{"Kunden-Daten", "Versandadressen"}));
        // LAGERORT is ticked in the detail list only, so only ship-to addresses change.
        const int lagerort = dialog->Data().IndexOf(List::Detail, "LAGERORT");
        dialog->DetailList()->setCurrentRow(lagerort);
        dialog->ValueEdit()->clear();
        QTest::keyClicks(dialog->ValueEdit(), "'Rampe 2'");
        dialog->DetailList()->item(lagerort)->setCheckState(Qt::Checked);
        QTest::keyClicks(dialog->LegitimationEdit(), kText);
        dialog->OkButton()->click();
        return d.result();
    });
    prompts.Yes();
    command->trigger();
    EXPECT_EQ(prompts.texts(kv::PromptKind::Confirmation),
              QStringList{QStringLiteral("Wollen Sie den Datenaktualisierung an den %1 Kunden wirklich vornehmen?")
                              .arg(listed)});
    // Counts ship-to addresses valid on the database's current date, using Firebird's 'Today'
    // literal; exactly these must carry the new value.
    const qint64 valid = kvtest::count(*db,
                                       "select count(*) from t_versandadressen v join t_kunden k on k.nr=v.kdnr "
                                       "where k.fibu=1 and 'Today' between v.gueltig_von and v.gueltig_bis");
    EXPECT_EQ(kvtest::count(*db, "select count(*) from t_versandadressen where lagerort='Rampe 2'"), valid);
    // The closing information names both counts.
    EXPECT_EQ(prompts.texts(kv::PromptKind::Information),
              QStringList{QStringLiteral("Aktion durchgeführt für %1 Kunden und %2 Versandadressen.").arg(listed).arg(valid)});
}

// The price variant on the article window. Its command sits in the main window's tool bar, so the
// lookup searches there as well.
TEST_F(ReplaceWindowTest, ArticleWindowOpensItOnThePricesTab)
{
    namespace articles = kv::sales::articles;
    grant(articles::kArtikelModule, QStringLiteral("VK: Artikel"));
    const auto command = [this]() -> QAction* {
        // The window's tool bar sits in the main window.
        for (QAction* a : active()->findChildren<QAction*>() + host->main.findChildren<QAction*>())
            if (a->text() == QLatin1String("Suchen und Ersetzen"))
                return a;
        return nullptr;
    };
    // First opened without the 003.100. policy: the command is present but disabled. The window is
    // then closed and opened again after the policy is added.
    ASSERT_NE(open(articles::kArtikelModule), nullptr);
    ASSERT_NE(command(), nullptr);
    EXPECT_FALSE(command()->isEnabled()) << "without 003.100.";
    ASSERT_TRUE(closeActive());

    host->AddPolicy(QStringLiteral("003.100."), QStringLiteral("Suchen und Ersetzen"), 0);
    ASSERT_NE(open(articles::kArtikelModule), nullptr);
    auto* window = qobject_cast<articles::TSonderpreise*>(active());
    ASSERT_NE(window, nullptr);
    // Moves to the last tab before triggering. The tab recorded while the dialog is shown must be
    // "Preise", and the window's scale dataset must be open afterwards.
    window->Pages()->setCurrentIndex(window->Pages()->count() - 1);
    ASSERT_TRUE(command()->isEnabled());
    QString tabWhenShown;
    prompts.Dialog([&](QDialog& d) {
        tabWhenShown = window->Pages()->tabText(window->Pages()->currentIndex());
        EXPECT_EQ(d.windowTitle(), "Preis-Aktualisierung");
        EXPECT_EQ(boxTitles(d), (QStringList{"Artikel", "Staffelpreis"}));
        return int(QDialog::Rejected);
    });
    command()->trigger();
    EXPECT_EQ(prompts.pendingAnswers(), 0);
    EXPECT_EQ(tabWhenShown, "Preise");
    EXPECT_TRUE(window->Data().Scales().isActive());
}

} // namespace
