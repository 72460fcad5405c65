#pragma once
// Printing an order's documents: the order confirmation, the production order and the job
// tickets, each a stored report of the report centre; a printed document sets its flag and
// date on the order. No widgets: tests drive it directly.
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

namespace kv {
class TOBK_Connection;
}

namespace kv::sales::orderprint {

enum class OrderDocument { Bestaetigung, Prodauftrag, Lohnscheine };

struct OrderDocumentInfo {
    OrderDocument document;
    QString caption;    // the choice in the dialog
    QString reportId;   // the stored report
    QString flagColumn; // t_auftrag: set to 1 once printed
    QString dateColumn; // t_auftrag: when
};
// The three documents in the order they are printed.
const QList<OrderDocumentInfo>& OrderDocuments();
const OrderDocumentInfo& InfoOf(OrderDocument document);

// What the delivery papers window (module 41) is opened on: line 1 the delivery note
// (t_lieferschein.nr), line 2 "1" in the user's "Modus Lieferpapiere", else "0".
QString DeliveryPapersKey(int noteNr, bool paperMode);

// The orders window's current delivery note, for the note and invoice entries of the dialog.
struct NoteChoice {
    int noteNr = 0;         // t_lieferschein.nr; 0: none chosen
    bool paperMode = false; // the user's "Modus Lieferpapiere"
};

class TDruck_AuftragData : public QObject {
    Q_OBJECT
public:
    // `auftragNr` is the order's key t_auftrag.nr.
    TDruck_AuftragData(TOBK_Connection& connection, int auftragNr, QObject* parent = nullptr);

    // Reads the order's number and printed flags, and the chosen note when it belongs to the
    // order (else none is chosen); false when there is no such order.
    bool Load();
    void SetNote(NoteChoice note) { m_note = note; }
    const NoteChoice& Note() const { return m_note; }
    int NoteNumber() const { return m_noteNumber; }   // its lieferscheinnr
    int InvoiceNr() const { return m_invoiceNr; }     // 0: not invoiced yet
    int Nr() const { return m_nr; }
    int AuftragsNr() const { return m_auftragsnr; }
    bool Printed(OrderDocument document) const { return m_printed[int(document)]; }
    QDateTime PrintedAt(OrderDocument document) const { return m_printedAt[int(document)]; }

    // Prints `documents` (in the order of OrderDocuments()) through the report centre with the
    // order's NR and AUFTRAGSNR, then sets the flag and date of each printed one; one
    // transaction that locks the order row before the first print (a held row is refused before
    // anything is printed). A document whose print fails ends the run: the ones printed before
    // it are still marked, then the error goes on. Without a report centre nothing is printed or
    // marked (kv::Error). Returns the documents marked.
    QList<OrderDocument> Print(QList<OrderDocument> documents, const QDateTime& now = QDateTime::currentDateTime());

    // The one update that marks `documents` printed: "update t_auftrag set bestaetigung=1,
    // bestaetigung_datum=:datum, ... where nr=:nr" (the columns are fixed, the values bound).
    static QString MarkPrintedSql(const QList<OrderDocument>& documents);

private:
    TOBK_Connection& m_connection;
    int m_nr;
    int m_auftragsnr = 0;
    bool m_printed[3] = {false, false, false};
    QDateTime m_printedAt[3];
    NoteChoice m_note;
    int m_noteNumber = 0;
    int m_invoiceNr = 0;
};

} // namespace kv::sales::orderprint
