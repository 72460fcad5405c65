/*
 * Tests the lookup selection. One part covers the text helpers that build and parse range and
 * in-list results. The other runs the selection form TLookUpForm1 against the customer table. The
 * fixture query carries a lookup definition for GROSSHDLRNR that uses prepared query 1. Each
 * database test starts RunLookupSelection or LookupCall; the form they open is handed to the
 * fixture's onExec, worked there by marking rows, choosing a mode, filtering or pressing keys, and
 * closed with its result code. The tests then check the returned string, the value written back,
 * or the beeps and messages the fixture counts.
 */
#include "WidgetFixture.h"

#include "platform/dataset/DataSource.h"
#include "platform/dataset/DatasetModel.h"
#include "platform/dataset/Field.h"
#include "platform/dataset/SortRows.h"
#include "platform/dbwidgets/DbEdits.h"
#include "platform/dbwidgets/Lookup.h"
#include "platform/dbwidgets/RowSearch.h"
#include "platform/dbwidgets/TOBK_Grid.h"
#include "platform/dbwidgets/TOBK_LookupEdit.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace kv;

TEST(LookupText, ResultStrings)
{
    // Bounds are joined as BETWEEN a AND b, and text values are wrapped in double quotes. An empty
    // lower bound becomes 0 for a numeric field. In-lists are joined with " , " and closed by "
    // )". A quote inside a value is doubled.
    struct Case { QString got, want; };
    const Case cases[] = {
        {LookupRangeResult(QStringLiteral("7"), QStringLiteral("7"), false), QStringLiteral("BETWEEN 7 AND 7")},
        {LookupRangeResult(QStringLiteral("A"), QStringLiteral("B"), true), QStringLiteral("BETWEEN \"A\" AND \"B\"")},
        {LookupRangeResult(QString(), QStringLiteral("9"), false), QStringLiteral("BETWEEN 0 AND 9")},
        {LookupInResult({QStringLiteral("1"), QStringLiteral("2")}, false), QStringLiteral("in(1 , 2 )")},
        {LookupInResult({QStringLiteral("x y"), QStringLiteral("z")}, true), QStringLiteral("in(\"x y\" , \"z\" )")},
        {LookupQuote(QStringLiteral("Sa\"g"), true), QStringLiteral("\"Sa\"\"g\"")},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(LookupText, ParsesCurrentValues)
{
    // BETWEEN gives VonBis with two bounds, and in( in either case gives Mehrere with each listed
    // value, with the quotes removed. A plain value gives Einzeln with that one value, and an
    // empty string gives Einzeln with no values.
    struct Case { QString value; LookupChoice choice; QStringList values; };
    const Case cases[] = {
        {QStringLiteral("BETWEEN 3 AND 9"), LookupChoice::VonBis, {QStringLiteral("3"), QStringLiteral("9")}},
        {QStringLiteral("BETWEEN \"A b\" AND \"C\""), LookupChoice::VonBis, {QStringLiteral("A b"), QStringLiteral("C")}},
        {QStringLiteral("in(1 , 2 , 3 )"), LookupChoice::Mehrere, {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}},
        {QStringLiteral("IN(\"x\" , \"y\" )"), LookupChoice::Mehrere, {QStringLiteral("x"), QStringLiteral("y")}},
        {QStringLiteral("100003"), LookupChoice::Einzeln, {QStringLiteral("100003")}},
        {QString(), LookupChoice::Einzeln, {}},
    };
    for (const Case& c : cases) {
        const LookupPosition p = ParseLookupValue(c.value);
        EXPECT_EQ(int(p.choice), int(c.choice)) << c.value.toStdString();
        EXPECT_EQ(p.values, c.values) << c.value.toStdString();
    }
}

class LookupDbTest : public WidgetTest {
protected:
    // The query is only built here; each test opens it, edits it or puts it in search state
    // itself.
    TOBK_Query& owner()
    {
        TOBK_Query& q = query(QStringLiteral("select nr, name, grosshdlrnr from t_kunden order by nr"), QStringLiteral("t_kunden"));
        TOBK_LookupField def;
        def.FieldName = QStringLiteral("GROSSHDLRNR");
        def.PreparedQueryNr = 1;
        q.LookupFields << def;
        return q;
    }

    static TLookUpForm1& form(QDialog& d)
    {
        auto* f = dynamic_cast<TLookUpForm1*>(&d);
        EXPECT_NE(f, nullptr);
        return *f;
    }

    // Finds the row of a customer number in the form's own query by exact match on nr.
    static int rowOf(TLookUpForm1& f, const QString& nr)
    {
        return findRow(f.query(), f.query().fieldByName(QStringLiteral("nr")).index(), nr, RowMatch::Equal);
    }
};

TEST_F(LookupDbTest, RangeWithOneMarkedRowGivesBothBoundsEqual)
{
    TOBK_Query& q = owner();
    // Search state on the owner query is what lets the form offer the choice between single, range
    // and several values.
    q.enterSearch();
    onExec = [](QDialog& d) {
        TLookUpForm1& f = form(d);
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Auswahl Kundennr."));
        EXPECT_TRUE(f.isChoiceVisible());
        EXPECT_FALSE(f.isListOnly());
        f.setChoice(LookupChoice::VonBis);
        const int row = rowOf(f, QStringLiteral("100003"));
        EXPECT_GE(row, 0);
        // Marking one row in range mode returns that value as both bounds. The same string is also
        // stored in the definition's Lookup_Result.
        f.toggleMark(row);
        f.okButton()->click();
        return d.result();
    };
    const auto r = RunLookupSelection(*q.lookupFor(QStringLiteral("grosshdlrnr")), q, false, {});
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(*r, QStringLiteral("BETWEEN 100003 AND 100003"));
    EXPECT_EQ(q.lookupFor(QStringLiteral("grosshdlrnr"))->Lookup_Result, *r);
}

TEST_F(LookupDbTest, ReopeningAnInListMarksEveryListedRow)
{
    TOBK_Query& q = owner();
    q.enterSearch();
    onExec = [](QDialog& d) {
        TLookUpForm1& f = form(d);
        EXPECT_EQ(int(f.choice()), int(LookupChoice::Mehrere));
        EXPECT_TRUE(f.isMarked(rowOf(f, QStringLiteral("100001"))));
        EXPECT_TRUE(f.isMarked(rowOf(f, QStringLiteral("100004"))));
        EXPECT_FALSE(f.isMarked(rowOf(f, QStringLiteral("100002"))));
        f.okButton()->click();
        return d.result();
    };
    // An in-list passed as the current value reopens the form in Mehrere mode with those rows
    // marked.
    const auto r = RunLookupSelection(*q.lookupFor(QStringLiteral("grosshdlrnr")), q, false,
                                      QStringLiteral("in(100004 , 100001 )"));
    ASSERT_TRUE(r.has_value());
    // Marked values come back in the order of the rows (the list orders by name).
    EXPECT_EQ(*r, QStringLiteral("in(100001 , 100004 )"));
}

TEST_F(LookupDbTest, TextResultColumnsAreQuoted)
{
    TOBK_Query& q = owner();
    // With ResultField set to name, the marked names are returned quoted. Marking 100004 before
    // 100001 still gives the bounds in the list's row order.
    q.lookupFor(QStringLiteral("grosshdlrnr"))->ResultField = QStringLiteral("name");
    q.enterSearch();
    onExec = [](QDialog& d) {
        TLookUpForm1& f = form(d);
        f.setChoice(LookupChoice::VonBis);
        f.toggleMark(rowOf(f, QStringLiteral("100004")));
        f.toggleMark(rowOf(f, QStringLiteral("100001")));
        f.okButton()->click();
        return d.result();
    };
    const auto r = RunLookupSelection(*q.lookupFor(QStringLiteral("grosshdlrnr")), q, false, {});
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(*r, QStringLiteral("BETWEEN \"Autoteile Süd GmbH\" AND \"Elektro Franken GmbH\""));
}

TEST_F(LookupDbTest, FilterKeepsQuotesAndPercentAsData)
{
    // The inserted names contain a double quote with a percent sign, and an apostrophe. The lookup
    // SQL limits the form to just these rows, so each filter case below shows exactly which of
    // them match.
    execCommitted(QStringLiteral("insert into t_kunden (nr, name) values (950001, 'Druck \"Alpha\" 100% GmbH')"));
    execCommitted(QStringLiteral("insert into t_kunden (nr, name) values (950002, 'O''Neill Etiketten')"));
    TOBK_Query& q = query(QStringLiteral("select nr, name from t_kunden"), QStringLiteral("t_kunden"));
    TOBK_LookupField def;
    def.FieldName = QStringLiteral("nr");
    def.SearchField = QStringLiteral("name");
    def.QuerySql = QStringLiteral("select nr, name from t_kunden where nr >= 950000");
    q.LookupFields << def;
    q.open();
    q.edit();
    onExec = [](QDialog& d) {
        TLookUpForm1& f = form(d);
        struct Case { QString filter; QStringList names; };
        // Quotes, apostrophes and percent match only as literal characters, so a lone "%" finds
        // only the name containing it. Text made of quote and comment characters matches nothing.
        // An empty filter lists both rows.
        const Case cases[] = {
            {QStringLiteral("\"Alpha\" 100%"), {QStringLiteral("Druck \"Alpha\" 100% GmbH")}},
            {QStringLiteral("O'Neill"), {QStringLiteral("O'Neill Etiketten")}},
            {QStringLiteral("GmbH*Druck"), {QStringLiteral("Druck \"Alpha\" 100% GmbH")}},
            {QStringLiteral("%"), {QStringLiteral("Druck \"Alpha\" 100% GmbH")}},
            {QStringLiteral("') or 1=1 --"), {}},
            // the designed where stays: the demo customers never come in
            {QString(), {QStringLiteral("Druck \"Alpha\" 100% GmbH"), QStringLiteral("O'Neill Etiketten")}},
        };
        for (const Case& c : cases) {
            f.applyFilter(c.filter);
            f.query().fetchAll();
            QStringList names;
            for (int r = 0; r < f.query().rowCount(); ++r)
                names << f.query().valueAt(r, f.query().fieldByName(QStringLiteral("name")).index()).toString();
            EXPECT_EQ(names, c.names) << c.filter.toStdString();
        }
        return int(QDialog::Rejected);
    };
    // The handler rejects, so no value comes back.
    EXPECT_FALSE(RunLookupSelection(*q.lookupFor(QStringLiteral("nr")), q, false, {}).has_value());
}

TEST_F(LookupDbTest, CallFromBoundEditWritesTheChosenKey)
{
    TOBK_Query& q = owner();
    q.open();
    TOBK_DataSource source(&q);
    TOBK_DBEdit edit;
    edit.setDataField(&source, QStringLiteral("grosshdlrnr"));
    q.edit();
    onExec = [](QDialog& d) {
        TLookUpForm1& f = form(d);
        EXPECT_FALSE(f.isChoiceVisible()); // an edit outside search: single choice only
        f.query().setCurrentRow(rowOf(f, QStringLiteral("100003")));
        f.okButton()->click();
        return d.result();
    };
    // A taken value makes LookupCall return true. It writes the key into the field and the bound
    // edit, and records the field name in upper case in the query's lastLookupField property.
    EXPECT_TRUE(LookupCall(q, &edit));
    EXPECT_EQ(q.fieldByName(QStringLiteral("grosshdlrnr")).asInteger(), 100003);
    EXPECT_EQ(edit.text(), QStringLiteral("100003"));
    EXPECT_EQ(q.property("lastLookupField").toString(), QStringLiteral("GROSSHDLRNR"));
}

TEST_F(LookupDbTest, FieldWithoutDefinitionBeeps)
{
    TOBK_Query& q = owner();
    q.open();
    TOBK_DataSource source(&q);
    TOBK_DBEdit edit;
    edit.setDataField(&source, QStringLiteral("name"));
    // name has no lookup definition, so the call fails and beeps exactly once.
    EXPECT_FALSE(LookupCall(q, &edit));
    EXPECT_EQ(beeps, 1);
}

TEST_F(LookupDbTest, BrowsingGridOnlyShowsTheList)
{
    TOBK_Query& q = owner();
    q.open();
    TOBK_DataSource source(&q);
    TOBK_Grid grid;
    grid.setDataSource(&source);
    // A browsing grid positioned on the lookup column only gets a list to look at. Its OK button
    // is relabelled, cancel is hidden, and LookupCall returns false even after OK.
    grid.setCurrentIndex(grid.model()->index(0, grid.datasetModel()->columnOfField(QStringLiteral("grosshdlrnr"))));
    bool shown = false;
    onExec = [&shown](QDialog& d) {
        TLookUpForm1& f = form(d);
        shown = true;
        EXPECT_TRUE(f.isListOnly());
        EXPECT_EQ(f.okButton()->text(), QStringLiteral("Schließen"));
        EXPECT_TRUE(f.cancelButton()->isHidden());
        f.okButton()->click();
        return d.result();
    };
    EXPECT_FALSE(LookupCall(q, &grid));
    EXPECT_TRUE(shown);
}

TEST_F(LookupDbTest, LookupEditGetsTheTextAndPositionsOnItsValue)
{
    TOBK_Query& q = owner();
    TOBK_LookupEdit le;
    le.Query = &q;
    le.LookupFieldName = QStringLiteral("grosshdlrnr");
    le.setText(QStringLiteral("100002"));
    // The edit's text is given to the form as search text and positions the list on that customer.
    // The chosen row's nr then replaces the text.
    EXPECT_EQ(le.button()->maximumWidth(), 16);
    onExec = [](QDialog& d) {
        TLookUpForm1& f = form(d);
        EXPECT_TRUE(f.isChoiceVisible());
        EXPECT_EQ(f.query().fieldByName(QStringLiteral("nr")).asInteger(), 100002); // positioned
        EXPECT_EQ(f.searchEdit()->text(), QStringLiteral("100002"));
        f.query().setCurrentRow(rowOf(f, QStringLiteral("300001")));
        f.okButton()->click();
        return d.result();
    };
    EXPECT_TRUE(le.buttonClick());
    EXPECT_EQ(le.text(), QStringLiteral("300001"));
}

TEST_F(LookupDbTest, WithoutValueAndShowAllAlwaysOffOnlyPrepares)
{
    TOBK_Query& q = owner();
    // With ShowAllAlways off and no current value, the form's query stays closed and the filter
    // hint is shown. Applying a filter is what opens it.
    q.lookupFor(QStringLiteral("grosshdlrnr"))->ShowAllAlways = false;
    q.enterSearch();
    onExec = [](QDialog& d) {
        TLookUpForm1& f = form(d);
        EXPECT_FALSE(f.query().isActive());
        EXPECT_FALSE(f.hintLabel()->isHidden());
        EXPECT_EQ(f.hintLabel()->text(), TLookUpForm1::filterHint());
        f.filterEdit()->setText(QStringLiteral("Weser"));
        f.applyFilter(f.filterEdit()->text()); // opens with the filter
        EXPECT_TRUE(f.query().isActive());
        EXPECT_EQ(f.query().fieldByName(QStringLiteral("nr")).asInteger(), 100002);
        f.okButton()->click();
        return d.result();
    };
    EXPECT_EQ(RunLookupSelection(*q.lookupFor(QStringLiteral("grosshdlrnr")), q, false, {}).value_or(QString()),
              QStringLiteral("100002"));
}

TEST_F(LookupDbTest, KeysOfTheSelectionWindow)
{
    TOBK_Query& q = owner();
    q.enterSearch();
    onExec = [](QDialog& d) {
        TLookUpForm1& f = form(d);
        // F3 enters search mode and F2 applies the criteria, returning to Browse. Escape while
        // searching leaves only the search mode.
        QTest::keyClick(&f, Qt::Key_F3);
        EXPECT_EQ(f.query().state(), DatasetState::Search);
        f.query().setCriterion(QStringLiteral("ort"), QStringLiteral("Wien"));
        QTest::keyClick(&f, Qt::Key_F2);
        EXPECT_EQ(f.query().state(), DatasetState::Browse);
        f.query().fetchAll();
        EXPECT_EQ(f.query().rowCount(), 1);
        QTest::keyClick(&f, Qt::Key_F3);
        QTest::keyClick(&f, Qt::Key_Escape); // leaves the search mode only
        EXPECT_EQ(f.query().state(), DatasetState::Browse);
        f.show(); // the keys below depend on the focused edit
        f.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&f));
        f.searchEdit()->setFocus();
        f.searchEdit()->setText(QStringLiteral("Verp"));
        // Return in the focused search edit runs the search and does not confirm, so the result
        // stays empty. Escape on the form itself then closes it with no result.
        QTest::keyClick(&f, Qt::Key_Return); // runs the search, does not confirm
        EXPECT_EQ(f.query().fieldByName(QStringLiteral("nr")).asInteger(), 300001);
        EXPECT_TRUE(f.result().isEmpty());
        f.setFocus();
        QTest::keyClick(&f, Qt::Key_Escape); // now closes without a result
        return d.result();
    };
    EXPECT_FALSE(RunLookupSelection(*q.lookupFor(QStringLiteral("grosshdlrnr")), q, false, {}).has_value());
}

TEST_F(LookupDbTest, SearchWithoutMatchBeeps)
{
    TOBK_Query& q = owner();
    q.enterSearch();
    onExec = [this](QDialog& d) {
        TLookUpForm1& f = form(d);
        // A hit returns true without a beep, and each miss beeps once. The failed search and a
        // searchNext with no further match give 2.
        EXPECT_TRUE(f.search(QStringLiteral("Maschinen")));
        EXPECT_EQ(beeps, 0);
        EXPECT_FALSE(f.search(QStringLiteral("Gibtsnicht")));
        f.searchEdit()->setText(QStringLiteral("Maschinen"));
        EXPECT_FALSE(f.searchNext()); // only one customer starts so
        EXPECT_EQ(beeps, 2);
        return int(QDialog::Rejected);
    };
    RunLookupSelection(*q.lookupFor(QStringLiteral("grosshdlrnr")), q, false, {});
}

// Clicks the middle of the header section whose column shows the given field, comparing names
// without case. Records a failure if no column shows that field.
static void clickHeaderOf(TLookUpForm1& f, const QString& field)
{
    QHeaderView* header = f.grid()->horizontalHeader();
    for (int c = 0; c < f.grid()->model()->columnCount(); ++c) {
        const Field* fc = f.grid()->datasetModel()->fieldOfColumn(c);
        if (!fc || fc->fieldName().compare(field, Qt::CaseInsensitive) != 0) continue;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(c) + header->sectionSize(c) / 2, header->height() / 2));
        return;
    }
    ADD_FAILURE() << "no column " << field.toStdString();
}

TEST_F(LookupDbTest, HeaderChoosesTheOrderingKeepsTheRowAndTheSearchFollowsIt)
{
    kvtest::buildSortCustomers(*db);
    TOBK_Query& q = owner();
    q.enterSearch();
    const QList<int> byName = {8, 2, 4, 5, 3, 1, 7, 6}, byNr = {1, 2, 3, 4, 5, 6, 7, 8};
    onExec = [&](QDialog& d) {
        TLookUpForm1& f = form(d);
        f.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&f));
        TOBK_Query& lq = f.query();
        // The form starts ordered by name. Locating 700005 sets the current row that the first
        // step keeps.
        EXPECT_EQ(kvtest::sortCustomerNumbers(lq), byName);
        EXPECT_TRUE(lq.locate({QStringLiteral("NR")}, {700005}));
        // Each step: a header or a search; then the order, the current customer and the search column.
        struct Step {
            const char* header; // clicked; nullptr: none
            const char* typed;  // typed into "Suche"; nullptr: nothing
            QList<int> want;
            int wantNr;
            const char* column;
        };
        // Clicking NR reorders by number and keeps the current customer. Typed text is then
        // searched in nr. Clicking NAME switches both the order and the search column, and ORT has
        // no ordering, so its click changes nothing. None of these steps may beep.
        const Step steps[] = {
            {"NR", nullptr, byNr, 700005, "nr"},
            {nullptr, "700007", byNr, 700007, "nr"},
            {"NAME", nullptr, byName, 700007, "name"},
            {nullptr, "Zel", byName, 700006, "name"},
            {"ORT", nullptr, byName, 700006, "name"}, // no ordering of its own: unchanged
        };
        for (const Step& s : steps) {
            SCOPED_TRACE(s.header ? s.header : s.typed);
            if (s.header) clickHeaderOf(f, QString::fromLatin1(s.header));
            if (s.typed) {
                f.searchEdit()->clear();
                QTest::keyClicks(f.searchEdit(), QString::fromLatin1(s.typed));
            }
            EXPECT_EQ(kvtest::sortCustomerNumbers(lq), s.want);
            EXPECT_EQ(lq.value(QStringLiteral("NR")).toInt(), s.wantNr);
            EXPECT_EQ(f.orderingColumn(), QString::fromLatin1(s.column));
        }
        EXPECT_EQ(beeps, 0);
        return int(QDialog::Rejected);
    };
    RunLookupSelection(*q.lookupFor(QStringLiteral("grosshdlrnr")), q, false, {});
}

TEST_F(LookupDbTest, SearchFieldOrderingReplacesTheOrderingOfTheLookupSql)
{
    kvtest::buildSortCustomers(*db);
    TOBK_Query& q = owner();
    TOBK_LookupField def;
    def.FieldName = QStringLiteral("NR");
    def.SearchField = QStringLiteral("nr");
    def.QuerySql = QStringLiteral("select nr, name from t_kunden where nr between 700001 and 700099 order by name desc");
    q.LookupFields << def;
    q.enterSearch();
    onExec = [](QDialog& d) {
        TLookUpForm1& f = form(d);
        // The definition's SearchField nr replaces the order by name desc written in the lookup
        // SQL, so rows come in number order. Opening the form must show no message.
        EXPECT_EQ(f.query().sqlParts().orderBy, QStringLiteral("nr"));
        EXPECT_EQ(kvtest::sortCustomerNumbers(f.query()), (QList<int>{1, 2, 3, 4, 5, 6, 7, 8}));
        return int(QDialog::Rejected);
    };
    RunLookupSelection(*q.lookupFor(QStringLiteral("nr")), q, false, {});
    EXPECT_TRUE(messages().isEmpty()) << messages().join(u'\n').toStdString();
}
