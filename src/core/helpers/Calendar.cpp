/*
 * Computes German public holidays and calendar days for a year and fills in the holiday rows that
 * two plant calendars still lack. EasterSunday and FourthAdvent give the movable anchors.
 * BuildHolidayTable writes one signed byte code per day into a HolidayTable, writing remembrance
 * days first and public holidays after, so a holiday wins a shared day. MissingHolidayRows builds
 * the tables for states 1 and 9, walks every day of the year and asks the store which
 * positive-coded days each plant lacks. ErzeugeFeiertage runs this from the menu: two input boxes,
 * a progress window, a confirmation and one InsertRows call.
 */
#include "core/helpers/Calendar.h"

#include "base/Error.h"
#include "core/helpers/Alerts.h"
#include "core/helpers/Format.h"
#include "core/helpers/Splash.h"

namespace kv {

QDate EasterSunday(int year)
{
    // Outside 1583..9999 an invalid date comes back. HolidayYear uses this as its range check, and
    // BuildHolidayTable skips every Easter-based entry.
    if (year < 1583 || year > 9999)
        return {};
    // Worked for 2024: k = 20, p = 6, q = 5, M = 24, N = 5; a = 10, b = 0, c = 1, d = 214 % 30 =
    // 4, e = 33 % 7 = 5. So day = 22 + 4 + 5 = 31, which is 31 March.
    const int k = year / 100;
    const int p = (13 + 8 * k) / 25;
    const int q = k / 4;
    const int M = (15 - p + k - q) % 30; // 24 for 1900-2099
    const int N = (4 + k - q) % 7;       // 5 for 1900-2099
    const int a = year % 19;
    const int b = year % 4;
    const int c = year % 7;
    const int d = (19 * a + M) % 30;
    const int e = (2 * b + 4 * c + 6 * d + N) % 7;
    int day = 22 + d + e; // in March
    int month = 3;
    // With d at most 29 and e at most 6, the sum reaches 57 at most, which is 26 April; the first
    // exception below pulls that back to 19 April.
    if (day > 31) {
        day -= 31;
        month = 4;
    }
    if (month == 4 && day == 26)
        day = 19;
    else if (month == 4 && day == 25 && d == 28 && e == 6 && (11 * M + 11) % 30 < 19)
        day = 18;
    return QDate(year, month, day);
}

int DayOfYear(const QDate& date)
{
    return date.isValid() ? date.dayOfYear() : 0;
}

IsoWeekResult IsoWeek(const QDate& date)
{
    IsoWeekResult r;
    if (!date.isValid())
        return r;
    // weekNumber writes the ISO year into r.year, and around New Year it can differ from
    // date.year(): 1 January 2021 is in week 53 of 2020.
    r.week = date.weekNumber(&r.year);
    return r;
}

int HolidayTable::code(int dayOfYear) const
{
    if (dayOfYear < 1 || dayOfYear >= int(m_codes.size()))
        return 0;
    // Read as signed, 255 becomes -1 and 232 becomes -24, so public holidays (> 0) and calendar
    // days (< 0) are told apart by sign alone.
    return int(qint8(m_codes[dayOfYear])); // 232..255 read as negative
}

int HolidayTable::code(const QDate& date) const
{
    if (!date.isValid() || date.year() != m_year)
        return 0;
    return code(date.dayOfYear());
}

QString HolidayTable::name(const QDate& date) const
{
    return HolidayName(code(date));
}

void HolidayTable::set(const QDate& date, int code)
{
    // Invalid dates and dates of another year, such as those built from an out-of-range year, are
    // dropped silently.
    if (date.isValid() && date.year() == m_year)
        m_codes[date.dayOfYear()] = quint8(code);
}

QString HolidayName(int code)
{
    static const char* const kNames[] = {
        "Neujahr", "Maifeiertag", "Tag der deutschen Einheit", "Allerheiligen", "Totensonntag",
        "Volkstrauertag", "1. Weihnachtstag", "2. Weihnachtstag", "Karfreitag", "Ostersonntag",
        "Ostermontag", "Christi Himmelfahrt", "Pfingstsonntag", "Pfingstmontag", "Fronleichnam",
        "Heilige 3 Könige", "Mariä Himmelfahrt", "Reformationstag", "Buß- und Bettag"};
    if (code < 1 || code > 19)
        return {};
    return QString::fromUtf8(kNames[code - 1]);
}

QDate FourthAdvent(int year)
{
    const QDate christmas(year, 12, 25);
    if (!christmas.isValid())
        return {};
    // dayOfWeek runs from Monday 1 to Sunday 7. A Sunday Christmas therefore steps back a full
    // week: 2022 gives 18 December, while 2024 (Wednesday, 3) gives 22 December.
    return christmas.addDays(-christmas.dayOfWeek());
}

namespace {

bool StateIn(int state, std::initializer_list<int> states)
{
    for (int s : states)
        if (s == state)
            return true;
    return false;
}

// The Sunday of the week that `date` is in, counting Monday as its first day.
QDate SundayOnOrAfter(const QDate& date)
{
    return date.addDays(7 - date.dayOfWeek());
}

} // namespace

HolidayTable BuildHolidayTable(int year, int state)
{
    HolidayTable t;
    t.m_year = year;
    // Order matters here: remembrance and calendar days come first, then public holidays. Because
    // set overwrites, a public holiday wins any day it shares.
    const QDate easter = EasterSunday(year);

    // Remembrance and calendar days, never written to a calendar.
    t.set(QDate(year, 2, 2), 255);
    t.set(QDate(year, 2, 14), 254);
    if (easter.isValid()) {
        // Easter is a Sunday, so easter - 45 is a Thursday. The loop walks three more days back,
        // to the Monday 48 days before Easter, and the four entries sit at offsets -52, -48, -47
        // and -46.
        QDate monday = easter.addDays(-45);
        while (monday.dayOfWeek() != 1)
            monday = monday.addDays(-1);
        t.set(monday.addDays(-4), 253);
        t.set(monday, 252);
        t.set(monday.addDays(1), 251);
        t.set(monday.addDays(2), 250);
    }
    t.set(QDate(year, 3, 25), 249);
    if (easter.isValid()) {
        t.set(easter.addDays(-7), 248);
        t.set(easter.addDays(-3), 247);
        // For 2024, 1 May is a Wednesday, so this gives 5 May plus one week, which is 12 May. If
        // that Sunday equals Easter + 49, it moves one week earlier.
        QDate mothersDay = SundayOnOrAfter(QDate(year, 5, 1)).addDays(7);
        if (mothersDay == easter.addDays(49))
            mothersDay = mothersDay.addDays(-7);
        t.set(mothersDay, 246);
    }
    t.set(QDate(year, 6, 29), 245);
    t.set(QDate(year, 9, 8), 244);
    t.set(SundayOnOrAfter(QDate(year, 10, 1)), 243);
    t.set(QDate(year, 12, 8), 242);
    t.set(QDate(year, 12, 31), 241);
    const QDate advent4 = FourthAdvent(year);
    for (int i = 0; i < 4; ++i)
        t.set(advent4.addDays(-7 * i), 240 - i);
    t.set(QDate(year, 12, 24), 236);
    t.set(QDate(year, 3, 21), 235);
    t.set(QDate(year, 6, 21), 234);
    t.set(QDate(year, 9, 23), 233);
    t.set(QDate(year, 12, 22), 232);

    t.set(QDate(year, 1, 1), 1);
    t.set(QDate(year, 5, 1), 2);
    t.set(QDate(year, 10, 3), 3);
    t.set(QDate(year, 11, 1), 4);
    if (advent4.isValid()) {
        // The offsets -28 and -35 are the two Sundays before the first Advent Sunday (advent4 -
        // 21), and -32 is the Wednesday between them. For 2024 these are 24 November, 17 November
        // and 20 November.
        t.set(advent4.addDays(-28), 5);
        t.set(advent4.addDays(-35), 6);
        if (state == 12)
            t.set(advent4.addDays(-32), 19);
        t.set(QDate(year, 12, 25), 7);
        t.set(QDate(year, 12, 26), 8);
    }
    if (easter.isValid()) {
        t.set(easter.addDays(-2), 9);
        t.set(easter, 10);
        t.set(easter.addDays(1), 11);
        t.set(easter.addDays(39), 12);
        t.set(easter.addDays(49), 13);
        t.set(easter.addDays(50), 14);
        if (StateIn(state, {0, 1, 9, 10, 11, 12, 15}))
            t.set(easter.addDays(60), 15);
    }
    if (StateIn(state, {0, 1, 13}))
        t.set(QDate(year, 1, 6), 16);
    if (StateIn(state, {1, 11}))
        t.set(QDate(year, 8, 15), 17);
    if (StateIn(state, {3, 7, 12, 13, 15}))
        t.set(QDate(year, 10, 31), 18);
    return t;
}

QList<HolidayRow> MissingHolidayRows(int year, const QString& anwart, IPlantCalendarStore& store,
                                     const std::function<void(int, const QString&)>& progress)
{
    struct Plant {
        int werk;
        const char* region;
        HolidayTable table;
    };
    // Plant 1 is listed first, which gives the plant-1-before-plant-2 order within each day.
    const Plant plants[] = {{1, "Bayern", BuildHolidayTable(year, 1)}, {2, "NRW", BuildHolidayTable(year, 9)}};
    QList<HolidayRow> rows;
    for (int month = 1; month <= 12; ++month) {
        const QDate first(year, month, 1);
        if (!first.isValid())
            break;
        for (int day = 1; day <= first.daysInMonth(); ++day) {
            const QDate date(year, month, day);
            for (const Plant& plant : plants) {
                if (plant.table.code(date) <= 0)
                    continue;
                const QString name = plant.table.name(date);
                // The callback fires once per holiday found, not once per day, with month × 100 /
                // 12, for example 8 in January and 100 in December.
                if (progress)
                    progress(month * 100 / 12,
                             Format("Prüfe Feiertage für %d in %s (%s)...", year, plant.region, name));
                // Rows already in the store are left out, so running the command twice for the
                // same year adds nothing the second time.
                if (!store.HasEntry(anwart, date, plant.werk))
                    rows << HolidayRow{anwart, date, name, plant.werk};
            }
        }
    }
    return rows;
}

int HolidayYear(const QString& text)
{
    bool ok = false;
    // Surrounding spaces are ignored, so " 2025 " gives 2025. "1500" parses but fails because
    // EasterSunday has no date before 1583.
    const int year = text.trimmed().toInt(&ok);
    if (!ok || !EasterSunday(year).isValid())
        throw Error(Format("'%s' ist keine gültige Jahreszahl.", text.trimmed()));
    return year;
}

QString NoMissingHolidaysText(int year)
{
    return Format("Es wurden keine fehlende Feiertage für %d errechnet.", year);
}

void ErzeugeFeiertage(IPlantCalendarStore& store, QWidget* owner, const QDate& today,
                      const std::function<void()>& refresh)
{
    // The year box proposes next year. Cancelling either box ends the command without a message.
    const auto yearText = InputBox(QStringLiteral("Jahreszahl"), QStringLiteral("Geben Sie das Jahr ein:"),
                                   QString::number(today.year() + 1), owner);
    if (!yearText)
        return;
    const auto anwart = InputBox(QStringLiteral("Anwesenheitsart"),
                                 QStringLiteral("Geben Sie das Kennzeichen für Feiertage ein:"),
                                 QStringLiteral("FT"), owner);
    if (!anwart)
        return;
    auto alert = AlertForm(owner);
    int year = 0;
    try {
        year = HolidayYear(*yearText);
    } catch (const Error& e) {
        alert->Error(e.message());
        return;
    }

    QList<HolidayRow> rows;
    {
        auto splash = ShowProgress(owner, Format("Errechne Feiertage für %d ...", year));
        rows = MissingHolidayRows(year, *anwart, store, [&](int percent, const QString& text) {
            splash->SetPosText(percent, text);
        });
    }
    if (rows.isEmpty()) {
        alert->Info(NoMissingHolidaysText(year));
        return;
    }
    if (!alert->Confirm(Format("Es wurden %d fehlende Feiertage für %d errechnet. Sollen sie jetzt eingetragen werden?",
                               int(rows.size()), year)))
        return;
    // An exception from InsertRows is treated like a false return: the user sees the same error
    // text and refresh does not run.
    bool written = false;
    try {
        written = store.InsertRows(rows);
    } catch (const std::exception&) {
        written = false;
    }
    if (!written) {
        alert->Error(QStringLiteral("Es ist ein Fehler aufgetreten!"));
        return;
    }
    if (refresh)
        refresh();
    alert->Info(QStringLiteral("Feiertage erfolgreich eingetragen!"));
}

} // namespace kv
