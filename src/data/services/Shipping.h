#pragma once
// Dispatch dates over the plant's working calendar and the forwarder of a shipping address.
#include <QDate>
#include <QString>

#include <optional>

namespace kv::fb { class Transaction; }

namespace kv {

// Moves `count` working days from `start` in `direction` (its sign; 0 stays): Saturdays, Sundays and the
// plant's calendar days in t_ze_kalendarium do not count.
QDate ShiftWorkdays(kv::fb::Transaction& tr, int werk, int count, int direction, const QDate& start);

// The latest dispatch date for a delivery to the shipping address (kdnr, nr): its lead time
// in working days, one more when the delivery time lies before the address's cut-off.
// Nothing when the address has no lead time.
std::optional<QDate> DispatchDate(kv::fb::Transaction& tr, int kdnr, int adrNr, int werk,
                                  const QDate& lieferDatum, const QString& lieferZeit);

// Name of the forwarder of the shipping address, else of the customer; empty when neither has one.
QString ForwarderName(kv::fb::Transaction& tr, int kdnr, int adrNr);

} // namespace kv
