#pragma once
// The rules of the orders window: its queries on the window transaction, the editability of
// orders and positions, the header's field rules and save check, positions with their price,
// article sets, copy, close, archive and the searches. No widgets: tests drive it directly.
#include "sales/services/LinePrice.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

namespace kv {
class IConfig;
class Dataset;
class Field;
class TOBK_Connection;
class TOBK_Query;
class TOBK_Transaction;
struct TOBK_LookupField;
namespace fb {
class Transaction;
}
} // namespace kv

namespace kv::sales::orders {

inline constexpr int kAuftragModule = 10;

// Who works in the window, as the main window says it.
struct OrderUser {
    QString userName;
    QString vertreterFilter;   // empty: every representative
    bool adminMode = false;
    bool plant2 = false;       // sees plant 2 only, prices hidden
    std::function<bool(const QString& right)> hasRight;
};

enum class Change { Insert, Edit, Delete };

// What the can-modify rules look at.
struct ModifyState {
    bool right001 = false;     // "001.001."
    bool adminMode = false;
    bool plant2 = false;
    bool orderClosed = false;
    bool orderHasPositions = false;
    bool orderHasNotes = false; // delivery notes
    bool positionClosed = false;
    double delivered = 0;      // LIEFERUNGENMENGE of the position
};

// The status flags an order type sets; -1 leaves the flag as it is.
struct OrderTypeFlags {
    int bestaetigung = -1, prodauftrag = -1, lohnschein = -1;
};

class LieferscheinData;
class DeliveryNotesData;

class TAuftragData : public QObject {
    Q_OBJECT
public:
    // ---- the statements; the window's queries use these texts, nothing repeats them
    static QString OrdersSql();
    static QString VertreterFilterSql();
    static QString PositionsSql();
    static QString CustomerOrdersSql();
    static QString FfCheckSql();
    static QString CloseSql();
    static QString FilteredCloseSql(int count); // "nr in (?, …)" with `count` parameters
    static constexpr int kInListChunk = 1000;   // below Firebird's 1500 items of an IN list
    // The lookups (customer article, its price scales, ship-to address); values are bound.
    static QString CustomerArticleLookupSql(bool allPlants, bool edi, bool searchMode);
    static QString PriceLookupSql(bool freihaus);
    static QString ShipToLookupSql(bool withCustomer);
    // Fills a lookup query for one of the lookup fields from the current order and position.
    void AssignLookup(TOBK_LookupField& field, TOBK_Query& query);

    TAuftragData(TOBK_Connection& connection, TOBK_Transaction& transaction, OrderUser user, QObject* parent = nullptr);
    ~TAuftragData() override;

    TOBK_Query& Orders() const { return *m_orders; }
    TOBK_Query& Positions() const { return *m_positions; }
    TOBK_Query& CustomerOrders() const { return *m_customerOrders; }
    TOBK_Query& FfCheck() const { return *m_ffcheck; }
    LieferscheinData& Notes() const { return *m_notes; } // the order's delivery notes
    DeliveryNotesData& Deliveries() const { return *m_deliveries; } // their queries in the window
    const OrderUser& User() const { return m_user; }
    void Open();

    QDate today = QDate::currentDate(); // tests pin it
    // The machine and per-user settings; none without a configuration (the window reads it).
    std::shared_ptr<IConfig> config;
    // The user's "Modus Lieferpapiere", handed to the delivery papers window with each note.
    bool PaperMode() const;

    // ---- archive and plant
    bool Archive() const { return m_archive; }
    void SetArchive(bool on);
    int Werk() const { return m_werk; }
    void SetWerk(int werk); // 0 every plant; users with the plant-2 restriction stay on 2

    // ---- editability
    static bool CanModifyOrder(Change change, const ModifyState& s);
    static bool CanModifyPosition(Change change, const ModifyState& s);
    ModifyState CurrentState() const;
    bool HasRight(const QString& right) const;
    // "Bitte schliessen Sie zuvor Bearbeitung … ab!" while a level is being edited.
    bool EditPending(bool tell = true) const;
    // A new order: defaults, the user's salesperson, focus is the window's business.
    void NewOrder();

    // ---- header field rules (wired to the fields; public for the window and tests)
    bool fieldRulesOn = true; // off while copying
    void CustomerChanged();
    void WholesalerChanged();
    void ShipToChanged();
    void OrderTypeChanged();
    void TextColumnChanged(const QString& column);
    static OrderTypeFlags FlagsOfOrderType(int art);
    QString CustomerNotesText(int kdnr, int werk);
    // The production week by the rule of weeks: the week of the announcement date when there
    // is one, else never later than a delivery week above 3.
    static int ProductionWeek(int fertigwoche, int fertigwoche1, const std::optional<QDate>& avistermin = {});
    // Our supplier number at the customer: the first of the two that is not empty.
    static QVariant SupplierNumber(const QVariant& lieferantennr1, const QVariant& lieferantennr2);
    // The latest dispatch date of the current order (its date, time, plant, ship-to address and
    // customer); nothing when the address has no lead time or the order no delivery date.
    std::optional<QDate> AnnouncementDate() const;

    // ---- save check of the header
    bool kreditBestaetigt = false;   // the window's credit-insurance check box
    // The current customer's credit insurance remark; the check box is enabled when there is one.
    QString CreditInsuranceRemark() const;
    QStringList SaveCheck();         // the problem lines in order; sets the VAT key as it goes

    // ---- positions
    // The next position number of an order; the order row stays locked by `lock` until the
    // caller commits or drops it.
    static int TakePosnr(kv::fb::Transaction& lock, int orderNr);
    void ArticleChanged();
    void PriceLine();
    QString hint; // the position's hint panel
    // Rebuilds the components of the current set header; false (nothing written) on a cycle.
    bool RebuildSet();
    QStringList PriceInfo() const; // PREISINFO1..3 of the current position, one procedure call

    // ---- commands
    QList<int> CopyOrder(int copies);          // "&Auftrag kopieren": the new order nrs
    void CloseOrder();                         // "Auftrag abschließen"
    int CloseFiltered();                       // "Gefilterte Aufträge abschließen": orders closed
    bool SearchInvoice(const QString& text);   // "&Rechnung suchen"
    bool SearchOrder(const QString& column, const QString& text); // nr or auftragsnr
    bool QuickSearch(const QString& text);     // the quick search edit: auftragsnr in the list
    bool EnterPickupNumber();                  // "Bestell- oder Pickupnr."
    bool UpdateCustomerData();                 // "K&undendaten aktualisieren"
    int NewDeliveryNote();                     // "&LS": the new note's nr, 0 when none was made
    bool ShowOrder(const QString& column, const QVariant& value); // Zeige_Fenster with archive retry
    void SetOrderedQuantity(int sonprNr, double quantity);
    // "CTL.Auftrag.IB_EditSonpr_nr=" and "CTL.Auftrag.IB_Edit_kdnr=" lines filter the orders
    // (values bound; other lines and non-numbers are ignored); no lines clear the filter.
    void FilterBy(const QStringList& lines);
    static QString SonprCriterion() { return QStringLiteral("CTL.Auftrag.IB_EditSonpr_nr="); }
    static QString KdnrCriterion() { return QStringLiteral("CTL.Auftrag.IB_Edit_kdnr="); }

private:
    // Inserting or editing one level while the other is edited is refused with the guard text.
    void RefuseWhileEditing(const Dataset& otherLevel) const;
    // The same while a delivery note or a delivery position is being edited.
    void RefuseWhileEditingNotes() const;
    void WireOrders();
    void WirePositions();
    void OrderBeforePost();
    void OrderAfterPost();
    void PositionBeforePost();
    void PositionAfterPost();
    void ReopenOrders();
    void ApplyFilter();
    kv::fb::Transaction& Tx() const;
    QVariant Single(const QString& sql, const QVariantList& params) const;
    LineInput LineOf() const;
    bool MoveCallOffs(int kdnr, int oldVnr, int newVnr, int orderNr);
    void CalcOrder(Dataset& d);

    // The last announcement date asked for during an edit: the calculation runs again on every
    // field change, mostly with the same inputs.
    struct AvisKey {
        int kdnr = 0, vnr = 0, werk = 0;
        QDate termin;
        QString zeit;
        bool operator==(const AvisKey&) const = default;
    };
    mutable std::optional<std::pair<AvisKey, std::optional<QDate>>> m_lastAvis;

    TOBK_Connection& m_connection;
    TOBK_Transaction& m_transaction;
    OrderUser m_user;
    TOBK_Query* m_orders = nullptr;
    TOBK_Query* m_positions = nullptr;
    TOBK_Query* m_customerOrders = nullptr;
    TOBK_Query* m_ffcheck = nullptr;
    bool m_archive = false;
    int m_werk = 0;
    std::unique_ptr<kv::fb::Transaction> m_posnrLock;
    bool m_copying = false;
    bool m_lagerFollowsWerk = false;
    QStringList m_criteria; // conditions of FilterBy
    std::unique_ptr<LieferscheinData> m_notes;
    std::unique_ptr<DeliveryNotesData> m_deliveries;
};

} // namespace kv::sales::orders
