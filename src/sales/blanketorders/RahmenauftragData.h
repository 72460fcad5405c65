#pragma once
// The rules of the blanket orders ("Rahmenauftrag"): the list of contracts per customer
// article with delivered and remaining quantity, the plant chooser, the jumps to the orders
// and the customer article, printing, the save check, and the hint the order entry shows
// while a contract for the article runs. No widgets: tests drive it directly.
#include <QDate>
#include <QObject>
#include <QString>
#include <QStringList>

namespace kv {
class TOBK_Connection;
class TOBK_Query;
class TOBK_Transaction;
class Dataset;
namespace fb {
class Transaction;
}
} // namespace kv

namespace kv::sales::blanketorders {

inline constexpr int kBlanketModule = 14;
// Zeige_Fenster kinds the window jumps to: the orders of a customer article, the customer article.
inline constexpr int kOrdersOfArticleKind = 102;
inline constexpr int kCustomerArticleKind = 13;
// Zeige_Fenster kinds this window serves: contracts of a customer article, of an article group.
inline constexpr int kBlanketOfCustomerArticleKind = 106;
inline constexpr int kBlanketOfArticleKind = 107;

class TRahmenauftragData : public QObject {
    Q_OBJECT
public:
    // The list's statement; the window's query uses this text, nothing else repeats it.
    static QString ListSql();
    // The delivered quantity of a contract (alias ra): deliveries of its customer article with
    // a service date inside the contract's term.
    static QString DeliveredSql();
    // The stored report "Drucken" asks for.
    static QString ReportId() { return QStringLiteral("105"); }
    // The customer article lookup of the contract's SONPR_NR (shown articles only).
    static QString CustomerArticleLookupSql();
    // The plant chooser's criteria line (0 every plant: the line clears the criterion).
    static QString PlantCriterion(int plant);
    // The search component the plant chooser fills, as stored criteria name it.
    static QString PlantComponent() { return QStringLiteral("cbOBK_SearchPanel1_0"); }

    // The hint the order entry shows when a position gets customer article `sonprNr`: the first
    // contract of the article running on `today`, or an empty text when none runs.
    //   QString TRahmenauftragData::BlanketOrderHint(kv::fb::Transaction& tx, int sonprNr,
    //                                                const QDate& today = QDate::currentDate());
    // The orders window calls it with its window transaction's fb() and shows a non-empty text
    // through ShowBlanketOrderHint (same arguments; true when a hint was shown).
    static QString BlanketOrderHint(kv::fb::Transaction& tx, int sonprNr, const QDate& today = QDate::currentDate());
    static bool ShowBlanketOrderHint(kv::fb::Transaction& tx, int sonprNr, const QDate& today = QDate::currentDate());

    TRahmenauftragData(TOBK_Connection& connection, TOBK_Transaction& transaction, QObject* parent = nullptr);

    TOBK_Query& Blanket() const { return *m_blanket; }
    void Open();

    // "Alle Werke" (0), plant 1 or 2: the plant criterion of the list, other criteria stay.
    void SetPlant(int plant);
    int Plant() const { return m_plant; }

    // "Zum Auftrag...": the orders of the current contract's customer article (kind 102, key the
    // orders window's criteria line "CTL.Auftrag.IB_EditSonpr_nr=<sonpr_nr>"); "Zum Sonderpr...":
    // that customer article (kind 13, key sonpr_nr). False with nothing to jump to.
    bool ZumAuftrag();
    bool ZumSonderpreis();
    // "Drucken": the report through the report centre, with the current contract's NR and SONPR_NR.
    void Print(const QString& reportId = ReportId());

    // Kinds 106 / 107: the criteria lines for contracts of customer article / article group `key`
    // (a key that is already a "CTL." line is used as it is).
    static QStringList KindCriteria(int kind, const QString& key);

    // The save check of a contract; empty when it may be saved.
    static QString SaveProblems(const Dataset& row);

private:
    bool Jump(int kind);
    TOBK_Query* m_blanket = nullptr;
    int m_plant = 0;
};

} // namespace kv::sales::blanketorders
