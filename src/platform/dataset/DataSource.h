#pragma once
// TOBK_DataSource: what widgets bind to. It names a dataset and tracks which data source
// has the focus in the whole program (the main window's toolbar follows it).
#include <QObject>
#include <QPointer>

namespace kv {

class Dataset;

class TOBK_DataSource : public QObject {
    Q_OBJECT
public:
    explicit TOBK_DataSource(Dataset* dataset = nullptr, QObject* parent = nullptr);
    ~TOBK_DataSource() override;

    Dataset* dataset() const { return m_dataset; }
    void setDataset(Dataset* dataset);

    // Widgets call this when they take the focus.
    void setFocused();
    bool isFocused() const { return focused() == this; }
    static TOBK_DataSource* focused();

Q_SIGNALS:
    void datasetChanged(kv::Dataset* dataset);

private:
    QPointer<Dataset> m_dataset;
};

// Process-wide focus of data sources.
class DataSourceFocus : public QObject {
    Q_OBJECT
public:
    static DataSourceFocus& instance();
    TOBK_DataSource* current() const { return m_current; }
    void setCurrent(TOBK_DataSource* source);

Q_SIGNALS:
    void focusedChanged(kv::TOBK_DataSource* source);

private:
    QPointer<TOBK_DataSource> m_current;
};

} // namespace kv
