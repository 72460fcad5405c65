/*
 * Holds the data side of the customer articles window: three queries on one shared transaction,
 * namely the articles, their scale prices and their set components, the latter two following the
 * article row through master links. The constructor builds the queries, then adds the lookups,
 * applies the filter, reads the rights and installs the dataset and field handlers. From then on
 * the rules run from dataset events such as new record, edit, post, open and field change.
 * Field-change rules only act while fieldRulesOn is set and are switched off through RulesOff
 * while a rule writes values itself. Commands such as copying, going to a number or quick
 * filtering rebuild the filter and reload the list; the copied flag set by Copy skips the article
 * save checks until OpenOrdersQuestion clears it.
 */
#include "sales/articles/SonderpreiseData.h"

#include "sales/common/Rules.h"
#include "base/Error.h"
#include "core/helpers/Alerts.h"
#include "platform/dataset/Connection.h"
#include "platform/dataset/Field.h"
#include "platform/dataset/TOBK_Query.h"
#include "platform/firebird/Generator.h"
#include "platform/firebird/Statement.h"
#include "platform/firebird/Transaction.h"
#include "sales/services/PricePerLengthOrArea.h"
#include "shell/mainform/Notizlog.h"

#include <QDateTime>
#include <QRegularExpression>

namespace kv::sales::articles {

namespace {

// Right ids passed to m_user.hasRight: kRightEdit decides whether the three queries may be changed
// at all, the other two widen what an article already used in orders may still change in
// ProtectedColumns.
const QString kRightEdit = QStringLiteral("003.001.");
const QString kRightDimensions = QStringLiteral("003.002.");
const QString kRightNote = QStringLiteral("003.004.");
const QString kNoFixedDims = QStringLiteral("000000000000");

// Builds a map of the current row keyed by upper-cased column alias, so computed columns are found
// under their alias; StoredRow calls it only after hasRow.
QVariantMap RowOf(kv::fb::Statement& st)
{
    QVariantMap row;
    for (int i = 0; i < st.columnCount(); ++i)
        row.insert(st.columns()[i].alias.toUpper(), st.value(i));
    return row;
}

// Inserts a copy of one row of `table` (key `nr`) without the `except` columns, with
// `overrides` set; column names come from the table itself, every value is bound.
void CopyRow(kv::fb::Transaction& tx, const QString& table, int nr, const QStringList& except,
             const QVariantMap& overrides)
{
    // The table name is spliced into the SQL text, so it must be one of the fixed names passed by
    // Copy; only the key is bound.
    kv::fb::Statement read(tx, QStringLiteral("select * from %1 where nr=?").arg(table));
    Run(read, {nr});
    // A missing source row makes the copy a silent no-op, with no insert and no error.
    if (!read.hasRow())
        return;
    QStringList names, marks;
    QVariantList values;
    for (int i = 0; i < read.columnCount(); ++i) {
        const QString name = read.columns()[i].name.toUpper();
        // Excepted columns are dropped unless they are also overridden, so NR and the owner key
        // are kept with their new values, while a column that is excepted but not overridden
        // (PROTOKOLL in Copy) is left out of the insert's column list. Names are compared
        // upper-case, so `except` must hold upper-case names.
        if (except.contains(name) && !overrides.contains(name))
            continue;
        names << name;
        marks << QStringLiteral("?");
        // An override wins even for a column that is not in `except`.
        values << (overrides.contains(name) ? overrides.value(name) : read.value(i));
    }
    kv::fb::Statement insert(tx,
                             QStringLiteral("insert into %1 (%2) values (%3)")
                                 .arg(table, names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))));
    Run(insert, values);
}

// The rows of `table` belonging to `owner` through `column`, only those valid today when asked.
QList<int> RowsOf(kv::fb::Transaction& tx, const QString& table, const QString& column, int owner, bool onlyValid,
                  const QDate& today)
{
    // Table and column are spliced into the text; the owner and the dates are bound.
    QString sql = QStringLiteral("select nr from %1 where %2=?").arg(table, column);
    if (onlyValid)
        sql += QStringLiteral(" and gueltig_von<=? and gueltig_bis>=?");
    sql += QStringLiteral(" order by nr");
    QVariantList params{owner};
    if (onlyValid) {
        // Periods are stored as timestamps; a period ending today still counts all day.
        params << QDateTime(today, QTime(23, 59, 59)) << QDateTime(today, QTime(0, 0));
    }
    // The numbers come in ascending nr, so copies are made in that order.
    QList<int> nrs;
    kv::fb::Cursor c(tx, sql, params);
    while (c.next())
        nrs << int(c.statement().asInt64(0));
    return nrs;
}

} // namespace

// ------------------------------------------------------------------ statements

QString TSonderpreiseData::ArticlesSql()
{
    // Each i_ column is 1 when at least one related row exists and null otherwise, since "first 1
    // 1" returns no row for none. :umsatz_seit must be bound before opening (Open does it),
    // :anzeige is bound in the constructor. With anzeige 1 only rows whose ANZEIGE is at least 1
    // show; with 0 those at 0 show as well.
    return QStringLiteral(
        "select s.*,"
        " (select count(*) from t_artikelset st where st.set_position=s.nr) as inset,"
        " (select first 1 w.name from t_auswahl w where w.id=3 and w.wert=s.werk) as werkname,"
        " (select k.name_gross from t_kunden k where k.nr=s.kdnr) as kundennamegross,"
        " (select k.name from t_kunden k where k.nr=s.kdnr) as kundenname,"
        " (select k.plz from t_kunden k where k.nr=s.kdnr) as plz,"
        " (select k.ort from t_kunden k where k.nr=s.kdnr) as kundenort,"
        " (select k.vertreter1 from t_kunden k where k.nr=s.kdnr) as vertreter1,"
        " (select g.name from t_kunden g where g.nr=s.grosshdlrnr) as grosshdlrname,"
        " (select a.name from t_artikel a where a.nr=s.artikelnr) as artikelname,"
        " (select a.material from t_artikel a where a.nr=s.artikelnr) as artikelmaterial,"
        " (select first 1 1 from t_sonder_preise i where i.id=s.nr) as i_preise,"
        " (select first 1 1 from t_artikelset i where i.sonpr_nr=s.nr) as i_artikelset,"
        " (select first 1 1 from t_artikelset i where i.set_position=s.nr) as i_artikelsetposition,"
        " (select first 1 1 from t_foto i where i.sonpr_nr=s.nr) as i_bilder,"
        " (select first 1 1 from t_liefer_pos i join t_lieferschein ls on ls.nr=i.liefernr"
        "   where i.sonpr_nr=s.nr and ls.versanddatum>=:umsatz_seit) as i_umsatz,"
        " (select first 1 1 from t_lohnschein i where i.sonpr_nr=s.nr) as i_lohnschein,"
        " (select first 1 1 from t_prodplanpos i where i.sonpr_nr=s.nr) as i_prodplan,"
        " (select first 1 1 from t_preisakt i where i.sonpr_nr=s.nr) as i_preisakt,"
        " (select first 1 1 from t_nr_link i where i.tabtyp='S' and (i.nr1=s.nr or i.nr2=s.nr)) as i_link,"
        " (select first 1 1 from t_rahmenauftrag i where i.sonpr_nr=s.nr) as i_rahmenauftrag,"
        " (select first 1 1 from t_dokus i where i.ref_nr=s.nr and i.doktyp=1) as i_dokus,"
        " (select min(ls.versanddatum) from t_liefer_pos i join t_lieferschein ls on ls.nr=i.liefernr"
        "   where i.sonpr_nr=s.nr) as mindat,"
        " (select max(ls.versanddatum) from t_liefer_pos i join t_lieferschein ls on ls.nr=i.liefernr"
        "   where i.sonpr_nr=s.nr) as maxdat,"
        " (select first 1 l.edi_abmessung from t_lademittel l where l.kurz=s.lademittel) as lm_edi_abm"
        " from t_sonderpreise s"
        " where (S.ANZEIGE>=:anzeige)");
}

// Put in front of the other conditions by ApplyFilter when the user has a representative filter;
// keeps the rows for which f_vertreter returns 1 for the customer's vertreter1 and the bound
// :vertreter_filter.
QString TSonderpreiseData::VertreterFilterSql()
{
    return QStringLiteral(
        "(f_vertreter((select k.vertreter1 from t_kunden k where k.nr=s.kdnr), :vertreter_filter)=1)");
}

// gueltig comes from the calc_inZeitraum procedure for today and the row's period; the constructor
// sorts by it descending before anything else.
QString TSonderpreiseData::ScalesSql()
{
    return QStringLiteral("select sp.*,"
                          " (select gueltig from calc_inZeitraum('Today',sp.gueltig_von,sp.gueltig_bis)) as gueltig"
                          " from t_sonder_preise sp");
}

// The master link adds the article condition; rows come in position order.
QString TSonderpreiseData::SetComponentsSql()
{
    return QStringLiteral("select a.* from t_artikelset a order by a.posnr");
}

// The names offered for sorting; OrderByOf maps each to its order clause.
QStringList TSonderpreiseData::Orderings()
{
    return {QStringLiteral("Nr"), QStringLiteral("Kdnr"), QStringLiteral("Artikelnr"), QStringLiteral("Verkaufsdatum")};
}

// Any name other than the three below, "Nr" included, sorts by newest number first.
QString TSonderpreiseData::OrderByOf(const QString& ordering)
{
    if (ordering == QLatin1String("Kdnr"))
        return QStringLiteral("s.kdnr, s.artikelnr");
    if (ordering == QLatin1String("Artikelnr"))
        return QStringLiteral("s.artikelnr, s.kdnr");
    if (ordering == QLatin1String("Verkaufsdatum"))
        return QStringLiteral("s.datum_letzter_verkauf");
    return QStringLiteral("s.nr desc");
}

// Columns that an article already used in orders may no longer change. right002 true leaves only
// customer and article group locked; false also locks the four size columns. right004 false adds
// the internal note. Example: with neither right the list has seven columns.
QStringList TSonderpreiseData::ProtectedColumns(bool right002, bool right004)
{
    QStringList columns = right002
        ? QStringList{QStringLiteral("kdnr"), QStringLiteral("artikelnr")}
        : QStringList{QStringLiteral("kdnr"),   QStringLiteral("artikelnr"), QStringLiteral("laenge"),
                      QStringLiteral("breite"), QStringLiteral("hoehe"),     QStringLiteral("lagen")};
    if (!right004)
        columns << QStringLiteral("vermerk_intern_lang");
    return columns;
}

// Builds a wildcard pattern with '*'. Example for KdArtnr with " ab-12 ": trimmed and upper-cased
// to "AB-12", every character outside 0-9 and A-Z becomes '*' giving "AB*12", framed to "*AB*12*".
// The other kinds keep their characters, so " müller " becomes "*MÜLLER*". Empty text ends as "*".
QString TSonderpreiseData::QuickFilterText(QuickFilter kind, const QString& text)
{
    QString t = text.trimmed().toUpper();
    if (kind == QuickFilter::KdArtnr)
        t.replace(QRegularExpression(QStringLiteral("[^0-9A-Z]")), QStringLiteral("*"));
    t = QLatin1Char('*') + t + QLatin1Char('*');
    // One replace pass leaves "**" behind when three stars meet ("***" becomes "**"), hence the
    // loop.
    while (t.contains(QLatin1String("**")))
        t.replace(QLatin1String("**"), QLatin1String("*"));
    return t;
}

// Names the saved criterion of each quick-search edit; an enum value outside the three gives an
// empty string.
QString TSonderpreiseData::CriterionName(QuickFilter kind)
{
    switch (kind) {
    case QuickFilter::KdArtnr:
        return QStringLiteral("CTL.Sonderpreise.IB_KdArtnrEdit");
    case QuickFilter::KdName:
        return QStringLiteral("CTL.Sonderpreise.IB_KdNameEdit");
    case QuickFilter::KdArtBez:
        return QStringLiteral("CTL.Sonderpreise.IB_KdArtBezEdit");
    }
    return {};
}

// Splits a twelve-character carrier code into three four-digit numbers, each right-aligned to
// width four. Example: "080012000150" gives " 800", "1200" and " 150". Any other length after
// trimming, the kNoFixedDims value, or a group that is not a number gives an empty list, which
// CarrierFixed and CarrierChanged read as no fixed dimensions.
QStringList TSonderpreiseData::CarrierDimensions(const QString& ediAbmessung)
{
    const QString t = ediAbmessung.trimmed();
    if (t.size() != 12 || t == kNoFixedDims)
        return {};
    QStringList dims;
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        const int v = t.mid(i * 4, 4).toInt(&ok);
        if (!ok)
            return {};
        dims << QStringLiteral("%1").arg(v, 4);
    }
    return dims;
}

// ------------------------------------------------------------------ set-up

TSonderpreiseData::TSonderpreiseData(TOBK_Connection& connection, TOBK_Transaction& transaction, ArticleUser user,
                                     QObject* parent)
    : QObject(parent), m_connection(connection), m_transaction(transaction), m_user(std::move(user))
{
    // All three queries share the transaction passed in, so the direct statements run through Tx()
    // work in the same transaction as the grids.
    m_articles = new TOBK_Query(connection, &transaction, this);
    m_articles->setObjectName(QStringLiteral("Sonderpreise")); // "CTL.Sonderpreise." criteria, layouts
    m_articles->setSql(ArticlesSql());
    m_articles->setTableName(QStringLiteral("t_sonderpreise"));
    m_articles->setKeyFields({QStringLiteral("NR")});
    // New numbers come from this generator on NR; Copy draws from the same generator directly.
    m_articles->setKeyGenerator(QStringLiteral("NR"), QStringLiteral("GEN_SONDERPREISE_NR"));
    // Only the article query locks its row pessimistically while it is edited.
    m_articles->setPessimisticLock(true);
    m_articles->setOrderBy(OrderByOf(QStringLiteral("Nr")));
    // Starts with active articles only; SetActiveOnly switches between 1 and 0.
    m_articles->setParam(QStringLiteral("anzeige"), 1);

    m_scales = new TOBK_Query(connection, &transaction, this);
    m_scales->setObjectName(QStringLiteral("Staffelpreis"));
    m_scales->setSql(ScalesSql());
    m_scales->setTableName(QStringLiteral("t_sonder_preise"));
    m_scales->setKeyFields({QStringLiteral("NR")});
    m_scales->setKeyGenerator(QStringLiteral("NR"), QStringLiteral("GEN_SONDER_PREISE_NR"));
    // Scales valid today first, then by quantity, then by the latest period.
    m_scales->setOrderBy(QStringLiteral("gueltig desc, sp.menge, sp.gueltig_bis desc, sp.gueltig_von desc"));
    // Detail of the article: follows the current article row through id=nr.
    m_scales->setMaster(m_articles, {QStringLiteral("id=nr")});
    // Calculated columns, filled by onCalcFields in WireScales rather than read from the table.
    for (const char* name : {"C_PREIS_LFM", "C_PREIS_QM", "C_FREIHAUSPREIS_LFM", "C_FREIHAUSPREIS_QM"})
        m_scales->addCalculatedField(QLatin1String(name), kv::fb::SqlType::Double);
    // The grid shows the price first; keys and audit columns stay hidden.
    m_scales->fieldsIndex = {QStringLiteral("GUELTIG"),
                             QStringLiteral("MENGE"),
                             QStringLiteral("PREIS"),
                             QStringLiteral("C_PREIS_LFM"),
                             QStringLiteral("C_PREIS_QM"),
                             QStringLiteral("FREIHAUSPREIS"),
                             QStringLiteral("C_FREIHAUSPREIS_LFM"),
                             QStringLiteral("C_FREIHAUSPREIS_QM"),
                             QStringLiteral("RABATT"),
                             QStringLiteral("KEIN_RABATT"),
                             QStringLiteral("WRG"),
                             QStringLiteral("GUELTIG_VON"),
                             QStringLiteral("GUELTIG_BIS"),
                             QStringLiteral("VERMERK")};
    // Each entry takes the form NAME=False.
    for (const char* hidden :
         {"NR", "ID", "REPLICATION", "WURDE_MODIFIZIERT", "LETZTE_AENDERUNG_AM", "LETZTE_AENDERUNG_VOM"})
        m_scales->fieldsVisible << QLatin1String(hidden) + QStringLiteral("=False");
    m_scales->fieldsDisplayLabel = {QStringLiteral("GUELTIG=Gültig"),
                                    QStringLiteral("MENGE=Menge"),
                                    QStringLiteral("RABATT=Rabatt"),
                                    QStringLiteral("KEIN_RABATT=ohne Rabatt"),
                                    QStringLiteral("WRG=Währung"),
                                    QStringLiteral("GUELTIG_VON=gültig von"),
                                    QStringLiteral("GUELTIG_BIS=gültig bis"),
                                    QStringLiteral("VERMERK=Vermerk"),
                                    QStringLiteral("C_PREIS_LFM= Preis(AW) / lfm"),
                                    QStringLiteral("C_PREIS_QM=Preis(AW) / qm"),
                                    QStringLiteral("C_FREIHAUSPREIS_LFM=Preis(FH) / lfm"),
                                    QStringLiteral("C_FREIHAUSPREIS_QM=Preis(FH) / qm"),
                                    QStringLiteral("PREIS=Preis(AW) / PME"),
                                    QStringLiteral("FREIHAUSPREIS=Preis(FH) / PME")};

    m_set = new TOBK_Query(connection, &transaction, this);
    m_set->setObjectName(QStringLiteral("Artikelset"));
    m_set->setSql(SetComponentsSql());
    m_set->setTableName(QStringLiteral("t_artikelset"));
    m_set->setKeyFields({QStringLiteral("NR")});
    m_set->setKeyGenerator(QStringLiteral("NR"), QStringLiteral("GEN_ARTIKELSET_NR"));
    // Components of the set follow the article row through sonpr_nr=nr.
    m_set->setMaster(m_articles, {QStringLiteral("sonpr_nr=nr")});

    // The handlers installed by the Wire calls are what every later open, edit and post of the
    // three queries go through; ReadRights sets read-only before any edit can start.
    AddLookups();
    ApplyFilter();
    ReadRights();
    WireArticles();
    WireScales();
    WireSet();
}

TSonderpreiseData::~TSonderpreiseData() = default;

// Ship-to addresses of one customer; :kdnr is bound when the lookup opens.
QString TSonderpreiseData::ShipToLookupSql()
{
    return QStringLiteral(" select nr,edi,name,name2,plz_ort,abladestelle,lagerort,verbrauchsstelle"
                          " from T_Versandadressen where kdnr=:kdnr");
}

// Offers the customer's own articles and every article marked standard, ordered by group and size.
QString TSonderpreiseData::ComponentLookupSql()
{
    return QStringLiteral("select s.nr,s.artikelnr, a.name as artikelname, a.material,"
                          " s.breite,s.laenge,s.hoehe,s.lagen,s.Variante,s.artikelnr_extern,s.artikelname_extern,"
                          "s.schenkel1,s.schenkel2,s.basisbreite,s.VERMERK_EXTERN_LANG,s.datum,Vermerk_verkauf"
                          " from t_sonderpreise s left join t_artikel a on a.nr=s.artikelnr"
                          " where ((s.standard=1) OR (s.kdnr=:kdnr))"
                          " order by s.artikelnr, s.breite, s.laenge, s.hoehe");
}

// Each entry is caption=order clause; "3" orders by the third column, artikelname.
QStringList TSonderpreiseData::ComponentLookupOrderings()
{
    return {QStringLiteral("Artikelnr=artikelnr,breite,laenge,hoehe"), QStringLiteral("ArtikelName=3,breite,laenge,hoehe"),
            QStringLiteral("Material=Material,breite,laenge,hoehe"), QStringLiteral("Nr=nr"),
            QStringLiteral("Kdn.Art.Nr=artikelnr_extern")};
}

// Each lookup names the field it fills, the field of the chosen row it takes and the query that
// lists the choices.
void TSonderpreiseData::AddLookups()
{
    // Returns a reference to the element just appended; it is used at once, before the next add,
    // since appending may move the list's elements.
    const auto add = [](TOBK_Query& q, const char* field, const char* caption, const char* searchField,
                        const QString& sql) -> TOBK_LookupField& {
        TOBK_LookupField f;
        f.FieldName = QLatin1String(field);
        f.Caption = QString::fromUtf8(caption);
        f.SearchField = QLatin1String(searchField);
        f.QuerySql = sql;
        q.LookupFields << f;
        return q.LookupFields.last();
    };
    add(*m_articles, "KDNR", "Auswahl Kunde", "NR", QStringLiteral("select * from t_kunden where nr<900000"));
    add(*m_articles, "ARTIKELNR", "Auswahl Artikelgruppe", "NR", QStringLiteral("select * from t_artikel"));
    add(*m_articles, "LADEMITTEL", "Auswahl  Lademittel", "KURZ",
        QStringLiteral("select kurz,name,preis,gewicht,pauschal from t_lademittel where aktuell =1"));
    add(*m_articles, "PACKMITTEL", "Auswahl Packmittel", "KURZ",
        QStringLiteral("select kurz,name,preis,gewicht,pauschal from t_packmittel where aktuell = 1"));
    add(*m_articles, "GROSSHDLRNR", "Auswahl Großhändler", "NR",
        QStringLiteral("select nr,name,name2,plz,ort from t_kunden where nr <900000 and ist_GROSSHDLRNR=1"));
    add(*m_articles, "WERK", "Auswahl Werk", "WERT", QStringLiteral("select wert,name from t_auswahl where id=3"));
    // The ship-to addresses and the set components of the article's own customer, bound when called.
    add(*m_articles, "EDI_VNR", "Auswahl Versandadresse", "NR", ShipToLookupSql()).OnOBKAssignQueryEvent =
        [this](TOBK_LookupField&, TOBK_Query& lookup) {
            // The text is set again and :kdnr bound each time the lookup opens, so it reads the
            // KDNR of the article current at that moment rather than at construction.
            lookup.setSql(ShipToLookupSql());
            lookup.setParam(QStringLiteral("kdnr"), m_articles->value(QStringLiteral("KDNR")).toInt());
        };
    TOBK_LookupField& component = add(*m_set, "SET_POSITION", "Auswahl Artikelnr.", "NR", ComponentLookupSql());
    // Works like the ship-to lookup, and the selection window also gets ComponentLookupOrderings
    // through a dynamic property.
    component.OnOBKAssignQueryEvent = [this](TOBK_LookupField&, TOBK_Query& lookup) {
        lookup.setSql(ComponentLookupSql());
        lookup.setProperty("lookupOrderings", ComponentLookupOrderings()); // offered by the selection window
        lookup.setParam(QStringLiteral("kdnr"), m_articles->value(QStringLiteral("KDNR")).toInt());
    };
}

// The low-level transaction under the shared one; every direct statement below runs in it unless a
// method opens a transaction of its own.
kv::fb::Transaction& TSonderpreiseData::Tx() const
{
    return m_transaction.fb();
}

// First column of the first row, or an invalid QVariant when the query returns no row; callers
// test isValid for "not found".
QVariant TSonderpreiseData::Single(const QString& sql, const QVariantList& params) const
{
    kv::fb::Statement st(Tx(), sql);
    Run(st, params);
    return st.hasRow() ? st.value(0) : QVariant();
}

// The row as saved, keyed by upper-case column name; empty when the number does not exist. Used to
// compare the edited row with the stored one.
QVariantMap TSonderpreiseData::StoredRow(int nr) const
{
    kv::fb::Statement st(Tx(), QStringLiteral("select * from t_sonderpreise where nr=?"));
    Run(st, {nr});
    return st.hasRow() ? RowOf(st) : QVariantMap();
}

void TSonderpreiseData::Open()
{
    // A delivery within the last 366 days marks the "Umsatz" tab.
    m_articles->setParam(QStringLiteral("umsatz_seit"), QDateTime(today.addDays(-366), QTime(0, 0)));
    // Comes after the parameter is set because the i_umsatz column uses :umsatz_seit.
    m_articles->open();
}

void TSonderpreiseData::ReadRights()
{
    // Without the edit right, or when plant2 is set, all three queries become read-only; hasRight
    // is checked for being set before it is called.
    m_canModify = m_user.hasRight && m_user.hasRight(kRightEdit) && !m_user.plant2;
    for (TOBK_Query* q : {m_articles, m_scales, m_set})
        q->setReadOnly(!m_canModify);
}

void TSonderpreiseData::ApplyFilter()
{
    // Rebuilds the whole filter on each call: the representative condition first, then the saved
    // criteria, then the detail search, joined with "and", and all parameters of both maps bound.
    // It does not reload; callers do that through Reopen or Open. With nothing set the filter is
    // empty.
    QStringList where = m_criteria;
    if (!m_user.vertreterFilter.isEmpty()) {
        where.prepend(VertreterFilterSql());
        m_articles->setParam(QStringLiteral("vertreter_filter"), m_user.vertreterFilter);
    }
    if (!m_detailSearch.isEmpty())
        where << m_detailSearch;
    for (const QVariantMap* params : {&m_criteriaParams, &m_detailParams})
        for (auto it = params->cbegin(); it != params->cend(); ++it)
            m_articles->setParam(it.key(), it.value());
    m_articles->setFilterWhere(where.join(QStringLiteral(" and ")));
}

// Replaces the detail search; GotoArticle and ApplyQuickFilter clear only the criteria, so it
// stays. The change shows only after the next Reopen or Open.
void TSonderpreiseData::SetDetailSearch(const QString& condition, const QVariantMap& params)
{
    m_detailSearch = condition;
    m_detailParams = params;
    ApplyFilter();
}

// Refreshes only an open list, so settings made before Open take effect when it opens.
void TSonderpreiseData::Reopen()
{
    if (m_articles->isActive())
        m_articles->refresh();
}

// true shows only rows with ANZEIGE of at least 1; false binds 0 and so also shows the inactive
// ones.
void TSonderpreiseData::SetActiveOnly(bool on)
{
    m_activeOnly = on;
    m_articles->setParam(QStringLiteral("anzeige"), on ? 1 : 0);
    Reopen();
}

void TSonderpreiseData::SetOrdering(const QString& ordering)
{
    m_articles->setOrderBy(OrderByOf(ordering));
    Reopen();
}

// Reads the current article's carrier each time instead of using carrierDims, so the answer holds
// even when CarrierChanged has not run for this row.
bool TSonderpreiseData::CarrierFixed() const
{
    const QVariant abm = Single(QStringLiteral("select first 1 edi_abmessung from t_lademittel where kurz=?"),
                                {m_articles->value(QStringLiteral("LADEMITTEL"))});
    return !CarrierDimensions(abm.toString()).isEmpty();
}

// ------------------------------------------------------------------ field rules

void TSonderpreiseData::CustomerChanged()
{
    // With the rules off, the setValue calls below do not start CustomerChanged again through
    // KDNR's onChange.
    const RulesOff off(fieldRulesOn);
    const QVariant kdnr = m_articles->value(QStringLiteral("KDNR"));
    // An empty number skips the query; an empty or unknown number clears both the number and the
    // name, so only existing customers stay in the field.
    const QVariant name =
        Empty(kdnr) ? QVariant() : Single(QStringLiteral("select name from t_kunden where (nr=?)"), {kdnr});
    if (name.isValid()) {
        m_articles->setValue(QStringLiteral("KUNDENNAME"), name);
    } else {
        m_articles->setValue(QStringLiteral("KDNR"), QVariant());
        m_articles->setValue(QStringLiteral("KUNDENNAME"), QVariant());
    }
}

void TSonderpreiseData::ArticleGroupChanged()
{
    const RulesOff off(fieldRulesOn);
    const QVariant nr = m_articles->value(QStringLiteral("ARTIKELNR"));
    // Prepared every time but run only for a non-empty number; the && below checks hasRow only in
    // that case.
    kv::fb::Statement st(Tx(), QStringLiteral("select name, material from t_artikel where (nr=?)"));
    if (!Empty(nr))
        Run(st, {nr});
    if (!Empty(nr) && st.hasRow()) {
        m_articles->setValue(QStringLiteral("ARTIKELNAME"), st.value(QStringLiteral("NAME")));
        m_articles->setValue(QStringLiteral("ARTIKELMATERIAL"), st.value(QStringLiteral("MATERIAL")));
    } else {
        for (const char* c : {"ARTIKELNR", "ARTIKELNAME", "ARTIKELMATERIAL"})
            m_articles->setValue(QLatin1String(c), QVariant());
    }
}

void TSonderpreiseData::CarrierChanged()
{
    const RulesOff off(fieldRulesOn);
    const QVariant abm = Single(QStringLiteral("select first 1 edi_abmessung from t_lademittel where (kurz=?)"),
                                {m_articles->value(QStringLiteral("LADEMITTEL"))});
    // Kept in carrierDims; empty when the carrier has no fixed dimensions.
    carrierDims = CarrierDimensions(abm.toString());
    const bool fixed = !carrierDims.isEmpty();
    // With fixed dimensions the article's own LM_B, LM_L and LM_H are hidden and, during an edit,
    // cleared; otherwise they are shown again. Outside an edit their values stay.
    for (const char* c : {"LM_B", "LM_L", "LM_H"}) {
        Field& f = m_articles->fieldByName(QLatin1String(c));
        if (fixed && m_articles->isEditing())
            f.setValue(QVariant());
        f.visible = !fixed;
    }
}

// Lower-case names of the fields currently marked read-only, as ApplyProtection left them.
QStringList TSonderpreiseData::ReadOnlyColumns() const
{
    QStringList columns;
    for (int i = 0; i < m_articles->fieldCount(); ++i)
        if (m_articles->field(i).readOnly)
            columns << m_articles->field(i).fieldName().toLower();
    return columns;
}

// Runs after each edit starts. For an article found in any order position the ProtectedColumns are
// marked read-only and every other field is unmarked; for an unused article, or outside edit
// state, every field is unmarked. Admin mode leaves the marks as they are.
void TSonderpreiseData::ApplyProtection()
{
    if (m_user.adminMode)
        return;
    QStringList protectedColumns;
    if (m_articles->state() == DatasetState::Edit) {
        const QVariant used = Single(QStringLiteral("select nr from t_sonderpreise sp where nr=? and exists("
                                                    "select * from t_auftrags_pos ap where ap.sonpr_nr=sp.nr)"),
                                     {m_articles->value(QStringLiteral("NR"))});
        if (used.isValid())
            protectedColumns = ProtectedColumns(m_user.hasRight(kRightDimensions), m_user.hasRight(kRightNote));
    }
    for (int i = 0; i < m_articles->fieldCount(); ++i) {
        Field& f = m_articles->field(i);
        f.readOnly = protectedColumns.contains(f.fieldName(), Qt::CaseInsensitive);
    }
}

void TSonderpreiseData::PutBackReadOnly()
{
    // Only in edit state with initialised set; admin mode skips it as in ApplyProtection.
    if (m_user.adminMode || !initialised || m_articles->state() != DatasetState::Edit)
        return;
    // The read-only marks stop the user, but the values may still differ from the saved row; each
    // marked field that differs is put back with a warning.
    const QVariantMap stored = StoredRow(m_articles->value(QStringLiteral("NR")).toInt());
    const RulesOff off(fieldRulesOn);
    for (int i = 0; i < m_articles->fieldCount(); ++i) {
        Field& f = m_articles->field(i);
        const QString name = f.fieldName().toUpper();
        if (!f.readOnly || !stored.contains(name))
            continue;
        const QVariant old = stored.value(name);
        // Two empty values count as equal; otherwise values are compared as text, so 5 and "5"
        // match.
        if (Empty(old) && Empty(f.value()))
            continue;
        if (f.value().toString() == old.toString())
            continue;
        f.readOnly = false; // the mark keeps the user out, not this repair
        f.setValue(old);
        f.readOnly = true;
        AlertForm()->Warning(S("Ursprünglicher Wert für \"%1\" wurde wieder eingetragen (Schreibschutz).")
                                 .arg(f.displayLabel.isEmpty() ? f.fieldName() : f.displayLabel));
    }
}

void TSonderpreiseData::WireArticles()
{
    TOBK_Query& q = *m_articles;
    // Defaults of a new article: the listed flags and sizes start at 0 and the article starts
    // shown (ANZEIGE 1).
    q.onNewRecord = [this](Dataset& d) {
        const RulesOff off(fieldRulesOn);
        for (const char* c :
             {"STANDARD", "MATERIAL_AUS", "BREITE", "LAENGE", "HOEHE", "LAGEN", "VARIANTE", "SET_EXTERN",
              "GES_GEWICHT_MAN", "LAGERAUFTRAG", "EDI", "ARTIKELTEXT_MERGETYPE", "EDI_VNR"})
            d.setValue(QLatin1String(c), 0);
        d.setValue(QStringLiteral("ANZEIGE"), 1);
    };
    q.afterEdit = [this](Dataset&) { ApplyProtection(); };
    // A new article is in no order yet, so read-only marks left from a previous edit are cleared.
    q.beforeInsert = [this](Dataset&) {
        for (int i = 0; i < m_articles->fieldCount(); ++i)
            m_articles->field(i).readOnly = false;
    };
    q.beforePost = [this](Dataset&) { ArticleBeforePost(); };
    q.afterPost = [this](Dataset&) { m_measuresOf = -1; }; // the scales' per-metre prices follow
    // The change rules are attached to the fields each time the query opens and act only while
    // fieldRulesOn is set.
    q.afterOpen = [this](Dataset& d) {
        if (Field* f = d.findField(QStringLiteral("KDNR")))
            f->onChange = [this](Field&) {
                if (fieldRulesOn)
                    CustomerChanged();
            };
        if (Field* f = d.findField(QStringLiteral("ARTIKELNR")))
            f->onChange = [this](Field&) {
                if (fieldRulesOn)
                    ArticleGroupChanged();
            };
        if (Field* f = d.findField(QStringLiteral("LADEMITTEL")))
            f->onChange = [this](Field&) {
                if (fieldRulesOn)
                    CarrierChanged();
            };
        if (Field* f = d.findField(QStringLiteral("VERMERK_INTERN_LANG")))
            f->displayLabel = QStringLiteral("Interne Vermerke");
        for (const auto& [column, label] :
             {std::pair{"KDNR", "Kundennr."}, std::pair{"ARTIKELNR", "Artikelgruppe"}, std::pair{"BREITE", "Breite"},
              std::pair{"LAENGE", "Länge"}, std::pair{"HOEHE", "Höhe"}, std::pair{"LAGEN", "Lagen"}})
            if (Field* f = d.findField(QLatin1String(column)))
                f->displayLabel = QString::fromUtf8(label);
    };
}

// The save checks of an article, in order; each of them can stop the post by throwing DatasetAbort
// or through Refuse. PutBackReadOnly runs first so that the checks and the change log see the
// restored values.
void TSonderpreiseData::ArticleBeforePost()
{
    // Skipped while the copied flag set by Copy stands; OpenOrdersQuestion clears it.
    if (copied)
        return;
    TOBK_Query& q = *m_articles;
    const bool inserting = q.state() == DatasetState::Insert;
    const RulesOff off(fieldRulesOn);
    if (inserting && Empty(q.value(QStringLiteral("EXT_PREISBEZUG"))))
        q.setValue(QStringLiteral("EXT_PREISBEZUG"), QStringLiteral("0"));
    PutBackReadOnly();

    // 1. the carrier holds whole packs
    const int lm = q.value(QStringLiteral("LADEMITTEL_ANZAHL")).toInt();
    const int pm = q.value(QStringLiteral("PACKMITTEL_ANZAHL")).toInt();
    // Example: carrier count 4 and pack count 10 offers 40 and writes 40 on yes, while no aborts
    // the post. A count of 0 on either side skips the check.
    if (lm > 0 && pm > 0 && lm < pm) {
        if (!AlertForm()->Confirm(S("LM-Füllmenge muss größer als die PM-Füllmenge sein!\n\n"
                                    "Soll die LM-Füllmenge %1 (%2 * %3) betragen?")
                                      .arg(lm * pm)
                                      .arg(lm)
                                      .arg(pm)))
            throw DatasetAbort();
        q.setValue(QStringLiteral("LADEMITTEL_ANZAHL"), lm * pm);
    }
    // 2. pack labels need the pack
    if (q.value(QStringLiteral("PM_DRUCK")).toInt() == 1
        && (Empty(q.value(QStringLiteral("PACKMITTEL"))) || q.value(QStringLiteral("PACKMITTEL_ANZAHL")).toInt() == 0))
        Refuse(S("Label-Druck kann nur mit gültigen Angaben für Packmittel und PM-Füllmenge aktiviert werden!"));
    // 3. the article's own carrier dimensions when the carrier has none
    if (!CarrierFixed()) {
        // Only when the carrier gives no fixed dimensions must each of the three be set and lie
        // from 1 to 9999.
        for (const char* c : {"LM_B", "LM_L", "LM_H"}) {
            const QVariant v = q.value(QLatin1String(c));
            if (v.isNull() || v.toInt() < 1 || v.toInt() > 9999)
                Refuse(S("Achtung - unvollständige oder ungültige Lademittelabmessungen :\n\n"
                         "Um den Vorgang abzuschließen, müssen für das zugeordnete Lademittel\n"
                         "die Abmessungen korrekt hinterlegt sein.\n\n"
                         "Breite x Länge x Höhe [mm], jeweils > 0 und maximal 4-stellig !"));
        }
    }
    // 4. plant
    const QVariant werk = q.value(QStringLiteral("WERK"));
    // The plant must be 1 or 2; a null value is refused as well.
    if (werk.isNull() || (werk.toInt() != 1 && werk.toInt() != 2))
        Refuse(S("Achtung - Werkszuordnung ( 1 oder 2) ist ein Pflichtfeld !"));

    // On insert nothing is stored, so changed() is false for every column and no security question
    // is asked.
    const QVariantMap stored = inserting ? QVariantMap() : StoredRow(q.value(QStringLiteral("NR")).toInt());
    const auto changed = [&](const char* column) {
        return !inserting
            && q.value(QLatin1String(column)).toString() != stored.value(QLatin1String(column)).toString();
    };
    // 5. security questions
    const std::pair<const char*, const char*> asked[] = {
        {"ARTIKELNR_EXTERN", "Sicherheitsabfrage:\n\nSoll die Kundenartikelnummer wirklich\nvon "},
        {"AENDERUNG_KONSTRUKTION", "Sicherheitsabfrage:\n\nSoll Änderung/Konstruktion  wirklich\nvon "},
        {"PRODUKTAUFDRUCK", "Sicherheitsabfrage:\n\nSoll der Produktaufdruck wirklich\nvon "},
        {"WERKZEUGNR", "Sicherheitsabfrage:\n\nSoll die Werkzeug-Nr. wirklich\nvon "},
    };
    // A no to any question puts that column back and aborts; columns confirmed before it keep
    // their new values in the row.
    for (const auto& [column, question] : asked) {
        if (!changed(column))
            continue;
        const QString old = stored.value(QLatin1String(column)).toString();
        if (!AlertForm()->Confirm(S(question) + old + QStringLiteral(" \n") + QStringLiteral("auf ")
                                  + q.value(QLatin1String(column)).toString() + QStringLiteral(" \n")
                                  + QStringLiteral("geändert werden?"))) {
            q.setValue(QLatin1String(column), stored.value(QLatin1String(column)));
            throw DatasetAbort();
        }
    }
    // 6. an EDI article comes back only with the next call-off
    if (q.value(QStringLiteral("EDI")).toInt() == 1 && changed("ARTIKELNR_EXTERN")) {
        // Only for an EDI article whose customer article number changed; outside admin mode a yes
        // also switches EDI off.
        if (!AlertForm()->Confirm(
                S("Dieser EDI-Artikel kann nun erst durch einen erneuten Abruf wieder aktiviert werden!\n"
                  "Änderungen wirklich speichern?")))
            throw DatasetAbort();
        if (!m_user.adminMode)
            q.setValue(QStringLiteral("EDI"), 0);
    }
    // 7. change log
    QVariantMap now;
    // Snapshot of all fields after the rules above; KordaNotizlog gets it together with stored,
    // which is an empty map on insert.
    for (int i = 0; i < q.fieldCount(); ++i)
        now.insert(q.field(i).fieldName().toUpper(), q.field(i).value());
    kv::mainform::KordaNotizlog(Tx(), QStringLiteral("select * from t_sonderpreise"),
                                inserting ? kv::mainform::TNotizKind::Insert : kv::mainform::TNotizKind::Edit, stored,
                                now);
}

// ------------------------------------------------------------------ scales

void TSonderpreiseData::WireScales()
{
    TOBK_Query& q = *m_scales;
    // Scales cannot be added while the article itself is in edit or insert state.
    q.beforeInsert = [this](Dataset&) {
        if (m_articles->isEditing()) {
            AlertForm()->Info(S("Bitte schliessen Sie zuvor die Neuanlage des Artikels ab!"));
            throw DatasetAbort();
        }
    };
    q.onNewRecord = [this](Dataset& d) {
        // New scale defaults: currency DEM and a period from today at midnight to today at
        // midnight.
        d.setValue(QStringLiteral("WRG"), QStringLiteral("DEM"));
        d.setValue(QStringLiteral("GUELTIG_VON"), QDateTime(today, QTime(0, 0)));
        d.setValue(QStringLiteral("GUELTIG_BIS"), QDateTime(today, QTime(0, 0)));
    };
    q.beforePost = [this](Dataset&) { ScaleBeforePost(); };
    // Per running metre and per square metre; the article's measures are read once per article.
    q.onCalcFields = [this](Dataset& d) {
        // nr is 0 when the article list is closed. m_measuresOf names the article whose measures
        // sit in m_measures, so they are read only when the article changes; the articles'
        // afterPost sets it to -1 so the next calculation rereads them.
        const int nr = m_articles->isActive() ? m_articles->value(QStringLiteral("NR")).toInt() : 0;
        if (nr != m_measuresOf) {
            m_measures = ReadArticleMeasures(Tx(), nr);
            m_measuresOf = nr;
        }
        const QVariant preis = d.value(QStringLiteral("PREIS"));
        const QVariant freihaus = d.value(QStringLiteral("FREIHAUSPREIS"));
        // A null price stays null; otherwise PricePerLengthOrArea converts it with the article's
        // measures.
        const auto per = [&](const QVariant& price, PriceBase base) {
            return price.isNull() ? QVariant() : QVariant(PricePerLengthOrArea(m_measures, base, price.toDouble()));
        };
        d.setValue(QStringLiteral("C_PREIS_LFM"), per(preis, PriceBase::RunningMetre));
        d.setValue(QStringLiteral("C_PREIS_QM"), per(preis, PriceBase::SquareMetre));
        d.setValue(QStringLiteral("C_FREIHAUSPREIS_LFM"), per(freihaus, PriceBase::RunningMetre));
        d.setValue(QStringLiteral("C_FREIHAUSPREIS_QM"), per(freihaus, PriceBase::SquareMetre));
    };
    q.afterOpen = [this](Dataset& d) {
        for (const char* name : {"C_PREIS_LFM", "C_PREIS_QM", "C_FREIHAUSPREIS_LFM", "C_FREIHAUSPREIS_QM"})
            if (Field* f = d.findField(QLatin1String(name)))
                f->displayFormat = QStringLiteral("#0.0000##");
        // The currency is upper-cased and kept only when t_auswahl with id=1 holds it by name;
        // anything else, blank included, becomes null. RulesOff keeps the handler's own setValue
        // from running it again.
        if (Field* f = d.findField(QStringLiteral("WRG")))
            f->onChange = [this](Field& field) {
                if (!fieldRulesOn)
                    return;
                const RulesOff off(fieldRulesOn);
                const QString upper = field.value().toString().trimmed().toUpper();
                const qint64 found = upper.isEmpty()
                    ? 0
                    : Single(QStringLiteral("select count(*) from t_auswahl where (id=1) and (name=?)"), {upper})
                          .toLongLong();
                field.setValue(found > 0 ? QVariant(upper) : QVariant());
            };
    };
}

// The period checks abort only when the user chooses to correct; a no saves the scale with the
// faulty or missing period.
void TSonderpreiseData::ScaleBeforePost()
{
    TOBK_Query& q = *m_scales;
    const QVariant von = q.value(QStringLiteral("GUELTIG_VON"));
    const QVariant bis = q.value(QStringLiteral("GUELTIG_BIS"));
    if (von.isNull() || bis.isNull()) {
        if (AlertForm()->WarnConfirm(
                S("Ohne vollständig angegebenen Gültigkeitsbereich wird dieser Staffelpreis bei der "
                  "Auftragserfassung nicht berücksichtigt!\n\nDatumsbereich berichtigen?")))
            throw DatasetAbort();
    } else if (bis.toDateTime() < von.toDateTime()) {
        if (AlertForm()->WarnConfirm(S("Fehlerhafter Gültigkeitsbereich (Staffelpreis wird bei der Auftragserfassung "
                                       "nicht berücksichtigt)!\n\nDatumsbereich berichtigen?")))
            throw DatasetAbort();
    }
    // An empty quantity is stored as 0.
    if (Empty(q.value(QStringLiteral("MENGE"))))
        q.setValue(QStringLiteral("MENGE"), 0);
    const bool inserting = q.state() == DatasetState::Insert;
    const QVariant stored = inserting
        ? QVariant()
        : Single(QStringLiteral("select preis from t_sonder_preise where nr=?"), {q.value(QStringLiteral("NR"))});
    // Compared as text with the stored price; a new scale always counts as a price change.
    if (inserting || q.value(QStringLiteral("PREIS")).toString() != stored.toString()) {
        // The article's price date follows the price; its own save rules do not apply here.
        kv::fb::Statement st(Tx(), QStringLiteral("update t_sonderpreise set datum=? where nr=?"));
        Run(st, {QDateTime::currentDateTime(), m_articles->value(QStringLiteral("NR"))});
    }
}

// ------------------------------------------------------------------ set components

void TSonderpreiseData::WireSet()
{
    TOBK_Query& q = *m_set;
    // The component check runs when SET_POSITION is validated, before the value is taken.
    q.afterOpen = [this](Dataset& d) {
        if (Field* f = d.findField(QStringLiteral("SET_POSITION")))
            f->onValidate = [this](Field&, const QVariant& v) { ComponentChanged(v); };
    };
    q.onNewRecord = [this](Dataset& d) {
        // Next position after the article's highest; with no components max is null, toInt gives 0
        // and the first position is 1.
        const QVariant max = Single(QStringLiteral("select max(posnr) from t_artikelset where sonpr_nr=?"),
                                    {m_articles->value(QStringLiteral("NR"))});
        d.setValue(QStringLiteral("POSNR"), max.toInt() + 1);
        d.setValue(QStringLiteral("SET_EXTERN"), 0);
    };
}

// Accepts only an article of the same customer that is not the set itself and does not contain the
// set among its positions at any depth. Example: set 7, component 9 whose positions include 12,
// and 12 includes 7: the walk finds 7 under 12 and refuses.
void TSonderpreiseData::ComponentChanged(const QVariant& value)
{
    if (Empty(value))
        return;
    const int set = m_articles->value(QStringLiteral("NR")).toInt();
    const int component = value.toInt();
    const QVariant sameCustomer = Single(QStringLiteral("select nr from t_sonderpreise where nr=? and kdnr=?"),
                                         {component, m_articles->value(QStringLiteral("KDNR"))});
    bool cycle = component == set;
    if (!cycle && sameCustomer.isValid()) {
        // A component that contains the set, at any depth, would make the set contain itself.
        const SetTreeNode tree = SetTree(Tx(), component, false);
        std::function<bool(const SetTreeNode&)> contains = [&](const SetTreeNode& n) {
            for (const SetTreeNode& c : n.children)
                if (c.nr == set || contains(c))
                    return true;
            return false;
        };
        cycle = contains(tree);
    }
    if (!sameCustomer.isValid() || cycle)
        Refuse(S("Ungültige Artikelzuordnung!")); // the edit keeps its old (empty) value
}

// Example: 42 and false give "Artikelset Nr. 42 (Positionen)".
QString TSonderpreiseData::SetTreeCaption(int nr, bool references)
{
    return QStringLiteral("Artikelset Nr.") + QLatin1Char(' ') + QString::number(nr)
        + (references ? QStringLiteral(" (Referenzen)") : QStringLiteral(" (Positionen)"));
}

// Builds the tree of one article: with references false its positions down to any depth, with
// references true only the sets that use it directly, one level deep.
SetTreeNode TSonderpreiseData::SetTree(kv::fb::Transaction& tx, int nr, bool references)
{
    // One statement reused for every node: name and material of the group and the number of
    // positions.
    kv::fb::Statement info(
        tx,
        QStringLiteral("select a.name, a.material,"
                       " (select count(*) from t_artikelset st where st.sonpr_nr=s.nr) as anz_pos"
                       " from t_sonderpreise s left join t_artikel a on a.nr=s.artikelnr where s.nr=?"));
    // A number without a row keeps an empty text and anzPos 0.
    const auto node = [&](int articleNr) {
        SetTreeNode n;
        n.nr = articleNr;
        Run(info, {articleNr});
        if (info.hasRow()) {
            n.text = info.asString(QStringLiteral("NAME")) + QStringLiteral(" / ")
                + info.asString(QStringLiteral("MATERIAL"));
            n.anzPos = int(info.asInt64(QStringLiteral("ANZ_POS")));
        }
        return n;
    };
    // Reads all child numbers into a list before returning, so the cursor is done before the
    // shared info statement and the recursion run again; null links are skipped.
    const auto childrenOf = [&](int parent) {
        QList<int> nrs;
        kv::fb::Cursor c(
            tx,
            references ? QStringLiteral("select sonpr_nr from t_artikelset where set_position=? order by posnr, nr")
                       : QStringLiteral("select set_position from t_artikelset where sonpr_nr=? order by posnr, nr"),
            {parent});
        while (c.next())
            if (!c.statement().isNull(0))
                nrs << int(c.statement().asInt64(0));
        return nrs;
    };
    SetTreeNode root = node(nr);
    // References stop at the first level, so no path check is needed there.
    if (references) {
        for (int child : childrenOf(nr))
            root.children << node(child);
        return root;
    }
    // Depth first with the path: a node already on the path (a cycle stored before the check
    // existed) is shown once more but not expanded, so the walk always ends.
    QList<int> path{nr};
    // Example: A holds B and B holds A: B is added and expanded with path A,B, and A under B is
    // marked repeated and left unexpanded. A node without positions is not expanded either.
    std::function<void(SetTreeNode&)> expand = [&](SetTreeNode& parent) {
        for (int child : childrenOf(parent.nr)) {
            SetTreeNode n = node(child);
            if (path.contains(child)) {
                n.repeated = true;
            } else if (n.anzPos > 0) {
                path << child;
                expand(n);
                // removeLast lets the same article appear expanded on sibling branches; only its
                // own ancestors count as a cycle.
                path.removeLast();
            }
            parent.children << n;
        }
    };
    expand(root);
    return root;
}

// Tree of the current article, read in the form's transaction.
SetTreeNode TSonderpreiseData::CurrentSetTree(bool references) const
{
    return SetTree(Tx(), m_articles->value(QStringLiteral("NR")).toInt(), references);
}

// ------------------------------------------------------------------ commands

bool TSonderpreiseData::GotoArticle(const QString& text)
{
    // Text that is not a whole number, or a number without an article, gives a warning and false.
    bool ok = false;
    const qint64 nr = text.trimmed().toLongLong(&ok);
    const QVariant found = ok ? Single(QStringLiteral(" select nr from t_sonderpreise where nr=?"), {nr}) : QVariant();
    if (!found.isValid()) {
        AlertForm()->Warning(QStringLiteral("Nr. %1 konnte nicht gefunden werden.").arg(text));
        return false;
    }
    // First tries within the current list without touching the filter.
    if (m_articles->locate({QStringLiteral("NR")}, {found}))
        return true;
    // Not in the list: drop the search and the inactive filter so that it shows.
    m_criteria.clear();
    m_criteriaParams.clear();
    m_articles->clearCriteria();
    ApplyFilter();
    // The active-only switch is dropped only when the found article is inactive. The detail search
    // stays, so the final locate can still return false.
    if (m_activeOnly && Single(QStringLiteral("select anzeige from t_sonderpreise where nr=?"), {found}).toInt() != 1) {
        m_activeOnly = false;
        m_articles->setParam(QStringLiteral("anzeige"), 0);
    }
    m_articles->refresh();
    return m_articles->locate({QStringLiteral("NR")}, {found});
}

bool TSonderpreiseData::ApplyQuickFilter(QuickFilter kind, const QString& text, const QString& statusHint)
{
    // Only in browse state; an edit in progress must be finished first.
    if (m_articles->state() != DatasetState::Browse) {
        AlertForm()->Warning(S("Bitte zuvor die laufende Aktion abschließen."));
        return false;
    }
    // Existing criteria or a search on the query are removed only after the user agrees; no leaves
    // everything as it was and returns false.
    if (!m_criteria.isEmpty() || !m_articles->searchWhere().isEmpty()) {
        if (!AlertForm()->WarnConfirm(statusHint + QStringLiteral("\n\n")
                                      + S("Diese Filterbedingungen zuvor entfernen?")))
            return false;
        m_criteria.clear();
        m_criteriaParams.clear();
        m_articles->clearCriteria();
    }
    // The pattern's "*" become LIKE's "%"; the value itself is bound.
    QString pattern = QuickFilterText(kind, text);
    // Example: "*AB*12*" becomes "%AB%12%"; a % typed by the user becomes _, which matches any one
    // character.
    pattern.replace(QLatin1Char('%'), QLatin1Char('_')).replace(QLatin1Char('*'), QLatin1Char('%'));
    // Each kind compares an upper-cased column with the upper-cased pattern.
    switch (kind) {
    case QuickFilter::KdArtnr:
        m_criteria << QStringLiteral("(upper(s.artikelnr_extern) like :quick)");
        break;
    case QuickFilter::KdName:
        m_criteria << QStringLiteral("(upper((select k.name from t_kunden k where k.nr=s.kdnr)) like :quick)");
        break;
    case QuickFilter::KdArtBez:
        m_criteria << QStringLiteral("(upper(s.artikelname_extern) like :quick)");
        break;
    }
    // Bound as :quick through m_criteriaParams, so later ApplyFilter calls keep it until the
    // criteria are cleared.
    m_criteriaParams.insert(QStringLiteral("quick"), pattern);
    ApplyFilter();
    Reopen();
    return true;
}

// Copies the current article, its scale prices and its standard times in a transaction of its own,
// committed only after all inserts succeed. Returns false on any refusal or error.
bool TSonderpreiseData::Copy()
{
    TOBK_Query& q = *m_articles;
    const int oldNr = q.value(QStringLiteral("NR")).toInt();
    // Without fixed carrier dimensions each of the article's own dimensions must be above 0.
    if (!CarrierFixed()) {
        for (const char* c : {"LM_B", "LM_L", "LM_H"})
            if (q.value(QLatin1String(c)).toInt() <= 0) {
                AlertForm()->Warning(
                    S("Achtung:\n\nDem Artikel ist ein Lademittel mit speziellen Abmessungen zugeordnet.\n"
                      "Das Kopieren ist nur möglich, wenn die Lademittelabmessungen korrekt\n"
                      "hinterlegt sind. \n\nBreite x Länge x Höhe [mm], jeweils > 0 und maximal 4-stellig !"));
                return false;
            }
    }
    kv::fb::Transaction tx(m_connection.database());
    // Finds the highest variant among articles of the same customer, group and sizes, from the
    // current variant upwards.
    kv::fb::Statement highest(
        tx,
        QStringLiteral("select nr,variante from t_sonderpreise where artikelnr=:artikelnr and kdnr=:kdnr and "
                       "breite=:breite and laenge=:laenge and hoehe=:hoehe and lagen=:lagen and variante>=:variante "
                       "order by variante desc"));
    for (const char* c : {"ARTIKELNR", "KDNR", "BREITE", "LAENGE", "HOEHE", "LAGEN", "VARIANTE"})
        highest.setParam(QString::fromLatin1(c).toLower(), q.value(QLatin1String(c)));
    highest.execute();
    // Example: the current article has variant 2 and variants 2, 3 and 5 exist: the first row
    // gives 5, so the copy gets 6. With no row it is the current variant plus 1.
    const int newVariant = (highest.hasRow() ? int(highest.asInt64(QStringLiteral("VARIANTE")))
                                             : q.value(QStringLiteral("VARIANTE")).toInt())
        + 1;
    if (!AlertForm()->Confirm(
            S("Wollen Sie den aktuellen Artikel ggf. mit Staffelpreisen und Vorgabezeiten kopieren ?\n\n")
            + S("Beachten Sie, dass die Variante um 1 heraufgesetzt wird (neue Variante: %1). ").arg(newVariant)))
        return false;
    // Yes: only rows valid today; No: all of them.
    const bool validPrices = AlertForm()->Confirm(S("Nur aktuell gültige Preise kopieren ?"));
    // Both questions are asked before anything is written.
    const bool validTimes = AlertForm()->Confirm(S("Nur aktuell gültige Vorgabezeiten kopieren ?"));

    int newNr = 0;
    int pricesCopied = 0, timesCopied = 0;
    QList<int> prices, times;
    try {
        newNr = int(kv::fb::genId(tx, QStringLiteral("GEN_SONDERPREISE_NR")));
        // The new article keeps every column except NR and VARIANTE, which take the new values.
        CopyRow(tx, QStringLiteral("t_sonderpreise"), oldNr, {QStringLiteral("NR"), QStringLiteral("VARIANTE")},
                {{QStringLiteral("NR"), newNr}, {QStringLiteral("VARIANTE"), newVariant}});
        prices = RowsOf(tx, QStringLiteral("t_sonder_preise"), QStringLiteral("id"), oldNr, validPrices, today);
        for (int nr : prices) {
            // Each price row gets a new number and points to the new article through ID.
            CopyRow(tx, QStringLiteral("t_sonder_preise"), nr, {QStringLiteral("NR"), QStringLiteral("ID")},
                    {{QStringLiteral("NR"), kv::fb::genId(tx, QStringLiteral("GEN_SONDER_PREISE_NR"))},
                     {QStringLiteral("ID"), newNr}});
            ++pricesCopied;
        }
        times = RowsOf(tx, QStringLiteral("t_lohnschein"), QStringLiteral("sonpr_nr"), oldNr, validTimes, today);
        for (int nr : times) {
            // Standard times leave out PROTOKOLL, which is excepted without an override.
            CopyRow(tx, QStringLiteral("t_lohnschein"), nr,
                    {QStringLiteral("SONPR_NR"), QStringLiteral("NR"), QStringLiteral("PROTOKOLL")},
                    {{QStringLiteral("NR"), kv::fb::genId(tx, QStringLiteral("GEN_LOHNSCHEIN_NR"))},
                     {QStringLiteral("SONPR_NR"), newNr}});
            ++timesCopied;
        }
        // The only commit; anything thrown before it leaves no copy.
        tx.commit();
    } catch (const DatasetAbort&) {
        return false;
    } catch (const kv::Error& e) {
        // Nothing of the copy stays: the transaction is rolled back as it ends.
        AlertForm()->Error(e.message());
        return false;
    }
    // Makes the article save checks skip until OpenOrdersQuestion clears the flag, which then also
    // asks nothing.
    copied = true;
    Reopen();
    // Moves to the new article after reloading the list.
    m_articles->locate({QStringLiteral("NR")}, {newNr});
    AlertForm()->Info(QStringLiteral("Artikel \"%1\" zu Artikel \"%2\" erfolgreich mit %3 von %4 Preisen ")
                          .arg(oldNr)
                          .arg(newNr)
                          .arg(pricesCopied)
                          .arg(prices.size())
                      + QStringLiteral("\n")
                      + QStringLiteral("und %1 von %2 Vorgabezeiten kopiert!").arg(timesCopied).arg(times.size()));
    return true;
}

// An empty marked list means every article in the list; returns the number written, or 0 after a
// no.
int TSonderpreiseData::UpdatePieceWeights(const QList<int>& marked)
{
    const QString question = marked.isEmpty()
        ? QStringLiteral("Wollen Sie das Stückgewicht aller Artikel in der Liste jetzt aktualisieren?")
        : QStringLiteral("Wollen Sie das Stückgewicht der %1 markierten Artikel in der Liste jetzt aktualisieren?")
              .arg(marked.size());
    if (!AlertForm()->Confirm(question))
        return 0;
    const int count = WritePieceWeights(marked);
    AlertForm()->Info(QStringLiteral("Es wurde das Stückgewicht von %1 Artikeln aktualisiert.").arg(count));
    return count;
}

int TSonderpreiseData::WritePieceWeights(const QList<int>& marked)
{
    QList<int> nrs = marked;
    if (nrs.isEmpty()) {
        // Page by page while each page is still held: a long list keeps only some thousand
        // rows, and reading an evicted one fetches its page again.
        const int nrField = m_articles->fieldByName(QStringLiteral("NR")).index();
        // Rows already held are read, then the next page is fetched, until all are fetched or a
        // fetch adds nothing.
        for (int row = 0;;) {
            for (; row < m_articles->rowCount(); ++row)
                nrs << m_articles->valueAt(row, nrField).toInt();
            if (m_articles->allFetched() || m_articles->fetchMore(m_articles->pageSize()) == 0)
                break;
        }
    }
    // Runs the procedure once per number in the form's transaction, then reloads the list.
    kv::fb::Statement st(Tx(), QStringLiteral("execute procedure update_stueckgewicht(?)"));
    for (int nr : nrs)
        Run(st, {nr});
    Reopen();
    return int(nrs.size());
}

// Runs UpdateMasseVerarbeitung for the current article in a transaction of its own and commits
// before refreshing the list; a closed or empty list does nothing.
void TSonderpreiseData::AfterSaveDimensions()
{
    if (!m_articles->isActive() || m_articles->isEmpty())
        return;
    kv::fb::Transaction tx(m_connection.database());
    UpdateMasseVerarbeitung(tx, m_articles->value(QStringLiteral("NR")).toInt());
    tx.commit();
    m_articles->refresh();
}

// Right after a copy it only clears the flag and answers false. Otherwise it lists every position
// of an open order (abschluss 0) using the article as "order number Position n" and returns the
// user's answer; no such position gives false without asking.
bool TSonderpreiseData::OpenOrdersQuestion()
{
    if (copied) {
        copied = false;
        return false;
    }
    const int nr = m_articles->value(QStringLiteral("NR")).toInt();
    QStringList lines;
    kv::fb::Cursor c(Tx(),
                     QStringLiteral(" select a.nr as anr,a.auftragsnr as klarnr,ap.posnr as posnr "
                                    " from t_auftrag a "
                                    " left outer join t_auftrags_pos ap on ap.auftragsnr=a.nr "
                                    " where a.abschluss=0 and ap.sonpr_nr=? order by a.auftragsnr, ap.posnr"),
                     {nr});
    while (c.next())
        lines << QStringLiteral("%1 Position %2").arg(c.statement().asInt64(1)).arg(c.statement().asInt64(2));
    if (lines.isEmpty())
        return false;
    return AlertForm()->Confirm(S("Die geänderte Sonderpreis-Nr. kommt in folgenden offenen Auftragspositionen vor:")
                                + QStringLiteral("\n\n") + lines.join(QLatin1Char('\n')) + QStringLiteral("\n\n")
                                + S("Möchten Sie zur Bearbeitung der aufgelisteten Aufträge verzweigen?"));
}

// Example: 42 and 3 give "Sonderpreisnr 42 wurde an 3 Versandadressen geliefert:".
QString TSonderpreiseData::ShipToTitle(int nr, int count) const
{
    return QStringLiteral("Sonderpreisnr ") + QString::number(nr) + QStringLiteral(" wurde an ")
        + QString::number(count) + QStringLiteral(" Versandadressen geliefert:");
}

// One line per distinct customer and ship-to among the order positions using the article;
// simplified squeezes the gaps left by empty parts.
QStringList TSonderpreiseData::ShipTo(int nr) const
{
    QStringList rows;
    kv::fb::Cursor c(Tx(),
                     QStringLiteral("Select distinct a.kdnr, a.Name, a.v_nr, a.v_name, a.V_name2, a.V_PLZ_ORT from "
                                    " t_auftrags_pos ap LEFT OUTER JOIN t_auftrag a on a.nr=ap.auftragsnr where "
                                    "ap.Sonpr_nr=? order by a.kdnr, a.v_nr"),
                     {nr});
    while (c.next()) {
        const auto& st = c.statement();
        rows << QStringLiteral("%1 %2 / %3 %4 %5 %6")
                    .arg(st.asString(0), st.asString(1), st.asString(2), st.asString(3), st.asString(4), st.asString(5))
                    .simplified();
    }
    return rows;
}

} // namespace kv::sales::articles
