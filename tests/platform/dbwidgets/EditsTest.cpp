/*
 * Tests the data-aware edit widgets against a customer query from the fixture database. The
 * fixture opens that query on one customer and can type into a line edit the way a user would,
 * ending with Return. Each test binds edits, a check box, an update bar or a search panel through
 * a TOBK_DataSource. It then checks the dataset state, the edit colours, the formatted display
 * text and the values committed to the database. Messages shown to the user are collected by the
 * fixture and compared as a list.
 */
#include "WidgetFixture.h"

#include "platform/dataset/DataSource.h"
#include "platform/dataset/Field.h"
#include "platform/dbwidgets/DataBars.h"
#include "platform/dbwidgets/DbColors.h"
#include "platform/dbwidgets/DbEdits.h"
#include "platform/dbwidgets/RowSearch.h"
#include "platform/dbwidgets/TOBK_SearchPanel.h"

#include <QLineEdit>
#include <QTest>
#include <QToolButton>

using namespace kv;

class EditsTest : public WidgetTest {
protected:
    // Opens the customer query and makes the customer whose nr equals the given number the current
    // row. EXPECT_GE only records a failure, so a missing number still reaches setCurrentRow with
    // whatever findRow returned.
    TOBK_Query& customer(int nr)
    {
        TOBK_Query& q = query(QStringLiteral("select nr, name, ort, rabatt, lieferstop, kreditversicherung_stand from t_kunden"),
                              QStringLiteral("t_kunden"));
        q.open();
        const int row = findRow(q, q.fieldByName(QStringLiteral("nr")).index(), QString::number(nr), RowMatch::Equal);
        EXPECT_GE(row, 0);
        q.setCurrentRow(row);
        return q;
    }

    // Selecting all text first makes the typed text replace the old value instead of being
    // inserted into it. The Return key is what makes the edit hand its text to the field; the
    // bad-number test relies on this to get its message.
    static void type(QLineEdit& edit, const QString& text)
    {
        edit.selectAll();
        QTest::keyClicks(&edit, text);
        QTest::keyClick(&edit, Qt::Key_Return);
    }
};

TEST_F(EditsTest, TypedValuesArePostedToTheDatabase)
{
    TOBK_Query& q = customer(100002);
    TOBK_DataSource source(&q);
    TOBK_DBEdit name;
    TOBK_DBNumEdit rabatt;
    TOBK_DBDateEdit stand;
    TOBK_DBCheckBox stop(QStringLiteral("Lieferstop"));
    TOBK_UpdateBar bar;
    name.setDataField(&source, QStringLiteral("name"));
    rabatt.setDataField(&source, QStringLiteral("rabatt"));
    stand.setDataField(&source, QStringLiteral("kreditversicherung_stand"));
    stop.setDataField(&source, QStringLiteral("lieferstop"));
    q.fieldByName(QStringLiteral("lieferstop")).checkBox = true;
    bar.setDataSource(&source);
    EXPECT_EQ(name.property("dataField").toString(), QStringLiteral("name"));
    EXPECT_EQ(name.text(), QStringLiteral("Maschinenbau Weser AG"));

    // The first typed change puts the query from Browse into Edit. That turns the edit's base
    // colour to kEditingColor and gives the bar's editPost button its caption.
    type(name, QStringLiteral("Maschinenbau Weser SE"));
    EXPECT_EQ(q.state(), DatasetState::Edit);
    EXPECT_EQ(name.palette().color(QPalette::Base), fromBgr(kEditingColor));
    EXPECT_EQ(bar.button(QStringLiteral("editPost"))->text(), QStringLiteral("Speichern"));
    type(rabatt, QStringLiteral("12,5"));
    type(stand, QStringLiteral("24122026"));
    // The box is read before the click so the check on the committed value holds whatever was
    // stored: a stopped customer ends at 0, any other at 1.
    const bool wasStopped = stop.isChecked();
    stop.click();
    // Posting through the bar writes all four changes and returns the query to Browse. No message
    // may have been shown on the way.
    bar.button(QStringLiteral("editPost"))->click();
    EXPECT_EQ(q.state(), DatasetState::Browse);
    EXPECT_TRUE(messages().isEmpty()) << messages().join(u'|').toStdString();

    EXPECT_EQ(committed(QStringLiteral("select name from t_kunden where nr = 100002")).toString(), QStringLiteral("Maschinenbau Weser SE"));
    EXPECT_DOUBLE_EQ(committed(QStringLiteral("select rabatt from t_kunden where nr = 100002")).toDouble(), 12.5);
    EXPECT_EQ(committed(QStringLiteral("select kreditversicherung_stand from t_kunden where nr = 100002")).toDateTime().date(),
              QDate(2026, 12, 24));
    EXPECT_EQ(committed(QStringLiteral("select lieferstop from t_kunden where nr = 100002")).toInt(), wasStopped ? 0 : 1);
    // After the post the number is shown with two decimals and a comma, so "12,5" becomes "12,50".
    // The eight typed date digits are shown as day, month and year separated by dots, and the name
    // edit loses the editing colour.
    EXPECT_EQ(rabatt.text(), QStringLiteral("12,50"));
    EXPECT_EQ(stand.text(), QStringLiteral("24.12.2026"));
    EXPECT_NE(name.palette().color(QPalette::Base), fromBgr(kEditingColor));
}

TEST_F(EditsTest, BadNumberIsRefusedWithAGermanMessage)
{
    TOBK_Query& q = customer(100001);
    TOBK_DataSource source(&q);
    TOBK_DBNumEdit rabatt;
    rabatt.setDataField(&source, QStringLiteral("rabatt"));
    const QVariant before = q.fieldByName(QStringLiteral("rabatt")).value();
    // Text that is not a number produces exactly one message quoting that text, and the field
    // keeps the value it had before.
    type(rabatt, QStringLiteral("zwoelf"));
    EXPECT_EQ(messages(), QStringList{QStringLiteral("\"zwoelf\" ist keine gültige Zahl.")});
    EXPECT_EQ(q.fieldByName(QStringLiteral("rabatt")).value(), before);
}

TEST_F(EditsTest, SearchPanelTypingSetsTheCriteria)
{
    TOBK_Query& q = customer(100001);
    TOBK_DataSource source(&q);
    TOBK_SearchPanel panel;
    // Listing ORT as an edit link gives that search edit a tool button in its parent widget. The
    // lower-case lookups below still find both edits, and the edits report their data field in
    // upper case.
    panel.EditLinks = {QStringLiteral("ORT")};
    panel.setDataSource(&source);
    QLineEdit* name = panel.searchEdit(QStringLiteral("name"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->property("dataField").toString(), QStringLiteral("NAME"));
    EXPECT_NE(panel.searchEdit(QStringLiteral("ort"))->parentWidget()->findChild<QToolButton*>(), nullptr);

    // Typing alone already sets the criterion. Return then runs the search, where the trailing
    // star acts as a wildcard that matches exactly one customer here.
    QTest::keyClicks(name, QStringLiteral("Maschinen*"));
    EXPECT_EQ(q.criterion(QStringLiteral("name")), QStringLiteral("Maschinen*"));
    QTest::keyClick(name, Qt::Key_Return);
    q.fetchAll();
    ASSERT_EQ(q.rowCount(), 1);
    EXPECT_EQ(q.fieldByName(QStringLiteral("nr")).asInteger(), 100002);

    // A bound edit in search state writes criteria too, in the search colour.
    TOBK_DBEdit ort;
    ort.setDataField(&source, QStringLiteral("ort"));
    q.enterSearch();
    EXPECT_EQ(ort.palette().color(QPalette::Base), fromBgr(kSearchingColor));
    QTest::keyClicks(&ort, QStringLiteral("X"));
    EXPECT_EQ(q.criterion(QStringLiteral("ort")), QStringLiteral("X"));
    q.cancelSearch();
}
