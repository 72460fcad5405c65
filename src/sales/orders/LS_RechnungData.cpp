/*
 * Loads one delivery note with its order's closed flag, decides which fields the dialog may
 * change, and carries out OK and Cancel against the Firebird database. Load comes first: CanOk,
 * InvoicingChangeable and Ok read the values and the flag it stores. Ok forces every field the
 * user may not change back to its loaded value. In one transaction it then refuses invoicing for
 * some order types, switches the VAT key, saves the note, optionally completes a new one, and
 * archives the order when confirmed. Any FbError rolls everything back. Cancel drops only a note
 * made by "&LS" that still has no delivery positions.
 */
#include "sales/orders/LS_RechnungData.h"

#include "sales/common/Rules.h"
#include "sales/orders/LieferscheinData.h"
#include "core/helpers/Alerts.h"
#include "platform/firebird/Connection.h"
#include "platform/firebird/FbError.h"
#include "platform/firebird/Statement.h"
#include "platform/firebird/Transaction.h"

#include <QDateTime>

namespace kv::sales::orders {

namespace {

// An invalid date binds as SQL null.
QVariant DateOrNull(const QDate& d)
{
    return d.isValid() ? QVariant(d) : QVariant();
}

// True when the query yields at least one row.
bool Exists(kv::fb::Transaction& tx, const QString& sql, const QVariantList& params)
{
    kv::fb::Cursor c(tx, sql, params);
    return c.next();
}

} // namespace

TLS_RechnungData::TLS_RechnungData(kv::fb::Connection& db, OrderUser user, int noteNr, bool isNew)
    : m_db(db), m_user(std::move(user)), m_noteNr(noteNr), m_isNew(isNew)
{
}

bool TLS_RechnungData::Load()
{
    kv::fb::Transaction tx(m_db);
    kv::fb::Cursor c(tx, QStringLiteral(
        "select s.nr, s.lieferscheinnr, s.auftragsnr, s.kdnr, s.versanddatum, s.leistungsdatum, s.rechnungsdatum,"
        " coalesce(s.rechnungsnr,0), coalesce(s.lieferschein,0), coalesce(s.ls_faktura,0), coalesce(s.r_faktura,0),"
        " coalesce(s.rechnung,0), coalesce(s.fibu,0), s.vermerke, s.rechnvermerke, coalesce(a.abschluss,0)"
        " from t_lieferschein s left outer join t_auftrag a on a.nr=s.auftragsnr where s.nr=?"), {m_noteNr});
    // Null flags and a null invoice number read as 0 through coalesce; a flag counts as set only
    // when it is exactly 1. The left join keeps a note whose order row is missing, and that order
    // is then treated as open.
    if (!c.next())
        return false;
    NoteValues& v = m_loaded;
    v.nr = int(c.asInt64(0));
    v.lieferscheinnr = c.value(1).toInt();
    v.orderNr = c.value(2).toInt();
    v.kdnr = c.value(3).toInt();
    v.versanddatum = c.value(4).toDate();
    v.leistungsdatum = c.value(5).toDate();
    v.rechnungsdatum = c.value(6).toDate();
    v.rechnungsnr = c.value(7).toInt();
    v.lieferschein = c.value(8).toInt() == 1;
    v.lsFaktura = c.value(9).toInt() == 1;
    v.rFaktura = c.value(10).toInt() == 1;
    v.rechnung = c.value(11).toInt() == 1;
    v.fibu = c.value(12).toInt() == 1;
    v.vermerke = c.value(13).toString();
    v.rechnvermerke = c.value(14).toString();
    m_orderClosed = c.value(15).toInt() == 1;
    return true;
}

bool TLS_RechnungData::CanOk() const
{
    // An empty hasRight callback counts as no right, so only admin mode passes; a closed order
    // blocks every non-admin.
    return m_user.adminMode || (m_user.hasRight && m_user.hasRight(QStringLiteral("001.010.")) && !m_orderClosed);
}

bool TLS_RechnungData::AdminFieldsEditable() const
{
    return m_user.adminMode;
}

bool TLS_RechnungData::InvoicingChangeable(const NoteValues& v) const
{
    // Example: a note released for invoicing with kdnr 99 can never change "fakturieren"; neither
    // can one already handed to accounting.
    return !v.fibu && v.lsFaktura && !m_user.plant2 && v.kdnr >= 100;
}

LsRechnungResult TLS_RechnungData::Ok(NoteValues v)
{
    LsRechnungResult r;
    if (!CanOk()) {
        AlertForm()->Error(S("Der Auftrag kann nicht bearbeitet werden!"));
        return r;
    }
    // The dialog's disabled fields are not the only guard.
    v.nr = m_loaded.nr;
    v.orderNr = m_loaded.orderNr;
    v.kdnr = m_loaded.kdnr;
    if (!AdminFieldsEditable()) {
        v.rechnungsnr = m_loaded.rechnungsnr;
        v.rechnungsdatum = m_loaded.rechnungsdatum;
        v.rechnung = m_loaded.rechnung;
        v.fibu = m_loaded.fibu;
    }
    // When invoicing is not changeable for the resulting values, the loaded "fakturieren" is kept.
    if (!InvoicingChangeable(v))
        v.rFaktura = m_loaded.rFaktura;

    kv::fb::Transaction tx(m_db);
    try {
        int art = 0;
        QString artName;
        {
            kv::fb::Cursor c(tx, QStringLiteral(
                "select a.auftragsart, t.name from t_auftrag a left outer join t_auftragsart t on t.nr=a.auftragsart"
                " where a.nr=?"), {v.orderNr});
            // Without an order row, art stays 0 and the name stays empty, so step 1 never applies.
            if (c.next()) {
                art = c.value(0).toInt();
                artName = c.value(1).toString();
            }
        }
        // 1. Order types without invoicing.
        if (v.rFaktura && (art == 4 || art == 6 || art == 7 || art == 8)) {
            // "fakturieren" is cleared whatever the answer; Yes only sets archivedNow.
            v.rFaktura = false;
            r.archivedNow = AlertForm()->Confirm(S("Die Auftragsart ") + artName + S(" erlaubt kein Berechnen! Auftrag jetzt archivieren?"));
        }
        // 2. The VAT key the shipping date asks for.
        r.vatSwitched = LieferscheinData::SwitchVat(tx, v.orderNr, v.versanddatum);
        // 3. The note, and a new one completed.
        kv::fb::Statement save(tx, QStringLiteral(
            "update t_lieferschein set versanddatum=?, leistungsdatum=?, lieferschein=?, ls_faktura=?, r_faktura=?,"
            " rechnung=?, fibu=?, rechnungsnr=?, rechnungsdatum=?, vermerke=?, rechnvermerke=? where nr=?"));
        // Flags are written as 0/1; an invoice number of 0 and invalid dates are written as null.
        Run(save, {DateOrNull(v.versanddatum), DateOrNull(v.leistungsdatum), int(v.lieferschein), int(v.lsFaktura),
                   int(v.rFaktura), int(v.rechnung), int(v.fibu), v.rechnungsnr > 0 ? QVariant(v.rechnungsnr) : QVariant(),
                   DateOrNull(v.rechnungsdatum), v.vermerke, v.rechnvermerke, v.nr});
        // Completion is offered only for a new note, and it runs in the same transaction, so a
        // later failure undoes it too.
        if (m_isNew && AlertForm()->Confirm(S("Lieferschein komplettieren?")))
            r.completed = LieferscheinData::Complete(tx, v.nr);
        // 4. Everything delivered and billed: archive after the accounting hand-over. A null
        // flag counts as open.
        if (v.rFaktura && !m_user.plant2
            && !Exists(tx, QStringLiteral("select nr from t_auftrags_pos where auftragsnr=? and coalesce(abschluss,0)<>1"), {v.orderNr})
            && !Exists(tx, QStringLiteral("select nr from t_lieferschein where auftragsnr=? and coalesce(r_faktura,0)<>1"), {v.orderNr}))
            r.archiveAfter = AlertForm()->Confirm(S("Auftrag nach FiBu-Übergabe archivieren?"));
        // 5. Only what was answered Yes is set; nothing here reopens an order.
        if (r.archivedNow) {
            // The condition leaves an order that is already closed, and its date, untouched.
            kv::fb::Statement close(tx, QStringLiteral(
                "update t_auftrag set abschluss=1, abschluss_datum=? where nr=? and coalesce(abschluss,0)=0"));
            // The archive date is the rules' `today` at midnight.
            Run(close, {QDateTime(today, QTime(0, 0)), v.orderNr});
        }
        if (r.archiveAfter) {
            kv::fb::Statement after(tx, QStringLiteral("update t_auftrag set abschluss_fertig=1 where nr=?"));
            Run(after, {v.orderNr});
        }
        tx.commit();
        // saved is set only after the commit succeeded.
        r.saved = true;
    } catch (const kv::fb::FbError& e) {
        // After the rollback an empty result goes back, so saved is false even if questions were
        // answered Yes.
        tx.rollback();
        AlertForm()->Error(e.message());
        return {};
    }
    return r;
}

void TLS_RechnungData::Cancel()
{
    // Only a note made by "&LS" is ever dropped.
    if (!m_isNew)
        return;
    kv::fb::Transaction tx(m_db);
    kv::fb::Statement drop(tx, QStringLiteral(
        "delete from t_lieferschein where nr=? and not exists(select * from t_liefer_pos lp where lp.liefernr=?)"));
    Run(drop, {m_noteNr, m_noteNr});
    tx.commit();
}

} // namespace kv::sales::orders
