/*
 * Implements the feiertage batch command. It checks the options, turns --jahr into a year through
 * HolidayYear, asks MissingHolidayRows for the rows still to add, and inserts them through
 * PlantCalendarStore. Input errors leave as batch::BadInput. A failed insert is logged and written
 * to the error stream with batch::kFailed; otherwise the outcome is logged and printed with
 * batch::kDone.
 */
#include "shell/stammdaten/HolidayBatch.h"

#include "base/Error.h"
#include "core/Log.h"
#include "core/helpers/Calendar.h"
#include "core/helpers/Format.h"
#include "shell/stammdaten/PlantCalendarStore.h"

#include <QTextStream>

namespace kv::stammdaten {

namespace {

// The width of t_ze_kalendarium.anwart: a longer code would only fail in the database.
constexpr int kAnwartLength = 10;

const QString kSender = QStringLiteral("kordavent-batch");

int RunFeiertage(batch::Context& ctx)
{
    batch::RefuseUnknownOptions(ctx.options, {QStringLiteral("--jahr"), QStringLiteral("--anwart")});
    const QString yearText = batch::RequiredOption(ctx.options, QStringLiteral("--jahr"));
    const QString anwart = batch::TextOption(ctx.options, QStringLiteral("--anwart"), QStringLiteral("FT")).trimmed();
    int year = 0;
    // HolidayYear reports a bad year as kv::Error; rethrowing it as BadInput keeps every input
    // failure of the command in one exception type.
    try {
        year = HolidayYear(yearText);
    } catch (const Error& e) {
        throw batch::BadInput(e.message());
    }
    // The code is trimmed before the check, so " FT " passes as "FT", while an all-blank code or
    // one longer than the limit is refused before the database is touched.
    if (anwart.isEmpty() || anwart.size() > kAnwartLength)
        throw batch::BadInput(Format("'%s' ist kein gültiges Kennzeichen für Feiertage (1 bis %d Zeichen).",
                                     anwart, kAnwartLength));

    PlantCalendarStore store(ctx.db);
    const QList<HolidayRow> rows = MissingHolidayRows(year, anwart, store);
    // One transaction: all rows or none (the store logs the database's reason).
    if (!rows.isEmpty() && !store.InsertRows(rows)) {
        const QString failed =
            Format("Es ist ein Fehler aufgetreten! Die Feiertage für %d wurden nicht eingetragen.", year);
        WriteLogAs(kSender, failed, LogKind::Error);
        ctx.err << failed << Qt::endl;
        return batch::kFailed;
    }
    // An empty row list skips the insert entirely and reports NoMissingHolidaysText instead of a
    // count.
    const QString done = rows.isEmpty()
        ? NoMissingHolidaysText(year)
        : Format("Es wurden %d fehlende Feiertage für %d eingetragen.", int(rows.size()), year);
    WriteLogAs(kSender, done);
    ctx.out << done << Qt::endl;
    return batch::kDone;
}

} // namespace

batch::Command FeiertageCommand()
{
    return {QStringLiteral("feiertage"), QStringLiteral("--jahr N [--anwart KZ]"),
            QStringLiteral("trägt die fehlenden Feiertage des Jahres für die Werke ins Kalendarium ein "
                           "(Kennzeichen KZ, Vorgabe FT)"),
            &RunFeiertage};
}

} // namespace kv::stammdaten
