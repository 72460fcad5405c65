#pragma once
// The detail tabs of the customer articles window below the article list: their queries (only
// the visible one is open), the indicator of each tab, the sales figures per month or year, the
// pictures and documents, the production data with the standard times, the blanket orders and
// the article text preview. No widgets: tests drive it directly.
#include <QDate>
#include <QImage>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <QHash>
#include <QMap>

#include <functional>

namespace kv {
class TOBK_Connection;
class TOBK_Query;
class TOBK_Transaction;
} // namespace kv

namespace kv::sales::articles {

class TSonderpreiseData;

// In the order of the window's tabs.
enum class ArticleTab {
    Preise,
    Umsatz,
    Bilder,
    Dokumente,
    Artikelset,
    Fertigung,
    Artikelgruppe,
    Preisakt,
    Disposition,
    ArtikelLink,
    Rahmenauftrag,
    Artikeltext,
    Weiteres
};
inline constexpr int kArticleTabCount = 13;
enum class FertigungPage { Produktion, Verarbeitung };

// What the standard-time catalogue entry receives for one row of "Verarbeitung".
struct StandardTimePreset {
    int mode = 1; // 1 add, 2 edit
    int sonprNr = 0;
    QVariant kostenstelle;
    int posnr = 1;
    QVariant sollzeit[5];
    QVariant ruestzeit;
    QDate gueltigVon;
    QDate gueltigBis;
    QString pruefnr;
    QString grund = QStringLiteral("Manuelle Änderung");
    QString vermerke;
    QString mengeneinheit = QStringLiteral("1");
    bool refaMann = false;
};

// How a price scale row is drawn.
enum class ScaleLook { Valid, NotToday, BadPeriod };

class ArticleTabsData : public QObject {
    Q_OBJECT
public:
    static QStringList Captions();
    static QString UmsatzSql(bool perMonth);
    static QString BilderSql();
    static QString DokumenteSql();
    static QString ProduktionSql();
    static QString VerarbeitungSql();
    static QString ArtikelgruppeSql();
    static QString PreisaktSql();
    static QString DispositionSql();
    static QString LinkSql();
    static QString RahmenauftragSql();
    // Pictures are loaded from these files only.
    static bool IsPictureFile(const QString& path);
    // A scale without both dates or with the end before the start never takes part in orders.
    static ScaleLook ScaleLookOf(const QVariant& gueltig, const QVariant& von, const QVariant& bis);

    ArticleTabsData(TSonderpreiseData& articles, TOBK_Connection& connection, TOBK_Transaction& transaction,
                    QObject* parent = nullptr);
    ~ArticleTabsData() override;

    // The query a tab shows (the article query itself for "Artikeltext" and "Weiteres").
    TOBK_Query* QueryOf(ArticleTab tab, FertigungPage page = FertigungPage::Produktion) const;
    // Opens the query of `tab` (and of the "Fertigung" sub-page) and closes every other one.
    void Show(ArticleTab tab, FertigungPage page = FertigungPage::Produktion);
    ArticleTab Visible() const { return m_visible; }
    FertigungPage VisiblePage() const { return m_page; }
    // The tab has data for the current article (the list's indicator columns).
    bool HasData(ArticleTab tab) const;
    // The current article is a component of some set.
    bool UsedInSets() const;
    // The editable tabs follow the window's editing right (read again on activation).
    void ApplyRights();

    // ---- Search: while the list is searched the visible tab takes criteria too, and the list
    // keeps only articles with a row of that tab matching them. Tabs of figures (sales, stock,
    // production plan, links) have no criteria of their own.
    static bool Searchable(ArticleTab tab, FertigungPage page = FertigungPage::Produktion);
    void SetSearchCriterion(TOBK_Query& tabQuery, const QString& field, const QString& text);
    void SetSearchCriterion(ArticleTab tab, const QString& field, const QString& text,
                            FertigungPage page = FertigungPage::Produktion);
    // Runs the list's search with the tabs' criteria; a value that fits no column throws its
    // German message and the list stays in search mode.
    void ApplySearch();

    QDate today = QDate::currentDate();

    // ---- "Umsatz"
    void SetUmsatzPerMonth(bool perMonth);
    bool UmsatzPerMonth() const { return m_perMonth; }

    // ---- "Disposition": the period and kind handed to stat_inventur
    QDate dispositionVon;
    QDate dispositionBis;
    int dispositionTyp = 0;
    void RefreshDisposition();

    // ---- "Rahmenauftrag": today outside the row's period (drawn grey)
    bool BlanketOutsidePeriod(int row) const;
    QString BlanketKey() const; // the article for "Zum Rahmenauftrag"

    // ---- "Artikeltext": the text the documents print, composed with the group's text
    QString TextPreview() const;

    // ---- "Bilder"
    bool LoadPicture(const QString& path);
    bool SavePicture(const QString& path) const;
    bool DeletePicture();
    QImage CurrentPicture() const;
    // The scanner; without one the workstation has no scanner support.
    std::function<QImage()> scanner;
    bool Scan(bool hasRight);

    // ---- "Dokumente"
    bool AddDocument(const QString& path);
    bool OpenCurrentDocument() const;

    // ---- "Fertigung" / "Verarbeitung": standard times go through the catalogue entry
    bool adminMode = false;
    bool refaMann = false;
    bool copying = false; // the article copy writes standard times itself
    StandardTimePreset PresetOf(int mode) const;
    // The catalogue entry; true when an entry was made, `protocolFile` its protocol. Without
    // it a notice says that the entry is not available.
    std::function<bool(const StandardTimePreset&, QString& protocolFile)> standardTimeEntry;
    // Before a row is edited or added: true lets the change go on directly (admin mode, "Ja").
    bool StandardTimeChange(int mode);

private:
    void FollowArticle();
    void FollowSearch();
    void UpdateDetailSearch();
    void WireVerarbeitung();
    QVariant Current(const char* column) const;

    TSonderpreiseData& m_articles;
    TOBK_Connection& m_connection;
    TOBK_Transaction& m_transaction;
    TOBK_Query* m_umsatz = nullptr;
    TOBK_Query* m_bilder = nullptr;
    TOBK_Query* m_dokumente = nullptr;
    TOBK_Query* m_produktion = nullptr;
    TOBK_Query* m_verarbeitung = nullptr;
    TOBK_Query* m_artikelgruppe = nullptr;
    TOBK_Query* m_preisakt = nullptr;
    TOBK_Query* m_disposition = nullptr;
    TOBK_Query* m_link = nullptr;
    TOBK_Query* m_rahmen = nullptr;
    ArticleTab m_visible = ArticleTab::Preise;
    FertigungPage m_page = FertigungPage::Produktion;
    bool m_perMonth = true;
    // The list's search: the tabs' criteria when it began (a cancel puts them back), whether
    // it was run, and what did not fit a column.
    QHash<TOBK_Query*, QMap<QString, QString>> m_criteriaBefore;
    bool m_listSearching = false;
    bool m_listSearched = false;
    QString m_searchError;
};

} // namespace kv::sales::articles
