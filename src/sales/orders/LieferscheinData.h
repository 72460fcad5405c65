#pragma once
// The delivery notes of an order and their positions: the queries, who may change what,
// a new note with its kind and texts, completing a note, the write-back of the closed flag
// to the order position, the note values after an order is saved and the VAT switch by
// shipping date. No widgets; every write runs in one transaction of its own.
#include "sales/orders/AuftragData.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace kv::fb {
class Connection;
class Transaction;
}

namespace kv::sales::orders {

// What the delivery note rules look at.
struct NoteState {
    bool right010 = false;      // "001.010."
    bool adminMode = false;
    bool orderClosed = false;
    bool fibu = false;          // note exported to accounting
    bool hasInvoiceNr = false;  // rechnungsnr set
    bool hasPositions = false;  // the note has delivery positions
    bool positionClosed = false; // the delivery position's abschluss
};

// One delivery position as the user enters it.
struct DeliveryLine {
    int nr = 0;             // 0: a new row
    int liefernr = 0;       // t_lieferschein.nr
    int auftragsPosition = 0; // t_auftrags_pos.nr
    double liefermenge = 0;
    int abschluss = 1;      // closes the order position
};

// The first row of a select with bound values; empty without a row.
QVariantList FirstRow(kv::fb::Transaction& tx, const QString& sql, const QVariantList& params);

class LieferscheinData {
public:
    static QString NotesSql();     // params: order nr, order auftragsnr
    static QString NotesSelect();  // without condition and order, for a query with master links
    static QString PositionsSql(); // params: note nr, note auftragsnr
    static QString PositionsSelect();
    static QStringList Plant2HiddenColumns();
    static QString NotesGenerator() { return QStringLiteral("gen_lieferschein_nr"); }
    static QString PositionsGenerator() { return QStringLiteral("gen_liefer_pos_nr"); }

    static bool CanModifyNote(Change change, const NoteState& s);
    static bool CanModifyPosition(Change change, const NoteState& s);
    // Before editing a note: false cancels (exported note; invoiced note answered No).
    static bool BeforeEditNote(const NoteState& s);
    // Delivery positions come from a note, never from a direct insert.
    static bool CanInsertPositionDirectly() { return false; }
    // "Normallieferung", "1. Teillieferung", "<n>. Teillieferung" (n = notes so far + 1), "Restlieferung".
    static QStringList NoteKinds(int notesSoFar);

    explicit LieferscheinData(kv::fb::Connection& db);

    // "&LS": the new note of the order (`t_auftrag.nr`), 0 when refused or no kind was chosen.
    // `ladenr` (0: none) is the load list the note goes on.
    int NewNote(int orderNr, const QDate& versanddatum, int ladenr = 0);
    // "Lieferschein komplettieren": one position per open order position not yet on the note,
    // ordered minus delivered quantity, not below 0; each order position is closed with it.
    // Returns the positions written.
    int Complete(int noteNr);
    static int Complete(kv::fb::Transaction& tx, int noteNr);
    // The delivery position's closed flag written to its order position with the note's
    // shipping (else service) date; without upos every sub-position of the posnr.
    static void WriteBack(kv::fb::Transaction& tx, int liefernr, int auftragsPosition, int abschluss);
    // Saves a delivery position and writes its closed flag back, in one transaction.
    // False (nothing written) for a closed order position.
    int SavePosition(const DeliveryLine& line);
    // Deletes a delivery position; a closed one asks whether to clear the order position's flag.
    void DeletePosition(int nr);
    // After an order is saved: the invoice value of each of its notes not yet exported.
    void UpdateNoteValues(int orderNr);
    // The VAT key by shipping date; true when the order was switched.
    bool SwitchVat(int orderNr, const QDate& versanddatum);
    // The same inside the caller's transaction, which commits or drops it.
    static bool SwitchVat(kv::fb::Transaction& tx, int orderNr, const QDate& versanddatum);
    // The key the shipping date asks for when the order's key has to change, else 0.
    static int VatKeyFor(const QDate& versanddatum, int currentKey);

private:
    kv::fb::Connection& m_db;
};

} // namespace kv::sales::orders
