#pragma once
// Report data from a Firebird select: each first() opens the statement again (with the
// parameters of the moment), so a detail follows its master record.
#include "platform/report/DataSource.h"

#include <functional>
#include <memory>

namespace kv::fb { class Cursor; class Transaction; }

namespace kv::report {

class FbCursorDataSource : public IReportDataSource {
public:
    FbCursorDataSource(kv::fb::Transaction& transaction, QString sql, QVariantList params = {});
    ~FbCursorDataSource() override;

    // Called at every first(); its values bind the select's parameters in order.
    void setParamProvider(std::function<QVariantList()> provider) { m_provider = std::move(provider); }

    void first() override;
    void next() override;
    bool eof() const override { return m_eof; }
    QVariant value(const QString& field) override;
    QStringList fields() const override { return m_fields; }

private:
    kv::fb::Transaction& m_transaction;
    QString m_sql;
    QVariantList m_params;
    std::function<QVariantList()> m_provider;
    std::unique_ptr<kv::fb::Cursor> m_cursor;
    QStringList m_fields;
    bool m_eof = true;
};

} // namespace kv::report
