/*
 * Finds the scale price of one order line and applies it. Calculate reads the customer's default
 * delivery kind and one row of calc_staffelpreis for the line's quantity and price date. It notes
 * where the discount comes from and asks nothing. Apply turns that result into the price and
 * discount to use, asking or informing where they differ from the typed values, and Describe
 * writes the same result as text.
 */
#include "sales/services/LinePrice.h"

#include "core/helpers/Alerts.h"
#include "core/helpers/Format.h"
#include "platform/firebird/Statement.h"
#include "platform/firebird/Transaction.h"

#include <QtMath>

namespace kv::sales {

namespace {

const QString kScaleSql = QStringLiteral(
    "select nr, staffelmenge, preis, freihauspreis, rabatt, kein_rabatt, gueltig_von, gueltig_bis"
    " from calc_staffelpreis(:sonpr_nr, :va, :menge, :datum)");

// The delivery kind of the customer's default shipping method (ex works when it has none).
bool CustomerFreihaus(kv::fb::Transaction& tx, int kdnr)
{
    // No customer, no shipping method or no matching row gives no row, which counts as ex works.
    kv::fb::Statement st(tx, QStringLiteral("select freihaus from t_versandart"
                                            " where nr=(select versandart from t_kunden k where k.nr=:kdnr)"));
    st.setParam(QStringLiteral("kdnr"), kdnr);
    st.execute();
    return st.hasRow() && st.asInt64(0) == 1;
}

QString Number(double v)
{
    return FormatFloat(QStringLiteral("0.00"), v);
}

} // namespace

QDate LinePrice::MondayOfWeek(int week, const QDate& today)
{
    // A week before the current one is taken as next year's: in week 40, week 2 means the
    // following year. Monday of week 1 is found by going back from 4 January to its Monday (three
    // days back if it is a Thursday), and then the weeks are added.
    const int year = week < today.weekNumber() ? today.year() + 1 : today.year();
    // 4 January is always in ISO week 1.
    const QDate jan4(year, 1, 4);
    return jan4.addDays(1 - jan4.dayOfWeek() + qint64(week - 1) * 7);
}

QDate LinePrice::PriceDate(const LineInput& in, const QDate& today, PriceDateFrom* from)
{
    // The line's fixed date wins over its finishing week, which wins over today; from may be null.
    PriceDateFrom source = PriceDateFrom::Today;
    QDate date = today;
    if (in.termin.isValid()) {
        source = PriceDateFrom::Termin;
        date = in.termin;
    } else if (in.fertigwoche > 0) {
        source = PriceDateFrom::Week;
        date = MondayOfWeek(in.fertigwoche, today);
    }
    if (from)
        *from = source;
    return date;
}

QString LinePrice::MengeText(double menge)
{
    // Uses three decimals with the sign removed: -2.5 becomes "2.500", so a negative quantity is
    // priced as its absolute value.
    return QString::number(menge, 'f', 3).remove(QLatin1Char('-')).replace(QLatin1Char(','), QLatin1Char('.'));
}

LinePriceResult LinePrice::Calculate(kv::fb::Transaction& tx, const LineInput& in, const QDate& today)
{
    LinePriceResult r;
    // Without a customer article the result does not apply, and Apply keeps the typed price and
    // discount.
    if (in.sonprNr <= 0)
        return r;
    r.applies = true;
    r.mengeText = MengeText(in.bestellmenge);
    r.datum = PriceDate(in, today, &r.datumFrom);
    r.freihausColumn = in.freihaus;
    r.kindDiffers = CustomerFreihaus(tx, in.kdnr) != in.freihaus;

    // The same procedure the price info uses, so line and info name the same scale.
    kv::fb::Statement st(tx, kScaleSql);
    st.setParam(QStringLiteral("sonpr_nr"), in.sonprNr);
    st.setParam(QStringLiteral("va"), 0); // both columns are read here
    st.setParam(QStringLiteral("menge"), r.mengeText.toDouble());
    st.setParam(QStringLiteral("datum"), QDateTime(r.datum, QTime(0, 0)));
    st.execute();
    if (!st.hasRow())
        return r;
    r.found = true;
    r.scaleNr = int(st.asInt64("NR"));
    r.staffelmenge = st.asDouble("STAFFELMENGE");
    r.werkpreis = st.asDouble("PREIS");
    r.freihauspreis = st.asDouble("FREIHAUSPREIS");
    r.preis = in.freihaus ? r.freihauspreis : r.werkpreis;
    // Checked only when the line's delivery kind differs from the customer's. Adding 1 lets
    // qFuzzyCompare also treat two zero prices as equal.
    r.samePrices = r.kindDiffers && qFuzzyCompare(1 + r.freihauspreis, 1 + r.werkpreis);
    r.gueltigVon = st.asDateTime("GUELTIG_VON").date();
    r.gueltigBis = st.asDateTime("GUELTIG_BIS").date();
    const double scaleRabatt = st.asDouble("RABATT");
    // The discount source is chosen in this order: the scale's no-discount flag, then a non-zero
    // scale discount, otherwise the customer's discount.
    if (st.asInt64("KEIN_RABATT") == 1) {
        r.rabattFrom = DiscountFrom::KeinRabatt;
        r.rabatt = 0;
    } else if (scaleRabatt != 0) {
        r.rabattFrom = DiscountFrom::Scale;
        r.rabatt = scaleRabatt;
    } else {
        r.rabattFrom = DiscountFrom::Customer;
        r.rabatt = in.kundenRabatt;
    }
    return r;
}

LinePriceChoice LinePrice::Apply(const LinePriceResult& r, const LineInput& in)
{
    LinePriceChoice c{in.preis, in.rabatt};
    if (!r.applies)
        return c;
    // With no scale, the typed price is kept unless it is non-zero and the user confirms clearing
    // it to 0.
    if (!r.found) {
        if (in.preis != 0
            && AlertForm()->Confirm(QStringLiteral(
                "Es konnte kein aktueller Staffelpreis ermittelt werden. Es wird kein Preis eingetragen!\n\n"
                "(Drücken Sie NEIN, wenn der aktuell eingetragene Wert beibehalten werden soll.)")))
            c.preis = 0;
        return c;
    }
    if (r.samePrices)
        AlertForm()->Warning(QStringLiteral("Die Preise von \"Frei Haus\" und unfreier Lieferung stimmen überein!~"
                                            "Bitte überprüfen Sie unbedingt die Preise!"));
    c.preis = r.preis;
    // A no-discount scale always clears the discount. A different scale discount replaces the
    // typed one only on confirmation. A customer discount is taken silently, and None keeps the
    // typed value.
    switch (r.rabattFrom) {
    case DiscountFrom::KeinRabatt:
        if (in.rabatt != 0)
            AlertForm()->Info(QStringLiteral("Der ausgewählte Preis beinhaltet keinen Rabatt!"));
        c.rabatt = 0;
        break;
    case DiscountFrom::Scale:
        if (r.rabatt != in.rabatt
            && AlertForm()->Confirm(QStringLiteral("Aktuellen Rabatt %1 mit Stammdaten-Rabatt %2 überschreiben?")
                                        .arg(Number(in.rabatt), Number(r.rabatt))))
            c.rabatt = r.rabatt;
        break;
    case DiscountFrom::Customer:
        c.rabatt = r.rabatt;
        break;
    case DiscountFrom::None:
        break;
    }
    return c;
}

QString LinePrice::Describe(const LinePriceResult& r)
{
    if (!r.applies)
        return QStringLiteral("Kein Sonderpreis: kein Preis\n");
    // Both label tables are indexed by the enum's value, so their order has to follow the
    // enumerators.
    static const char* dateFrom[] = {"Termin", "KW", "heute"};
    static const char* discountFrom[] = {"-", "kein Rabatt", "Staffel", "Kundenrabatt"};
    QString text;
    text += QStringLiteral("Menge: %1\n").arg(r.mengeText);
    text += QStringLiteral("Preisdatum: %1 (%2)\n")
                .arg(FormatDateTime(QStringLiteral("dd.mm.yyyy"), r.datum), QLatin1String(dateFrom[int(r.datumFrom)]));
    if (!r.found)
        return text + QStringLiteral("Staffel: keine gültige Staffel\n");
    text += QStringLiteral("Staffel: %1, Staffelmenge %2, gültig %3 - %4\n")
                .arg(r.scaleNr)
                .arg(FloatToStr(r.staffelmenge))
                .arg(FormatDateTime(QStringLiteral("dd.mm.yyyy"), r.gueltigVon),
                     FormatDateTime(QStringLiteral("dd.mm.yyyy"), r.gueltigBis));
    text += QStringLiteral("Preis: %1 (%2)\n")
                .arg(Number(r.preis), r.freihausColumn ? QStringLiteral("Frei-Haus-Preis") : QStringLiteral("Preis ab Werk"));
    text += QStringLiteral("Rabatt: %1 (%2)\n").arg(Number(r.rabatt), QLatin1String(discountFrom[int(r.rabattFrom)]));
    if (r.samePrices)
        text += QStringLiteral("Hinweis: Frei-Haus- und Werkspreis stimmen überein\n");
    return text;
}

} // namespace kv::sales
