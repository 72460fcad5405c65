#include "reports/DatasetSource.h"

#include "platform/dataset/Dataset.h"
#include "platform/dataset/Field.h"

namespace kv::reports {

DatasetDataSource::DatasetDataSource(Dataset& dataset) : m_dataset(dataset) {}

DatasetDataSource::~DatasetDataSource()
{
    restore();
}

void DatasetDataSource::restore()
{
    if (m_start >= 0 && m_dataset.isActive())
        m_dataset.setCurrentRow(m_start);
    m_start = -1;
}

void DatasetDataSource::first()
{
    if (!m_dataset.isActive())
        m_dataset.open();
    if (m_start < 0)
        m_start = m_dataset.currentRow();
    m_row = 0;
    m_eof = !m_dataset.setCurrentRow(0);
    if (m_eof)
        restore();
}

void DatasetDataSource::next()
{
    if (m_eof)
        return;
    m_eof = !m_dataset.setCurrentRow(++m_row);
    if (m_eof)
        restore();
}

QVariant DatasetDataSource::value(const QString& field)
{
    // At the end the window is back on its own row; nothing of it leaks into the report.
    if (m_eof)
        return {};
    const Field* f = m_dataset.findField(field);
    return f ? f->value() : QVariant();
}

QStringList DatasetDataSource::fields() const
{
    QStringList names;
    for (int i = 0; i < m_dataset.fieldCount(); ++i)
        names << m_dataset.field(i).fieldName();
    return names;
}

} // namespace kv::reports

namespace kv::reports {

// Asked for every field a report reads: a lookup, not a list of all names.
bool DatasetDataSource::hasField(const QString& field) const
{
    return m_dataset.findField(field) != nullptr;
}

} // namespace kv::reports
