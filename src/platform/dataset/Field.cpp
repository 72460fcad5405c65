/*
 * Implements one dataset column. The constructor fixes its names from the statement's column
 * metadata. Value access goes through the owning dataset, which decides between the stored row and
 * the edit buffer, and the remaining methods convert or format that value for display.
 */
#include "platform/dataset/Field.h"

#include "platform/dataset/Dataset.h"
#include "platform/dataset/DisplayFormat.h"

namespace kv {

using kv::fb::SqlType;

Field::Field(Dataset* owner, int index, const kv::fb::Column& column)
    : m_owner(owner), m_index(index), m_column(column),
      m_name(column.alias.isEmpty() ? column.name : column.alias), m_origin(column.name),
      m_relation(column.relation)
{
    displayLabel = m_name;
}

bool Field::isNumeric() const
{
    switch (m_column.type) {
    case SqlType::SmallInt: case SqlType::Integer: case SqlType::BigInt: case SqlType::Float:
    case SqlType::Double:
        return true;
    default:
        return false;
    }
}

bool Field::isText() const
{
    // Text blobs (subtype 1) count as text as well as character columns.
    return m_column.isText() || (m_column.type == SqlType::Blob && m_column.subType == 1);
}

QVariant Field::value() const { return m_owner->fieldValue(m_index); }

// The dataset stores the value and runs the validation and change rules; the field holds no value
// of its own.
void Field::setValue(const QVariant& value) { m_owner->setFieldValue(*this, value); }

QString Field::asString() const
{
    const QVariant v = value();
    if (v.isNull()) return {};
    if (v.metaType().id() == qMetaTypeId<kv::fb::Decimal>()) return v.value<kv::fb::Decimal>().toString();
    return v.toString();
}

qint64 Field::asInteger() const
{
    const QVariant v = value();
    // Decimals go through their own truncated(); other types use QVariant's integer conversion.
    if (v.metaType().id() == qMetaTypeId<kv::fb::Decimal>()) return v.value<kv::fb::Decimal>().truncated();
    return v.toLongLong();
}

double Field::asDouble() const
{
    const QVariant v = value();
    if (v.metaType().id() == qMetaTypeId<kv::fb::Decimal>()) return v.value<kv::fb::Decimal>().toDouble();
    return v.toDouble();
}

bool Field::isChecked() const
{
    const QVariant v = value();
    return !v.isNull() && v.toString() == checkedValue.toString();
}

// Writes through setValue, so the dataset's validation and change rules run as for any other edit.
void Field::setChecked(bool on) { setValue(on ? checkedValue : uncheckedValue); }

QString Field::displayText(const QVariant& v) const
{
    QString fmt = displayFormat;
    // dateOnly and timeOnly narrow only an unformatted timestamp, and dateOnly wins when both are
    // set.
    if (fmt.isEmpty() && v.metaType().id() == QMetaType::QDateTime) {
        if (dateOnly) fmt = QStringLiteral("dd.mm.yyyy");
        else if (timeOnly) fmt = QStringLiteral("hh:nn:ss");
    }
    return formatValue(v, fmt);
}

QString Field::displayText() const { return displayText(value()); }

Qt::Alignment Field::effectiveAlignment() const
{
    if (alignment) return alignment;
    // The check box is drawn at the left of its cell; its title stands above it, not at the right
    // edge where it reads as the title of the next column.
    if (checkBox) return Qt::AlignLeft | Qt::AlignVCenter;
    // Columns with a positive scale, such as decimals with two places, are aligned right like the
    // numeric types even though isNumeric does not list them.
    const bool scaled = m_column.scale > 0;
    return (isNumeric() || scaled) ? (Qt::AlignRight | Qt::AlignVCenter) : (Qt::AlignLeft | Qt::AlignVCenter);
}

} // namespace kv
