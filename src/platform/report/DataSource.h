#pragma once
// The data side of reports: anything that walks records and answers field values by name.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <vector>

namespace kv::report {

class IReportDataSource {
public:
    virtual ~IReportDataSource() = default;
    virtual void first() = 0;       // (re)starts at the first record; a detail is restarted per master record
    virtual void next() = 0;
    virtual bool eof() const = 0;
    virtual QVariant value(const QString& field) = 0; // current record; unknown field: invalid QVariant
    virtual QStringList fields() const = 0;
    virtual bool hasField(const QString& field) const;
};

// A data set fed by callbacks: the count is asked at every first(), values by field
// name and record number (0-based). Moves are reported so a dependent set can resize.
class UserDataSet : public IReportDataSource {
public:
    using CountFn = std::function<int()>;
    using ValueFn = std::function<QVariant(const QString& field, int recNo)>;
    using MoveFn = std::function<void(int recNo)>;

    UserDataSet(QStringList fields, CountFn count, ValueFn value);
    // Fixed rows in field order (tests, demo data, small lists).
    static UserDataSet fromRows(QStringList fields, std::vector<QVariantList> rows);

    void setOnMove(MoveFn onMove) { m_onMove = std::move(onMove); }
    int recNo() const { return m_rec; }
    int count() const { return m_count; }

    void first() override;
    void next() override;
    bool eof() const override { return m_rec >= m_count; }
    QVariant value(const QString& field) override;
    QStringList fields() const override { return m_fields; }
    bool hasField(const QString& field) const override;

private:
    QStringList m_fields;
    CountFn m_countFn;
    ValueFn m_valueFn;
    MoveFn m_onMove;
    int m_rec = 0;
    int m_count = 0;
};

} // namespace kv::report
