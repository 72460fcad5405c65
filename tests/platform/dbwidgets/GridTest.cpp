/*
 * Tests the data-aware grid and its helpers over the customer table. It covers alternating and
 * current-row colours tied to the focused data source, the ordering column, a check-box column
 * with its own checked and unchecked values, footer totals, the column-layout dialog, lookup
 * buttons, the resizable panel and the row delegate's painting. Dialogs are never left to a user:
 * a test sets the fixture's onExec to a function that receives the dialog, works it and returns
 * its result code. Colours are compared through fromBgr because stored colour values keep red in
 * the low byte.
 */
#include "WidgetFixture.h"

#include "platform/dataset/DataSource.h"
#include "platform/dataset/DatasetModel.h"
#include "platform/dataset/DisplayFormat.h"
#include "platform/dataset/Field.h"
#include "platform/dbwidgets/DbColors.h"
#include "platform/dbwidgets/GridLayoutDialog.h"
#include "platform/dbwidgets/GridRowDelegate.h"
#include "platform/dbwidgets/Lookup.h"
#include "platform/dbwidgets/Panels.h"
#include "platform/dbwidgets/TOBK_Grid.h"
#include "platform/dbwidgets/TOBK_SearchPanel.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

using namespace kv;

class GridTest : public WidgetTest {
protected:
    // Only builds the query. Each test opens it itself, so page size and field lists can be set
    // before open.
    TOBK_Query& customers()
    {
        TOBK_Query& q = query(QStringLiteral("select nr, name, ort, rabatt, ist_grosshdlrnr from t_kunden order by nr"),
                              QStringLiteral("t_kunden"));
        return q;
    }

    // Collects the horizontal header captions in column order, so a test can compare the visible
    // titles before and after a dialog.
    static QStringList headers(const TOBK_Grid& g)
    {
        QStringList out;
        for (int c = 0; c < g.model()->columnCount(); ++c) out << g.model()->headerData(c, Qt::Horizontal).toString();
        return out;
    }
};

// Stored colours are 0x00BBGGRR: the low byte is red. The comparisons above use fromBgr itself,
// so the channel order is checked here against plain RGB values.
TEST(BgrColor, LowByteIsRed)
{
    // Each case pairs a stored value with the expected colour. For example, reading 0x123456 from
    // the low byte up gives red 0x56, green 0x34 and blue 0x12.
    const struct { int bgr; QColor rgb; } cases[] = {
        {0x0000FF, QColor(255, 0, 0)},
        {0x00FF00, QColor(0, 255, 0)},
        {0xFF0000, QColor(0, 0, 255)},
        {0x123456, QColor(0x56, 0x34, 0x12)},
        {16316664, QColor(248, 248, 248)},          // grid's even rows
        {0x7F000000 | 0x0080FF, QColor(255, 128, 0)}, // the byte above blue is ignored
    };
    for (const auto& c : cases) EXPECT_EQ(fromBgr(c.bgr), c.rgb) << c.bgr;
}

TEST_F(GridTest, RowsAlternateAndCurrentRowFollowsTheFocus)
{
    TOBK_Query& q = customers();
    q.open();
    TOBK_DataSource source(&q), other;
    TOBK_Grid grid;
    grid.setDataSource(&source);
    // The freshly opened query stands on row 0. Below it, rows 1 and 3 keep the grid's base colour
    // and row 2 gets 16316664, which is 248 in every channel.
    ASSERT_EQ(q.currentRow(), 0);
    const QColor window = grid.palette().color(QPalette::Base);
    EXPECT_EQ(grid.cellBackground(1, 0), window);
    EXPECT_EQ(grid.cellBackground(2, 0), fromBgr(16316664));
    EXPECT_EQ(grid.cellBackground(3, 0), window);

    // Row 0 is current, so its colour depends on which data source has the focus. The grid's own
    // source gives the connection's focused colour and any other source the unfocused one. The
    // last check makes sure the two cases can be told apart at all.
    source.setFocused();
    EXPECT_EQ(grid.cellBackground(0, 0), fromBgr(q.connection().GridFocusedColor));
    other.setFocused();
    EXPECT_EQ(grid.cellBackground(0, 0), fromBgr(q.connection().GridUnFocusedColor));
    EXPECT_NE(fromBgr(q.connection().GridFocusedColor), fromBgr(q.connection().GridUnFocusedColor));

    // The grid's own row follows the dataset, and the dataset the grid.
    grid.setCurrentIndex(grid.model()->index(2, 1));
    EXPECT_EQ(q.currentRow(), 2);
    EXPECT_EQ(grid.cellBackground(0, 0), fromBgr(16316664)); // row 0 is an even row again
    q.setCurrentRow(3);
    EXPECT_EQ(grid.currentIndex().row(), 3);

    grid.CurrentRowColor = 255; // not a default: used as it is
    // 255 fills only the low byte, so the current row 3 is painted pure red.
    EXPECT_EQ(grid.cellBackground(3, 0), QColor(255, 0, 0));
}

TEST_F(GridTest, OrderingColumnIsBlendedWhileBrowsing)
{
    TOBK_Query& q = customers();
    q.open();
    TOBK_DataSource source(&q);
    TOBK_Grid grid;
    grid.setDataSource(&source);
    // Once nr is the ordering field, its column is painted differently from the name column while
    // browsing. In Edit state both columns get the same colour again, and cancel drops the edit
    // state afterwards.
    grid.setOrderingField(QStringLiteral("nr"));
    const int nr = grid.datasetModel()->columnOfField(QStringLiteral("nr"));
    const int name = grid.datasetModel()->columnOfField(QStringLiteral("name"));
    EXPECT_NE(grid.cellBackground(2, nr), grid.cellBackground(2, name));
    q.edit();
    EXPECT_EQ(grid.cellBackground(2, nr), grid.cellBackground(2, name));
    q.cancel();
}

TEST_F(GridTest, CheckBoxColumnTogglesBetweenOneAndTwo)
{
    TOBK_Query& q = customers();
    q.open();
    Field& f = q.fieldByName(QStringLiteral("ist_grosshdlrnr"));
    // The field stores 1 when checked and 2 when unchecked. The grid's columns are rebuilt after
    // binding, and the left-aligned header is then checked on that column.
    f.checkBox = true;
    f.checkedValue = 1;
    f.uncheckedValue = 2;
    TOBK_DataSource source(&q);
    TOBK_Grid grid;
    grid.setDataSource(&source);
    grid.datasetModel()->rebuildColumns();
    const int col = grid.datasetModel()->columnOfField(QStringLiteral("ist_grosshdlrnr"));
    // A numeric check-box column: its title stands left, over the box.
    EXPECT_EQ(grid.model()->headerData(col, Qt::Horizontal, Qt::TextAlignmentRole).toInt(), int(Qt::AlignLeft | Qt::AlignVCenter));
    const int row = int(q.currentRow());
    const int nr = int(q.fieldByName(QStringLiteral("nr")).asInteger());
    grid.setCurrentIndex(grid.model()->index(row, col));
    const bool before = f.isChecked();
    // Each Space toggles the current cell, so two presses bring the value back to its start
    // whichever it was. For an unchecked start, one more press leaves the box checked, so the
    // first post always writes 1.
    QTest::keyClick(&grid, Qt::Key_Space);
    EXPECT_EQ(f.value().toInt(), before ? 2 : 1);
    QTest::keyClick(&grid, Qt::Key_Space);
    EXPECT_EQ(f.value().toInt(), before ? 1 : 2);
    if (!before) QTest::keyClick(&grid, Qt::Key_Space); // end on "checked"
    EXPECT_EQ(grid.model()->index(row, col).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    q.post();
    EXPECT_EQ(committed(QStringLiteral("select ist_grosshdlrnr from t_kunden where nr = %1").arg(nr)).toInt(), 1);
    // A further Space after the post flips the value to 2, which the second post writes.
    QTest::keyClick(&grid, Qt::Key_Space);
    q.post();
    EXPECT_EQ(committed(QStringLiteral("select ist_grosshdlrnr from t_kunden where nr = %1").arg(nr)).toInt(), 2);
}

TEST_F(GridTest, FooterSumsAndCountsTheWholeResult)
{
    TOBK_Query& q = customers();
    q.setPageSize(2); // fewer rows fetched than exist
    // The trimming entries request footer totals: RABATT=1 a sum and NR=2 a count. The dialog test
    // shows that sum plus count is stored as 3, so the flags add up.
    q.fieldsTrimming = {QStringLiteral("RABATT=1"), QStringLiteral("NR=2")};
    q.open();
    TOBK_DataSource source(&q);
    TOBK_Grid grid;
    grid.setDataSource(&source);
    ASSERT_TRUE(grid.hasFooter());
    // The demo company: six customers, one with 3 % discount; two of them fetched so far.
    EXPECT_EQ(q.rowCount(), 2);
    // Although only two rows are fetched, the footer covers all six customers: the sum is shown
    // with two decimals and a comma, and the count as a plain number. A column without a trimming
    // entry has an empty footer.
    EXPECT_EQ(grid.footerText(grid.datasetModel()->columnOfField(QStringLiteral("rabatt"))), QStringLiteral("3,00"));
    EXPECT_EQ(grid.footerText(grid.datasetModel()->columnOfField(QStringLiteral("nr"))), QStringLiteral("6"));
    EXPECT_TRUE(grid.footerText(grid.datasetModel()->columnOfField(QStringLiteral("name"))).isEmpty());
}

TEST_F(GridTest, LayoutDialogCancelLeavesTheGridAsBefore)
{
    TOBK_Query& q = customers();
    q.setTableName(QStringLiteral("t_kunden"));
    q.fieldsDisplayLabel = {QStringLiteral("NAME=Firma")};
    q.fieldsTrimming = {QStringLiteral("RABATT=1")};
    q.open();
    TOBK_DataSource source(&q);
    TOBK_Grid grid;
    grid.setDataSource(&source);
    // Snapshots the layout lists, the header captions and the rabatt footer, so each can be
    // compared after the dialog is rejected.
    const LayoutLists lists = LayoutLists::of(q);
    const QStringList heads = headers(grid);
    const QString footer = grid.footerText(grid.datasetModel()->columnOfField(QStringLiteral("rabatt")));
    // The handler moves a row, renames a caption and clears a check box, then rejects. None of
    // these changes may reach the query's lists, the headers, the footer or the button caption.
    onExec = [](QDialog& d) {
        auto& dlg = dynamic_cast<TGridLayoutDialog&>(d);
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Ansicht Tabelle \"t_kunden\""));
        dlg.moveRow(2, 0);
        dlg.table()->item(1, 2)->setText(QStringLiteral("Anders"));
        static_cast<QCheckBox*>(dlg.table()->cellWidget(3, 7))->setChecked(false);
        return int(QDialog::Rejected);
    };
    grid.layoutButton()->click();
    EXPECT_EQ(LayoutLists::of(q), lists);
    EXPECT_EQ(headers(grid), heads);
    EXPECT_EQ(grid.footerText(grid.datasetModel()->columnOfField(QStringLiteral("rabatt"))), footer);
    EXPECT_EQ(grid.layoutButton()->text(), QStringLiteral("..."));
}

TEST_F(GridTest, LayoutDialogOkRewritesTheListsInRowOrder)
{
    TOBK_Query& q = query(QStringLiteral("select nr, name, rabatt from t_kunden"), QStringLiteral("t_kunden"));
    q.open();
    TOBK_DataSource source(&q);
    TOBK_Grid grid;
    grid.setDataSource(&source);
    // Each dialog row stands for one field in query order. The test uses cell-widget column 5 as
    // sum, 6 as count and 7 as visible.
    onExec = [](QDialog& d) {
        auto& dlg = dynamic_cast<TGridLayoutDialog&>(d);
        dlg.moveRow(1, 0); // name first
        static_cast<QCheckBox*>(dlg.table()->cellWidget(1, 7))->setChecked(false); // nr hidden
        static_cast<QCheckBox*>(dlg.table()->cellWidget(2, 5))->setChecked(true);  // sum of rabatt
        static_cast<QCheckBox*>(dlg.table()->cellWidget(2, 6))->setChecked(true);  // and count
        return int(QDialog::Accepted);
    };
    EXPECT_EQ(grid.openLayoutDialog(), int(QDialog::Accepted));
    // After Accept the lists are rewritten from the rows top to bottom. fieldsIndex and
    // fieldsAlignment follow the new order with name first, and only the hidden field appears in
    // fieldsVisible. Sum plus count on rabatt give the trimming value 3. fieldsDisplayLabel is
    // written too, with each caption as it stands.
    EXPECT_EQ(q.fieldsIndex, (QStringList{QStringLiteral("NAME"), QStringLiteral("NR"), QStringLiteral("RABATT")}));
    EXPECT_EQ(q.fieldsVisible, QStringList{QStringLiteral("NR=False")});
    EXPECT_EQ(q.fieldsTrimming, QStringList{QStringLiteral("RABATT=3")});
    EXPECT_EQ(q.fieldsAlignment, (QStringList{QStringLiteral("NAME=L"), QStringLiteral("NR=R"), QStringLiteral("RABATT=R")}));
    EXPECT_EQ(q.fieldsDisplayLabel.first(), QStringLiteral("NAME=NAME"));
    // The hidden nr column drops out of the headers, and the new trimming entry makes the grid
    // show a footer.
    EXPECT_EQ(headers(grid), (QStringList{QStringLiteral("NAME"), QStringLiteral("RABATT")}));
    EXPECT_TRUE(grid.hasFooter());
}

TEST_F(GridTest, LayoutDialogWithNothingToOfferOnlySaysSo)
{
    TOBK_Query& q = customers();
    // A visual field list naming only a field the query does not have leaves nothing to lay out.
    // openLayoutDialog therefore returns Rejected and shows exactly one message.
    q.FieldsVisual = {QStringLiteral("gibt_es_nicht")};
    q.open();
    TOBK_DataSource source(&q);
    TOBK_Grid grid;
    grid.setDataSource(&source);
    EXPECT_EQ(grid.openLayoutDialog(), int(QDialog::Rejected));
    EXPECT_EQ(messages(), QStringList{QStringLiteral("In dieser Tabelle sind keine Einstellungen vorgesehen.")});
}

TEST_F(GridTest, LookupFieldsBecomeEditLinksOfGridAndSearchPanel)
{
    TOBK_Query& q = customers();
    TOBK_LookupField def;
    def.FieldName = QStringLiteral("ort");
    def.SearchField = QStringLiteral("ort");
    q.LookupFields << def;
    q.open();
    TOBK_DataSource source(&q);
    TOBK_SearchPanel panel;
    panel.setDataSource(&source);
    EXPECT_EQ(panel.searchEdit(QStringLiteral("ort"))->parentWidget(), &panel); // no button yet
    TOBK_Grid grid;
    grid.setDataSource(&source);
    grid.setSearchPanel(&panel);
    // setupLinks(true) copies the query's lookup field into the grid's EditLinks. With a search
    // panel attached, it also gives the panel's ort edit a button; clicking that button calls
    // OnEditButton with the field name in upper case.
    grid.setupLinks(true);
    EXPECT_EQ(grid.EditLinks, QStringList{QStringLiteral("ort")});
    QLineEdit* ort = panel.searchEdit(QStringLiteral("ort"));
    ASSERT_NE(ort, nullptr);
    auto* button = ort->parentWidget()->findChild<QToolButton*>();
    ASSERT_NE(button, nullptr);
    QString clicked;
    panel.OnEditButton = [&clicked](TOBK_SearchPanel&, const QString& field, QLineEdit*) { clicked = field; };
    button->click();
    EXPECT_EQ(clicked, QStringLiteral("ORT"));
}

TEST_F(GridTest, EllipsisCellEditorShowsTheValueRunsTheLookupAndKeepsTheChoice)
{
    TOBK_Query& q = customers();
    TOBK_LookupField def;
    def.FieldName = QStringLiteral("ort");
    def.SearchField = QStringLiteral("ort");
    def.QuerySql = QStringLiteral("select distinct ort from t_kunden");
    q.LookupFields << def;
    q.open();
    TOBK_DataSource source(&q);
    TOBK_Grid grid;
    grid.setDataSource(&source);
    QStringList pressed;
    // The handler records the pressed field and runs the lookup for the query from the grid. The
    // lookup form is then worked by onExec below.
    grid.OnEditButton = [&](TOBK_Grid& g, const QString& field) {
        pressed << field;
        LookupCall(q, &g);
    };
    grid.setupLinks(true);
    grid.resize(700, 300);
    grid.show();

    // A column without lookup gets the plain editor.
    const QModelIndex name = grid.model()->index(0, grid.datasetModel()->columnOfField(QStringLiteral("name")));
    grid.setCurrentIndex(name);
    grid.edit(name);
    ASSERT_NE(grid.indexWidget(name), nullptr);
    EXPECT_EQ(grid.indexWidget(name)->findChild<QToolButton*>(), nullptr);
    grid.closePersistentEditor(name);
    grid.setCurrentIndex({});

    // The query is put in Edit before the ort cell is edited. The lookup column gets a composite
    // editor: a line edit named edit, filled with the current value, and a "..." button.
    q.edit();
    const QModelIndex ort = grid.model()->index(0, grid.datasetModel()->columnOfField(QStringLiteral("ort")));
    grid.setCurrentIndex(ort);
    grid.edit(ort);
    QWidget* editor = grid.indexWidget(ort);
    ASSERT_NE(editor, nullptr);
    auto* edit = editor->findChild<QLineEdit*>(QStringLiteral("edit"));
    auto* button = editor->findChild<QToolButton*>();
    ASSERT_NE(edit, nullptr);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), QStringLiteral("..."));
    EXPECT_EQ(edit->text(), QStringLiteral("Ingolstadt"));

    // The form is not list-only because the query is being edited. Locating the row and pressing
    // OK writes that town into the field through the grid's button handler.
    onExec = [](QDialog& d) {
        auto& f = dynamic_cast<TLookUpForm1&>(d);
        EXPECT_FALSE(f.isListOnly());
        EXPECT_TRUE(f.query().locate({QStringLiteral("ORT")}, {QStringLiteral("Wien")}));
        f.okButton()->click();
        return d.result();
    };
    button->click();
    EXPECT_EQ(pressed, QStringList{QStringLiteral("ORT")});
    EXPECT_EQ(q.value(QStringLiteral("ort")).toString(), QStringLiteral("Wien"));

    // The editor closes without a typed change: the choice stays. Typing replaces it.
    grid.itemDelegate()->setModelData(editor, grid.model(), ort);
    EXPECT_EQ(q.value(QStringLiteral("ort")).toString(), QStringLiteral("Wien"));
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("Linz"));
    grid.itemDelegate()->setModelData(editor, grid.model(), ort);
    EXPECT_EQ(q.value(QStringLiteral("ort")).toString(), QStringLiteral("Linz"));
    // Cancel drops both the chosen and the typed value, so the field shows the stored town of the
    // first customer again.
    q.cancel();
    EXPECT_EQ(q.value(QStringLiteral("ort")).toString(), QStringLiteral("Ingolstadt"));
}

TEST(SMPanel, ResizesWithinItsLimitsAndMovesInsideItsParent)
{
    QWidget parent;
    parent.resize(400, 300);
    // The panel is placed at 50,50 with size 150 by 100 inside a 400 by 300 parent. edgesAt takes
    // panel coordinates: a point one pixel from the left is on the left edge, the far corner hits
    // right and bottom, and an inner point hits no edge.
    TOBK_SMPanel panel(QStringLiteral("Filter"), &parent);
    panel.setMinimumSize(100, 80);
    panel.setMaximumSize(200, 150);
    panel.setGeometry(50, 50, 150, 100);
    EXPECT_EQ(panel.edgesAt(QPoint(1, 50)), Qt::Edges(Qt::LeftEdge));
    EXPECT_EQ(panel.edgesAt(QPoint(149, 99)), Qt::Edges(Qt::RightEdge | Qt::BottomEdge));
    EXPECT_EQ(panel.edgesAt(QPoint(70, 50)), Qt::Edges());
    // Dragging the right-bottom corner far out is held at the maximum of 200 by 150. Dragging the
    // left edge to 140 would leave a width of 200 - 140 = 60, below the minimum 100, so the left
    // side stops at 100. A move with no edges is held inside the parent: x = 400 - 150 = 250, and
    // y = 0.
    panel.dragTo(Qt::RightEdge | Qt::BottomEdge, QPoint(500, 500), QRect(50, 50, 150, 100));
    EXPECT_EQ(panel.geometry(), QRect(50, 50, 200, 150));
    panel.dragTo(Qt::LeftEdge, QPoint(140, 0), QRect(50, 50, 150, 100));
    EXPECT_EQ(panel.geometry(), QRect(100, 50, 100, 100));
    panel.dragTo({}, QPoint(1000, -1000), QRect(50, 50, 150, 100));
    EXPECT_EQ(panel.geometry(), QRect(250, 0, 150, 100));
    // Limiting ResizeEdges to the bottom turns the left border back into a plain area.
    panel.ResizeEdges = Qt::BottomEdge;
    EXPECT_EQ(panel.edgesAt(QPoint(1, 50)), Qt::Edges());
}

// The row delegate paints on the grid's own background, adds the alternate colour to odd rows
// other than the current one, and lets the window style a row's text.
TEST_F(GridTest, RowDelegatePaintsRowsAsTheWindowStylesThem)
{
    TOBK_Query& q = customers();
    q.open();
    ASSERT_GE(q.recordCount(), 4);
    TOBK_DataSource source(&q);
    TOBK_Grid grid;
    grid.setDataSource(&source);
    grid.resize(600, 300);
    const QColor red(255, 0, 0); // black text never blends into pure red
    // The delegate calls the hook for each row with its style option; here only row 2 gets red
    // text.
    grid.setItemDelegate(new GridRowDelegate(&grid, true, [&](int row, QStyleOptionViewItem& o) {
        if (row == 2)
            o.palette.setColor(QPalette::Text, red);
    }));
    grid.show();
    // Processing events lets the shown grid paint before its viewport is grabbed into an image.
    QApplication::processEvents();
    const QImage shot = grid.viewport()->grab().toImage();
    // Samples one pixel two pixels inside the right border of a column 1 cell, at its vertical
    // middle.
    auto backAt = [&](int row) {
        const QRect r = grid.visualRect(grid.model()->index(row, 1));
        return QColor(shot.pixel(r.right() - 2, r.center().y()));
    };
    // True when any pixel inside the cell of column 1 has exactly the given colour.
    auto hasTextColour = [&](int row, const QColor& colour) {
        const QRect r = grid.visualRect(grid.model()->index(row, 1));
        for (int x = r.left(); x < r.right(); ++x)
            for (int y = r.top(); y < r.bottom(); ++y)
                if (QColor(shot.pixel(x, y)) == colour)
                    return true;
        return false;
    };
    // With row 0 current, the odd rows 1 and 3 get the delegate's alternate colour. Rows 0 and 2
    // keep the background the grid itself reports, and only row 2 carries red text.
    ASSERT_EQ(q.currentRow(), 0);
    EXPECT_EQ(backAt(1), fromBgr(GridRowDelegate::kAlternateRowColor));
    EXPECT_EQ(backAt(3), fromBgr(GridRowDelegate::kAlternateRowColor));
    EXPECT_EQ(backAt(2), grid.cellBackground(2, 1));
    EXPECT_EQ(backAt(0), grid.cellBackground(0, 1));
    EXPECT_TRUE(hasTextColour(2, red));
    EXPECT_FALSE(hasTextColour(1, red));
}
