/*
 * Presents a dataset to Qt item views as a flat table whose columns are the visible fields and
 * whose rows are the dataset's fetched rows. m_columns maps each view column to a field index, and
 * m_rows counts the rows the view has been told about. The dataset's signals keep both in step: a
 * full reset on open, close or refresh, and insert notices for fetched rows. Reads go through
 * valueAt, so a row evicted from memory is read again on demand; writes move the current row and
 * open an edit.
 */
#include "platform/dataset/DatasetModel.h"

#include "platform/dataset/Dataset.h"

namespace kv {

DatasetModel::DatasetModel(Dataset* dataset, QObject* parent) : QAbstractTableModel(parent), m_dataset(dataset)
{
    rebuildColumns();
    // A reset may change the field set itself, so the columns are rebuilt along with the row
    // count.
    connect(dataset, &Dataset::rowsReset, this, [this] { rebuildColumns(); });
    connect(dataset, &Dataset::rowsAppended, this, [this](int, int) {
        // Announce exactly the rows the view has not seen yet; several fetches may have
        // happened between two signals reaching the model.
        const int first = m_rows;
        const int last = m_dataset->rowCount() - 1;
        if (last < first)
            return;
        beginInsertRows({}, first, last);
        m_rows = last + 1;
        endInsertRows();
    });
    // m_rows is taken from the dataset afterwards rather than incremented, so it always matches
    // the dataset's count after a single inserted row.
    connect(dataset, &Dataset::rowInserted, this, [this](int row) {
        beginInsertRows({}, row, row);
        m_rows = m_dataset->rowCount();
        endInsertRows();
    });
    connect(dataset, &Dataset::rowRemoved, this, [this](int row) {
        beginRemoveRows({}, row, row);
        m_rows = m_dataset->rowCount();
        endRemoveRows();
    });
    connect(dataset, &Dataset::rowChanged, this, [this](int row) {
        // Rows the view has not been told about yet, and a model with no visible column, get no
        // notice; a change covers every column of the row.
        if (row >= 0 && row < m_rows && !m_columns.isEmpty())
            Q_EMIT dataChanged(index(row, 0), index(row, int(m_columns.size()) - 1));
    });
}

void DatasetModel::rebuildColumns()
{
    beginResetModel();
    m_columns.clear();
    m_rows = 0;
    if (m_dataset) {
        QList<int> order;
        // Only the text before "=" names the field, and names with no matching field are skipped.
        // Fields not listed follow in their own index order, then invisible ones are dropped:
        // fieldsIndex "B","A" over visible fields A, B, C gives the columns B, A, C.
        for (const QString& name : m_dataset->fieldsIndex)
            if (Field* f = m_dataset->findField(name.section(u'=', 0, 0))) order << f->index();
        for (int i = 0; i < m_dataset->fieldCount(); ++i)
            if (!order.contains(i)) order << i;
        for (int i : order)
            if (m_dataset->field(i).visible) m_columns << i;
        m_rows = m_dataset->rowCount();
    }
    endResetModel();
}

Field* DatasetModel::fieldOfColumn(int column) const
{
    if (!m_dataset || column < 0 || column >= m_columns.size()) return nullptr;
    return &m_dataset->field(m_columns[column]);
}

int DatasetModel::columnOfField(const QString& name) const
{
    // Case-insensitive; the first matching column wins, and -1 means the field is not shown.
    for (int c = 0; c < m_columns.size(); ++c)
        if (fieldOfColumn(c)->fieldName().compare(name, Qt::CaseInsensitive) == 0) return c;
    return -1;
}

int DatasetModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_rows; }

int DatasetModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_columns.size()); }

QVariant DatasetModel::data(const QModelIndex& index, int role) const
{
    Field* f = fieldOfColumn(index.column());
    if (!f || index.row() >= m_rows) return {};
    switch (role) {
    case Qt::DisplayRole: {
        // A check-box cell shows no text, only its check state.
        if (f->checkBox) return {};
        return f->displayText(m_dataset->valueAt(index.row(), f->index()));
    }
    case Qt::EditRole:
        return m_dataset->valueAt(index.row(), f->index());
    case Qt::CheckStateRole: {
        if (!f->checkBox) return {};
        const QVariant v = m_dataset->valueAt(index.row(), f->index());
        // Values are compared as strings, so 1 and "1" both match a checkedValue of 1; null is
        // always unchecked.
        return (!v.isNull() && v.toString() == f->checkedValue.toString()) ? Qt::Checked : Qt::Unchecked;
    }
    case Qt::TextAlignmentRole:
        return int(f->effectiveAlignment());
    default:
        return {};
    }
}

QVariant DatasetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal) return QAbstractTableModel::headerData(section, orientation, role);
    Field* f = fieldOfColumn(section);
    if (!f) return {};
    if (role == Qt::DisplayRole) return f->displayLabel;
    if (role == Qt::TextAlignmentRole) return int(f->effectiveAlignment());
    return {};
}

Qt::ItemFlags DatasetModel::flags(const QModelIndex& index) const
{
    Field* f = fieldOfColumn(index.column());
    if (!f) return Qt::NoItemFlags;
    Qt::ItemFlags fl = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Check-box fields become checkable instead of editable, so the view toggles them rather than
    // opening an editor.
    const bool editable = m_dataset->canModify() && !f->readOnly && !f->isCalculated();
    if (editable) fl |= f->checkBox ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable;
    return fl;
}

bool DatasetModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    Field* f = fieldOfColumn(index.column());
    if (!f || (role != Qt::EditRole && role != Qt::CheckStateRole)) return false;
    // Moving the current row may fetch rows, and it fails when the row does not exist. The edit
    // starts on the first change of a row and stays open; posting is left to the dataset's caller.
    if (!m_dataset->setCurrentRow(index.row())) return false;
    if (!m_dataset->isEditing()) m_dataset->edit();
    if (role == Qt::CheckStateRole) f->setChecked(value.toInt() == Qt::Checked);
    else f->setValue(value);
    return true;
}

bool DatasetModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && m_dataset && m_dataset->isActive() && !m_dataset->allFetched();
}

void DatasetModel::fetchMore(const QModelIndex& parent)
{
    // The new rows reach the view through rowsAppended, which also advances m_rows.
    if (canFetchMore(parent)) m_dataset->fetchMore(m_dataset->pageSize());
}

} // namespace kv
