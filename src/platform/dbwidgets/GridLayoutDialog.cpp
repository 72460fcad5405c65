/*
 * Shows and edits a query's grid column layout. layoutRows turns the query's fields, in their
 * stored column order, into TFieldProp rows. The dialog shows these rows in an editable table
 * whose rows can be moved up and down, and rows() reads the edits back. applyLayoutRows writes
 * them into the query's six "name=value" lists and into the open fields. edit() saves both the
 * lists and the field properties, restores them on cancel, and refreshes an active query either
 * way.
 */
#include "platform/dbwidgets/GridLayoutDialog.h"

#include "platform/dataset/Field.h"
#include "platform/dataset/TOBK_Query.h"
#include "platform/dbwidgets/WidgetServices.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kv {

namespace {

// Table column indices; ColCount_ is the number of columns, while ColCount is the "Anzahl" check
// box column.
enum Col { ColNr, ColName, ColLabel, ColWidth, ColAlign, ColSum, ColCount, ColVisible, ColCount_ };

QList<Field*> fieldsInViewOrder(TOBK_Query& q)
{
    QList<Field*> out;
    // Only the part of a fieldsIndex entry before the first '=' is taken as a name; unknown and
    // repeated names are skipped.
    for (const QString& name : q.fieldsIndex)
        if (Field* f = q.findField(name.section(u'=', 0, 0)); f && !out.contains(f)) out << f;
    // Fields not listed follow in dataset order; fieldsIndex {"B", "A=1"} over fields A, B, C
    // gives B, A, C.
    for (int i = 0; i < q.fieldCount(); ++i)
        if (!out.contains(&q.field(i))) out << &q.field(i);
    return out;
}

QChar alignmentLetter(Qt::Alignment a)
{
    // Right takes priority over centre; any other alignment counts as left.
    if (a & Qt::AlignRight) return u'R';
    if (a & Qt::AlignHCenter) return u'C';
    return u'L';
}

Qt::Alignment alignmentOf(QChar c)
{
    // Any letter other than R or C gives left; all three are vertically centred.
    if (c == u'R') return Qt::AlignRight | Qt::AlignVCenter;
    if (c == u'C') return Qt::AlignHCenter | Qt::AlignVCenter;
    return Qt::AlignLeft | Qt::AlignVCenter;
}

// Field properties the dialog changes, to put back after a cancel.
struct FieldLook {
    QString label;
    int width;
    Qt::Alignment alignment;
    bool visible;
    int trimming;
};

} // namespace

QList<TFieldProp> layoutRows(TOBK_Query& query)
{
    // The query is prepared first so that its field list exists when it is neither prepared nor
    // active.
    if (!query.isPrepared() && !query.isActive()) query.prepare();
    QList<TFieldProp> rows;
    for (Field* f : fieldsInViewOrder(query)) {
        // An empty FieldsVisual allows every column; otherwise names match case-insensitively.
        const bool allowed = query.FieldsVisual.isEmpty()
                          || query.FieldsVisual.contains(f->fieldName(), Qt::CaseInsensitive);
        if (!allowed || widgetServices().hiddenEverywhere(*f)) continue;
        TFieldProp p;
        p.fieldName = f->fieldName();
        // Without its own label a column shows its name with underscores as spaces, so "KUNDEN_NR"
        // shows as "KUNDEN NR".
        p.label = f->displayLabel.isEmpty() || f->displayLabel == f->fieldName()
                      ? QString(f->fieldName()).replace(u'_', u' ').trimmed()
                      : f->displayLabel;
        // A width of zero or less becomes 80.
        p.width = f->displayWidth > 0 ? f->displayWidth : 80;
        p.alignment = alignmentLetter(f->effectiveAlignment());
        p.numeric = f->isNumeric();
        // Trimming bit 1 marks a sum, kept only for numeric columns, and bit 2 marks a count.
        p.sum = p.numeric && (f->trimming & 1);
        p.count = f->trimming & 2;
        p.visible = f->visible;
        rows << p;
    }
    return rows;
}

void applyLayoutRows(TOBK_Query& query, const QList<TFieldProp>& rows)
{
    // Each list gets one "name=value" entry per column, in the dialog's row order.
    QStringList align, label, width, index, visible, trimming;
    for (const TFieldProp& p : rows) {
        align << p.fieldName + u'=' + p.alignment;
        label << p.fieldName + u'=' + p.label;
        width << p.fieldName + u'=' + QString::number(p.width);
        index << p.fieldName;
        // Only hidden columns are listed, as "name=False".
        if (!p.visible) visible << p.fieldName + QStringLiteral("=False");
        // A sum and a count give 3; a sum on a non-numeric column is dropped, and 0 is not listed.
        const int t = (p.sum && p.numeric ? 1 : 0) | (p.count ? 2 : 0);
        if (t) trimming << p.fieldName + u'=' + QString::number(t);
        // The lists take effect on the next open; the open dataset shows them at once.
        if (Field* f = query.findField(p.fieldName)) {
            f->alignment = alignmentOf(p.alignment);
            f->displayLabel = p.label;
            f->displayWidth = p.width;
            f->visible = p.visible;
            f->trimming = t;
        }
    }
    // The lists are replaced whole, so columns absent from rows drop out of all six lists.
    query.fieldsAlignment = align;
    query.fieldsDisplayLabel = label;
    query.fieldsDisplayWidth = width;
    query.fieldsIndex = index;
    query.fieldsVisible = visible;
    query.fieldsTrimming = trimming;
}

LayoutLists LayoutLists::of(const TOBK_Query& q)
{
    // Snapshot of the six layout lists, so that edit() can put them back after a cancel.
    return {q.fieldsAlignment, q.fieldsDisplayLabel, q.fieldsDisplayWidth, q.fieldsIndex, q.fieldsVisible, q.fieldsTrimming};
}

void LayoutLists::restore(TOBK_Query& q) const
{
    q.fieldsAlignment = alignment;
    q.fieldsDisplayLabel = label;
    q.fieldsDisplayWidth = width;
    q.fieldsIndex = index;
    q.fieldsVisible = visible;
    q.fieldsTrimming = trimming;
}

// ---------------------------------------------------------------- dialog

QString TGridLayoutDialog::caption(const TOBK_Query& query)
{
    return QStringLiteral("Ansicht Tabelle \"%1\"").arg(query.TableName());
}

TGridLayoutDialog::TGridLayoutDialog(TOBK_Query& query, const TGridLayoutModify& c, QWidget* parent)
    : QDialog(parent), m_rows(layoutRows(query))
{
    setObjectName(QStringLiteral("Tabellen-Ansicht"));
    setWindowTitle(caption(query));
    // The first five header labels come from the caller's captions; the last three are fixed.
    m_table = new QTableWidget(0, ColCount_, this);
    m_table->setHorizontalHeaderLabels({c.Number, c.FieldName, c.Label, c.Width, c.Alignment,
                                        QStringLiteral("Summe"), QStringLiteral("Anzahl"), QStringLiteral("Sichtbar")});
    m_table->verticalHeader()->hide();
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->horizontalHeader()->setSectionResizeMode(ColLabel, QHeaderView::Stretch);

    auto* up = new QPushButton(QStringLiteral("Nach oben"), this);
    auto* down = new QPushButton(QStringLiteral("Nach unten"), this);
    // The buttons and Ctrl+Up/Down both go through moveRow with the current row.
    connect(up, &QPushButton::clicked, this, [this] {
        const int r = m_table->currentRow();
        if (r > 0) moveRow(r, r - 1);
    });
    connect(down, &QPushButton::clicked, this, [this] {
        const int r = m_table->currentRow();
        if (r >= 0 && r + 1 < m_table->rowCount()) moveRow(r, r + 1);
    });
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* moves = new QHBoxLayout;
    moves->addWidget(up);
    moves->addWidget(down);
    moves->addStretch();
    moves->addWidget(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_table);
    layout->addLayout(moves);
    resize(640, 420);
    fill();
}

void TGridLayoutDialog::fill()
{
    // Rebuilds every row from m_rows; the table owns each new cell widget and deletes the one it
    // replaces.
    m_table->setRowCount(int(m_rows.size()));
    for (int r = 0; r < m_rows.size(); ++r) {
        const TFieldProp& p = m_rows[r];
        // The number and name cells are read-only; the number is the 1-based position.
        auto* nr = new QTableWidgetItem(QString::number(r + 1));
        nr->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        m_table->setItem(r, ColNr, nr);
        auto* name = new QTableWidgetItem(p.fieldName);
        name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        m_table->setItem(r, ColName, name);
        m_table->setItem(r, ColLabel, new QTableWidgetItem(p.label));
        auto* width = new QSpinBox;
        width->setRange(0, 2000);
        width->setValue(p.width);
        m_table->setCellWidget(r, ColWidth, width);
        auto* align = new QComboBox;
        align->addItem(QStringLiteral("links"), QStringLiteral("L"));
        align->addItem(QStringLiteral("rechts"), QStringLiteral("R"));
        align->addItem(QStringLiteral("zentriert"), QStringLiteral("C"));
        // An alignment letter missing from the items gives index -1, which rows() reads back as
        // 'L' because currentData is then empty.
        align->setCurrentIndex(align->findData(QString(p.alignment)));
        m_table->setCellWidget(r, ColAlign, align);
        auto* sum = new QCheckBox;
        sum->setChecked(p.sum);
        sum->setVisible(p.numeric); // a sum only for numbers
        m_table->setCellWidget(r, ColSum, sum);
        auto* count = new QCheckBox;
        count->setChecked(p.count);
        m_table->setCellWidget(r, ColCount, count);
        auto* visible = new QCheckBox;
        visible->setChecked(p.visible);
        m_table->setCellWidget(r, ColVisible, visible);
    }
}

QList<TFieldProp> TGridLayoutDialog::rows() const
{
    QList<TFieldProp> out;
    for (int r = 0; r < m_table->rowCount(); ++r) {
        // Starts from m_rows[r] to keep fieldName and numeric, which the table does not edit; this
        // needs m_rows and the table in the same order, which moveRow keeps.
        TFieldProp p = m_rows[r];
        p.label = m_table->item(r, ColLabel)->text();
        p.width = static_cast<QSpinBox*>(m_table->cellWidget(r, ColWidth))->value();
        const QString align = static_cast<QComboBox*>(m_table->cellWidget(r, ColAlign))->currentData().toString();
        p.alignment = align.isEmpty() ? QChar(u'L') : align.at(0);
        // The hidden sum box of a non-numeric column never yields a sum.
        p.sum = p.numeric && static_cast<QCheckBox*>(m_table->cellWidget(r, ColSum))->isChecked();
        p.count = static_cast<QCheckBox*>(m_table->cellWidget(r, ColCount))->isChecked();
        p.visible = static_cast<QCheckBox*>(m_table->cellWidget(r, ColVisible))->isChecked();
        out << p;
    }
    return out;
}

void TGridLayoutDialog::moveRow(int from, int to)
{
    if (from < 0 || to < 0 || from >= m_rows.size() || to >= m_rows.size() || from == to) return;
    m_rows = rows(); // keep what was typed
    // move(2, 1) puts the third row second, and fill renumbers all rows.
    m_rows.move(from, to);
    fill();
    // The selection follows the moved row, so repeated moves keep acting on it.
    m_table->setCurrentCell(to, ColLabel);
}

void TGridLayoutDialog::keyPressEvent(QKeyEvent* e)
{
    const int r = m_table->currentRow();
    if (e->modifiers() & Qt::ControlModifier) {
        if (e->key() == Qt::Key_Up && r > 0) { moveRow(r, r - 1); return; }
        if (e->key() == Qt::Key_Down && r >= 0 && r + 1 < m_table->rowCount()) { moveRow(r, r + 1); return; }
    }
    // Other keys, including Escape and Return, reach QDialog.
    QDialog::keyPressEvent(e);
}

int TGridLayoutDialog::edit(TOBK_Query& query, const TGridLayoutModify& captions, QWidget* parent)
{
    // The lists and each field's label, width, alignment, visibility and trimming are saved before
    // the dialog opens and put back on any result other than Accepted.
    const LayoutLists before = LayoutLists::of(query);
    QList<std::pair<Field*, FieldLook>> looks;
    for (int i = 0; i < query.fieldCount(); ++i) {
        Field& f = query.field(i);
        looks.append({&f, FieldLook{f.displayLabel, f.displayWidth, f.alignment, f.visible, f.trimming}});
    }
    TGridLayoutDialog dialog(query, captions, parent);
    // When the filters leave no column to offer, an info message is shown and Rejected is returned
    // without a refresh.
    if (dialog.isEmpty()) {
        widgetServices().info(nothingOffered());
        return QDialog::Rejected;
    }
    const int result = widgetServices().exec(dialog);
    if (result == QDialog::Accepted) {
        applyLayoutRows(query, dialog.rows());
    } else {
        before.restore(query);
        for (auto& [f, look] : looks) {
            f->displayLabel = look.label;
            f->displayWidth = look.width;
            f->alignment = look.alignment;
            f->visible = look.visible;
            f->trimming = look.trimming;
        }
    }
    // An open query is refreshed after both accept and cancel, so the grid shows the current
    // layout.
    if (query.isActive()) query.refresh();
    return result;
}

} // namespace kv
