#pragma once
// Builders that insert realistic rows into a test database and return their keys. Every
// builder runs in its own committed transaction; keys come from the tables' generators.
// Customers, article groups and representatives have no generator (users choose their
// numbers): the builder takes the number given or the next free one of the number range.
// A reference left at 0 is built with defaults, so one call gives a complete row set.
#include "platform/firebird/Connection.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace kvtest::build {

// ---- accounts and their grants (t_lms_account, t_lms_member, t_lms_permission, …) ----

struct AccountOptions {
    QString name{};      // empty: "BENUTZER<nr>"
    int typ = 0;         // 0 login, 1 group
    QVariant password{}; // stored as given in acc_pw (a hash, or null)
    bool active = true;
    QString profil{};        // acc_profil; empty stays null
    QString notiz{};         // e.g. the single-sign-on entry; empty stays null
    QVariant persnr{};       // ass_persnr
    QList<int> groups{};     // group accounts this account is a member of
    QStringList policies{};  // policy ids granted; a policy row is made when the id has none
    QList<int> reports{};    // t_lms_report nrs granted
    QList<int> newsGroups{}; // t_msg_group nrs granted
    QList<int> wikis{};      // t_lms_wiki nrs granted
};
int account(kv::fb::Connection& c, const AccountOptions& o = {});
void addMember(kv::fb::Connection& c, int group, int child);
// Grants one policy id to an account (the newest policy row of that id, made when missing).
void grantPolicy(kv::fb::Connection& c, int accountNr, const QString& policyId);

// ---- masters the business rows refer to ----

struct RepresentativeOptions {
    int nr = 0; // 0: next free number from 10
    QString name = QStringLiteral("Berger");
    QString vorname = QStringLiteral("Hans");
};
int representative(kv::fb::Connection& c, const RepresentativeOptions& o = {});

// ---- customers and ship-to addresses (t_kunden, t_versandadressen) ----

struct ShipToOptions {
    QString name{}; // empty: the customer's name
    QString name2 = QStringLiteral("Wareneingang");
    QString strasse = QStringLiteral("Am Flugfeld 9");
    QString lkz = QStringLiteral("D-");
    QString plzOrt = QStringLiteral("85098 Großmehring");
    QVariant versandart{};
    QVariant spedinr{};
    QDate gueltigVon{2020, 1, 1};
    QDate gueltigBis{2099, 12, 31};
};

struct CustomerOptions {
    int nr = 0; // 0: next free domestic number from 100001
    QString name = QStringLiteral("Autoteile Süd GmbH");
    QString strasse = QStringLiteral("Industriestraße 40");
    QString lkz = QStringLiteral("D-");
    QString plz = QStringLiteral("85055");
    QString ort = QStringLiteral("Ingolstadt");
    int vertreter1 = 0;    // 0: a representative is built; -1 leaves it null
    QVariant versandart{}; // null, or an existing t_versandart nr
    double rabatt = 0;
    QString wrg = QStringLiteral("EUR");
    QList<ShipToOptions> shipTo{ShipToOptions{}}; // numbered 1, 2, … per customer
};

struct Customer {
    int nr = 0;
    int vertreter1 = 0;     // 0 when left null
    QList<int> shipToIds{}; // t_versandadressen.id, in the order given
};
Customer customer(kv::fb::Connection& c, const CustomerOptions& o = {});

// ---- article groups and customer articles (t_artikel, t_sonderpreise, t_sonder_preise) ----

struct ArticleOptions {
    int nr = 0; // 0: next free number from 100
    QString name = QStringLiteral("Wellpappzuschnitt");
    QString material = QStringLiteral("2.40 BC braun");
    QString qualitaet = QStringLiteral("BC 2.40");
    int masseinheit1 = 2; // Stück
    int masseinheit2 = 8; // 1000 Stück
    double gesamtGewicht = 650;
};
int article(kv::fb::Connection& c, const ArticleOptions& o = {});

struct PriceScaleOptions {
    double menge = 0;
    double preis = 1100;
    double freihauspreis = 1150;
    QDate gueltigVon{2026, 1, 1};
    QDate gueltigBis{2099, 12, 31};
    double rabatt = 0;
    bool keinRabatt = false;
};

struct CustomerArticleOptions {
    int kdnr = 0;      // 0: a customer is built
    int artikelnr = 0; // 0: an article group is built
    int werk = 1;
    double breite = 120, laenge = 80;
    QString artikelnrExtern = QStringLiteral("K-4711");
    int prEinh = 8; // price per 1000 pieces
    QList<PriceScaleOptions> scales{PriceScaleOptions{}};
};

struct CustomerArticle {
    int nr = 0; // t_sonderpreise.nr (sonpr_nr)
    int kdnr = 0;
    int artikelnr = 0;
    QList<int> scaleNrs{}; // t_sonder_preise.nr
};
CustomerArticle customerArticle(kv::fb::Connection& c, const CustomerArticleOptions& o = {});

// One component of an article set (t_artikelset): `menge` of `component` per set `set`.
struct SetComponentOptions {
    int set = 0;
    int component = 0;
    double menge = 1;
    bool setExtern = false;
};
int setComponent(kv::fb::Connection& c, const SetComponentOptions& o);

// ---- orders (t_auftrag, t_auftrags_pos) ----

struct OrderPositionOptions {
    int sonprNr = 0; // 0: a customer article of the order's customer is built
    double bestellmenge = 6000;
    double preis = 1100;
};

struct OrderOptions {
    int kdnr = 0; // 0: a customer is built; name, address and representative are copied
    QDate auftragsdatum{2026, 2, 2};
    QDate termin{2026, 2, 20};
    int werk = 1;
    QList<OrderPositionOptions> positions{OrderPositionOptions{}};
};

struct Order {
    int nr = 0;         // t_auftrag.nr, what positions and delivery notes refer to
    int auftragsnr = 0; // the number users see
    int kdnr = 0;
    QList<int> positionNrs{}; // t_auftrags_pos.nr, posnr 1, 2, …
};
Order order(kv::fb::Connection& c, const OrderOptions& o = {});

// ---- delivery notes (t_lieferschein, t_liefer_pos) ----

struct DeliveryPositionOptions {
    int auftragsPosition = 0; // t_auftrags_pos.nr of the note's order
    double liefermenge = -1;  // < 0: the ordered quantity
};

struct DeliveryNoteOptions {
    int auftragNr = 0; // t_auftrag.nr; 0: an order with one position is built
    QDate versanddatum{2026, 2, 19};
    QList<DeliveryPositionOptions> positions{}; // empty: every position of the order, in full
    QDate leistungsdatum{};                     // service date of the positions; invalid stays null
};

struct DeliveryNote {
    int nr = 0;             // t_lieferschein.nr (liefernr of the positions)
    int lieferscheinnr = 0; // order number * 100 + running number, as the program prints it
    int auftragNr = 0;
    QList<int> positionNrs{}; // t_liefer_pos.nr
};
DeliveryNote deliveryNote(kv::fb::Connection& c, const DeliveryNoteOptions& o = {});

// ---- load lists (t_ladeliste) ----

struct LoadListOptions {
    QDate versanddatum{2026, 2, 19};
    QList<int> notes{}; // t_lieferschein.nr put on the list
};
int loadList(kv::fb::Connection& c, const LoadListOptions& o = {}); // t_ladeliste.nr

// ---- blanket orders (t_rahmenauftrag) ----

struct BlanketOrderOptions {
    int sonprNr = 0; // 0: a customer article is built
    QString name = QStringLiteral("Rahmenvertrag 2026");
    double menge = 50000;
    QDate startdatum{2026, 1, 1};
    QDate enddatum{2026, 12, 31};
    QDate vertragsdatum{2025, 12, 15};
};
int blanketOrder(kv::fb::Connection& c, const BlanketOrderOptions& o = {}); // t_rahmenauftrag.nr

} // namespace kvtest::build
