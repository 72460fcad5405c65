#pragma once
// The plant calendar t_ze_kalendarium as the holiday generation's store.
#include "core/helpers/Calendar.h"

namespace kv {

namespace fb { class Connection; }

class PlantCalendarStore final : public IPlantCalendarStore {
public:
    explicit PlantCalendarStore(fb::Connection& db) : m_db(db) {}
    bool HasEntry(const QString& anwart, const QDate& datum, int werk) override;
    // Keys come from gen_ze_kalendarium_nr.
    bool InsertRows(const QList<HolidayRow>& rows) override;

private:
    fb::Connection& m_db;
};

} // namespace kv
