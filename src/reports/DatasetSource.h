#pragma once
// Report data from a window's query (TOBK_Query or any dataset): the report walks the rows
// the window holds, with its search criteria and order, and leaves the window on the row it
// was on.
#include "platform/report/DataSource.h"

namespace kv { class Dataset; }

namespace kv::reports {

class DatasetDataSource : public report::IReportDataSource {
public:
    explicit DatasetDataSource(Dataset& dataset);
    ~DatasetDataSource() override;

    void first() override;
    void next() override;
    bool eof() const override { return m_eof; }
    QVariant value(const QString& field) override;
    QStringList fields() const override;
    bool hasField(const QString& field) const override;

private:
    void restore();
    Dataset& m_dataset;
    int m_row = 0;
    int m_start = -1;   // the window's row before the report walked
    bool m_eof = true;
};

} // namespace kv::reports
