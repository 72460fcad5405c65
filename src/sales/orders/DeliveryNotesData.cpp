/*
 * Shows the current order's delivery notes and their positions in the orders window and keeps them
 * consistent with the order positions. The notes query uses the window transaction and follows the
 * order query as its master. The positions query follows the notes and runs on its own
 * transaction, so a saved or deleted position and its write-back to the order position commit
 * together or are rolled back together. Before-hooks refuse inserts, edits and deletes according
 * to the rights, closing and FiBu state that CurrentState gathers. New notes come only from
 * NewNote, which first checks the load list that LoadList last chose (m_ladenr).
 */
#include "sales/orders/DeliveryNotesData.h"

#include "sales/common/Rules.h"
#include "sales/orders/AuftragData.h"
#include "sales/orders/LadelisteData.h"
#include "sales/orders/LieferscheinData.h"
#include "base/Prompts.h"
#include "core/helpers/Alerts.h"
#include "data/services/ModuleServices.h"
#include "data/services/ServiceRegistry.h"
#include "platform/dataset/Connection.h"
#include "platform/dataset/TOBK_Query.h"
#include "platform/firebird/FbError.h"
#include "platform/firebird/Statement.h"
#include "platform/firebird/Transaction.h"

namespace kv::sales::orders {

namespace {
const QString kRight010 = QStringLiteral("001.010.");

// A query counts as having a current row only when it is open, positioned and not empty. Every
// state read goes through this check, so a closed or empty query leaves the NoteState defaults in
// place.
bool Has(const TOBK_Query& q)
{
    return q.isActive() && q.currentRow() >= 0 && !q.isEmpty();
}
} // namespace

DeliveryNotesData::DeliveryNotesData(TAuftragData& order, TOBK_Connection& connection, TOBK_Transaction& transaction)
    : m_order(order)
{
    // Positions and the write-back to the order position commit together, or not at all.
    kv::fb::TransactionOptions o;
    // Read committed lets the positions see order positions that other users have committed.
    // Because of no wait, a row that is already locked makes the statement fail at once instead of
    // blocking.
    o.isolation = kv::fb::Isolation::ReadCommitted;
    // Without autocommit nothing is kept until CommitPositions commits or a failure handler rolls
    // back.
    o.autoCommit = false;
    o.wait = false;
    m_positionsTx = std::make_unique<TOBK_Transaction>(connection, o);

    // The notes share the window's transaction with the order, unlike their positions.
    m_notes = std::make_unique<TOBK_Query>(connection, &transaction);
    m_notes->setObjectName(QStringLiteral("Lieferscheine"));
    m_notes->setSql(LieferscheinData::NotesSelect() + QStringLiteral(" order by s.lieferscheinnr"));
    m_notes->setTableName(QStringLiteral("t_lieferschein"));
    m_notes->setKeyFields({QStringLiteral("NR")});
    m_notes->setKeyGenerator(QStringLiteral("NR"), LieferscheinData::NotesGenerator());
    m_notes->setPessimisticLock(true);
    // Each pair links a note column to an order column: t_lieferschein.auftragsnr to the order's
    // nr, and auftrags_klar_nr to its auftragsnr.
    m_notes->setMaster(&order.Orders(), {QStringLiteral("t_lieferschein.auftragsnr=nr"),
                                         QStringLiteral("t_lieferschein.auftrags_klar_nr=auftragsnr")});

    // The positions get the separate transaction built above, so their row locks and write-backs
    // stay apart from the window's transaction.
    m_positions = std::make_unique<TOBK_Query>(connection, m_positionsTx.get());
    m_positions->setObjectName(QStringLiteral("Lieferpositionen"));
    m_positions->setSql(LieferscheinData::PositionsSelect() + QStringLiteral(" order by lp.posnr, lp.upos"));
    m_positions->setTableName(QStringLiteral("t_liefer_pos"));
    m_positions->setKeyFields({QStringLiteral("NR")});
    m_positions->setKeyGenerator(QStringLiteral("NR"), LieferscheinData::PositionsGenerator());
    m_positions->setPessimisticLock(true);
    m_positions->setMaster(m_notes.get(), {QStringLiteral("t_liefer_pos.liefernr=nr"),
                                           QStringLiteral("t_liefer_pos.auftragsnr=auftragsnr")});

    // Each entry is a "COLUMN=False" line. These columns are key and bookkeeping columns that stay
    // out of the grids.
    for (const char* hidden : {"AUFTRAGSNR", "AUFTRAGS_KLAR_NR", "VERMERKE", "RECHNVERMERKE", "WURDE_MODIFIZIERT",
                               "LETZTE_AENDERUNG_AM", "LETZTE_AENDERUNG_VOM", "AUFTRAG_WRG"})
        m_notes->fieldsVisible << QLatin1String(hidden) + QStringLiteral("=False");
    for (const char* hidden : {"NR", "LIEFERNR", "AUFTRAGSNR", "AUFTRAGS_POSITION", "LIEFER_ZUS_TEXT", "AUF_ZUS_TEXT",
                               "WURDE_MODIFIZIERT", "LETZTE_AENDERUNG_AM", "LETZTE_AENDERUNG_VOM", "EXT_PREISBEZUG"})
        m_positions->fieldsVisible << QLatin1String(hidden) + QStringLiteral("=False");
    // With the plant-2 restriction no money is shown.
    if (order.User().plant2) {
        for (const QString& column : LieferscheinData::Plant2HiddenColumns())
            m_notes->fieldsVisible << column + QStringLiteral("=False");
        for (const char* price : {"APREIS", "ARABATT", "AGESAMTPREIS", "GESAMTPREIS", "WERT_EUR"})
            m_positions->fieldsVisible << QLatin1String(price) + QStringLiteral("=False");
    }
    // Each entry is "COLUMN=caption". Columns without an entry keep their own name.
    m_notes->fieldsDisplayLabel = {
        QStringLiteral("NR=Nr."), QStringLiteral("LIEFERSCHEINNR=Lieferscheinnr"), QStringLiteral("VERSANDDATUM=Versanddatum"),
        QStringLiteral("L_VERSANDDATUM=LL-Versanddatum"), QStringLiteral("LADENR=Ladenr"),
        QStringLiteral("LEISTUNGSDATUM=Leistungsdatum"), QStringLiteral("RECHNUNGSNR=Rechnungsnr."),
        QStringLiteral("RECHNUNGSDATUM=Rechnungsdatum"), QStringLiteral("LS_FAKTURA=Freigabe"),
        QStringLiteral("R_FAKTURA=Fakturieren"), QStringLiteral("RECHNUNG=R-Druck"), QStringLiteral("FIBU=FiBu"),
        QStringLiteral("RECHNUNGSSUMME=R.-Summe netto"), QStringLiteral("MWST_SUMME=Steuer"),
        QStringLiteral("RECHNUNGSBRUTTO=R.-Summe brutto"), QStringLiteral("WRG=Währung"),
        QStringLiteral("GESAMTPREIS=Gesamtpreis"), QStringLiteral("MWST_NAME=Steuer-Name")};
    m_notes->fieldsDisplayWidth = {QStringLiteral("VERSANDDATUM=120"), QStringLiteral("LEISTUNGSDATUM=120"),
                                   QStringLiteral("RECHNUNGSDATUM=120"), QStringLiteral("L_VERSANDDATUM=120")};
    m_notes->fieldsIndex = {QStringLiteral("LIEFERSCHEINNR"), QStringLiteral("NR"), QStringLiteral("VERSANDDATUM"),
                            QStringLiteral("LADENR"), QStringLiteral("LEISTUNGSDATUM"), QStringLiteral("RECHNUNGSNR"),
                            QStringLiteral("RECHNUNGSDATUM"), QStringLiteral("LS_FAKTURA"), QStringLiteral("R_FAKTURA"),
                            QStringLiteral("RECHNUNG"), QStringLiteral("FIBU"), QStringLiteral("RECHNUNGSSUMME"),
                            QStringLiteral("MWST_SUMME"), QStringLiteral("RECHNUNGSBRUTTO"), QStringLiteral("WRG")};
    m_positions->fieldsDisplayLabel = {QStringLiteral("POSNR=Pos."), QStringLiteral("UPOS=U-Pos."),
                                       QStringLiteral("SONPR_NR=Sonderpr.-Nr."), QStringLiteral("ARTIKELTEXT=Artikel"),
                                       QStringLiteral("BESTELLMENGE=Bestellmenge"), QStringLiteral("LIEFERMENGE=Liefermenge"),
                                       QStringLiteral("MENGENTEXT=ME"), QStringLiteral("ABSCHLUSS=Abschluss"),
                                       QStringLiteral("LADEMITTEL=Lademittel"), QStringLiteral("LADEMITTEL_ANZAHL=Anz. LM"),
                                       QStringLiteral("APREIS=Preis"), QStringLiteral("ARABATT=Rabatt"),
                                       QStringLiteral("AGESAMTPREIS=Auftragswert"), QStringLiteral("GESAMTPREIS=Lieferwert"),
                                       QStringLiteral("LADEMITTEL_NAME=Lademittel-Bez."),
                                       QStringLiteral("LM_EDI_ABM=EDI Abmessung"), QStringLiteral("LM_B=LM Breite"),
                                       QStringLiteral("LM_L=LM Länge"), QStringLiteral("LM_H=LM Höhe")};
    m_positions->fieldsIndex = {QStringLiteral("POSNR"), QStringLiteral("UPOS"), QStringLiteral("SONPR_NR"),
                                QStringLiteral("ARTIKELTEXT"), QStringLiteral("BESTELLMENGE"), QStringLiteral("LIEFERMENGE"),
                                QStringLiteral("MENGENTEXT"), QStringLiteral("ABSCHLUSS"), QStringLiteral("LADEMITTEL"),
                                QStringLiteral("LADEMITTEL_ANZAHL"), QStringLiteral("LM_B"), QStringLiteral("LM_L"),
                                QStringLiteral("LM_H")};
    // The hooks are wired only after both queries are fully configured, because the lambdas use
    // m_notes and m_positions.
    WireNotes();
    WirePositions();
}

DeliveryNotesData::~DeliveryNotesData()
{
    // The positions go before their own transaction.
    m_positions.reset();
    m_notes.reset();
}

// The notes open first because they are the master that the positions filter by.
void DeliveryNotesData::Open()
{
    if (!m_notes->isActive())
        m_notes->open();
    if (!m_positions->isActive())
        m_positions->open();
}

// With no note selected, fibu, hasInvoiceNr and hasPositions keep their defaults. positionClosed
// is read on its own and depends only on whether the positions query has a row.
NoteState DeliveryNotesData::CurrentState() const
{
    NoteState s;
    s.right010 = m_order.HasRight(kRight010);
    s.adminMode = m_order.User().adminMode;
    if (Has(m_order.Orders()))
        s.orderClosed = m_order.Orders().value(QStringLiteral("ABSCHLUSS")).toInt() == 1;
    if (Has(*m_notes)) {
        s.fibu = m_notes->value(QStringLiteral("FIBU")).toInt() == 1;
        s.hasInvoiceNr = m_notes->value(QStringLiteral("RECHNUNGSNR")).toInt() > 0;
        s.hasPositions = Has(*m_positions);
    }
    if (Has(*m_positions))
        s.positionClosed = m_positions->value(QStringLiteral("ABSCHLUSS")).toInt() == 1;
    return s;
}

// Admin mode always allows the change. Otherwise the user needs right 001.010. and an open order.
// For example, a user with the right but without admin mode gets false on an order whose ABSCHLUSS
// is 1.
bool DeliveryNotesData::MayChangeNotes() const
{
    const NoteState s = CurrentState();
    return s.adminMode || (s.right010 && !s.orderClosed);
}

bool DeliveryNotesData::EditPending() const
{
    return m_order.EditPending();
}

void DeliveryNotesData::WireNotes()
{
    TOBK_Query& q = *m_notes;
    // A note comes from "&LS", which checks the load list and asks for the kind first.
    q.beforeInsert = [this](Dataset&) {
        if (EditPending())
            throw DatasetAbort();
        Refuse(S("Neue Lieferscheine legen Sie mit \"LS\" im Menü \"Auftrag\" an."));
    };
    // The checks run in a fixed order: the positions must not be in edit, then the rights and the
    // order's closed flag, then LieferscheinData's own questions on the adjusted state.
    q.beforeEdit = [this](Dataset&) {
        if (m_positions->isEditing())
            Refuse(S("Bitte schliessen Sie zuvor Bearbeitung der Lieferschein-Position ab!"));
        NoteState s = CurrentState();
        if (!s.adminMode && (!s.right010 || s.orderClosed))
            Refuse(S("Der Lieferschein kann nicht bearbeitet werden!"));
        if (s.adminMode)
            s.fibu = false; // admin mode may change exported notes; the invoice question stays
        // A false answer aborts the edit without a further message.
        if (!LieferscheinData::BeforeEditNote(s))
            throw DatasetAbort();
    };
    // The dataset's own prompt is left empty. beforeDelete asks instead, with the standard text,
    // and only after the rights check has passed.
    q.setDeleteConfirmation(QString());
    q.beforeDelete = [this](Dataset&) {
        if (!LieferscheinData::CanModifyNote(Change::Delete, CurrentState()))
            Refuse(S("Der Lieferschein kann nicht gelöscht werden!"));
        if (!AlertForm()->Confirm(TOBK_Query::deleteConfirmationText()))
            throw DatasetAbort();
    };
}

void DeliveryNotesData::WirePositions()
{
    TOBK_Query& p = *m_positions;
    // The user is refused in this order: a pending edit, then a missing note, then the rules for
    // inserting a position.
    p.beforeInsert = [this](Dataset&) {
        if (EditPending())
            throw DatasetAbort();
        if (!Has(*m_notes))
            Refuse(S("Es ist kein Lieferschein gewählt!"));
        if (!LieferscheinData::CanModifyPosition(Change::Insert, CurrentState()))
            Refuse(S("Lieferpositionen können nicht direkt angelegt werden! Nutzen Sie \"Lieferschein komplettieren\"."));
    };
    // Every position that is created here starts with its flags at 0 and is already closed
    // (ABSCHLUSS 1).
    p.onNewRecord = [](Dataset& d) {
        for (const char* flag : {"BERECHNET", "GEDRUCKT", "EDI", "GEWICHT_MANUELL", "LM_AUFFUELLEN"})
            d.setValue(QLatin1String(flag), 0);
        d.setValue(QStringLiteral("ABSCHLUSS"), 1);
    };
    p.beforeEdit = [this](Dataset&) {
        if (m_notes->isEditing())
            Refuse(S("Bitte schliessen Sie zuvor Bearbeitung des Lieferscheins ab!"));
        if (!LieferscheinData::CanModifyPosition(Change::Edit, CurrentState()))
            Refuse(S("Die Lieferschein-Position kann nicht bearbeitet werden!"));
    };
    // Both lookups run in the positions' own transaction, so they see the same snapshot that the
    // write-back will use.
    p.beforePost = [this](Dataset& d) {
        kv::fb::Transaction& tx = m_positionsTx->fb();
        if (d.state() == DatasetState::Insert) {
            // coalesce makes a missing flag count as open. If no order position row is found, the
            // insert is not refused.
            kv::fb::Statement st(tx, QStringLiteral("select coalesce(abschluss,0) from t_auftrags_pos where nr=?"));
            Run(st, {d.value(QStringLiteral("AUFTRAGS_POSITION"))});
            if (st.hasRow() && st.value(0).toInt() == 1)
                Refuse(S("Position wurde bereits abgeschlossen!"));
        }
        const QVariant carrier = d.value(QStringLiteral("LADEMITTEL"));
        // The dimensions are checked only when a carrier is entered and t_lademittel knows it. An
        // unknown carrier passes.
        if (!Empty(carrier)) {
            kv::fb::Statement st(tx, QStringLiteral("select edi_abmessung from t_lademittel where kurz=?"));
            Run(st, {carrier});
            if (st.hasRow()
                && !LadelisteData::DimensionsValid(st.value(0).toString(), d.value(QStringLiteral("LM_B")).toInt(),
                                                   d.value(QStringLiteral("LM_L")).toInt(),
                                                   d.value(QStringLiteral("LM_H")).toInt()))
                Refuse(LadelisteData::DimensionsText());
        }
    };
    // The write-back and its commit happen after the row is posted, inside the same transaction.
    p.afterPost = [this](Dataset&) { PositionAfterPost(); };
    // The row lock of an edit lives in the positions' transaction: a dropped edit ends it.
    p.afterCancel = [this](Dataset&) { m_positionsTx->rollback(); };
    p.setDeleteConfirmation(QString());
    // m_clearFlagOf is reset first, so a refused or cancelled delete leaves no number from an
    // earlier delete behind.
    p.beforeDelete = [this](Dataset& d) {
        m_clearFlagOf = 0;
        if (!LieferscheinData::CanModifyPosition(Change::Delete, CurrentState()))
            Refuse(S("Die Lieferschein-Position kann nicht gelöscht werden!"));
        if (!AlertForm()->Confirm(TOBK_Query::deleteConfirmationText()))
            throw DatasetAbort();
        // The second question is asked only for closed positions. Declining it still deletes the
        // position but leaves the order position closed.
        if (d.value(QStringLiteral("ABSCHLUSS")).toInt() == 1
            && AlertForm()->Confirm(S("Soll das Abschlusskennzeichen bei der Auftragsposition entfernt werden?")))
            m_clearFlagOf = d.value(QStringLiteral("AUFTRAGS_POSITION")).toInt();
    };
    // The reopening of the order position runs in the positions' transaction before the commit, so
    // the delete and the reopening are kept or dropped together.
    p.afterDelete = [this](Dataset&) {
        try {
            if (m_clearFlagOf > 0) {
                kv::fb::Statement clear(m_positionsTx->fb(), QStringLiteral(
                    "update t_auftrags_pos set abschluss=0, abschluss_datum=null where nr=?"));
                Run(clear, {m_clearFlagOf});
            }
            CommitPositions();
        } catch (const kv::fb::FbError& e) {
            m_positionsTx->rollback();
            AlertForm()->Error(e.message());
        }
        // The number is cleared on both paths so that the next delete starts clean.
        m_clearFlagOf = 0;
    };
}

// The position's note number, order position and closed flag are written back in the still-open
// transaction. The commit happens only after this succeeds.
void DeliveryNotesData::PositionAfterPost()
{
    TOBK_Query& p = *m_positions;
    try {
        kv::fb::Transaction& tx = m_positionsTx->fb();
        const int liefernr = p.value(QStringLiteral("LIEFERNR")).toInt();
        LieferscheinData::WriteBack(tx, liefernr, p.value(QStringLiteral("AUFTRAGS_POSITION")).toInt(),
                                    p.value(QStringLiteral("ABSCHLUSS")).toInt());
        // In admin mode the invoice value of the note is recomputed as well. The call takes the
        // note number and the order's auftrags_klar_nr, which is read from the current note row.
        if (m_order.User().adminMode) {
            kv::fb::Statement call(tx, QStringLiteral("execute procedure update_rechnungswert(?, ?)"));
            Run(call, {liefernr, m_notes->value(QStringLiteral("AUFTRAGS_KLAR_NR"))});
        }
        CommitPositions();
    } catch (const kv::fb::FbError& e) {
        // Nothing of the position stays when its write-back failed.
        m_positionsTx->rollback();
        AlertForm()->Error(e.message());
    }
}

// The commit ends the positions' transaction. The notes are then refreshed on the window
// transaction and located again by their remembered NR, because a refresh can move the cursor. The
// order positions are refreshed only if they are open.
void DeliveryNotesData::CommitPositions()
{
    m_positionsTx->commit();
    // The note's sums and the order positions' flags changed with it.
    const QVariant note = m_notes->value(QStringLiteral("NR"));
    m_notes->refresh();
    m_notes->locate({QStringLiteral("NR")}, {note});
    if (m_order.Positions().isActive())
        m_order.Positions().refresh();
}

void DeliveryNotesData::Reopen()
{
    // A null value means no note was selected, so no locate is tried after the refresh.
    const QVariant note = Has(*m_notes) ? m_notes->value(QStringLiteral("NR")) : QVariant();
    m_notes->refresh();
    if (!note.isNull())
        m_notes->locate({QStringLiteral("NR")}, {note});
}

// Opens the notes if needed and returns whether the note with that NR is in the current order's
// list.
bool DeliveryNotesData::ShowNote(int nr)
{
    if (!m_notes->isActive())
        m_notes->open();
    return m_notes->locate({QStringLiteral("NR")}, {nr});
}

// Returns 0 when no note was made. A pending edit or a missing order returns 0 without a message,
// and missing rights return 0 with an error.
int DeliveryNotesData::NewNote()
{
    TOBK_Query& orders = m_order.Orders();
    if (EditPending() || !Has(orders))
        return 0;
    if (!MayChangeNotes()) {
        AlertForm()->Error(S("Der Auftrag kann nicht bearbeitet werden!"));
        return 0;
    }
    const int orderNr = orders.value(QStringLiteral("NR")).toInt();
    // The load list is checked only when one was chosen through LoadList. The check uses its own
    // short transaction on the database, separate from both query transactions.
    if (m_ladenr > 0) {
        kv::fb::Transaction tx(m_notes->connection().database());
        const QString refusal = LadelisteData::CheckNewNote(tx, m_ladenr, orderNr);
        if (!refusal.isEmpty()) {
            AlertForm()->Error(refusal);
            return 0;
        }
    }
    // The note is created by LieferscheinData, using the window's date. The list is refreshed and
    // the new note shown only when a positive number comes back.
    const int nr = m_order.Notes().NewNote(orderNr, m_order.today, m_ladenr);
    if (nr > 0) {
        m_notes->refresh();
        ShowNote(nr);
    }
    return nr;
}

// Lets the user pick or edit a load list and remembers it in m_ladenr for the next NewNote.
// Returns true once a list has been chosen, whether or not the current note was changed.
bool DeliveryNotesData::LoadList(QWidget* parent)
{
    if (EditPending())
        return false;
    const NoteState s = CurrentState();
    if (!s.adminMode && !s.right010) {
        AlertForm()->Error(S("Sie haben keine Berechtigung, Ladelisten zu bearbeiten!"));
        return false;
    }
    const bool hasNote = Has(*m_notes);
    // Without a selected note the current list is 0, so the lock check and the dialog start from
    // no list.
    const int current = hasNote ? m_notes->value(QStringLiteral("LADENR")).toInt() : 0;
    kv::fb::Connection& db = m_notes->connection().database();
    {
        kv::fb::Transaction tx(db);
        if (LadelisteData::Locked(tx, current)) {
            AlertForm()->Error(LadelisteData::LockedText());
            return false;
        }
    }
    // The dialog comes from the service registry. When none is registered, the user gets the
    // not-available message and the list stays unchanged.
    auto dialog = services::Find<services::ILoadListDialog>();
    if (!dialog) {
        AlertForm()->Msg(services::NotAvailableText(S("Ladeliste")));
        return false;
    }
    const std::optional<int> chosen = dialog->EditLoadList(current, parent);
    // A cancelled dialog or a number of 0 or less leaves m_ladenr as it was.
    if (!chosen || *chosen <= 0)
        return false;
    kv::fb::Transaction tx(db);
    // Only a different list is checked again, because the current one was checked before the
    // dialog.
    if (*chosen != current && LadelisteData::Locked(tx, *chosen)) {
        AlertForm()->Error(LadelisteData::LockedText());
        return false;
    }
    // m_ladenr is set even when no note gets updated below, so the next NewNote uses this list.
    m_ladenr = *chosen;
    // A note without a list gets the chosen one, where the note may still be changed.
    if (hasNote && current <= 0 && LieferscheinData::CanModifyNote(Change::Edit, s)) {
        kv::fb::Statement set(tx, QStringLiteral(
            "update t_lieferschein set ladenr=? where nr=? and coalesce(ladenr,0)=0"));
        Run(set, {m_ladenr, m_notes->value(QStringLiteral("NR"))});
        tx.commit();
        Reopen();
    }
    return true;
}

} // namespace kv::sales::orders
