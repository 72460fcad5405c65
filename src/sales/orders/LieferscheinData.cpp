/*
 * Holds the delivery-note logic of an order: SQL texts for the note and position grids, permission
 * rules built from a NoteState, and the writes behind them. The writes cover creating a note,
 * completing it from open order positions, saving or deleting a position, refreshing invoice
 * values and switching the VAT key. Each write works through FirstRow, Cursor and Statement on one
 * Firebird transaction. A delivery position's closed flag is always mirrored onto its order
 * position together with the note's shipping or service date. Members that take a transaction
 * leave committing to their caller; the others open, commit and, in some cases, roll back their
 * own.
 */
#include "sales/orders/LieferscheinData.h"

#include "sales/common/Rules.h"
#include "base/Prompts.h"
#include "core/helpers/Alerts.h"
#include "data/services/Sections.h"
#include "platform/firebird/Connection.h"
#include "platform/firebird/FbError.h"
#include "platform/firebird/Generator.h"
#include "platform/firebird/Statement.h"
#include "platform/firebird/Transaction.h"

#include <QDateTime>

#include <optional>

namespace kv::sales::orders {

// Opens a cursor with the bound parameters and copies only the first row's columns, in select
// order. Further rows are ignored, and callers index the result by column position.
QVariantList FirstRow(kv::fb::Transaction& tx, const QString& sql, const QVariantList& params)
{
    kv::fb::Cursor c(tx, sql, params);
    QVariantList row;
    if (c.next())
        for (int i = 0; i < c.columnCount(); ++i)
            row << c.value(i);
    return row;
}

namespace {

// The date a delivery closes its order positions with: shipping date, else service date.
QVariant NoteDate(kv::fb::Transaction& tx, int liefernr)
{
    const QVariantList d = FirstRow(tx, QStringLiteral("select coalesce(versanddatum, leistungsdatum) from t_lieferschein where nr=?"),
                                 {liefernr});
    // A found date becomes midnight of that day. A missing note, or one with both dates null,
    // yields a null variant, so abschluss_datum is then written as null.
    return d.isEmpty() || d[0].isNull() ? QVariant() : QVariant(QDateTime(d[0].toDate(), QTime(0, 0)));
}

} // namespace

// Each subselect aggregates the note's own positions. sumbrutto adds netto and tara per position,
// counting null as 0. VAT and gross are computed from the note's mwst_wert, so a changed order
// rate only shows on notes that SwitchVat also updated.
QString LieferscheinData::NotesSelect()
{
    return QStringLiteral(
        "select s.*, l.versanddatum as l_versanddatum, l.spedition, l.ladungsart, l.entfernung, l.versandart_name,"
        " (select sum(lp.wert_eur) from t_liefer_pos lp where lp.liefernr=s.nr) as gesamtpreis,"
        " (select sum(lp.netto) from t_liefer_pos lp where lp.liefernr=s.nr) as sumnetto,"
        " (select sum(lp.tara) from t_liefer_pos lp where lp.liefernr=s.nr) as sumtara,"
        " (select sum(coalesce(lp.netto,0)+coalesce(lp.tara,0)) from t_liefer_pos lp where lp.liefernr=s.nr) as sumbrutto,"
        " (select sum(lp.volumen) from t_liefer_pos lp where lp.liefernr=s.nr) as sumvol,"
        " s.rechnungswert_eur as rechnungssumme,"
        " f_RoundPropper(s.rechnungswert_eur*s.mwst_wert/100) as mwst_summe,"
        " coalesce(s.rechnungswert_eur,0)+f_RoundPropper(s.rechnungswert_eur*s.mwst_wert/100) as rechnungsbrutto,"
        " a.mwst_name, a.wrg as auftrag_wrg"
        " from t_lieferschein s"
        " left outer join t_ladeliste l on l.nr=s.ladenr"
        " left outer join t_auftrag a on a.nr=s.auftragsnr");
}

QString LieferscheinData::NotesSql()
{
    // Placeholders bind in this order: t_auftrag.nr, then the order's auftragsnr, which notes
    // store as auftrags_klar_nr.
    return NotesSelect() + QStringLiteral(" where s.auftragsnr=? and s.auftrags_klar_nr=? order by s.lieferscheinnr");
}

QString LieferscheinData::PositionsSelect()
{
    // agesamtpreis prices the ordered quantity and gesamtpreis the delivered one, each as price
    // less rabatt percent, divided by pr_faktor. Example: 10 delivered at 5.00 with rabatt 10 and
    // pr_faktor 1 gives 10*5*90/100/1 = 45.00.
    return QStringLiteral(
        "select lp.*, ap.mengentext, ap.artikeltext, ap.auf_zus_text, ap.preis as apreis, ap.rabatt as arabatt,"
        " ap.pr_einh_text, ap.bestellmenge,"
        " cast(f_RoundPropper(ap.bestellmenge*ap.preis*(100-ap.rabatt)/100/ap.pr_faktor) as numeric(12,2)) as agesamtpreis,"
        " cast(f_RoundPropper(lp.liefermenge*ap.preis*(100-ap.rabatt)/100/ap.pr_faktor) as numeric(12,2)) as gesamtpreis,"
        " m.name as lademittel_name, m.edi_abmessung as lm_edi_abm"
        " from t_liefer_pos lp"
        " left outer join t_auftrags_pos ap on ap.nr=lp.auftrags_position"
        " left outer join t_lademittel m on m.kurz=lp.lademittel");
}

QString LieferscheinData::PositionsSql()
{
    return PositionsSelect() + QStringLiteral(" where lp.liefernr=? and lp.auftragsnr=? order by lp.posnr, lp.upos");
}

QStringList LieferscheinData::Plant2HiddenColumns()
{
    // These names match the aliases mwst_summe and rechnungsbrutto from NotesSelect and the wrg
    // column that s.* brings in.
    return {QStringLiteral("MWST_SUMME"), QStringLiteral("RECHNUNGSBRUTTO"), QStringLiteral("WRG")};
}

bool LieferscheinData::CanModifyNote(Change change, const NoteState& s)
{
    // Admin mode overrides everything. Otherwise the right and an open order come first, and then
    // the kind of change decides. Example: a note that has an invoice number but is not exported
    // may be edited but not deleted.
    if (s.adminMode)
        return true;
    if (!s.right010 || s.orderClosed)
        return false;
    switch (change) {
    case Change::Insert:
        return true;
    case Change::Edit:
        return !s.fibu;
    case Change::Delete:
        return !s.fibu && !s.hasInvoiceNr && !s.hasPositions;
    }
    // Reached only for a Change value outside the three cases.
    return false;
}

bool LieferscheinData::CanModifyPosition(Change change, const NoteState& s)
{
    // Insert is settled first, so the checks below only decide Edit and Delete. A closed delivery
    // position may still be edited but not deleted.
    if (change == Change::Insert && !s.adminMode)
        return false; // positions come from the note's completion or the order position choice
    if (s.adminMode)
        return true;
    if (!s.right010 || s.orderClosed || s.fibu)
        return false;
    return change != Change::Delete || !s.positionClosed;
}

bool LieferscheinData::BeforeEditNote(const NoteState& s)
{
    // Checked in this order: an exported note is refused with an error before the invoiced
    // question can come up. An invoiced note needs an explicit Yes, and every other note passes
    // without a prompt.
    if (s.fibu) {
        AlertForm()->Error(S("Dieser Lieferschein wurde bereits abgerechnet und kann nicht mehr bearbeitet werden!"));
        return false;
    }
    if (s.hasInvoiceNr)
        return Prompts().Box(PromptKind::Warning, S("Achtung!! Das ist eine bereits fakturierte Rechnung!"),
                             S("Dieser Lieferschein wurde bereits fakturiert! Jede Änderung wird zu Abweichungen führen. "
                               "\r\n\r\nVergleichen Sie daher die Daten und tauschen Sie bei JEDER Veränderung umgehend "
                               "ALLE Exemplare aus.\r\n\r\nSind Sie sicher, dass Sie diese Rechnung bearbeiten wollen?"),
                             PromptButtons::YesNo, nullptr)
               == PromptAnswer::Yes;
    return true;
}

QStringList LieferscheinData::NoteKinds(int notesSoFar)
{
    QStringList kinds{S("Normallieferung"), S("1. Teillieferung")};
    // The condition is true once at least one note exists. Example: with 2 notes so far the list
    // reads Normallieferung, 1. Teillieferung, 3. Teillieferung, Restlieferung; with none, the
    // numbered entry is left out.
    if (notesSoFar + 1 > 1)
        kinds << S("%1. Teillieferung").arg(notesSoFar + 1);
    kinds << S("Restlieferung");
    return kinds;
}

LieferscheinData::LieferscheinData(kv::fb::Connection& db) : m_db(db) {}

int LieferscheinData::NewNote(int orderNr, const QDate& versanddatum, int ladenr)
{
    kv::fb::Transaction tx(m_db);
    // Reads the order together with its current number of notes, which drives the numbered kind
    // offered to the user.
    const QVariantList o = FirstRow(tx, QStringLiteral(
        "select a.auftragsnr, a.kdnr, a.edi, a.vertreter1, a.wrg, a.vermerke, a.auftragsart, t.name,"
        " (select count(*) from t_lieferschein l where l.auftragsnr=a.nr)"
        " from t_auftrag a left outer join t_auftragsart t on t.nr=a.auftragsart where a.nr=?"), {orderNr});
    if (o.isEmpty())
        return 0;
    // Orders with auftragsart 7 get no note; the message names the kind from t_auftragsart.
    // Nothing has been written at this point.
    if (o[6].toInt() == 7) {
        AlertForm()->Error(S("Für die Auftragsart ") + o[7].toString() + S(" wird kein Lieferschein benötigt!"));
        return 0;
    }
    const QStringList kinds = NoteKinds(o[8].toInt());
    const std::optional<int> kind = Prompts().Choose(S("Bestimmen Sie die Lieferschein-Art!"), kinds, nullptr);
    // A cancelled choice or an index out of range returns 0 before a number is drawn.
    if (!kind || *kind < 0 || *kind >= kinds.size())
        return 0;
    const QString notes = o[5].toString();
    // The generator is read inside this transaction. Both lieferscheinnr and auftrags_klar_nr take
    // the order's auftragsnr (o[0]).
    const int nr = int(kv::fb::genId(tx, NotesGenerator()));
    kv::fb::Statement ins(tx, QStringLiteral(
        "insert into t_lieferschein (nr, lieferscheinnr, auftragsnr, auftrags_klar_nr, kdnr, edi, vertreter1, wrg,"
        " vermerke, rechnvermerke, versanddatum, ladenr, fibu, rechnung, lieferschein, ls_faktura, r_faktura)"
        " values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 0, 0, 0, 0)"));
    // The chosen kind text heads the delivery remark, followed by the LS sections of the order's
    // vermerke; the RE sections become the invoice remark. A null edi is stored as 0, and a ladenr
    // of 0 or less is stored as null.
    Run(ins, {nr, o[0], orderNr, o[0], o[1], o[2].isNull() ? QVariant(0) : o[2], o[3], o[4],
              kinds[*kind] + QStringLiteral("\r\n") + FilterSections(notes, QStringLiteral("LS")),
              FilterSections(notes, QStringLiteral("RE")), versanddatum, ladenr > 0 ? QVariant(ladenr) : QVariant()});
    tx.commit();
    return nr;
}

int LieferscheinData::Complete(int noteNr)
{
    kv::fb::Transaction tx(m_db);
    // An FbError from the inner call is not caught here and reaches the caller without a commit.
    const int written = Complete(tx, noteNr);
    tx.commit();
    return written;
}

// Collects the order's open positions that are not yet on this note. For each one it inserts a
// closed delivery line with the remaining quantity and closes the order position with the note
// date. Since the order positions end up closed, a second call finds nothing open. A missing note
// returns 0.
int LieferscheinData::Complete(kv::fb::Transaction& tx, int noteNr)
{
    const QVariantList note = FirstRow(tx, QStringLiteral("select auftragsnr, kdnr, vertreter1, edi from t_lieferschein where nr=?"), {noteNr});
    if (note.isEmpty())
        return 0;
    struct Open {
        int nr, posnr;
        QVariant upos, sonprNr, artikelnr;
        double menge;
    };
    QList<Open> open;
    {
        // The cursor lives only in this block, so its result is fully read and closed before the
        // inserts and updates run on the same transaction.
        kv::fb::Cursor c(tx, QStringLiteral(
            "select ap.nr, ap.posnr, ap.upos, ap.sonpr_nr, ap.artikelnr,"
            " coalesce(ap.bestellmenge,0) - coalesce((select sum(lp.liefermenge) from t_liefer_pos lp where lp.auftrags_position=ap.nr),0)"
            " from t_auftrags_pos ap where ap.auftragsnr=? and coalesce(ap.abschluss,0)=0"
            " and not exists(select * from t_liefer_pos lp where lp.liefernr=? and lp.auftrags_position=ap.nr)"
            " order by ap.posnr, ap.upos"), {note[0], noteNr});
        while (c.next())
            open << Open{int(c.asInt64(0)), int(c.asInt64(1)), c.value(2), c.value(3), c.value(4), c.asDouble(5)};
    }
    kv::fb::Statement ins(tx, QStringLiteral(
        "insert into t_liefer_pos (nr, liefernr, auftragsnr, auftrags_position, posnr, upos, sonpr_nr, artikelnr,"
        " liefermenge, kdnr, vertreter1, edi, abschluss, berechnet, gedruckt, gewicht_manuell, lm_auffuellen)"
        " values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, 0, 0, 0, 0)"));
    // Completed positions are closed like a saved one; the order position follows them.
    kv::fb::Statement close(tx, QStringLiteral("update t_auftrags_pos set abschluss=1, abschluss_datum=? where nr=?"));
    // Read once and used for every order position closed in the loop.
    const QVariant datum = NoteDate(tx, noteNr);
    for (const Open& p : open) {
        // Parameters are cleared before each reuse of the prepared statements.
        ins.clearParams();
        Run(ins, {int(kv::fb::genId(tx, PositionsGenerator())), noteNr, note[0], p.nr, p.posnr, p.upos, p.sonprNr,
                  p.artikelnr, std::max(0.0, p.menge), note[1], note[2], note[3].isNull() ? QVariant(0) : note[3]});
        close.clearParams();
        Run(close, {datum, p.nr});
    }
    // Every collected position was inserted, so this is also the number of rows written.
    return int(open.size());
}

void LieferscheinData::WriteBack(kv::fb::Transaction& tx, int liefernr, int auftragsPosition, int abschluss)
{
    // An unknown order position writes nothing.
    const QVariantList ap = FirstRow(tx, QStringLiteral("select auftragsnr, posnr, upos from t_auftrags_pos where nr=?"),
                                  {auftragsPosition});
    if (ap.isEmpty())
        return;
    const QVariant datum = NoteDate(tx, liefernr);
    // Without upos every sub-position of the posnr is closed with it.
    if (ap[2].toString().isEmpty()) {
        kv::fb::Statement wb(tx, QStringLiteral(
            "update t_auftrags_pos set abschluss=?, abschluss_datum=? where (auftragsnr=?) and (posnr=?)"));
        // The posnr-wide update also reaches rows of that order with the same posnr and any upos.
        Run(wb, {abschluss, datum, ap[0], ap[1]});
    } else {
        kv::fb::Statement wb(tx, QStringLiteral(
            "update t_auftrags_pos set abschluss=?, abschluss_datum=? where (auftragsnr=?) and (posnr=?) and (upos=?)"));
        Run(wb, {abschluss, datum, ap[0], ap[1], ap[2]});
    }
}

// A new row (nr 0) takes posnr, upos, sonpr_nr and artikelnr from its order position, and is
// refused with an error if that position is already closed. An existing row only gets a new
// quantity and flag. In both cases WriteBack runs in the same transaction. A database error rolls
// back, shows the message and returns 0; otherwise the delivery position nr is returned.
int LieferscheinData::SavePosition(const DeliveryLine& line)
{
    kv::fb::Transaction tx(m_db);
    try {
        const QVariantList ap = FirstRow(tx, QStringLiteral(
            "select auftragsnr, posnr, upos, sonpr_nr, artikelnr, coalesce(abschluss,0) from t_auftrags_pos where nr=?"),
            {line.auftragsPosition});
        const QVariantList note = FirstRow(tx, QStringLiteral("select auftragsnr from t_lieferschein where nr=?"), {line.liefernr});
        // An unknown order position or note returns 0 before anything is written.
        if (ap.isEmpty() || note.isEmpty())
            return 0;
        int nr = line.nr;
        if (nr == 0) {
            if (ap[5].toInt() == 1) {
                AlertForm()->Error(S("Position wurde bereits abgeschlossen!"));
                return 0;
            }
            nr = int(kv::fb::genId(tx, PositionsGenerator()));
            kv::fb::Statement ins(tx, QStringLiteral(
                "insert into t_liefer_pos (nr, liefernr, auftragsnr, auftrags_position, posnr, upos, sonpr_nr, artikelnr,"
                " liefermenge, abschluss, berechnet, gedruckt, edi, gewicht_manuell, lm_auffuellen)"
                " values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 0, 0, 0, 0)"));
            Run(ins, {nr, line.liefernr, note[0], line.auftragsPosition, ap[1], ap[2], ap[3], ap[4], line.liefermenge,
                      line.abschluss});
        } else {
            kv::fb::Statement upd(tx, QStringLiteral("update t_liefer_pos set liefermenge=?, abschluss=? where nr=?"));
            Run(upd, {line.liefermenge, line.abschluss, nr});
        }
        WriteBack(tx, line.liefernr, line.auftragsPosition, line.abschluss);
        // The commit covers the position and its write-back together, so neither is stored without
        // the other.
        tx.commit();
        return nr;
    } catch (const kv::fb::FbError& e) {
        tx.rollback();
        AlertForm()->Error(e.message());
        return 0;
    }
}

void LieferscheinData::DeletePosition(int nr)
{
    kv::fb::Transaction tx(m_db);
    const QVariantList lp = FirstRow(tx, QStringLiteral("select auftrags_position, coalesce(abschluss,0) from t_liefer_pos where nr=?"), {nr});
    if (lp.isEmpty())
        return;
    // Only a closed position asks the question. Answering No keeps the order position closed but
    // still deletes the line. The flag reset and the delete commit together.
    if (lp[1].toInt() == 1 && AlertForm()->Confirm(S("Soll das Abschlusskennzeichen bei der Auftragsposition entfernt werden?"))) {
        kv::fb::Statement clear(tx, QStringLiteral("update t_auftrags_pos set abschluss=0, abschluss_datum=null where nr=?"));
        Run(clear, {lp[0]});
    }
    kv::fb::Statement del(tx, QStringLiteral("delete from t_liefer_pos where nr=?"));
    Run(del, {nr});
    tx.commit();
}

// Reads all matching note numbers first and then calls UPDATE_RECHNUNGSWERT once per note with the
// order's auftragsnr. Notes whose fibu is set are skipped, and an order without notes commits an
// empty transaction.
void LieferscheinData::UpdateNoteValues(int orderNr)
{
    kv::fb::Transaction tx(m_db);
    QList<QVariantList> calls;
    {
        kv::fb::Cursor c(tx, QStringLiteral(
            "select l.nr, a.auftragsnr from t_lieferschein l join t_auftrag a on a.nr=l.auftragsnr"
            " where l.auftragsnr=? and coalesce(l.fibu,0)=0"), {orderNr});
        while (c.next())
            calls << QVariantList{c.value(0), c.value(1)};
    }
    kv::fb::Statement call(tx, QStringLiteral("execute procedure UPDATE_RECHNUNGSWERT(?, ?)"));
    for (const QVariantList& params : calls) {
        call.clearParams();
        Run(call, params);
    }
    tx.commit();
}

int LieferscheinData::VatKeyFor(const QDate& d, int currentKey)
{
    // Example: a shipping date in month 8 of 2020 with key 19 returns 16; one in 2021 with key 16
    // returns 19. A key other than 16 or 19 returns 0 for any date, as does a key already matching
    // its period.
    const bool reduced = d.year() < 2007 || (d.year() == 2020 && d.month() >= 7);
    if (reduced && currentKey == 19)
        return 16;
    if (!reduced && currentKey == 16)
        return 19;
    return 0;
}

bool LieferscheinData::SwitchVat(int orderNr, const QDate& versanddatum)
{
    kv::fb::Transaction tx(m_db);
    try {
        // A false inner result (nothing to switch, user declined, key missing in t_steuer) returns
        // without a commit.
        if (!SwitchVat(tx, orderNr, versanddatum))
            return false;
        tx.commit();
    } catch (const kv::fb::FbError& e) {
        tx.rollback();
        AlertForm()->Error(e.message());
        return false;
    }
    return true;
}

bool LieferscheinData::SwitchVat(kv::fb::Transaction& tx, int orderNr, const QDate& versanddatum)
{
    const QVariantList o = FirstRow(tx, QStringLiteral("select mwst_nr from t_auftrag where nr=?"), {orderNr});
    // Returns false without a prompt for an unknown order or an invalid shipping date.
    if (o.isEmpty() || !versanddatum.isValid())
        return false;
    const int key = VatKeyFor(versanddatum, o[0].toInt());
    if (key == 0)
        return false;
    if (!AlertForm()->Confirm(S("Das Versanddatum im Jahr %1 verlangt den Umsatzsteuerschlüssel \"%2\". \r\n\r\n"
                                "Auftragsdaten jetzt anpassen?").arg(versanddatum.year()).arg(key)))
        return false;
    // The target key is looked up as t_steuer.nr, so the name and rate written below come from
    // that table. A missing row stops the switch before any update.
    const QVariantList st = FirstRow(tx, QStringLiteral("select first 1 st.nr, st.name, st.wert from t_steuer st where nr=?"), {key});
    if (st.isEmpty())
        return false;
    kv::fb::Statement order(tx, QStringLiteral("update t_auftrag set mwst_nr=?, mwst_name=?, mwst_wert=? where nr=?"));
    Run(order, {st[0], st[1], st[2], orderNr});
    // Invoiced or exported notes keep the rate their printed invoice shows.
    kv::fb::Statement notes(tx, QStringLiteral(
        "update t_lieferschein set mwst_wert=? where auftragsnr=? and coalesce(rechnungsnr,0)=0 and coalesce(fibu,0)=0"));
    // Only notes with neither an invoice number nor the fibu flag take the new rate.
    Run(notes, {st[2], orderNr});
    return true;
}

} // namespace kv::sales::orders
