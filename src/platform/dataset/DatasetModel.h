#pragma once
// A table model over a dataset for grids: rows come page by page (canFetchMore/fetchMore),
// columns are the visible fields in the order of fieldsIndex, texts use the fields' display
// formats, check-box fields show a check state, and edits go through the dataset (edit,
// setValue; the row is posted when the grid leaves it or the caller posts).
#include <QAbstractTableModel>
#include <QPointer>

namespace kv {

class Dataset;
class Field;

class DatasetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DatasetModel(Dataset* dataset, QObject* parent = nullptr);

    Dataset* dataset() const { return m_dataset; }
    Field* fieldOfColumn(int column) const;
    int columnOfField(const QString& name) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    // Columns again from the fields (after the layout changed).
    void rebuildColumns();

private:
    QPointer<Dataset> m_dataset;
    QList<int> m_columns; // field indexes
    int m_rows = 0;
};

} // namespace kv
