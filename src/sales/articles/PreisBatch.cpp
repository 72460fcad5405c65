/*
 * Runs the "preis" batch command, which prints the price an order line of a customer article would
 * get. It parses and checks the options, confirms that the customer exists and that the article
 * belongs to that customer, then hands the figures to LinePrice::Calculate. The result goes out
 * either as one compact JSON line or as LinePrice's own description. Both lookups, the calculation
 * and the commit share one transaction, and every input error is raised as batch::BadInput with a
 * German message.
 */
#include "sales/articles/PreisBatch.h"

#include "core/helpers/Format.h"
#include "platform/firebird/Statement.h"
#include "platform/firebird/Transaction.h"
#include "sales/services/LinePrice.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

namespace kv::sales::articles {

namespace {

double QuantityOption(const QStringList& options)
{
    // Required option. A comma counts as the decimal separator, so "2,5" becomes 2.5. The copy is
    // needed because `text` is const and replace works in place.
    const QString text = batch::RequiredOption(options, QStringLiteral("--menge"));
    bool ok = false;
    const double v = QString(text).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    if (!ok)
        throw batch::BadInput(QStringLiteral("Die Menge \"%1\" ist keine Zahl.").arg(text));
    return v;
}

QDate DateOption(const QStringList& options)
{
    // Optional option. When it is absent or empty, an invalid QDate is returned and passed on as
    // `in.termin`, which leaves the date choice to LinePrice.
    const QString text = batch::TextOption(options, QStringLiteral("--datum"));
    if (text.isEmpty())
        return {};
    // The format is strict: day and month need two digits and the year four, otherwise fromString
    // yields an invalid date and the message below is thrown.
    const QDate d = QDate::fromString(text, QStringLiteral("dd.MM.yyyy"));
    if (!d.isValid())
        throw batch::BadInput(QStringLiteral("Das Datum \"%1\" ist ungültig (TT.MM.JJJJ).").arg(text));
    return d;
}

int RunPreis(batch::Context& ctx)
{
    // Any option other than these six is rejected before anything is read from the database.
    batch::RefuseUnknownOptions(ctx.options,
                                {QStringLiteral("--kunde"), QStringLiteral("--artikel"), QStringLiteral("--menge"),
                                 QStringLiteral("--datum"), QStringLiteral("--werk"), QStringLiteral("--json")});
    const int kdnr = batch::IntOption(ctx.options, QStringLiteral("--kunde"));
    const int sonprNr = batch::IntOption(ctx.options, QStringLiteral("--artikel"));
    const double menge = QuantityOption(ctx.options);
    const QDate datum = DateOption(ctx.options);
    // Without --werk the plant is 0, which turns the plant check below off. Only 1 or 2 are
    // accepted as explicit values.
    const int werk = batch::HasOption(ctx.options, QStringLiteral("--werk"))
        ? batch::IntOption(ctx.options, QStringLiteral("--werk"))
        : 0;
    if (werk != 0 && werk != 1 && werk != 2)
        throw batch::BadInput(QStringLiteral("Werk %1 gibt es nicht (1 oder 2).").arg(werk));
    const bool json = batch::HasOption(ctx.options, QStringLiteral("--json"));

    kv::fb::Transaction tx(ctx.db);
    // The subselect gives the free-house flag of the customer's shipping type. It is NULL when the
    // customer has no shipping type or no matching row.
    kv::fb::Statement customer(tx,
                               QStringLiteral("select k.rabatt, (select va.freihaus from t_versandart va"
                                              " where va.nr=k.versandart) as freihaus from t_kunden k where k.nr=?"));
    customer.setParam(0, kdnr);
    customer.execute();
    if (!customer.hasRow())
        throw batch::BadInput(QStringLiteral("Kunde %1 nicht gefunden.").arg(kdnr));
    kv::fb::Statement article(tx, QStringLiteral("select kdnr, werk from t_sonderpreise where nr=?"));
    article.setParam(0, sonprNr);
    article.execute();
    if (!article.hasRow())
        throw batch::BadInput(QStringLiteral("Artikel %1 nicht gefunden.").arg(sonprNr));
    // The article must carry the given customer's number in KDNR; otherwise the command stops
    // before any price is calculated.
    if (article.asInt64(0) != kdnr)
        throw batch::BadInput(QStringLiteral("Artikel %1 gehört nicht zum Kunden %2.").arg(sonprNr).arg(kdnr));

    LineInput in;
    in.sonprNr = sonprNr;
    in.kdnr = kdnr;
    in.bestellmenge = menge;
    in.termin = datum;
    // Free-house applies only when the flag is exactly 1; NULL or any other value means the
    // ex-works price. A NULL customer discount counts as 0.
    in.freihaus = !customer.isNull(1) && customer.asInt64(1) == 1;
    in.kundenRabatt = customer.isNull(0) ? 0 : customer.asDouble(0);
    // The reference date passed here is today. The requested delivery date travels separately in
    // `in.termin`.
    const LinePriceResult r = LinePrice::Calculate(tx, in, QDate::currentDate());
    // A different plant only adds a notice to the output; the price is still calculated and
    // printed.
    const bool otherPlant = werk != 0 && article.asInt64(1) != werk;

    // These labels are indexed by the integer values of `r.datumFrom` and `r.rabattFrom`, so their
    // order must follow those enums.
    static const char* dateFrom[] = {"Termin", "KW", "heute"};
    static const char* discountFrom[] = {"-", "kein Rabatt", "Staffel", "Kundenrabatt"};
    if (json) {
        QJsonObject quelle{{QStringLiteral("datum"), QLatin1String(dateFrom[int(r.datumFrom)])},
                           {QStringLiteral("rabatt"), QLatin1String(discountFrom[int(r.rabattFrom)])}};
        QJsonObject o;
        // Without a valid scale, "preis" and "staffelmenge" are JSON null and "quelle.preis" says
        // why. "rabatt" and "quelle" are written in both cases.
        if (r.found) {
            quelle.insert(QStringLiteral("staffel"), r.scaleNr);
            quelle.insert(QStringLiteral("preis"),
                          r.freihausColumn ? QStringLiteral("Frei-Haus-Preis") : QStringLiteral("Preis ab Werk"));
            o.insert(QStringLiteral("preis"), r.preis);
            o.insert(QStringLiteral("staffelmenge"), r.staffelmenge);
        } else {
            quelle.insert(QStringLiteral("staffel"), QJsonValue::Null);
            quelle.insert(QStringLiteral("preis"), QStringLiteral("keine gültige Staffel"));
            o.insert(QStringLiteral("preis"), QJsonValue::Null);
            o.insert(QStringLiteral("staffelmenge"), QJsonValue::Null);
        }
        o.insert(QStringLiteral("rabatt"), r.rabatt);
        o.insert(QStringLiteral("quelle"), quelle);
        if (otherPlant)
            o.insert(QStringLiteral("hinweis"), QStringLiteral("Artikel ist nicht für Werk %1 vorgesehen").arg(werk));
        // Compact output keeps each call to exactly one line, ended by a newline.
        ctx.out << QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)) << '\n';
    } else {
        ctx.out << LinePrice::Describe(r);
        if (otherPlant)
            ctx.out << QStringLiteral("Hinweis: Artikel ist nicht für Werk %1 vorgesehen\n").arg(werk);
    }
    tx.commit();
    return batch::kDone;
}

} // namespace

// Bundles the command's name, usage line and description with its handler for the batch registry.
batch::Command PreisCommand()
{
    return {QStringLiteral("preis"),
            QStringLiteral("--kunde K --artikel A --menge M [--datum TT.MM.JJJJ] [--werk W] [--json]"),
            QStringLiteral(
                "zeigt den Preis, den eine Auftragsposition des Kundenartikels bekäme (Staffel, Rabatt, Herkunft)"),
            &RunPreis};
}

} // namespace kv::sales::articles
