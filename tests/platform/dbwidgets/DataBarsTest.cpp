/*
 * Drives the search bar and the navigation bar as a user does, clicking their buttons over a
 * TOBK_DataSource bound to a query of the eight sort customers, fetched three rows per page. It
 * covers sorting from the sort menu, server-side record counts and their reset, the buttons
 * enabled in each dataset state, the quick search, and paging through the rows. Helpers read the
 * current customer, encode button states as a string of 1s and 0s, pick a menu entry by keyboard,
 * and type into the quick search.
 */
#include "WidgetFixture.h"

#include "platform/dataset/DataSource.h"
#include "platform/dataset/Field.h"
#include "platform/dataset/SortRows.h"
#include "platform/dbwidgets/DataBars.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace kv;

namespace {

const QString kCustomers = kvtest::sortCustomersSql();

// Returns 0 when there is no current row, for example on a closed dataset.
int currentNr(const Dataset& q) { return q.currentRow() < 0 ? 0 : q.value(QStringLiteral("NR")).toInt() - 700000; }

// "1" for each enabled button of `names`, "0" for each disabled one.
QString enabled(const TOBK_DataBar& bar, const QStringList& names)
{
    QString out;
    // The string follows the order of names, so with search, apply, cancelSearch, clear, sort and
    // count, "100011" means search, sort and count are on.
    for (const QString& n : names) out += bar.button(n)->isEnabled() ? u'1' : u'0';
    return out;
}

// Presses "Sortieren" and picks the menu's entry `index` with the keyboard, as a user does.
// Returns the entries the menu offered.
QStringList sortBy(TOBK_SearchBar& bar, int index)
{
    QStringList offered;
    bool shown = false;
    // Queued before the click so it runs from the event loop while the menu is shown; with no
    // active popup it does nothing and shown stays false.
    QTimer::singleShot(0, &bar, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return;
        shown = true;
        const QList<QAction*> actions = menu->actions();
        for (QAction* a : actions) offered << a->text();
        // An index outside the entries closes the menu without a choice, so a test can read what
        // was offered and change nothing.
        if (index < 0 || index >= actions.size()) {
            menu->close();
            return;
        }
        menu->setActiveAction(actions[index]);
        // Return on the active action triggers it as a user's pick would.
        QTest::keyClick(menu, Qt::Key_Return);
    });
    bar.button(QStringLiteral("sort"))->click();
    // Lets events left over from the pick be handled before the caller checks the dataset.
    QCoreApplication::processEvents();
    EXPECT_TRUE(shown) << "no sort menu";
    return offered;
}

// Types `text` into the quick search as its last key stroke: one edit with the whole text.
void quickSearch(TOBK_SearchBar& bar, const QString& text)
{
    QLineEdit* edit = bar.quickSearch();
    // Sets all but the last character at once, moves the cursor to the end, and types only the
    // last one. The bar therefore sees a single edit holding the whole text, not one search per
    // key.
    edit->setText(text.chopped(1));
    edit->end(false);
    QTest::keyClicks(edit, text.right(1));
}

} // namespace

class DataBarsTest : public WidgetTest {
protected:
    void SetUp() override
    {
        WidgetTest::SetUp();
        kvtest::buildSortCustomers(*db);
    }

    // Pages of three rows: the bars work on rows not fetched yet.
    TOBK_Query& customers(const QString& sql = kCustomers)
    {
        TOBK_Query& q = query(sql, QStringLiteral("t_kunden"));
        // Pages of three over eight rows, so a single fetch never holds them all.
        q.setPageSize(3);
        return q;
    }

    void bind(Dataset& q)
    {
        // Rebinding in each case points both bars, through the one shared source, at that case's
        // new query.
        source.setDataset(&q);
        navigation.setDataSource(&source);
        search.setDataSource(&source);
    }

    // Fixture members, so the bars outlive the cases of one test and are rebound by bind.
    TOBK_DataSource source;
    TOBK_NavigationBar navigation;
    TOBK_SearchBar search;
};

TEST_F(DataBarsTest, SortOrdersByTheChosenColumnAndKeepsTheCurrentCustomer)
{
    const QString where = kvtest::sortCustomersWhere();
    struct Case {
        const char* what;
        QString sql;
        int entry;
        QStringList offered;
        QList<int> want;
    };
    // Entry 1 on the base query sorts by NAME. In the join, entry 2 is the second NAME, the
    // representative, which gives 2, 6, 7, 5, 4, 3, 1, 8. ANSCHRIFT sorts by place, then name.
    const Case cases[] = {
        {"a column of the table", kCustomers, 1, {"NR", "NAME", "ORT", "RABATT"}, {8, 2, 4, 5, 3, 1, 7, 6}},
        {"an expression under an alias",
         "select k.nr, k.ort || ', ' || k.name as anschrift from t_kunden k where " + where + " order by k.nr", 1,
         {"NR", "ANSCHRIFT"}, {3, 6, 5, 8, 4, 1, 7, 2}},
        {"the second of two columns with one name",
         "select k.nr, k.name, v.name from t_kunden k join t_vertreter v on v.nr = k.vertreter1 where " + where
             + " order by k.nr",
         2, {"NR", "NAME", "NAME"}, {2, 6, 7, 5, 4, 3, 1, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TOBK_Query& q = customers(c.sql);
        // The offered lists show that neither the hidden TELEFON nor the calculated HINWEIS
        // appears.
        q.fieldsVisible = {QStringLiteral("TELEFON=false")}; // hidden: not offered
        q.addCalculatedField(QStringLiteral("HINWEIS"));     // calculated: not offered
        bind(q);
        q.open();
        // Customer 700005 is current before the sort and must still be current after it, wherever
        // it moves.
        ASSERT_TRUE(q.setCurrentRow(4)); // customer 700005
        EXPECT_EQ(sortBy(search, c.entry), c.offered);
        EXPECT_TRUE(messages().isEmpty()) << messages().join(u'\n').toStdString();
        EXPECT_EQ(q.state(), DatasetState::Browse);
        EXPECT_EQ(currentNr(q), 5);
        EXPECT_EQ(kvtest::sortCustomerNumbers(q), c.want);
        // Checked again after sortCustomerNumbers, which fetches and reads every row, so that
        // reading must not move the current row.
        EXPECT_EQ(currentNr(q), 5);
    }
}

TEST_F(DataBarsTest, CountCountsOnTheServerAndIsNeverLeftStale)
{
    struct Case {
        const char* what;
        QString ort;        // criterion typed in search mode; empty: none
        QVariant minRabatt; // the window's own filter; null: none
        QString want;
        QString wantInAugsburg; // after a second search for the customers in Augsburg
    };
    // The second search replaces the first criterion. Augsburg alone gives customers 3 and 6,
    // while with the filter rabatt > 6 only 6 is left.
    const Case cases[] = {
        {"all rows, most not fetched yet", {}, {}, "8 Datensätze", "2 Datensätze"},
        {"after a search", "Ingolstadt", {}, "2 Datensätze", "2 Datensätze"},
        {"with the window's filter", {}, 1, "5 Datensätze", "2 Datensätze"},
        {"a search with the filter", "Augsburg", 6, "1 Datensatz", "1 Datensatz"},
        {"one row", "Hamburg", {}, "1 Datensatz", "2 Datensätze"},
        {"no row", "Nirgendwo", {}, "0 Datensätze", "2 Datensätze"},
    };
    // Enters search mode, sets the place criterion and applies it; each call replaces the
    // criterion before it.
    const auto searchFor = [this](TOBK_Query& q, const QString& ort) {
        search.button(QStringLiteral("search"))->click();
        q.setCriterion(QStringLiteral("ORT"), ort);
        search.button(QStringLiteral("apply"))->click();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TOBK_Query& q = customers();
        if (!c.minRabatt.isNull()) {
            q.setFilterWhere(QStringLiteral("k.rabatt > :minrabatt"));
            q.setParam(QStringLiteral("minrabatt"), c.minRabatt);
        }
        bind(q);
        q.open();
        if (!c.ort.isEmpty()) searchFor(q, c.ort);
        ASSERT_EQ(q.state(), DatasetState::Browse);
        // At most one page of three rows is fetched, so the count must come from the server and
        // not from rowCount.
        EXPECT_LE(q.rowCount(), 3);
        search.button(QStringLiteral("count"))->click();
        EXPECT_EQ(search.countLabel()->text(), c.want);
        // Other rows now: the figure shown must not outlive the rows it counted.
        searchFor(q, QStringLiteral("Augsburg"));
        // A new search must clear the old figure until count is pressed again.
        EXPECT_TRUE(search.countLabel()->text().isEmpty()) << search.countLabel()->text().toStdString();
        search.button(QStringLiteral("count"))->click();
        EXPECT_EQ(search.countLabel()->text(), c.wantInAugsburg);
        EXPECT_TRUE(messages().isEmpty()) << messages().join(u'\n').toStdString();
    }
}

TEST_F(DataBarsTest, SearchBarButtonsFollowTheDatasetState)
{
    const QStringList names = {"search", "apply", "cancelSearch", "clear", "sort", "count"};
    enum class State { Closed, Browse, Searching, Editing, Inserting, BrowseWithCriteria };
    struct Case {
        const char* what;
        State state;
        QString want;
    };
    // Browsing with criteria, "100111", adds clear to what plain browsing enables, while editing
    // or inserting leaves only count on.
    const Case cases[] = {
        {"closed", State::Closed, "100000"},
        {"browsing", State::Browse, "100011"},
        {"searching", State::Searching, "011000"},
        {"editing", State::Editing, "000001"},
        {"inserting", State::Inserting, "000001"},
        {"browsing with criteria", State::BrowseWithCriteria, "100111"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TOBK_Query& q = customers();
        bind(q);
        if (c.state != State::Closed) q.open();
        if (c.state == State::Searching) search.button(QStringLiteral("search"))->click();
        if (c.state == State::Editing) q.edit();
        if (c.state == State::Inserting) q.insert();
        if (c.state == State::BrowseWithCriteria) {
            search.button(QStringLiteral("search"))->click();
            q.setCriterion(QStringLiteral("ORT"), QStringLiteral("Ingolstadt"));
            search.button(QStringLiteral("apply"))->click();
        }
        EXPECT_EQ(enabled(search, names), c.want);
        if (q.isEditing()) {
            // The server's count would not hold the row being edited or inserted.
            const qsizetype before = messages().size();
            // Count must add exactly one message, leave the label empty and keep the edit; the
            // cancel below then ends the edit so the next case does not start in an editing state.
            search.button(QStringLiteral("count"))->click();
            EXPECT_EQ(messages().mid(before), QStringList{QStringLiteral("Bitte schließen Sie zuvor die Bearbeitung ab!")});
            EXPECT_TRUE(search.countLabel()->text().isEmpty());
            EXPECT_TRUE(q.isEditing());
            q.cancel();
        }
    }
}

TEST_F(DataBarsTest, QuickSearchPositionsOnTheFirstRowThatStartsWithTheText)
{
    struct Case {
        const char* what;
        QString field; // QuickSearchField; empty: the first visible text column (NAME)
        QString text;
        int want; // customer less 700000; 0: no such row, the bar beeps and the row stays
        bool searching = false;
    };
    // Matches are prefixes, case-insensitive, with %, * and _ taken as plain characters. "Zel"
    // reaches customer 6 at index 5, beyond the first page of three; "ingol" finds 700001 before
    // 700004.
    const Case cases[] = {
        {"prefix", {}, "Kun", 3},
        {"whole name", {}, "Kunze Druck", 3},
        {"other case", {}, "kUNZE", 3},
        {"row beyond the fetched pages", {}, "Zel", 6},
        {"quote is data", {}, "O'B", 7},
        {"percent is data", {}, "100%", 8},
        {"percent is no wildcard", {}, "Ku%", 0},
        {"star is no wildcard", {}, "*Druck", 0},
        {"underscore is no wildcard", {}, "Ad_er", 0},
        {"no match", {}, "Xaver", 0},
        {"not at the start", {}, "Druck", 0},
        {"chosen text column, umlaut in other case", "ORT", "KÖL", 7},
        {"chosen text column, first of two", "ort", "ingol", 1},
        {"number column", "NR", "700004", 4},
        {"not while searching", {}, "Kun", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TOBK_Query& q = customers();
        bind(q);
        search.QuickSearchField = c.field;
        q.open();
        ASSERT_TRUE(q.setCurrentRow(1)); // customer 700002, "Adler Logistik"
        if (c.searching) search.button(QStringLiteral("search"))->click();
        // Beeps are counted by difference from this point, so exactly one beep marks a miss.
        const int beepsBefore = beeps;
        quickSearch(search, c.text);
        // In search mode the text must neither move the row nor beep; cancelling the search
        // returns to customer 700002.
        if (c.searching) {
            EXPECT_EQ(q.state(), DatasetState::Search);
            EXPECT_EQ(beeps, beepsBefore);
            search.button(QStringLiteral("cancelSearch"))->click();
            EXPECT_EQ(currentNr(q), 2);
            continue;
        }
        // A miss leaves 700002 current and beeps once; a hit moves to the customer without a beep.
        EXPECT_EQ(currentNr(q), c.want == 0 ? 2 : c.want);
        EXPECT_EQ(beeps - beepsBefore, c.want == 0 ? 1 : 0);
        EXPECT_TRUE(messages().isEmpty()) << messages().join(u'\n').toStdString();
    }
}

TEST_F(DataBarsTest, NavigationMovesThroughAllRowsAndDisablesWhatLeadsPastTheEnds)
{
    const QStringList names = {"first", "pageBack", "prior", "next", "pageForward", "last"};
    // Each pattern covers first, pageBack, prior, next, pageForward and last. Page moves go by
    // three rows, for example 1 to 4 to 7, and pageBack from row 1 stops at 0.
    struct Step {
        const char* button; // clicked; nullptr: just opened
        int wantRow;
        QString wantEnabled;
    };
    // Eight rows, pages of three (the first page only is fetched on open).
    const Step steps[] = {
        {nullptr, 0, "000111"},
        {"next", 1, "111111"},
        {"pageForward", 4, "111111"},
        {"pageForward", 7, "111000"}, // the last row: the end is known now
        {"prior", 6, "111111"},
        {"next", 7, "111000"},
        {"pageBack", 4, "111111"},
        {"first", 0, "000111"},
        {"last", 7, "111000"},
        {"pageBack", 4, "111111"},
        {"pageBack", 1, "111111"},
        {"pageBack", 0, "000111"},
        {"pageForward", 3, "111111"},
    };
    // The query is opened once: the steps run in sequence, each starting where the one before left
    // off.
    TOBK_Query& q = customers();
    bind(q);
    q.open();
    for (const Step& s : steps) {
        SCOPED_TRACE(s.button ? s.button : "opened");
        if (s.button) navigation.button(QString::fromLatin1(s.button))->click();
        EXPECT_EQ(q.currentRow(), s.wantRow);
        EXPECT_EQ(enabled(navigation, names), s.wantEnabled);
    }
    // After the last row was reached, all eight rows are counted.
    EXPECT_EQ(q.rowCount(), 8);
}

TEST_F(DataBarsTest, NavigationStatesAtTheEnds)
{
    const QStringList names = {"first", "pageBack", "prior", "next", "pageForward", "last"};
    enum class Setup { Closed, Empty, OneRow, Searching, PageFullEndUnknown };
    struct Case {
        const char* what;
        Setup setup;
        QString want;
        const char* click = nullptr; // then clicked
        int wantRow = -1;
        QString wantAfter = {};
    };
    const Case cases[] = {
        {"closed", Setup::Closed, "000000"},
        {"no rows", Setup::Empty, "000000"},
        {"one row", Setup::OneRow, "000000"},
        {"searching", Setup::Searching, "000000"},
        // Two rows, pages of two: on the second row the end is not known until next finds none.
        {"last row of a full page", Setup::PageFullEndUnknown, "111111", "next", 1, "111000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TOBK_Query& q = customers();
        bind(q);
        // Limits the query to one place through the window's filter, set before open in each setup
        // that uses it.
        const auto only = [&q](const QString& ort) {
            q.setFilterWhere(QStringLiteral("k.ort = :ort"));
            q.setParam(QStringLiteral("ort"), ort);
        };
        switch (c.setup) {
        case Setup::Closed: break;
        case Setup::Empty: only(QStringLiteral("Nirgendwo")); q.open(); break;
        case Setup::OneRow: only(QStringLiteral("Berlin")); q.open(); break;
        case Setup::Searching: q.open(); search.button(QStringLiteral("search"))->click(); break;
        case Setup::PageFullEndUnknown:
            only(QStringLiteral("Ingolstadt"));
            q.setPageSize(2);
            q.open();
            // Moves to row 1, the last row of the full first page.
            navigation.button(QStringLiteral("next"))->click();
            break;
        }
        EXPECT_EQ(enabled(navigation, names), c.want);
        if (c.click) {
            navigation.button(QString::fromLatin1(c.click))->click();
            EXPECT_EQ(q.currentRow(), c.wantRow);
            EXPECT_EQ(enabled(navigation, names), c.wantAfter);
        }
        // Leaves search mode so this case's query is not left in it when the next case rebinds the
        // bars.
        if (q.state() == DatasetState::Search) q.cancelSearch();
    }
}
