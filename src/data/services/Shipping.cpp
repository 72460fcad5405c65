/*
 * Works out dispatch dates and forwarder names with statements in the caller's transaction.
 * DispatchDate turns the address's lead time and cut-off into a day count for ShiftWorkdays.
 * ShiftWorkdays steps backwards day by day and counts only weekdays without a t_ze_kalendarium row
 * for the plant. ForwarderName uses the address's forwarder number, else the customer's.
 */
#include "data/services/Shipping.h"

#include "data/services/ServiceSql.h"

namespace kv {

using services_detail::FirstValue;

QDate ShiftWorkdays(kv::fb::Transaction& tr, int werk, int count, int direction, const QDate& start)
{
    // Prepared once, then rebound and re-executed for each weekday that is checked.
    kv::fb::Statement holiday(tr, QStringLiteral(" select first 1 nr from t_ze_kalendarium "
                                                 " where werk=:werk and datum=:datum"));
    if (direction == 0)
        return start; // would never leave a weekend
    const int step = direction > 0 ? 1 : -1;
    QDate date = start;
    while (count > 0 && date.isValid()) {
        // The start day itself is never counted. Example: start Monday, count 1, backwards: Sunday
        // and Saturday are skipped, and Friday counts unless the calendar lists it.
        date = date.addDays(step);
        if (date.dayOfWeek() >= Qt::Saturday)
            continue;
        holiday.setParam(QStringLiteral("werk"), werk);
        holiday.setParam(QStringLiteral("datum"), QDateTime(date, QTime(0, 0)));
        holiday.execute();
        if (!holiday.hasRow())
            --count;
    }
    return date;
}

std::optional<QDate> DispatchDate(kv::fb::Transaction& tr, int kdnr, int adrNr, int werk,
                                  const QDate& lieferDatum, const QString& lieferZeit)
{
    if (!lieferDatum.isValid())
        return std::nullopt; // a position without date has no dispatch date
    kv::fb::Statement st(tr, QStringLiteral(" select first 1 vlz_lt_abht,cutoff from t_versandadressen "
                                            " where kdnr=:kdnr and nr=:nr"));
    st.setParam(QStringLiteral("kdnr"), kdnr);
    st.setParam(QStringLiteral("nr"), adrNr);
    st.execute();
    if (!st.hasRow())
        return std::nullopt;

    // A negative lead time counts as zero.
    int days = qMax<qint64>(st.asInt64(QStringLiteral("VLZ_LT_ABHT")), 0);
    const QString cutoff = st.asString(QStringLiteral("CUTOFF"));
    // Times compare as strings, so both need the same fixed-width form. Example: lead time 2,
    // cut-off "12:00", delivery on a Wednesday at "08:00" gives 3 days: Tuesday, Monday, then the
    // previous Friday.
    if (!cutoff.isEmpty() && !lieferZeit.isEmpty() && lieferDatum.dayOfWeek() <= Qt::Friday
        && lieferZeit.compare(cutoff) < 0)
        days += 1;
    if (days < 1)
        return std::nullopt;
    // Counting starts on the delivery date itself, so a lead time of one day lands on the
    // working day before the delivery.
    return ShiftWorkdays(tr, werk, days, -1, lieferDatum);
}

QString ForwarderName(kv::fb::Transaction& tr, int kdnr, int adrNr)
{
    auto spedinr = FirstValue(tr, QStringLiteral(" select first 1 spedinr from t_versandadressen "
                                                 " where kdnr=:kdnr and nr=:nr"),
                              {{"kdnr", kdnr}, {"nr", adrNr}});
    // A null or missing value gives 0, which also sends the search on to the customer.
    int nr = spedinr ? spedinr->toInt() : 0;
    if (nr < 1) {
        spedinr = FirstValue(tr, QStringLiteral(" select first 1 spedinr from t_kunden  where nr=:kdnr"),
                             {{"kdnr", kdnr}});
        nr = spedinr ? spedinr->toInt() : 0;
    }
    if (nr < 1)
        return {};
    const auto name = FirstValue(tr, QStringLiteral(" select first 1 name from t_spedition  where nr=:nr"),
                                 {{"nr", nr}});
    return name ? name->toString() : QString();
}

} // namespace kv
