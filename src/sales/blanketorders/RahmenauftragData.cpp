/*
 * Holds the rules of the blanket order window: one editable query over t_rahmenauftrag, joined to
 * customer article, customer, article and unit, with delivered and remaining quantities computed
 * in SQL. The constructor configures that query: key generator, a calculated dimensions column,
 * read-only, hidden and labelled columns, the customer article lookup and the save check. Open
 * must run before the jumps and printing can read the current row. SetPlant rewrites the search
 * criterion and reruns the search. Jump opens other windows through the window service, keyed by
 * the current row's customer article. The static helpers build the SQL, the criteria and the hint
 * about a running contract.
 */
#include "sales/blanketorders/RahmenauftragData.h"

#include "core/helpers/Alerts.h"
#include "core/helpers/Format.h"
#include "data/services/ModuleServices.h"
#include "data/services/ServiceRegistry.h"
#include "platform/dataset/Connection.h"
#include "platform/dataset/Field.h"
#include "platform/dataset/TOBK_Query.h"
#include "platform/firebird/Statement.h"
#include "platform/firebird/Transaction.h"
#include "sales/common/SaveCheck.h"

namespace kv::sales::blanketorders {

namespace {

QString Decimals0(const QVariant& v)
{
    // No decimals, padded to width 8, in the helper's %n number format.
    return Format(QStringLiteral("%8.0n"), v.toDouble());
}

QString ShortDate(const QVariant& v)
{
    return FormatDateTime(QStringLiteral("dd.mm.yy"), v.toDateTime());
}

// "120 x 80 x 3": the customer article's length, width and layers.
QString Dimensions(const Dataset& ds)
{
    // Rows without a customer article give an empty text rather than "0 x 0 x 0".
    if (ds.value(QStringLiteral("SONPR_NR")).isNull())
        return {};
    // Length and width keep any decimals FloatToStr gives; layers are truncated to an integer.
    return QStringLiteral("%1 x %2 x %3")
        .arg(FloatToStr(ds.value(QStringLiteral("LAENGE")).toDouble()),
             FloatToStr(ds.value(QStringLiteral("BREITE")).toDouble()),
             QString::number(ds.value(QStringLiteral("LAGEN")).toInt()));
}

} // namespace

QString TRahmenauftragData::DeliveredSql()
{
    // Correlated subquery on alias ra: it sums the delivered quantities of the contract's customer
    // article whose service date lies inside the contract period, both ends included. Coalesce
    // turns "no deliveries" into 0. Any query that embeds it must name t_rahmenauftrag as ra.
    return QStringLiteral("(select coalesce(sum(lp.liefermenge), 0) from t_liefer_pos lp"
                          " where lp.sonpr_nr = ra.sonpr_nr"
                          " and lp.leistungsdatum between ra.startdatum and ra.enddatum)");
}

QString TRahmenauftragData::ListSql()
{
    // The delivered subquery appears twice, as liefermenge and inside restmenge; e.g. menge 1000
    // with 250 delivered gives restmenge 750. The left joins keep contracts whose customer
    // article, customer or article row is missing, with those columns null. The unit name comes
    // from t_auswahl entries with id 2 matching the article's masseinheit1.
    return QStringLiteral("select ra.*, s.kdnr, s.artikelnr, s.werk, k.name as kundenname, ar.name as artikelname,"
                          " s.laenge, s.breite, s.lagen, me.name as me,\n")
        + DeliveredSql() + QStringLiteral(" as liefermenge,\n ra.menge - ") + DeliveredSql()
        + QStringLiteral(" as restmenge\n"
                         "from t_rahmenauftrag ra\n"
                         "left join t_sonderpreise s on s.nr = ra.sonpr_nr\n"
                         "left join t_kunden k on k.nr = s.kdnr\n"
                         "left join t_artikel ar on ar.nr = s.artikelnr\n"
                         "left join t_auswahl me on me.id = 2 and me.wert = ar.masseinheit1\n"
                         "order by s.kdnr, s.artikelnr, ra.startdatum, ra.nr");
}

QString TRahmenauftragData::CustomerArticleLookupSql()
{
    // Only customer articles with anzeige = 1 are offered.
    return QStringLiteral("select s.nr, s.kdnr, k.name as kundenname, s.artikelnr, s.artikelnr_extern,"
                          " s.laenge, s.breite, s.lagen, s.werk"
                          " from t_sonderpreise s left join t_kunden k on k.nr = s.kdnr"
                          " where s.anzeige = 1");
}

QString TRahmenauftragData::PlantCriterion(int plant)
{
    // A plant of 0 or less leaves nothing after "=", which clears the plant criterion; plant 2
    // gives "...=2".
    return QStringLiteral("CTL.OBK_SearchPanel1.%1=%2")
        .arg(PlantComponent(), plant > 0 ? QString::number(plant) : QString());
}

QString TRahmenauftragData::BlanketOrderHint(kv::fb::Transaction& tx, int sonprNr, const QDate& today)
{
    // Today at 00:00 is bound as both bounds: a contract matches when its startdatum is on or
    // before it and its enddatum is on or after it.
    const QDateTime day(today, QTime(0, 0));
    // "first 1" with this ordering takes the earliest-starting running contract, with ties broken
    // by number; later overlapping contracts are not reported.
    fb::Cursor c(tx,
                 QStringLiteral("select first 1 ra.name, ra.vertragsdatum, ra.startdatum, ra.enddatum, ra.menge, ")
                     + DeliveredSql()
                     + QStringLiteral(" as liefermenge from t_rahmenauftrag ra"
                                      " where (ra.enddatum >= ?) and (ra.startdatum <= ?) and (ra.sonpr_nr = ?)"
                                      " order by ra.startdatum, ra.nr"),
                 {day, day, sonprNr});
    if (!c.next())
        return {};
    const double menge = c.asDouble("MENGE");
    const double geliefert = c.asDouble("LIEFERMENGE");
    // The remaining quantity is computed here, so over-delivery shows as negative; e.g. menge 1000
    // with 1250 delivered gives -250.
    const QString text = QStringLiteral("A C H T U N G:\r\nRahmenauftrag:\t") + c.asString("NAME")
        + QStringLiteral(" vom ") + ShortDate(c.value("VERTRAGSDATUM")) + QStringLiteral("\r\nLaufzeit:\t")
        + ShortDate(c.value("STARTDATUM")) + QStringLiteral(" - ") + ShortDate(c.value("ENDDATUM"))
        + QStringLiteral("\r\nMenge:\t\t") + Decimals0(menge) + QStringLiteral("\r\nGeliefert:\t")
        + Decimals0(geliefert) + QStringLiteral("\r\nRestmenge:\t") + Decimals0(menge - geliefert);
    c.close();
    return text;
}

bool TRahmenauftragData::ShowBlanketOrderHint(kv::fb::Transaction& tx, int sonprNr, const QDate& today)
{
    const QString hint = BlanketOrderHint(tx, sonprNr, today);
    if (hint.isEmpty())
        return false;
    // Blocks with an OK message; true tells the caller a hint was shown.
    MessageOk(hint);
    return true;
}

TRahmenauftragData::TRahmenauftragData(TOBK_Connection& connection, TOBK_Transaction& transaction, QObject* parent)
    : QObject(parent)
{
    m_blanket = new TOBK_Query(connection, &transaction, this);
    m_blanket->setObjectName(QStringLiteral("OBK_Query1")); // stored grid layouts are keyed by it
    m_blanket->setSql(ListSql());
    m_blanket->setTableName(QStringLiteral("t_rahmenauftrag"));
    m_blanket->setKeyFields({QStringLiteral("NR")});
    // New rows take NR from the generator.
    m_blanket->setKeyGenerator(QStringLiteral("NR"), QStringLiteral("GEN_RAHMENAUFTRAG_NR"));
    m_blanket->addCalculatedField(QStringLiteral("ABMESSUNG"));
    // ABMESSUNG is recomputed for each row by Dimensions and is not stored.
    m_blanket->onCalcFields = [](Dataset& ds) { ds.setValue(QStringLiteral("ABMESSUNG"), Dimensions(ds)); };
    // Shown from the customer article and the deliveries; the contract's own columns are edited.
    m_blanket->fieldsReadOnly = {
        QStringLiteral("KDNR=True"),        QStringLiteral("ARTIKELNR=True"),   QStringLiteral("WERK=True"),
        QStringLiteral("KUNDENNAME=True"),  QStringLiteral("ARTIKELNAME=True"), QStringLiteral("ME=True"),
        QStringLiteral("LIEFERMENGE=True"), QStringLiteral("RESTMENGE=True"),   QStringLiteral("ABMESSUNG=True")};
    // Length, width and layers stay in the query for Dimensions but are hidden, because ABMESSUNG
    // shows them in one column.
    m_blanket->fieldsVisible = {QStringLiteral("LAENGE=False"), QStringLiteral("BREITE=False"),
                                QStringLiteral("LAGEN=False"), QStringLiteral("NOTIZ=False"),
                                QStringLiteral("WURDE_MODIFIZIERT=False")};
    m_blanket->fieldsDisplayLabel = {
        QStringLiteral("SONPR_NR=Sonderpreis-Nr."), QStringLiteral("KUNDENNAME=Kunde"),
        QStringLiteral("ARTIKELNAME=Artikel"),      QStringLiteral("LIEFERMENGE=Liefermenge"),
        QStringLiteral("RESTMENGE=Restmenge"),      QStringLiteral("ME=ME"),
        QStringLiteral("ABMESSUNG=Abmessung")};
    m_blanket->fieldsDisplayFormat = {
        QStringLiteral("MENGE=#,##0"),         QStringLiteral("LIEFERMENGE=#,##0"),
        QStringLiteral("RESTMENGE=#,##0"),     QStringLiteral("STARTDATUM=dd.mm.yyyy"),
        QStringLiteral("ENDDATUM=dd.mm.yyyy"), QStringLiteral("VERTRAGSDATUM=dd.mm.yyyy")};
    m_blanket->fieldsDisplayWidth = {
        QStringLiteral("NR=45"),          QStringLiteral("KDNR=60"),        QStringLiteral("KUNDENNAME=110"),
        QStringLiteral("ARTIKELNR=70"),   QStringLiteral("ARTIKELNAME=95"), QStringLiteral("ABMESSUNG=80"),
        QStringLiteral("WERK=45"),        QStringLiteral("NAME=115"),       QStringLiteral("VERTRAGSDATUM=80"),
        QStringLiteral("STARTDATUM=80"),  QStringLiteral("ENDDATUM=80"),    QStringLiteral("MENGE=65"),
        QStringLiteral("LIEFERMENGE=85"), QStringLiteral("RESTMENGE=85"),   QStringLiteral("ME=40")};
    m_blanket->fieldsIndex = {
        QStringLiteral("NR"),          QStringLiteral("KDNR"),        QStringLiteral("KUNDENNAME"),
        QStringLiteral("ARTIKELNR"),   QStringLiteral("ARTIKELNAME"), QStringLiteral("ABMESSUNG"),
        QStringLiteral("WERK"),        QStringLiteral("NAME"),        QStringLiteral("VERTRAGSDATUM"),
        QStringLiteral("STARTDATUM"),  QStringLiteral("ENDDATUM"),    QStringLiteral("MENGE"),
        QStringLiteral("LIEFERMENGE"), QStringLiteral("RESTMENGE"),   QStringLiteral("ME")};
    // The sonpr_nr column gets a selection window over CustomerArticleLookupSql, searched by nr.
    TOBK_LookupField article;
    article.FieldName = QStringLiteral("sonpr_nr");
    article.Caption = QStringLiteral("Auswahl Kundenartikel");
    article.SearchField = QStringLiteral("nr");
    article.QuerySql = CustomerArticleLookupSql();
    article.StoreChanged = true;
    m_blanket->LookupFields << article;
    // Each post is checked with SaveProblems; any problem text refuses the post and lists all
    // problems at once.
    m_blanket->beforePost = [](Dataset& ds) {
        const QString problems = SaveProblems(ds);
        if (!problems.isEmpty())
            ds.refuse(problems);
    };
}

void TRahmenauftragData::Open()
{
    // Calling Open on an already open query does nothing.
    if (!m_blanket->isActive())
        m_blanket->open();
}

void TRahmenauftragData::SetPlant(int plant)
{
    // Anything other than 1 or 2 becomes 0 (all plants); e.g. 3 gives 0.
    m_plant = plant == 1 || plant == 2 ? plant : 0;
    // The criteria are replaced by the single plant criterion. The callback maps the plant
    // component's name, in any letter case, to the WERK column and leaves other names unmapped.
    // applySearch then reruns the search.
    m_blanket->restoreCriteria({PlantCriterion(m_plant)}, [](const QString& component) {
        return component.compare(PlantComponent(), Qt::CaseInsensitive) == 0 ? QStringLiteral("WERK") : QString();
    });
    m_blanket->applySearch();
}

QStringList TRahmenauftragData::KindCriteria(int kind, const QString& key)
{
    // A key already in CTL. form may carry several criteria, one per line, and these are passed
    // through unchanged. A plain key becomes one criterion: on artikelnr for
    // kBlanketOfArticleKind, on sonpr_nr otherwise. E.g. " 42 " gives
    // "CTL.OBK_SearchPanel1.sonpr_nr=42".
    const QString value = key.trimmed();
    if (value.startsWith(QStringLiteral("CTL."), Qt::CaseInsensitive))
        return value.split(u'\n', Qt::SkipEmptyParts);
    const QString field = kind == kBlanketOfArticleKind ? QStringLiteral("artikelnr") : QStringLiteral("sonpr_nr");
    return {QStringLiteral("CTL.OBK_SearchPanel1.%1=%2").arg(field, value)};
}

bool TRahmenauftragData::Jump(int kind)
{
    // Without an open, non-empty list or without a customer article on the current row there is
    // nothing to jump to, and false is returned.
    if (!m_blanket->isActive() || m_blanket->isEmpty())
        return false;
    const QVariant article = m_blanket->value(QStringLiteral("SONPR_NR"));
    if (article.isNull())
        return false;
    // The orders window gets a criterion on its customer article edit, and the other kind gets the
    // bare number; e.g. 42 gives "CTL.Auftrag.IB_EditSonpr_nr=42".
    const QString key = kind == kOrdersOfArticleKind
        ? QStringLiteral("CTL.Auftrag.IB_EditSonpr_nr=") + article.toString()
        : article.toString();
    services::Need<services::IWindowCalls>(QStringLiteral("Fenster"))->Zeige_Fenster(kind, key);
    return true;
}

bool TRahmenauftragData::ZumAuftrag()
{
    return Jump(kOrdersOfArticleKind);
}

bool TRahmenauftragData::ZumSonderpreis()
{
    return Jump(kCustomerArticleKind);
}

void TRahmenauftragData::Print(const QString& reportId)
{
    QVariantMap params;
    // With no current row the report is called with no parameters.
    if (m_blanket->isActive() && !m_blanket->isEmpty()) {
        params.insert(QStringLiteral("NR"), m_blanket->value(QStringLiteral("NR")));
        params.insert(QStringLiteral("SONPR_NR"), m_blanket->value(QStringLiteral("SONPR_NR")));
    }
    // When no report service is registered, a not-available message is shown instead.
    if (auto reports = services::Find<services::IReportCalls>())
        reports->CallKordaReport(reportId, params);
    else
        MessageOk(services::NotAvailableText(QStringLiteral("KordaReport")));
}

QString TRahmenauftragData::SaveProblems(const Dataset& row)
{
    // Every problem is collected rather than stopping at the first one. A null sonpr_nr converts
    // to 0 and counts as missing, as does a null or zero MENGE.
    ProblemList problems;
    if (row.value(QStringLiteral("SONPR_NR")).toLongLong() <= 0)
        problems.Add(QStringLiteral("Kundenartikel (Sonderpreis-Nr.) fehlt"));
    if (row.value(QStringLiteral("MENGE")).toDouble() <= 0)
        problems.Add(QStringLiteral("Menge fehlt"));
    // An empty date converts to an invalid QDateTime and is reported as missing. The order check
    // runs only when both dates are valid, and an end equal to the start passes.
    const QDateTime start = row.value(QStringLiteral("STARTDATUM")).toDateTime();
    const QDateTime end = row.value(QStringLiteral("ENDDATUM")).toDateTime();
    if (!start.isValid())
        problems.Add(QStringLiteral("Startdatum fehlt"));
    if (!end.isValid())
        problems.Add(QStringLiteral("Enddatum fehlt"));
    if (start.isValid() && end.isValid() && end < start)
        problems.Add(QStringLiteral("Enddatum liegt vor dem Startdatum"));
    // An empty text means the row may be saved.
    return problems.Empty() ? QString() : problems.Text();
}

} // namespace kv::sales::blanketorders
