#pragma once
// The delivery notes and delivery positions of the current order as the orders window shows
// them: two queries following the order, the delivery note rules attached to them, "&LS" with
// the remembered load list, "&LL", and a position's save with its write-back in one
// transaction. No widgets: tests drive it directly.
#include <QObject>
#include <QString>

#include <memory>

class QWidget;

namespace kv {
class TOBK_Connection;
class TOBK_Query;
class TOBK_Transaction;
} // namespace kv

namespace kv::sales::orders {

class TAuftragData;
struct NoteState;

class DeliveryNotesData : public QObject {
    Q_OBJECT
public:
    DeliveryNotesData(TAuftragData& order, TOBK_Connection& connection, TOBK_Transaction& transaction);
    ~DeliveryNotesData() override;

    TOBK_Query& Notes() const { return *m_notes; }
    TOBK_Query& Positions() const { return *m_positions; }
    void Open();

    NoteState CurrentState() const;
    // "001.010." and an open order, or admin mode: OK of "Lieferschein/Rechnung", "&LS", "&LL".
    bool MayChangeNotes() const;
    // "Bitte schliessen Sie zuvor Bearbeitung … ab!" while the order, a position, a note or a
    // delivery position is being edited (the order's rules know all four).
    bool EditPending() const;

    // The load list the next delivery note goes on (0: none).
    int RememberedLoadList() const { return m_ladenr; }

    // "&LS" up to the new note: right and open order, the remembered load list's checks, the
    // kind; the new note becomes current. Its nr, 0 when refused or cancelled.
    int NewNote();
    // "&LL": the load list dialog on the current note's list (a new one without); the chosen
    // list is remembered and given to the current note when it has none.
    bool LoadList(QWidget* parent);
    // Makes the note `nr` of the current order current; false when it is not there.
    bool ShowNote(int nr);
    void Reopen(); // notes and positions again, on the same note

private:
    void WireNotes();
    void WirePositions();
    void PositionAfterPost();
    void CommitPositions();

    TAuftragData& m_order;
    std::unique_ptr<TOBK_Transaction> m_positionsTx; // positions and write-back commit together
    std::unique_ptr<TOBK_Query> m_notes;
    std::unique_ptr<TOBK_Query> m_positions;
    int m_ladenr = 0;
    int m_clearFlagOf = 0; // order position whose closed flag goes with the deleted delivery position
};

} // namespace kv::sales::orders
