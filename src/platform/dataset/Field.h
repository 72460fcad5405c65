#pragma once
// One column of a dataset: metadata from the statement plus display properties that the
// connection's column dictionary, the query's own lists and stored layouts set.
#include "platform/firebird/Statement.h"

#include <QString>
#include <QVariant>

#include <functional>

namespace kv {

class Dataset;

class Field {
public:
    Field(Dataset* owner, int index, const kv::fb::Column& column);

    // Metadata.
    Dataset& dataset() const { return *m_owner; }
    int index() const { return m_index; }
    const QString& fieldName() const { return m_name; }      // name in the result (alias)
    const QString& originName() const { return m_origin; }   // column of the relation
    const QString& relation() const { return m_relation; }   // table, empty for expressions
    const QString& domain() const { return m_domain; }       // e.g. "D_DATE"; empty when none
    QString fullName() const { return m_relation.isEmpty() ? m_name : m_relation + u'.' + m_origin; }
    kv::fb::SqlType type() const { return m_column.type; }
    const kv::fb::Column& column() const { return m_column; }
    int size() const { return m_column.size; }
    int scale() const { return m_column.scale; }
    bool nullable() const { return m_column.nullable; }
    bool isNumeric() const;
    bool isText() const;
    bool isKey() const { return m_isKey; }
    bool isCalculated() const { return m_calculated; }

    // Value of the current record (edit buffer while editing).
    QVariant value() const;
    void setValue(const QVariant& value);
    bool isNull() const { return value().isNull(); }
    QString asString() const;
    qint64 asInteger() const;
    double asDouble() const;
    bool isChecked() const; // check-box columns: the value equals checkedValue
    void setChecked(bool on);
    // The value as the grid shows it (display format, check boxes excluded).
    QString displayText() const;
    QString displayText(const QVariant& value) const;

    // Display properties.
    QString displayLabel;          // defaults to the field name
    QString displayFormat;         // "#,##0.00", "dd.mm.yyyy", ...
    QString editMask;
    bool visible = true;
    bool readOnly = false;
    bool required = false;
    bool upperCase = false;        // input is upper-cased
    Qt::Alignment alignment;       // 0: numbers right, others left
    int displayWidth = 0;          // 0: the view decides
    int trimming = 0;              // 1 sum, 2 count, 3 both (grid footer)
    bool checkBox = false;
    QVariant checkedValue = 1;
    QVariant uncheckedValue = 0;
    QString searchColumn;          // upper-case shadow column used for search ("name_gross")
    QVariant defaultValue;         // new records
    bool dateOnly = false;         // timestamp shown without time
    bool timeOnly = false;

    // Rules: validate may throw kv::Error (refused value, edit stays unchanged) and runs
    // before the value is stored; onChange runs after.
    std::function<void(Field&, const QVariant& newValue)> onValidate;
    std::function<void(Field&)> onChange;

    Qt::Alignment effectiveAlignment() const;

private:
    friend class Dataset;
    Dataset* m_owner;
    int m_index;
    kv::fb::Column m_column;
    QString m_name;
    QString m_origin;
    QString m_relation;
    QString m_domain;
    bool m_isKey = false;
    bool m_calculated = false;
};

} // namespace kv
