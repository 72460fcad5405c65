#pragma once
// The load list side of delivery notes: whether a new note of an order fits the remembered
// load list, whether a load list may still be changed, and the load carrier dimensions of a
// delivery position. No widgets; every value is bound.
#include <QString>

namespace kv::fb {
class Transaction;
}

namespace kv::sales::orders {

class LadelisteData {
public:
    // A new note of `orderNr` on load list `ladenr`: the refusal text, empty when the list is
    // empty or its notes' orders have the same delivery date, time and pickup number.
    static QString CheckNewNote(kv::fb::Transaction& tx, int ladenr, int orderNr);
    // True when a note of the list is invoiced or its order closed.
    static bool Locked(kv::fb::Transaction& tx, int ladenr);
    static QString LockedText();
    // Width, length and height of the carrier, each 1 to 9999 mm, unless the carrier has EDI
    // dimensions (`edi_abmessung` other than "000000000000").
    static bool DimensionsValid(const QString& ediAbmessung, int b, int l, int h);
    static QString DimensionsText();
};

} // namespace kv::sales::orders
