// The orders rules against a real database: editability, the header's field rules, the save
// check and the positions.
#include "OrderFixture.h"

#include "platform/dataset/Dataset.h"
#include "platform/dataset/Field.h"
#include "platform/firebird/FbError.h"
#include "platform/firebird/Transaction.h"

using kv::sales::orders::Change;
using kv::sales::orders::ModifyState;
using kv::sales::orders::TAuftragData;
namespace build = kvtest::build;
using kvtest::exec;

namespace {

class AuftragDataTest : public kvtest::OrderFixture {};

// Heading of the save-check error prompt. Each problem SaveCheck reports follows it on its own
// line, starting with "   -".
const QString kHeading = QStringLiteral("Bitte überprüfen oder korrigieren Sie:\n\n");

TEST_F(AuftragDataTest, CanModifyMatrix)
{
    // Fields in the order ModifyState is built from. delivered is a quantity and not a flag.
    struct Case {
        bool right, admin, plant2, closed, positions, notes, posClosed;
        double delivered;
        // order insert/edit/delete, position insert/edit/delete
        const char* want;
    };
    // Each want has six characters: order insert, edit and delete, then position insert, edit and
    // delete, with 1 meaning allowed. For example, plant 2 gives "010010", editing only on both
    // levels. A closed position with 10 delivered loses only the position delete.
    const Case cases[] = {
        {true, false, false, false, false, false, false, 0, "111111"},
        {false, false, false, false, false, false, false, 0, "000000"}, // no "001.001."
        {false, true, false, true, true, true, true, 5, "111111"},      // admin mode allows everything
        {true, false, true, false, false, false, false, 0, "010010"},   // plant 2: no insert, no delete
        {true, false, false, true, false, false, false, 0, "100000"},   // closed order: only new orders
        {true, false, false, false, true, false, false, 0, "110111"},   // with positions: no delete
        {true, false, false, false, false, true, false, 0, "110111"},   // with delivery notes: no delete
        {true, false, false, false, true, false, true, 0, "110111"},    // closed position, nothing delivered
        {true, false, false, false, true, false, true, 10, "110110"},   // closed and delivered: kept
        {true, false, false, false, true, false, false, 10, "110111"},  // delivered but open: deletable
    };
    for (const Case& c : cases) {
        ModifyState s{c.right, c.admin, c.plant2, c.closed, c.positions, c.notes, c.posClosed, c.delivered};
        QString got;
        for (Change ch : {Change::Insert, Change::Edit, Change::Delete})
            got += TAuftragData::CanModifyOrder(ch, s) ? u'1' : u'0';
        for (Change ch : {Change::Insert, Change::Edit, Change::Delete})
            got += TAuftragData::CanModifyPosition(ch, s) ? u'1' : u'0';
        EXPECT_EQ(got, QLatin1String(c.want)) << c.right << c.admin << c.plant2 << c.closed << c.positions << c.notes
                                              << c.posClosed << c.delivered;
    }
}

TEST_F(AuftragDataTest, BeforeEditTextsAndTheOtherLevelGuard)
{
    // Position 2 is referenced by a delivery note and position 1 is closed below, so each one
    // raises its own warning on edit.
    const auto o = build::order(*db, {.positions = {{}, {}}});
    build::deliveryNote(*db, {.auftragNr = o.nr, .positions = {{.auftragsPosition = o.positionNrs[1]}}});
    exec(*db, "update t_auftrags_pos set abschluss = 1 where nr = ?", {o.positionNrs[0]});
    open();
    ASSERT_TRUE(at(o.nr));

    // A closed position and a delivered one ask; No cancels the edit.
    ASSERT_TRUE(positions().locate({"NR"}, {o.positionNrs[0]}));
    prompts.No();
    // A refused edit surfaces as a DatasetAbort thrown from edit().
    EXPECT_THROW(positions().edit(), kv::DatasetAbort);
    ASSERT_TRUE(positions().locate({"NR"}, {o.positionNrs[1]}));
    prompts.Yes();
    positions().edit();
    EXPECT_TRUE(positions().isEditing());
    EXPECT_EQ(prompts.texts(kv::PromptKind::Warning),
              (QStringList{"Diese Position wurde bereits abgeschlossen. Trotzdem bearbeiten?",
                           "Für diese Position wurden bereits Lieferscheine erstellt. Trotzdem bearbeiten?"}));

    // While a position is edited no order is inserted, and the other way round.
    EXPECT_THROW(orders().insert(), kv::DatasetAbort);
    // Inserting an order while a position is being edited is refused with this message. After the
    // cancel, the reverse case is refused as well.
    EXPECT_EQ(prompts.texts().last(), "Bitte schliessen Sie zuvor Bearbeitung der Auftragsposition ab!");
    positions().cancel();
    orders().edit();
    EXPECT_THROW(positions().insert(), kv::DatasetAbort);
    EXPECT_EQ(prompts.texts().last(), "Bitte schliessen Sie zuvor Bearbeitung des Auftrages ab!");
    orders().cancel();

    // A closed order cannot be edited.
    exec(*db, "update t_auftrag set abschluss = 1 where nr = ?", {o.nr});
    // Only the archive lists the closed order, so it must be switched on before at() can find it.
    data->SetArchive(true);
    ASSERT_TRUE(at(o.nr));
    EXPECT_THROW(orders().edit(), kv::DatasetAbort);
    EXPECT_EQ(prompts.texts(kv::PromptKind::Error),
              QStringList{"Dieser Auftrag ist bereits abgeschlossen und kann nicht bearbeitet werden!"});
}

TEST_F(AuftragDataTest, SaveCheckListsEveryProblemInOrderAndKeepsTheEdit)
{
    // The customer number is above the allowed range and the customer has no country code. Its
    // credit insurance text makes confirmation a problem of its own.
    const int bad = build::customer(*db, {.nr = 900001, .lkz = QString()}).nr;
    exec(*db, "update t_kunden set kreditversicherung = 'Hermes 50.000' where nr = ?", {bad});
    open();
    orders().insert();
    // With field rules off the invalid values can be stored; post still checks them through
    // SaveCheck.
    data->fieldRulesOn = false; // the customer rule would refuse the number
    orders().setValue("KDNR", bad);
    orders().setValue("ZEIT", "7:30");
    orders().setValue("V_LKZ", QVariant());
    data->fieldRulesOn = true;
    // Post aborts and lists all six problems in one prompt in a fixed order. The edit stays open,
    // and the malformed time is cleared.
    EXPECT_THROW(orders().post(), kv::DatasetAbort);
    EXPECT_EQ(prompts.texts(kv::PromptKind::Error),
              QStringList{kHeading + "   -Kdnr. ungültig (>=900000)\n"
                                     "   -Kein Termin oder KW angegeben\n"
                                     "   -unzulässiges Zeitformat ( hh:mm )\n"
                                     "   -Versandadresse fehlt\n"
                                     "   -Bestätigung Kreditversicherung\n"
                                     "   -Die Versandadresse hat kein Lkz: Das Steuerkennzeichen ist somit nicht ermittelbar"});
    EXPECT_TRUE(orders().isEditing());
    EXPECT_TRUE(orders().value("ZEIT").isNull()); // the wrong time is cleared

    // Customer 0 is named as such; the confirmed credit insurance is no problem.
    orders().setValue("KDNR", QVariant());
    // Confirming the credit insurance removes that problem. An empty customer number is reported
    // as 0 and comes first.
    data->kreditBestaetigt = true;
    EXPECT_EQ(data->SaveCheck().first(), "   -Kdnr. ungültig (=0)");
}

TEST_F(AuftragDataTest, SaveCheckTimesAndVatKey)
{
    const auto o = build::order(*db);
    open();
    ASSERT_TRUE(at(o.nr));
    orders().edit();
    struct TimeCase { const char* zeit; bool ok; };
    // The time needs two-digit hours and minutes joined by a colon, with hours from 00 to 23, so
    // "7:30", "24:00" and "12-30" fail.
    for (const TimeCase& t : {TimeCase{"7:30", false}, {"24:00", false}, {"23:59", true}, {"12-30", false}, {"00:00", true}}) {
        orders().setValue("ZEIT", QLatin1String(t.zeit));
        EXPECT_EQ(data->SaveCheck().contains("   -unzulässiges Zeitformat ( hh:mm )"), !t.ok) << t.zeit;
    }

    struct VatCase {
        const char* vLkz;
        const char* lkz;
        QVariant versandart;
        QDate datum;
        QVariant mwstNr;
        QStringList problems;
    };
    // Each case lists the problems SaveCheck reports and the MWST_NR it fills in. An empty list
    // means a key was found for the country and date.
    const VatCase vat[] = {
        {"D-", "D-", 1, {2026, 2, 2}, 1, {}},
        // the ship-to country differs: the shipping method's country decides when it has one
        {"D-", "A-", 2, {2026, 2, 2}, 3, {}},
        {"A-", "D-", 1, {2026, 2, 2}, 3, {}},
        {"D-", "D-", 1, {2006, 5, 1}, QVariant(),
         {"   -Steuerschlüssel für Lkz \"D-\" und Datum \"01.05.2006\" nicht ermittelbar"}},
        {"F-", "D-", QVariant(), {2026, 2, 2}, QVariant(),
         {"   -Steuerschlüssel für Lkz \"F-\" und Datum \"02.02.2026\" nicht ermittelbar"}},
        {"", "", 1, {2026, 2, 2}, QVariant(),
         {"   -Die Versandadresse hat kein Lkz: Das Steuerkennzeichen ist somit nicht ermittelbar"}},
    };
    orders().setValue("ZEIT", "08:00");
    for (const VatCase& v : vat) {
        SCOPED_TRACE(std::string(v.vLkz) + "/" + v.lkz);
        // Rules are off while the inputs are set, so each value lands as given and only SaveCheck
        // derives the key.
        data->fieldRulesOn = false;
        orders().setValue("V_LKZ", QLatin1String(v.vLkz));
        orders().setValue("LKZ", QLatin1String(v.lkz));
        orders().setValue("VERSANDART", v.versandart);
        orders().setValue("AUFTRAGSDATUM", QDateTime(v.datum, QTime(0, 0)));
        orders().setValue("MWST_NR", QVariant());
        data->fieldRulesOn = true;
        EXPECT_EQ(data->SaveCheck(), v.problems);
        EXPECT_EQ(orders().value("MWST_NR").isNull() ? QVariant() : QVariant(orders().value("MWST_NR").toInt()), v.mwstNr);
    }
    orders().setValue("MWST_NR", QVariant());
    orders().setValue("V_LKZ", "D-");
    orders().setValue("LKZ", "D-");
    orders().setValue("AUFTRAGSDATUM", QDateTime(QDate(2026, 2, 2), QTime(0, 0)));
    // Post stores the derived key together with its name and rate.
    orders().post();
    EXPECT_EQ(committed("select mwst_nr || ' ' || mwst_name || ' ' || cast(mwst_wert as integer) from t_auftrag where nr = ?", {o.nr}),
              "1 MwSt 19% 19");
}

TEST_F(AuftragDataTest, CustomerRuleRefusesStopAndOutsideNumbersAndCopiesTheCustomer)
{
    const int stopped = build::customer(*db, {.name = "Gesperrt GmbH"}).nr;
    exec(*db, "update t_kunden set lieferstop = 1 where nr = ?", {stopped});
    const int wholesaler = build::customer(*db, {.name = "Großhandel Rhein KG", .strasse = "Hafenstraße 1", .ort = "Köln"}).nr;
    const auto plain = build::customer(*db, {.name = "Autoteile Süd GmbH", .lkz = "A-", .versandart = 2, .rabatt = 3});
    exec(*db, "update t_kunden set vermerke = 'Anlieferung nur vormittags' where nr = ?", {plain.nr});
    const auto viaWholesaler = build::customer(*db, {.name = "Filiale Nord"});
    exec(*db, "update t_kunden set grosshdlrnr = ? where nr = ?", {wholesaler, viaWholesaler.nr});
    open();
    orders().insert();

    struct Refused { QVariant kdnr; QStringList shown; };
    // The stopped customer is refused with a message. 900000 and 999999 are refused silently, as
    // is 899998, which matches no customer.
    const Refused refused[] = {
        {stopped, {"Für diesen Kunden wurde ein Lieferstop angegeben!"}},
        {900000, {}},
        {999999, {}},
        {899998, {}}, // unknown customer
    };
    for (const Refused& r : refused) {
        kvtest::ScriptedPrompts local;
        // Each refusal aborts the assignment and leaves KDNR null, so no half-copied customer
        // remains.
        EXPECT_THROW(orders().setValue("KDNR", r.kdnr), kv::DatasetAbort) << r.kdnr.toInt();
        EXPECT_TRUE(orders().value("KDNR").isNull());
        EXPECT_EQ(local.texts(), r.shown);
    }

    // WERK is set before the customer so that the plant-2 text for the customer's country is
    // appended to the notes.
    orders().setValue("WERK", 2);
    // Assigning a valid customer copies name, discount, representative, invoice address and
    // shipping method with its text into the order.
    orders().setValue("KDNR", plain.nr);
    EXPECT_EQ(orders().value("NAME").toString(), "Autoteile Süd GmbH");
    EXPECT_EQ(orders().value("KUNDEN_RABATT").toDouble(), 3);
    EXPECT_EQ(orders().value("VERTRETER1").toInt(), plain.vertreter1);
    EXPECT_EQ(orders().value("RECHNUNGSNAME").toString(), "Autoteile Süd GmbH");
    EXPECT_EQ(orders().value("ORT").toString(), "Ingolstadt");
    EXPECT_EQ(orders().value("VERSANDART").toInt(), 2);
    EXPECT_EQ(orders().value("VERSANDART_TEXT").toString(), "Frei Haus");
    // The plant-2 text of the customer's country follows the notes.
    EXPECT_EQ(orders().value("VERMERKE").toString(), "Anlieferung nur vormittags\n\nUrsprungszeugnis beilegen");

    // With a wholesaler the invoice address is the wholesaler's and the goods go to the customer.
    orders().setValue("KDNR", viaWholesaler.nr);
    // With a wholesaler, the invoice name and street come from the wholesaler, while V_NR 0 and
    // V_NAME keep the goods at the customer.
    EXPECT_EQ(orders().value("RECHNUNGSNAME").toString(), "Großhandel Rhein KG");
    EXPECT_EQ(orders().value("STRASSE").toString(), "Hafenstraße 1");
    EXPECT_EQ(orders().value("V_NR").toInt(), 0);
    EXPECT_EQ(orders().value("V_NAME").toString(), "Filiale Nord");
}

TEST_F(AuftragDataTest, ShipToRuleZeroManualAndAddress)
{
    const auto k = build::customer(*db, {.name = "Autoteile Süd GmbH", .plz = "85055", .ort = "Ingolstadt",
                                         .shipTo = {{.name = "Lager Nord", .strasse = "Nordring 2", .plzOrt = "80331 München"}}});
    // Notes and a second representative on the ship-to address are checked after it has been
    // chosen.
    exec(*db, "update t_versandadressen set vermerke = 'Tor 3', vertreter2 = ? where kdnr = ?", {k.vertreter1, k.nr});
    const auto o = build::order(*db, {.kdnr = k.nr, .positions = {}});
    open();
    ASSERT_TRUE(at(o.nr));
    orders().edit();
    // vnr 0 takes the customer's own address with the country code before the postcode, and 1
    // takes that ship-to. -1 leaves the address for manual entry: it is blank, or on an EDI order
    // it shows a placeholder name.
    struct Case { int vnr; int edi; const char* name; const char* street; const char* plzOrt; };
    const Case cases[] = {
        {0, 0, "Autoteile Süd GmbH", "Industriestraße 40", "D-85055 Ingolstadt"},
        {1, 0, "Lager Nord", "Nordring 2", "80331 München"},
        {-1, 0, "", "", ""},
        {-1, 1, "Hier gültige EDI-Adresse eintragen!", "", ""},
    };
    for (const Case& c : cases) {
        // Rules are off while EDI and V_NR are reset, so only the assignment of c.vnr runs the
        // ship-to rule.
        data->fieldRulesOn = false;
        orders().setValue("EDI", c.edi);
        orders().setValue("V_NR", QVariant());
        data->fieldRulesOn = true;
        orders().setValue("V_NR", c.vnr);
        EXPECT_EQ(orders().value("V_NAME").toString(), QString::fromUtf8(c.name)) << c.vnr;
        EXPECT_EQ(orders().value("V_STRASSE").toString(), QString::fromUtf8(c.street)) << c.vnr;
        EXPECT_EQ(orders().value("V_PLZ_ORT").toString(), QString::fromUtf8(c.plzOrt)) << c.vnr;
    }
    orders().setValue("V_NR", 1);
    // Choosing the ship-to appends its notes to the order notes and takes its second
    // representative.
    EXPECT_TRUE(orders().value("VERMERKE").toString().endsWith("Tor 3"));
    EXPECT_EQ(orders().value("VERTRETER2").toInt(), k.vertreter1);
}

class EdiShipTo : public AuftragDataTest {
protected:
    void SetUp() override
    {
        AuftragDataTest::SetUp();
        // Three ship-to addresses, of which the first two are EDI addresses.
        k = build::customer(*db, {.shipTo = {{.name = "Werk A"}, {.name = "Werk B"}, {.name = "Lager ohne EDI"}}});
        exec(*db, "update t_versandadressen set edi = 1 where kdnr = ? and nr in (1, 2)", {k.nr});
        a1 = build::customerArticle(*db, {.kdnr = k.nr}).nr;
        a2 = build::customerArticle(*db, {.kdnr = k.nr}).nr;
        o = build::order(*db, {.kdnr = k.nr, .positions = {{.sonprNr = a1}, {.sonprNr = a2}}});
        // The order is an EDI order at ship-to 1, and both of its articles have call-offs, 11 and
        // 12, at the first address.
        exec(*db, "update t_auftrag set edi = 1, v_nr = 1 where nr = ?", {o.nr});
        callOff(a1, 0, 11);
        callOff(a2, 0, 12);
    }
    // Inserts call-off number nr for article sonpr at the ship-to with index address.
    void callOff(int sonpr, int address, int nr)
    {
        exec(*db, "insert into t_edi_sachnr (nr, kdnr, versand_nr, sonpr_nr) values (?, ?, ?, ?)",
             {nr, k.nr, k.shipToIds[address], sonpr});
    }
    // Lists every call-off as nr:versand_nr, ordered by nr. ids builds the expected list with
    // call-off 11 at index a and call-off 12 at index b.
    QString callOffs() { return committed("select list(nr || ':' || versand_nr, ',') from (select nr, versand_nr from t_edi_sachnr order by nr)"); }
    QString ids(int a, int b) { return QStringLiteral("11:%1,12:%2").arg(k.shipToIds[a]).arg(k.shipToIds[b]); }
    build::Customer k;
    int a1 = 0, a2 = 0;
    build::Order o;
};

TEST_F(EdiShipTo, ChangingBetweenEdiAndNonEdiIsRefused)
{
    open();
    ASSERT_TRUE(at(o.nr));
    orders().edit();
    // Address 3 is not an EDI address, so switching to it from an EDI address is refused and the
    // call-offs stay where they were.
    EXPECT_THROW(orders().setValue("V_NR", 3), kv::DatasetAbort);
    EXPECT_EQ(orders().value("V_NR").toInt(), 1);
    EXPECT_EQ(prompts.texts(kv::PromptKind::Error),
              QStringList{"Sie können die Versandadresse nicht ändern (EDI / nicht EDI), weil sonst die vorhandenen "
                          "Positionen ungültig werden!"});
    EXPECT_EQ(callOffs(), ids(0, 0));
}

TEST_F(EdiShipTo, CallOffsMoveWithTheAddressOrNotAtAll)
{
    open();
    ASSERT_TRUE(at(o.nr));
    orders().edit();
    // No keeps everything.
    prompts.No();
    // Moving to the second EDI address asks for confirmation; No aborts and moves nothing.
    EXPECT_THROW(orders().setValue("V_NR", 2), kv::DatasetAbort);
    EXPECT_EQ(callOffs(), ids(0, 0));
    // Yes moves both call-offs in one transaction.
    prompts.Yes();
    orders().setValue("V_NR", 2);
    EXPECT_EQ(orders().value("V_NAME").toString(), "Werk B");
    EXPECT_EQ(callOffs(), ids(1, 1));
    EXPECT_TRUE(prompts.texts(kv::PromptKind::Confirmation).first().startsWith("Achtung Sie ändern eine aus dem Abruf"));

    // One call-off missing at the old address: nothing moves and the address stays.
    exec(*db, "update t_edi_sachnr set versand_nr = ? where nr = 12", {k.shipToIds[2]});
    prompts.Yes();
    EXPECT_THROW(orders().setValue("V_NR", 1), kv::DatasetAbort);
    EXPECT_EQ(orders().value("V_NR").toInt(), 2);
    EXPECT_EQ(callOffs(), ids(1, 2));
}

TEST_F(AuftragDataTest, OrderTypeFlagsDatesAndWeeks)
{
    const auto o = build::order(*db, {.positions = {}});
    open();
    ASSERT_TRUE(at(o.nr));
    orders().edit();
    // Each flags string holds bestaetigung, prodauftrag and lohnschein, starting from 0 0 0.
    struct Case { int art; const char* flags; }; // bestaetigung prodauftrag lohnschein from 0/0/0
    const Case cases[] = {{0, "000"}, {1, "000"}, {2, "111"}, {3, "111"}, {4, "100"}, {5, "000"},
                          {6, "000"}, {7, "110"}, {8, "011"}};
    for (const Case& c : cases) {
        data->fieldRulesOn = false;
        for (const char* f : {"BESTAETIGUNG", "PRODAUFTRAG", "LOHNSCHEIN"})
            orders().setValue(QLatin1String(f), c.art == 1 ? QVariant() : QVariant(0)); // a null flag becomes 0
        data->fieldRulesOn = true;
        orders().setValue("AUFTRAGSART", c.art);
        const QString got = orders().value("BESTAETIGUNG").toString() + orders().value("PRODAUFTRAG").toString()
                          + orders().value("LOHNSCHEIN").toString();
        EXPECT_EQ(got, QLatin1String(c.flags)) << c.art;
        EXPECT_EQ(orders().value("AUFTRAGSART_TEXT").toString(), QStringLiteral("Art %1").arg(c.art));
    }
    // A set flag dates itself; a cleared one drops the date.
    orders().setValue("ABSCHLUSS", 1);
    // Setting the closing flag stamps today's date; clearing it drops the date again.
    EXPECT_EQ(orders().value("ABSCHLUSS_DATUM").toDateTime().date(), QDate(2026, 3, 11));
    orders().setValue("ABSCHLUSS", 0);
    EXPECT_TRUE(orders().value("ABSCHLUSS_DATUM").isNull());

    // The production week follows the delivery week and is never later.
    orders().setValue("FERTIGWOCHE", 14);
    // FERTIGWOCHE 14 is copied into FERTIGWOCHE1. A later 16 is cut back to 14, while an earlier
    // 12 is kept.
    EXPECT_EQ(orders().value("FERTIGWOCHE1").toInt(), 14);
    orders().setValue("FERTIGWOCHE1", 16);
    EXPECT_EQ(orders().value("FERTIGWOCHE1").toInt(), 14);
    orders().setValue("FERTIGWOCHE1", 12);
    EXPECT_EQ(orders().value("FERTIGWOCHE1").toInt(), 12);
    struct Week { int kw, fw, want; };
    // ProductionWeek(kw, fw) cases as the test expects them: 14/16 gives 14, 3/16 gives 16, 14/0
    // gives 0 and 20/18 gives 18.
    for (const Week& w : {Week{14, 16, 14}, Week{3, 16, 16}, Week{14, 0, 0}, Week{20, 18, 18}})
        EXPECT_EQ(TAuftragData::ProductionWeek(w.kw, w.fw), w.want) << w.kw << "/" << w.fw;
}

TEST_F(AuftragDataTest, AnnouncementDateFromTheShipToLeadTimeAndTheWeekRule)
{
    const QDate monday(2026, 3, 16);
    const auto o = build::order(*db, {.termin = monday, .werk = 2, .positions = {}});
    // Ship-to 1 gets a one-day lead time and a 10:00 cut-off. The calendar closes plant 1 on the
    // Friday before the Monday.
    exec(*db, "update t_versandadressen set vlz_lt_abht = 1, cutoff = '10:00' where kdnr = ? and nr = 1", {o.kdnr});
    exec(*db, "insert into t_ze_kalendarium (nr, datum, werk, name) values (1, ?, 1, 'Betriebsruhe')",
         {QDate(2026, 3, 13)});
    open();
    struct Case {
        QVariant termin;
        const char* zeit;
        int werk, vnr;
        QDate avis; // invalid: no announcement date
    };
    // Trace: Monday minus one day of lead time lands on the Friday before, or on the Thursday if
    // plant 1 is closed that Friday or the time 08:00 is before the cut-off. Ship-to 0, -1 and a
    // missing delivery date give no date.
    const Case cases[] = {
        {monday, "", 2, 1, QDate(2026, 3, 13)},      // one day lead time: the Friday before
        {monday, "", 1, 1, QDate(2026, 3, 12)},      // plant 1 is closed that Friday
        {monday, "08:00", 2, 1, QDate(2026, 3, 12)}, // before the cut-off: one day more
        {monday, "10:30", 2, 1, QDate(2026, 3, 13)},
        {monday, "", 2, 0, {}},                      // the customer's own address has no lead time
        {monday, "", 2, -1, {}},                     // nor a typed one
        {QVariant(), "", 2, 1, {}},                  // no delivery date
    };
    for (const Case& c : cases) {
        // The values are written to the database and refreshed, so the announcement date is
        // derived when the row is read.
        exec(*db, "update t_auftrag set termin = ?, zeit = ?, werk = ?, v_nr = ? where nr = ?",
             {c.termin, QString::fromLatin1(c.zeit), c.werk, c.vnr, o.nr});
        orders().refresh();
        ASSERT_TRUE(at(o.nr));
        const QVariant avis = orders().value("AVISTERMIN");
        const std::string what = c.termin.toString().toStdString() + " " + c.zeit + " werk " + std::to_string(c.werk)
                               + " v_nr " + std::to_string(c.vnr);
        if (c.avis.isValid())
            EXPECT_EQ(avis.toDate(), c.avis) << what;
        else
            EXPECT_TRUE(avis.isNull()) << what << " got " << avis.toString().toStdString();
    }
    EXPECT_EQ(orders().fieldByName("AVISTERMIN").displayLabel, "Avistermin");

    // While editing, the date follows the delivery date, and the production week is its week.
    exec(*db, "update t_auftrag set termin = ?, zeit = null, werk = 2, v_nr = 1 where nr = ?", {monday, o.nr});
    orders().refresh();
    ASSERT_TRUE(at(o.nr));
    orders().edit();
    // Moving the delivery date one week later moves the announcement date to the Friday before the
    // new Monday.
    orders().setValue("TERMIN", QDate(2026, 3, 23));
    EXPECT_EQ(orders().value("AVISTERMIN").toDate(), QDate(2026, 3, 20));
    orders().setValue("FERTIGWOCHE", 14);
    // With an announcement date present, the production week is that date's week, so 14 is
    // overridden and a later 16 is cut back to it as well.
    EXPECT_EQ(orders().value("FERTIGWOCHE1").toInt(), 12); // week of 20.03.2026, not 14
    orders().setValue("FERTIGWOCHE1", 16);
    EXPECT_EQ(orders().value("FERTIGWOCHE1").toInt(), 12);
    orders().cancel();

    struct Week { int kw, fw; QDate avis; int want; };
    // When given, the announcement date's week decides, giving 11 and 1 even against kw, fw or fw
    // 0. Without one the earlier rule applies.
    for (const Week& w : {Week{14, 16, QDate(2026, 3, 13), 11}, Week{3, 0, QDate(2026, 1, 2), 1},
                          Week{14, 16, QDate(), 14}, Week{20, 18, QDate(), 18}})
        EXPECT_EQ(TAuftragData::ProductionWeek(w.kw, w.fw, w.avis.isValid() ? std::optional<QDate>(w.avis) : std::nullopt),
                  w.want)
            << w.kw << "/" << w.fw << " " << w.avis.toString().toStdString();
}

TEST_F(AuftragDataTest, SupplierNumberIsTheFirstNonEmptyOfTheCustomers)
{
    const auto o = build::order(*db, {.positions = {}});
    open();
    struct Case { QVariant nr1, nr2, want; };
    const Case cases[] = {
        {QStringLiteral("L-100"), QStringLiteral("L-200"), QStringLiteral("L-100")},
        {QVariant(), QStringLiteral("L-200"), QStringLiteral("L-200")},
        {QStringLiteral("  "), QStringLiteral("L-200"), QStringLiteral("L-200")}, // blanks are empty
        {QStringLiteral("L-100"), QVariant(), QStringLiteral("L-100")},
        {QVariant(), QVariant(), QVariant()},
    };
    for (const Case& c : cases) {
        // Both supplier numbers are written directly and the row refreshed for each case; a blank
        // first number counts as empty.
        exec(*db, "update t_kunden set lieferantennr = ?, lieferantennr2 = ? where nr = ?", {c.nr1, c.nr2, o.kdnr});
        orders().refresh();
        ASSERT_TRUE(at(o.nr));
        const QVariant got = orders().value("LIEFERANTENNR");
        // Null-ness and text are compared separately, so a null result is not taken for an empty
        // string.
        EXPECT_EQ(got.isNull(), c.want.isNull()) << c.nr1.toString().toStdString() << "/" << c.nr2.toString().toStdString();
        EXPECT_EQ(got.toString(), c.want.toString());
    }
}

TEST_F(AuftragDataTest, NewPositionTakesTheNextNumberAndItsPrice)
{
    const auto o = build::order(*db, {.positions = {{}, {}}});
    // Scales of 900 from quantity 0 and 800 from 5000; the quantity 6000 falls into the second, so
    // the price is 800.
    const int sonpr = build::customerArticle(*db, {.kdnr = o.kdnr, .scales = {{.menge = 0, .preis = 900},
                                                                              {.menge = 5000, .preis = 800}}}).nr;
    open();
    ASSERT_TRUE(at(o.nr));
    positions().append();
    positions().setValue("SONPR_NR", sonpr);
    positions().setValue("BESTELLMENGE", 6000);
    EXPECT_EQ(positions().value("PREIS").toDouble(), 800);
    EXPECT_EQ(positions().value("RABATT").toDouble(), 0);
    positions().post();
    // The new position gets posnr 3, after the order's two existing positions.
    EXPECT_EQ(committed("select posnr from t_auftrags_pos where auftragsnr = ? and sonpr_nr = ?", {o.nr, sonpr}), "3");
    // PREISINFO1 shows the scale's validity range, PREISINFO2 is empty because the price is valid,
    // and PREISINFO3 names the scale quantity that applied.
    EXPECT_EQ(positions().value("PREISINFO1").toString(), "01.01.26 - 31.12.99");
    EXPECT_EQ(positions().value("PREISINFO2").toString(), ""); // the line has the valid price
    EXPECT_EQ(positions().value("PREISINFO3").toString(), "Staffelmenge: 5000");
}

TEST_F(AuftragDataTest, PosnrIsTakenWhileTheOrderRowIsLocked)
{
    const auto o = build::order(*db, {.positions = {{}}});
    // A second connection to the same database file, for the competing transaction.
    auto other = kvtest::TestDatabase::connect(path);
    // No-wait transactions raise a lock conflict at once instead of blocking.
    kv::fb::TransactionOptions noWait;
    noWait.wait = false;
    kv::fb::Transaction first(*db, noWait);
    // With one position present TakePosnr returns 2 and keeps the order row locked inside first.
    EXPECT_EQ(TAuftragData::TakePosnr(first, o.nr), 2);
    {
        kv::fb::Transaction second(*other, noWait);
        // While first is open, the other connection's call fails with FbError.
        EXPECT_THROW(TAuftragData::TakePosnr(second, o.nr), kv::fb::FbError);
    }
    kv::fb::Statement ins(first, "insert into t_auftrags_pos (nr, auftragsnr, posnr) values (gen_id(gen_auftrags_pos_nr, 1), ?, 2)");
    ins.setParam(0, o.nr);
    ins.execute();
    // After the commit the inserted position 2 is visible, so the next number taken is 3.
    first.commit();
    kv::fb::Transaction second(*other, noWait);
    EXPECT_EQ(TAuftragData::TakePosnr(second, o.nr), 3);
}

} // namespace

namespace {

class RepresentativeFilter : public kvtest::OrderFixture {};

TEST_F(RepresentativeFilter, ListsOnlyTheUsersRepresentativesWithTheFilterBound)
{
    const int r1 = build::representative(*db, {.nr = 11});
    const int r2 = build::representative(*db, {.nr = 12});
    const auto o1 = build::order(*db, {.kdnr = build::customer(*db, {.vertreter1 = r1}).nr, .positions = {}});
    const auto o2 = build::order(*db, {.kdnr = build::customer(*db, {.vertreter1 = r2}).nr, .positions = {}});
    struct Case { const char* filter; QList<int> orders; };
    // The filter is a comma-separated list of representative numbers. The third case's quote and
    // or-clause are bound as text and match no order.
    const Case cases[] = {
        {"11", {o1.nr}},
        {"11,12", {o2.nr, o1.nr}},
        {"11') or (1=1", {}}, // text, not SQL
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        kv::sales::orders::OrderUser user;
        user.vertreterFilter = QLatin1String(c.filter);
        open(user);
        // fetchAll loads every matching order before the rows are walked.
        orders().fetchAll();
        QList<int> got;
        for (int row = 0; orders().setCurrentRow(row); ++row)
            got << orders().value("NR").toInt();
        EXPECT_EQ(got, c.orders);
        data.reset();
    }
}

} // namespace

namespace {

class PositionRules : public kvtest::OrderFixture {};

TEST_F(PositionRules, UnitTextsPlannedSwitchZeroValueOrderAndJobTicketWarning)
{
    // Two unit choices under id 2: value 2 is 'Stück' with factor 0, and value 8 is '1000 Stück'
    // with factor 1000.
    exec(*db, "insert into t_auswahl (nr, id, wert, name, wert1) values (901, 2, 2, 'Stück', 0)");
    exec(*db, "insert into t_auswahl (nr, id, wert, name, wert1) values (902, 2, 8, '1000 Stück', 1000)");
    const auto o = build::order(*db, {.positions = {{}, {}}});
    // Order type 5 is set with a confirmation. Clearing the confirmation later makes the
    // zero-value question come on post.
    exec(*db, "update t_auftrag set auftragsart = 5, bestaetigung = 1 where nr = ?", {o.nr});
    // The job ticket row for the second position triggers the warning on delete.
    exec(*db, "insert into t_lohn (nr, lohnschein) values (1, ?)", {o.positionNrs[1]});
    open();
    ASSERT_TRUE(at(o.nr));
    ASSERT_TRUE(positions().locate({"NR"}, {o.positionNrs[0]}));
    positions().edit();

    struct Unit { const char* field; QVariant value; const char* text; double factor; };
    // An unknown value 77 gives empty text. The price-unit factor is 1000 for value 8 and 1 for
    // values 2 and 77.
    const Unit units[] = {
        {"MENGENNR", 2, "Stück", 0}, {"MENGENNR", 77, "", 0},
        {"PR_EINH", 8, "pro 1000 Stück", 1000}, {"PR_EINH", 2, "pro Stück", 1}, {"PR_EINH", 77, "", 1},
    };
    for (const Unit& u : units) {
        positions().setValue(QLatin1String(u.field), u.value);
        const bool quantity = QLatin1String(u.field) == QLatin1String("MENGENNR");
        EXPECT_EQ(positions().value(quantity ? "MENGENTEXT" : "PR_EINH_TEXT").toString(), QString::fromUtf8(u.text))
            << u.field << u.value.toInt();
        if (!quantity) {
            EXPECT_EQ(positions().value("PR_FAKTOR").toDouble(), u.factor) << u.value.toInt();
        }
    }

    // The planned switch belongs to production: No keeps it.
    prompts.No();
    // Changing the planned switch asks first; No aborts and leaves it at 0.
    EXPECT_THROW(positions().setValue("GEPLANT", 1), kv::DatasetAbort);
    EXPECT_EQ(positions().value("GEPLANT").toInt(), 0);
    prompts.Yes();
    positions().setValue("GEPLANT", 1);
    // A zero-value order asks after saving a position whether a confirmation is printed.
    exec(*db, "update t_auftrag set bestaetigung = 0 where nr = ?", {o.nr});
    // The refresh re-reads the header so the cleared confirmation is seen before the position is
    // posted.
    orders().refresh();
    ASSERT_TRUE(positions().locate({"NR"}, {o.positionNrs[0]}));
    positions().edit();
    positions().setValue("BESTELLMENGE", 7000);
    prompts.Yes(); // the scale still fits the new quantity: only the zero-value question comes
    positions().post();
    EXPECT_EQ(committed("select bestellmenge from t_auftrags_pos where nr = ?", {o.positionNrs[0]}), "7000");

    // Deleting a position whose job ticket has feedback warns first.
    ASSERT_TRUE(positions().locate({"NR"}, {o.positionNrs[1]}));
    prompts.Yes();
    // Yes confirms the deletion after the job ticket warning, and one position remains.
    positions().deleteRecord();
    EXPECT_EQ(committed("select count(*) from t_auftrags_pos where auftragsnr = ?", {o.nr}), "1");
    EXPECT_EQ(prompts.texts(kv::PromptKind::Warning),
              QStringList{"Zu der Auftragsposition existiert ein Lohnschein mit Rückmeldedaten!"});
    EXPECT_TRUE(prompts.texts().contains("Auftragsbestätigung für diesen Null-Auftrag drucken?"));
    // No scripted answer is left over, so exactly as many questions came as were answered.
    EXPECT_EQ(prompts.pendingAnswers(), 0);
}

TEST_F(PositionRules, PlantTwoUsersSeeNoPricesAndStayOnPlantTwo)
{
    const auto o1 = build::order(*db, {.werk = 1});
    const auto o2 = build::order(*db, {.werk = 2});
    kv::sales::orders::OrderUser user;
    user.plant2 = true;
    open(user);
    // For a plant-2 user, SetWerk(0) keeps plant 2, so the plant-1 order is not found.
    data->SetWerk(0);
    EXPECT_EQ(data->Werk(), 2);
    EXPECT_FALSE(at(o1.nr));
    ASSERT_TRUE(at(o2.nr));
    // A plant-2 user's position grid hides every price column.
    for (const char* price : {"PREIS", "RABATT", "GESAMTPREIS"})
        EXPECT_FALSE(positions().fieldByName(QLatin1String(price)).visible) << price;
    EXPECT_THROW(orders().insert(), kv::DatasetAbort);
    EXPECT_THROW(positions().insert(), kv::DatasetAbort);
    EXPECT_THROW(positions().deleteRecord(), kv::DatasetAbort);
    EXPECT_EQ(prompts.texts(kv::PromptKind::Error),
              (QStringList{"Sie haben keine Berechtigung, Aufträge anzulegen!", "Die Position kann nicht angelegt werden!",
                           "Die Position kann nicht gelöscht werden!"}));
    // Inserts and deletes are refused on both levels, but editing the order remains possible.
    orders().edit(); // editing stays allowed
    orders().cancel();
}

TEST_F(PositionRules, NewOrderHasItsDefaultsAndTheUsersSalesperson)
{
    // Personnel row whose sales number and name the new order's VERKAUF fields are expected to
    // show.
    exec(*db, "insert into t_personal (nr, name, vorname, login_name, verkaufsnr) values (1, 'Schmidt', 'Anna', 'demo', 7)");
    open();
    data->NewOrder();
    ASSERT_EQ(orders().state(), kv::DatasetState::Insert);
    EXPECT_EQ(orders().value("VERKAUF").toInt(), 7);
    EXPECT_EQ(orders().value("VERKAUF_NAME").toString(), "Anna Schmidt");
    EXPECT_EQ(orders().value("AUFTRAGSDATUM").toDateTime().date(), QDate(2026, 3, 11));
    EXPECT_EQ(orders().value("WERK").toInt(), 1);
    EXPECT_GT(orders().value("AUFTRAGSNR").toInt(), 0);
    // Every flag starts at 0 rather than null.
    for (const char* flag : {"ABSCHLUSS", "BESTAETIGUNG", "PRODAUFTRAG", "LOHNSCHEIN", "EDI", "FAKT_STOP"})
        EXPECT_EQ(orders().value(QLatin1String(flag)), QVariant(0)) << flag;
    EXPECT_TRUE(prompts.texts().isEmpty());
}

TEST_F(PositionRules, CustomerDataIsTakenAgainOnRequest)
{
    const auto o = build::order(*db, {.positions = {}});
    exec(*db, "update t_kunden set name = 'Autoteile Süd AG', ort = 'Manching', rabatt = 4 where nr = ?", {o.kdnr});
    open();
    ASSERT_TRUE(at(o.nr));
    prompts.No();
    // No returns false and leaves the order out of edit mode, so nothing is changed.
    EXPECT_FALSE(data->UpdateCustomerData());
    EXPECT_FALSE(orders().isEditing());
    prompts.Yes();
    // Yes puts the order into edit mode with the customer's current name, place and discount,
    // which the post then stores.
    EXPECT_TRUE(data->UpdateCustomerData());
    data->kreditBestaetigt = true;
    orders().post();
    EXPECT_EQ(committed("select name || '|' || ort || '|' || cast(kunden_rabatt as integer) from t_auftrag where nr = ?", {o.nr}),
              "Autoteile Süd AG|Manching|4");
}

} // namespace

namespace {

class AfterSave : public kvtest::OrderFixture {};

TEST_F(AfterSave, ClosedOrderLeavesTheCurrentListAndTheOrderedQuantityIsSet)
{
    const auto o = build::order(*db);
    // The article number of the first position, read directly from the database.
    const int sonpr = kvtest::scalar(*db, "select sonpr_nr from t_auftrags_pos where nr = ?", {o.positionNrs[0]}).toInt();
    open();
    ASSERT_TRUE(at(o.nr));
    // Worked numbers: the position of that article gets quantity 9000 in the database while its
    // price stays 1100.
    data->SetOrderedQuantity(sonpr, 9000);
    EXPECT_EQ(committed("select cast(bestellmenge as integer) || ' ' || cast(preis as integer) from t_auftrags_pos where nr = ?",
                        {o.positionNrs[0]}),
              "9000 1100");

    orders().edit();
    // Closing through the field and posting shows the info message, and the order drops out of the
    // current list with today's closing date.
    orders().setValue("ABSCHLUSS", 1);
    orders().post();
    EXPECT_EQ(prompts.texts(), QStringList{"Der Auftrag wird aus der Liste der aktuellen Aufträge entfernt!"});
    EXPECT_FALSE(at(o.nr));
    EXPECT_EQ(committed("select abschluss || ' ' || abschluss_datum from t_auftrag where nr = ?", {o.nr}), "1 11-MAR-2026");
}

} // namespace
