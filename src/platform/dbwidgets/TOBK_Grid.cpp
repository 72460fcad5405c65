/*
 * Shows a dataset in a table view and keeps the view's current cell and the dataset's current row
 * in step, with m_syncing stopping each side from echoing the other's change. setDataSource leads
 * to rebind, which builds a new DatasetModel whenever the source swaps datasets and wires the
 * dataset's signals to row following, footer refresh and repaint. GridDelegate paints every cell
 * on the colour from cellBackground and gives edit-link fields a line edit with a button.
 * GridFooter paints the sums and counts that refreshFooter queries over the whole statement.
 * placeFooter and updateGeometries reserve a bottom margin for the footer and keep the layout
 * button in the top-left corner.
 */
#include "platform/dbwidgets/TOBK_Grid.h"

#include "platform/dataset/Connection.h"
#include "platform/dataset/DataSource.h"
#include "platform/dataset/DatasetModel.h"
#include "platform/dataset/DisplayFormat.h"
#include "platform/dataset/Field.h"
#include "platform/dataset/TOBK_Query.h"
#include "platform/dbwidgets/DbColors.h"
#include "platform/dbwidgets/TOBK_SearchPanel.h"
#include "platform/dbwidgets/WidgetServices.h"
#include "platform/firebird/FbError.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QToolButton>

namespace kv {

namespace {

QColor blend(const QColor& a, const QColor& b)
{
    // Averages each channel and drops alpha; white blended with orderingColor (255,243,205) gives
    // (255,249,230).
    return QColor((a.red() + b.red()) / 2, (a.green() + b.green()) / 2, (a.blue() + b.blue()) / 2);
}

// Paints the grid's own backgrounds instead of the style's selection.
class GridDelegate : public QStyledItemDelegate {
public:
    explicit GridDelegate(TOBK_Grid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Filling first and then clearing the selected and focus flags keeps the style from
        // painting its own selection over the colour chosen by cellBackground.
        p->fillRect(option.rect, m_grid->cellBackground(index.row(), index.column()));
        QStyleOptionViewItem opt = option;
        opt.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
        QStyledItemDelegate::paint(p, opt, index);
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        Field* f = m_grid->datasetModel()->fieldOfColumn(index.column());
        // Columns without a field, and fields not in EditLinks (compared ignoring case), get the
        // default editor.
        if (!f || !m_grid->EditLinks.contains(f->fieldName(), Qt::CaseInsensitive))
            return QStyledItemDelegate::createEditor(parent, option, index);
        // A lookup cell: the text plus the ellipsis button.
        auto* box = new QWidget(parent);
        box->setAutoFillBackground(true);
        auto* edit = new QLineEdit(box);
        // setEditorData and setModelData find the lookup editor by this object name, which is how
        // they tell it from a default editor.
        edit->setObjectName(QStringLiteral("edit"));
        edit->setFrame(false);
        auto* button = new QToolButton(box);
        button->setText(QStringLiteral("..."));
        button->setFixedWidth(16);
        auto* l = new QHBoxLayout(box);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(0);
        l->addWidget(edit);
        l->addWidget(button);
        // The view focuses the editor box; the proxy passes that focus on to the line edit.
        box->setFocusProxy(edit);
        const QString name = f->fieldName();
        // Grid pointer and field name are captured by value; with no OnEditButton set, a click
        // does nothing.
        QObject::connect(button, &QToolButton::clicked, box, [grid = m_grid, name] {
            if (grid->OnEditButton) grid->OnEditButton(*grid, name);
        });
        return box;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        if (auto* edit = editor->findChild<QLineEdit*>(QStringLiteral("edit")))
            edit->setText(index.data(Qt::EditRole).toString());
        else QStyledItemDelegate::setEditorData(editor, index);
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        try {
            if (auto* edit = editor->findChild<QLineEdit*>(QStringLiteral("edit"))) {
                // Text is written only after the user typed, so opening and closing the editor
                // leaves the field as it was.
                if (edit->isModified()) model->setData(index, edit->text());
            } else {
                QStyledItemDelegate::setModelData(editor, model, index);
            }
        } catch (const kv::Error& e) {
            // An error raised while writing is shown as a warning; an error with an empty message
            // is dropped silently.
            if (!e.message().isEmpty()) widgetServices().warning(e.message());
        }
    }

private:
    TOBK_Grid* m_grid;
};

// The sum/count line under the grid, aligned with the columns.
class GridFooter : public QWidget {
public:
    explicit GridFooter(TOBK_Grid* grid) : QWidget(grid), m_grid(grid) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), fromBgr(kGridFixedColor));
        p.setPen(palette().color(QPalette::WindowText));
        // Section positions are relative to the viewport, which starts right of the vertical
        // header, while the footer starts at the frame edge, so the header width is added.
        const int x0 = m_grid->verticalHeader()->isVisible() ? m_grid->verticalHeader()->width() : 0;
        for (int c = 0; c < m_grid->model()->columnCount(); ++c) {
            const QString text = m_grid->footerText(c);
            if (text.isEmpty()) continue;
            const int x = x0 + m_grid->horizontalHeader()->sectionViewportPosition(c);
            // Text is kept 3 pixels in from each side of the column.
            const QRect r(x + 3, 0, m_grid->columnWidth(c) - 6, height());
            const Field* f = m_grid->datasetModel()->fieldOfColumn(c);
            // Text follows the field's alignment, and is left-aligned for a column with no field.
            p.drawText(r, int(f ? f->effectiveAlignment() : Qt::AlignLeft) | Qt::AlignVCenter, text);
        }
    }

private:
    TOBK_Grid* m_grid;
};

} // namespace

TOBK_Grid::TOBK_Grid(QWidget* parent) : QTableView(parent)
{
    setItemDelegate(new GridDelegate(this));
    setShowGrid(false);
    setAlternatingRowColors(false); // painted by the delegate
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // AnyKeyPressed lets typing on a cell start editing it.
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    setCornerButtonEnabled(false);
    setFrameShadow(QFrame::Sunken);
    // The footer uses this same row height in placeFooter and updateGeometries.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    // The layout button is sized to this width in updateGeometries.
    verticalHeader()->setFixedWidth(16);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    const QString fixed = fromBgr(kGridFixedColor).name();
    horizontalHeader()->setStyleSheet(QStringLiteral("QHeaderView::section { background-color: %1; border: 0px;"
                                                     " border-right: 1px solid #c8c8c8; border-bottom: 1px solid #c8c8c8;"
                                                     " padding: 2px 4px; }").arg(fixed));
    verticalHeader()->setStyleSheet(QStringLiteral("QHeaderView::section { background-color: %1; border: 0px;"
                                                   " border-bottom: 1px solid #dcdcdc; }").arg(fixed));

    // The button sits over the header corner, whose select-all button is switched off above.
    m_layoutButton = new QToolButton(this);
    m_layoutButton->setText(GridLayoutModify.Button);
    m_layoutButton->setToolTip(QStringLiteral("Tabellen-Ansicht"));
    m_layoutButton->setAutoRaise(true);
    connect(m_layoutButton, &QToolButton::clicked, this, [this] { openLayoutDialog(); });

    m_footer = new GridFooter(this);
    // The footer stays hidden until refreshFooter finds a sum or count column.
    m_footer->hide();

    // The current-row colour depends on which data source has focus, so any focus change repaints.
    connect(&DataSourceFocus::instance(), &DataSourceFocus::focusedChanged, this, [this] { viewport()->update(); });
}

TOBK_Grid::~TOBK_Grid() = default;

// m_source is a QPointer, so a deleted source reads as null here.
Dataset* TOBK_Grid::dataset() const { return m_source ? m_source->dataset() : nullptr; }

// Null when there is no dataset or it is not a TOBK_Query.
TOBK_Query* TOBK_Grid::query() const { return qobject_cast<TOBK_Query*>(dataset()); }

void TOBK_Grid::setDataSource(TOBK_DataSource* source)
{
    // Only the old source's connections to this grid are dropped.
    if (m_source) disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (m_source) connect(m_source, &TOBK_DataSource::datasetChanged, this, [this] { rebind(); });
    rebind();
}

void TOBK_Grid::rebind()
{
    // Connections to the previous dataset are cut before the new model is set, so its signals no
    // longer reach this grid.
    for (const auto& c : m_conns) disconnect(c);
    m_conns.clear();
    QAbstractItemModel* old = model();
    m_model = nullptr;
    Dataset* d = dataset();
    if (d) {
        m_model = new DatasetModel(d, this);
        setModel(m_model);
        m_conns << connect(d, &Dataset::currentRowChanged, this, [this] { followDataset(); })
                << connect(d, &Dataset::stateChanged, this, [this](DatasetState s) {
                       if (s == DatasetState::Browse && hasFooter()) refreshFooter(); // after a post
                       viewport()->update();
                   })
                << connect(d, &Dataset::rowsReset, this, [this] {
                       // After a reset, column widths, footer and current row are all read again.
                       applyWidths();
                       refreshFooter();
                       followDataset();
                   })
                << connect(d, &Dataset::rowRemoved, this, [this] { refreshFooter(); });
    } else {
        setModel(nullptr);
    }
    // Only a model this grid created is deleted, and deferred, so a model owned elsewhere
    // survives.
    if (old && old->parent() == this) old->deleteLater();
    // These also run when there is no dataset; each one then returns early or clears its state.
    applyWidths();
    refreshFooter();
    followDataset();
}

void TOBK_Grid::applyWidths()
{
    if (!m_model) return;
    for (int c = 0; c < m_model->columnCount(); ++c) {
        const Field* f = m_model->fieldOfColumn(c);
        // A zero or negative displayWidth leaves the column's width as it is.
        if (f && f->displayWidth > 0) setColumnWidth(c, f->displayWidth);
    }
}

void TOBK_Grid::followDataset()
{
    Dataset* d = dataset();
    // While currentChanged is moving the dataset, the row change it causes is ignored here;
    // currentChanged calls this again once it is done.
    if (!d || !m_model || m_syncing) return;
    const int row = d->currentRow();
    // A row not yet in the model, or no current row, only repaints.
    if (row < 0 || row >= m_model->rowCount()) {
        viewport()->update();
        return;
    }
    m_syncing = true;
    // Keeps the column the user was in, or column 0 when there is no current cell.
    const int col = currentIndex().isValid() ? currentIndex().column() : 0;
    setCurrentIndex(m_model->index(row, qMax(0, col)));
    m_syncing = false;
    viewport()->update();
}

void TOBK_Grid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    Dataset* d = dataset();
    // Changes made by followDataset, or a move onto the dataset's own row, only repaint.
    if (m_syncing || !d || !current.isValid() || current.row() == d->currentRow()) {
        viewport()->update();
        return;
    }
    m_syncing = true;
    try {
        d->setCurrentRow(current.row()); // posts a pending edit first
    } catch (const kv::Error& e) {
        // A refused move shows its message as a warning, and an empty message shows nothing.
        if (!e.message().isEmpty()) widgetServices().warning(e.message());
    }
    m_syncing = false;
    followDataset(); // back to the dataset's row when it refused to move
}

void TOBK_Grid::setOrderingField(const QString& field)
{
    m_orderingField = field;
    viewport()->update();
}

QColor TOBK_Grid::cellBackground(int row, int column) const
{
    Dataset* d = dataset();
    const bool browsing = d && d->state() == DatasetState::Browse;
    // No row is highlighted in Search state. With one of the two default colours, the current row
    // takes the connection's focused or unfocused colour according to the source's focus; any
    // other CurrentRowColor is used as it is.
    if (d && d->state() != DatasetState::Search && row == d->currentRow()) {
        if (CurrentRowColor == kDefaultCurrentRowColor || CurrentRowColor == kDefaultCurrentRowColor2) {
            const bool focused = m_source && m_source->isFocused();
            return fromBgr(focused ? d->connection().GridFocusedColor : d->connection().GridUnFocusedColor);
        }
        return fromBgr(CurrentRowColor);
    }
    // Marking comes after the current row, and marked rows get no ordering blend.
    if (rowMarked && rowMarked(row)) return markColor;
    // Even rows (0, 2, ...) take the alternate colour and odd rows the palette base.
    QColor c = row % 2 == 0 ? fromBgr(kGridAlternateColor) : palette().color(QPalette::Base);
    // The ordering column is blended only in Browse state, and only when an ordering field is set.
    if (browsing && !m_orderingField.isEmpty() && m_model) {
        const Field* f = m_model->fieldOfColumn(column);
        if (f && f->fieldName().compare(m_orderingField, Qt::CaseInsensitive) == 0) c = blend(c, orderingColor);
    }
    return c;
}

int TOBK_Grid::openLayoutDialog()
{
    TOBK_Query* q = query();
    // Returns 0 without a query, and the dialog is not shown.
    if (!q) return 0;
    const int result = TGridLayoutDialog::edit(*q, GridLayoutModify, this);
    // Columns, widths, footer and current cell are rebuilt whatever the dialog returned.
    if (m_model) m_model->rebuildColumns();
    applyWidths();
    refreshFooter();
    followDataset();
    return result;
}

void TOBK_Grid::setupLinks(bool lookupLinks)
{
    TOBK_Query* q = query();
    // Lookup field names are added only when not already present (compared ignoring case), so
    // repeated calls add no duplicates.
    if (lookupLinks && q)
        for (const TOBK_LookupField& l : q->LookupFields)
            if (!EditLinks.contains(l.FieldName, Qt::CaseInsensitive)) EditLinks << l.FieldName;
    if (m_searchPanel) {
        // The search panel receives every grid link it lacks and is rebuilt even when none was
        // added.
        for (const QString& f : EditLinks)
            if (!m_searchPanel->EditLinks.contains(f, Qt::CaseInsensitive)) m_searchPanel->EditLinks << f;
        m_searchPanel->rebuild();
    }
}

Field* TOBK_Grid::selectedField() const
{
    return m_model && currentIndex().isValid() ? m_model->fieldOfColumn(currentIndex().column()) : nullptr;
}

// The footer exists exactly when at least one column has a text.
bool TOBK_Grid::hasFooter() const { return !m_footerTexts.isEmpty(); }

QString TOBK_Grid::footerText(int column) const { return m_footerTexts.value(column); }

void TOBK_Grid::refreshFooter()
{
    // Cleared first, so an inactive dataset, no flagged columns or a failed query all leave no
    // footer.
    m_footerTexts.clear();
    Dataset* d = dataset();
    if (d && m_model && d->isActive()) {
        QStringList exprs;
        QList<QPair<int, int>> parts; // column, 1 sum / 2 count
        for (int c = 0; c < m_model->columnCount(); ++c) {
            const Field* f = m_model->fieldOfColumn(c);
            // Calculated fields are skipped. Bit 1 of trimming asks for a sum on numeric fields
            // and bit 2 for a count; with both bits set, a column gets a sum and then a count.
            if (!f || f->isCalculated()) continue;
            if ((f->trimming & 1) && f->isNumeric()) {
                exprs << QStringLiteral("sum(%1)").arg(f->fieldName());
                parts.append({c, 1});
            }
            if (f->trimming & 2) {
                exprs << QStringLiteral("count(%1)").arg(f->fieldName());
                parts.append({c, 2});
            }
        }
        if (!exprs.isEmpty()) {
            try {
                // Over the whole result, not just the fetched rows.
                kv::fb::Statement st(d->transaction().fb());
                // The dataset's statement becomes a derived table, as in "select sum(A), count(B)
                // from (...)", so the totals cover all rows and not just the fetched ones.
                st.prepare(QStringLiteral("select ") + exprs.join(QStringLiteral(", ")) + QStringLiteral(" from (")
                           + d->effectiveSql(false) + u')');
                const QVariantMap params = d->effectiveParams();
                // Parameters are looked up by upper-case name; a name not in the map is given an
                // invalid QVariant.
                for (const QString& name : st.paramNames()) st.setParam(name, params.value(name.toUpper()));
                st.execute();
                // exprs and parts were appended in step, so i indexes both a result column of the
                // single row and its footer slot.
                for (int i = 0; i < parts.size() && st.hasRow(); ++i) {
                    const auto [c, kind] = parts[i];
                    const Field* f = m_model->fieldOfColumn(c);
                    QString text;
                    if (kind == 1) {
                        // A field without a display format uses a two-decimal pattern; a null sum,
                        // as over no rows, shows as a formatted 0.
                        const QString fmt = f->displayFormat.isEmpty() ? QStringLiteral("#,##0.00") : f->displayFormat;
                        text = st.isNull(i) ? formatNumber(0, fmt) : formatNumber(st.asDouble(i), fmt);
                    } else {
                        text = QStringLiteral("%1").arg(st.asInt64(i));
                    }
                    // A column with both a sum and a count shows them joined as "sum / count", in
                    // that order.
                    m_footerTexts[c] = m_footerTexts.contains(c) ? m_footerTexts[c] + QStringLiteral(" / ") + text : text;
                }
            } catch (const kv::fb::FbError&) {
                m_footerTexts.clear(); // a statement the server cannot wrap gets no footer
            }
        }
    }
    placeFooter();
    m_footer->update();
}

void TOBK_Grid::placeFooter()
{
    if (!m_footer) return;
    // The footer is one default row high, or 0 when there is no footer.
    const int h = hasFooter() ? verticalHeader()->defaultSectionSize() : 0;
    // Left and top repeat the header sizes and the bottom reserves the footer row.
    setViewportMargins(verticalHeader()->isVisible() ? verticalHeader()->width() : 0,
                       horizontalHeader()->isVisible() ? horizontalHeader()->height() : 0, 0, h);
    m_footer->setVisible(h > 0);
    if (h > 0) {
        const QRect vp = viewport()->geometry();
        // The footer sits just below the viewport, spanning the inside of the frame.
        m_footer->setGeometry(frameWidth(), vp.bottom() + 1, width() - 2 * frameWidth(), h);
    }
}

void TOBK_Grid::updateGeometries()
{
    QTableView::updateGeometries();
    // These members are null until the constructor has created them.
    if (!m_layoutButton || !m_footer) return; // still being built
    // The base call sets the viewport margins only for the headers, so the footer's bottom margin
    // and position are applied again after it.
    if (hasFooter()) {
        const QMargins m = viewportMargins();
        setViewportMargins(m.left(), m.top(), 0, verticalHeader()->defaultSectionSize());
        const QRect vp = viewport()->geometry();
        m_footer->setGeometry(frameWidth(), vp.bottom() + 1, width() - 2 * frameWidth(), verticalHeader()->defaultSectionSize());
    }
    // 16 when the vertical header is hidden, the same as that header's fixed width.
    const int w = verticalHeader()->isVisible() ? verticalHeader()->width() : 16;
    m_layoutButton->setGeometry(frameWidth(), frameWidth(), w, horizontalHeader()->height());
    // Raised so the headers do not cover it.
    m_layoutButton->raise();
}

void TOBK_Grid::resizeEvent(QResizeEvent* e)
{
    QTableView::resizeEvent(e);
    updateGeometries();
}

void TOBK_Grid::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    // Only horizontal scrolling shifts the columns under the footer; vertical scrolling needs no
    // footer repaint.
    if (dx && m_footer) m_footer->update();
}

void TOBK_Grid::focusInEvent(QFocusEvent* e)
{
    // Marking the source as focused sends focusedChanged, which repaints the current-row colour in
    // every grid.
    if (m_source) m_source->setFocused();
    QTableView::focusInEvent(e);
}

void TOBK_Grid::keyPressEvent(QKeyEvent* e)
{
    Dataset* d = dataset();
    try {
        // Escape cancels the dataset edit only while no cell editor is open; with an editor open,
        // the view handles the key and closes the editor.
        if (d && e->key() == Qt::Key_Escape && d->isEditing() && state() != QAbstractItemView::EditingState) {
            d->cancel();
            return;
        }
        if (d && e->key() == Qt::Key_Space && m_model && currentIndex().isValid()) {
            // Check-box cells toggle with the space key.
            if (Field* f = m_model->fieldOfColumn(currentIndex().column()); f && f->checkBox) {
                // Checked turns into Unchecked, and any other state, partial included, turns into
                // Checked.
                const auto now = currentIndex().data(Qt::CheckStateRole).toInt();
                m_model->setData(currentIndex(), now == Qt::Checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
                return;
            }
        }
    } catch (const kv::Error& err) {
        // The error is shown as a warning and the key goes no further.
        if (!err.message().isEmpty()) widgetServices().warning(err.message());
        return;
    }
    QTableView::keyPressEvent(e);
}

} // namespace kv
