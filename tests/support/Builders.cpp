/*
 * Builders that insert test rows into the order-processing schema. Each public builder opens its
 * own transaction, takes keys from generators or the next free number in a range, inserts with
 * bound parameters, commits, and returns the keys. A builder that needs a customer, article,
 * customer article or order it was not given calls the matching builder first. That builder
 * commits on its own, before the dependent transaction opens, so the chained rows stay even if the
 * later step throws. Orders copy the customer's address and sum their positions, and delivery
 * notes take their number from the order number and the count of earlier notes.
 */
#include "support/Builders.h"

#include "platform/firebird/Decimal.h"
#include "platform/firebird/Generator.h"
#include "platform/firebird/Statement.h"
#include "platform/firebird/Transaction.h"

#include <cmath>
#include <stdexcept>
#include <string>
#include <utility>

namespace kvtest::build {

namespace {

using Values = QList<std::pair<const char*, QVariant>>;

// One insert with every value bound; the column names are fixed text of this file.
void insert(kv::fb::Transaction& tx, const char* table, const Values& values)
{
    // Builds "insert into t (a, b) values (?, ?)" with one mark per column, and binds the values
    // in the same order.
    QStringList names, marks;
    for (const auto& v : values) {
        names << QString::fromLatin1(v.first);
        marks << QStringLiteral("?");
    }
    kv::fb::Statement st(
        tx,
        QStringLiteral("insert into %1 (%2) values (%3)")
            .arg(QString::fromLatin1(table), names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))));
    for (int i = 0; i < values.size(); ++i)
        st.setParam(i, values[i].second);
    st.execute();
}

int next(kv::fb::Transaction& tx, const char* generator)
{
    // Takes the generator's next value inside the caller's transaction and converts it to int.
    return int(kv::fb::genId(tx, QString::fromLatin1(generator)));
}

// The columns of the first row of a select (empty without a row); scaled numbers as double.
QVariantList row(kv::fb::Transaction& tx, const QString& sql, const QVariantList& params)
{
    // Reads only the first row. Decimal columns are returned as double, so callers can compare and
    // compute with plain numbers.
    kv::fb::Cursor cursor(tx, sql, params);
    QVariantList values;
    if (cursor.next())
        for (int i = 0; i < cursor.columnCount(); ++i) {
            const QVariant v = cursor.value(i);
            values << (v.metaType() == QMetaType::fromType<kv::fb::Decimal>() ? QVariant(cursor.asDouble(i)) : v);
        }
    return values;
}

// Tables whose numbers users choose: the first number after the highest one in the range.
// The test database belongs to one test, so nobody numbers concurrently.
int nextFree(kv::fb::Transaction& tx, const char* table, int from, int to)
{
    // max() over an empty range yields null, and then the range start is used. With customers
    // 100001 to 100003 present, the next customer gets 100004.
    const QVariantList r =
        row(tx, QStringLiteral("select max(nr) from %1 where nr between ? and ?").arg(QString::fromLatin1(table)),
            {from, to});
    return r.value(0).isNull() ? from : r.value(0).toInt() + 1;
}

QVariant orNull(const QString& text)
{
    // Empty text is stored as SQL null, not as an empty string.
    return text.isEmpty() ? QVariant() : QVariant(text);
}

QVariant orNull(int key)
{
    // Zero and negative keys mean "none" and are stored as null.
    return key > 0 ? QVariant(key) : QVariant();
}

// Price factor of a price unit (t_auswahl list 2: 3 = per 100, 8 = per 1000 pieces).
double priceFactor(int prEinh)
{
    // Any other price unit divides by 1.
    return prEinh == 8 ? 1000 : prEinh == 3 ? 100 : 1;
}

void grant(kv::fb::Transaction& tx, const char* table, const char* generator, const char* column, int accountNr,
           int objectNr)
{
    // Each kind of permission is a row keyed by its own generator that links an account to one
    // object.
    insert(tx, table, {{"nr", next(tx, generator)}, {"account_nr", accountNr}, {column, objectNr}});
}

void grantPolicy(kv::fb::Transaction& tx, int accountNr, const QString& policyId)
{
    // Reuses the highest-numbered policy with this id, or creates one whose caption is the id, so
    // granting the same id twice does not add a second policy.
    QVariant policy = row(tx, QStringLiteral("select max(nr) from t_lms_policy where id=?"), {policyId}).value(0);
    if (policy.isNull()) {
        policy = next(tx, "gen_lms_policy_nr");
        insert(tx, "t_lms_policy", {{"nr", policy}, {"id", policyId}, {"caption", policyId}});
    }
    grant(tx, "t_lms_permission", "gen_lms_permission_nr", "policy_nr", accountNr, policy.toInt());
}

void addMember(kv::fb::Transaction& tx, int group, int child)
{
    insert(tx, "t_lms_member", {{"nr", next(tx, "gen_lms_member_nr")}, {"acc_master", group}, {"acc_child", child}});
}

} // namespace

int account(kv::fb::Connection& c, const AccountOptions& o)
{
    kv::fb::Transaction tx(c);
    const int nr = next(tx, "gen_lms_account_nr");
    // Without a name the account is called BENUTZER followed by its key, for example BENUTZER12.
    // Memberships and all grants are written in the same transaction as the account.
    insert(tx, "t_lms_account",
           {{"nr", nr},
            {"acc_name", o.name.isEmpty() ? QStringLiteral("BENUTZER%1").arg(nr) : o.name},
            {"acc_pw", o.password},
            {"acc_typ", o.typ},
            {"acc_active", o.active ? 1 : 0},
            {"acc_profil", orNull(o.profil)},
            {"notiz", orNull(o.notiz)},
            {"ass_persnr", o.persnr}});
    for (int group : o.groups)
        addMember(tx, group, nr);
    for (const QString& id : o.policies)
        grantPolicy(tx, nr, id);
    for (int report : o.reports)
        grant(tx, "t_lms_reportperm", "gen_lms_reportperm_nr", "report_nr", nr, report);
    for (int group : o.newsGroups)
        grant(tx, "t_msg_permission", "gen_msg_permission_nr", "group_nr", nr, group);
    for (int wiki : o.wikis)
        grant(tx, "t_lms_wikiperm", "gen_lms_wikiperm_nr", "wiki_nr", nr, wiki);
    tx.commit();
    return nr;
}

void addMember(kv::fb::Connection& c, int group, int child)
{
    kv::fb::Transaction tx(c);
    addMember(tx, group, child);
    tx.commit();
}

void grantPolicy(kv::fb::Connection& c, int accountNr, const QString& policyId)
{
    kv::fb::Transaction tx(c);
    grantPolicy(tx, accountNr, policyId);
    tx.commit();
}

int representative(kv::fb::Connection& c, const RepresentativeOptions& o)
{
    kv::fb::Transaction tx(c);
    // Representatives without a given number are numbered from 10 on; the mail address is made
    // from the lower-case name.
    const int nr = o.nr > 0 ? o.nr : nextFree(tx, "t_vertreter", 10, 99999);
    insert(tx, "t_vertreter",
           {{"nr", nr},
            {"name", o.name},
            {"vorname", o.vorname},
            {"vtmail", QStringLiteral("%1@kordavent-test.de").arg(o.name.toLower())}});
    tx.commit();
    return nr;
}

Customer customer(kv::fb::Connection& c, const CustomerOptions& o)
{
    Customer result;
    // 0 creates a new representative in its own committed transaction, and a positive number is
    // used as given. A negative value creates none and leaves result.vertreter1 as Customer
    // initialises it.
    if (o.vertreter1 == 0)
        result.vertreter1 = representative(c);
    else if (o.vertreter1 > 0)
        result.vertreter1 = o.vertreter1;

    kv::fb::Transaction tx(c);
    // Customers without a given number get the next free number from 100001 on.
    result.nr = o.nr > 0 ? o.nr : nextFree(tx, "t_kunden", 100001, 299999);
    insert(tx, "t_kunden",
           {{"nr", result.nr},
            {"name", o.name},
            {"strasse", o.strasse},
            {"lkz", o.lkz},
            {"plz", o.plz},
            {"ort", o.ort},
            {"matchcode", o.name.toUpper().remove(u' ').left(20)},
            {"rechnungsname", o.name},
            {"vertreter1", orNull(result.vertreter1)},
            {"versandart", o.versandart},
            {"rabatt", o.rabatt},
            {"wrg", o.wrg},
            {"anzeige", 1}});
    int number = 0;
    // Ship-to addresses get a generator id and a per-customer number counting from 1 in list
    // order; without a name of their own they take the customer's name.
    for (const ShipToOptions& s : o.shipTo) {
        const int id = next(tx, "gen_versandadressen_id");
        insert(tx, "t_versandadressen",
               {{"id", id},
                {"kdnr", result.nr},
                {"nr", ++number},
                {"name", s.name.isEmpty() ? o.name : s.name},
                {"name2", orNull(s.name2)},
                {"strasse", s.strasse},
                {"lkz", s.lkz},
                {"plz_ort", s.plzOrt},
                {"versandart", s.versandart},
                {"spedinr", s.spedinr},
                {"gueltig_von", s.gueltigVon},
                {"gueltig_bis", s.gueltigBis}});
        result.shipToIds << id;
    }
    tx.commit();
    return result;
}

int article(kv::fb::Connection& c, const ArticleOptions& o)
{
    kv::fb::Transaction tx(c);
    // Articles without a given number get the next free number from 100 on.
    const int nr = o.nr > 0 ? o.nr : nextFree(tx, "t_artikel", 100, 99999);
    insert(tx, "t_artikel",
           {{"nr", nr},
            {"name", o.name},
            {"material", o.material},
            {"qualitaet", o.qualitaet},
            {"masseinheit1", o.masseinheit1},
            {"masseinheit2", o.masseinheit2},
            {"gesamt_gewicht", o.gesamtGewicht}});
    tx.commit();
    return nr;
}

CustomerArticle customerArticle(kv::fb::Connection& c, const CustomerArticleOptions& o)
{
    CustomerArticle result;
    // A missing customer or article is built first, each in its own committed transaction.
    result.kdnr = o.kdnr > 0 ? o.kdnr : customer(c).nr;
    result.artikelnr = o.artikelnr > 0 ? o.artikelnr : article(c);

    kv::fb::Transaction tx(c);
    result.nr = next(tx, "gen_sonderpreise_nr");
    // Packaging and pallet values are fixed, and every customer article is shown.
    insert(tx, "t_sonderpreise",
           {{"nr", result.nr},
            {"kdnr", result.kdnr},
            {"artikelnr", result.artikelnr},
            {"werk", o.werk},
            {"breite", o.breite},
            {"laenge", o.laenge},
            {"lagen", 1},
            {"lademittel", QStringLiteral("EURO")},
            {"lademittel_anzahl", 2000},
            {"packmittel", QStringLiteral("KARTON")},
            {"packmittel_anzahl", 50},
            {"artikelnr_extern", orNull(o.artikelnrExtern)},
            {"pr_einh", o.prEinh},
            {"anzeige", 1}});
    for (const PriceScaleOptions& s : o.scales) {
        // Price scales point back to the customer article through id.
        const int nr = next(tx, "gen_sonder_preise_nr");
        insert(tx, "t_sonder_preise",
               {{"nr", nr},
                {"id", result.nr},
                {"menge", s.menge},
                {"preis", s.preis},
                {"freihauspreis", s.freihauspreis},
                {"wrg", QStringLiteral("EUR")},
                {"gueltig_von", s.gueltigVon},
                {"gueltig_bis", s.gueltigBis},
                {"rabatt", s.rabatt},
                {"kein_rabatt", s.keinRabatt ? 1 : 0}});
        result.scaleNrs << nr;
    }
    tx.commit();
    return result;
}

int setComponent(kv::fb::Connection& c, const SetComponentOptions& o)
{
    kv::fb::Transaction tx(c);
    const int nr = next(tx, "gen_artikelset_nr");
    // The position number is the same as the row's key.
    insert(tx, "t_artikelset",
           {{"nr", nr},
            {"sonpr_nr", o.set},
            {"posnr", nr},
            {"set_position", o.component},
            {"menge", o.menge},
            {"set_extern", o.setExtern ? 1 : 0}});
    tx.commit();
    return nr;
}

Order order(kv::fb::Connection& c, const OrderOptions& o)
{
    Order result;
    // A given customer number is checked in a short separate transaction, so an unknown one fails
    // with invalid_argument before any order row exists.
    result.kdnr = o.kdnr > 0 ? o.kdnr : customer(c).nr;
    {
        kv::fb::Transaction check(c);
        if (row(check, QStringLiteral("select nr from t_kunden where nr = ?"), {result.kdnr}).isEmpty())
            throw std::invalid_argument("order: no customer " + std::to_string(result.kdnr));
    }
    QList<int> articles;
    // Positions without a customer article get a new one for this order's customer, built before
    // the order's transaction opens.
    for (const OrderPositionOptions& p : o.positions)
        articles << (p.sonprNr > 0 ? p.sonprNr : customerArticle(c, {.kdnr = result.kdnr}).nr);

    kv::fb::Transaction tx(c);
    // The order keeps its own copy of the customer's address and representative.
    const QVariantList k = row(tx,
                               QStringLiteral("select k.name, k.rechnungsname, k.strasse, k.lkz, k.plz, k.ort, k.wrg, "
                                              "k.vertreter1, v.name, k.versandart, k.rabatt "
                                              "from t_kunden k left join t_vertreter v on v.nr = k.vertreter1 "
                                              "where k.nr = ?"),
                               {result.kdnr});
    // Only the lowest-numbered ship-to address is copied. Without one, v_nr is 0 and value() gives
    // null for the other address columns.
    const QVariantList v = row(tx,
                               QStringLiteral("select nr, name, name2, strasse, lkz, plz_ort from t_versandadressen "
                                              "where kdnr = ? order by nr"),
                               {result.kdnr});
    // Two generators: one for the internal key that positions refer to, and one for the order
    // number users see.
    result.nr = next(tx, "gen_auftrag_nr");
    result.auftragsnr = next(tx, "gen_auftrag_klar_nr");
    insert(tx, "t_auftrag",
           {{"nr", result.nr},
            {"auftragsnr", result.auftragsnr},
            {"auftragsdatum", o.auftragsdatum},
            {"kdnr", result.kdnr},
            {"name", k[0]},
            {"rechnungsname", k[1]},
            {"strasse", k[2]},
            {"lkz", k[3]},
            {"plz", k[4]},
            {"ort", k[5]},
            {"wrg", k[6]},
            {"vertreter1", k[7]},
            {"vertreter1_name", k[8]},
            {"versandart", k[9]},
            {"kunden_rabatt", k[10]},
            {"v_nr", v.isEmpty() ? QVariant(0) : v[0]},
            {"v_name", v.value(1)},
            {"v_name2", v.value(2)},
            {"v_strasse", v.value(3)},
            {"v_lkz", v.value(4)},
            {"v_plz_ort", v.value(5)},
            {"werk", o.werk},
            {"auftragsart", 0},
            {"termin", o.termin},
            {"fertigwoche", o.termin.weekNumber()}});
    double total = 0;
    for (int i = 0; i < o.positions.size(); ++i) {
        const OrderPositionOptions& p = o.positions[i];
        const QVariantList a =
            row(tx, QStringLiteral("select artikelnr, pr_einh from t_sonderpreise where nr = ?"), {articles[i]});
        // A position's customer article must exist, or the whole order is abandoned with
        // invalid_argument before commit.
        if (a.isEmpty())
            throw std::invalid_argument("order: no customer article " + std::to_string(articles[i]));
        // Prices are given per price unit. For example, 2000 pieces at 45.00 per 1000 add 2000 ×
        // 45 / 1000 = 90.00 to the total.
        const double factor = priceFactor(a[1].toInt());
        const int nr = next(tx, "gen_auftrags_pos_nr");
        insert(tx, "t_auftrags_pos",
               {{"nr", nr},
                {"auftragsnr", result.nr},
                {"posnr", i + 1},
                {"upos", QString()},
                {"sonpr_nr", articles[i]},
                {"artikelnr", a[0]},
                {"bestellmenge", p.bestellmenge},
                {"mengennr", 2},
                {"mengentext", QStringLiteral("Stück")},
                {"preis", p.preis},
                {"pr_einh", a[1]},
                {"pr_faktor", factor}});
        total += p.bestellmenge * p.preis / factor;
        result.positionNrs << nr;
    }
    kv::fb::Statement value(tx, QStringLiteral("update t_auftrag set auftragswert_eur = ? where nr = ?"));
    // The order value is rounded to whole cents.
    value.setParam(0, std::round(total * 100) / 100);
    value.setParam(1, result.nr);
    value.execute();
    tx.commit();
    return result;
}

int loadList(kv::fb::Connection& c, const LoadListOptions& o)
{
    kv::fb::Transaction tx(c);
    const int nr = next(tx, "gen_ladeliste_nr");
    insert(tx, "t_ladeliste", {{"nr", nr}, {"versanddatum", o.versanddatum}, {"ladungsart", QStringLiteral("Teilladung")}});
    // Each listed delivery note is assigned to the new load list by an update; a number that
    // matches no note changes no row.
    for (const int note : o.notes) {
        kv::fb::Statement st(tx, QStringLiteral("update t_lieferschein set ladenr = ? where nr = ?"));
        st.setParam(0, nr);
        st.setParam(1, note);
        st.execute();
    }
    tx.commit();
    return nr;
}

DeliveryNote deliveryNote(kv::fb::Connection& c, const DeliveryNoteOptions& o)
{
    DeliveryNote result;
    // Without an order number an order is built first, in its own transaction.
    result.auftragNr = o.auftragNr > 0 ? o.auftragNr : order(c).nr;

    kv::fb::Transaction tx(c);
    // The fourth column counts the delivery notes the order already has; the new note's number
    // depends on it.
    const QVariantList a = row(tx,
                               QStringLiteral("select auftragsnr, kdnr, vertreter1, "
                                              "(select count(*) from t_lieferschein l where l.auftragsnr = a.nr) "
                                              "from t_auftrag a where nr = ?"),
                               {result.auftragNr});
    if (a.isEmpty())
        throw std::invalid_argument("deliveryNote: no order " + std::to_string(result.auftragNr));
    struct Line {
        int position;
        double menge;
    };
    QList<Line> lines;
    // With no positions given, every order position is delivered, in position order, with its full
    // ordered quantity.
    if (o.positions.isEmpty()) {
        kv::fb::Cursor p(
            tx, QStringLiteral("select nr, bestellmenge from t_auftrags_pos where auftragsnr = ? order by posnr"),
            {result.auftragNr});
        while (p.next())
            lines << Line{int(p.asInt64(0)), p.asDouble(1)};
    } else {
        for (const DeliveryPositionOptions& d : o.positions)
            lines << Line{d.auftragsPosition, d.liefermenge};
    }

    result.nr = next(tx, "gen_lieferschein_nr");
    // The delivery note number is the order number times 100 plus the count of earlier notes plus
    // 1; order 5012 with one earlier note gets 501202.
    result.lieferscheinnr = a[0].toInt() * 100 + a[3].toInt() + 1;
    insert(tx, "t_lieferschein",
           {{"nr", result.nr},
            {"lieferscheinnr", result.lieferscheinnr},
            {"auftragsnr", result.auftragNr},
            {"auftrags_klar_nr", a[0]},
            {"kdnr", a[1]},
            {"vertreter1", a[2]},
            {"versanddatum", o.versanddatum},
            {"lieferschein", 1},
            {"lieferschein_datum", o.versanddatum},
            {"wrg", QStringLiteral("EUR")}});
    int posnr = 0;
    for (const Line& line : lines) {
        const QVariantList p = row(tx,
                                   QStringLiteral("select sonpr_nr, artikelnr, bestellmenge, preis, pr_faktor "
                                                  "from t_auftrags_pos where nr = ? and auftragsnr = ?"),
                                   {line.position, result.auftragNr});
        // A position that belongs to another order, or to none, fails the whole note with
        // invalid_argument before commit.
        if (p.isEmpty())
            throw std::invalid_argument("deliveryNote: position " + std::to_string(line.position)
                                        + " is not one of order " + std::to_string(result.auftragNr));
        // A negative quantity means "deliver what was ordered".
        const double menge = line.menge < 0 ? p[2].toDouble() : line.menge;
        // A missing or zero price factor is treated as 1 so the value can still be divided.
        const double factor = p[4].toDouble() > 0 ? p[4].toDouble() : 1;
        const int nr = next(tx, "gen_liefer_pos_nr");
        insert(tx, "t_liefer_pos",
               {{"nr", nr},
                {"liefernr", result.nr},
                {"auftragsnr", result.auftragNr},
                {"auftrags_position", line.position},
                {"posnr", ++posnr},
                {"upos", QString()},
                {"sonpr_nr", p[0]},
                {"artikelnr", p[1]},
                {"liefermenge", menge},
                {"lademittel", QStringLiteral("EURO")},
                {"lademittel_anzahl", 1},
                {"kdnr", a[1]},
                {"vertreter1", a[2]},
                {"wert_eur", std::round(menge * p[3].toDouble() / factor * 100) / 100}});
        // The service date is set by a separate update, only when one was given.
        if (o.leistungsdatum.isValid()) {
            kv::fb::Statement st(tx, QStringLiteral("update t_liefer_pos set leistungsdatum = ? where nr = ?"));
            st.setParam(0, o.leistungsdatum);
            st.setParam(1, nr);
            st.execute();
        }
        result.positionNrs << nr;
    }
    tx.commit();
    return result;
}

int blanketOrder(kv::fb::Connection& c, const BlanketOrderOptions& o)
{
    // Without a customer article one is built first, which in turn may build a customer and an
    // article.
    const int sonprNr = o.sonprNr > 0 ? o.sonprNr : customerArticle(c).nr;
    kv::fb::Transaction tx(c);
    const int nr = next(tx, "gen_rahmenauftrag_nr");
    insert(tx, "t_rahmenauftrag",
           {{"nr", nr},
            {"sonpr_nr", sonprNr},
            {"name", o.name},
            {"menge", o.menge},
            {"startdatum", o.startdatum},
            {"enddatum", o.enddatum},
            {"vertragsdatum", o.vertragsdatum}});
    tx.commit();
    return nr;
}

} // namespace kvtest::build
