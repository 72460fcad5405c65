/*
 * Connects widgets to datasets and tracks which data source has the focus across the whole
 * program. A data source names a dataset. The single DataSourceFocus object stores the focused
 * source and emits focusedChanged each time it changes.
 */
#include "platform/dataset/DataSource.h"

#include "platform/dataset/Dataset.h"

namespace kv {

TOBK_DataSource::TOBK_DataSource(Dataset* dataset, QObject* parent) : QObject(parent), m_dataset(dataset) {}

TOBK_DataSource::~TOBK_DataSource()
{
    // A destroyed source clears the focus through setCurrent so listeners get the signal; the
    // QPointer alone would only become null without telling anyone.
    if (DataSourceFocus::instance().current() == this) DataSourceFocus::instance().setCurrent(nullptr);
}

void TOBK_DataSource::setDataset(Dataset* dataset)
{
    // Setting the same dataset again emits nothing.
    if (m_dataset == dataset) return;
    m_dataset = dataset;
    Q_EMIT datasetChanged(dataset);
}

void TOBK_DataSource::setFocused() { DataSourceFocus::instance().setCurrent(this); }

TOBK_DataSource* TOBK_DataSource::focused() { return DataSourceFocus::instance().current(); }

DataSourceFocus& DataSourceFocus::instance()
{
    // A function-local static, created on first use and shared by every caller.
    static DataSourceFocus focus;
    return focus;
}

void DataSourceFocus::setCurrent(TOBK_DataSource* source)
{
    if (m_current == source) return;
    m_current = source;
    Q_EMIT focusedChanged(source);
}

} // namespace kv
