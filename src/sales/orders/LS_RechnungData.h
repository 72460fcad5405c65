#pragma once
// "Lieferschein/Rechnung": the rules of the dialog on one delivery note — who may press OK,
// which fields may change, and the steps of OK (invoicing an order type that forbids it, the
// VAT key by shipping date, saving the note and completing a new one, archiving the order).
// All steps of one OK run in one transaction. No widgets: tests drive it directly.
#include "sales/orders/AuftragData.h"

#include <QDate>
#include <QString>

namespace kv::fb {
class Connection;
}

namespace kv::sales::orders {

// What the dialog shows and edits of the note.
struct NoteValues {
    int nr = 0;
    int lieferscheinnr = 0;
    int orderNr = 0; // t_auftrag.nr
    int kdnr = 0;
    QDate versanddatum, leistungsdatum, rechnungsdatum;
    int rechnungsnr = 0; // 0: none
    bool lieferschein = false; // delivery note printed
    bool lsFaktura = false;    // released for invoicing ("Freigabe erfolgt")
    bool rFaktura = false;     // "fakturieren"
    bool rechnung = false;     // invoice printed ("erfolgt")
    bool fibu = false;         // handed to accounting ("erfolgt")
    QString vermerke, rechnvermerke;
};

// What one OK did.
struct LsRechnungResult {
    bool saved = false;
    bool vatSwitched = false;
    int completed = 0;          // positions written by "Lieferschein komplettieren"
    bool archivedNow = false;   // abschluss := 1
    bool archiveAfter = false;  // abschluss_fertig := 1
};

class TLS_RechnungData {
public:
    // `isNew`: the note was just made by "&LS" (completion is offered, Cancel drops it).
    TLS_RechnungData(kv::fb::Connection& db, OrderUser user, int noteNr, bool isNew);

    bool Load(); // false when the note is not there
    const NoteValues& Loaded() const { return m_loaded; }
    bool IsNew() const { return m_isNew; }
    bool OrderClosed() const { return m_orderClosed; }

    bool CanOk() const;                  // "001.010." and an open order, or admin mode
    bool AdminFieldsEditable() const;    // invoice number and date, the "erfolgt" flags
    // "fakturieren": not for exported notes, notes not released, the plant-2 restriction and
    // customers below 100.
    bool InvoicingChangeable(const NoteValues& v) const;

    // The steps of OK with the dialog's values; fields the user may not change keep their
    // loaded values whatever `v` says. Nothing is written when a step fails.
    LsRechnungResult Ok(NoteValues v);
    // Cancel of a new note: the note goes again (it has no positions yet).
    void Cancel();

    QDate today = QDate::currentDate();

private:
    kv::fb::Connection& m_db;
    OrderUser m_user;
    int m_noteNr;
    bool m_isNew;
    NoteValues m_loaded;
    bool m_orderClosed = false;
};

} // namespace kv::sales::orders
