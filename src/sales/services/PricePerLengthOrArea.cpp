/*
 * Reads the measures of a customer article from t_sonderpreise and turns a scale price into a
 * price per running metre or per square metre. It also builds the processing-dimensions text and
 * writes it back with the piece weight. ReadArticleMeasures feeds the pure PricePerLengthOrArea
 * overload; the transaction overload simply chains the two. UpdateMasseVerarbeitung reads the
 * profile columns and formats them with MasseVerarbeitungText. It then runs the weight procedure
 * and stores the text.
 */
#include "sales/services/PricePerLengthOrArea.h"

#include "core/helpers/Format.h"
#include "platform/firebird/Statement.h"
#include "platform/firebird/Transaction.h"

#include <QStringList>

#include <algorithm>

namespace kv::sales {

namespace {

// Null columns read as 0, so a missing length or width ends in the conversion's "nothing to divide
// by" cases instead of failing.
double Num(const kv::fb::Statement& st, const char* column)
{
    const QString name = QLatin1String(column);
    return st.isNull(name) ? 0.0 : st.asDouble(name);
}

QString Cm(double v)
{
    return FormatFloat(QStringLiteral("#,##0.0"), v);
}

} // namespace

ArticleMeasures ReadArticleMeasures(kv::fb::Transaction& tx, int sonprNr)
{
    // wert1 comes from the t_auswahl row with id 2 whose wert equals the article's masseinheit2.
    // The outer join leaves it null when none matches, and Num then turns it into 0.
    kv::fb::Statement st(tx,
                         QStringLiteral("select s.breite, s.laenge, s.lagen, s.zusatz_breite, s.zusatz_lagen,"
                                        " (select aw.wert1 from t_artikel a left outer join t_auswahl aw"
                                        " on aw.id=2 and aw.wert=a.masseinheit2 where a.nr=s.artikelnr) as wert1"
                                        " from t_sonderpreise s where s.nr=:nr"));
    st.setParam(QStringLiteral("nr"), sonprNr);
    st.execute();
    ArticleMeasures m;
    // Without a row the measures stay all zero, so the conversion later returns the price
    // unchanged.
    if (!st.hasRow())
        return m;
    m.breite = Num(st, "BREITE");
    m.laenge = Num(st, "LAENGE");
    m.lagen = int(Num(st, "LAGEN"));
    m.zusatzBreite = Num(st, "ZUSATZ_BREITE");
    m.zusatzLagen = int(Num(st, "ZUSATZ_LAGEN"));
    m.wert1 = Num(st, "WERT1");
    return m;
}

double PricePerLengthOrArea(const ArticleMeasures& m, PriceBase base, double price)
{
    // A factor and a layer count below 1 count as 1. Example for running metre: laenge 250 cm,
    // wert1 0 and price 10 give 10 / (250 * 1 / 100) = 4.
    const double factor = std::max(1.0, m.wert1);
    const double layers = std::max(1, m.lagen);
    if (base == PriceBase::RunningMetre)
        return m.laenge > 0 ? price / (m.laenge * factor / 100) : price;
    // Area in m² from centimetres; zusatzLagen is not raised to 1, so zero extra layers drop the
    // extra width. Example: laenge 200, breite 50, lagen 2, no extra gives 200 * (50 * 2 / 100) /
    // 100 = 2 m², so price 10 becomes 5.
    const double area = m.laenge * (m.breite * layers / 100 + m.zusatzBreite * m.zusatzLagen / 100) / 100;
    return area != 0 ? price / (area * factor) : price;
}

double PricePerLengthOrArea(kv::fb::Transaction& tx, PriceBase base, int sonprNr, double price)
{
    return PricePerLengthOrArea(ReadArticleMeasures(tx, sonprNr), base, price);
}

QString MasseVerarbeitungText(const ProfileMeasures& m)
{
    // Any leg above 0 selects the profile form, and breite, hoehe and lagen are then ignored;
    // laenge is the only value shared by both forms.
    if (m.schenkel1 > 0 || m.basisbreite > 0 || m.schenkel2 > 0) {
        QStringList legs;
        for (double v : {m.schenkel1, m.basisbreite, m.schenkel2})
            if (v > 0)
                legs << Cm(v);
        QString text = legs.join(QLatin1Char('/'));
        if (m.laenge > 0)
            text += QStringLiteral(" x ") + Cm(m.laenge);
        return text + QStringLiteral(" cm");
    }
    // Joined by " x " so that a missing first value leaves no dangling separator.
    QStringList parts;
    if (m.breite > 0)
        parts << QStringLiteral("B ") + Cm(m.breite);
    if (m.laenge > 0)
        parts << QStringLiteral("L ") + Cm(m.laenge);
    if (m.hoehe > 0)
        parts << QStringLiteral("H ") + Cm(m.hoehe);
    if (m.lagen > 0)
        parts << QString::number(m.lagen) + QStringLiteral(" Lagen");
    return parts.join(QStringLiteral(" x "));
}

void UpdateMasseVerarbeitung(kv::fb::Transaction& tx, int sonprNr)
{
    kv::fb::Statement read(tx,
                           QStringLiteral("select breite, laenge, hoehe, lagen, schenkel1, basisbreite, schenkel2"
                                          " from t_sonderpreise where nr=:nr"));
    read.setParam(QStringLiteral("nr"), sonprNr);
    read.execute();
    if (!read.hasRow())
        return;
    ProfileMeasures m;
    m.breite = Num(read, "BREITE");
    m.laenge = Num(read, "LAENGE");
    m.hoehe = Num(read, "HOEHE");
    m.lagen = int(Num(read, "LAGEN"));
    m.schenkel1 = Num(read, "SCHENKEL1");
    m.basisbreite = Num(read, "BASISBREITE");
    m.schenkel2 = Num(read, "SCHENKEL2");
    const QString text = MasseVerarbeitungText(m);

    // The weight procedure runs for every found article, even when the text is empty. An empty
    // text skips the update, so the stored masse_verarbeitung is kept.
    kv::fb::Statement weight(tx, QStringLiteral("execute procedure update_stueckgewicht(:nr)"));
    weight.setParam(QStringLiteral("nr"), sonprNr);
    weight.execute();
    if (text.isEmpty())
        return;
    kv::fb::Statement update(tx, QStringLiteral("update t_sonderpreise set masse_verarbeitung=:text where nr=:nr"));
    update.setParam(QStringLiteral("text"), text);
    update.setParam(QStringLiteral("nr"), sonprNr);
    update.execute();
}

} // namespace kv::sales
