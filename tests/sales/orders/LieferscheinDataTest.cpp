// Delivery notes of an order: who may change notes and positions, a new note, completing it,
// the closed flag written back to the order position, the note values and the VAT switch.
#include "OrderFixture.h"

#include "sales/orders/LieferscheinData.h"

#include <QDate>

using kv::sales::orders::Change;
using kv::sales::orders::DeliveryLine;
using kv::sales::orders::LieferscheinData;
using kv::sales::orders::NoteState;

namespace kvtest {
namespace {

// ---- editability

struct EditCase {
    const char* name;
    NoteState s;
    // Expected results for inserting, editing and deleting a note, and for editing and deleting
    // one of its positions.
    bool noteInsert, noteEdit, noteDelete, posEdit, posDelete;
};

// The arguments follow the matrix's column order: right, admin mode, order closed, exported to
// fibu, invoice number present, note has positions, position closed.
NoteState St(bool right, bool admin, bool closed, bool fibu, bool invoice, bool positions, bool posClosed)
{
    return NoteState{right, admin, closed, fibu, invoice, positions, posClosed};
}

TEST(NoteEditability, Matrix)
{
    // Each row changes the open-order baseline in one respect. An exported note still allows
    // inserting a new note but nothing else. An invoice number or existing positions forbid
    // deleting the note, and a closed position forbids deleting that position. Admin mode allows
    // every change, even without the right.
    const EditCase cases[] = {
        // right admin closed fibu invoiceNr positions posClosed
        {"open order, fresh note", St(true, false, false, false, false, false, false), true, true, true, true, true},
        {"no right 001.010.", St(false, false, false, false, false, false, false), false, false, false, false, false},
        {"order closed", St(true, false, true, false, false, false, false), false, false, false, false, false},
        {"note exported", St(true, false, false, true, false, false, false), true, false, false, false, false},
        {"invoice number", St(true, false, false, false, true, false, false), true, true, false, true, true},
        {"note has positions", St(true, false, false, false, false, true, false), true, true, false, true, true},
        {"position closed", St(true, false, false, false, false, true, true), true, true, false, true, false},
        {"admin, closed and exported", St(false, true, true, true, true, true, true), true, true, true, true, true},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LieferscheinData::CanModifyNote(Change::Insert, c.s), c.noteInsert);
        EXPECT_EQ(LieferscheinData::CanModifyNote(Change::Edit, c.s), c.noteEdit);
        EXPECT_EQ(LieferscheinData::CanModifyNote(Change::Delete, c.s), c.noteDelete);
        EXPECT_EQ(LieferscheinData::CanModifyPosition(Change::Edit, c.s), c.posEdit);
        EXPECT_EQ(LieferscheinData::CanModifyPosition(Change::Delete, c.s), c.posDelete);
        // Delivery positions are never inserted directly outside admin mode.
        EXPECT_EQ(LieferscheinData::CanModifyPosition(Change::Insert, c.s), c.s.adminMode);
    }
}

TEST(NoteEditability, BeforeEditTexts)
{
    ScriptedPrompts prompts;
    // An exported note that also has an invoice number is refused with the "abgerechnet" error
    // text.
    EXPECT_FALSE(LieferscheinData::BeforeEditNote(St(true, false, false, true, true, false, false)));
    EXPECT_EQ(prompts.texts(kv::PromptKind::Error),
              QStringList{QStringLiteral("Dieser Lieferschein wurde bereits abgerechnet und kann nicht mehr bearbeitet werden!")});

    // No and Yes are queued. The first warning on an invoiced note is answered No, which refuses
    // the edit; the second is answered Yes, which allows it.
    prompts.No().Yes();
    EXPECT_FALSE(LieferscheinData::BeforeEditNote(St(true, false, false, false, true, false, false)));
    EXPECT_TRUE(LieferscheinData::BeforeEditNote(St(true, false, false, false, true, false, false)));
    EXPECT_EQ(prompts.captions(kv::PromptKind::Warning).value(0), QStringLiteral("Achtung!! Das ist eine bereits fakturierte Rechnung!"));
    // Without an invoice number or export, the edit is allowed with no question left to answer.
    EXPECT_TRUE(LieferscheinData::BeforeEditNote(St(true, false, false, false, false, false, false)));
}

TEST(NoteEditability, Plant2HidesPriceColumnsOfNotes)
{
    // These are the same three columns the window test expects to be gone under plant 2.
    EXPECT_EQ(LieferscheinData::Plant2HiddenColumns(),
              (QStringList{QStringLiteral("MWST_SUMME"), QStringLiteral("RECHNUNGSBRUTTO"), QStringLiteral("WRG")}));
}

// ---- on the database

class DeliveryNotes : public OrderFixture {
protected:
    // Tax keys 19 and 7 are valid from 2007 on, and key 16 only in the second half of 2020. The
    // VAT switch takes the new key's name from these rows, for example "MwSt 16%".
    void SetUp() override
    {
        OrderFixture::SetUp();
        exec(*db, "insert into t_steuer (nr, name, wert, gueltig_von, gueltig_bis) values (19, 'MwSt 19%', 19, '01.01.2007', '31.12.2099')");
        exec(*db, "insert into t_steuer (nr, name, wert, gueltig_von, gueltig_bis) values (16, 'MwSt 16%', 16, '01.07.2020', '31.12.2020')");
        exec(*db, "insert into t_steuer (nr, name, wert, gueltig_von, gueltig_bis) values (7, 'MwSt 7%', 7, '01.01.2007', '31.12.2099')");
    }
    // Parses the committed scalar text as an integer.
    int count(const QString& sql, const QVariantList& params) { return committed(sql, params).toInt(); }
    // Each call builds a new LieferscheinData on the fixture's connection.
    LieferscheinData notes() { return LieferscheinData(*db); }
};

TEST_F(DeliveryNotes, QueriesReadTheOrdersNotesAndPositions)
{
    const build::Order o = build::order(*db, {.positions = {{.bestellmenge = 100, .preis = 2.5}}});
    // With rabatt 10 and pr_faktor 1, 40 delivered at 2.5 gives 100 less 10 %, which is 90.
    exec(*db, "update t_auftrags_pos set rabatt=10, pr_faktor=1 where auftragsnr=?", {o.nr});
    const build::DeliveryNote n = build::deliveryNote(*db, {.auftragNr = o.nr, .positions = {{o.positionNrs[0], 40}}});
    // From a value of 90 and a VAT value of 19, the notes query derives MWST_SUMME 90 * 0.19 =
    // 17.1 and RECHNUNGSBRUTTO 90 + 17.1 = 107.1.
    exec(*db, "update t_lieferschein set rechnungswert_eur=90, mwst_wert=19 where nr=?", {n.nr});
    kv::fb::Transaction tx(*db);
    // NotesSql is bound to the order's nr and auftragsnr, and the single note is its only row.
    kv::fb::Cursor c(tx, LieferscheinData::NotesSql(), {o.nr, o.auftragsnr});
    ASSERT_TRUE(c.next());
    EXPECT_EQ(c.asInt64("NR"), n.nr);
    EXPECT_DOUBLE_EQ(c.asDouble("MWST_SUMME"), 17.1);
    EXPECT_DOUBLE_EQ(c.asDouble("RECHNUNGSBRUTTO"), 107.1);
    EXPECT_FALSE(c.next());
    // PositionsSql is bound to the note nr and the order nr.
    kv::fb::Cursor p(tx, LieferscheinData::PositionsSql(), {n.nr, o.nr});
    ASSERT_TRUE(p.next());
    EXPECT_DOUBLE_EQ(p.asDouble("GESAMTPREIS"), 90); // 40 * 2.5 less 10 %
}

TEST_F(DeliveryNotes, OrderType7GetsNoNote)
{
    const build::Order o = build::order(*db);
    exec(*db, "update t_auftrag set auftragsart=7 where nr=?", {o.nr});
    // For order kind 7, NewNote returns 0 with one error text and inserts no note.
    EXPECT_EQ(notes().NewNote(o.nr, QDate(2026, 3, 11)), 0);
    EXPECT_EQ(prompts.texts(kv::PromptKind::Error),
              QStringList{QStringLiteral("Für die Auftragsart Art 7 wird kein Lieferschein benötigt!")});
    EXPECT_EQ(count("select count(*) from t_lieferschein where auftragsnr=?", {o.nr}), 0);
}

TEST_F(DeliveryNotes, NewNoteTakesNumberKindAndSections)
{
    const build::Order o = build::order(*db);
    build::deliveryNote(*db, {.auftragNr = o.nr});
    // The order's vermerke holds a general line, an [LS] section and an [RE] section. The new
    // note's vermerke starts with the picked kind and contains the [LS] text but not the [RE]
    // text; rechnvermerke is the reverse.
    exec(*db, "update t_auftrag set edi=1, wrg='CHF', vermerke=? where nr=?",
         {QStringLiteral("Allgemein\r\n[LS]\r\nNur Rampe 3\r\n[RE]\r\nZahlbar sofort"), o.nr});
    prompts.Pick(QStringLiteral("2. Teillieferung"));
    const int nr = notes().NewNote(o.nr, QDate(2026, 3, 11));
    ASSERT_GT(nr, 0);
    // lieferscheinnr is the order's auftragsnr, and kdnr, edi and currency are copied from the
    // order, so edi || wrg reads "1CHF".
    EXPECT_EQ(committed("select lieferscheinnr from t_lieferschein where nr=?", {nr}).toInt(), o.auftragsnr);
    EXPECT_EQ(committed("select kdnr from t_lieferschein where nr=?", {nr}).toInt(), o.kdnr);
    EXPECT_EQ(committed("select edi || wrg from t_lieferschein where nr=?", {nr}), QStringLiteral("1CHF"));
    const QString ls = committed("select vermerke from t_lieferschein where nr=?", {nr});
    const QString re = committed("select rechnvermerke from t_lieferschein where nr=?", {nr});
    EXPECT_TRUE(ls.startsWith(QStringLiteral("2. Teillieferung\r\n"))) << ls.toStdString();
    EXPECT_TRUE(ls.contains(QStringLiteral("Nur Rampe 3")));
    EXPECT_FALSE(ls.contains(QStringLiteral("Zahlbar")));
    EXPECT_TRUE(re.contains(QStringLiteral("Zahlbar sofort")));
    EXPECT_FALSE(re.contains(QStringLiteral("Rampe")));
}

TEST_F(DeliveryNotes, NoKindChosenWritesNothing)
{
    const build::Order o = build::order(*db);
    // Cancelling the kind pick makes NewNote return 0 and write no note.
    prompts.Cancel();
    EXPECT_EQ(notes().NewNote(o.nr, QDate(2026, 3, 11)), 0);
    EXPECT_EQ(count("select count(*) from t_lieferschein where auftragsnr=?", {o.nr}), 0);
}

TEST_F(DeliveryNotes, LsCommandNeedsRightAndOpenOrder)
{
    const build::Order o = build::order(*db, {.positions = {{.bestellmenge = 40}, {.bestellmenge = 60}}});
    const build::Order closed = build::order(*db);
    exec(*db, "update t_auftrag set abschluss=1 where nr=?", {closed.nr});
    const struct {
        const char* name;
        int order;
        bool right;
        bool made;
    } cases[] = {
        {"without right 001.010.", o.nr, false, false},
        {"closed order", closed.nr, true, false},
        // Completion is offered by OK of "Lieferschein/Rechnung", which follows.
        {"made", o.nr, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Rights are rebuilt for each case: 001.001. always, and 001.010. only when the case has
        // the right.
        rights = {QStringLiteral("001.001.")};
        if (c.right)
            rights << QStringLiteral("001.010.");
        auto& d = open();
        d.SetArchive(true);
        ASSERT_TRUE(at(c.order));
        if (c.made)
            prompts.Pick(QStringLiteral("Normallieferung"));
        // Without the right, or on a closed order, NewDeliveryNote returns 0 and ends with the
        // "kann nicht bearbeitet werden" error. When a note is made it has no positions yet, and
        // the kind pick is the only answer used.
        const int nr = d.NewDeliveryNote();
        if (!c.made) {
            EXPECT_EQ(nr, 0);
            EXPECT_EQ(prompts.texts(kv::PromptKind::Error).last(), QStringLiteral("Der Auftrag kann nicht bearbeitet werden!"));
            continue;
        }
        ASSERT_GT(nr, 0);
        EXPECT_EQ(count("select count(*) from t_liefer_pos where liefernr=?", {nr}), 0);
        EXPECT_EQ(prompts.pendingAnswers(), 0);
    }
}

TEST_F(DeliveryNotes, CompleteTakesOpenQuantitiesNotBelowZero)
{
    // 1: 2500 of 6000 delivered; 2: closed; 3: 7000 of 6000 delivered; 4: untouched.
    const build::Order o = build::order(*db, {.positions = {{}, {}, {}, {}}});
    build::deliveryNote(*db, {.auftragNr = o.nr, .positions = {{o.positionNrs[0], 2500}, {o.positionNrs[2], 7000}}});
    exec(*db, "update t_auftrags_pos set abschluss=1 where nr=?", {o.positionNrs[1]});
    const int note = build::deliveryNote(*db, {.auftragNr = o.nr, .positions = {{o.positionNrs[3], 100}}}).nr;

    // Complete adds two rows. Position 1 gets 6000 - 2500 = 3500, and position 3 gets 6000 - 7000
    // = -1000, which is raised to 0. Closed position 2 is skipped, and position 4 is already on
    // the note with 100.
    EXPECT_EQ(notes().Complete(note), 2);
    const struct {
        int position;
        QString menge;
    } expected[] = {{o.positionNrs[0], QStringLiteral("3500")}, {o.positionNrs[2], QStringLiteral("0")},
                    {o.positionNrs[3], QStringLiteral("100")}};
    for (const auto& e : expected) {
        SCOPED_TRACE(e.position);
        EXPECT_EQ(committed("select cast(liefermenge as integer) from t_liefer_pos where liefernr=? and auftrags_position=?",
                            {note, e.position}), e.menge);
    }
    EXPECT_EQ(count("select count(*) from t_liefer_pos where liefernr=? and auftrags_position=?", {note, o.positionNrs[1]}), 0);
    // The completed order positions are closed with the note's date, like a saved position.
    EXPECT_EQ(committed("select list(abschluss, '') from (select abschluss from t_auftrags_pos where auftragsnr=? order by nr)",
                        {o.nr}), QStringLiteral("1110"));
    // A second call finds nothing left to add and returns 0.
    EXPECT_EQ(notes().Complete(note), 0); // nothing twice
}

TEST_F(DeliveryNotes, WriteBackClosesByPosnrAndUpos)
{
    const struct {
        const char* name;
        QString upos1, upos2;
        QString closedAfter; // abschluss of the two order positions
    } cases[] = {
        {"with upos only that sub-position", QStringLiteral("IS01P"), QStringLiteral("IS02P"), QStringLiteral("10")},
        {"without upos every sub-position of the posnr", QString(), QStringLiteral("IS02P"), QStringLiteral("11")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const build::Order o = build::order(*db, {.positions = {{}, {}}});
        // Both order positions share posnr 1, and upos tells the two sub-positions apart.
        exec(*db, "update t_auftrags_pos set posnr=1, upos=? where nr=?", {c.upos1, o.positionNrs[0]});
        exec(*db, "update t_auftrags_pos set posnr=1, upos=? where nr=?", {c.upos2, o.positionNrs[1]});
        // The note is dated 2026-03-05 and already holds position 2. All order positions are then
        // reopened, so only the SavePosition below closes anything.
        const int note = build::deliveryNote(*db, {.auftragNr = o.nr, .versanddatum = QDate(2026, 3, 5),
                                                   .positions = {{o.positionNrs[1], 1}}}).nr;
        exec(*db, "update t_auftrags_pos set abschluss=0 where auftragsnr=?", {o.nr});
        // Saving 6000 on position 1 closes it. With a upos set only that position closes ("10");
        // with an empty upos every position of posnr 1 closes ("11"). abschluss_datum gets the
        // note's shipping date.
        EXPECT_GT(notes().SavePosition({.liefernr = note, .auftragsPosition = o.positionNrs[0], .liefermenge = 6000}), 0);
        EXPECT_EQ(committed("select list(abschluss, '') from (select abschluss from t_auftrags_pos where auftragsnr=? order by nr)",
                            {o.nr}), c.closedAfter);
        EXPECT_EQ(committed("select cast(abschluss_datum as date) from t_auftrags_pos where nr=?", {o.positionNrs[0]}),
                  committed("select cast('05.03.2026' as date) from rdb$database"));
    }
}

TEST_F(DeliveryNotes, ClosedOrderPositionIsRefused)
{
    const build::Order o = build::order(*db);
    const int note = build::deliveryNote(*db, {.auftragNr = o.nr, .positions = {{o.positionNrs[0], 1}}}).nr;
    exec(*db, "update t_auftrags_pos set abschluss=1 where nr=?", {o.positionNrs[0]});
    // A closed order position makes SavePosition return 0 with one error text, and the note keeps
    // only its one existing row.
    EXPECT_EQ(notes().SavePosition({.liefernr = note, .auftragsPosition = o.positionNrs[0], .liefermenge = 5}), 0);
    EXPECT_EQ(prompts.texts(kv::PromptKind::Error), QStringList{QStringLiteral("Position wurde bereits abgeschlossen!")});
    EXPECT_EQ(count("select count(*) from t_liefer_pos where liefernr=?", {note}), 1);
}

TEST_F(DeliveryNotes, PositionAndWriteBackAreOneTransaction)
{
    const build::Order o = build::order(*db);
    const int note = build::deliveryNote(*db, {.auftragNr = o.nr, .positions = {{o.positionNrs[0], 1}}}).nr;
    exec(*db, "update t_auftrags_pos set abschluss=0 where nr=?", {o.positionNrs[0]});
    exec(*db, "create exception e_gesperrt 'Auftragsposition gesperrt'");
    // The trigger raises on every update of t_auftrags_pos, so the write-back that follows the
    // position insert fails.
    exec(*db, "create trigger t_sperre for t_auftrags_pos before update as begin exception e_gesperrt; end");
    // The failed write-back undoes the position insert too: SavePosition returns 0 with one error
    // text, and only the row that was there before remains.
    EXPECT_EQ(notes().SavePosition({.liefernr = note, .auftragsPosition = o.positionNrs[0], .liefermenge = 5}), 0);
    EXPECT_EQ(prompts.texts(kv::PromptKind::Error).size(), 1);
    EXPECT_EQ(count("select count(*) from t_liefer_pos where liefernr=?", {note}), 1); // the new one is gone
}

TEST_F(DeliveryNotes, DeletingAClosedPositionAsksForTheOrderFlag)
{
    for (const bool yes : {true, false}) {
        SCOPED_TRACE(yes);
        const build::Order o = build::order(*db);
        const build::DeliveryNote n = build::deliveryNote(*db, {.auftragNr = o.nr, .positions = {{o.positionNrs[0], 1}}});
        // Both the delivery position and its order position are closed, so deleting asks whether
        // the order position should be reopened.
        exec(*db, "update t_liefer_pos set abschluss=1 where nr=?", {n.positionNrs[0]});
        exec(*db, "update t_auftrags_pos set abschluss=1 where nr=?", {o.positionNrs[0]});
        yes ? prompts.Yes() : prompts.No();
        // The delivery position is deleted either way. Yes resets the order position's abschluss
        // to 0, and No keeps it at 1.
        notes().DeletePosition(n.positionNrs[0]);
        EXPECT_EQ(count("select count(*) from t_liefer_pos where nr=?", {n.positionNrs[0]}), 0);
        EXPECT_EQ(count("select abschluss from t_auftrags_pos where nr=?", {o.positionNrs[0]}), yes ? 0 : 1);
    }
}

TEST_F(DeliveryNotes, NoteValueFromItsPositions)
{
    const build::Order o = build::order(*db, {.positions = {{.bestellmenge = 100, .preis = 12.5}, {.bestellmenge = 3, .preis = 999}}});
    exec(*db, "update t_auftrags_pos set rabatt=10, pr_faktor=1 where nr=?", {o.positionNrs[0]});
    exec(*db, "update t_auftrags_pos set rabatt=0, pr_faktor=1000 where nr=?", {o.positionNrs[1]});
    // Three notes: an open one with two positions, one exported with fibu 1, and one whose
    // positions are deleted. The last two start with a value of 555.
    const int open = build::deliveryNote(*db, {.auftragNr = o.nr, .positions = {{o.positionNrs[0], 7}, {o.positionNrs[1], 3}}}).nr;
    const int exported = build::deliveryNote(*db, {.auftragNr = o.nr, .positions = {{o.positionNrs[0], 1}}}).nr;
    const int empty = build::deliveryNote(*db, {.auftragNr = o.nr, .positions = {}}).nr;
    exec(*db, "delete from t_liefer_pos where liefernr=?", {empty});
    exec(*db, "update t_lieferschein set rechnungswert_eur=555, fibu=1 where nr=?", {exported});
    exec(*db, "update t_lieferschein set rechnungswert_eur=555 where nr=?", {empty});

    // The open note is recomputed from its positions, the exported note keeps 555, and the note
    // without positions is set to 0.
    notes().UpdateNoteValues(o.nr);
    // 7 * 12.5 * 0.9 = 78.75; 3 * 999 / 1000 = 3.00 (2.997 rounded)
    EXPECT_EQ(committed("select rechnungswert_eur from t_lieferschein where nr=?", {open}), QStringLiteral("81.75"));
    EXPECT_EQ(committed("select rechnungswert_eur from t_lieferschein where nr=?", {exported}), QStringLiteral("555"));
    EXPECT_EQ(committed("select rechnungswert_eur from t_lieferschein where nr=?", {empty}), QStringLiteral("0"));
}

TEST_F(DeliveryNotes, VatSwitchByShippingDate)
{
    struct Case {
        QDate date;
        int key;
        bool answer;
        int keyAfter; // 0: no question
    };
    // reduced marks the dates that demand key 16 (31.12.2006 and 15.08.2020); the others demand
    // 19. A question is asked only for 19 on a reduced date or 16 on another date, and key 7 never
    // asks. keyAfter is the swapped key on Yes, the old key on No, and 0 when nothing is asked.
    const QDate d2006(2006, 12, 31), d2007(2007, 1, 1), aug2020(2020, 8, 15), jun2020(2020, 6, 30), d2021(2021, 1, 1);
    QList<Case> cases;
    for (const QDate& d : {d2006, d2007, aug2020, jun2020, d2021}) {
        const bool reduced = d == d2006 || d == aug2020;
        for (const int key : {19, 16, 7})
            for (const bool answer : {true, false}) {
                const bool asks = (reduced && key == 19) || (!reduced && key == 16);
                cases << Case{d, key, answer, asks ? (answer ? (key == 19 ? 16 : 19) : key) : 0};
            }
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 key %2 %3").arg(c.date.toString(Qt::ISODate)).arg(c.key).arg(c.answer).toStdString());
        const build::Order o = build::order(*db);
        // The order starts with key and value both equal to the case key and the name "alt", so a
        // switch shows in all three fields.
        exec(*db, "update t_auftrag set mwst_nr=?, mwst_name='alt', mwst_wert=? where nr=?", {c.key, c.key, o.nr});
        const int open = build::deliveryNote(*db, {.auftragNr = o.nr}).nr;
        const int invoiced = build::deliveryNote(*db, {.auftragNr = o.nr}).nr;
        const int exported = build::deliveryNote(*db, {.auftragNr = o.nr}).nr;
        // All three notes start with the old VAT value, and then one gets an invoice number and
        // one is exported.
        exec(*db, "update t_lieferschein set mwst_wert=? where auftragsnr=?", {c.key, o.nr});
        exec(*db, "update t_lieferschein set rechnungsnr=4711 where nr=?", {invoiced});
        exec(*db, "update t_lieferschein set fibu=1 where nr=?", {exported});
        const qsizetype before = prompts.texts().size();
        if (c.keyAfter != 0)
            c.answer ? prompts.Yes() : prompts.No();

        // For example, 15.08.2020 with key 19 answered Yes switches to 16 and returns true.
        // Answered No, it keeps 19 and returns false.
        const bool switched = notes().SwitchVat(o.nr, c.date);

        const int expectedKey = c.keyAfter == 0 ? c.key : c.keyAfter;
        EXPECT_EQ(switched, expectedKey != c.key);
        // Exactly one new text is shown when asked, and none otherwise.
        EXPECT_EQ(prompts.texts().size() - before, c.keyAfter != 0 ? 1 : 0);
        if (c.keyAfter != 0) {
            EXPECT_EQ(prompts.texts().last(),
                      QStringLiteral("Das Versanddatum im Jahr %1 verlangt den Umsatzsteuerschlüssel \"%2\". \r\n\r\n"
                                     "Auftragsdaten jetzt anpassen?").arg(c.date.year()).arg(c.key == 19 ? 16 : 19));
        }
        EXPECT_EQ(count("select mwst_nr from t_auftrag where nr=?", {o.nr}), expectedKey);
        // On a switch, the order's name comes from the t_steuer row of the new key. The open note
        // takes the new value, while the invoiced and exported notes keep the old one.
        EXPECT_EQ(committed("select mwst_name from t_auftrag where nr=?", {o.nr}),
                  expectedKey == c.key ? QStringLiteral("alt") : QStringLiteral("MwSt %1%").arg(expectedKey));
        EXPECT_EQ(count("select cast(mwst_wert as integer) from t_auftrag where nr=?", {o.nr}), expectedKey);
        EXPECT_EQ(count("select cast(mwst_wert as integer) from t_lieferschein where nr=?", {open}), expectedKey);
        EXPECT_EQ(count("select cast(mwst_wert as integer) from t_lieferschein where nr=?", {invoiced}), c.key);
        EXPECT_EQ(count("select cast(mwst_wert as integer) from t_lieferschein where nr=?", {exported}), c.key);
    }
}

} // namespace
} // namespace kvtest

namespace kvtest {
namespace {

TEST_F(DeliveryNotes, SavingTheOrderRefreshesItsOpenNotes)
{
    const build::Order o = build::order(*db, {.positions = {{.bestellmenge = 10, .preis = 4}}});
    exec(*db, "update t_auftrags_pos set rabatt=0, pr_faktor=1 where auftragsnr=?", {o.nr});
    const int note = build::deliveryNote(*db, {.auftragNr = o.nr, .positions = {{o.positionNrs[0], 10}}}).nr;
    const int exported = build::deliveryNote(*db, {.auftragNr = o.nr, .positions = {{o.positionNrs[0], 10}}}).nr;
    // Both notes start with a value of 1, and then one is marked exported.
    exec(*db, "update t_lieferschein set rechnungswert_eur=1 where auftragsnr=?", {o.nr});
    exec(*db, "update t_lieferschein set fibu=1 where nr=?", {exported});
    open();
    ASSERT_TRUE(at(o.nr));
    orders().edit();
    orders().setValue("ZEIT", QStringLiteral("12:00"));
    // Posting a change to ZEIT recomputes the open note from its position, 10 * 4 with no discount
    // = 40. The exported note keeps 1.
    orders().post();
    EXPECT_EQ(committed("select rechnungswert_eur from t_lieferschein where nr=?", {note}), QStringLiteral("40"));
    EXPECT_EQ(committed("select rechnungswert_eur from t_lieferschein where nr=?", {exported}), QStringLiteral("1"));
}

} // namespace
} // namespace kvtest
