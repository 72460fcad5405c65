/*
 * Holds the data and rules of the customer window. A customer query takes its SQL, parameters and
 * order from the chosen view and ordering. Linked lists (shipping addresses, bonus rules and one
 * list per CustomerDetail) are made on first request, tied to the current customer through
 * setMaster, and opened at once if Open has already run. Rules are dataset callbacks. Before-edit,
 * before-insert and before-delete check rights and throw DatasetAbort. Before-post collects
 * problems that only an admin may override. After-post writes the change log from snapshots taken
 * when editing began. A new customer gets the next free number of its range, and PostCustomer
 * moves it to a higher number after a unique-key clash. m_inRule stops field rules from
 * re-entering when they set values themselves.
 */
#include "sales/customers/KundenData.h"

#include "base/Prompts.h"
#include "core/helpers/Alerts.h"
#include "core/utils/KV_Utils.h"
#include "platform/dataset/Connection.h"
#include "platform/dataset/Field.h"
#include "platform/dataset/TOBK_Query.h"
#include "platform/firebird/FbError.h"
#include "platform/firebird/Statement.h"
#include "platform/firebird/Transaction.h"
#include "sales/common/SaveCheck.h"
#include "shell/mainform/Notizlog.h"

#include <QRegularExpression>

namespace kv::sales::customers {

namespace {

const QString kNewCustomerQuestion = QStringLiteral("Ist dieser Neu-Kunde ein Auslandskunde?");
const QString kNewCustomerHelp = QStringLiteral("Ja: Auslandskunde, Kundennummer aus dem Bereich 300000 bis 899999.\n"
                                                "Nein: Inlandskunde, Kundennummer aus dem Bereich 100001 bis 299999.");
const QString kAdminSave =
    QStringLiteral("Sie haben Supervisor-Rechte: Datensatz trotz der angezeigten Fehler speichern?");
const QString kAdminDelete = QStringLiteral("Sie sind Supervisor: Datensatz wirklich löschen?");
const QString kEdiQuestion =
    QStringLiteral("Diese EDI-Versandadresse kann nun erst durch einen erneuten Abruf wieder aktiviert werden!\n"
                   "Änderungen wirklich speichern?");
const QString kNoRight = QStringLiteral("Sie haben keine Berechtigung für diese Aktion!");

// Columns whose change means the customer must go to accounting again.
const QStringList kFibuColumns = {QStringLiteral("NAME"),  QStringLiteral("NAME2"),      QStringLiteral("STRASSE"),
                                  QStringLiteral("ORT"),   QStringLiteral("VERTRETER1"), QStringLiteral("KONDITION"),
                                  QStringLiteral("USTID"), QStringLiteral("PLZ")};

// Returns the value as a trimmed string; a null value gives an empty string.
QString text(const Dataset& ds, const QString& column)
{
    return ds.value(column).toString().trimmed();
}

// A column counts as set unless it is null, blank, or "0" after trimming. For example, 0 and "  "
// are not set, while " 12 " is set.
bool isSet(const Dataset& ds, const QString& column)
{
    const QVariant v = ds.value(column);
    return !v.isNull() && v.toString().trimmed() != QLatin1String("0") && !v.toString().trimmed().isEmpty();
}

// Accepts only non-empty strings of ASCII digits. "" and "+49 30" both fail, which is what the fax
// and bonus-name checks rely on. The regex is built once.
bool allDigits(const QString& s)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    return digits.match(s).hasMatch();
}

bool plausibleMail(const QString& s)
{
    return !s.isEmpty() && s.contains(u'.') && s.contains(u'@');
}

// Keeps only stored columns: calculated fields and fields without a relation (the looked-up names
// and indicators) are left out. The map serves as the before and after state of the change log,
// and as the baseline for the FIBU rule.
QVariantMap snapshot(const Dataset& ds)
{
    QVariantMap values;
    for (int i = 0; i < ds.fieldCount(); ++i)
        if (!ds.field(i).isCalculated() && !ds.field(i).relation().isEmpty())
            values.insert(ds.field(i).fieldName(), ds.field(i).value());
    return values;
}

// Sets a value the user may not type (read-only while editing) as a rule's result.
void force(Dataset& ds, const QString& column, const QVariant& value)
{
    Field& f = ds.fieldByName(column);
    // The value and its nullness must both match to skip the write. A null is therefore still
    // replaced by 0, and no onChange fires for a value that did not change.
    if (f.value() == value && f.value().isNull() == value.isNull())
        return;
    const bool readOnly = f.readOnly;
    // The field's previous read-only state is put back after the write, so the lock set by
    // afterEdit stays in force for the user.
    f.readOnly = false;
    f.setValue(value);
    f.readOnly = readOnly;
}

} // namespace

const QList<CustomerView>& TKundenData::Views()
{
    // Index 0 is the starting view, both here and in the checked menu entry. Index 1 is the
    // archive view that ShowRecord falls back to. Only the third view needs a right.
    static const QList<CustomerView> views = {
        {QStringLiteral("Aktive Kunden "), 1, 0, 0, 0, QStringLiteral("Kunden"), {}},
        {QStringLiteral("Alle Kunden (incl. Archiv)"), 0, 1, 0, 0, QStringLiteral("Kunden"), {}},
        {QStringLiteral("Interessenten"), 0, 0, 0, 1, QStringLiteral("Interessenten"), QStringLiteral("002.011.")},
        {QStringLiteral("Aktive Kunden mit Bonus"), 1, 0, 1, 0, QStringLiteral("Kunden"), {}},
    };
    return views;
}

const QStringList& TKundenData::Orderings()
{
    // These are the combo-box texts. Their positions must match the column list in SetOrdering,
    // because the combo index is passed there as it stands.
    static const QStringList orderings = {QStringLiteral("Nr"),         QStringLiteral("Name"),
                                          QStringLiteral("Ort"),        QStringLiteral("Plz"),
                                          QStringLiteral("Branche"),    QStringLiteral("Grosshdlrnr"),
                                          QStringLiteral("Rabatt"),     QStringLiteral("Vertreter1"),
                                          QStringLiteral("Vertreter2"), QStringLiteral("matchcode")};
    return orderings;
}

QString TKundenData::CustomerSql()
{
    // Selects every t_kunden column, plus names looked up through subselects and 0/1 indicators
    // for whether related rows exist. ist_umsatz looks only at delivery notes of the last 366
    // days. These extra columns have no T_KUNDEN relation, so installCustomerRules makes them
    // read-only.
    return QStringLiteral(
        "select k.*,"
        " (select g.name from t_kunden g where g.nr=k.grosshdlrnr) as grosshdlr_name,"
        " (select v.name from t_vertreter v where v.nr=k.vertreter1) as vertreter1_name,"
        " (select v.name from t_vertreter v where v.nr=k.vertreter2) as vertreter2_name,"
        " (select va.name from t_versandart va where va.nr=k.versandart) as versandart_name,"
        " (select b.name from t_branche b where b.nr=k.branche) as branche_name,"
        " (select ko.kondition_text from t_konditionen ko where ko.nr=k.kondition) as kondition_name,"
        " (select kz.name from t_konzern kz where kz.nr=k.konzern) as konzern_name,"
        " (select first 1 l.name from t_laendercode l where l.lkz_intern=k.lkz) as land_name,"
        " (select s.name from t_spedition s where s.nr=k.spedinr) as spedition_name,"
        " (case when exists(select * from t_versandadressen x where x.kdnr=k.nr) then 1 else 0 end) as ist_versand,"
        " (case when exists(select * from t_lieferschein x where x.kdnr=k.nr and "
        "x.leistungsdatum>=current_timestamp-366)"
        " then 1 else 0 end) as ist_umsatz,"
        " (case when exists(select * from t_sonderpreise x where x.kdnr=k.nr) then 1 else 0 end) as ist_artikel,"
        " (case when exists(select * from t_kundenmerkmal x where x.kdnr=k.nr) then 1 else 0 end) as ist_merkmal,"
        " (case when exists(select * from t_preisakt x join t_sonderpreise sp on sp.nr=x.sonpr_nr where sp.kdnr=k.nr)"
        " then 1 else 0 end) as ist_preisakt,"
        " (case when exists(select * from t_kontakte x where x.kdnr=k.nr) then 1 else 0 end) as ist_kontakt,"
        " (case when exists(select * from t_edi_sachnr x where x.kdnr=k.nr) then 1 else 0 end) as ist_edi_sachnr,"
        " (case when exists(select * from t_edi_spedition x where x.kdnr=k.nr) then 1 else 0 end) as ist_edi_spedition,"
        " (case when exists(select * from t_kundenbonus x where x.kdnr=k.nr) then 1 else 0 end) as ist_bonus,"
        " (case when exists(select * from t_kundenbonus x where x.kdnr_link=k.nr) then 1 else 0 end) as ist_bonus_link,"
        " (case when exists(select * from t_kundenbonus x where x.kdnr=k.nr and x.kdnr_link>0) then 1 else 0 end)"
        " as ist_bonus_pool,"
        " (select min(x.rechnungsdatum) from t_lieferschein x where x.kdnr=k.nr) as erste_rechnung,"
        " (select max(x.rechnungsdatum) from t_lieferschein x where x.kdnr=k.nr) as letzte_rechnung"
        " from t_kunden K");
}

QString TKundenData::CustomerWhere()
{
    // With :interessent=0 only numbers below 900000 are listed, and with 1 only numbers above
    // 1000000. :fibu is a lower bound for both fibu and anzeige, and :lieferstop is an upper
    // bound. With :bonus=1, a customer needs a bonus rule that it owns or that links to it.
    return QStringLiteral(
        "((nr<900000 and :interessent=0) or (nr>1000000 and :interessent=1)) and (k.fibu>=:fibu)"
        " and (k.lieferstop<=:lieferstop) and (anzeige>=:fibu) and (:bonus=0 or exists(select * from t_kundenbonus kb"
        " where kb.kdnr=k.nr) or exists(select * from t_kundenbonus kb where kb.kdnr_link=k.nr))");
}

QString TKundenData::ShipToSql()
{
    // 'Today' compares against the current date, so only shipping addresses valid today appear.
    // The master link adds the customer condition.
    return QStringLiteral(
        "select * from t_versandadressen where 'Today' between gueltig_von and gueltig_bis order by nr");
}

QString TKundenData::BonusSql()
{
    return QStringLiteral("select * from t_kundenbonus order by pos, nr");
}

QString TKundenData::DetailSql(CustomerDetail detail)
{
    // None of these texts names the customer. The customer condition comes from the master link
    // that makeDetail passes to setMaster.
    switch (detail) {
    case CustomerDetail::YearSums:
        return QStringLiteral("select extract(year from l.leistungsdatum) as jahr, count(*) as lieferungen,"
                              " sum(l.rechnungswert_eur) as umsatz from t_lieferschein l"
                              " where l.leistungsdatum is not null group by 1 order by 1 desc");
    case CustomerDetail::LastInvoices:
        return QStringLiteral("select first 10 l.rechnungsnr, l.rechnungsdatum, l.lieferscheinnr, l.rechnungswert_eur"
                              " from t_lieferschein l where l.rechnungsnr>0"
                              " order by l.rechnungsdatum desc, l.rechnungsnr desc");
    case CustomerDetail::OpenOrders:
        return QStringLiteral("select a.auftragsnr, a.auftragsdatum, a.name from t_auftrag a where a.abschluss=0"
                              " order by a.auftragsnr");
    case CustomerDetail::TopArticles:
        // :seit is set in makeDetail from m_topSince and replaced by SetTopSince.
        return QStringLiteral(
            "select first 10 sp.artikelnr_extern, sp.artikelname_extern, sum(lp.liefermenge) as menge,"
            " sum(lp.wert_eur) as wert from t_liefer_pos lp join t_lieferschein l on l.nr=lp.liefernr"
            " join t_sonderpreise sp on sp.nr=lp.sonpr_nr where l.leistungsdatum>=:seit"
            " group by 1, 2 order by 4 desc");
    case CustomerDetail::TopGroups:
        return QStringLiteral(
            "select first 10 sp.artikelnr, ar.name, sum(lp.liefermenge) as menge,"
            " sum(lp.wert_eur) as wert from t_liefer_pos lp join t_lieferschein l on l.nr=lp.liefernr"
            " join t_sonderpreise sp on sp.nr=lp.sonpr_nr left join t_artikel ar on ar.nr=sp.artikelnr"
            " where l.leistungsdatum>=:seit group by 1, 2 order by 4 desc");
    case CustomerDetail::News:
        // Published news reports linked to the customer (company links are tabtyp '1').
        return QStringLiteral("select b.nr, b.letzte_aenderung_am as datum, b.msg_subject, b.msg_from, b.msg_termin"
                              " from t_msg_body b join t_nr_link nl on nl.nr1=b.nr and nl.tabtyp='1'"
                              " where b.msg_hide=0 order by b.letzte_aenderung_am desc, b.nr desc");
    case CustomerDetail::Sales:
        // The Sales list starts per month; when the per-year flag is set, makeDetail or
        // SetSalesPerYear swaps in the other text.
        return SalesSql(false);
    case CustomerDetail::Articles:
        return QStringLiteral("select * from t_sonderpreise order by artikelnr_extern, nr");
    case CustomerDetail::PriceUpdates:
        return QStringLiteral("select pa.datum, pa.archiv, pa.differenz, pa.notiz, sp.artikelnr_extern, pa.nr"
                              " from t_preisakt pa join t_sonderpreise sp on sp.nr=pa.sonpr_nr"
                              " order by pa.datum desc, pa.nr desc");
    case CustomerDetail::Features:
        return QStringLiteral("select * from t_kundenmerkmal order by nr");
    case CustomerDetail::Contacts:
        return QStringLiteral("select * from t_kontakte where 'Today' between gueltig_von and gueltig_bis"
                              " order by k_name, nr");
    case CustomerDetail::Links:
        return QStringLiteral("select * from t_nr_link where tabtyp='K' order by nr");
    }
    // Reached for Count_ and for any value outside the enum; the result is an empty SQL text.
    return {};
}

QString TKundenData::SalesSql(bool perYear)
{
    // Invoiced delivery notes only, per store of the order; newest first.
    const QString month = perYear ? QString() : QStringLiteral(" extract(month from l.leistungsdatum) as monat,");
    // Per month the columns are lagernr, jahr, monat, grouped by 1,2,3 and ordered by year desc,
    // month desc, then store. Per year the month column is left out, and the grouping and order
    // shrink to 1,2 and "2 desc, 1".
    const QString groups = perYear ? QStringLiteral("1, 2") : QStringLiteral("1, 2, 3");
    const QString order = perYear ? QStringLiteral("2 desc, 1") : QStringLiteral("2 desc, 3 desc, 1");
    return QStringLiteral("select a.lager as lagernr, extract(year from l.leistungsdatum) as jahr,%1"
                          " sum(lp.wert_eur) as umsatz_eur, sum(lp.liefermenge) as liefermenge,"
                          " sum(lp.liefermenge * sp.ges_gewicht / 1000) as gewicht_kg,"
                          " sum(sp.laenge / 100 * sp.breite / 100 * lp.liefermenge) as qm"
                          " from t_liefer_pos lp join t_lieferschein l on l.nr=lp.liefernr"
                          " left join t_auftrag a on a.nr=l.auftragsnr left join t_sonderpreise sp on sp.nr=lp.sonpr_nr"
                          " where l.rechnungsnr>0 group by %2 order by %3")
        .arg(month, groups, order);
}

void TKundenData::SetSalesPerYear(bool perYear)
{
    m_salesPerYear = perYear;
    TOBK_Query* q = m_details[int(CustomerDetail::Sales)];
    // If the Sales list does not exist yet, only the flag is stored, and makeDetail applies it
    // later.
    if (!q)
        return; // made with it when first asked for
    // The query is reopened only when it was open before, so a closed list stays closed.
    const bool active = q->isActive();
    q->setSql(SalesSql(perYear));
    if (active)
        q->open();
}

int TKundenData::NextFreeNumber(kv::fb::Transaction& tx, bool foreign)
{
    // Finds the lowest number in the range whose successor is free, and returns that successor.
    // For example, with 100000, 100001 and 100003 taken, 100001 is the lowest number without a
    // successor, so the result is 100002.
    kv::fb::Statement st(tx,
                         foreign
                             ? QStringLiteral("select min(nr)+1 from t_kunden k1 where nr between 300000 and 899999 "
                                              "and not exists(select * from t_kunden k2 where k2.nr=k1.nr+1)")
                             : QStringLiteral("select min(nr)+1 from t_kunden k1 where nr between 100000 and 299999 "
                                              "and not exists(select * from t_kunden k2 where k2.nr=k1.nr+1)"));
    st.execute();
    // An empty range gives NULL; as 1 the save check refuses it.
    return st.hasRow() && !st.isNull(0) ? int(st.asInt64(0)) : 1;
}

TKundenData::TKundenData(TOBK_Connection& connection, TOBK_Transaction& transaction, CustomerUser user, QObject* parent)
    : QObject(parent), m_connection(connection), m_transaction(transaction), m_user(std::move(user))
{
    // The customer query runs in the window transaction shared with every linked list.
    m_customers = new TOBK_Query(connection, &transaction, this);
    m_customers->setObjectName(QStringLiteral("Q_Kunden")); // stored grid layouts are keyed by it
    m_customers->setTableName(QStringLiteral("t_kunden"));
    m_customers->setKeyFields({QStringLiteral("NR")});
    m_customers->setDeleteConfirmation(TOBK_Query::deleteConfirmationText());
    m_customers->fieldsDisplayFormat = {QStringLiteral("RABATT=#,##0.00"), QStringLiteral("KREDITLIMIT=#,##0.00"),
                                        QStringLiteral("NEUANLAGE=dd.mm.yyyy"),
                                        QStringLiteral("ERSTE_RECHNUNG=dd.mm.yyyy"),
                                        QStringLiteral("LETZTE_RECHNUNG=dd.mm.yyyy")};
    TOBK_LookupField lookup;
    lookup.FieldName = QStringLiteral("grosshdlrnr");
    lookup.PreparedQueryNr = 1;
    m_customers->LookupFields << lookup;
    installCustomerRules(*m_customers);

    // Creates one null slot per CustomerDetail; Detail() fills a slot on first request.
    m_details.resize(int(CustomerDetail::Count_));
    m_topSince = QDate::currentDate().addYears(-1);

    // The SQL, parameters and order are set before anything opens. The captionChanged emitted here
    // reaches no receiver yet.
    SetView(0);
    SetOrdering(0);
}

TOBK_Query& TKundenData::ShipTo() const
{
    // Created on first call; later calls return the same query, whose QObject parent is this
    // object.
    if (!m_shipTo)
        m_shipTo = const_cast<TKundenData*>(this)->makeShipTo();
    return *m_shipTo;
}

TOBK_Query& TKundenData::Bonus() const
{
    if (!m_bonus)
        m_bonus = const_cast<TKundenData*>(this)->makeBonus();
    return *m_bonus;
}

TOBK_Query& TKundenData::Detail(CustomerDetail detail) const
{
    // A reference to the slot. makeDetail also stores the new query there itself.
    TOBK_Query*& q = m_details[int(detail)];
    if (!q)
        q = const_cast<TKundenData*>(this)->makeDetail(detail);
    return *q;
}

TOBK_Query* TKundenData::makeShipTo()
{
    // ID is the key and gets its own generator; "kdnr=nr" ties the list to the current customer.
    m_shipTo = makeLinked(QStringLiteral("Q_Versand"), ShipToSql(), QStringLiteral("t_versandadressen"),
                          QStringLiteral("ID"), QStringLiteral("gen_versandadressen_id"), QStringLiteral("kdnr=nr"));
    installShipToRules(*m_shipTo);
    made(*m_shipTo);
    return m_shipTo;
}

TOBK_Query* TKundenData::makeBonus()
{
    m_bonus = makeLinked(QStringLiteral("Q_Bonus"), BonusSql(), QStringLiteral("t_kundenbonus"), QStringLiteral("NR"),
                         QStringLiteral("gen_kundenbonus_nr"), QStringLiteral("kdnr=nr"));
    m_bonus->fieldsDisplayLabel = {QStringLiteral("POS=Pos."),
                                   QStringLiteral("NAME=Name"),
                                   QStringLiteral("BEMERKUNG=Bemerkung"),
                                   QStringLiteral("INFO=Info"),
                                   QStringLiteral("KDNR_LINK=Kdnr. Pool"),
                                   QStringLiteral("UMSATZ_VON=Umsatz von"),
                                   QStringLiteral("UMSATZ_BIS=Umsatz bis"),
                                   QStringLiteral("BONUSPROZENT=Bonus %"),
                                   QStringLiteral("GUELTIG_VON=gültig von"),
                                   QStringLiteral("GUELTIG_BIS=gültig bis"),
                                   QStringLiteral("UMSATZ=Umsatz"),
                                   QStringLiteral("BONUS=Bonus"),
                                   QStringLiteral("STAND_DER_BEARBEITUNG=Stand")};
    m_bonus->fieldsDisplayFormat = {QStringLiteral("UMSATZ_VON=#,##0.00"),
                                    QStringLiteral("UMSATZ_BIS=#,##0.00"),
                                    QStringLiteral("UMSATZ=#,##0.00"),
                                    QStringLiteral("BONUS=#,##0.00"),
                                    QStringLiteral("GUELTIG_VON=dd.mm.yyyy"),
                                    QStringLiteral("GUELTIG_BIS=dd.mm.yyyy"),
                                    QStringLiteral("STAND_DER_BEARBEITUNG=dd.mm.yyyy")};
    // Hides the technical columns in the grid; the rule fields stay visible.
    m_bonus->fieldsVisible = {QStringLiteral("NR=False"),
                              QStringLiteral("KDNR=False"),
                              QStringLiteral("NOTIZ=False"),
                              QStringLiteral("WURDE_MODIFIZIERT=False"),
                              QStringLiteral("LETZTE_AENDERUNG_AM=False"),
                              QStringLiteral("LETZTE_AENDERUNG_VOM=False")};
    // The rules are installed before made(), so they are in place before the first open.
    installBonusRules(*m_bonus);

    made(*m_bonus);
    return m_bonus;
}

TOBK_Query* TKundenData::makeDetail(CustomerDetail detail)
{
    using D = CustomerDetail;
    TOBK_Query* q = nullptr;
    // A list with a table name is writable, while an empty table name makes it read-only in
    // makeLinked. Writable lists get guardModify. Contacts and links also need their own right,
    // and articles and features need only the general rights.
    switch (detail) {
    case D::Articles:
        q = makeDetail(D::Articles, QStringLiteral("t_sonderpreise"), QStringLiteral("kdnr=nr"),
                       QStringLiteral("gen_sonderpreise_nr"));
        guardModify(*q, {});
        break;
    case D::PriceUpdates:
        q = makeDetail(D::PriceUpdates, {}, QStringLiteral("t_sonderpreise.kdnr=nr"), {});
        break;
    case D::Features:
        q = makeDetail(D::Features, QStringLiteral("t_kundenmerkmal"), QStringLiteral("kdnr=nr"),
                       QStringLiteral("gen_KundenMerkmale_nr"));
        guardModify(*q, {});
        break;
    case D::Contacts:
        q = makeDetail(D::Contacts, QStringLiteral("t_kontakte"), QStringLiteral("kdnr=nr"),
                       QStringLiteral("gen_kontakte_nr"));
        guardModify(*q, QStringLiteral("002.008."));
        break;
    case D::Links:
        q = makeDetail(D::Links, QStringLiteral("t_nr_link"), QStringLiteral("nr1=nr"), QStringLiteral("gen_nr_link_nr"));
        guardModify(*q, QStringLiteral("002.007."));
        // New link rows get TABTYP 'K', which matches the filter of DetailSql, so a saved row
        // stays in the list.
        q->onNewRecord = [](Dataset& d) { d.setValue(QStringLiteral("TABTYP"), QStringLiteral("K")); };
        break;
    case D::News:
        q = makeDetail(D::News, {}, QStringLiteral("t_nr_link.nr2=nr"), {});
        break;
    case D::OpenOrders:
        q = makeDetail(D::OpenOrders, {}, QStringLiteral("t_auftrag.kdnr=nr"), {});
        break;
    // Covers YearSums, LastInvoices, TopArticles, TopGroups and Sales, which all read delivery
    // notes.
    default: // the lists over the delivery notes
        q = makeDetail(detail, {}, QStringLiteral("t_lieferschein.kdnr=nr"), {});
        break;
    }
    // The date is passed as midnight, so the whole start day counts.
    if (detail == D::TopArticles || detail == D::TopGroups)
        q->setParam(QStringLiteral("seit"), QDateTime(m_topSince, QTime(0, 0)));
    // Applies a per-year choice made before this list existed.
    if (detail == D::Sales && m_salesPerYear)
        q->setSql(SalesSql(true));
    made(*q);
    return q;
}

void TKundenData::made(TOBK_Query& q)
{
    // Runs the rights again, so a newly made shipping, article or feature list also gets the
    // plant-2 read-only state.
    applyModifyRights();
    // Before Open nothing is opened here; Open itself then opens every list made so far.
    if (m_opened && m_customers->isActive() && !q.isActive())
        q.open();
}

bool TKundenData::SetView(int index)
{
    // Out-of-range views and views whose right the user lacks are refused without changing
    // anything. The caller gets false.
    if (index < 0 || index >= Views().size())
        return false;
    const CustomerView& v = Views()[index];
    if (!v.right.isEmpty() && !m_user.adminMode && !m_user.Has(v.right))
        return false;
    m_view = index;
    QString sql = CustomerSql() + QStringLiteral(" where ") + CustomerWhere();
    if (!m_user.vertreterFilter.isEmpty())
        sql += VertreterFilterClause();
    const bool wasActive = m_customers->isActive();
    if (m_customers->sql() != sql)
        m_customers->setSql(sql);
    // The stored ordering is applied again, so the ORDER BY holds after a possible new SQL text.
    SetOrdering(m_ordering);
    m_customers->setParam(QStringLiteral("fibu"), v.fibu);
    m_customers->setParam(QStringLiteral("lieferstop"), v.lieferstop);
    m_customers->setParam(QStringLiteral("bonus"), v.bonus);
    m_customers->setParam(QStringLiteral("interessent"), v.interessent);
    // :vfilter is bound only when the filter clause was appended, so the parameter always exists
    // when it is set.
    if (!m_user.vertreterFilter.isEmpty())
        m_customers->setParam(QStringLiteral("vfilter"), m_user.vertreterFilter);
    // An open list is closed and reopened through Open, which also reapplies the rights and opens
    // the made lists again.
    if (wasActive) {
        m_customers->close();
        Open();
    }
    Q_EMIT captionChanged(v.caption);
    return true;
}

QString TKundenData::Caption() const
{
    // m_view is only set by SetView after its range check, so this index is always valid.
    return Views()[m_view].caption;
}

void TKundenData::SetOrdering(int index)
{
    static const QStringList columns = {QStringLiteral("k.nr"),         QStringLiteral("k.name_gross"),
                                        QStringLiteral("k.ort_gross"),  QStringLiteral("k.plz"),
                                        QStringLiteral("k.branche"),    QStringLiteral("k.grosshdlrnr"),
                                        QStringLiteral("k.rabatt"),     QStringLiteral("k.vertreter1"),
                                        QStringLiteral("k.vertreter2"), QStringLiteral("k.matchcode")};
    // Out-of-range indexes are ignored. Index 1, for example, orders by k.name_gross and sets
    // OrderingItemNo to 2, because that counter starts at 1.
    if (index < 0 || index >= columns.size())
        return;
    m_ordering = index;
    m_customers->setOrderBy(columns[index]);
    m_customers->OrderingItemNo = index + 1;
}

void TKundenData::Open()
{
    applyModifyRights();
    // The flag is set first, so lists made later are opened at once by made(). The customers open
    // before the linked lists, which follow the current customer row.
    m_opened = true;
    if (!m_customers->isActive())
        m_customers->open();
    for (TOBK_Query* q : madeLists())
        if (!q->isActive())
            q->open();
}

TOBK_Query* TKundenData::makeDetail(CustomerDetail detail, const QString& table, const QString& link,
                                    const QString& generator)
{
    // The object name is "Q_Detail" followed by the enum value, and the key is always NR.
    TOBK_Query* q = makeLinked(QStringLiteral("Q_Detail%1").arg(int(detail)), DetailSql(detail), table,
                               QStringLiteral("NR"), generator, link);
    m_details[int(detail)] = q;
    return q;
}

QList<TOBK_Query*> TKundenData::madeLists() const
{
    QList<TOBK_Query*> lists;
    // Collects the shipping and bonus lists first, then the details in enum order, skipping lists
    // not made yet.
    for (TOBK_Query* q : {m_shipTo, m_bonus})
        if (q)
            lists << q;
    for (TOBK_Query* q : m_details)
        if (q)
            lists << q;
    return lists;
}

TOBK_Query* TKundenData::makeLinked(const QString& name, const QString& sql, const QString& table, const QString& key,
                                    const QString& generator, const QString& link)
{
    auto* q = new TOBK_Query(m_connection, &m_transaction, this);
    q->setObjectName(name); // stored grid layouts are keyed by it
    q->setSql(sql);
    // Without a table name the list cannot be written and gets no key or generator.
    if (table.isEmpty()) {
        q->setReadOnly(true);
    } else {
        q->setTableName(table);
        q->setKeyFields({key});
        q->setKeyGenerator(key, generator);
    }
    // The single link condition ties the list to the current row of m_customers.
    q->setMaster(m_customers, {link});
    return q;
}

void TKundenData::guardModify(Dataset& ds, const QString& right)
{
    auto check = [this, right](bool allowed) {
        // One check serves insert, edit and delete. An action is refused when DetailRights denies
        // it, or when a right is given that the user (outside admin mode) lacks. The rights are
        // read at each call, not when the check is installed.
        if (!allowed || (!right.isEmpty() && !m_user.adminMode && !m_user.Has(right))) {
            AlertForm()->Warning(kNoRight);
            // DatasetAbort cancels the insert, edit or delete after the warning has been shown.
            throw DatasetAbort();
        }
    };
    ds.beforeInsert = [this, check](Dataset&) { check(DetailRights().insert); };
    ds.beforeEdit = [this, check](Dataset&) { check(DetailRights().edit); };
    ds.beforeDelete = [this, check](Dataset&) { check(DetailRights().remove); };
}

void TKundenData::SetTopSince(const QDate& since)
{
    // The date is kept for lists made later. Lists that exist get the new parameter, and only open
    // ones are refetched.
    m_topSince = since;
    for (CustomerDetail d : {CustomerDetail::TopArticles, CustomerDetail::TopGroups}) {
        TOBK_Query* q = m_details[int(d)];
        if (!q)
            continue; // made with the date when first asked for
        q->setParam(QStringLiteral("seit"), QDateTime(since, QTime(0, 0)));
        if (q->isActive()) {
            q->close();
            q->open();
        }
    }
}

bool TKundenData::ApplyShowCriteria(const QStringList& lines)
{
    QStringList conditions;
    for (const QString& line : lines) {
        const int eq = line.indexOf(u'=');
        if (!line.startsWith(QLatin1String("CTL.")) || eq < 0)
            continue;
        // The component is the last dotted part before '=', lowercased. For example,
        // "CTL.Kunden.KdnrEdit= 4711" gives "kdnredit" with the value "4711". Lines that do not
        // start with "CTL.", or have no '=', are skipped.
        const QString component = line.left(eq).section(u'.', -1).trimmed().toLower();
        const QString value = line.mid(eq + 1).trimmed();
        if (component == QLatin1String("kdnredit") || component == QLatin1String("nr")) {
            // All number lines share :show_nr, so when there are several, the last value applies
            // to every one of these conditions.
            conditions << QStringLiteral("k.nr = :show_nr");
            m_customers->setParam(QStringLiteral("show_nr"), value.toLongLong());
        } else if (component == QLatin1String("abladestelle") || component == QLatin1String("lagerort")
                   || component == QLatin1String("verbrauchsstelle")) {
            // The column name is one of the three fixed ones above.
            conditions << QStringLiteral(
                              "exists(select * from t_versandadressen va where va.kdnr=k.nr and va.%1 = :show_%1)")
                              .arg(component);
            // For example, the parameter for "lagerort" is named show_lagerort.
            m_customers->setParam(QStringLiteral("show_") + component, value);
        }
    }
    // A pending edit is dropped before the filter changes.
    if (m_customers->isEditing())
        m_customers->cancel();
    m_customers->setFilterWhere(conditions.join(QStringLiteral(" and ")));
    if (m_customers->isActive())
        m_customers->refresh();
    else
        m_customers->open();
    // True when at least one customer matches the criteria.
    return !m_customers->isEmpty();
}

bool TKundenData::NewCustomer(QWidget* parent)
{
    if (!CustomerRights(false).insert) {
        AlertForm(parent)->Warning(kNoRight);
        return false;
    }
    PromptAnswer answer;
    // Each Help answer shows the number ranges and asks again. Any answer other than Yes or No,
    // such as closing the prompt, cancels.
    while ((answer = Ask(PromptKind::Confirmation, kNewCustomerQuestion, PromptButtons::YesNoHelp, parent))
           == PromptAnswer::Help)
        Tell(PromptKind::Information, kNewCustomerHelp, parent);
    if (answer != PromptAnswer::Yes && answer != PromptAnswer::No)
        return false;
    const bool foreign = answer == PromptAnswer::Yes;
    const int nr = NextFreeNumber(m_transaction.fb(), foreign);
    // append() fires afterInsert, which clears m_autoNumber. The number is therefore stored only
    // after this call.
    m_customers->append();
    Dataset& ds = *m_customers;
    ds.setValue(QStringLiteral("NR"), nr);
    // Setting WRG runs its field rule, which keeps the value upper-cased only when it is known,
    // and otherwise clears it.
    ds.setValue(QStringLiteral("WRG"), QStringLiteral("DEM"));
    // These columns may be read-only, so they are set through force; for a new row, any change
    // also resets FIBU.
    for (const char* zero :
         {"BRANCHE", "LIEFERSTOP", "IST_GROSSHDLRNR", "FIBU", "REGUTSCHRIFT", "KREDITVERSICHERUNG_AA",
          "KREDITAUSKUNFT_AA", "KREDITVERSICHERT", "NEUANLAGE_DIERKTANFRAGE", "TERMINANZEIGE", "NEUTRALER_LS"})
        force(ds, QString::fromLatin1(zero), 0);
    force(ds, QStringLiteral("AUSLAND"), foreign ? 1 : 0);
    m_autoNumber = nr;
    m_autoForeign = foreign;
    return true;
}

void TKundenData::PostCustomer()
{
    // A number typed by the user is posted once, and a clash then reaches the caller.
    if (!autoNumbered()) {
        m_customers->post();
        return;
    }
    // Two workstations may take the same free number: the second takes the next one.
    auto previous = m_connection.errorHandler;
    // While the posts below run, unique-key errors are raised to this loop; other errors go to the
    // previous handler. Restore puts the old handler back on every way out, including throws.
    m_connection.errorHandler = [previous](const kv::fb::FbError& e) {
        if (e.hasCode(kv::fb::isc::unique_key_violation))
            return ErrorAction::Raise;
        return previous ? previous(e) : ErrorAction::Raise;
    };
    struct Restore {
        TOBK_Connection& c;
        std::function<ErrorAction(const kv::fb::FbError&)> h;
        ~Restore() { c.errorHandler = h; }
    } restore{m_connection, previous};
    for (int attempt = 0;; ++attempt) {
        try {
            m_customers->post();
            // Marks the number as used, so autoNumbered() is false afterwards.
            m_autoNumber = 0;
            return;
        } catch (const kv::fb::FbError& e) {
            // Gives up with the error after 21 clashes, or at once on any other error.
            if (!e.hasCode(kv::fb::isc::unique_key_violation) || attempt >= 20)
                throw;
            // The number may be held by a save not yet committed, which the gap query cannot
            // see: go on after it, past numbers already taken.
            int next = m_autoNumber + 1;
            // For example, if 100002 clashed and 100003 is taken, the loop settles on 100004, and
            // the post is tried again with it.
            while (exists(QStringLiteral("select nr from t_kunden where nr=?"), next))
                ++next;
            m_autoNumber = next;
            force(*m_customers, QStringLiteral("NR"), m_autoNumber);
        }
    }
}

bool TKundenData::autoNumbered() const
{
    // A number the user typed over is the user's: it is never replaced.
    return m_customers->state() == DatasetState::Insert && m_autoNumber != 0
        && m_customers->value(QStringLiteral("NR")).toInt() == m_autoNumber;
}

bool TKundenData::exists(const QString& sql, const QVariant& value)
{
    // The value is bound to the first '?'. The result is true when any row comes back.
    kv::fb::Statement st(m_transaction.fb(), sql);
    st.setParam(0, value);
    st.execute();
    return st.hasRow();
}

QStringList TKundenData::CustomerProblems()
{
    Dataset& ds = *m_customers;
    ProblemList p;
    const qint64 nr = ds.value(QStringLiteral("NR")).toLongLong();
    // Valid numbers run from 100001 to 899999. For example, 900000 gives the first message and
    // 100000 the second.
    if (nr > 899999)
        p.Add(QStringLiteral("Kdnr. ungültig (>=900000)"));
    if (nr <= 100000)
        p.Add(QStringLiteral("Kdnr. ungültig (<=100000)"));
    if (text(ds, QStringLiteral("NAME")).isEmpty())
        p.Add(QStringLiteral("Namen fehlt"));
    if (text(ds, QStringLiteral("ORT")).isEmpty())
        p.Add(QStringLiteral("Ort fehlt"));
    // Optional references are checked only when set, while the required ones are reported as
    // missing when null.
    if (isSet(ds, QStringLiteral("GROSSHDLRNR"))
        && !exists(QStringLiteral("select nr from t_kunden where IST_GROSSHDLRNR=1 and nr=?"),
                   ds.value(QStringLiteral("GROSSHDLRNR"))))
        p.Add(QStringLiteral("Großhändler ungültig"));
    if (!isSet(ds, QStringLiteral("VERTRETER1")))
        p.Add(QStringLiteral("Vertreter 1 fehlt"));
    else if (!exists(QStringLiteral("select nr from t_vertreter where nr=?"), ds.value(QStringLiteral("VERTRETER1"))))
        p.Add(QStringLiteral("Vertreter 1 ungültig"));
    if (isSet(ds, QStringLiteral("VERTRETER2"))
        && !exists(QStringLiteral("select nr from t_vertreter where nr=?"), ds.value(QStringLiteral("VERTRETER2"))))
        p.Add(QStringLiteral("Vertreter 2 ungültig"));
    if (ds.value(QStringLiteral("VERSANDART")).isNull())
        p.Add(QStringLiteral("Versandart fehlt"));
    else if (!exists(QStringLiteral("select nr from t_versandart where nr=?"), ds.value(QStringLiteral("VERSANDART"))))
        p.Add(QStringLiteral("Versandart ungültig"));
    if (ds.value(QStringLiteral("BRANCHE")).isNull())
        p.Add(QStringLiteral("Branche fehlt"));
    else if (!exists(QStringLiteral("select nr from t_branche where nr=?"), ds.value(QStringLiteral("BRANCHE"))))
        p.Add(QStringLiteral("Branche ungültig"));
    if (ds.value(QStringLiteral("KONDITION")).isNull())
        p.Add(QStringLiteral("Zahlkondition fehlt"));
    else if (!exists(QStringLiteral("select nr from t_konditionen where nr=?"), ds.value(QStringLiteral("KONDITION"))))
        p.Add(QStringLiteral("Konditionen ungültig"));
    const QString lkz = ds.value(QStringLiteral("LKZ")).toString();
    if (lkz.trimmed().isEmpty())
        p.Add(QStringLiteral("Lkz. fehlt"));
    else if (lkz.size() > 5 || !exists(QStringLiteral("select lkz_intern from t_laendercode where lkz_intern=?"), lkz))
        p.Add(QStringLiteral("Ländercode ungültig"));
    // A customer marked as foreign needs a USTID.
    if (isSet(ds, QStringLiteral("AUSLAND")) && text(ds, QStringLiteral("USTID")).isEmpty())
        p.Add(QStringLiteral("USTID fehlt"));
    if (isSet(ds, QStringLiteral("KONZERN"))
        && !exists(QStringLiteral("select nr from t_konzern where nr=?"), ds.value(QStringLiteral("KONZERN"))))
        p.Add(QStringLiteral("Konzern ungültig"));
    // When the AB_1_FAX flag is set, AB_FAX must consist of digits only; an empty number fails as
    // well.
    if (isSet(ds, QStringLiteral("AB_1_FAX")) && !allDigits(text(ds, QStringLiteral("AB_FAX"))))
        p.Add(QStringLiteral("Faxnummer AB unzulässig bzw. nicht vereinbart"));
    if (isSet(ds, QStringLiteral("RE_1_FAX")) && !allDigits(text(ds, QStringLiteral("RE_FAX"))))
        p.Add(QStringLiteral("Faxnummer RE unzulässig bzw. nicht vereinbart"));
    if (isSet(ds, QStringLiteral("AB_1_MAIL")) && !plausibleMail(text(ds, QStringLiteral("AB_MAIL"))))
        p.Add(QStringLiteral("Mailadresse AB ungültig bzw. nicht vereinbart"));
    if (isSet(ds, QStringLiteral("RE_1_MAIL")) && !plausibleMail(text(ds, QStringLiteral("RE_MAIL"))))
        p.Add(QStringLiteral("Mailadresse RE ungültig bzw. nicht vereinbart"));
    // Runs only when a _3_MAIL flag is set and VERTRETER1 is set. A representative without a row
    // counts as having no mail address.
    if ((isSet(ds, QStringLiteral("AB_3_MAIL")) || isSet(ds, QStringLiteral("RE_3_MAIL")))
        && isSet(ds, QStringLiteral("VERTRETER1"))) {
        kv::fb::Statement st(m_transaction.fb(), QStringLiteral("select vtmail from t_vertreter where nr=?"));
        st.setParam(0, ds.value(QStringLiteral("VERTRETER1")));
        st.execute();
        if (!plausibleMail(st.hasRow() ? st.asString(QStringLiteral("VTMAIL")).trimmed() : QString()))
            p.Add(QStringLiteral("keine bzw. ungültige Mailadresse Vertreter1 vereinbart (vgl. Vertreterstamm)"));
    }
    if (isSet(ds, QStringLiteral("SPEDINR"))
        && !exists(QStringLiteral("select nr from t_spedition where nr=?"), ds.value(QStringLiteral("SPEDINR"))))
        p.Add(QStringLiteral("Spedition ungültig"));
    // Each non-empty line of the [AVIS] section of VERMERKE must be a valid mail address. Every
    // bad line adds the same message.
    const QStringList avis =
        KV_UtilsIntf().Sektion(QStringLiteral("AVIS"), ds.value(QStringLiteral("VERMERKE")).toString());
    for (const QString& line : avis)
        if (!line.trimmed().isEmpty() && !KV_UtilsIntf().MailAdresseOk(line.trimmed()))
            p.Add(QStringLiteral("keine gültige Mailadresse unter Vermerke [AVIS]"));
    // This is the only change made while checking: an empty second supplier number takes the first
    // one.
    if (text(ds, QStringLiteral("LIEFERANTENNR2")).isEmpty() && !text(ds, QStringLiteral("LIEFERANTENNR")).isEmpty())
        ds.setValue(QStringLiteral("LIEFERANTENNR2"), ds.value(QStringLiteral("LIEFERANTENNR")));
    return p.Lines();
}

bool TKundenData::overridden(const QStringList& problems)
{
    // No problems means the save goes ahead without any prompt.
    if (problems.isEmpty())
        return true;
    ProblemList list;
    for (const QString& line : problems)
        list.Add(line.mid(4)); // the lines carry their "   -" already
    Tell(PromptKind::Error, list.Text());
    // Everyone sees the problems. Only in admin mode may the save go ahead anyway, and only after
    // a Yes.
    return m_user.adminMode && Ask(PromptKind::Warning, kAdminSave, PromptButtons::YesNo) == PromptAnswer::Yes;
}

void TKundenData::checkCustomerBeforePost(Dataset& ds)
{
    // Insert or edit is read before any change, for the log kind.
    const bool inserting = ds.state() == DatasetState::Insert;
    // An auto number taken by another save since NewCustomer is replaced by a fresh free number
    // before the checks run.
    if (autoNumbered()
        && exists(QStringLiteral("select nr from t_kunden where nr=?"), ds.value(QStringLiteral("NR")))) {
        m_autoNumber = NextFreeNumber(m_transaction.fb(), m_autoForeign);
        force(ds, QStringLiteral("NR"), m_autoNumber);
    }
    if (!overridden(CustomerProblems()))
        throw DatasetAbort();
    // The log kind is stored now, because after the post the dataset is no longer in Insert state.
    m_customerLogKind = inserting ? kv::mainform::TNotizKind::Insert : kv::mainform::TNotizKind::Edit;
}

void TKundenData::logPosted(const QString& selectSql, kv::mainform::TNotizKind kind, const QVariantMap& before,
                            const Dataset& ds)
{
    // The window transaction commits each statement: the row is logged once its save went
    // through, so a refused save (a duplicate number, a constraint) leaves no log row behind.
    kv::mainform::KordaNotizlog(m_transaction.fb(), selectSql, kind, before, snapshot(ds));
}

void TKundenData::installCustomerRules(Dataset& ds)
{
    // Field rules are attached in afterOpen, where the fields exist.
    ds.afterOpen = [this](Dataset& d) {
        auto rule = [this, &d](const QString& column, std::function<void(Field&)> change) {
            if (Field* f = d.findField(column))
                f->onChange = std::move(change);
        };
        // 1, 2: currency and country code are kept upper-case when known, cleared otherwise.
        auto known = [this](const QString& sql, int width) {
            return [this, sql, width](Field& f) {
                // Skips while a rule is setting the field itself, which re-fires onChange, and
                // skips null values. For example, "eur" is kept as "EUR" if the lookup counts a
                // row, and cleared otherwise.
                if (m_inRule || f.isNull())
                    return;
                const QString upper = f.asString().toUpper();
                bool found = false;
                if (upper.size() <= width) { // longer than the looked-up column: unknown
                    kv::fb::Statement st(m_transaction.fb(), sql);
                    st.setParam(0, upper);
                    st.execute();
                    found = st.asInt64(0) > 0;
                }
                // The guard keeps this rule's own setValue from running the rule again.
                m_inRule = true;
                f.setValue(found ? QVariant(upper) : QVariant());
                m_inRule = false;
            };
        };
        auto wrg = known(QStringLiteral("select count(*) from t_auswahl where (id=1) and (name=?)"), 60);
        auto lkz = known(QStringLiteral("select count(*) from t_laendercode where lkz_intern=?"), 5);
        for (int i = 0; i < d.fieldCount(); ++i) {
            Field& f = d.field(i);
            // Every column that is not a stored T_KUNDEN column is locked and gets no rule.
            if (f.isCalculated() || f.relation().compare(QLatin1String("T_KUNDEN"), Qt::CaseInsensitive) != 0) {
                f.readOnly = true; // names and indicators come from other tables
                continue;
            }
            const QString name = f.fieldName().toUpper();
            const bool fibuColumn = kFibuColumns.contains(name);
            std::function<void(Field&)> own = name == QLatin1String("WRG") ? wrg
                : name == QLatin1String("LKZ")                             ? lkz
                                                                           : std::function<void(Field&)>();
            // Every stored column gets a rule: its own WRG or LKZ rule first, then the FIBU reset.
            rule(name, [this, own, fibuColumn, name](Field& field) {
                if (own)
                    own(field);
                Dataset& owner = field.dataset();
                // 4: the customer must go to accounting again.
                if (name == QLatin1String("FIBU"))
                    return;
                // For a new row, any change resets FIBU. For an edited row, only a change of a
                // kFibuColumns column against the edit-start snapshot resets it. For example, ORT
                // going from "Bonn" to "Köln" sets FIBU to 0, and changing it back does not
                // restore it.
                const QVariant before = m_customerBefore.value(field.fieldName());
                const bool changed = field.value() != before || field.value().isNull() != before.isNull();
                if (owner.state() == DatasetState::Insert || (fibuColumn && changed))
                    force(owner, QStringLiteral("FIBU"), 0);
            });
        }
    };
    ds.afterEdit = [this](Dataset& d) {
        // The snapshot is the before state for the log and for the FIBU rule. The listed columns
        // are locked, and every other stored column is writable again.
        m_customerBefore = snapshot(d);
        const QStringList locked = ReadOnlyColumns();
        for (int i = 0; i < d.fieldCount(); ++i) {
            Field& f = d.field(i);
            if (!f.relation().isEmpty())
                f.readOnly = locked.contains(f.fieldName().toUpper());
        }
    };
    ds.afterInsert = [this](Dataset& d) {
        // A new row has no before state and is fully writable. The auto number is cleared so that
        // none carries over; NewCustomer sets its own afterwards.
        m_customerBefore.clear();
        for (int i = 0; i < d.fieldCount(); ++i)
            if (!d.field(i).relation().isEmpty())
                d.field(i).readOnly = false;
        m_autoNumber = 0;
    };
    ds.beforePost = [this](Dataset& d) {
        // 3: a new customer carries its marker; 0 is the zero day of the stored date values.
        if (d.state() == DatasetState::Insert && d.value(QStringLiteral("NEUANLAGE")).isNull())
            force(d, QStringLiteral("NEUANLAGE"), QDateTime(QDate(1899, 12, 30), QTime(0, 0)));
        // The marker is set before the checks, so a new row never reaches the database without it.
        checkCustomerBeforePost(d);
    };
    ds.afterPost = [this](Dataset& d) {
        logPosted(QStringLiteral("select * from t_kunden"), m_customerLogKind, m_customerBefore, d);
        // A fresh snapshot, so a later post without a new edit start compares against the saved
        // values.
        m_customerBefore = snapshot(d);
    };
    ds.beforeEdit = [this](Dataset& d) {
        // Editing depends only on the rights; the FIBU flag is passed along, and CustomerRights
        // uses it only for delete.
        if (!CustomerRights(d.value(QStringLiteral("FIBU")).toInt() == 1).edit) {
            AlertForm()->Warning(kNoRight);
            throw DatasetAbort();
        }
    };
    ds.beforeInsert = [this](Dataset&) {
        if (!CustomerRights(false).insert) {
            AlertForm()->Warning(kNoRight);
            throw DatasetAbort();
        }
    };
    ds.beforeDelete = [this](Dataset& d) { checkCustomerBeforeDelete(d); };
}

QStringList TKundenData::ReadOnlyColumns()
{
    QStringList columns;
    // Admin mode locks nothing. Everyone else has FIBU locked, has VERTRETER1 locked without
    // "002.002.", and has both supplier numbers locked once the customer has EDI article numbers.
    if (m_user.adminMode)
        return columns;
    columns << QStringLiteral("FIBU");
    if (!m_user.Has(QStringLiteral("002.002.")))
        columns << QStringLiteral("VERTRETER1");
    if (m_customers->isActive() && !m_customers->isEmpty()
        && exists(QStringLiteral(" select first 1 kdnr from t_edi_sachnr where kdnr=?"),
                  m_customers->value(QStringLiteral("NR"))))
        columns << QStringLiteral("LIEFERANTENNR") << QStringLiteral("LIEFERANTENNR2");
    return columns;
}

QString TKundenData::DeleteRefusal()
{
    const QVariant nr = m_customers->value(QStringLiteral("NR"));
    // max() gives a row even without orders; only a value means there are some.
    kv::fb::Statement orders(m_transaction.fb(), QStringLiteral("select max(nr) from t_auftrag a where a.kdnr=? "));
    orders.setParam(0, nr);
    orders.execute();
    // Open orders and accounting entries each refuse the delete; the orders are checked first.
    if (orders.hasRow() && !orders.isNull(0))
        return QStringLiteral("Zum Kunden existieren bereits Aufträge. Kunde kann nicht gelöscht werden!");
    if (exists(QStringLiteral("select first 1 nr from t_kunden_2fibu ka where ka.kdnr=? "), nr))
        return QStringLiteral("Kunde existiert in der FiBu und kann nicht gelöscht werden!");
    return {};
}

void TKundenData::checkCustomerBeforeDelete(Dataset& d)
{
    if (!CustomerRights(d.value(QStringLiteral("FIBU")).toInt() == 1).remove) {
        AlertForm()->Warning(kNoRight);
        throw DatasetAbort();
    }
    // The rights come first. A refusal lets only an admin go ahead after a Yes; everyone else is
    // always stopped.
    const QString refusal = DeleteRefusal();
    if (refusal.isEmpty())
        return;
    Tell(PromptKind::Error, refusal);
    if (!m_user.adminMode || Ask(PromptKind::Warning, kAdminDelete, PromptButtons::YesNo) != PromptAnswer::Yes)
        throw DatasetAbort();
}

CustomerModify TKundenData::CustomerRights(bool fibu) const
{
    // In admin mode every right is granted. Otherwise delete is also withheld when fibu is true,
    // whatever DetailRights gives.
    if (m_user.adminMode)
        return {true, true, true};
    CustomerModify r = DetailRights();
    r.remove = r.remove && !fibu;
    return r;
}

CustomerModify TKundenData::DetailRights() const
{
    if (m_user.adminMode)
        return {true, true, true};
    // Without "002.001." no right is granted. With it, a plant-2 user loses two of the three
    // rights.
    const bool may = m_user.Has(QStringLiteral("002.001."));
    return {may && !m_user.plant2, may, may && !m_user.plant2};
}

void TKundenData::applyModifyRights()
{
    // The plant-2 users only read customers and their shipping addresses.
    const bool readOnly = !m_user.adminMode && m_user.plant2;
    m_customers->setReadOnly(readOnly);
    for (TOBK_Query* q : {m_shipTo, m_details[int(CustomerDetail::Articles)], m_details[int(CustomerDetail::Features)]})
        if (q)
            q->setReadOnly(readOnly);
}

// ---- shipping addresses

QStringList TKundenData::ShipToProblems()
{
    Dataset& ds = ShipTo();
    ProblemList p;
    // The country code is upper-cased in the row itself, not only for the check.
    const QString lkz = ds.value(QStringLiteral("LKZ")).toString().toUpper();
    if (lkz != ds.value(QStringLiteral("LKZ")).toString())
        ds.setValue(QStringLiteral("LKZ"), lkz);
    if (lkz.trimmed().isEmpty())
        p.Add(QStringLiteral("Lkz. fehlt"));
    else if (lkz.size() > 5 || !exists(QStringLiteral("select lkz_intern from t_laendercode where lkz_intern=?"), lkz))
        p.Add(QStringLiteral("Ländercode ungültig"));
    const QString cutoff = ds.value(QStringLiteral("CUTOFF")).toString();
    // An invalid cutoff time is reported and cleared.
    if (!cutoff.isEmpty() && !IsTimeOfDay(cutoff)) {
        p.Add(QStringLiteral("kein gültiges Format (hh:mm) für Cutoff-Zeit"));
        ds.setValue(QStringLiteral("CUTOFF"), QVariant());
    }
    if (isSet(ds, QStringLiteral("VERSANDART"))
        && !exists(QStringLiteral("select nr from t_versandart where nr=?"), ds.value(QStringLiteral("VERSANDART"))))
        p.Add(QStringLiteral("Versandart ungültig"));
    if (isSet(ds, QStringLiteral("SPEDINR"))
        && !exists(QStringLiteral("select nr from t_spedition where nr=?"), ds.value(QStringLiteral("SPEDINR"))))
        p.Add(QStringLiteral("Spedition ungültig"));
    const QVariant von = ds.value(QStringLiteral("GUELTIG_VON"));
    const QVariant bis = ds.value(QStringLiteral("GUELTIG_BIS"));
    // The dates are checked only on insert or when changed, so a row with old reversed dates can
    // still be saved after other changes. For example, a GUELTIG_BIS before GUELTIG_VON is a
    // problem.
    const bool datesChanged = ds.changedFields().contains(QStringLiteral("GUELTIG_VON"), Qt::CaseInsensitive)
        || ds.changedFields().contains(QStringLiteral("GUELTIG_BIS"), Qt::CaseInsensitive)
        || ds.state() == DatasetState::Insert;
    if (datesChanged && !von.isNull() && !bis.isNull() && bis.toDateTime() < von.toDateTime())
        p.Add(QStringLiteral("Zeitintervall Gültigkeit ungültig"));
    return p.Lines();
}

void TKundenData::checkShipToBeforePost(Dataset& ds)
{
    if (ds.state() == DatasetState::Edit && ds.value(QStringLiteral("EDI")).toInt() == 1) {
        const QStringList changed = ds.changedFields();
        auto touched = [&](const char* c) { return changed.contains(QString::fromLatin1(c), Qt::CaseInsensitive); };
        // Changing one of these three columns on an EDI row must be confirmed. Outside admin mode
        // the EDI flag then always becomes 0, and only an admin may keep it.
        if (touched("ABLADESTELLE") || touched("LAGERORT") || touched("VERBRAUCHSSTELLE")) {
            if (Ask(PromptKind::Confirmation, kEdiQuestion, PromptButtons::YesNo) != PromptAnswer::Yes)
                throw DatasetAbort();
            const bool keep = m_user.adminMode
                && Ask(PromptKind::Confirmation, QStringLiteral("EDI-Zeichen setzen?"), PromptButtons::YesNo)
                    == PromptAnswer::Yes;
            ds.setValue(QStringLiteral("EDI"), keep ? 1 : 0);
        }
    }
    if (!overridden(ShipToProblems()))
        throw DatasetAbort();
    m_shipToLogKind =
        ds.state() == DatasetState::Insert ? kv::mainform::TNotizKind::Insert : kv::mainform::TNotizKind::Edit;
}

void TKundenData::installShipToRules(Dataset& ds)
{
    // Shipping addresses need only the general rights.
    guardModify(ds, {});
    ds.afterEdit = [this](Dataset& d) { m_shipToBefore = snapshot(d); };
    ds.afterInsert = [this](Dataset&) { m_shipToBefore.clear(); };
    ds.beforePost = [this](Dataset& d) { checkShipToBeforePost(d); };
    ds.afterPost = [this](Dataset& d) {
        logPosted(QStringLiteral("select * from t_versandadressen"), m_shipToLogKind, m_shipToBefore, d);
        m_shipToBefore = snapshot(d);
    };
}

// ---- bonus rules

void TKundenData::installBonusRules(Dataset& ds)
{
    guardModify(ds, {});
    // Defaults of a new bonus rule; the range runs from 0 to 10000000.
    ds.onNewRecord = [](Dataset& d) {
        d.setValue(QStringLiteral("NAME"), QStringLiteral("Bonus"));
        d.setValue(QStringLiteral("UMSATZ_VON"), 0);
        d.setValue(QStringLiteral("UMSATZ_BIS"), 10000000);
        d.setValue(QStringLiteral("GUELTIG_VON"), QDateTime(QDate(2008, 1, 1), QTime(0, 0)));
        d.setValue(QStringLiteral("GUELTIG_BIS"), QDateTime(QDate(2008, 12, 31), QTime(0, 0)));
    };
    ds.afterOpen = [this](Dataset& d) {
        if (Field* f = d.findField(QStringLiteral("NAME")))
            f->onChange = [this](Field& field) {
                // m_inRule is shared with the customer rules. It is cleared again on an exception,
                // because otherwise every later rule would stay silenced.
                if (m_inRule)
                    return;
                m_inRule = true;
                try {
                    ApplyBonusName(m_transaction.fb(), field.dataset());
                } catch (...) {
                    m_inRule = false;
                    throw;
                }
                m_inRule = false;
            };
    };
}

void ApplyBonusName(kv::fb::Transaction& tx, Dataset& bonus)
{
    // The link is cleared first, so a name that is not a customer number leaves no old link
    // behind.
    bonus.setValue(QStringLiteral("KDNR_LINK"), QVariant());
    const QString name = bonus.value(QStringLiteral("NAME")).toString().trimmed();
    // Only a number made of digits is a customer number; anything else is a rule's name.
    if (!allDigits(name) || name.size() > 9)
        return;
    kv::fb::Statement st(tx, QStringLiteral("select nr,name from t_kunden where nr=?"));
    st.setParam(0, name.toLongLong());
    st.execute();
    if (!st.hasRow()) {
        bonus.setValue(QStringLiteral("BEMERKUNG"), QStringLiteral("Kdnr nicht bekannt!"));
        return;
    }
    // For example, NAME "123456" of an existing customer links to it, puts its name in BEMERKUNG,
    // sets INFO to 0 and clears the amounts, percent, dates and results. An unknown number gets
    // only the remark.
    bonus.setValue(QStringLiteral("KDNR_LINK"), st.asInt64(QStringLiteral("NR")));
    bonus.setValue(QStringLiteral("BEMERKUNG"), st.asString(QStringLiteral("NAME")));
    bonus.setValue(QStringLiteral("INFO"), 0);
    for (const char* c : {"UMSATZ_VON", "UMSATZ_BIS", "BONUSPROZENT", "GUELTIG_VON", "GUELTIG_BIS", "UMSATZ", "BONUS",
                          "STAND_DER_BEARBEITUNG"})
        bonus.setValue(QString::fromLatin1(c), QVariant());
}

namespace {

// "%d - %s" lines of a select of a number and a name with the customer bound.
QStringList numberNameLines(kv::fb::Transaction& tx, const QString& sql, const QString& numberColumn, int kdnr)
{
    QStringList lines;
    // Binds kdnr to the query and returns one "number - name" line per row. The name is empty when
    // the left join finds no customer.
    kv::fb::Cursor c(tx, sql, {kdnr});
    while (c.next())
        lines << QStringLiteral("%1 - %2").arg(c.asInt64(numberColumn)).arg(c.asString(QStringLiteral("NAME")));
    return lines;
}

} // namespace

QStringList TKundenData::RulesPoolingInto(int kdnr)
{
    // Lists the rules of other customers that link to kdnr. The number is the rule's NR, and the
    // name is that of the rule's owner.
    return numberNameLines(
        m_transaction.fb(),
        QStringLiteral(" select kb.nr, k.name from t_kundenbonus kb left outer join t_kunden k on k.nr=kb.kdnr"
                       " where kb.kdnr_link=? and kb.kdnr_link<>kb.kdnr"),
        QStringLiteral("NR"), kdnr);
}

QStringList TKundenData::CustomersPooledBy(int kdnr)
{
    // Lists each customer linked by kdnr's own rules once. Self-links and empty links are left
    // out.
    return numberNameLines(
        m_transaction.fb(),
        QStringLiteral(" select distinct kdnr_link, k.name from t_kundenbonus kb left outer join t_kunden k"
                       " on k.nr=kb.kdnr_link  where kb.kdnr_link>0 and kb.kdnr=? and kb.kdnr<>kb.kdnr_link"),
        QStringLiteral("KDNR_LINK"), kdnr);
}

} // namespace kv::sales::customers
