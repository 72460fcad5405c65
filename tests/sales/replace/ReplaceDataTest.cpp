// The run of "Suchen und Ersetzen" in each variant: marked rows or every listed row, the
// detail rows the window lists, the counts in the result, one transaction for everything,
// and "Ok" only with the right authorisation text.
#include "ReplaceFixture.h"

#include "platform/dataset/Connection.h"
#include "platform/dataset/TOBK_Query.h"

#include <QSignalSpy>

using kv::PromptKind;
using kv::sales::replace::List;
using kv::sales::replace::TReplaceData;
using kv::sales::replace::Variant;
using kvtest::count;
using kvtest::exec;
namespace build = kvtest::build;

namespace {

// Builds the same shape of data for each variant, so the expected counts in kVariants hold for all
// three.
class ReplaceDataTest : public kvtest::ReplaceFixture {
protected:
    // Three main rows with two listed detail rows each; returns the main keys.
    QList<int> threeRows(Variant variant)
    {
        QList<int> keys;
        for (int i = 0; i < 3; ++i) {
            switch (variant) {
            // Each order gets two positions, which become its two listed detail rows.
            case Variant::Orders: {
                build::OrderOptions o;
                o.positions = {build::OrderPositionOptions{}, build::OrderPositionOptions{}};
                keys << build::order(*db, o).nr;
                break;
            }
            case Variant::Customers: {
                build::CustomerOptions o;
                build::ShipToOptions expired;
                expired.gueltigBis = QDate(2020, 12, 31); // not listed by the window: left alone
                // Three addresses, of which the window lists only the two unexpired ones.
                o.shipTo = {build::ShipToOptions{}, build::ShipToOptions{}, expired};
                keys << build::customer(*db, o).nr;
                break;
            }
            case Variant::Articles: {
                build::CustomerArticleOptions o;
                build::PriceScaleOptions more;
                // Gives the second scale a quantity different from the default one.
                more.menge = 5000;
                o.scales = {build::PriceScaleOptions{}, more};
                keys << build::customerArticle(*db, o).nr;
                break;
            }
            }
        }
        return keys;
    }
};

// One variant's test data: the columns to change in the main and detail tables, the column linking
// detail to main, and the four expected prompt texts.
struct VariantCase {
    Variant variant;
    const char* mainColumn;
    const char* detailColumn;
    const char* detailLink; // detail column holding the main key
    const char* marked;     // question and result with rows 1 and 3 marked
    const char* markedResult;
    const char* all; // with none marked: every listed row
    const char* allResult;
};

// Two detail rows per main row give the expected totals. Marking rows 1 and 3 gives 2 and 4;
// marking none gives 3 and 6.
const VariantCase kVariants[] = {
    {Variant::Orders, "NAME3", "MENGENTEXT", "auftragsnr",
     "Wollen Sie den Datenaktualisierung an den 2 Aufträgen wirklich vornehmen?",
     "Aktion durchgeführt für 2 Aufträge und 4 Auftrags-Positionen.",
     "Wollen Sie den Datenaktualisierung an den 3 Aufträgen wirklich vornehmen?",
     "Aktion durchgeführt für 3 Aufträge und 6 Auftrags-Positionen."},
    {Variant::Customers, "NAME3", "LAGERORT", "kdnr",
     "Wollen Sie den Datenaktualisierung an den 2 Kunden wirklich vornehmen?",
     "Aktion durchgeführt für 2 Kunden und 4 Versandadressen.",
     "Wollen Sie den Datenaktualisierung an den 3 Kunden wirklich vornehmen?",
     "Aktion durchgeführt für 3 Kunden und 6 Versandadressen."},
    {Variant::Articles, "ARTIKELNR_EXTERN", "VERMERK", "id",
     "Wollen Sie den Datenaktualisierung an den 2 Artikeln wirklich vornehmen?",
     "Aktion durchgeführt für 2 Artikel und 4 Staffelpreise.",
     "Wollen Sie den Datenaktualisierung an den 3 Artikeln wirklich vornehmen?",
     "Aktion durchgeführt für 3 Artikel und 6 Staffelpreise."},
};

TEST_F(ReplaceDataTest, MarkedRowsOrEveryListedRowWithTheirDetailRows)
{
    for (const VariantCase& c : kVariants) {
        const auto& info = kv::sales::replace::InfoOf(c.variant);
        SCOPED_TRACE(info.caption.toStdString());
        // A fresh prompt recorder in each pass, so the texts of earlier variants don't mix into
        // the checks.
        kvtest::ScriptedPrompts prompts; // this variant's texts only
        const QList<int> keys = threeRows(c.variant);
        const QString mainColumn = QString::fromUtf8(c.mainColumn), detailColumn = QString::fromUtf8(c.detailColumn);
        // Counts the main table's rows with this key that now hold the value: 1 after a change, 0
        // otherwise.
        auto changedMain = [&](int key, const QString& v) {
            return count(*db,
                         QStringLiteral("select count(*) from %1 where nr=? and %2=?").arg(info.mainTable, mainColumn),
                         {key, v});
        };
        // Counts the detail rows linked to the main key that hold the value. The expected count is
        // 2 per changed main row.
        auto changedDetails = [&](int key, const QString& v) {
            return count(*db,
                         QStringLiteral("select count(*) from %1 where %2=? and %3=?")
                             .arg(info.detailTable, QString::fromUtf8(c.detailLink), detailColumn),
                         {key, v});
        };

        // Rows 1 and 3 marked.
        auto data = rules(c.variant, {{List::Main, mainColumn, "'M1'"}, {List::Detail, detailColumn, "\"D1\""}});
        prompts.Yes();
        // Execute takes the marked keys and then the listed keys. Because rows are marked, only
        // those two are changed.
        ASSERT_TRUE(data->Execute({keys[0], keys[2]}, keys));
        EXPECT_EQ(prompts.texts(PromptKind::Confirmation), QStringList{QString::fromUtf8(c.marked)});
        EXPECT_EQ(prompts.texts(PromptKind::Information), QStringList{QString::fromUtf8(c.markedResult)});
        // The message prompts show the generated statements in lowercase table names. The typed
        // "D1" arrives single-quoted, and the detail row is matched by a named parameter for its
        // key.
        EXPECT_EQ(prompts.texts(PromptKind::Message),
                  (QStringList{
                      QStringLiteral("update %1 set %2 = 'M1' where nr=:nr").arg(info.mainTable.toLower(), mainColumn),
                      QStringLiteral("update %1 set %2 = 'D1' where %3=:%3")
                          .arg(info.detailTable.toLower(), detailColumn, info.detailKey.toLower())}));
        EXPECT_EQ(changedMain(keys[0], "M1") + changedMain(keys[2], "M1"), 2);
        // The unmarked middle row keeps its old values.
        EXPECT_EQ(changedMain(keys[1], "M1"), 0);
        EXPECT_EQ(changedDetails(keys[0], "D1") + changedDetails(keys[2], "D1"), 4);
        EXPECT_EQ(changedDetails(keys[1], "D1"), 0);

        // None marked: every listed row.
        prompts.Yes();
        // Same rules object with new values set by the item index that IndexOf finds.
        data->SetValue(List::Main, data->IndexOf(List::Main, mainColumn), "'M2'");
        data->SetValue(List::Detail, data->IndexOf(List::Detail, detailColumn), "'D2'");
        // An empty marked list applies the change to every listed key.
        ASSERT_TRUE(data->Execute({}, keys));
        EXPECT_EQ(prompts.texts(PromptKind::Confirmation).last(), QString::fromUtf8(c.all));
        EXPECT_EQ(prompts.texts(PromptKind::Information).last(), QString::fromUtf8(c.allResult));
        for (int key : keys) {
            EXPECT_EQ(changedMain(key, "M2"), 1);
            EXPECT_EQ(changedDetails(key, "D2"), 2);
        }
    }
    // The expired shipping addresses the customer window does not list stayed as they were.
    EXPECT_EQ(
        count(*db, "select count(*) from t_versandadressen where gueltig_bis<'01.01.2021' and lagerort is not null"),
        0);
}

TEST_F(ReplaceDataTest, ShippingAddressesAreUpdatedByTheirOwnKeyOnly)
{
    // Every customer numbers its addresses from 1: the other customer's address 1 keeps its place.
    const auto marked = build::customer(*db);
    const auto other = build::customer(*db);
    // Only a detail column is ticked, so no main-table update is expected.
    auto data = rules(Variant::Customers, {{List::Detail, "LAGERORT", "'Tor 3'"}});
    prompts.Yes();
    // The marked key is changed even though the listed list is empty.
    ASSERT_TRUE(data->Execute({marked.nr}, {}));
    EXPECT_EQ(count(*db, "select count(*) from t_versandadressen where kdnr=? and lagerort='Tor 3'", {marked.nr}), 1);
    // The other customer's address 1 stays untouched.
    EXPECT_EQ(count(*db, "select count(*) from t_versandadressen where kdnr=? and lagerort is null", {other.nr}), 1);
    EXPECT_EQ(prompts.texts(PromptKind::Information),
              QStringList{"Aktion durchgeführt für 1 Kunden und 1 Versandadressen."});
}

TEST_F(ReplaceDataTest, OneFailingRowRollsEverythingBack)
{
    const QList<int> keys = threeRows(Variant::Orders);
    // count() returns the first column as a number, which here is the highest position key of the
    // third order.
    const int failing = int(count(*db, "select max(nr) from t_auftrags_pos where auftragsnr=?", {keys[2]}));
    exec(*db, "create exception e_replace_test 'Position gesperrt'");
    // The trigger fails only for that one position, so the rows of the earlier orders are updated
    // first.
    exec(*db,
         QStringLiteral("create trigger tr_replace_test for t_auftrags_pos before update as begin"
                        " if (old.nr = %1) then exception e_replace_test; end")
             .arg(failing));
    auto data = rules(Variant::Orders, {{List::Main, "NAME3", "'Neu'"}, {List::Detail, "MENGENTEXT", "'Stk'"}});
    prompts.Yes();
    // Execute returns false when the transaction fails.
    EXPECT_FALSE(data->Execute({}, keys));
    const QStringList errors = prompts.texts(PromptKind::Error);
    ASSERT_EQ(errors.size(), 1);
    // The message is a fixed sentence, a blank line, and then the database's own error text.
    EXPECT_TRUE(errors[0].startsWith("Die Aktualisierung ist fehlgeschlagen. Es wurden keine Daten geändert.\n\n"));
    EXPECT_TRUE(errors[0].contains("Position gesperrt"));
    // A failed run shows no success count.
    EXPECT_TRUE(prompts.texts(PromptKind::Information).isEmpty());
    // The first orders and their positions were updated before the failure: all undone.
    EXPECT_EQ(count(*db, "select count(*) from t_auftrag where name3='Neu'"), 0);
    EXPECT_EQ(count(*db, "select count(*) from t_auftrags_pos where mengentext='Stk'"), 0);
}

TEST_F(ReplaceDataTest, OkOnlyWithTheRightAuthorisationText)
{
    kv::sales::replace::TReplaceData data(*db, Variant::Orders);
    // Counts okEnabledChanged emissions, which fire only when the state changes.
    QSignalSpy spy(&data, &TReplaceData::okEnabledChanged);
    // Only an exact match unlocks: a trailing space or a lowercase copy is refused. Repeating the
    // same state emits nothing.
    struct Case {
        QString typed;
        bool ok;
    } cases[] = {
        {"", false},
        {"Ersetzen 2026", false},
        {kvtest::kAuthorisation, true},
        {kvtest::kAuthorisation + " ", false},
        {kvtest::kAuthorisation.toLower(), false},
        {kvtest::kAuthorisation, true},
        {"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(data.SetLegitimation(c.typed), c.ok) << c.typed.toStdString();
        EXPECT_EQ(data.OkEnabled(), c.ok);
    }
    // Traced from false: "" and "Ersetzen 2026" emit nothing, the match turns it on, the trailing
    // space turns it off, lowercase emits nothing, the match turns it on again, and "" turns it
    // off. That makes 4.
    EXPECT_EQ(spy.count(), 4); // on, off, on, off

    // Without a stored text nothing unlocks it.
    kv::fb::Transaction tx(*db);
    // Clears the stored authorisation text in its own committed transaction.
    kv::rights::SetReplacePricesText(tx, QString());
    tx.commit();
    // With no stored text, neither the former text nor an empty entry unlocks.
    EXPECT_FALSE(data.SetLegitimation(kvtest::kAuthorisation));
    EXPECT_FALSE(data.SetLegitimation(""));
}

TEST_F(ReplaceDataTest, RefusalsChangeNothing)
{
    const QList<int> keys = threeRows(Variant::Orders);
    struct Case {
        const char* what;
        QList<Typed> typed;
        bool unlock;
        PromptKind kind;
        const char* text;
    } cases[] = {
        {"locked", {{List::Main, "NAME3", "'x'"}}, false, PromptKind::Error, "Berechtigungstext ungültig!"},
        {"nothing ticked", {}, true, PromptKind::Warning, "Bitte wählen Sie mindestens eine Spalte zum Ersetzen aus."},
        {"hostile value",
         {{List::Main, "NAME3", "'x'"}, {List::Detail, "MENGENTEXT", "1; delete from t_kunden"}},
         true,
         PromptKind::Error,
         "Der Wert für \"MENGENTEXT\" ist nicht erlaubt: Das Zeichen \";\" ist nicht erlaubt."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The refusal texts of each case are read from its own recorder.
        kvtest::ScriptedPrompts local;
        // The third argument decides whether the authorisation text is entered first.
        auto data = rules(Variant::Orders, c.typed, c.unlock);
        EXPECT_FALSE(data->Execute({}, keys));
        EXPECT_EQ(local.texts(c.kind), QStringList{QString::fromUtf8(c.text)});
        // No confirmation is asked, so nothing could have run.
        EXPECT_EQ(local.texts(PromptKind::Confirmation).size(), 0);
    }
    // The question answered No.
    auto data = rules(Variant::Orders, {{List::Main, "NAME3", "'x'"}});
    // Answering No to the question stops the run before any change.
    prompts.No();
    EXPECT_FALSE(data->Execute({}, keys));
    EXPECT_TRUE(prompts.texts(PromptKind::Information).isEmpty());
    EXPECT_EQ(count(*db, "select count(*) from t_auftrag where name3='x'"), 0);
}

TEST_F(ReplaceDataTest, ListsHoldTheQueryColumnsOfTheUpdatedTableWithTheirLabels)
{
    const auto order = build::order(*db);
    build::order(*db);
    kv::TOBK_Connection connection(*db);
    kv::TOBK_Query query(connection);
    // A joined customer name and a computed subquery column sit beside t_auftrag's own columns.
    query.setSql("select a.*, k.name as kundenname,"
                 " (select first 1 1 from t_lieferschein ls where ls.auftragsnr=a.nr) as i_lieferschein"
                 " from t_auftrag a join t_kunden k on k.nr=a.kdnr where a.nr<=:bis");
    // The display label from the query becomes the item's label.
    query.fieldsDisplayLabel = QStringList{"NAME3=Name 3"};
    query.setParam("bis", order.nr);
    query.open();
    // Built from the query, the main list takes its columns from the query instead of the table.
    TReplaceData data(*db, Variant::Orders, &query);
    const int name3 = data.IndexOf(List::Main, "NAME3");
    ASSERT_GE(name3, 0);
    EXPECT_EQ(data.Items(List::Main)[name3].label, "Name 3");
    // Each item's value starts as the column name itself, which would write the column back onto
    // itself.
    EXPECT_EQ(data.Items(List::Main)[name3].value, "NAME3"); // starts as the column itself
    EXPECT_EQ(data.ItemText(List::Main, name3), "NAME3 = NAME3");
    // Joined and computed columns aren't offered, because they aren't columns of t_auftrag.
    EXPECT_EQ(data.IndexOf(List::Main, "KUNDENNAME"), -1);
    // IndexOf ignores case, and NAME here is the order table's own column, not the joined customer
    // name.
    EXPECT_EQ(data.IndexOf(List::Main, "NAME"), data.IndexOf(List::Main, "name")); // t_auftrag's own name
    EXPECT_GE(data.IndexOf(List::Main, "NAME"), 0);
    // The lookup's result column is not offered, since it isn't a column of the updated table.
    EXPECT_EQ(data.IndexOf(List::Main, "I_LIEFERSCHEIN"), -1);
    // Without a detail query the detail list is the table's columns.
    EXPECT_GE(data.IndexOf(List::Detail, "PREIS"), 0);
    // The listed rows follow the query's conditions and parameters.
    EXPECT_EQ(TReplaceData::ListedRows(query), QList<int>{order.nr});
}

} // namespace
