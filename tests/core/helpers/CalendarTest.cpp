/*
 * Tests the calendar helpers: Easter dates, day of year, ISO weeks, the holiday tables built per
 * state code, and the generation of missing holiday rows. EasterByMeeus gives an independent
 * reference for every Gregorian year up to 4099. MemoryCalendar stands in for the stored calendar
 * table. MissingHolidayRows checks each candidate row through HasEntry, and ErzeugeFeiertage asks
 * for year and kind through scripted prompts, asks before writing through InsertRows, and calls
 * its refresh callback only after a successful write.
 */
#include "core/helpers/Calendar.h"

#include "support/ScriptedPrompts.h"

#include <QSet>

#include "support/QtPrinting.h"

#include <gtest/gtest.h>

using namespace kv;

namespace {

TEST(EasterSunday, KnownYearsAndBothExceptions)
{
    const struct {
        int year;
        QDate easter;
    } cases[] = {
        {1981, QDate(1981, 4, 19)}, // 26 April becomes 19 April
        {1954, QDate(1954, 4, 18)}, // 25 April with d = 28, e = 6 becomes 18 April
        {2049, QDate(2049, 4, 18)},
        {2076, QDate(2076, 4, 19)},
        {2024, QDate(2024, 3, 31)},
        {2000, QDate(2000, 4, 23)},
        {2008, QDate(2008, 3, 23)},
        {2026, QDate(2026, 4, 5)},
        {1943, QDate(1943, 4, 25)},
        {2100, QDate(2100, 3, 28)},
        {1800, QDate(1800, 4, 13)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EasterSunday(c.year), c.easter) << c.year;
    // Years before the first full Gregorian year 1583, and year 0, give an invalid QDate instead
    // of a date.
    EXPECT_FALSE(EasterSunday(1582).isValid());
    EXPECT_FALSE(EasterSunday(0).isValid());
}

// The anonymous Gregorian algorithm, an independent way to the same date.
QDate EasterByMeeus(int y)
{
    // For 2024: a=10, b=20, c=24, d=5, e=0, f=1, g=6, h=214%30=4, i=6, k=0, l=40%7=5 and m=0. Then
    // (4+5+114)=123 gives month 123/31=3 and day 123%31+1=31, which is 31 March, matching the
    // table above.
    const int a = y % 19, b = y / 100, c = y % 100, d = b / 4, e = b % 4;
    const int f = (b + 8) / 25, g = (b - f + 1) / 3, h = (19 * a + b - d - g + 15) % 30;
    const int i = c / 4, k = c % 4, l = (32 + 2 * e + 2 * i - h - k) % 7;
    const int m = (a + 11 * h + 22 * l) / 451;
    return QDate(y, (h + l - 7 * m + 114) / 31, (h + l - 7 * m + 114) % 31 + 1);
}

TEST(EasterSunday, AgreesWithTheAnonymousAlgorithmForEveryGregorianYear)
{
    // ASSERT stops at the first year that differs, so a wrong formula produces one failure instead
    // of thousands.
    for (int year = 1583; year <= 4099; ++year)
        ASSERT_EQ(EasterSunday(year), EasterByMeeus(year)) << year;
}

TEST(DayOfYear, Table)
{
    EXPECT_EQ(DayOfYear(QDate(2026, 1, 1)), 1);
    EXPECT_EQ(DayOfYear(QDate(2026, 12, 31)), 365);
    EXPECT_EQ(DayOfYear(QDate(2024, 12, 31)), 366);
    // 31 January days plus the 29 February days of a leap year plus 1 gives 61.
    EXPECT_EQ(DayOfYear(QDate(2024, 3, 1)), 61);
    // An invalid date gives 0 instead of a day.
    EXPECT_EQ(DayOfYear(QDate()), 0);
}

TEST(IsoWeek, TurnOfTheYear)
{
    const struct {
        QDate date;
        int week;
        int year;
    } cases[] = {
        {QDate(2021, 1, 1), 53, 2020},  // Friday
        {QDate(2024, 12, 31), 1, 2025}, // Tuesday
        {QDate(2015, 1, 1), 1, 2015},   // Thursday
        {QDate(2022, 1, 1), 52, 2021},  // Saturday
        {QDate(2023, 1, 1), 52, 2022},  // Sunday
        {QDate(2023, 1, 2), 1, 2023},
        {QDate(2020, 12, 31), 53, 2020},
        {QDate(2026, 12, 31), 53, 2026},
        {QDate(2027, 1, 3), 53, 2026},
        {QDate(2026, 6, 15), 25, 2026},
    };
    for (const auto& c : cases) {
        const IsoWeekResult r = IsoWeek(c.date);
        EXPECT_EQ(r.week, c.week) << c.date.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(r.year, c.year) << c.date.toString(Qt::ISODate).toStdString();
    }
    // An invalid date gives week 0.
    EXPECT_EQ(IsoWeek(QDate()).week, 0);
}

TEST(HolidayTable, PlantsGetTheirStatesHolidays)
{
    // The second argument selects the state: 1 gives the Bavarian days and 9 those of NRW, as the
    // expected names show.
    const HolidayTable bayern = BuildHolidayTable(2026, 1);
    const HolidayTable nrw = BuildHolidayTable(2026, 9);
    const struct {
        QDate date;
        const char* bayern;
        const char* nrw;
    } cases[] = {
        {QDate(2026, 1, 1), "Neujahr", "Neujahr"},
        {QDate(2026, 1, 6), "Heilige 3 Könige", ""},
        {QDate(2026, 4, 3), "Karfreitag", "Karfreitag"},
        {QDate(2026, 4, 5), "Ostersonntag", "Ostersonntag"},
        {QDate(2026, 4, 6), "Ostermontag", "Ostermontag"},
        {QDate(2026, 5, 1), "Maifeiertag", "Maifeiertag"},
        {QDate(2026, 5, 14), "Christi Himmelfahrt", "Christi Himmelfahrt"},
        {QDate(2026, 5, 24), "Pfingstsonntag", "Pfingstsonntag"},
        {QDate(2026, 5, 25), "Pfingstmontag", "Pfingstmontag"},
        {QDate(2026, 6, 4), "Fronleichnam", "Fronleichnam"},
        {QDate(2026, 8, 15), "Mariä Himmelfahrt", ""},
        {QDate(2026, 10, 3), "Tag der deutschen Einheit", "Tag der deutschen Einheit"},
        {QDate(2026, 10, 31), "", ""},  // Reformationstag for neither
        {QDate(2026, 11, 1), "Allerheiligen", "Allerheiligen"},
        {QDate(2026, 11, 15), "Volkstrauertag", "Volkstrauertag"},
        {QDate(2026, 11, 18), "", ""},  // Buß- und Bettag for neither
        {QDate(2026, 11, 22), "Totensonntag", "Totensonntag"},
        {QDate(2026, 12, 25), "1. Weihnachtstag", "1. Weihnachtstag"},
        {QDate(2026, 12, 26), "2. Weihnachtstag", "2. Weihnachtstag"},
        {QDate(2026, 12, 24), "", ""},
    };
    // An empty expectation means the date has no name in that table.
    for (const auto& c : cases) {
        EXPECT_EQ(bayern.name(c.date), QString::fromUtf8(c.bayern)) << c.date.toString().toStdString();
        EXPECT_EQ(nrw.name(c.date), QString::fromUtf8(c.nrw)) << c.date.toString().toStdString();
    }
    // Only days with a positive code are counted. These are exactly the 17 Bavarian names above,
    // so the negative remembrance days are left out. The loop ends at 365 because 2026 is not a
    // leap year.
    int holidays = 0;
    for (int day = 1; day <= 365; ++day)
        holidays += bayern.code(day) > 0;
    EXPECT_EQ(holidays, 17);
}

TEST(HolidayTable, OtherStates)
{
    // Each state code adds its own days: 12 has Buß- und Bettag and Reformationstag, 3
    // Reformationstag, 13 Heilige 3 Könige and 11 Mariä Himmelfahrt. Code 5 lacks Fronleichnam,
    // while code 0 has it.
    EXPECT_EQ(BuildHolidayTable(2026, 12).name(QDate(2026, 11, 18)), u"Buß- und Bettag");
    EXPECT_EQ(BuildHolidayTable(2026, 12).name(QDate(2026, 10, 31)), u"Reformationstag");
    EXPECT_EQ(BuildHolidayTable(2026, 3).name(QDate(2026, 10, 31)), u"Reformationstag");
    EXPECT_EQ(BuildHolidayTable(2026, 13).name(QDate(2026, 1, 6)), u"Heilige 3 Könige");
    EXPECT_EQ(BuildHolidayTable(2026, 11).name(QDate(2026, 8, 15)), u"Mariä Himmelfahrt");
    EXPECT_EQ(BuildHolidayTable(2026, 5).name(QDate(2026, 6, 4)), QString());
    EXPECT_EQ(BuildHolidayTable(2026, 0).name(QDate(2026, 6, 4)), u"Fronleichnam");
}

TEST(HolidayTable, RemembranceDaysReadNegativeAndLaterEntriesWin)
{
    const HolidayTable t = BuildHolidayTable(2026, 1);
    // Expectations are written as a byte value minus 256, for example 255 - 256 = -1, so
    // remembrance days read back as negative codes. As checked below, they also carry no name.
    EXPECT_EQ(t.code(QDate(2026, 2, 2)), 255 - 256);
    EXPECT_EQ(t.code(QDate(2026, 2, 12)), 253 - 256); // carnival Thursday
    EXPECT_EQ(t.code(QDate(2026, 2, 16)), 252 - 256); // Rose Monday: Easter 5 April - 48
    EXPECT_EQ(t.code(QDate(2026, 2, 18)), 250 - 256); // Ash Wednesday
    EXPECT_EQ(t.code(QDate(2026, 3, 29)), 248 - 256); // Palm Sunday
    EXPECT_EQ(t.code(QDate(2026, 5, 10)), 246 - 256); // Mother's Day
    EXPECT_EQ(t.code(QDate(2026, 10, 4)), 243 - 256); // first Sunday of October
    EXPECT_EQ(t.code(QDate(2026, 12, 20)), 240 - 256); // fourth Advent
    EXPECT_EQ(t.code(QDate(2026, 11, 29)), 237 - 256); // first Advent
    EXPECT_EQ(t.name(QDate(2026, 2, 2)), QString());
    // Mother's Day moves a week earlier when it falls on Whit Sunday (2008: 11 May).
    EXPECT_EQ(BuildHolidayTable(2008, 1).code(QDate(2008, 5, 4)), 246 - 256);
    // 2008: Ascension on 1 May overwrites the May holiday.
    EXPECT_EQ(BuildHolidayTable(2008, 1).name(QDate(2008, 5, 1)), u"Christi Himmelfahrt");
    // 31 December of a leap year is day 366.
    EXPECT_EQ(BuildHolidayTable(2024, 1).code(366), 241 - 256);
    // A Sunday Christmas: the fourth Advent is the Sunday before (2022: 18 December).
    EXPECT_EQ(FourthAdvent(2022), QDate(2022, 12, 18));
    // In 2022 the first Advent is 18 December minus 21 days, which is 27 November, so Totensonntag
    // falls on 20 November.
    EXPECT_EQ(BuildHolidayTable(2022, 1).name(QDate(2022, 11, 20)), u"Totensonntag");
    EXPECT_EQ(BuildHolidayTable(2022, 1).name(QDate(2022, 12, 25)), u"1. Weihnachtstag");
}

// The calendar table in memory, keyed like its lookup (kind, date, plant).
class MemoryCalendar : public IPlantCalendarStore {
public:
    // Counts each lookup, so a test can tell how many candidate rows were checked.
    bool HasEntry(const QString& anwart, const QDate& datum, int werk) override
    {
        ++lookups;
        return keys.contains(key(anwart, datum, werk));
    }
    bool InsertRows(const QList<HolidayRow>& rows) override
    {
        // When failWrites is set, the whole batch is refused before anything is stored.
        if (failWrites)
            return false;
        for (const HolidayRow& r : rows)
            keys.insert(key(r.anwart, r.datum, r.werk));
        written += rows;
        return true;
    }
    // Joins kind, ISO date and plant with '|', so rows with equal fields give equal keys.
    static QString key(const QString& anwart, const QDate& datum, int werk)
    {
        return anwart + u'|' + datum.toString(Qt::ISODate) + u'|' + QString::number(werk);
    }
    QSet<QString> keys;
    QList<HolidayRow> written;
    int lookups = 0;
    bool failWrites = false;
};

TEST(MissingHolidayRows, OrderedByDayPlantOneFirstAndOnlyTheMissing)
{
    MemoryCalendar calendar;
    // The FT row for plant 2 on 1 January already exists and is skipped. The UR row on 6 January
    // does not count for FT, because the kind is part of the key.
    calendar.keys.insert(MemoryCalendar::key(QStringLiteral("FT"), QDate(2027, 1, 1), 2));
    calendar.keys.insert(MemoryCalendar::key(QStringLiteral("UR"), QDate(2027, 1, 6), 1)); // other kind
    QList<int> percents;
    const QList<HolidayRow> rows = MissingHolidayRows(2027, QStringLiteral("FT"), calendar,
                                                      [&](int percent, const QString&) { percents << percent; });
    // 31 rows are missing: Neujahr only for plant 1, Heilige 3 Könige only for plant 1, then rows
    // ordered by day with plant 1 before plant 2. Adding the one existing row gives the 32 lookups
    // checked below.
    ASSERT_EQ(rows.size(), 31);
    EXPECT_EQ(rows[0], (HolidayRow{QStringLiteral("FT"), QDate(2027, 1, 1), QStringLiteral("Neujahr"), 1}));
    EXPECT_EQ(rows[1], (HolidayRow{QStringLiteral("FT"), QDate(2027, 1, 6), QStringLiteral("Heilige 3 Könige"), 1}));
    EXPECT_EQ(rows[2], (HolidayRow{QStringLiteral("FT"), QDate(2027, 3, 26), QStringLiteral("Karfreitag"), 1}));
    EXPECT_EQ(rows[3], (HolidayRow{QStringLiteral("FT"), QDate(2027, 3, 26), QStringLiteral("Karfreitag"), 2}));
    EXPECT_EQ(rows.last(), (HolidayRow{QStringLiteral("FT"), QDate(2027, 12, 26), QStringLiteral("2. Weihnachtstag"), 2}));
    EXPECT_EQ(calendar.lookups, 32);
    // Progress is reported per month: after January, 1 × 100 / 12 = 8 in integer division, and
    // after December 100.
    EXPECT_EQ(percents.first(), 8);  // January: 1 × 100 / 12
    EXPECT_EQ(percents.last(), 100);
}

TEST(ErzeugeFeiertage, AsksComputesWritesAndTheSecondRunFindsNothing)
{
    MemoryCalendar calendar;
    int refreshed = 0;
    {
        kvtest::ScriptedPrompts alerts;
        // The answers come in order: the year, the holiday kind, then Yes to the question whether
        // to write. The given date, 13 December 2026, comes with the offered default year 2027.
        alerts.Text(QStringLiteral("2027")).Text(QStringLiteral("FT")).Yes();
        ErzeugeFeiertage(calendar, nullptr, QDate(2026, 12, 13), [&] { ++refreshed; });
        EXPECT_EQ(alerts.pendingAnswers(), 0);
        const QList<kvtest::ShownPrompt>& shown = alerts.shown();
        ASSERT_GE(shown.size(), 5);
        EXPECT_EQ(shown[0].caption, u"Jahreszahl");
        EXPECT_EQ(shown[0].text, u"Geben Sie das Jahr ein:");
        EXPECT_EQ(shown[0].defaultText, u"2027");
        EXPECT_EQ(shown[1].caption, u"Anwesenheitsart");
        EXPECT_EQ(shown[1].text, u"Geben Sie das Kennzeichen für Feiertage ein:");
        EXPECT_EQ(shown[1].defaultText, u"FT");
        const QStringList progress = alerts.texts(PromptKind::Progress);
        EXPECT_EQ(progress.first(), u"Errechne Feiertage für 2027 ...");
        EXPECT_TRUE(progress.contains(u"Prüfe Feiertage für 2027 in Bayern (Mariä Himmelfahrt)..."));
        EXPECT_TRUE(progress.contains(u"Prüfe Feiertage für 2027 in NRW (Fronleichnam)..."));
        EXPECT_EQ(alerts.texts(PromptKind::Confirmation),
                  QStringList{QStringLiteral("Es wurden 32 fehlende Feiertage für 2027 errechnet. Sollen sie jetzt eingetragen werden?")});
        EXPECT_EQ(alerts.texts(PromptKind::Information), QStringList{QStringLiteral("Feiertage erfolgreich eingetragen!")});
    }
    EXPECT_EQ(calendar.written.size(), 32);
    EXPECT_EQ(refreshed, 1);

    // On the second run every row exists. Only an information message appears, with no question,
    // no write and no further refresh, so no Yes is queued.
    kvtest::ScriptedPrompts again;
    again.Text(QStringLiteral("2027")).Text(QStringLiteral("FT"));
    ErzeugeFeiertage(calendar, nullptr, QDate(2026, 12, 13), [&] { ++refreshed; });
    EXPECT_EQ(again.texts(PromptKind::Information),
              QStringList{QStringLiteral("Es wurden keine fehlende Feiertage für 2027 errechnet.")});
    EXPECT_TRUE(again.texts(PromptKind::Confirmation).isEmpty());
    EXPECT_EQ(calendar.written.size(), 32);
    EXPECT_EQ(refreshed, 1);
}

TEST(ErzeugeFeiertage, CancelNoFailureAndABadYear)
{
    MemoryCalendar calendar;
    {
        kvtest::ScriptedPrompts alerts;
        // Cancel at the year prompt ends after one prompt without any lookup. The next block ends
        // the same way after two prompts.
        alerts.Cancel();
        ErzeugeFeiertage(calendar, nullptr, QDate(2026, 5, 1));
        EXPECT_EQ(alerts.shown().size(), 1);
        EXPECT_EQ(calendar.lookups, 0);
    }
    {
        kvtest::ScriptedPrompts alerts;
        alerts.Text(QStringLiteral("2027")).Cancel();
        ErzeugeFeiertage(calendar, nullptr, QDate(2026, 5, 1));
        EXPECT_EQ(alerts.shown().size(), 2);
        EXPECT_EQ(calendar.lookups, 0);
    }
    {
        kvtest::ScriptedPrompts alerts;
        // No at the question writes nothing and shows no success message.
        alerts.Text(QStringLiteral("2027")).Text(QStringLiteral("FT")).No();
        ErzeugeFeiertage(calendar, nullptr, QDate(2026, 5, 1));
        EXPECT_TRUE(calendar.written.isEmpty());
        EXPECT_TRUE(alerts.texts(PromptKind::Information).isEmpty());
    }
    {
        // A refused write shows the error message, no success message, and skips the refresh.
        calendar.failWrites = true;
        int refreshed = 0;
        kvtest::ScriptedPrompts alerts;
        alerts.Text(QStringLiteral("2027")).Text(QStringLiteral("FT")).Yes();
        ErzeugeFeiertage(calendar, nullptr, QDate(2026, 5, 1), [&] { ++refreshed; });
        EXPECT_EQ(alerts.texts(PromptKind::Error), QStringList{QStringLiteral("Es ist ein Fehler aufgetreten!")});
        EXPECT_TRUE(alerts.texts(PromptKind::Information).isEmpty()); // no success after a failed write
        EXPECT_EQ(refreshed, 0);
    }
    {
        kvtest::ScriptedPrompts alerts;
        // A year that is not a number is rejected with an error quoting the text, and no progress
        // window is opened.
        alerts.Text(QStringLiteral("20x7")).Text(QStringLiteral("FT"));
        ErzeugeFeiertage(calendar, nullptr, QDate(2026, 5, 1));
        EXPECT_EQ(alerts.texts(PromptKind::Error), QStringList{QStringLiteral("'20x7' ist keine gültige Jahreszahl.")});
        EXPECT_TRUE(alerts.texts(PromptKind::Progress).isEmpty());
    }
}

} // namespace
