/*
 * Fills an empty database with benchmark data whose size follows a scale factor. generateBenchData
 * first checks its preconditions and writes master rows in one script. In one transaction it then
 * writes customers, their special-price articles, three price scales per article, orders with five
 * positions each, and delivery notes with one position each, committing in batches through Writer.
 * In-memory arrays (base prices, the first two positions' quantities and articles, each order's
 * customer) link later tables to earlier rows without reading them back. A fixed-seed Rng gives
 * the same values on every run with the same scale, and the generators end at the highest keys
 * written.
 */
#include "app/dbtool/BenchData.h"

#include "app/dbtool/DemoData.h"
#include "app/dbtool/SchemaUpgrade.h"
#include "base/Error.h"
#include "platform/firebird/Connection.h"
#include "platform/firebird/Generator.h"
#include "platform/firebird/Script.h"
#include "platform/firebird/Statement.h"
#include "platform/firebird/Transaction.h"

#include <QDateTime>

#include <cmath>
#include <cstdint>

namespace kv::dbtool {

namespace {

// A fixed-seed generator of our own: std::mt19937 is portable, its distributions are not.
class Rng {
public:
    explicit Rng(std::uint64_t seed) : m_state(seed) {}
    std::uint32_t next()
    {
        // Advances the 64-bit state, wrapping by unsigned overflow, and returns bits 33 to 63, a
        // 31-bit value taken from the high end where the state varies most.
        m_state = m_state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<std::uint32_t>(m_state >> 33);
    }
    // Maps next() into lo..hi inclusive by remainder: range(1, 20) takes next() % 20 in 0..19 and
    // adds 1. hi must not be below lo.
    int range(int lo, int hi) { return lo + static_cast<int>(next() % static_cast<std::uint32_t>(hi - lo + 1)); }

private:
    std::uint64_t m_state;
};

// Picked by next() modulo 10, 12 and 5 in the customer loop, so those moduli must match the array
// lengths.
const char* const kNames[] = {"Autoteile", "Maschinenbau", "Elektro", "Kunststoff", "Metallbau", "Logistik",
                              "Verpackung", "Fahrzeugtechnik", "Antriebe", "Industriebedarf"};
const char* const kTowns[] = {"Ingolstadt", "Bielefeld", "München", "Köln", "Stuttgart", "Nürnberg", "Hannover",
                              "Leipzig", "Wolfsburg", "Regensburg", "Paderborn", "Augsburg"};
const char* const kForms[] = {"GmbH", "AG", "KG", "GmbH & Co. KG", "SE"};

// Midnight of the given date, used for every date column so rows carry no time of day.
QDateTime day(const QDate& d) { return QDateTime(d, QTime(0, 0)); }

// Counts rows since the last commit of a shared transaction; the transaction and the progress
// callback are held by reference and must outlive the Writer.
class Writer {
public:
    Writer(kv::fb::Transaction& tx, int batch, const BenchProgress& progress)
        : m_tx(tx), m_batch(batch), m_progress(progress) {}
    // One row written: commits at batch boundaries and reports progress.
    void row(const QString& table, qint64 done, qint64 of)
    {
        // Counts calls, not table rows: with batch 1000 the commit comes on every 1000th call, and
        // progress is reported only then, with done as the caller passed it. A batch of 1 or less
        // commits on every call.
        if (++m_pending >= m_batch) {
            m_tx.commit();
            m_pending = 0;
            if (m_progress)
                m_progress(table, done, of);
        }
    }
    // Commits what is pending after a table and reports it complete, so each table ends with
    // progress (of, of) even when its count is no multiple of batch.
    void finish(const QString& table, qint64 of)
    {
        if (m_pending > 0)
            m_tx.commit();
        m_pending = 0;
        if (m_progress)
            m_progress(table, of, of);
    }

private:
    kv::fb::Transaction& m_tx;
    int m_batch;
    const BenchProgress& m_progress;
    int m_pending = 0;
};

// Examples: i = 5 gives 100005, i = 199999 gives 299999 and i = 200000 jumps to 300001; 799999
// customers reach 900000.
qint64 customerNr(qint64 i) // i from 1; domestic range first, then abroad
{
    return i <= 199999 ? 100000 + i : 300000 + (i - 199999);
}

} // namespace

// At scale 1: 5000 customers, 50000 articles, 150000 scales, 200000 orders, 1000000 positions,
// 300000 delivery notes. Each count is rounded and at least 1, and articles never fall below
// customers, so every customer owns one. Scale 0.001 gives 5 customers, 50 articles, 200 orders
// and 300 notes.
BenchCounts benchCounts(double scale)
{
    auto n = [scale](double base) { return std::max<qint64>(1, std::llround(base * scale)); };
    BenchCounts c;
    c.customers = n(5000);
    c.articles = std::max(c.customers, n(50000));
    c.scales = 3 * c.articles;
    c.orders = n(200000);
    c.positions = 5 * c.orders;
    c.deliveryNotes = std::max<qint64>(1, std::llround(c.orders * 1.5));
    return c;
}

BenchCounts generateBenchData(kv::fb::Connection& connection, double scale, const BenchProgress& progress, int batch)
{
    // The negated comparison also rejects NaN, which fails every comparison.
    if (!(scale > 0) || scale > 100)
        throw kv::Error(QStringLiteral("Ungültiger Umfang %1 (erlaubt: größer 0 bis 100).").arg(scale));
    if (readSchemaVersion(connection) < 1)
        throw kv::Error(QStringLiteral("Die Datenbank ist keine Kordavent-Datenbank (keine Schema-Version)."));
    // Keys below are written from fixed numbers, so only a database without business rows is
    // filled.
    if (!isEmptyOfBusinessData(connection))
        throw kv::Error(QStringLiteral("Die Datenbank enthält bereits Kunden oder Aufträge; Testdaten werden nur in eine leere Datenbank geschrieben."));

    const BenchCounts c = benchCounts(scale);
    if (c.customers > 799999)
        throw kv::Error(QStringLiteral("Zu viele Kunden für die Kundennummernkreise."));

    // Masters the rows refer to.
    {
        // Masters go in through their own script before the transaction: 20 representatives, three
        // shipping modes, one condition, one branch and 50 article groups 100 to 149. These are
        // the ranges the random references below draw from.
        kv::fb::Script masters(connection);
        QString sql;
        for (int v = 1; v <= 20; ++v)
            sql += QStringLiteral("insert into t_vertreter (nr, name) values (%1, 'Vertreter %1');\n").arg(v);
        sql += QStringLiteral(
            "insert into t_versandart (nr, name, freihaus) values (1, 'Spedition unfrei', 0);\n"
            "insert into t_versandart (nr, name, freihaus) values (2, 'Frei Haus', 1);\n"
            "insert into t_versandart (nr, name, freihaus) values (3, 'Selbstabholer', 0);\n"
            "insert into t_konditionen (nr, kondition_text, nettotage) values (1, '30 Tage netto', 30);\n"
            "insert into t_branche (nr, name) values (1, 'Industrie');\n");
        for (int a = 0; a < 50; ++a)
            sql += QStringLiteral("insert into t_artikel (nr, name, material, masseinheit1, masseinheit2, gesamt_gewicht) "
                                  "values (%1, 'Artikelgruppe %1', 'Material %2', 2, 8, %3);\n")
                       .arg(100 + a).arg(a % 7).arg(100 + 10 * a);
        // On failure the script's message and the statement that failed go into the error.
        if (!masters.run(sql))
            throw kv::Error(QStringLiteral("Stammdaten: %1\n%2").arg(masters.failure().message, masters.failure().statement));
    }

    kv::fb::Transaction tx(connection);
    Writer w(tx, batch, progress);
    // Same scale, same seed and the same order of calls give the same values; any rng call added
    // or moved shifts every later value.
    Rng rng(20260101);
    const QDate start(2025, 1, 1);

    kv::fb::Statement insCustomer(tx, QStringLiteral(
        "insert into t_kunden (nr, name, strasse, lkz, plz, ort, matchcode, rechnungsname, vertreter1, versandart, "
        "kondition, branche, rabatt, wrg, anzeige, kreditlimit) values "
        "(:nr, :name, :strasse, 'D-', :plz, :ort, :matchcode, :name, :vertreter1, :versandart, 1, 1, :rabatt, 'EUR', 1, :limit)"));
    for (qint64 i = 1; i <= c.customers; ++i) {
        // A name such as "Elektro 17 AG": the running number keeps names unique, and the matchcode
        // is its first 20 characters in upper case.
        const QString name = QStringLiteral("%1 %2 %3").arg(QLatin1StringView(kNames[rng.next() % 10])).arg(i)
                                 .arg(QLatin1StringView(kForms[rng.next() % 5]));
        insCustomer.setParam(QStringLiteral("nr"), customerNr(i));
        insCustomer.setParam(QStringLiteral("name"), name);
        insCustomer.setParam(QStringLiteral("strasse"), QStringLiteral("Industriestraße %1").arg(rng.range(1, 200)));
        insCustomer.setParam(QStringLiteral("plz"), QStringLiteral("%1").arg(rng.range(10000, 99999)));
        insCustomer.setParam(QStringLiteral("ort"), QString::fromUtf8(kTowns[rng.next() % 12]));
        insCustomer.setParam(QStringLiteral("matchcode"), name.left(20).toUpper());
        insCustomer.setParam(QStringLiteral("vertreter1"), rng.range(1, 20));
        insCustomer.setParam(QStringLiteral("versandart"), rng.range(1, 3));
        // range(0, 4) == 0 gives about one customer in five a rabatt of 3.0; the credit limit runs
        // from 10000 to 200000 in steps of 10000.
        insCustomer.setParam(QStringLiteral("rabatt"), rng.range(0, 4) == 0 ? 3.0 : 0.0);
        insCustomer.setParam(QStringLiteral("limit"), 10000.0 * rng.range(1, 20));
        insCustomer.execute();
        w.row(QStringLiteral("t_kunden"), i, c.customers);
    }
    w.finish(QStringLiteral("t_kunden"), c.customers);

    // Article j belongs to customer ((j-1) % customers) + 1, so every customer has its share.
    kv::fb::Statement insArticle(tx, QStringLiteral(
        "insert into t_sonderpreise (nr, kdnr, werk, artikelnr, breite, laenge, hoehe, lagen, variante, ges_gewicht, "
        "lademittel, lademittel_anzahl, packmittel, packmittel_anzahl, anzeige, artikelnr_extern, pr_einh) values "
        "(:nr, :kdnr, :werk, :artikelnr, :breite, :laenge, 0, 1, 0, :gewicht, 'EURO', :lmanz, 'KARTON', :pmanz, 1, :extern, 8)"));
    kv::fb::Statement insScale(tx, QStringLiteral(
        "insert into t_sonder_preise (nr, id, menge, preis, freihauspreis, rabatt, kein_rabatt, wrg, gueltig_von, gueltig_bis) "
        "values (:nr, :id, :menge, :preis, :fh, 0, 0, 'EUR', :von, :bis)"));
    // Indexed by article number 1..articles, slot 0 unused; feeds scales, positions and note
    // values without reading rows back.
    std::vector<float> basePrice(static_cast<size_t>(c.articles + 1));
    qint64 scaleNr = 0;
    for (qint64 j = 1; j <= c.articles; ++j) {
        // Cycles through the customers: with 5000 customers, article 5001 belongs to customer 1
        // again. werk follows the parity of the customer number.
        const qint64 kdnr = customerNr((j - 1) % c.customers + 1);
        const int breite = rng.range(10, 240), laenge = rng.range(10, 240);
        insArticle.setParam(QStringLiteral("nr"), j);
        insArticle.setParam(QStringLiteral("kdnr"), kdnr);
        insArticle.setParam(QStringLiteral("werk"), static_cast<int>(kdnr % 2) + 1);
        insArticle.setParam(QStringLiteral("artikelnr"), 100 + rng.range(0, 49));
        insArticle.setParam(QStringLiteral("breite"), double(breite));
        insArticle.setParam(QStringLiteral("laenge"), double(laenge));
        // Weight from the area, e.g. 100 by 200 gives 1300.
        insArticle.setParam(QStringLiteral("gewicht"), breite * laenge * 0.065);
        insArticle.setParam(QStringLiteral("lmanz"), rng.range(5, 40) * 100);
        insArticle.setParam(QStringLiteral("pmanz"), rng.range(1, 10) * 10);
        insArticle.setParam(QStringLiteral("extern"), QStringLiteral("K-%1").arg(j, 7, 10, QLatin1Char('0')));
        insArticle.execute();
        w.row(QStringLiteral("t_sonderpreise"), j, c.articles);
        // Drawn last in the loop body, after the row's other draws, which the seeded sequence
        // depends on.
        basePrice[j] = static_cast<float>(rng.range(100, 3000));
    }
    w.finish(QStringLiteral("t_sonderpreise"), c.articles);
    // Three scales per article from quantity 0, 1000 and 5000, each 5 % cheaper. Base 2000 gives
    // 2000.00, 1900.00 and 1800.00, with free-house prices 5 % higher (2100.00, 1995.00, 1890.00),
    // all rounded to cents. Scale numbers run 1 to 3 × articles in article order.
    for (qint64 j = 1; j <= c.articles; ++j) {
        static const int mengen[] = {0, 1000, 5000};
        for (int k = 0; k < 3; ++k) {
            const double preis = std::round(basePrice[j] * (1.0 - 0.05 * k) * 100) / 100;
            insScale.setParam(QStringLiteral("nr"), ++scaleNr);
            insScale.setParam(QStringLiteral("id"), j);
            insScale.setParam(QStringLiteral("menge"), double(mengen[k]));
            insScale.setParam(QStringLiteral("preis"), preis);
            insScale.setParam(QStringLiteral("fh"), std::round(preis * 105) / 100);
            insScale.setParam(QStringLiteral("von"), day(QDate(2025, 1, 1)));
            insScale.setParam(QStringLiteral("bis"), day(QDate(2026, 12, 31)));
            insScale.execute();
            w.row(QStringLiteral("t_sonder_preise"), scaleNr, c.scales);
        }
    }
    w.finish(QStringLiteral("t_sonder_preise"), c.scales);

    kv::fb::Statement insOrder(tx, QStringLiteral(
        "insert into t_auftrag (nr, auftragsnr, auftragsdatum, kdnr, name, rechnungsname, v_nr, wrg, kondition, vertreter1, "
        "versandart, werk, auftragsart, fertigwoche, termin, mwst_nr, mwst_name, mwst_wert, bestaetigung, prodauftrag, "
        "lohnschein, abschluss, abschluss_datum, abschluss_fertig) values "
        "(:nr, :auftragsnr, :datum, :kdnr, :name, :name, 0, 'EUR', 1, :vertreter1, :versandart, :werk, 0, :kw, :termin, "
        "19, 'USt 19 %', 19, 1, 1, 1, :abschluss, :abschluss_datum, :abschluss)"));
    kv::fb::Statement insPos(tx, QStringLiteral(
        "insert into t_auftrags_pos (nr, auftragsnr, posnr, upos, sonpr_nr, artikelnr, bestellmenge, mengennr, preis, "
        "rabatt, pr_einh, pr_faktor, abschluss, geplant) values "
        "(:nr, :auftragsnr, :posnr, '', :sonpr_nr, :artikelnr, :menge, 2, :preis, 0, 8, 1000, :abschluss, :abschluss)"));
    // Articles per customer, at least 1: 50000 articles and 5000 customers give 10 each, numbered
    // ci, ci + 5000, …, ci + 45000.
    const qint64 perCustomer = std::max<qint64>(1, c.articles / c.customers);
    // Two slots per order at index o * 2 + p - 1 for positions 1 and 2 (slots 0 and 1 unused) keep
    // what the delivery notes deliver; orderCustomer keeps each order's customer index.
    std::vector<std::uint32_t> firstPosMenge(static_cast<size_t>(c.orders + 1) * 2);
    std::vector<std::uint32_t> posArticle(static_cast<size_t>(c.orders + 1) * 2);
    std::vector<std::uint32_t> orderCustomer(static_cast<size_t>(c.orders + 1));
    qint64 posNr = 0;
    for (qint64 o = 1; o <= c.orders; ++o) {
        // A customer index 1..customers; customerNr turns it into the key.
        const qint64 ci = rng.range(1, static_cast<int>(c.customers));
        // Dates spread evenly over 700 days from start: with 200000 orders, order 100000 falls on
        // day 350 and the last order on day 700.
        const QDate datum = start.addDays(static_cast<int>((o * 700) / c.orders));
        // The first 70 % of orders are closed, 1..140000 for 200000 orders; the delivery notes use
        // the same test for invoicing.
        const bool closed = o <= c.orders * 7 / 10;
        orderCustomer[o] = static_cast<std::uint32_t>(ci);
        insOrder.setParam(QStringLiteral("nr"), o);
        insOrder.setParam(QStringLiteral("auftragsnr"), 100000 + o);
        insOrder.setParam(QStringLiteral("datum"), day(datum));
        insOrder.setParam(QStringLiteral("kdnr"), customerNr(ci));
        insOrder.setParam(QStringLiteral("name"), QStringLiteral("Kunde %1").arg(customerNr(ci)));
        // Representative, shipping mode and plant follow from the customer index or number, not
        // from the random values in the customer row.
        insOrder.setParam(QStringLiteral("vertreter1"), static_cast<int>(ci % 20) + 1);
        insOrder.setParam(QStringLiteral("versandart"), static_cast<int>(ci % 3) + 1);
        insOrder.setParam(QStringLiteral("werk"), static_cast<int>(customerNr(ci) % 2) + 1);
        // Week number of the due date, 14 days after the order date.
        insOrder.setParam(QStringLiteral("kw"), datum.addDays(14).weekNumber());
        insOrder.setParam(QStringLiteral("termin"), day(datum.addDays(14)));
        insOrder.setParam(QStringLiteral("abschluss"), closed ? 1 : 0);
        insOrder.setParam(QStringLiteral("abschluss_datum"), closed ? QVariant(day(datum.addDays(30))) : QVariant());
        insOrder.execute();
        w.row(QStringLiteral("t_auftrag"), o, c.orders);
        // Positions are numbered across orders, so position p of order o has key (o - 1) * 5 + p,
        // which the notes recompute as apos.
        for (int p = 1; p <= 5; ++p) {
            // Picks one of the customer's own articles: ci + r × customers with r in
            // 0..perCustomer-1, e.g. 7, 5007, … for customer 7 with 5000 customers. A result past
            // the last article falls back to ci.
            qint64 article = ci + rng.range(0, static_cast<int>(perCustomer) - 1) * c.customers;
            if (article > c.articles)
                article = ci;
            // Quantities from 100 to 10000 in steps of 100.
            const int menge = rng.range(1, 100) * 100;
            insPos.setParam(QStringLiteral("nr"), ++posNr);
            insPos.setParam(QStringLiteral("auftragsnr"), o);
            insPos.setParam(QStringLiteral("posnr"), p);
            insPos.setParam(QStringLiteral("sonpr_nr"), article);
            insPos.setParam(QStringLiteral("artikelnr"), 100 + static_cast<int>(article % 50));
            insPos.setParam(QStringLiteral("menge"), double(menge));
            insPos.setParam(QStringLiteral("preis"), double(basePrice[article]));
            insPos.setParam(QStringLiteral("abschluss"), closed ? 1 : 0);
            insPos.execute();
            if (p <= 2) {
                firstPosMenge[o * 2 + p - 1] = static_cast<std::uint32_t>(menge);
                posArticle[o * 2 + p - 1] = static_cast<std::uint32_t>(article);
            }
        }
        // One progress call per order for its five positions, with posNr as done; with the order's
        // own call above, each order adds two to the batch count.
        w.row(QStringLiteral("t_auftrags_pos"), posNr, c.positions);
    }
    w.finish(QStringLiteral("t_auftrag/t_auftrags_pos"), c.orders);

    // Delivery notes: every order gets one, then orders from the first on a second one.
    // Closed orders are invoiced and exported; the rest wait for the invoicing run.
    kv::fb::Statement insNote(tx, QStringLiteral(
        "insert into t_lieferschein (nr, lieferscheinnr, auftragsnr, auftrags_klar_nr, kdnr, ladenr, edi, versanddatum, "
        "lieferschein, rechnung, ls_faktura, r_faktura, rechnungsnr, rechnungsdatum, fibu, leistungsdatum, "
        "rechnungswert_eur, mwst_wert, wrg, vertreter1, pal_gebucht) values "
        "(:nr, :lsnr, :auftragsnr, :klarnr, :kdnr, null, 0, :datum, 1, :invoiced, 1, 1, :renr, :redatum, :invoiced, "
        ":leistungsdatum, :wert, 19, 'EUR', :vertreter1, 0)"));
    kv::fb::Statement insLp(tx, QStringLiteral(
        "insert into t_liefer_pos (nr, liefernr, auftragsnr, auftrags_position, posnr, upos, sonpr_nr, artikelnr, liefermenge, "
        "lademittel, lademittel_anzahl, netto, tara, abschluss, wert_eur, leistungsdatum, jahr, monat) values "
        "(:nr, :nr, :auftragsnr, :apos, :posnr, '', :sonpr_nr, :artikelnr, :menge, 'EURO', 1, :netto, 25, 1, :wert, "
        ":leistungsdatum, :jahr, :monat)"));
    qint64 renr = 0;
    // Notes 1..orders deliver position 1 of each order (pass 1); later notes start again from
    // order 1 with position 2 (pass 2). With 200000 orders, note 250000 is order 50000, pass 2.
    for (qint64 n = 1; n <= c.deliveryNotes; ++n) {
        const qint64 o = (n - 1) % c.orders + 1;
        const int pass = static_cast<int>((n - 1) / c.orders) + 1; // 1 or 2
        const int p = pass <= 2 ? pass : 1;
        // Shipped 10 + pass days after the order date, so an order's second note comes one day
        // after its first.
        const QDate datum = start.addDays(static_cast<int>((o * 700) / c.orders) + 10 + pass);
        const bool invoiced = o <= c.orders * 7 / 10;
        const double menge = firstPosMenge[o * 2 + p - 1];
        const qint64 article = posArticle[o * 2 + p - 1];
        // Value is quantity × base price / 1000 rounded to cents: 2500 at 1200.00 gives 3000.00.
        // The divisor matches pr_faktor 1000 on the positions.
        const double wert = std::round(menge * basePrice[article] / 1000.0 * 100) / 100;
        insNote.setParam(QStringLiteral("nr"), n);
        // Note number from order key and pass: order 50000 in pass 2 gives 15000002.
        insNote.setParam(QStringLiteral("lsnr"), (100000 + o) * 100 + pass);
        insNote.setParam(QStringLiteral("auftragsnr"), o);
        insNote.setParam(QStringLiteral("klarnr"), 100000 + o);
        insNote.setParam(QStringLiteral("kdnr"), customerNr(orderCustomer[o]));
        insNote.setParam(QStringLiteral("vertreter1"), static_cast<int>(orderCustomer[o] % 20) + 1);
        insNote.setParam(QStringLiteral("datum"), day(datum));
        insNote.setParam(QStringLiteral("invoiced"), invoiced ? 1 : 0);
        // renr counts only invoiced notes, so invoice numbers run without gaps in note order; its
        // last value sets gen_rechnungs_nr.
        insNote.setParam(QStringLiteral("renr"), invoiced ? QVariant(++renr) : QVariant());
        insNote.setParam(QStringLiteral("redatum"), invoiced ? QVariant(day(datum.addDays(1))) : QVariant());
        insNote.setParam(QStringLiteral("leistungsdatum"), invoiced ? QVariant(day(datum)) : QVariant());
        insNote.setParam(QStringLiteral("wert"), wert);
        insNote.execute();
        // Each note has one position, whose nr and liefernr both equal the note number.
        insLp.setParam(QStringLiteral("nr"), n);
        insLp.setParam(QStringLiteral("auftragsnr"), o);
        // Key of the delivered order position, e.g. order 3 position 2 gives 12.
        insLp.setParam(QStringLiteral("apos"), (o - 1) * 5 + p);
        insLp.setParam(QStringLiteral("posnr"), p);
        insLp.setParam(QStringLiteral("sonpr_nr"), article);
        insLp.setParam(QStringLiteral("artikelnr"), 100 + static_cast<int>(article % 50));
        insLp.setParam(QStringLiteral("menge"), menge);
        // Net weight is 5 % of the quantity to one decimal; tara is fixed at 25 in the statement.
        insLp.setParam(QStringLiteral("netto"), std::round(menge * 0.05 * 10) / 10);
        insLp.setParam(QStringLiteral("wert"), wert);
        insLp.setParam(QStringLiteral("leistungsdatum"), invoiced ? QVariant(day(datum)) : QVariant());
        insLp.setParam(QStringLiteral("jahr"), invoiced ? QVariant(datum.year()) : QVariant());
        insLp.setParam(QStringLiteral("monat"), invoiced ? QVariant(datum.month()) : QVariant());
        insLp.execute();
        w.row(QStringLiteral("t_lieferschein"), n, c.deliveryNotes);
    }
    w.finish(QStringLiteral("t_lieferschein/t_liefer_pos"), c.deliveryNotes);

    // Generators past the keys written, so the program's own inserts continue from there.
    kv::fb::setGenerator(tx, QStringLiteral("gen_sonderpreise_nr"), c.articles);
    kv::fb::setGenerator(tx, QStringLiteral("gen_sonder_preise_nr"), c.scales);
    kv::fb::setGenerator(tx, QStringLiteral("gen_auftrag_nr"), c.orders);
    kv::fb::setGenerator(tx, QStringLiteral("gen_auftrag_klar_nr"), 100000 + c.orders);
    kv::fb::setGenerator(tx, QStringLiteral("gen_auftrags_pos_nr"), c.positions);
    kv::fb::setGenerator(tx, QStringLiteral("gen_lieferschein_nr"), c.deliveryNotes);
    kv::fb::setGenerator(tx, QStringLiteral("gen_liefer_pos_nr"), c.deliveryNotes);
    kv::fb::setGenerator(tx, QStringLiteral("gen_rechnungs_nr"), renr);
    return c;
}

} // namespace kv::dbtool
