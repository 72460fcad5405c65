#pragma once
// Easter, the public-holiday table, the ISO week and the generation of the plant
// calendars ("Erzeuge Feiertage").
#include <QDate>
#include <QList>
#include <QString>

#include <array>
#include <functional>

class QWidget;

namespace kv {

// Gauss's Easter formula for the Gregorian calendar (M and N taken from the century,
// so 1900-2099 use M = 24, N = 5), with both exceptions; invalid before 1583.
QDate EasterSunday(int year);

// 1 for 1 January; 0 for an invalid date.
int DayOfYear(const QDate& date);

struct IsoWeekResult {
    int week = 0; // 0 on error
    int year = 0;
};
// ISO 8601 week and the year it belongs to.
IsoWeekResult IsoWeek(const QDate& date);

// One code per day of a year: 1..19 public holidays, codes 232..255 remembrance and
// calendar days, which read as negative (signed bytes) and are never written anywhere.
class HolidayTable {
public:
    int year() const { return m_year; }
    // Signed code of the day of the year (1 = 1 January); 0 for none or out of range.
    int code(int dayOfYear) const;
    int code(const QDate& date) const;
    // Name of a public holiday (positive code), empty otherwise.
    QString name(const QDate& date) const;
    // Later entries overwrite earlier ones on the same day.
    void set(const QDate& date, int code);

private:
    friend HolidayTable BuildHolidayTable(int year, int state);
    int m_year = 0;
    std::array<quint8, 367> m_codes{};
};

// "Neujahr" for 1 ... "Buß- und Bettag" for 19; empty otherwise.
QString HolidayName(int code);

// The fourth Advent Sunday: the Sunday strictly before 25 December.
QDate FourthAdvent(int year);

// The table of the year for a state number (1 = plant 1, 9 = plant 2).
HolidayTable BuildHolidayTable(int year, int state);

// One row of the calendar table t_ze_kalendarium.
struct HolidayRow {
    QString anwart;
    QDate datum;
    QString name;
    int werk = 0;
    bool operator==(const HolidayRow&) const = default;
};

// What the calendar generation needs from the database.
class IPlantCalendarStore {
public:
    virtual ~IPlantCalendarStore() = default;
    // True when the calendar already has a row of that kind, date and plant.
    virtual bool HasEntry(const QString& anwart, const QDate& datum, int werk) = 0;
    // Writes all rows in one committed transaction; false (nothing written) on failure.
    virtual bool InsertRows(const QList<HolidayRow>& rows) = 0;
};

// The public holidays of the year that plant 1 (state 1, "Bayern") and plant 2
// (state 9, "NRW") do not have yet, day by day, plant 1 before plant 2. `progress`
// gets the percentage (month × 100 / 12) and the text to show.
QList<HolidayRow> MissingHolidayRows(int year, const QString& anwart, IPlantCalendarStore& store,
                                     const std::function<void(int, const QString&)>& progress = {});

// The year typed for the holiday generation: a whole number Easter is known for. Throws
// kv::Error "'%s' ist keine gültige Jahreszahl." otherwise.
int HolidayYear(const QString& text);

// "Es wurden keine fehlende Feiertage für %d errechnet."
QString NoMissingHolidaysText(int year);

// The menu command "Erzeuge Feiertage": asks year and attendance kind, computes the
// missing rows under a progress window, asks before writing and reports the outcome.
// `refresh` runs after a successful write (the table view).
void ErzeugeFeiertage(IPlantCalendarStore& store, QWidget* owner, const QDate& today,
                      const std::function<void()>& refresh = {});

} // namespace kv
