#pragma once
// Display formats of grid and edit columns, with the German separators ("." thousands,
// "," decimals) whatever the workstation's locale.
//   numbers: "#,##0.00" (grouping, two digits), "#,##0.00#" (two to three digits),
//            "0.0#", "##0.00", "0"; digits after the point: '0' required, '#' optional
//   dates:   "dd.mm.yyyy", "dd mm yyyy", "hh:nn", "dd.mm.yy hh:nn:ss"
#include <QString>
#include <QVariant>

namespace kv {

QString formatNumber(double value, const QString& format);
QString formatDateTime(const QDateTime& value, const QString& format);
// Chooses by the value's type; an empty format gives a plain German text
// (numbers with "," and their scale, timestamps "dd.mm.yyyy hh:nn:ss", dates "dd.mm.yyyy").
QString formatValue(const QVariant& value, const QString& format);

} // namespace kv
