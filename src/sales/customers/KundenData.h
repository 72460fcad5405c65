#pragma once
// The rules of the customer window: the customer list with its views and orderings, new
// numbers, field rules, the save and delete checks, the modification rights and the
// shipping addresses. No widgets: tests drive it directly against a database.
#include "shell/mainform/Notizlog.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>

namespace kv {
class Dataset;
class Field;
class TOBK_Connection;
class TOBK_Query;
class TOBK_Transaction;
namespace fb {
class FbError;
class Transaction;
} // namespace fb
} // namespace kv

namespace kv::sales::customers {

// Who works in the window, as the main window says it.
struct CustomerUser {
    QString userName;
    QString vertreterFilter; // empty: no representative filter
    bool adminMode = false;
    bool plant2 = false;                             // the account sees plant 2 only
    std::function<bool(const QString& id)> hasRight; // a policy id such as "002.001."
    bool Has(const QString& id) const { return hasRight && hasRight(id); }
};

// One view of the customer list: the main query's parameters and the window caption.
struct CustomerView {
    QString menuText;
    int fibu = 0;
    int lieferstop = 0;
    int bonus = 0;
    int interessent = 0;
    QString caption;
    QString right; // needed to choose it; empty: everyone
};

// What the customer list and its detail lists let the user do.
struct CustomerModify {
    bool insert = false;
    bool edit = false;
    bool remove = false;
};

// The lists of the window's tabs beside shipping addresses and bonus rules; each follows the
// current customer.
enum class CustomerDetail {
    YearSums,
    LastInvoices,
    OpenOrders,
    TopArticles,
    TopGroups,
    News, // "Status"
    Sales,
    Articles,
    PriceUpdates,
    Features,
    Contacts,
    Links,
    Count_,
};

class TKundenData : public QObject {
    Q_OBJECT
public:
    static const QList<CustomerView>& Views();
    static const QStringList& Orderings(); // menu texts, "Nr" … "matchcode"
    static QString CustomerSql();          // without where and order
    static QString CustomerWhere();        // the views' condition
    static QString VertreterFilterClause() { return QStringLiteral(" and (f_vertreter(vertreter1, :vfilter)=1)"); }
    static QString ShipToSql();
    static QString BonusSql();
    static QString DetailSql(CustomerDetail detail);
    // "Umsatz": per store, year and month, or per store and year.
    static QString SalesSql(bool perYear);

    // Number ranges: domestic 100000 … 299999, foreign 300000 … 899999. The number after the
    // lowest number whose successor is free; 1 when the range holds no customer.
    static int NextFreeNumber(kv::fb::Transaction& tx, bool foreign);

    TKundenData(TOBK_Connection& connection, TOBK_Transaction& transaction, CustomerUser user,
                QObject* parent = nullptr);

    const CustomerUser& User() const { return m_user; }
    TOBK_Query& Customers() const { return *m_customers; }
    // The lists of the tabs are made when first asked for (a window shows one tab at a time);
    // one made after Open() opens at once.
    TOBK_Query& ShipTo() const;
    TOBK_Query& Bonus() const;
    TOBK_Query& Detail(CustomerDetail detail) const;
    // The "Status" tab's top articles and groups count deliveries from this day on.
    void SetTopSince(const QDate& since);
    void SetSalesPerYear(bool perYear);

    // Opens the customer list in view `index` of Views(); false (nothing changed) when the
    // user lacks the view's right.
    bool SetView(int index);
    int View() const { return m_view; }
    QString Caption() const;
    void SetOrdering(int index);
    int Ordering() const { return m_ordering; }
    void Open();

    // "Neuer Kunde": asks domestic or foreign (Yes/No/Help) and appends a record with the
    // defaults and the next free number. False when the user ended the question.
    bool NewCustomer(QWidget* parent = nullptr);
    // Posts the customer list. A new customer whose number another workstation took in the
    // meantime gets the next free number and is saved again.
    void PostCustomer();

    // The save check's problems in order (the record's current values); also fills an empty
    // lieferantennr2 from lieferantennr.
    QStringList CustomerProblems();
    // The shipping address's problems; clears a cutoff that is not "hh:mm".
    QStringList ShipToProblems();
    // Refusal of deleting the current customer; empty when nothing is in the way.
    QString DeleteRefusal();
    // What the user may do with the customer list (fibu: the current customer's flag) and
    // with its detail lists.
    CustomerModify CustomerRights(bool fibu) const;
    CustomerModify DetailRights() const;
    // Columns that cannot be changed while editing the current customer.
    QStringList ReadOnlyColumns();

    // Zeige_Fenster 111 and 112: "CTL.<form>.<component>=<value>" lines for the customer number
    // ("KdnrEdit", "nr") and a shipping address's "abladestelle", "lagerort", "verbrauchsstelle"
    // become the list's filter (values bound); true when a customer is left.
    bool ApplyShowCriteria(const QStringList& lines);

    // The small dialogs' work, each in one transaction of its own; all lists are refreshed
    // afterwards. A failure rolls back and throws kv::Error.
    // A copy of customer `from` (with its shipping addresses) under the next free number of its
    // range; the new number.
    int CopyCustomer(int from);
    // A customer of its own for a wholesaler's shipping address: name and address from the
    // address, the terms from the wholesaler, supplied through it; the new number.
    int CreateWholesalerCustomer(int shipToId);
    // Moves the orders of a shipping address, and the articles only those orders use, to
    // customer `to`; the number of orders moved.
    int MoveShipTo(int shipToId, int to);
    void RefreshAll();

    // "%d - %s" lines of the bonus tab's pop-up menus.
    QStringList RulesPoolingInto(int kdnr);
    QStringList CustomersPooledBy(int kdnr);

Q_SIGNALS:
    void captionChanged(const QString& caption);

private:
    void installCustomerRules(Dataset& ds);
    void installShipToRules(Dataset& ds);
    void installBonusRules(Dataset& ds);
    void checkCustomerBeforePost(Dataset& ds);
    void logPosted(const QString& selectSql, kv::mainform::TNotizKind kind, const QVariantMap& before,
                   const Dataset& ds);
    void checkShipToBeforePost(Dataset& ds);
    void checkCustomerBeforeDelete(Dataset& ds);
    void applyModifyRights();
    TOBK_Query* makeLinked(const QString& name, const QString& sql, const QString& table, const QString& key,
                           const QString& generator, const QString& link);
    TOBK_Query* makeDetail(CustomerDetail detail, const QString& table, const QString& link, const QString& generator);
    TOBK_Query* makeShipTo();
    TOBK_Query* makeBonus();
    TOBK_Query* makeDetail(CustomerDetail detail);
    void made(TOBK_Query& q); // rights and opening of a list made late
    QList<TOBK_Query*> madeLists() const;
    void guardModify(Dataset& ds, const QString& right);
    bool exists(const QString& sql, const QVariant& value);
    bool overridden(const QStringList& problems);
    bool autoNumbered() const;

    TOBK_Connection& m_connection;
    TOBK_Transaction& m_transaction;
    CustomerUser m_user;
    TOBK_Query* m_customers = nullptr;
    mutable TOBK_Query* m_shipTo = nullptr;
    mutable TOBK_Query* m_bonus = nullptr;
    mutable QList<TOBK_Query*> m_details; // by CustomerDetail, null until made
    bool m_opened = false;
    QDate m_topSince;
    bool m_salesPerYear = false;
    int m_view = 0;
    int m_ordering = 0;
    int m_autoNumber = 0; // the number NextFreeNumber gave the insert (0: none)
    bool m_autoForeign = false;
    QVariantMap m_customerBefore; // values when the edit started (change log)
    QVariantMap m_shipToBefore;
    // What the change log writes after a save went through: insert or edit.
    kv::mainform::TNotizKind m_customerLogKind = kv::mainform::TNotizKind::Edit;
    kv::mainform::TNotizKind m_shipToLogKind = kv::mainform::TNotizKind::Edit;
    bool m_inRule = false;
};

// The bonus NAME rule on a bonus row being edited: any change clears kdnr_link; an all-digit
// name that is a customer number makes the row a pooled row of that customer.
void ApplyBonusName(kv::fb::Transaction& tx, Dataset& bonus);

} // namespace kv::sales::customers
