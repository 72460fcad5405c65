#pragma once
// The rules of the customer articles window: the article list with its indicator columns and
// representative filter, field rules, the protection of articles used in orders, save checks,
// price scales, the copy, set components and the set tree, going to an article and the quick
// filters. No widgets: tests drive it directly.
#include <QDate>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include "sales/services/PricePerLengthOrArea.h"

#include <functional>

namespace kv {
class Dataset;
class TOBK_Connection;
class TOBK_Query;
class TOBK_Transaction;
namespace fb {
class Transaction;
}
} // namespace kv

namespace kv::sales::articles {

inline constexpr int kArtikelModule = 13;

struct ArticleUser {
    QString userName;
    QString vertreterFilter; // empty: every representative
    bool adminMode = false;
    bool plant2 = false; // the plant-2 restriction: the window is read-only
    std::function<bool(const QString& right)> hasRight;
};

// One node of the set tree: the article, its text and whether it was left unexpanded because
// it already lies on the path from the root (a cycle stored in the database).
struct SetTreeNode {
    int nr = 0;
    QString text;   // "name / material" of the article group
    int anzPos = 0; // the article's own components
    bool repeated = false;
    QList<SetTreeNode> children;
};

enum class QuickFilter { KdArtnr, KdName, KdArtBez };

class TSonderpreiseData : public QObject {
    Q_OBJECT
public:
    static QString ArticlesSql();
    static QString VertreterFilterSql();
    static QString ScalesSql();
    static QString SetComponentsSql();
    static QString ShipToLookupSql();    // ":kdnr" the article's customer
    static QString ComponentLookupSql(); // ":kdnr" the set's customer
    static QStringList ComponentLookupOrderings(); // what the selection window offers
    // "Nr", "Kdnr", "Artikelnr", "Verkaufsdatum"; anything else gives "Nr".
    static QString OrderByOf(const QString& ordering);
    static QStringList Orderings();
    // Protected columns of an article used in orders (lower case, in the stored order).
    static QStringList ProtectedColumns(bool right002, bool right004);
    // "ab-12 c" → "*AB*12*C*"; only the customer article number maps other characters to "*".
    static QString QuickFilterText(QuickFilter kind, const QString& text);
    static QString CriterionName(QuickFilter kind);
    // Carrier dimensions "WWWWLLLLHHHH" as three right-aligned four-character integers; empty
    // for "000000000000" or an unreadable text (the article's own fields count then).
    static QStringList CarrierDimensions(const QString& ediAbmessung);

    TSonderpreiseData(TOBK_Connection& connection, TOBK_Transaction& transaction, ArticleUser user,
                      QObject* parent = nullptr);
    ~TSonderpreiseData() override;

    TOBK_Query& Articles() const { return *m_articles; }
    TOBK_Query& Scales() const { return *m_scales; }
    TOBK_Query& SetComponents() const { return *m_set; }
    const ArticleUser& User() const { return m_user; }
    void Open();

    QDate today = QDate::currentDate(); // tests pin it

    // ---- list
    void SetActiveOnly(bool on); // off: inactive articles are listed too
    bool ActiveOnly() const { return m_activeOnly; }
    void SetOrdering(const QString& ordering);
    // Rights are read again on every activation of the window.
    void ReadRights();
    bool CanModify() const { return m_canModify; }

    // ---- field rules and protection
    bool fieldRulesOn = true;
    QStringList carrierDims; // shown read-only instead of LM_B/LM_L/LM_H when not empty
    void CustomerChanged();
    void ArticleGroupChanged();
    void CarrierChanged();
    void ApplyProtection();   // when editing starts
    bool initialised = false; // the window is shown: read-only columns are put back
    void PutBackReadOnly();
    QStringList ReadOnlyColumns() const;

    // ---- commands
    bool Copy();                                      // "Artikel kopieren"
    int UpdatePieceWeights(const QList<int>& marked); // "Aktualisierung Stückgewicht"
    // Its work without the questions: the marked (else every listed) article, then the list
    // read again; the number of articles.
    int WritePieceWeights(const QList<int>& marked);
    bool GotoArticle(const QString& text);
    bool ApplyQuickFilter(QuickFilter kind, const QString& text, const QString& statusHint = {});
    // After a save (the window runs them with its timers).
    void AfterSaveDimensions();
    bool OpenOrdersQuestion();
    bool copied = false; // the last post was a copy: no open-orders question
    // The set tree of an article: its components recursively, or the sets that use it.
    static SetTreeNode SetTree(kv::fb::Transaction& tx, int nr, bool references);
    static QString SetTreeCaption(int nr, bool references);
    SetTreeNode CurrentSetTree(bool references) const;
    // Ship-to addresses that received the article: title and rows "kdnr name / v_nr v_name …".
    QString ShipToTitle(int nr, int count) const;
    QStringList ShipTo(int nr) const;
    // A condition on the rows of the tabs (for the list's search), with its parameters; takes
    // effect when the list is opened or searched next.
    void SetDetailSearch(const QString& condition, const QVariantMap& params);
    QString DetailSearch() const { return m_detailSearch; }

private:
    void AddLookups();
    void WireArticles();
    void WireScales();
    void WireSet();
    void ArticleBeforePost();
    void ScaleBeforePost();
    void ComponentChanged(const QVariant& value);
    void Reopen();
    void ApplyFilter();
    kv::fb::Transaction& Tx() const;
    QVariant Single(const QString& sql, const QVariantList& params) const;
    QVariantMap StoredRow(int nr) const;
    bool CarrierFixed() const;

    TOBK_Connection& m_connection;
    TOBK_Transaction& m_transaction;
    ArticleUser m_user;
    TOBK_Query* m_articles = nullptr;
    TOBK_Query* m_scales = nullptr;
    TOBK_Query* m_set = nullptr;
    bool m_activeOnly = true;
    bool m_canModify = false;
    QStringList m_criteria;
    ArticleMeasures m_measures;
    int m_measuresOf = -1;
    QVariantMap m_criteriaParams;
    QString m_detailSearch;
    QVariantMap m_detailParams;
};

} // namespace kv::sales::articles
