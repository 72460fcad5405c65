/*
 * Holds the datasets behind the article window's tabs: one query per tab, most tied to the article
 * list by a master link, and a few taken directly from TSonderpreiseData. Show keeps only the
 * visible tab's query open. FollowArticle rebinds the two queries that cannot use a master link,
 * and FollowSearch keeps the visible tab's search mode in step with the list's. Criteria typed
 * into tabs are turned by UpdateDetailSearch into exists subqueries for the article list; they are
 * saved when the list enters search mode and restored on cancel. Further helpers handle pictures
 * and documents, and route edits of the processing rows through the standard time catalogue.
 */
#include "sales/articles/ArticleTabsData.h"

#include "base/Error.h"
#include "core/helpers/Alerts.h"
#include "data/services/ArticleTexts.h"
#include "platform/dataset/Connection.h"
#include "platform/dataset/Field.h"
#include "platform/dataset/SearchCriteria.h"
#include "platform/dataset/TOBK_Query.h"
#include "platform/firebird/Statement.h"
#include "platform/firebird/Transaction.h"
#include "sales/articles/SonderpreiseData.h"
#include "sales/common/Rules.h"
#include "shell/mainform/Documents.h"

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QUrl>

namespace kv::sales::articles {

namespace {

// Indexed by int(tab): the article list's indicator column for each tab. A null entry means
// HasData finds no indicator here, so Artikelgruppe, Disposition and Weiteres never report data,
// while Fertigung and Artikeltext are answered before this table is consulted.
const char* kIndicator[kArticleTabCount] = {"I_PREISE",   "I_UMSATZ",  "I_BILDER", "I_DOKUS",          "I_ARTIKELSET",
                                            nullptr,      nullptr,     "I_PREISAKT", nullptr,          "I_LINK",
                                            "I_RAHMENAUFTRAG", nullptr, nullptr};

TOBK_Query* MakeQuery(TOBK_Connection& connection, TOBK_Transaction& transaction, QObject* parent,
                      const QString& name, const QString& sql)
{
    // Every tab query shares the window's connection and transaction and is a child of parent, so
    // it is deleted together with this object.
    auto* q = new TOBK_Query(connection, &transaction, parent);
    q->setObjectName(name);
    q->setSql(sql);
    return q;
}

QDateTime Midnight(const QDate& d)
{
    // Lower bound for Disposition. The upper bound is 23:59:59 of dispositionBis, so both end days
    // are included.
    return QDateTime(d, QTime(0, 0));
}

// The tabs whose rows can narrow the list: the tab's column that names the article and the
// article list's column it matches.
struct SearchLink {
    ArticleTab tab;
    FertigungPage page;
    const char* detail;
    const char* master;
};
// Only these tabs accept search criteria. detail is the column in the tab's query that names the
// article; master is the article-list expression it must equal. Artikelgruppe matches by group
// number (s.artikelnr), not by article. Fertigung is listed only with Verarbeitung, so the
// production page cannot be searched.
const SearchLink kSearchLinks[] = {
    {ArticleTab::Preise, FertigungPage::Produktion, "ID", "s.nr"},
    {ArticleTab::Bilder, FertigungPage::Produktion, "SONPR_NR", "s.nr"},
    {ArticleTab::Dokumente, FertigungPage::Produktion, "REF_NR", "s.nr"},
    {ArticleTab::Artikelset, FertigungPage::Produktion, "SONPR_NR", "s.nr"},
    {ArticleTab::Fertigung, FertigungPage::Verarbeitung, "SONPR_NR", "s.nr"},
    {ArticleTab::Artikelgruppe, FertigungPage::Produktion, "NR", "s.artikelnr"},
    {ArticleTab::Preisakt, FertigungPage::Produktion, "SONPR_NR", "s.nr"},
    {ArticleTab::Rahmenauftrag, FertigungPage::Produktion, "SONPR_NR", "s.nr"},
};

// Chooses how buildSearchCondition reads typed text for a column. Text is checked first. Any
// positive scale, such as NUMERIC(15,2), is a decimal Number before the integer types are tested.
// Timestamps marked dateOnly are searched as dates, and unknown types fall back to Text.
SearchKind KindOf(const Field& f)
{
    using kv::fb::SqlType;
    if (f.isText())
        return SearchKind::Text;
    if (f.scale() > 0)
        return SearchKind::Number;
    switch (f.type()) {
    case SqlType::SmallInt:
    case SqlType::Integer:
    case SqlType::BigInt:
        return SearchKind::Integer;
    case SqlType::Float:
    case SqlType::Double:
        return SearchKind::Number;
    case SqlType::Date:
        return SearchKind::Date;
    case SqlType::Time:
        return SearchKind::Time;
    case SqlType::Timestamp:
        return f.dateOnly ? SearchKind::Date : SearchKind::DateTime;
    default:
        return SearchKind::Text;
    }
}

} // namespace

// ------------------------------------------------------------------ statements

QStringList ArticleTabsData::Captions()
{
    return {QStringLiteral("Preise"),        QStringLiteral("Umsatz"),        QStringLiteral("Bilder"),
            QStringLiteral("Dokumente"),     QStringLiteral("Artikelset"),    QStringLiteral("Fertigung"),
            QStringLiteral("Artikelgruppe"), QStringLiteral("Preisakt."),     QStringLiteral("Disposition"),
            QStringLiteral("Artikel-Link"),  QStringLiteral("Rahmenauftrag"), QStringLiteral("Artikeltext"),
            QStringLiteral("Weiteres")};
}

QString ArticleTabsData::UmsatzSql(bool perMonth)
{
    // Invoiced delivery notes only; quantity in square metres from the article's centimetres.
    const QString month = perMonth ? QStringLiteral(" extract(month from ls.versanddatum) as monat,") : QString();
    const QString monthGroup = perMonth ? QStringLiteral(", extract(month from ls.versanddatum)") : QString();
    // Example: with perMonth the columns are lagernr, jahr, monat, umsatz_eur, liefermenge,
    // gewicht_kg, qm, grouped by year and month; without it monat is left out. An article of 120 x
    // 80 cm delivered 50 times gives 1.2 * 0.8 * 50 = 48 qm. The piece weight in grams times the
    // quantity, divided by 1000, gives kg. The master link adds the article filter.
    return QStringLiteral("select a.lager as lagernr, extract(year from ls.versanddatum) as jahr,") + month
        + QStringLiteral(" sum(lp.wert_eur) as umsatz_eur, sum(lp.liefermenge) as liefermenge,"
                         " sum(lp.liefermenge * s.ges_gewicht) / 1000 as gewicht_kg,"
                         " sum(s.laenge / 100 * s.breite / 100 * lp.liefermenge) as qm"
                         " from t_liefer_pos lp"
                         " join t_lieferschein ls on ls.nr=lp.liefernr"
                         " left join t_auftrag a on a.nr=ls.auftragsnr"
                         " join t_sonderpreise s on s.nr=lp.sonpr_nr"
                         " where ls.rechnungsnr>0"
                         " group by a.lager, extract(year from ls.versanddatum)")
        + monthGroup;
}

QString ArticleTabsData::BilderSql()
{
    return QStringLiteral("select f.* from t_foto f");
}

QString ArticleTabsData::DokumenteSql()
{
    return QStringLiteral("select d.* from t_dokus d where d.doktyp=1");
}

QString ArticleTabsData::ProduktionSql()
{
    // Combined with the order set in the constructor (newest plan first), "first 10" keeps the ten
    // most recent production plan rows of the article.
    return QStringLiteral("select first 10 p.jahr, p.kw, pp.* from t_prodplanpos pp"
                          " join t_prodplan p on p.nr=pp.prodplan");
}

QString ArticleTabsData::VerarbeitungSql()
{
    return QStringLiteral("select l.* from t_lohnschein l");
}

QString ArticleTabsData::ArtikelgruppeSql()
{
    return QStringLiteral("select a.* from t_artikel a");
}

QString ArticleTabsData::PreisaktSql()
{
    return QStringLiteral("select p.* from t_preisakt p");
}

QString ArticleTabsData::DispositionSql()
{
    // Stored procedure arguments; all four are bound by FollowArticle, because a master link
    // cannot supply them.
    return QStringLiteral("select * from stat_inventur(:nr,:von,:bis,:typ)");
}

// Example: a link row with nr1=5 and nr2=9, viewed from article 9, joins o on 5; viewed from 5, it
// joins o on 9.
QString ArticleTabsData::LinkSql()
{
    // Both directions of a link; the other article is named. The article is bound once.
    return QStringLiteral(
        "select l.*, a.name as artikelname, o.artikelnr_extern"
        " from t_nr_link l"
        " join t_sonderpreise cur on cur.nr=:nr"
        " left join t_sonderpreise o on o.nr=(case when l.nr1=cur.nr then l.nr2 else l.nr1 end)"
        " left join t_artikel a on a.nr=o.artikelnr"
        " where l.tabtyp='S' and (l.nr1=cur.nr or l.nr2=cur.nr)");
}

QString ArticleTabsData::RahmenauftragSql()
{
    // Counts every delivery of the article whose ship date lies within the order's start and end
    // dates, invoiced or not. The text is inserted twice: once for liefermenge, and once
    // subtracted from menge for restmenge. Example: menge 1000 with 350 delivered gives restmenge
    // 650.
    const QString delivered =
        QStringLiteral("(select coalesce(sum(lp.liefermenge), 0) from t_liefer_pos lp"
                       " join t_lieferschein ls on ls.nr=lp.liefernr"
                       " where lp.sonpr_nr=r.sonpr_nr and ls.versanddatum between r.startdatum and r.enddatum)");
    return QStringLiteral("select r.*, ") + delivered + QStringLiteral(" as liefermenge, r.menge - ") + delivered
        + QStringLiteral(" as restmenge from t_rahmenauftrag r");
}

bool ArticleTabsData::IsPictureFile(const QString& path)
{
    // The suffix after the last dot is compared in upper case. "a.jpg" and "A.BMP" pass, while
    // ".jpeg" and ".png" are refused.
    const QString suffix = QFileInfo(path).suffix().toUpper();
    return suffix == QLatin1String("BMP") || suffix == QLatin1String("JPG");
}

ScaleLook ArticleTabsData::ScaleLookOf(const QVariant& gueltig, const QVariant& von, const QVariant& bis)
{
    // A missing or reversed period is BadPeriod whatever gueltig holds; equal start and end dates
    // still count as a period. Otherwise gueltig 1 gives Valid and any other value gives NotToday.
    if (von.isNull() || bis.isNull() || bis.toDateTime() < von.toDateTime())
        return ScaleLook::BadPeriod;
    return gueltig.toInt() == 1 ? ScaleLook::Valid : ScaleLook::NotToday;
}

// ------------------------------------------------------------------ set-up

ArticleTabsData::ArticleTabsData(TSonderpreiseData& articles, TOBK_Connection& connection,
                                 TOBK_Transaction& transaction, QObject* parent)
    : QObject(parent), m_articles(articles), m_connection(connection), m_transaction(transaction)
{
    TOBK_Query* master = &articles.Articles();
    // A non-empty link is set as a master link of the form "detail column=master column"; an empty
    // one leaves the query to be bound by FollowArticle.
    const auto detail = [&](const char* name, const QString& sql, const QString& link) {
        TOBK_Query* q = MakeQuery(connection, transaction, this, QLatin1String(name), sql);
        if (!link.isEmpty())
            q->setMaster(master, {link});
        return q;
    };

    m_umsatz = detail("Umsatz", UmsatzSql(true), QStringLiteral("t_liefer_pos.sonpr_nr=nr"));
    // Positional ordering: column 2 is the year and, in the per-month form, column 3 is the month,
    // so the newest period comes first.
    m_umsatz->setOrderBy(QStringLiteral("2 desc, 3 desc"));
    m_umsatz->fieldsDisplayLabel = {QStringLiteral("LAGERNR=Lager"),
                                    QStringLiteral("JAHR=Jahr"),
                                    QStringLiteral("MONAT=Monat"),
                                    QStringLiteral("UMSATZ_EUR=Umsatz EUR"),
                                    QStringLiteral("LIEFERMENGE=Liefermenge"),
                                    QStringLiteral("GEWICHT_KG=Gewicht in kg"),
                                    QStringLiteral("QM=Qm")};
    m_umsatz->fieldsDisplayFormat = {QStringLiteral("UMSATZ_EUR=#,##0.00"), QStringLiteral("GEWICHT_KG=#,##0.0"),
                                     QStringLiteral("QM=#,##0.00"), QStringLiteral("LIEFERMENGE=#,##0")};

    m_bilder = detail("Bilder", BilderSql(), QStringLiteral("sonpr_nr=nr"));
    m_bilder->setTableName(QStringLiteral("t_foto"));
    m_bilder->setKeyFields({QStringLiteral("NR")});
    // NR of inserted rows is taken from the named generator. The same pattern is used for the
    // other editable tabs.
    m_bilder->setKeyGenerator(QStringLiteral("NR"), QStringLiteral("GEN_FOTO_NR"));
    m_bilder->setOrderBy(QStringLiteral("f.nr"));
    m_bilder->fieldsVisible = {QStringLiteral("NR=False"), QStringLiteral("SONPR_NR=False"),
                               QStringLiteral("BILD=False"), QStringLiteral("WURDE_MODIFIZIERT=False")};
    m_bilder->fieldsDisplayLabel = {QStringLiteral("DESCRIPTION=Beschreibung"),
                                    QStringLiteral("AUSRICHTUNG=Ausrichtung"),
                                    QStringLiteral("TEXTPOSITION=Textposition"),
                                    QStringLiteral("ASPEKT=Seitenverh."),
                                    QStringLiteral("LOHNSCHEIN=Lohnschein"),
                                    QStringLiteral("AUFKLEBER=Aufkleber"),
                                    QStringLiteral("AUFTRAGSBEST=Auftragsbest."),
                                    QStringLiteral("PRODAUFTRAG=Prod.-Auftrag")};

    m_dokumente = detail("Dokumente", DokumenteSql(), QStringLiteral("ref_nr=nr"));
    m_dokumente->setTableName(QStringLiteral("t_dokus"));
    m_dokumente->setKeyFields({QStringLiteral("NR")});
    m_dokumente->setKeyGenerator(QStringLiteral("NR"), QStringLiteral("GEN_DOKUS_NR"));
    m_dokumente->setOrderBy(QStringLiteral("d.posnr"));
    // A new document row is attached to the current article with doktyp 1, which matches
    // DokumenteSql's filter so the row stays visible. POSNR is one above the article's highest: a
    // maximum of 3 gives 4, and no rows give 1.
    m_dokumente->onNewRecord = [this](Dataset& d) {
        const QVariant nr = Current("NR");
        kv::fb::Statement st(m_transaction.fb(),
                             QStringLiteral(" select max(posnr) from t_dokus where ref_nr=? and doktyp=1"));
        Run(st, {nr});
        d.setValue(QStringLiteral("REF_NR"), nr);
        d.setValue(QStringLiteral("DOKTYP"), 1);
        d.setValue(QStringLiteral("POSNR"), (st.hasRow() ? st.value(0).toInt() : 0) + 1);
    };

    m_produktion = detail("Produktion", ProduktionSql(), QStringLiteral("t_prodplanpos.sonpr_nr=nr"));
    m_produktion->setOrderBy(QStringLiteral("p.jahr desc, p.kw desc, pp.nr desc"));
    // Production plan rows are shown only; their columns come from two tables.
    m_produktion->setReadOnly(true);

    m_verarbeitung = detail("Verarbeitung", VerarbeitungSql(), QStringLiteral("sonpr_nr=nr"));
    m_verarbeitung->setTableName(QStringLiteral("t_lohnschein"));
    m_verarbeitung->setKeyFields({QStringLiteral("NR")});
    m_verarbeitung->setKeyGenerator(QStringLiteral("NR"), QStringLiteral("GEN_LOHNSCHEIN_NR"));
    m_verarbeitung->setOrderBy(QStringLiteral("l.kostenstelle, l.posnr"));
    m_verarbeitung->fieldsVisible = {QStringLiteral("PROTOKOLL=False"), QStringLiteral("SONPR_NR=False")};

    m_artikelgruppe = detail("Artikelgruppe", ArtikelgruppeSql(), QStringLiteral("nr=artikelnr"));
    m_artikelgruppe->setReadOnly(true); // the article group window edits it

    m_preisakt = detail("Preisakt", PreisaktSql(), QStringLiteral("sonpr_nr=nr"));
    m_preisakt->setOrderBy(QStringLiteral("p.datum desc, p.nr desc"));
    m_preisakt->setReadOnly(true); // written by the price update

    // No master link: the article number and the period are bound by FollowArticle.
    m_disposition = detail("Disposition", DispositionSql(), {});
    m_disposition->setReadOnly(true);
    // The default period runs from 1 January of the current year to today, read from the today
    // member.
    dispositionVon = QDate(today.year(), 1, 1);
    dispositionBis = today;

    m_link = detail("ArtikelLink", LinkSql(), {});
    m_link->setTableName(QStringLiteral("t_nr_link"));
    m_link->setKeyFields({QStringLiteral("NR")});
    m_link->setKeyGenerator(QStringLiteral("NR"), QStringLiteral("GEN_NR_LINK_NR"));
    m_link->setOrderBy(QStringLiteral("l.nr"));
    // The joined name columns describe the other article; only the t_nr_link columns are meant to
    // be edited.
    m_link->fieldsReadOnly = {QStringLiteral("ARTIKELNAME=True"), QStringLiteral("ARTIKELNR_EXTERN=True")};
    m_link->onNewRecord = [this](Dataset& d) {
        // The current article becomes nr1 and TABTYP 'S' matches LinkSql's filter; the user
        // supplies the other end.
        d.setValue(QStringLiteral("NR1"), Current("NR"));
        d.setValue(QStringLiteral("TABTYP"), QStringLiteral("S"));
    };

    m_rahmen = detail("Rahmenauftrag", RahmenauftragSql(), QStringLiteral("sonpr_nr=nr"));
    m_rahmen->setOrderBy(QStringLiteral("r.startdatum desc, r.nr desc"));
    m_rahmen->setReadOnly(true); // the blanket order window edits them
    // Both columns are computed by RahmenauftragSql's subqueries.
    m_rahmen->fieldsDisplayLabel = {QStringLiteral("LIEFERMENGE=Liefermenge"), QStringLiteral("RESTMENGE=Restmenge")};

    // Queries without a master link follow the article themselves.
    connect(master, &Dataset::currentRowChanged, this, [this] { FollowArticle(); });
    // A reset (reload) of the list may change the current article without a row change, so both
    // signals rebind.
    connect(master, &Dataset::rowsReset, this, [this] { FollowArticle(); });
    connect(master, &Dataset::stateChanged, this, [this] { FollowSearch(); });
    // The list is read again while it leaves search mode only when the search was run.
    connect(master, &Dataset::rowsReset, this, [this] {
        // Set only when the list is reread after it has left Search while m_listSearching is still
        // true. FollowSearch reads this flag to tell a run search from a cancel.
        if (m_listSearching && m_articles.Articles().state() != DatasetState::Search)
            m_listSearched = true;
    });
    // Runs after every query exists. ApplyRights comes last so the editable tabs start read-only
    // when the window may not modify.
    WireVerarbeitung();
    ApplyRights();
}

ArticleTabsData::~ArticleTabsData() = default;

void ArticleTabsData::ApplyRights()
{
    // The window's editing right (and the plant-2 restriction) governs the editable tabs too.
    for (TOBK_Query* q : {m_bilder, m_dokumente, m_verarbeitung, m_link})
        q->setReadOnly(!m_articles.CanModify());
}

QVariant ArticleTabsData::Current(const char* column) const
{
    TOBK_Query& a = m_articles.Articles();
    // An invalid QVariant stands for "no article", for a closed or empty list; FollowArticle then
    // binds 0.
    if (!a.isActive() || a.isEmpty())
        return {};
    return a.value(QLatin1String(column));
}

TOBK_Query* ArticleTabsData::QueryOf(ArticleTab tab, FertigungPage page) const
{
    switch (tab) {
    case ArticleTab::Preise:
        // Preise and Artikelset use the article data's own queries. Artikeltext and Weiteres
        // return the article list itself, which Show and FollowSearch recognise and never close or
        // reopen. nullptr is returned only for values outside the enum.
        return &m_articles.Scales();
    case ArticleTab::Umsatz:
        return m_umsatz;
    case ArticleTab::Bilder:
        return m_bilder;
    case ArticleTab::Dokumente:
        return m_dokumente;
    case ArticleTab::Artikelset:
        return &m_articles.SetComponents();
    case ArticleTab::Fertigung:
        return page == FertigungPage::Produktion ? m_produktion : m_verarbeitung;
    case ArticleTab::Artikelgruppe:
        return m_artikelgruppe;
    case ArticleTab::Preisakt:
        return m_preisakt;
    case ArticleTab::Disposition:
        return m_disposition;
    case ArticleTab::ArtikelLink:
        return m_link;
    case ArticleTab::Rahmenauftrag:
        return m_rahmen;
    case ArticleTab::Artikeltext:
    case ArticleTab::Weiteres:
        return &m_articles.Articles();
    }
    return nullptr;
}

void ArticleTabsData::FollowArticle()
{
    // Procedure arguments and either side of a link cannot be master links: bound again here.
    const QVariant nr = Current("NR");
    for (TOBK_Query* q : {m_disposition, m_link}) {
        if (q == m_disposition) {
            q->setParam(QStringLiteral("von"), Midnight(dispositionVon));
            q->setParam(QStringLiteral("bis"), QDateTime(dispositionBis, QTime(23, 59, 59)));
            q->setParam(QStringLiteral("typ"), dispositionTyp);
        }
        // Computed before rebinding. A parameter that was never set counts as a change, so the
        // first bind after opening also refreshes.
        const bool changed = q->param(QStringLiteral("nr")) != nr || !q->param(QStringLiteral("nr")).isValid();
        q->setParam(QStringLiteral("nr"), nr.isValid() ? nr : QVariant(0));
        // An open query is refreshed only when it is not being edited, so pending input is not
        // lost.
        if (changed && q->isActive() && !q->isEditing())
            q->refresh();
    }
}

void ArticleTabsData::Show(ArticleTab tab, FertigungPage page)
{
    m_visible = tab;
    m_page = page;
    TOBK_Query* wanted = QueryOf(tab, page);
    TOBK_Query* article = &m_articles.Articles();
    // Both Fertigung pages are checked, so the page that is not shown also closes. Queries being
    // edited and the article list stay open.
    for (int i = 0; i < kArticleTabCount; ++i) {
        for (FertigungPage p : {FertigungPage::Produktion, FertigungPage::Verarbeitung}) {
            TOBK_Query* q = QueryOf(ArticleTab(i), p);
            if (q && q != wanted && q != article && q->isActive() && !q->isEditing())
                q->close();
        }
    }
    // Only a closed query is opened. Rights and parameters are applied first, so it opens for the
    // current article with current rights.
    if (wanted && wanted != article && !wanted->isActive()) {
        ApplyRights();
        FollowArticle();
        // While the list is searched there is no article to show: the tab waits in search mode.
        // A tab without criteria of its own opens when the list leaves search mode.
        if (article->state() == DatasetState::Search) {
            if (Searchable(tab, page))
                wanted->enterSearch();
        } else {
            wanted->open();
        }
    }
    FollowSearch();
}

void ArticleTabsData::FollowSearch()
{
    TOBK_Query* article = &m_articles.Articles();
    TOBK_Query* q = QueryOf(m_visible, m_page);
    const bool searching = article->state() == DatasetState::Search;
    // Entering search: the criteria of every searchable tab are saved now, so a cancel can put
    // them back.
    if (searching && !m_listSearching) {
        // A cancel puts every tab's criteria back as they were now.
        m_listSearching = true;
        m_listSearched = false;
        m_criteriaBefore.clear();
        for (const SearchLink& l : kSearchLinks) {
            TOBK_Query* t = QueryOf(l.tab, l.page);
            m_criteriaBefore.insert(t, t->criteria());
        }
    } else if (!searching && m_listSearching) {
        m_listSearching = false;
        const bool searched = m_listSearched;
        // Cancel: each tab leaves search mode and gets its saved criteria back. UpdateDetailSearch
        // then rebuilds the list's detail condition from them.
        if (!searched) {
            for (auto it = m_criteriaBefore.cbegin(); it != m_criteriaBefore.cend(); ++it) {
                it.key()->cancelSearch();
                it.key()->clearCriteria();
                for (auto c = it.value().cbegin(); c != it.value().cend(); ++c)
                    it.key()->setCriterion(c.key(), c.value());
            }
            UpdateDetailSearch();
        }
        // After a search the visible tab keeps its criteria and shows the matching rows.
        if (q && q != article && q->state() == DatasetState::Search) {
            // The visible tab applies its own criteria only when the list search ran and every
            // criterion could be read; otherwise it cancels.
            if (searched && m_searchError.isEmpty())
                q->applySearch();
            else
                q->cancelSearch();
        }
        if (q && q != article && !q->isActive())
            q->open();
        // A criterion error is reported only after search mode has ended and the tab has reopened.
        if (searched && !m_searchError.isEmpty())
            AlertForm()->Warning(m_searchError);
        return;
    }
    // While the list is searched the visible tab shows its search mode too, and leaves it with
    // the list.
    if (!q || q == article || !q->isActive())
        return;
    // Steady state while the list searches: a browsing tab joins search mode only if it takes
    // criteria.
    if (searching && q->state() == DatasetState::Browse && Searchable(m_visible, m_page))
        q->enterSearch();
    else if (!searching && q->state() == DatasetState::Search) {
        q->cancelSearch();
        if (!q->isActive())
            q->open();
    }
}

bool ArticleTabsData::Searchable(ArticleTab tab, FertigungPage page)
{
    for (const SearchLink& l : kSearchLinks)
        if (l.tab == tab && (tab != ArticleTab::Fertigung || l.page == page))
            return true;
    return false;
}

void ArticleTabsData::SetSearchCriterion(TOBK_Query& tabQuery, const QString& field, const QString& text)
{
    tabQuery.setCriterion(field, text);
    // Every criterion change rebuilds the whole detail condition at once, which also refreshes
    // m_searchError.
    UpdateDetailSearch();
}

void ArticleTabsData::SetSearchCriterion(ArticleTab tab, const QString& field, const QString& text,
                                         FertigungPage page)
{
    if (!Searchable(tab, page))
        return;
    SetSearchCriterion(*QueryOf(tab, page), field, text);
}

void ArticleTabsData::ApplySearch()
{
    UpdateDetailSearch();
    // Thrown before the list search runs, so an unreadable criterion never narrows the list.
    if (!m_searchError.isEmpty())
        throw kv::Error(m_searchError);
    m_articles.Articles().applySearch();
}

void ArticleTabsData::UpdateDetailSearch()
{
    // An article is kept when the tab's own statement has a row of it matching every
    // criterion. The tab's statement is read as a derived table with numbered columns, so
    // computed columns are searched like plain ones; every value is a parameter.
    QStringList conditions;
    QVariantMap params;
    int counter = 0;
    m_searchError.clear();
    for (const SearchLink& l : kSearchLinks) {
        TOBK_Query* q = QueryOf(l.tab, l.page);
        const QMap<QString, QString> criteria = q->criteria();
        if (criteria.isEmpty())
            continue;
        // Prepared, not opened, so the field list is known without fetching rows.
        q->prepare();
        QStringList columns;
        int link = -1;
        for (int i = 0; i < q->fieldCount(); ++i) {
            if (q->field(i).isCalculated())
                continue;
            // Derived-table columns are named cN after the field index, and calculated fields are
            // skipped.
            columns << QStringLiteral("c%1").arg(i);
            if (q->field(i).fieldName().compare(QLatin1String(l.detail), Qt::CaseInsensitive) == 0)
                link = i;
        }
        // A tab whose statement lacks the link column adds no condition.
        if (link < 0)
            continue;
        // The master expression comes from kSearchLinks; criterion values go in only as
        // parameters. Parameter names use the prefix KV_TAB and a counter shared across all tabs,
        // so they stay unique in the combined condition.
        QStringList where{QStringLiteral("t.c%1 = %2").arg(link).arg(QLatin1String(l.master))};
        for (auto it = criteria.cbegin(); it != criteria.cend(); ++it) {
            const Field* f = q->findField(it.key());
            if (!f || f->isCalculated())
                continue;
            SearchColumn column;
            column.expr = QStringLiteral("t.c%1").arg(f->index());
            column.kind = KindOf(*f);
            try {
                const SearchCondition c = buildSearchCondition(column, it.value(), QStringLiteral("KV_TAB"), &counter);
                if (c.sql.isEmpty())
                    continue;
                where << c.sql;
                for (auto p = c.params.cbegin(); p != c.params.cend(); ++p)
                    params.insert(p.key().toUpper(), p.value());
            } catch (const kv::Error& e) {
                // The criterion is dropped and the last error message is kept; the other criteria
                // still build.
                m_searchError = e.message();
            }
        }
        // Built only when some criterion added a condition besides the link. Example: "exists
        // (select 1 from (<tab sql>) t (c0,c1,...) where t.c0 = s.nr and <condition on t.c3>)".
        if (where.size() > 1)
            conditions << QStringLiteral("exists (select 1 from (") + q->sqlParts().compose({}, false)
                              + QStringLiteral(") t (") + columns.join(QLatin1Char(',')) + QStringLiteral(") where ")
                              + where.join(QStringLiteral(" and ")) + QStringLiteral(")");
    }
    // Joined with "and", so an article must match in every tab that has criteria; with none the
    // string is empty.
    m_articles.SetDetailSearch(conditions.join(QStringLiteral(" and ")), params);
}

bool ArticleTabsData::HasData(ArticleTab tab) const
{
    if (tab == ArticleTab::Fertigung)
        return !Empty(Current("I_LOHNSCHEIN")) || !Empty(Current("I_PRODPLAN"));
    if (tab == ArticleTab::Artikeltext)
        return !Empty(Current("ARTIKELTEXT"));
    const char* column = kIndicator[int(tab)];
    return column && !Empty(Current(column));
}

bool ArticleTabsData::UsedInSets() const
{
    // Any positive INSET value means the article is a component of at least one set.
    return Current("INSET").toInt() > 0;
}

// ------------------------------------------------------------------ Umsatz, Disposition, Rahmenauftrag

void ArticleTabsData::SetUmsatzPerMonth(bool perMonth)
{
    if (perMonth == m_perMonth)
        return;
    m_perMonth = perMonth;
    // The open state is read before the statement is replaced, and the query is reopened only if
    // it was open. The month column, and its sort key, exist only in the per-month form.
    const bool open = m_umsatz->isActive();
    m_umsatz->setSql(UmsatzSql(perMonth));
    m_umsatz->setOrderBy(perMonth ? QStringLiteral("2 desc, 3 desc") : QStringLiteral("2 desc"));
    if (open)
        m_umsatz->open();
}

void ArticleTabsData::RefreshDisposition()
{
    // Clearing nr makes FollowArticle see a change even for the same article, so the new period
    // and type are bound.
    m_disposition->setParam(QStringLiteral("nr"), QVariant()); // binds all values anew
    FollowArticle();
    if (m_disposition->isActive())
        m_disposition->refresh();
}

bool ArticleTabsData::BlanketOutsidePeriod(int row) const
{
    // A row outside the loaded range counts as inside the period. A missing date counts as
    // outside. Both end days lie inside: today equal to bis is not outside.
    if (!m_rahmen->isActive() || row < 0 || row >= m_rahmen->rowCount())
        return false;
    const QDate von = m_rahmen->valueAt(row, m_rahmen->fieldByName(QStringLiteral("STARTDATUM")).index()).toDate();
    const QDate bis = m_rahmen->valueAt(row, m_rahmen->fieldByName(QStringLiteral("ENDDATUM")).index()).toDate();
    return !von.isValid() || !bis.isValid() || today < von || today > bis;
}

QString ArticleTabsData::BlanketKey() const
{
    return Current("NR").toString();
}

// ------------------------------------------------------------------ Artikeltext

QString ArticleTabsData::TextPreview() const
{
    const QVariant nr = Current("NR");
    if (Empty(nr))
        return {};
    // Texts are read in a new transaction on the connection's database. Only the customer text is
    // returned; the production and internal texts are discarded.
    kv::fb::Transaction tx(m_connection.database());
    ArticleTexts texts(tx);
    QString production, intern, customer;
    texts.GetArtikelDaten(nr.toInt(), MergeOwn, production, intern, customer);
    return customer;
}

// ------------------------------------------------------------------ Bilder

bool ArticleTabsData::LoadPicture(const QString& path)
{
    if (path.isEmpty())
        return false;
    // Checks run in order (extension, readable file, decodable image); each failure warns and
    // stores nothing.
    if (!IsPictureFile(path)) {
        AlertForm()->Warning(S("Es können nur Bilder im Format BMP oder JPG geladen werden."));
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        AlertForm()->Warning(S("Die Datei \"%1\" konnte nicht gelesen werden.").arg(path));
        return false;
    }
    const QByteArray bytes = file.readAll();
    if (QImage::fromData(bytes).isNull()) {
        AlertForm()->Warning(S("Die Datei \"%1\" enthält kein lesbares Bild.").arg(path));
        return false;
    }
    if (!m_bilder->isEditing()) {
        // Without an edit in progress, an empty list or a row that already has a picture gets a
        // new row; a row without a picture is filled in place. An edit already in progress
        // receives the picture.
        if (m_bilder->isEmpty() || !m_bilder->value(QStringLiteral("BILD")).isNull())
            m_bilder->append();
        else
            m_bilder->edit();
    }
    m_bilder->setValue(QStringLiteral("BILD"), bytes);
    if (Empty(m_bilder->value(QStringLiteral("DESCRIPTION"))))
        m_bilder->setValue(QStringLiteral("DESCRIPTION"), QFileInfo(path).completeBaseName());
    m_bilder->post();
    return true;
}

QImage ArticleTabsData::CurrentPicture() const
{
    if (!m_bilder->isActive() || m_bilder->isEmpty())
        return {};
    return QImage::fromData(m_bilder->value(QStringLiteral("BILD")).toByteArray());
}

bool ArticleTabsData::SavePicture(const QString& path) const
{
    const QImage image = CurrentPicture();
    if (image.isNull() || path.isEmpty())
        return false;
    QString target = path;
    // Another extension is kept and ".jpg" appended: "bild.png" becomes "bild.png.jpg".
    // QImage::save takes the format from that suffix.
    if (!IsPictureFile(target))
        target += QStringLiteral(".jpg");
    if (!image.save(target)) {
        AlertForm()->Warning(S("Das Bild konnte nicht unter \"%1\" gespeichert werden.").arg(target));
        return false;
    }
    return true;
}

bool ArticleTabsData::DeletePicture()
{
    if (!m_bilder->isActive() || m_bilder->isEmpty())
        return false;
    const int before = m_bilder->rowCount();
    m_bilder->deleteRecord(); // asks first
    // deleteRecord asks first, so a drop in the row count is the only sign that the user agreed.
    return m_bilder->rowCount() < before;
}

bool ArticleTabsData::Scan(bool hasRight)
{
    if (!hasRight) {
        AlertForm()->Warning(S("Sie haben keine Berechtigung zum Scannen von Bildern."));
        return false;
    }
    // scanner is a callable member; when it is unset, no scanner is configured. A scan is stored
    // as JPG in a new row every time.
    if (!scanner) {
        AlertForm()->Info(S("Auf diesem Arbeitsplatz ist kein Scanner eingerichtet."));
        return false;
    }
    const QImage image = scanner();
    if (image.isNull())
        return false;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    m_bilder->append();
    m_bilder->setValue(QStringLiteral("BILD"), bytes);
    m_bilder->setValue(QStringLiteral("DESCRIPTION"), S("Scan"));
    m_bilder->post();
    return true;
}

// ------------------------------------------------------------------ Dokumente

bool ArticleTabsData::AddDocument(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    m_dokumente->append();
    // The path is stored absolute. Date and size are filled only if the file exists, so a missing
    // file is still registered.
    m_dokumente->setValue(QStringLiteral("DOKPFAD"), info.absoluteFilePath());
    m_dokumente->setValue(QStringLiteral("DOKNAME"), info.fileName());
    if (info.exists()) {
        m_dokumente->setValue(QStringLiteral("DOKDATUM"), info.lastModified());
        m_dokumente->setValue(QStringLiteral("DOKGROESSE"), info.size());
    }
    m_dokumente->post();
    return true;
}

bool ArticleTabsData::OpenCurrentDocument() const
{
    if (!m_dokumente->isActive() || m_dokumente->isEmpty())
        return false;
    const QString path = m_dokumente->value(QStringLiteral("DOKPFAD")).toString().trimmed();
    // The stored path is only ever opened as a file by the desktop, never run.
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        AlertForm()->Warning(S("Die Datei \"%1\" wurde nicht gefunden.").arg(path));
        return false;
    }
    if (!kv::mainform::OpenDocument(QFileInfo(path).absoluteFilePath())) {
        AlertForm()->Warning(S("Die Datei \"%1\" konnte nicht geöffnet werden.").arg(path));
        return false;
    }
    return true;
}

// ------------------------------------------------------------------ Verarbeitung

StandardTimePreset ArticleTabsData::PresetOf(int mode) const
{
    // Defaults: valid from today for 1000 days. Only mode 2 (edit, as set in WireVerarbeitung)
    // copies the current processing row.
    StandardTimePreset p;
    p.mode = mode;
    p.sonprNr = Current("NR").toInt();
    p.refaMann = refaMann;
    p.gueltigVon = today;
    p.gueltigBis = today.addDays(1000);
    if (mode != 2 || !m_verarbeitung->isActive() || m_verarbeitung->isEmpty())
        return p;
    const auto v = [this](const char* c) { return m_verarbeitung->value(QLatin1String(c)); };
    p.kostenstelle = v("KOSTENSTELLE");
    // An empty POSNR becomes 1. The stored end date replaces the default only when it lies after
    // today.
    p.posnr = Empty(v("POSNR")) ? 1 : v("POSNR").toInt();
    for (int i = 0; i < 5; ++i)
        p.sollzeit[i] = m_verarbeitung->value(QStringLiteral("SOLLZEIT%1").arg(i + 1));
    p.ruestzeit = v("RUESTZEIT");
    const QDate bis = v("GUELTIG_BIS").toDate();
    if (bis.isValid() && bis > today)
        p.gueltigBis = bis;
    p.pruefnr = v("PRUEFNR").toString();
    p.vermerke = v("VERMERKE").toString();
    // Up to 12 significant digits without trailing zeros: 0.5 gives "0.5".
    if (!Empty(v("MENGENEINHEIT")))
        p.mengeneinheit = QString::number(v("MENGENEINHEIT").toDouble(), 'g', 12);
    return p;
}

bool ArticleTabsData::StandardTimeChange(int mode)
{
    // While copying, edits and inserts go straight to the row.
    if (copying)
        return true;
    // A row marked REFAKZ 1 is refused outside admin mode before any dialog appears.
    if (mode == 2 && !adminMode && m_verarbeitung->isActive() && !m_verarbeitung->isEmpty()
        && m_verarbeitung->value(QStringLiteral("REFAKZ")).toInt() == 1)
        Refuse(S("Diese Vorgabezeit ist REFA-geprüft und kann nur im Admin-Modus geändert werden."));
    // In admin mode, "Ja" edits the row directly; "Nein" continues to the catalogue entry.
    if (adminMode
        && AlertForm()->Confirm(S("Wollen Sie die Daten direkt bearbeit?\r\n\r\nDrücken Sie \"Nein\", um das "
                                  "Standardformular zu bearbeiten.")))
        return true;
    const StandardTimePreset preset = PresetOf(mode);
    QString protocol;
    if (!standardTimeEntry) {
        AlertForm()->Info(S("Der Eintrag in den Vorgabezeiten-Katalog ist in dieser Version noch nicht verfügbar."));
        return false;
    }
    // The result is false even after a successful entry, so the edit or insert is aborted. The row
    // is reread instead, and the protocol is offered only when a path was returned.
    if (!standardTimeEntry(preset, protocol))
        return false;
    if (m_verarbeitung->isActive())
        m_verarbeitung->refresh();
    if (AlertForm()->Confirm(S("Die Änderung der Vorgabezeiten in den Katalog wurde erfolgreich eingetragen!\n\n"
                               "Wollen Sie jetzt das Protokoll einsehen?\n"))
        && !protocol.isEmpty()) {
        if (!QFileInfo(protocol).isFile())
            AlertForm()->Warning(S("Die Datei \"%1\" wurde nicht gefunden.").arg(protocol));
        else
            kv::mainform::OpenDocument(QFileInfo(protocol).absoluteFilePath());
    }
    return false;
}

void ArticleTabsData::WireVerarbeitung()
{
    // Changes go through the catalogue entry; only "Ja" in admin mode edits the row itself.
    m_verarbeitung->beforeEdit = [this](Dataset&) {
        // Mode 2 for edits and mode 1 for inserts. DatasetAbort cancels the operation whenever
        // StandardTimeChange returns false.
        if (!StandardTimeChange(2))
            throw DatasetAbort();
    };
    m_verarbeitung->beforeInsert = [this](Dataset&) {
        if (!StandardTimeChange(1))
            throw DatasetAbort();
    };
}

} // namespace kv::sales::articles
