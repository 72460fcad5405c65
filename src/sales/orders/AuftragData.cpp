/*
 * Holds the sales order window's data: a list of orders with dependent queries for their
 * positions, the same customer's other orders, check rows and delivery notes, all running in one
 * shared Firebird transaction. The constructor builds the queries, wires dataset events and field
 * rules, and SetArchive(false) binds the list parameters; Open() must be called before rows
 * appear. Field rules fill dependent columns from lookups whenever fieldRulesOn is true, and
 * insert, edit and delete are allowed or refused by CanModifyOrder and CanModifyPosition from a
 * ModifyState snapshot. Commands such as copy, close, search and pickup number run their own
 * statements, some in separate transactions, and then refresh the list.
 */
#include "sales/orders/AuftragData.h"

#include "sales/common/Rules.h"
#include "sales/orders/DeliveryNotesData.h"
#include "sales/orders/LieferscheinData.h"

#include "base/Error.h"
#include "core/Config.h"
#include "core/helpers/Alerts.h"
#include "core/helpers/Format.h"
#include "platform/dataset/Connection.h"
#include "platform/dataset/Field.h"
#include "platform/dataset/TOBK_Query.h"
#include "platform/firebird/FbError.h"
#include "platform/firebird/Generator.h"
#include "platform/firebird/Statement.h"
#include "sales/blanketorders/RahmenauftragData.h"
#include "platform/firebird/Transaction.h"
#include "sales/common/SaveCheck.h"
#include "sales/services/ArticleSetWalker.h"
#include "data/services/Shipping.h"

#include <QApplication>
#include <QRegularExpression>

namespace kv::sales::orders {

namespace {

// Right code tested by HasRight before inserting, editing or deleting orders and positions
// (through CurrentState().right001) and before CopyOrder.
const QString kRight001 = QStringLiteral("001.001.");
// Right code that CloseFiltered requires unless the user is in admin mode.
const QString kRight100 = QStringLiteral("001.100.");

} // namespace

// ------------------------------------------------------------------ statements

QString TAuftragData::OrdersSql()
{
    // I_LIEFERSCHEIN is non-null as soon as one delivery note points at the order, and
    // CurrentState reads it as orderHasNotes. LIEFERANTENNR1/2 feed the calculated LIEFERANTENNR
    // through SupplierNumber. :abschluss is 0 for the current list and 1 for the archive, which
    // then shows open and closed orders together. :werk 0 shows every plant. Newest order numbers
    // come first.
    return QStringLiteral(
        "select a.*,"
        " (select first 1 1 from t_lieferschein ls where ls.auftragsnr=a.nr) as i_lieferschein,"
        " (select k.lieferantennr from t_kunden k where k.nr=a.kdnr) as lieferantennr1,"
        " (select k.lieferantennr2 from t_kunden k where k.nr=a.kdnr) as lieferantennr2,"
        " (select va.freihaus from t_versandart va where va.nr=a.versandart) as freihaus,"
        " (select first 1 ml.nr from t_ml_account ml where ml.kdnr=a.kdnr and ml.variante='AB') as ab_mailaccount"
        " from t_auftrag a"
        " where (a.abschluss<=:abschluss) and (:werk=0 or a.werk=:werk)"
        " order by a.auftragsnr desc");
}

// ApplyFilter puts this in front of the other criteria when the user has a representative filter;
// a row passes only when the database function returns 1 for its first representative.
QString TAuftragData::VertreterFilterSql()
{
    return QStringLiteral("(f_vertreter(a.vertreter1, :vertreter_filter)=1)");
}

// GESAMTPREIS is quantity times price less discount, divided by the price factor and rounded to
// two places, e.g. 10 × 5.00 × (100−10)/100 / 1 = 45.00. ANZAHL_LIEFERUNGEN and LIEFERUNGENMENGE
// count and sum the delivery positions of each line; CurrentState uses the sum as `delivered` and
// PositionAfterPost the count. The master link limits rows to the current order.
QString TAuftragData::PositionsSql()
{
    return QStringLiteral(
        "select p.*,"
        " cast(f_roundpropper(p.bestellmenge*p.preis*(100-p.rabatt)/100/p.pr_faktor) as numeric(12,2)) as gesamtpreis,"
        " (select ar.gesamt_gewicht from t_artikel ar where ar.nr=p.artikelnr) as gesamtgewicht,"
        " (select ar.zusatz_gewicht from t_artikel ar where ar.nr=p.artikelnr) as zusatzgewicht,"
        " (select count(*) from t_liefer_pos lp where lp.auftrags_position=p.nr) as anzahl_lieferungen,"
        " (select sum(lp.liefermenge) from t_liefer_pos lp where lp.auftrags_position=p.nr) as lieferungenmenge,"
        " (select s.vermerk_verkauf from t_sonderpreise s where s.nr=p.sonpr_nr) as vermerk_verkauf"
        " from t_auftrags_pos p"
        " order by p.posnr, p.upos");
}

// Shares :abschluss with the main list, so in archive mode the customer's closed orders appear
// too; the master link supplies :kdnr from the current order.
QString TAuftragData::CustomerOrdersSql()
{
    return QStringLiteral("select a1.nr, a1.auftragsnr, a1.auftragsdatum, a1.termin, a1.fertigwoche, a1.abschluss,"
                          " a1.v_name, a1.kdnr from t_auftrag a1 where (a1.abschluss<=:abschluss)"
                          " order by a1.auftragsnr desc");
}

// Read-only rows for the current order, linked through auftragsnr=nr by the master set-up in the
// constructor.
QString TAuftragData::FfCheckSql()
{
    return QStringLiteral("select f.nr, f.auftragsnr, f.fstatus, f.notiz from t_ffcheck f");
}

// Named parameters :datum and :nr are set by CloseOrder; the row is closed regardless of its
// current state.
QString TAuftragData::CloseSql()
{
    return QStringLiteral("update t_auftrag set abschluss=1, abschluss_datum=:datum where nr=:nr");
}

// Builds one placeholder per order number after the leading date placeholder, e.g. count 3 gives
// "nr in (?,?,?)" with the date at index 0 and numbers at 1 to 3, which is how CloseFiltered binds
// them. The abschluss condition leaves orders that are already closed untouched, so rowsAffected
// counts only newly closed ones.
QString TAuftragData::FilteredCloseSql(int count)
{
    QStringList marks;
    for (int i = 0; i < count; ++i)
        marks << QStringLiteral("?");
    return QStringLiteral("update t_auftrag set abschluss=1, abschluss_datum=? where (abschluss=0 or abschluss is null)"
                          " and nr in (%1)")
        .arg(marks.join(QLatin1Char(',')));
}

// Returns one of three shapes: in search mode every displayed special price of any customer with
// no parameters; otherwise the prices of :kdnr, further limited to :werk unless allPlants is true,
// and then either to prices with an EDI part number for the customer or by the edi/standard
// condition below.
QString TAuftragData::CustomerArticleLookupSql(bool allPlants, bool edi, bool searchMode)
{
    QString sql = QStringLiteral("select s.nr, s.artikelnr, ar.name as artikelname, ar.material, s.breite, s.laenge,"
                                 " s.hoehe, s.artikelnr_extern, s.werk, s.kdnr from t_sonderpreise s"
                                 " left join t_artikel ar on ar.nr=s.artikelnr");
    // Search mode needs no parameters, so AssignLookup binds none when `searching` is true.
    if (searchMode)
        return sql + QStringLiteral(" where (s.anzeige=1)");
    sql += QStringLiteral(" where (s.kdnr=:kdnr) and (s.anzeige=1)");
    // AssignLookup passes adminMode as allPlants, so only non-admin users are limited to the
    // order's plant.
    if (!allPlants)
        sql += QStringLiteral(" and (s.werk=:werk)");
    // Kept as it always was: without brackets the standard articles of every customer come too.
    sql += edi ? QStringLiteral(" and s.nr in (select sonpr_nr from t_edi_sachnr sn where sn.kdnr=:kdnr)")
               : QStringLiteral(" and (s.edi=0) or (s.standard=1)");
    return sql;
}

// Lists the price tiers of one special price; AKTUELL is 'x' only for the tier whose validity
// range contains :datum. Tiers are sorted by quantity and currency, then by the delivered-free
// price for freihaus orders and by the plain price otherwise.
QString TAuftragData::PriceLookupSql(bool freihaus)
{
    return QStringLiteral("select (select 'x' from t_sonder_preise sp2 where sp2.nr=sp_a.nr and :datum between"
                          " sp2.gueltig_von and sp2.gueltig_bis) as aktuell,"
                          " nr, menge, preis, freihauspreis, rabatt, kein_rabatt, wrg, vermerk, gueltig_von, gueltig_bis"
                          " from t_sonder_preise sp_a where sp_a.id=:sonpr_nr order by menge, wrg, ")
         + (freihaus ? QStringLiteral("freihauspreis") : QStringLiteral("preis"));
}

// Without a customer the lookup offers every customer's addresses valid on :heute; with one, only
// that customer's.
QString TAuftragData::ShipToLookupSql(bool withCustomer)
{
    return QStringLiteral("select * from t_versandadressen where ")
         + (withCustomer ? QStringLiteral("kdnr=:kdnr and ") : QString())
         + QStringLiteral(":heute between gueltig_von and gueltig_bis order by nr");
}

// Called by each lookup field just before its list is shown, so the SQL and parameters always
// follow the current order and position. A closed order dataset yields a null KDNR, which makes
// the special-price lookup run in search mode and the ship-to lookup unfiltered.
void TAuftragData::AssignLookup(TOBK_LookupField& field, TOBK_Query& query)
{
    const QString name = field.FieldName.toUpper();
    const QVariant kdnr = m_orders->isActive() ? m_orders->value(QStringLiteral("KDNR")) : QVariant();
    if (name == QLatin1String("SONPR_NR")) {
        // Searching for positions, or an order without customer, shows all special prices instead
        // of the customer's.
        const bool searching = m_positions->state() == DatasetState::Search || Empty(kdnr);
        const bool edi = m_orders->value(QStringLiteral("EDI")).toInt() == 1;
        // The EDI flag of the order decides whether only articles with an EDI part number are
        // offered.
        query.setSql(CustomerArticleLookupSql(m_user.adminMode, edi, searching));
        if (!searching) {
            query.setParam(QStringLiteral("kdnr"), kdnr);
            if (!m_user.adminMode)
                query.setParam(QStringLiteral("werk"), m_orders->value(QStringLiteral("WERK")));
            // The caption names the plant the list is restricted to; it is set only in the
            // restricted case.
            field.Caption = QStringLiteral("Auswahl Werk ") + m_orders->value(QStringLiteral("WERK_TEXT")).toString();
        }
        field.SearchField = QStringLiteral("NR");
    } else if (name == QLatin1String("PREIS")) {
        const bool freihaus = m_orders->value(QStringLiteral("FREIHAUS")).toInt() == 1;
        query.setSql(PriceLookupSql(freihaus));
        const QVariant datum = m_orders->value(QStringLiteral("AUFTRAGSDATUM"));
        // An order without date prices at midnight of today.
        query.setParam(QStringLiteral("datum"), datum.isNull() ? QVariant(QDateTime(today, QTime(0, 0))) : datum);
        query.setParam(QStringLiteral("sonpr_nr"), m_positions->value(QStringLiteral("SONPR_NR")));
        // The value taken from the lookup row must match the column priced by PriceLookupSql.
        field.SearchField = freihaus ? QStringLiteral("FREIHAUSPREIS") : QStringLiteral("PREIS");
    } else if (name == QLatin1String("V_NR")) {
        // The customer filter is added only when a customer is entered; otherwise all valid
        // ship-to addresses show.
        query.setSql(ShipToLookupSql(!Empty(kdnr)));
        query.setParam(QStringLiteral("heute"), QDateTime(today, QTime(0, 0)));
        if (!Empty(kdnr))
            query.setParam(QStringLiteral("kdnr"), kdnr);
        field.SearchField = QStringLiteral("NR");
    }
}

// ------------------------------------------------------------------ set-up

TAuftragData::TAuftragData(TOBK_Connection& connection, TOBK_Transaction& transaction, OrderUser user, QObject* parent)
    : QObject(parent), m_connection(connection), m_transaction(transaction), m_user(std::move(user)),
      m_notes(std::make_unique<LieferscheinData>(connection.database()))
{
    // Plant-2 users are tied to plant 2 from the start; SetWerk keeps it that way.
    if (m_user.plant2)
        m_werk = 2;
    m_orders = new TOBK_Query(connection, &transaction, this);
    m_orders->setObjectName(QStringLiteral("Auftrag")); // stored grid layouts and "CTL.Auftrag." criteria
    m_orders->setSql(OrdersSql());
    m_orders->setTableName(QStringLiteral("t_auftrag"));
    m_orders->setKeyFields({QStringLiteral("NR")});
    // New order rows take NR from the generator when inserted.
    m_orders->setKeyGenerator(QStringLiteral("NR"), QStringLiteral("GEN_AUFTRAG_NR"));
    // Editing locks the database row, so two workstations cannot edit one order together.
    m_orders->setPessimisticLock(true);
    // LIEFERANTENNR and AVISTERMIN have no table column; CalcOrder fills them for each row and the
    // read-only entries below keep users from typing into them.
    m_orders->addCalculatedField(QStringLiteral("LIEFERANTENNR"));
    m_orders->addCalculatedField(QStringLiteral("AVISTERMIN"), kv::fb::SqlType::Date);
    m_orders->fieldsDisplayLabel << QStringLiteral("AVISTERMIN=Avistermin");
    m_orders->fieldsDisplayFormat << QStringLiteral("AVISTERMIN=dd.mm.yyyy");
    m_orders->fieldsReadOnly << QStringLiteral("AVISTERMIN=True") << QStringLiteral("LIEFERANTENNR=True");
    // Applied before the first open so the representative filter is in force from the first fetch.
    ApplyFilter();

    m_positions = new TOBK_Query(connection, &transaction, this);
    m_positions->setObjectName(QStringLiteral("Positionen"));
    m_positions->setSql(PositionsSql());
    m_positions->setTableName(QStringLiteral("t_auftrags_pos"));
    m_positions->setKeyFields({QStringLiteral("NR")});
    m_positions->setKeyGenerator(QStringLiteral("NR"), QStringLiteral("GEN_AUFTRAGS_POS_NR"));
    m_positions->setPessimisticLock(true);
    // Positions follow the current order: their auftragsnr must equal the order's NR.
    m_positions->setMaster(m_orders, {QStringLiteral("auftragsnr=nr")});
    // Price info columns exist only for non-admin users; the onCalcFields handler in WirePositions
    // returns early for admins to match.
    if (!m_user.adminMode)
        for (const char* name : {"PREISINFO1", "PREISINFO2", "PREISINFO3"})
            m_positions->addCalculatedField(QLatin1String(name));

    m_customerOrders = new TOBK_Query(connection, &transaction, this);
    m_customerOrders->setSql(CustomerOrdersSql());
    m_customerOrders->setReadOnly(true);
    // The customer's orders follow the current order's KDNR.
    m_customerOrders->setMaster(m_orders, {QStringLiteral("kdnr=kdnr")});

    m_ffcheck = new TOBK_Query(connection, &transaction, this);
    m_ffcheck->setSql(FfCheckSql());
    m_ffcheck->setReadOnly(true);
    // Check rows follow the current order's NR.
    m_ffcheck->setMaster(m_orders, {QStringLiteral("auftragsnr=nr")});

    // The grid shows the line; keys and texts kept for other windows stay hidden.
    for (const char* hidden : {"NR", "AUFTRAGSNR", "AUF_INT_TEXT", "AUF_ZUS_TEXT", "VERMERK_INTERN_LANG", "EXT_PREISBEZUG",
                               "MENGENNR", "PR_EINH", "PR_FAKTOR", "WURDE_MODIFIZIERT", "LETZTE_AENDERUNG_AM",
                               "LETZTE_AENDERUNG_VOM", "VERMERK_VERKAUF"})
        m_positions->fieldsVisible << QLatin1String(hidden) + QStringLiteral("=False");
    // With the plant-2 restriction prices are not shown.
    if (m_user.plant2)
        m_positions->fieldsVisible << QStringLiteral("PREIS=False") << QStringLiteral("RABATT=False")
                                   << QStringLiteral("GESAMTPREIS=False");
    // Captions for the position grid; PREISINFO1 to 3 only exist for non-admin users.
    m_positions->fieldsDisplayLabel = {QStringLiteral("POSNR=Pos."), QStringLiteral("UPOS=U-Pos."),
                                       QStringLiteral("SONPR_NR=Sonderpr.-Nr."), QStringLiteral("ARTIKELNR=Artikelnr."),
                                       QStringLiteral("ARTIKELTEXT=Artikel"), QStringLiteral("BESTELLMENGE=Menge"),
                                       QStringLiteral("MENGENTEXT=ME"), QStringLiteral("PREIS=Preis"),
                                       QStringLiteral("RABATT=Rabatt"), QStringLiteral("PR_EINH_TEXT=Preiseinheit"),
                                       QStringLiteral("GESAMTPREIS=Gesamtpreis"), QStringLiteral("PREISINFO1=Staffel gültig"),
                                       QStringLiteral("PREISINFO2=Preisinfo"), QStringLiteral("PREISINFO3=Staffelmenge")};
    // Column order of the position grid.
    m_positions->fieldsIndex = {QStringLiteral("POSNR"), QStringLiteral("UPOS"), QStringLiteral("SONPR_NR"),
                                QStringLiteral("ARTIKELNR"), QStringLiteral("ARTIKELTEXT"), QStringLiteral("BESTELLMENGE"),
                                QStringLiteral("MENGENTEXT"), QStringLiteral("PREIS"), QStringLiteral("RABATT"),
                                QStringLiteral("PR_EINH_TEXT"), QStringLiteral("GESAMTPREIS"), QStringLiteral("PREISINFO1"),
                                QStringLiteral("PREISINFO2"), QStringLiteral("PREISINFO3")};
    m_positions->fieldsDisplayWidth = {QStringLiteral("ARTIKELTEXT=220"), QStringLiteral("PREISINFO1=130"),
                                       QStringLiteral("PREISINFO2=140")};
    // Each lookup field defers to AssignLookup, so its SQL is built at display time rather than
    // fixed here.
    auto lookup = [this](TOBK_Query& owner, const char* column) {
        TOBK_LookupField f;
        f.FieldName = QLatin1String(column);
        f.OnOBKAssignQueryEvent = [this](TOBK_LookupField& def, TOBK_Query& query) { AssignLookup(def, query); };
        owner.LookupFields << f;
    };
    lookup(*m_positions, "sonpr_nr");
    lookup(*m_positions, "preis");
    lookup(*m_orders, "v_nr");
    // Events are wired before the delivery notes data is built and before SetArchive binds
    // parameters, so the first open already runs every handler.
    WireOrders();
    WirePositions();
    m_deliveries = std::make_unique<DeliveryNotesData>(*this, connection, transaction);
    // Binds :abschluss and :werk; the refresh inside does nothing yet because the queries are
    // still closed.
    SetArchive(false);
}

TAuftragData::~TAuftragData() = default;

// Statements run through this transaction share the window's transaction and so see its posted but
// uncommitted rows.
kv::fb::Transaction& TAuftragData::Tx() const
{
    return m_transaction.fb();
}

// Returns the first column of the first row, or an invalid QVariant when no row comes back;
// callers use isValid() to tell "no row" from a row holding NULL.
QVariant TAuftragData::Single(const QString& sql, const QVariantList& params) const
{
    kv::fb::Statement st(Tx(), sql);
    Run(st, params);
    return st.hasRow() ? st.value(0) : QVariant();
}

// Opens each query only when it is not already active, so a second call does not reopen or
// refetch; delivery notes are opened every time.
void TAuftragData::Open()
{
    if (!m_orders->isActive())
        m_orders->open();
    if (!m_positions->isActive())
        m_positions->open();
    if (!m_customerOrders->isActive())
        m_customerOrders->open();
    if (!m_ffcheck->isActive())
        m_ffcheck->open();
    m_deliveries->Open();
}

// Archive mode passes 1 to abschluss<=:abschluss, adding closed orders to both the list and the
// customer's orders; :werk is bound again so both parameters are set before the refresh.
void TAuftragData::SetArchive(bool on)
{
    m_archive = on;
    m_orders->setParam(QStringLiteral("abschluss"), on ? 1 : 0);
    m_orders->setParam(QStringLiteral("werk"), m_werk);
    m_customerOrders->setParam(QStringLiteral("abschluss"), on ? 1 : 0);
    ReopenOrders();
}

// 0 shows all plants; plant-2 users stay on plant 2 whatever is asked.
void TAuftragData::SetWerk(int werk)
{
    m_werk = m_user.plant2 ? 2 : werk;
    m_orders->setParam(QStringLiteral("werk"), m_werk);
    ReopenOrders();
}

// Joins the criteria with "and", representative filter first; with neither, the filter text is
// empty and the list is unfiltered.
void TAuftragData::ApplyFilter()
{
    QStringList where = m_criteria;
    if (!m_user.vertreterFilter.isEmpty()) {
        where.prepend(VertreterFilterSql());
        m_orders->setParam(QStringLiteral("vertreter_filter"), m_user.vertreterFilter);
    }
    m_orders->setFilterWhere(where.join(QStringLiteral(" and ")));
}

// Each line is "name=value": the text after the first '=' must parse as an integer or the line is
// skipped, e.g. a customer line ending "=1234" adds (a.kdnr=:crit_kdnr) with 1234 bound. Prefixes
// are compared case-insensitively. Two lines with the same prefix add two fragments bound to one
// parameter, so both use the last value. An empty list clears all criteria.
void TAuftragData::FilterBy(const QStringList& lines)
{
    m_criteria.clear();
    for (const QString& line : lines) {
        bool ok = false;
        const qint64 value = line.mid(line.indexOf(QLatin1Char('=')) + 1).trimmed().toLongLong(&ok);
        if (!ok)
            continue;
        if (line.startsWith(SonprCriterion(), Qt::CaseInsensitive)) {
            m_criteria << QStringLiteral("exists(select * from t_auftrags_pos cp where cp.auftragsnr=a.nr and cp.sonpr_nr=:crit_sonpr)");
            m_orders->setParam(QStringLiteral("crit_sonpr"), value);
        } else if (line.startsWith(KdnrCriterion(), Qt::CaseInsensitive)) {
            m_criteria << QStringLiteral("(a.kdnr=:crit_kdnr)");
            m_orders->setParam(QStringLiteral("crit_kdnr"), value);
        }
    }
    ApplyFilter();
    // Refreshes only an open list; a closed one picks up the filter on its next open.
    if (m_orders->isActive())
        m_orders->refresh();
}

// Does nothing while the list is closed.
void TAuftragData::ReopenOrders()
{
    if (m_orders->isActive())
        m_orders->refresh();
}

// ------------------------------------------------------------------ editability

bool TAuftragData::HasRight(const QString& right) const
{
    // Without a rights callback every right counts as missing.
    return m_user.hasRight && m_user.hasRight(right);
}

// Admin mode allows everything and a missing right forbids everything. Otherwise inserting needs a
// non-plant-2 user, editing an open order, and deleting both plus an order with no loaded
// positions and no delivery notes; e.g. an open order with one delivery note cannot be deleted but
// can be edited.
bool TAuftragData::CanModifyOrder(Change change, const ModifyState& s)
{
    if (s.adminMode)
        return true;
    if (!s.right001)
        return false;
    switch (change) {
    case Change::Insert:
        return !s.plant2;
    case Change::Edit:
        return !s.orderClosed;
    case Change::Delete:
        return !s.plant2 && !s.orderClosed && !s.orderHasPositions && !s.orderHasNotes;
    }
    return false;
}

// For non-admins a closed order blocks every position change. Editing is always allowed otherwise;
// deleting is refused for plant-2 users and for a position that is both closed and has a delivered
// quantity, so a closed position with nothing delivered can still be deleted.
bool TAuftragData::CanModifyPosition(Change change, const ModifyState& s)
{
    if (s.adminMode)
        return true;
    if (!s.right001 || s.orderClosed)
        return false;
    switch (change) {
    case Change::Insert:
        return !s.plant2;
    case Change::Edit:
        return true;
    case Change::Delete:
        return !s.plant2 && !(s.positionClosed && s.delivered > 0);
    }
    return false;
}

// Takes order facts only when the order list has a current row and position facts only when the
// positions have one; otherwise those members keep ModifyState's defaults.
ModifyState TAuftragData::CurrentState() const
{
    ModifyState s;
    s.right001 = HasRight(kRight001);
    s.adminMode = m_user.adminMode;
    s.plant2 = m_user.plant2;
    if (m_orders->isActive() && m_orders->currentRow() >= 0) {
        s.orderClosed = m_orders->value(QStringLiteral("ABSCHLUSS")).toInt() == 1;
        s.orderHasNotes = !m_orders->value(QStringLiteral("I_LIEFERSCHEIN")).isNull();
        // Reflects the positions loaded for the current order through the master link.
        s.orderHasPositions = m_positions->isActive() && !m_positions->isEmpty();
    }
    if (m_positions->isActive() && m_positions->currentRow() >= 0) {
        s.positionClosed = m_positions->value(QStringLiteral("ABSCHLUSS")).toInt() == 1;
        s.delivered = m_positions->value(QStringLiteral("LIEFERUNGENMENGE")).toDouble();
    }
    return s;
}

bool TAuftragData::PaperMode() const
{
    return config && config->LieferPapierModus();
}

// Checks order, position, delivery note and delivery note position in that order and reports the
// first that is being edited; with `tell` false it only returns the answer without a warning.
bool TAuftragData::EditPending(bool tell) const
{
    QString what;
    if (m_orders->isEditing())
        what = QStringLiteral("des Auftrages");
    else if (m_positions->isEditing())
        what = QStringLiteral("der Auftragsposition");
    else if (m_deliveries && m_deliveries->Notes().isEditing())
        what = QStringLiteral("des Lieferscheins");
    else if (m_deliveries && m_deliveries->Positions().isEditing())
        what = QStringLiteral("der Lieferschein-Position");
    if (what.isEmpty())
        return false;
    if (tell)
        AlertForm()->Warning(QStringLiteral("Bitte schliessen Sie zuvor Bearbeitung ") + what + QStringLiteral(" ab!"));
    return true;
}

// Names the open edit through EditPending and then throws DatasetAbort out of the before-handler
// that called it.
void TAuftragData::RefuseWhileEditing(const Dataset& otherLevel) const
{
    if (otherLevel.isEditing()) {
        EditPending();
        throw DatasetAbort();
    }
}

void TAuftragData::RefuseWhileEditingNotes() const
{
    // A new order or position would move the notes' master row under the open edit.
    if (m_deliveries) {
        RefuseWhileEditing(m_deliveries->Notes());
        RefuseWhileEditing(m_deliveries->Positions());
    }
}

// Sets the order list's dataset events and, each time it opens, the field rules on its columns.
void TAuftragData::WireOrders()
{
    TOBK_Query& q = *m_orders;
    // Refuses a new order while a position or delivery note is being edited, then checks the right
    // to insert.
    q.beforeInsert = [this](Dataset&) {
        RefuseWhileEditing(*m_positions);
        RefuseWhileEditingNotes();
        if (!CanModifyOrder(Change::Insert, CurrentState()))
            Refuse(QStringLiteral("Sie haben keine Berechtigung, Aufträge anzulegen!"));
    };
    // A closed order gets its specific message first; CanModifyOrder would refuse it too, but with
    // the generic text.
    q.beforeEdit = [this](Dataset&) {
        const ModifyState s = CurrentState();
        if (s.orderClosed && !s.adminMode)
            Refuse(S("Dieser Auftrag ist bereits abgeschlossen und kann nicht bearbeitet werden!"));
        if (!CanModifyOrder(Change::Edit, s))
            Refuse(QStringLiteral("Sie haben keine Berechtigung, Aufträge zu bearbeiten!"));
    };
    // The delete question comes after the checks: nobody is asked for what is refused anyway.
    q.setDeleteConfirmation(QString());
    // Asks the standard delete question only after the permission check has passed.
    q.beforeDelete = [this](Dataset&) {
        if (!CanModifyOrder(Change::Delete, CurrentState()))
            Refuse(S("Der Auftrag kann nicht gelöscht werden!"));
        if (!AlertForm()->Confirm(TOBK_Query::deleteConfirmationText()))
            throw DatasetAbort();
    };
    // AUFTRAGSNR is drawn from its generator as soon as the row is inserted, so a cancelled new
    // order still consumes a number.
    q.onNewRecord = [this](Dataset& d) {
        const RulesOff off(fieldRulesOn); // defaults are no user changes
        d.setValue(QStringLiteral("AUFTRAGSNR"), kv::fb::genId(Tx(), QStringLiteral("GEN_AUFTRAG_KLAR_NR")));
        d.setValue(QStringLiteral("AUFTRAGSDATUM"), QDateTime(today, QTime(0, 0)));
        d.setValue(QStringLiteral("AUFTRAGSART"), 0);
        // Plant-2 users create plant-2 orders; everyone else starts on plant 1.
        d.setValue(QStringLiteral("WERK"), m_user.plant2 ? 2 : 1);
        for (const char* flag : {"ABSCHLUSS", "BESTAETIGUNG", "PRODAUFTRAG", "LOHNSCHEIN", "ABSCHLUSS_FERTIG", "EDI",
                                 "FAKT_STOP", "FAKT_NOTIZANZEIGE"})
            d.setValue(QLatin1String(flag), 0);
    };
    // OrderBeforePost and OrderAfterPost skip their work while m_copying is set.
    q.beforePost = [this](Dataset&) { OrderBeforePost(); };
    q.afterPost = [this](Dataset&) { OrderAfterPost(); };
    // Fills LIEFERANTENNR and AVISTERMIN for each row fetched or changed.
    q.onCalcFields = [this](Dataset& d) { CalcOrder(d); };

    // Field rules: refusals in onValidate keep the old value, copies in onChange.
    q.afterOpen = [this](Dataset& d) {
        // Returns null when the dataset has no such column, so every rule below is attached only
        // if its column exists.
        auto rule = [&](const char* name) -> Field* { return d.findField(QLatin1String(name)); };
        if (Field* f = rule("KDNR")) {
            f->onValidate = [this](Field&, const QVariant& v) {
                if (!fieldRulesOn || v.isNull())
                    return;
                // Valid customer numbers are 1 to 899999; SaveCheck rejects 900000 and above as
                // well.
                const qint64 nr = v.toLongLong();
                const QVariant stop = Single(QStringLiteral("select first 1 coalesce(lieferstop, 0) from t_kunden where nr=?"), {nr});
                // An unknown customer is refused like a number outside the customer range.
                if (nr > 899999 || nr <= 0 || !stop.isValid()) {
                    // An unusable number is refused with only a beep and the old value stays.
                    QApplication::beep();
                    throw DatasetAbort();
                }
                // A customer with the delivery stop flag set is refused with a warning.
                if (stop.toInt() == 1) {
                    AlertForm()->Warning(QStringLiteral("Für diesen Kunden wurde ein Lieferstop angegeben!"));
                    throw DatasetAbort();
                }
            };
            f->onChange = [this](Field&) { if (fieldRulesOn) CustomerChanged(); };
        }
        if (Field* f = rule("GROSSHDLRNR"))
            f->onChange = [this](Field&) { if (fieldRulesOn) WholesalerChanged(); };
        if (Field* f = rule("V_NR")) {
            // Runs only for existing orders with a customer and a positive new number. It returns
            // quietly when the new address is unknown or when every position already has an EDI
            // part number for the new address. Otherwise a change between EDI and non-EDI
            // addresses is refused, a move between non-EDI addresses is accepted, and a move
            // between EDI addresses needs confirmation and MoveCallOffs.
            f->onValidate = [this](Field& field, const QVariant& v) {
                if (!fieldRulesOn || Empty(m_orders->value(QStringLiteral("KDNR"))))
                    return;
                const int kdnr = m_orders->value(QStringLiteral("KDNR")).toInt();
                const int newVnr = v.toInt();
                if (newVnr <= 0 || m_orders->state() == DatasetState::Insert)
                    return;
                kv::fb::Statement st(Tx(), QStringLiteral("select id, edi from t_versandadressen where kdnr=? and nr=?"));
                Run(st, {kdnr, newVnr});
                if (!st.hasRow())
                    return;
                // ID is the address row's key, which t_edi_sachnr refers to as versand_nr; NR is
                // the customer's own address number.
                const int newId = int(st.asInt64("ID"));
                const bool newEdi = st.asInt64("EDI") == 1;
                const bool oldEdi = m_orders->value(QStringLiteral("EDI")).toInt() == 1;
                const int orderNr = m_orders->value(QStringLiteral("NR")).toInt();
                // Looks for any position of this order whose special price has no EDI part number
                // for the new address.
                const QVariant missing = Single(
                    QStringLiteral("select first 1 ap.nr from t_auftrags_pos ap where ap.auftragsnr=? and not exists("
                                   "select * from t_edi_sachnr sa where sa.sonpr_nr=ap.sonpr_nr and sa.versand_nr=?)"),
                    {orderNr, newId});
                if (!missing.isValid())
                    return;
                if (newEdi != oldEdi)
                    Refuse(S("Sie können die Versandadresse nicht ändern (EDI / nicht EDI), weil sonst die vorhandenen "
                             "Positionen ungültig werden!"));
                if (!oldEdi)
                    return;
                if (!AlertForm()->Confirm(S(
                        "Achtung Sie ändern eine aus dem Abruf übernommene Versandadresse:\n\r\n\rZu der vorliegenden "
                        "Kombination Kundennr. - neue Versandadresse - Sonderpreisnr. existiert kein passender EDI-Abruf."
                        "Es kann daher keine Lieferschein-DFUE stattfinden.\n\rIst die Änderung der Versandadresse "
                        "planmäßig, und soll die Abrufdatei entsprechend angepaßt werden ?")))
                    throw DatasetAbort();
                // During onValidate field.value() still holds the old address number, which
                // MoveCallOffs needs to find the rows to move.
                if (!MoveCallOffs(kdnr, field.value().toInt(), newVnr, orderNr))
                    throw DatasetAbort();
            };
            f->onChange = [this](Field&) { if (fieldRulesOn) ShipToChanged(); };
        }
        if (Field* f = rule("AUFTRAGSART"))
            f->onChange = [this](Field&) { if (fieldRulesOn) OrderTypeChanged(); };
        // Each of these columns has a name or text column refreshed by TextColumnChanged after it
        // changes.
        for (const char* name : {"VERTRETER1", "VERTRETER2", "KONDITION", "LAGER", "VERKAUF", "VERSANDART", "WERK"})
            if (Field* f = rule(name)) {
                const QString column = QLatin1String(name);
                f->onValidate = [this, column](Field& field, const QVariant&) {
                    if (!fieldRulesOn)
                        return;
                    // The price warning comes only when a method was already set, because the
                    // field still holds the old value here.
                    if (column == QLatin1String("VERSANDART") && !field.isNull())
                        AlertForm()->Warning(QStringLiteral("Bei Änderung der Versandart bitte unbedingt die Preise überprüfen!!"));
                    if (column == QLatin1String("WERK")) {
                        // The stock follows the plant when it was empty or the old plant.
                        const QVariant lager = m_orders->value(QStringLiteral("LAGER"));
                        // Decided before the change, against the old plant: e.g. LAGER 1 and WERK
                        // 1 changing to 2 sets the flag, and TextColumnChanged then sets LAGER to
                        // 2; LAGER 3 would stay.
                        m_lagerFollowsWerk = lager.isNull() || lager.toInt() == field.value().toInt();
                    }
                };
                f->onChange = [this, column](Field&) { if (fieldRulesOn) TextColumnChanged(column); };
            }
        // Each flag stamps its _DATUM column with today when set to 1 and clears it otherwise.
        for (const char* name : {"ABSCHLUSS", "BESTAETIGUNG", "PRODAUFTRAG"})
            if (Field* f = rule(name)) {
                const QString date = QLatin1String(name) + QStringLiteral("_DATUM");
                f->onChange = [this, date](Field& field) {
                    if (fieldRulesOn)
                        m_orders->setValue(date, field.value().toInt() == 1 ? QVariant(QDateTime(today, QTime(0, 0)))
                                                                             : QVariant());
                };
            }
        // A positive production week is copied into FERTIGWOCHE1; zero or empty leaves it.
        if (Field* f = rule("FERTIGWOCHE"))
            f->onChange = [this](Field& field) {
                if (fieldRulesOn && field.value().toInt() > 0)
                    m_orders->setValue(QStringLiteral("FERTIGWOCHE1"), field.value());
            };
        // Replaces FERTIGWOCHE1 by the week ProductionWeek derives, writing it only when it
        // differs.
        if (Field* f = rule("FERTIGWOCHE1"))
            f->onChange = [this](Field& field) {
                if (!fieldRulesOn)
                    return;
                const int fw = ProductionWeek(m_orders->value(QStringLiteral("FERTIGWOCHE")).toInt(), field.value().toInt(),
                                              AnnouncementDate());
                if (fw != field.value().toInt())
                    field.setValue(fw);
            };
        // For EDI orders whose current PUS number contains "DN000", a change must be confirmed or
        // it is refused.
        if (Field* f = rule("PUS_NR"))
            f->onValidate = [this](Field& field, const QVariant&) {
                if (fieldRulesOn && m_orders->value(QStringLiteral("EDI")).toInt() == 1
                    && field.asString().contains(QStringLiteral("DN000"))
                    && !AlertForm()->Confirm(S("Die PUS-Nr. wird vom Kunden vorgegeben und aus dem Abruf übernommen und "
                                               "sollte nicht geändert werden !\n\rMöchten Sie die PUS-Nr. dennoch ändern?")))
                    throw DatasetAbort();
            };
    };
}

// ------------------------------------------------------------------ header field rules

void TAuftragData::CustomerChanged()
{
    // Copies name, currency, VAT id, notes, discount, representative, conditions and wholesaler
    // from the customer; an unknown customer leaves the order unchanged. Without a wholesaler the
    // billing address is the customer's and a V_NR not belonging to the new customer is cleared;
    // with one, V_NR becomes 0, the customer's own address. ShipToChanged then fills the delivery
    // address and VERMERKE is rebuilt for the order's plant.
    TOBK_Query& a = *m_orders;
    const int kdnr = a.value(QStringLiteral("KDNR")).toInt();
    kv::fb::Statement k(Tx(), QStringLiteral("select first 1 * from t_kunden where nr=?"));
    Run(k, {kdnr});
    if (!k.hasRow())
        return;
    a.setValue(QStringLiteral("NAME"), k.value(QStringLiteral("NAME")));
    a.setValue(QStringLiteral("WRG"), k.value(QStringLiteral("WRG")));
    a.setValue(QStringLiteral("USTID"), k.value(QStringLiteral("USTID")));
    a.setValue(QStringLiteral("PROD_VERMERKE"), k.value(QStringLiteral("PROD_VERMERKE")));
    a.setValue(QStringLiteral("SONDER_VERMERKE"), k.value(QStringLiteral("SONDER_VERMERKE")));
    a.setValue(QStringLiteral("KUNDEN_RABATT"), k.value(QStringLiteral("RABATT")));
    a.setValue(QStringLiteral("VERTRETER1"), k.value(QStringLiteral("VERTRETER1")));
    a.setValue(QStringLiteral("KONDITION"), k.value(QStringLiteral("KONDITION")));
    a.setValue(QStringLiteral("GROSSHDLRNR"), k.value(QStringLiteral("GROSSHDLRNR")));
    // GROSSHDLRNR below 1 means no wholesaler.
    if (k.asInt64("GROSSHDLRNR") < 1) {
        a.setValue(QStringLiteral("RECHNUNGSNAME"), k.value(QStringLiteral("RECHNUNGSNAME")));
        for (const char* c : {"NAME2", "NAME3", "STRASSE", "LKZ", "PLZ", "ORT"})
            a.setValue(QLatin1String(c), k.value(QLatin1String(c)));
        const QVariant vnr = a.value(QStringLiteral("V_NR"));
        if (!vnr.isNull() && vnr.toInt() > 0) {
            const QVariant known =
                Single(QStringLiteral("select first 1 nr from t_versandadressen where kdnr=? and nr=?"), {kdnr, vnr});
            if (!known.isValid())
                a.setValue(QStringLiteral("V_NR"), QVariant());
        }
    } else {
        a.setValue(QStringLiteral("V_NR"), 0);
    }
    ShipToChanged();
    a.setValue(QStringLiteral("VERMERKE"), CustomerNotesText(kdnr, a.value(QStringLiteral("WERK")).toInt()));
}

// Copies the wholesaler's name and address into the billing columns; a null or non-positive
// number, or one with no customer row, changes nothing.
void TAuftragData::WholesalerChanged()
{
    const QVariant nr = m_orders->value(QStringLiteral("GROSSHDLRNR"));
    if (nr.isNull() || nr.toInt() < 1)
        return;
    kv::fb::Statement k(Tx(), QStringLiteral("select nr,name,name2,name3,strasse,lkz,plz,ort from t_kunden where nr=?"));
    Run(k, {nr});
    if (!k.hasRow())
        return;
    m_orders->setValue(QStringLiteral("RECHNUNGSNAME"), k.value(QStringLiteral("NAME")));
    for (const char* c : {"NAME2", "NAME3", "STRASSE", "LKZ", "PLZ", "ORT"})
        m_orders->setValue(QLatin1String(c), k.value(QLatin1String(c)));
}

// V_NR 0 takes the customer's own address, -1 clears the address for typing in, and a positive
// number loads that ship-to address with its EDI flag, representative and notes. Nothing happens
// without a customer. Afterwards the shipping method of the address, else of the customer, is set
// and its name refreshed.
void TAuftragData::ShipToChanged()
{
    TOBK_Query& a = *m_orders;
    const QVariant kdnr = a.value(QStringLiteral("KDNR"));
    if (Empty(kdnr))
        return;
    const QVariant vnr = a.value(QStringLiteral("V_NR"));
    QVariant versandart;
    if (!vnr.isNull() && vnr.toInt() == 0) {
        kv::fb::Statement k(Tx(), QStringLiteral("select nr,name,name2,name3,strasse,lkz,plz,ort,versandart from t_kunden where (nr=?)"));
        Run(k, {kdnr});
        if (k.hasRow()) {
            a.setValue(QStringLiteral("V_NAME"), k.value(QStringLiteral("NAME")));
            a.setValue(QStringLiteral("V_NAME2"), k.value(QStringLiteral("NAME2")));
            a.setValue(QStringLiteral("V_NAME3"), k.value(QStringLiteral("NAME3")));
            a.setValue(QStringLiteral("V_STRASSE"), k.value(QStringLiteral("STRASSE")));
            a.setValue(QStringLiteral("V_LKZ"), k.value(QStringLiteral("LKZ")));
            // Country code and postcode are joined with no separator, then a space and the town.
            a.setValue(QStringLiteral("V_PLZ_ORT"),
                       k.asString("LKZ") + k.asString("PLZ") + QLatin1Char(' ') + k.asString("ORT"));
            versandart = k.value(QStringLiteral("VERSANDART"));
        }
    } else if (!vnr.isNull() && vnr.toInt() == -1) {
        for (const char* c : {"V_NAME", "V_NAME2", "V_NAME3", "V_STRASSE", "V_LKZ", "V_PLZ_ORT"})
            a.setValue(QLatin1String(c), QVariant());
        // An EDI order gets a placeholder text in V_NAME asking for the EDI address.
        if (a.value(QStringLiteral("EDI")).toInt() == 1)
            a.setValue(QStringLiteral("V_NAME"), S("Hier gültige EDI-Adresse eintragen!"));
    } else if (vnr.toInt() > 0) {
        kv::fb::Statement v(Tx(), QStringLiteral(
            "select id,nr,edi,name,name2,name3,strasse,lkz,plz_ort,vertreter2,vermerke,prod_vermerke,versandart"
            " from t_versandadressen where (kdnr=?) and (nr=?)"));
        Run(v, {kdnr, vnr});
        if (v.hasRow()) {
            a.setValue(QStringLiteral("V_NAME"), v.value(QStringLiteral("NAME")));
            a.setValue(QStringLiteral("V_NAME2"), v.value(QStringLiteral("NAME2")));
            a.setValue(QStringLiteral("V_NAME3"), v.value(QStringLiteral("NAME3")));
            a.setValue(QStringLiteral("V_STRASSE"), v.value(QStringLiteral("STRASSE")));
            a.setValue(QStringLiteral("V_LKZ"), v.value(QStringLiteral("LKZ")));
            a.setValue(QStringLiteral("V_PLZ_ORT"), v.value(QStringLiteral("PLZ_ORT")));
            a.setValue(QStringLiteral("EDI"), v.asInt64("EDI"));
            if (!v.isNull(QStringLiteral("VERTRETER2")))
                a.setValue(QStringLiteral("VERTRETER2"), v.value(QStringLiteral("VERTRETER2")));
            // Each call appends the address notes to the current VERMERKE with a newline and trims
            // the result.
            QStringList notes{a.value(QStringLiteral("VERMERKE")).toString()};
            if (!v.asString("VERMERKE").isEmpty())
                notes << v.asString("VERMERKE");
            a.setValue(QStringLiteral("VERMERKE"), notes.join(QLatin1Char('\n')).trimmed());
            if (!v.asString("PROD_VERMERKE").isEmpty())
                a.setValue(QStringLiteral("PROD_VERMERKE"),
                           (a.value(QStringLiteral("PROD_VERMERKE")).toString() + QLatin1Char('\n') + v.asString("PROD_VERMERKE")).trimmed());
            versandart = v.value(QStringLiteral("VERSANDART"));
        }
    }
    // The shipping method of the ship-to address, else the customer's.
    if (versandart.isNull())
        versandart = Single(QStringLiteral("select versandart from t_kunden where nr=?"), {kdnr});
    // Only a found, non-null method is written; an invalid result means the customer row was not
    // found.
    if (versandart.isValid() && !versandart.isNull()) {
        {
            const RulesOff off(fieldRulesOn); // no price warning for a computed method
            a.setValue(QStringLiteral("VERSANDART"), versandart);
        }
        // Called directly because the handlers on VERSANDART return early while fieldRulesOn is
        // off.
        TextColumnChanged(QStringLiteral("VERSANDART"));
    }
}

// Uses its own transaction, apart from the window's. For each special price of the order lacking
// an EDI part number at the new address, the lowest-numbered part-number row of the old address is
// moved to the new one. If any special price has no such row, everything is rolled back, the
// message is shown and false makes the V_NR validation refuse the change.
bool TAuftragData::MoveCallOffs(int kdnr, int oldVnr, int newVnr, int orderNr)
{
    // The call-off articles move with the address in one transaction: all or none.
    kv::fb::Transaction tx(m_connection.database());
    try {
        auto idOf = [&](int vnr) {
            kv::fb::Statement st(tx, QStringLiteral("select first 1 id from t_versandadressen where kdnr=? and nr=?"));
            Run(st, {kdnr, vnr});
            // An unknown address gives ID 0.
            return st.hasRow() ? int(st.asInt64(0)) : 0;
        };
        const int oldId = idOf(oldVnr), newId = idOf(newVnr);
        kv::fb::Cursor positions(tx, QStringLiteral("select distinct sonpr_nr from t_auftrags_pos ap where ap.auftragsnr=?"
                                                    " and not exists(select * from t_edi_sachnr sa where"
                                                    " sa.sonpr_nr=ap.sonpr_nr and sa.versand_nr=?)"),
                                 {orderNr, newId});
        QList<int> articles;
        while (positions.next())
            articles << int(positions.asInt64(0));
        kv::fb::Statement find(tx, QStringLiteral("select first 1 nr from t_edi_sachnr where kdnr=? and versand_nr=? and"
                                                  " sonpr_nr=? order by nr"));
        kv::fb::Statement move(tx, QStringLiteral("update t_edi_sachnr set versand_nr=? where nr=?"));
        for (int sonpr : articles) {
            find.clearParams();
            Run(find, {kdnr, oldId, sonpr});
            if (!find.hasRow())
                throw kv::Error(QStringLiteral("Zum Sonderpreis %1 gibt es keinen EDI-Abruf der bisherigen Versandadresse."
                                               " Die Versandadresse bleibt unverändert.")
                                    .arg(sonpr));
            Run(move, {newId, find.asInt64(0)});
        }
        tx.commit();
        return true;
    } catch (const kv::Error& e) {
        tx.rollback();
        AlertForm()->Error(e.message());
        return false;
    }
}

// Types 2 and 3 set confirmation, production order and wage slip; 4 only confirmation; 7
// confirmation and production order; 8 production order and wage slip. Flags not set here keep
// OrderTypeFlags' defaults.
OrderTypeFlags TAuftragData::FlagsOfOrderType(int art)
{
    OrderTypeFlags f;
    if (art == 2 || art == 3 || art == 4 || art == 7)
        f.bestaetigung = 1;
    if (art == 2 || art == 3 || art == 7 || art == 8)
        f.prodauftrag = 1;
    if (art == 2 || art == 3 || art == 8)
        f.lohnschein = 1;
    return f;
}

void TAuftragData::OrderTypeChanged()
{
    const int art = m_orders->value(QStringLiteral("AUFTRAGSART")).toInt();
    const OrderTypeFlags f = FlagsOfOrderType(art);
    // A flag of 0 or more is written; a negative one keeps the current value, replacing only null
    // with 0.
    auto apply = [this](const QString& column, int flag) {
        if (flag >= 0)
            m_orders->setValue(column, flag);
        else if (m_orders->value(column).isNull())
            m_orders->setValue(column, 0);
    };
    apply(QStringLiteral("BESTAETIGUNG"), f.bestaetigung);
    apply(QStringLiteral("PRODAUFTRAG"), f.prodauftrag);
    apply(QStringLiteral("LOHNSCHEIN"), f.lohnschein);
    // An unknown type stores an invalid QVariant as its text.
    m_orders->setValue(QStringLiteral("AUFTRAGSART_TEXT"),
                       Single(QStringLiteral("select name from t_auftragsart where (nr=?)"), {art}));
}

// Picks the lookup and target column by source column: representatives and seller fill _NAME
// columns, the rest _TEXT; unknown columns return at once. A null value clears the text. When no
// row is found the number itself is cleared too, except for WERK and VERSANDART, which keep their
// number with an empty text. A plant change also moves LAGER when m_lagerFollowsWerk is set and
// rebuilds the customer notes.
void TAuftragData::TextColumnChanged(const QString& column)
{
    const QVariant v = m_orders->value(column);
    QString textColumn = column + QStringLiteral("_TEXT");
    QString sql;
    if (column == QLatin1String("VERTRETER1") || column == QLatin1String("VERTRETER2")) {
        textColumn = column + QStringLiteral("_NAME");
        sql = QStringLiteral("select name from t_vertreter where nr=?");
    } else if (column == QLatin1String("KONDITION")) {
        sql = QStringLiteral("select kondition_text from t_konditionen where nr=?");
    } else if (column == QLatin1String("LAGER")) {
        sql = QStringLiteral("select name from t_lager where nr=?");
    } else if (column == QLatin1String("VERKAUF")) {
        textColumn = QStringLiteral("VERKAUF_NAME");
        // The seller's name is first name and surname joined by a space and trimmed, so a missing
        // part leaves no stray space.
        sql = QStringLiteral("select trim(coalesce(vorname,'') || ' ' || coalesce(name,'')) from t_personal where verkaufsnr=?");
    } else if (column == QLatin1String("VERSANDART")) {
        sql = QStringLiteral("select name from t_versandart where nr=?");
    } else if (column == QLatin1String("WERK")) {
        sql = QStringLiteral("select name from t_auswahl where (wert=?) and (id=3)");
    }
    if (sql.isEmpty())
        return;
    const QVariant text = v.isNull() ? QVariant() : Single(sql, {v});
    m_orders->setValue(textColumn, text.isValid() ? text : QVariant());
    if (!text.isValid() && column != QLatin1String("WERK") && column != QLatin1String("VERSANDART")) {
        const RulesOff off(fieldRulesOn); // an unknown number is cleared with its text
        m_orders->setValue(column, QVariant());
    }
    if (column == QLatin1String("WERK")) {
        if (m_lagerFollowsWerk)
            m_orders->setValue(QStringLiteral("LAGER"), v);
        const QVariant kdnr = m_orders->value(QStringLiteral("KDNR"));
        if (!Empty(kdnr))
            m_orders->setValue(QStringLiteral("VERMERKE"), CustomerNotesText(kdnr.toInt(), v.toInt()));
    }
}

// Returns the customer's notes, and for plants 1 and 2 appends after a blank line the text of the
// customer's country flagged for that plant. Other plants get only the notes; an unknown customer
// gives an empty string.
QString TAuftragData::CustomerNotesText(int kdnr, int werk)
{
    kv::fb::Statement k(Tx(), QStringLiteral("select first 1 lkz, vermerke from t_kunden where nr=?"));
    Run(k, {kdnr});
    if (!k.hasRow())
        return {};
    QString notes = k.asString("VERMERKE");
    if (werk == 1 || werk == 2) {
        const QVariant text = Single(QStringLiteral("select first 1 pec_text from t_laendercode where lkz_intern=?")
                                         + (werk == 1 ? QStringLiteral(" and pec_wrk1=1") : QStringLiteral(" and pec_wrk2=1")),
                                     {k.asString("LKZ")});
        if (!Empty(text))
            notes += QStringLiteral("\n\n") + text.toString();
    }
    return notes;
}

// An announcement date wins with its week number (Qt's ISO week). Otherwise FERTIGWOCHE is taken
// when FERTIGWOCHE1 is positive and FERTIGWOCHE is above 3 and smaller, e.g. 10 and 12 give 10,
// while 2 and 12 give 12; all other cases keep FERTIGWOCHE1, including 0.
int TAuftragData::ProductionWeek(int fertigwoche, int fertigwoche1, const std::optional<QDate>& avistermin)
{
    if (avistermin && avistermin->isValid())
        return avistermin->weekNumber();
    if (fertigwoche1 > 0 && fertigwoche > 3 && fertigwoche < fertigwoche1)
        return fertigwoche;
    return fertigwoche1;
}

// Empty without a current order or customer; SaveCheck lists the remark as a problem unless
// kreditBestaetigt is set.
QString TAuftragData::CreditInsuranceRemark() const
{
    if (!m_orders->isActive() || m_orders->currentRow() < 0)
        return {};
    const QVariant kdnr = m_orders->value(QStringLiteral("KDNR"));
    if (Empty(kdnr))
        return {};
    return Single(QStringLiteral("select kreditversicherung from t_kunden where nr=?"), {kdnr}).toString().trimmed();
}

// The first supplier number that is not empty, else null.
QVariant TAuftragData::SupplierNumber(const QVariant& lieferantennr1, const QVariant& lieferantennr2)
{
    if (!Empty(lieferantennr1))
        return lieferantennr1;
    return Empty(lieferantennr2) ? QVariant() : lieferantennr2;
}

// Built from customer, ship-to number, plant, date and time of the current order. Outside editing
// the date is computed on every call. While editing, the last key and result are kept in
// m_lastAvis and reused until any of the five inputs changes.
std::optional<QDate> TAuftragData::AnnouncementDate() const
{
    const TOBK_Query& a = *m_orders;
    const QVariant termin = a.value(QStringLiteral("TERMIN"));
    AvisKey key{a.value(QStringLiteral("KDNR")).toInt(), a.value(QStringLiteral("V_NR")).toInt(),
                a.value(QStringLiteral("WERK")).toInt(), termin.isNull() ? QDate() : termin.toDate(),
                a.value(QStringLiteral("ZEIT")).toString()};
    // Only entries of t_versandadressen have a lead time; 0 and -1 are the customer's and a
    // typed address.
    if (key.kdnr <= 0 || key.vnr <= 0 || !key.termin.isValid())
        return std::nullopt;
    if (!a.isEditing())
        return kv::DispatchDate(Tx(), key.kdnr, key.vnr, key.werk, key.termin, key.zeit);
    if (m_lastAvis && m_lastAvis->first == key)
        return m_lastAvis->second;
    const std::optional<QDate> date = kv::DispatchDate(Tx(), key.kdnr, key.vnr, key.werk, key.termin, key.zeit);
    m_lastAvis.emplace(key, date);
    return date;
}

// AnnouncementDate reads the order list's current row, not `d`.
void TAuftragData::CalcOrder(Dataset& d)
{
    d.setValue(QStringLiteral("LIEFERANTENNR"),
               SupplierNumber(d.value(QStringLiteral("LIEFERANTENNR1")), d.value(QStringLiteral("LIEFERANTENNR2"))));
    const std::optional<QDate> avis = AnnouncementDate();
    d.setValue(QStringLiteral("AVISTERMIN"), avis ? QVariant(*avis) : QVariant());
}

// ------------------------------------------------------------------ new order and save check

void TAuftragData::NewOrder()
{
    if (EditPending())
        return;
    m_orders->insert();
    const QVariant verkauf = Single(QStringLiteral("select first 1 verkaufsnr from t_personal where upper(login_name)=upper(?)"),
                                    {m_user.userName});
    if (!Empty(verkauf))
        m_orders->setValue(QStringLiteral("VERKAUF"), verkauf);
}

// Collects the problems that block saving and corrects some columns on the way: a bad ZEIT is
// cleared, an empty FERTIGWOCHE1 takes FERTIGWOCHE, the VAT columns are replaced when the key
// found differs, and FERTIGWOCHE1 is recalculated last. An empty result means the order may be
// saved.
QStringList TAuftragData::SaveCheck()
{
    TOBK_Query& a = *m_orders;
    ProblemList problems;
    const QVariant kdnr = a.value(QStringLiteral("KDNR"));
    // A null customer number converts to 0 and so reports the "=0" problem.
    if (kdnr.toLongLong() == 0)
        problems.Add(QStringLiteral("Kdnr. ungültig (=0)"));
    else if (kdnr.toLongLong() >= 900000)
        problems.Add(QStringLiteral("Kdnr. ungültig (>=900000)"));
    if (Empty(a.value(QStringLiteral("FERTIGWOCHE"))) && Empty(a.value(QStringLiteral("TERMIN"))))
        problems.Add(QStringLiteral("Kein Termin oder KW angegeben"));
    const QString zeit = a.value(QStringLiteral("ZEIT")).toString();
    if (!zeit.isEmpty() && !IsTimeOfDay(zeit)) {
        problems.Add(S("unzulässiges Zeitformat ( hh:mm )"));
        a.setValue(QStringLiteral("ZEIT"), QVariant());
    }
    if (a.value(QStringLiteral("V_NR")).isNull())
        problems.Add(QStringLiteral("Versandadresse fehlt"));
    if (!kreditBestaetigt && !CreditInsuranceRemark().isEmpty())
        problems.Add(S("Bestätigung Kreditversicherung"));
    if (Empty(a.value(QStringLiteral("FERTIGWOCHE1"))) && !Empty(a.value(QStringLiteral("FERTIGWOCHE"))))
        a.setValue(QStringLiteral("FERTIGWOCHE1"), a.value(QStringLiteral("FERTIGWOCHE")));

    // VAT key of the ship-to country at the order date.
    QString lkz = a.value(QStringLiteral("V_LKZ")).toString();
    const QVariant versandart = a.value(QStringLiteral("VERSANDART"));
    // When the delivery country differs from the customer's and a shipping method is set, a
    // country given by that method takes precedence.
    if (lkz != a.value(QStringLiteral("LKZ")).toString() && !Empty(versandart)) {
        const QString viaShipping = Single(QStringLiteral("select lkz from t_versandart where nr=?"), {versandart}).toString();
        if (!viaShipping.isEmpty())
            lkz = viaShipping;
    }
    if (lkz.isEmpty()) {
        problems.Add(QStringLiteral("Die Versandadresse hat kein Lkz: Das Steuerkennzeichen ist somit nicht ermittelbar"));
    } else {
        const QDateTime orderDate = a.value(QStringLiteral("AUFTRAGSDATUM")).isNull()
                                        ? QDateTime(today, QTime(0, 0))
                                        : a.value(QStringLiteral("AUFTRAGSDATUM")).toDateTime();
        // Finds the tax key of the country that is valid on the order date, or today when the
        // order has no date.
        kv::fb::Statement st(Tx(), QStringLiteral("select st.* from t_laendercode lc left outer join t_steuer st on"
                                                  " st.nr=lc.steuerkz where lkz_intern=? and ? between st.gueltig_von"
                                                  " and st.gueltig_bis"));
        Run(st, {lkz, orderDate});
        if (!st.hasRow()) {
            problems.Add(S("Steuerschlüssel für Lkz \"%1\" und Datum \"%2\" nicht ermittelbar")
                             .arg(lkz, FormatDateTime(QStringLiteral("dd.mm.yyyy"), orderDate)));
        } else if (st.asInt64("NR") != a.value(QStringLiteral("MWST_NR")).toLongLong()
                   || a.value(QStringLiteral("MWST_NR")).isNull()) {
            a.setValue(QStringLiteral("MWST_NR"), st.value(QStringLiteral("NR")));
            a.setValue(QStringLiteral("MWST_NAME"), st.value(QStringLiteral("NAME")));
            a.setValue(QStringLiteral("MWST_WERT"), st.value(QStringLiteral("WERT")));
        }
    }
    const int fw1 = ProductionWeek(a.value(QStringLiteral("FERTIGWOCHE")).toInt(),
                                   a.value(QStringLiteral("FERTIGWOCHE1")).toInt(), AnnouncementDate());
    if (fw1 != a.value(QStringLiteral("FERTIGWOCHE1")).toInt())
        a.setValue(QStringLiteral("FERTIGWOCHE1"), fw1);
    return problems.Lines();
}

// Copies skip the check. SaveCheck runs with field rules off so its corrections trigger no
// handlers; any problem shows all lines at once, each without its first four characters, and
// aborts the post. Corrections SaveCheck made stay in the row.
void TAuftragData::OrderBeforePost()
{
    if (m_copying)
        return;
    QStringList lines;
    {
        const RulesOff off(fieldRulesOn);
        lines = SaveCheck();
    }
    if (lines.isEmpty())
        return;
    ProblemList shown;
    for (const QString& l : lines)
        shown.Add(l.mid(4));
    AlertForm()->Error(shown.Text());
    throw DatasetAbort();
}

// Delegates to the delivery notes data.
int TAuftragData::NewDeliveryNote()
{
    return m_deliveries->NewNote();
}

// After saving, delivery note values are updated for the order. A closed order in the current list
// triggers a note and a refresh, after which the :abschluss filter no longer shows it.
void TAuftragData::OrderAfterPost()
{
    if (m_copying)
        return;
    m_notes->UpdateNoteValues(m_orders->value(QStringLiteral("NR")).toInt());
    if (!m_archive && m_orders->value(QStringLiteral("ABSCHLUSS")).toInt() == 1) {
        AlertForm()->Info(S("Der Auftrag wird aus der Liste der aktuellen Aufträge entfernt!"));
        ReopenOrders();
    }
}

// ------------------------------------------------------------------ positions

int TAuftragData::TakePosnr(kv::fb::Transaction& lock, int orderNr)
{
    // The order row stays locked until `lock` ends, so two workstations never take one number.
    kv::fb::Statement hold(lock, QStringLiteral("update t_auftrag set nr=nr where nr=?"));
    Run(hold, {orderNr});
    kv::fb::Statement max(lock, QStringLiteral("select max(posnr) from t_auftrags_pos where auftragsnr=?"));
    Run(max, {orderNr});
    return int(max.asInt64(0)) + 1;
}

// Sets the position list's dataset events and, each time it opens, the field rules on its columns.
void TAuftragData::WirePositions()
{
    TOBK_Query& p = *m_positions;
    // Refuses a new position while the order or a delivery note is being edited.
    p.beforeInsert = [this](Dataset&) {
        RefuseWhileEditing(*m_orders);
        RefuseWhileEditingNotes();
        if (!CanModifyPosition(Change::Insert, CurrentState()))
            Refuse(QStringLiteral("Die Position kann nicht angelegt werden!"));
    };
    // Non-admin users must confirm editing a closed position and, separately, one that already has
    // deliveries.
    p.beforeEdit = [this](Dataset&) {
        RefuseWhileEditing(*m_orders);
        const ModifyState s = CurrentState();
        if (!CanModifyPosition(Change::Edit, s))
            Refuse(S("Dieser Auftrag ist bereits abgeschlossen und kann nicht bearbeitet werden!"));
        if (s.adminMode)
            return;
        if (s.positionClosed && !AlertForm()->WarnConfirm(QStringLiteral("Diese Position wurde bereits abgeschlossen. Trotzdem bearbeiten?")))
            throw DatasetAbort();
        if (s.delivered > 0
            && !AlertForm()->WarnConfirm(S("Für diese Position wurden bereits Lieferscheine erstellt. Trotzdem bearbeiten?")))
            throw DatasetAbort();
    };
    p.setDeleteConfirmation(QString());
    // Asks the standard delete question only after the permission check; the wage-slip check only
    // warns.
    p.beforeDelete = [this](Dataset& d) {
        if (!CanModifyPosition(Change::Delete, CurrentState()))
            Refuse(S("Die Position kann nicht gelöscht werden!"));
        if (Single(QStringLiteral("select first 1 l.nr from t_lohn l where l.lohnschein=?"), {d.value(QStringLiteral("NR"))}).isValid())
            AlertForm()->Warning(S("Zu der Auftragsposition existiert ein Lohnschein mit Rückmeldedaten!"));
        if (!AlertForm()->Confirm(TOBK_Query::deleteConfirmationText()))
            throw DatasetAbort();
    };
    // Discount comes from the customer discount on the order; PR_FAKTOR starts at 1 because
    // GESAMTPREIS in PositionsSql divides by it.
    p.onNewRecord = [this](Dataset& d) {
        const RulesOff off(fieldRulesOn);
        d.setValue(QStringLiteral("RABATT"), m_orders->value(QStringLiteral("KUNDEN_RABATT")));
        for (const char* flag : {"LAGER", "ABSCHLUSS", "LOHNSCHEIN", "LS_DRUCK", "LS_GEDRUCKT", "EDI", "GEPLANT"})
            d.setValue(QLatin1String(flag), 0);
        d.setValue(QStringLiteral("PR_FAKTOR"), 1);
    };
    p.beforePost = [this](Dataset&) { PositionBeforePost(); };
    p.afterPost = [this](Dataset&) { PositionAfterPost(); };
    // Drops the number-lock transaction that PositionBeforePost opened.
    p.afterCancel = [this](Dataset&) { m_posnrLock.reset(); };
    // Fills PREISINFO1 to 3 from PriceInfo; when it returns fewer than three strings the rest get
    // empty strings from QList::value.
    p.onCalcFields = [this](Dataset& d) {
        if (m_user.adminMode)
            return;
        const QStringList info = PriceInfo();
        for (int i = 0; i < 3; ++i)
            d.setValue(QStringLiteral("PREISINFO%1").arg(i + 1), info.value(i));
    };
    p.afterOpen = [this](Dataset& d) {
        if (Field* f = d.findField(QStringLiteral("SONPR_NR")))
            f->onChange = [this](Field&) { if (fieldRulesOn) { ArticleChanged(); PriceLine(); } };
        if (Field* f = d.findField(QStringLiteral("BESTELLMENGE")))
            f->onChange = [this](Field&) { if (fieldRulesOn) PriceLine(); };
        // Changing the planned switch must be confirmed or is refused.
        if (Field* f = d.findField(QStringLiteral("GEPLANT")))
            f->onValidate = [this](Field&, const QVariant&) {
                if (fieldRulesOn
                    && !AlertForm()->Confirm(S("Achtung Sie ändern den 'Geplant'-Schalter der Auftragsposition:~~Dieser "
                                               "Schalter wird von der Produktion gesetzt und steuert, ob die Position im "
                                               "Planungsprogramm zur Einplanung angezeigt wird oder nicht.~Soll diese "
                                               "Änderung wirklich durchgeführt werden ?")))
                    throw DatasetAbort();
            };
        // Both columns look up t_auswahl entries with id 2: MENGENNR sets MENGENTEXT, PR_EINH sets
        // PR_EINH_TEXT and PR_FAKTOR.
        for (const char* name : {"MENGENNR", "PR_EINH"})
            if (Field* f = d.findField(QLatin1String(name))) {
                const bool unit = QLatin1String(name) == QLatin1String("PR_EINH");
                f->onChange = [this, unit](Field& field) {
                    if (!fieldRulesOn)
                        return;
                    kv::fb::Statement st(Tx(), QStringLiteral("select nr,name,wert1 from t_auswahl where (id=2) and (wert=?)"));
                    Run(st, {field.value()});
                    if (!unit) {
                        m_positions->setValue(QStringLiteral("MENGENTEXT"), st.hasRow() ? st.value(QStringLiteral("NAME")) : QVariant());
                        return;
                    }
                    m_positions->setValue(QStringLiteral("PR_EINH_TEXT"),
                                          st.hasRow() ? QVariant(QStringLiteral("pro ") + st.asString("NAME")) : QVariant());
                    const double factor = st.hasRow() ? st.asDouble("WERT1") : 0;
                    // A missing entry or a WERT1 of 0 gives factor 1; e.g. WERT1 100 makes
                    // GESAMTPREIS quantity × price / 100.
                    m_positions->setValue(QStringLiteral("PR_FAKTOR"), factor == 0 ? 1.0 : factor);
                };
            }
    };
}

// Only new positions outside copying take a number. A separate transaction that waits up to 10
// seconds for a lock holds the order row through TakePosnr; any lock left from before is dropped
// first. POSNR is overwritten when it is empty or the line has no UPOS, so a sub-position with a
// given POSNR keeps it. A database error drops the lock and is passed to the connection.
void TAuftragData::PositionBeforePost()
{
    if (m_positions->state() != DatasetState::Insert || m_copying)
        return;
    m_posnrLock.reset();
    kv::fb::TransactionOptions o;
    o.wait = true;
    o.lockTimeoutSeconds = 10;
    m_posnrLock = std::make_unique<kv::fb::Transaction>(m_connection.database(), o);
    try {
        const int posnr = TakePosnr(*m_posnrLock, m_orders->value(QStringLiteral("NR")).toInt());
        if (m_positions->value(QStringLiteral("POSNR")).isNull() || m_positions->value(QStringLiteral("UPOS")).toString().isEmpty())
            m_positions->setValue(QStringLiteral("POSNR"), posnr);
    } catch (const kv::fb::FbError& e) {
        m_posnrLock.reset();
        m_connection.raise(e);
    }
}

// Commits and drops the lock transaction first, also while copying; the prompts and messages after
// it run only outside copying.
void TAuftragData::PositionAfterPost()
{
    if (m_posnrLock) {
        m_posnrLock->commit(); // the position is committed: the order row may go
        m_posnrLock.reset();
    }
    if (m_copying)
        return;
    const QString upos = m_positions->value(QStringLiteral("UPOS")).toString();
    // A type-5 order not yet confirmed offers to print the confirmation; the update runs in the
    // window's transaction.
    if (m_orders->value(QStringLiteral("AUFTRAGSART")).toInt() == 5 && m_orders->value(QStringLiteral("BESTAETIGUNG")).toInt() == 0
        && AlertForm()->Confirm(S("Auftragsbestätigung für diesen Null-Auftrag drucken?"))) {
        kv::fb::Statement st(Tx(), QStringLiteral("update t_auftrag set bestaetigung=0 where nr=?"));
        Run(st, {m_orders->value(QStringLiteral("NR"))});
    }
    // Characters 2 to 4 of UPOS are "S01" for both set markers ArticleChanged writes, so a set
    // header offers to rebuild its set lines.
    if (upos.mid(1, 3) == QLatin1String("S01") && AlertForm()->Confirm(QStringLiteral("Artikelset-Positionen aktualisieren?")))
        RebuildSet();
    if (m_positions->value(QStringLiteral("ANZAHL_LIEFERUNGEN")).toInt() > 0)
        AlertForm()->Info(S("Es gibt zu dieser Auftragsposition bereits Liefer- oder Rechnungspositionen! Änderungen an "
                            "der Auftragsposition werden NICHT automatisch übernommen!"));
}

// Clears `hint`, then fills the position from the special price and its article: weight, wage-slip
// flags, article number and text, units, loading and packing, set marker, and collects hint texts.
// An empty or unknown special price changes nothing else.
void TAuftragData::ArticleChanged()
{
    TOBK_Query& p = *m_positions;
    const QVariant sonpr = p.value(QStringLiteral("SONPR_NR"));
    hint.clear();
    if (Empty(sonpr))
        return;
    kv::fb::Statement s(Tx(), QStringLiteral(
        "select s.*, ar.gesamt_gewicht as a_gesamt_gewicht, ar.zusatz_gewicht as a_zusatz_gewicht,"
        " ar.masseinheit1 as a_mass1, ar.masseinheit2 as a_mass2, s.werk as a_werk,"
        " (select count(*) from t_artikelset x where x.sonpr_nr=s.nr) as anzahl_set"
        " from t_sonderpreise s left join t_artikel ar on ar.nr=s.artikelnr where s.nr=?"));
    Run(s, {sonpr});
    if (!s.hasRow())
        return;
    const double manual = s.asDouble("GES_GEWICHT");
    // A stored total weight is divided by 1000; otherwise it is derived from the article weights,
    // e.g. A_GESAMT_GEWICHT 500, BREITE 200 and LAENGE 300 with no additional layers give 500 × 2
    // × 3 / 1000 = 3.
    const double weight = manual != 0 ? manual / 1000
                                      : (s.asDouble("A_GESAMT_GEWICHT") * s.asDouble("BREITE") / 100 * s.asDouble("LAENGE") / 100
                                         + s.asDouble("A_ZUSATZ_GEWICHT") * s.asDouble("ZUSATZ_LAGEN") * s.asDouble("ZUSATZ_BREITE")
                                               / 100 * s.asDouble("LAENGE") / 100)
                                            / 1000;
    p.setValue(QStringLiteral("GES_GEWICHT"), weight);
    p.setValue(QStringLiteral("LS_DRUCK"), s.asInt64("LOHNSCHEIN"));
    // LS_GEDRUCKT follows the special price only when the order itself has a wage slip.
    if (m_orders->value(QStringLiteral("LOHNSCHEIN")).toInt() == 1)
        p.setValue(QStringLiteral("LS_GEDRUCKT"), s.asInt64("LOHNSCHEIN"));
    p.setValue(QStringLiteral("ARTIKELNR"), s.value(QStringLiteral("ARTIKELNR")));
    p.setValue(QStringLiteral("EDI"), m_orders->value(QStringLiteral("EDI")));
    p.setValue(QStringLiteral("ARTIKELTEXT"), s.value(QStringLiteral("ARTIKELTEXT")));
    p.setValue(QStringLiteral("EXT_PREISBEZUG"), s.value(QStringLiteral("EXT_PREISBEZUG")));
    p.setValue(QStringLiteral("VERMERK_INTERN_LANG"), s.value(QStringLiteral("VERMERK_INTERN_LANG")));
    p.setValue(QStringLiteral("MENGENNR"), s.value(QStringLiteral("A_MASS1")));
    // The special price's price unit, else the article's second unit.
    p.setValue(QStringLiteral("PR_EINH"), s.isNull(QStringLiteral("PR_EINH")) ? s.value(QStringLiteral("A_MASS2")) : s.value(QStringLiteral("PR_EINH")));
    p.setValue(QStringLiteral("LADEMITTEL"), s.value(QStringLiteral("LADEMITTEL")));
    p.setValue(QStringLiteral("PACKMITTEL"), s.value(QStringLiteral("PACKMITTEL")));
    // Counts of 0 leave the position's own values.
    if (s.asInt64("LADEMITTEL_ANZAHL") != 0)
        p.setValue(QStringLiteral("LADEMITTEL_ANZAHL"), s.value(QStringLiteral("LADEMITTEL_ANZAHL")));
    if (s.asInt64("PACKMITTEL_ANZAHL") != 0)
        p.setValue(QStringLiteral("PACKMITTEL_ANZAHL"), s.value(QStringLiteral("PACKMITTEL_ANZAHL")));
    // Special prices with set lines mark the position as set header, external or internal.
    if (s.asInt64("ANZAHL_SET") > 0)
        p.setValue(QStringLiteral("UPOS"), s.asInt64("SET_EXTERN") == 1 ? QStringLiteral("ES01P+") : QStringLiteral("IS01+P"));
    if (s.asInt64("LAGERAUFTRAG") == 1)
        hint += S("Lagerartikel -> kein Lohnschein!\r\n\r\n");
    const int werk = m_orders->value(QStringLiteral("WERK")).toInt();
    if (!s.isNull(QStringLiteral("A_WERK")) && s.asInt64("A_WERK") != werk)
        hint += S("ACHTUNG -> Artikel ist nicht für ") + m_orders->value(QStringLiteral("WERK_TEXT")).toString()
              + S(" vorgesehen!");
    // Hints are separated by a blank line; a blanket order hint and the sales remark follow the
    // stock and plant hints.
    const QString blanket = blanketorders::TRahmenauftragData::BlanketOrderHint(Tx(), sonpr.toInt(), today);
    if (!blanket.isEmpty())
        hint += (hint.isEmpty() ? QString() : QStringLiteral("\r\n\r\n")) + blanket;
    if (!s.asString("VERMERK_VERKAUF").isEmpty())
        hint += (hint.isEmpty() ? QString() : QStringLiteral("\r\n\r\n")) + s.asString("VERMERK_VERKAUF");
}

// Collects the position and order values the line price calculation needs; a missing TERMIN gives
// an invalid QDate.
LineInput TAuftragData::LineOf() const
{
    const TOBK_Query& a = *m_orders;
    const TOBK_Query& p = *m_positions;
    LineInput in;
    in.sonprNr = p.value(QStringLiteral("SONPR_NR")).toInt();
    in.bestellmenge = p.value(QStringLiteral("BESTELLMENGE")).toDouble();
    in.preis = p.value(QStringLiteral("PREIS")).toDouble();
    in.rabatt = p.value(QStringLiteral("RABATT")).toDouble();
    const QVariant termin = a.value(QStringLiteral("TERMIN"));
    in.termin = termin.isNull() ? QDate() : termin.toDateTime().date();
    in.fertigwoche = a.value(QStringLiteral("FERTIGWOCHE")).toInt();
    in.kdnr = a.value(QStringLiteral("KDNR")).toInt();
    in.freihaus = a.value(QStringLiteral("FREIHAUS")).toInt() == 1;
    in.kundenRabatt = a.value(QStringLiteral("KUNDEN_RABATT")).toDouble();
    return in;
}

// Prices only main lines with empty UPOS and lines whose UPOS contains 'P'. An empty quantity
// becomes 0 first; LinePrice then calculates and chooses, and its price and discount are written
// to the position.
void TAuftragData::PriceLine()
{
    TOBK_Query& p = *m_positions;
    const QString upos = p.value(QStringLiteral("UPOS")).toString();
    if (!upos.isEmpty() && !upos.contains(QLatin1Char('P')))
        return;
    if (p.value(QStringLiteral("BESTELLMENGE")).isNull())
        p.setValue(QStringLiteral("BESTELLMENGE"), 0);
    const LineInput in = LineOf();
    const LinePriceChoice c = LinePrice::Apply(LinePrice::Calculate(Tx(), in, today), in);
    p.setValue(QStringLiteral("PREIS"), c.preis);
    p.setValue(QStringLiteral("RABATT"), c.rabatt);
}

// Returns tier validity range, the valid price only when it differs from the position's, and the
// tier quantity; empty without a special price or current order, or when no tier is found.
QStringList TAuftragData::PriceInfo() const
{
    const TOBK_Query& p = *m_positions;
    const QVariant sonpr = p.value(QStringLiteral("SONPR_NR"));
    if (Empty(sonpr) || !m_orders->isActive() || m_orders->currentRow() < 0)
        return {};
    // The order date, or the delivery date when that is later.
    QDateTime date = m_orders->value(QStringLiteral("AUFTRAGSDATUM")).toDateTime();
    const QDateTime termin = m_orders->value(QStringLiteral("TERMIN")).toDateTime();
    // E.g. order date 1 March and delivery date 15 March price at 15 March; an order without date
    // uses the delivery date, or today without either.
    if (!date.isValid() || (termin.isValid() && termin > date))
        date = termin.isValid() ? termin : QDateTime(today, QTime(0, 0));
    kv::fb::Statement st(Tx(), QStringLiteral("select preis, staffelmenge, gueltig_von, gueltig_bis from calc_staffelpreis(?,?,?,?)"));
    Run(st, {sonpr, m_orders->value(QStringLiteral("FREIHAUS")).toInt() == 1 ? 1 : 0,
             p.value(QStringLiteral("BESTELLMENGE")).toDouble(), date});
    if (!st.hasRow())
        return {};
    const bool differs = st.asDouble("PREIS") != p.value(QStringLiteral("PREIS")).toDouble();
    return {FormatDateTime(QStringLiteral("dd.mm.yy"), st.asDateTime("GUELTIG_VON")) + QStringLiteral(" - ")
                + FormatDateTime(QStringLiteral("dd.mm.yy"), st.asDateTime("GUELTIG_BIS")),
            differs ? S("Gültiger Preis: %1  ").arg(FormatFloat(QStringLiteral("#,##0.00##"), st.asDouble("PREIS"))) : QString(),
            QStringLiteral("Staffelmenge: ") + FloatToStr(st.asDouble("STAFFELMENGE"))};
}

// In a separate transaction, deletes the set lines under the header position and inserts one line
// per set line from ArticleSetWalker, each copied from its special price. Closed set lines get
// abschluss 1 and today's date. On error it rolls back, shows the message and returns false; only
// success refreshes the positions.
bool TAuftragData::RebuildSet()
{
    TOBK_Query& p = *m_positions;
    const int headerNr = p.value(QStringLiteral("NR")).toInt();
    const int orderNr = p.value(QStringLiteral("AUFTRAGSNR")).toInt();
    const int posnr = p.value(QStringLiteral("POSNR")).toInt();
    const QString upos = p.value(QStringLiteral("UPOS")).toString();
    const int edi = m_orders->value(QStringLiteral("EDI")).toInt();
    kv::fb::Transaction tx(m_connection.database());
    try {
        // Walk first: a cycle stops here, before anything is deleted.
        const QList<SetLine> lines = ArticleSetWalker::OrderLines(tx, p.value(QStringLiteral("SONPR_NR")).toInt(),
                                                                  p.value(QStringLiteral("BESTELLMENGE")).toDouble(), upos);
        // Removes rows of the same order and position number with a UPOS above "0", keeping the
        // header itself by its NR.
        kv::fb::Statement del(tx, QStringLiteral("delete from t_auftrags_pos where auftragsnr=? and posnr=? and upos>? and nr<>?"));
        Run(del, {orderNr, posnr, QStringLiteral("0"), headerNr});
        // Selecting from t_sonderpreise means a set line whose special price row does not exist
        // inserts nothing.
        kv::fb::Statement ins(tx, QStringLiteral(
            "insert into t_auftrags_pos (nr, auftragsnr, posnr, upos, sonpr_nr, bestellmenge, abschluss, abschluss_datum,"
            " artikelnr, artikeltext, ext_preisbezug, vermerk_intern_lang, pr_einh, lademittel, lademittel_anzahl,"
            " packmittel, packmittel_anzahl, ls_druck, edi, rabatt, lager, lohnschein, ls_gedruckt, geplant, pr_faktor)"
            " select gen_id(gen_auftrags_pos_nr, 1), ?, ?, ?, s.nr, ?, ?, ?, s.artikelnr, s.artikeltext, s.ext_preisbezug,"
            " s.vermerk_intern_lang, s.pr_einh, s.lademittel, s.lademittel_anzahl, s.packmittel, s.packmittel_anzahl,"
            " s.lohnschein, ?, 0, 0, 0, 0, 0, 1 from t_sonderpreise s where s.nr=?"));
        for (const SetLine& l : lines) {
            ins.clearParams();
            Run(ins, {orderNr, posnr, l.upos, l.bestellmenge, l.closed ? 1 : 0,
                      l.closed ? QVariant(QDateTime(today, QTime(0, 0))) : QVariant(), edi, l.sonprNr});
        }
        tx.commit();
    } catch (const kv::Error& e) {
        tx.rollback();
        AlertForm()->Error(e.message());
        return false;
    }
    m_positions->refresh();
    return true;
}

// ------------------------------------------------------------------ commands

QList<int> TAuftragData::CopyOrder(int copies)
{
    QList<int> made;
    if (!m_orders->isActive() || m_orders->currentRow() < 0 || copies < 1 || copies > 20)
        return made;
    if (!HasRight(kRight001) && !m_user.adminMode) {
        AlertForm()->Error(QStringLiteral("Sie haben keine Berechtigung, Aufträge zu kopieren!"));
        return made;
    }
    if (EditPending())
        return made;
    const int source = m_orders->value(QStringLiteral("NR")).toInt();
    // Left out so the copy gets new numbers and today's date and starts without confirmations,
    // production order, wage slip or closing.
    const QStringList headerSkip = QStringLiteral("NR,AUFTRAGSNR,AUFTRAGSDATUM,FERTIGWOCHE,TERMIN,BESTAETIGUNG_DATUM,"
                                                  "PRODAUFTRAG_DATUM,LOHNSCHEIN_DATUM,ABSCHLUSS_DATUM,BESTAETIGUNG,"
                                                  "PRODAUFTRAG,LOHNSCHEIN,ABSCHLUSS_FERTIG,ABSCHLUSS")
                                       .split(QLatin1Char(','));
    // Positions drop their keys, printing, closing and planning state.
    const QStringList positionSkip =
        QStringLiteral("NR,AUFTRAGSNR,LS_GEDRUCKT,ABSCHLUSS,ABSCHLUSS_DATUM,GEPLANT").split(QLatin1Char(','));
    // Column names come from the table itself; every value is bound.
    auto insertOf = [](const kv::fb::Row& row, const QString& table, const QStringList& fixed, const QStringList& skip,
                       QStringList* names) {
        names->clear();
        for (const kv::fb::Column& c : row.columns())
            if (!skip.contains(c.name.toUpper()))
                *names << c.name;
        QStringList marks;
        // One placeholder for each fixed and copied column, e.g. 3 fixed plus 40 copied columns
        // give 43.
        for (int i = 0; i < names->size() + fixed.size(); ++i)
            marks << QStringLiteral("?");
        return QStringLiteral("insert into %1 (%2) values (%3)")
            .arg(table, (fixed + *names).join(QStringLiteral(", ")), marks.join(QLatin1Char(',')));
    };
    for (int n = 0; n < copies; ++n) {
        kv::fb::Transaction tx(m_connection.database());
        try {
            kv::fb::Statement head(tx, QStringLiteral("select * from t_auftrag where nr=?"));
            Run(head, {source});
            // A source order that no longer exists ends the loop, returning the copies made so
            // far.
            if (!head.hasRow())
                break;
            QStringList names;
            kv::fb::Statement ins(tx, insertOf(head, QStringLiteral("t_auftrag"),
                                               {QStringLiteral("nr"), QStringLiteral("auftragsnr"), QStringLiteral("auftragsdatum")},
                                               headerSkip, &names));
            const int nr = int(kv::fb::genId(tx, QStringLiteral("GEN_AUFTRAG_NR")));
            QVariantList values{nr, kv::fb::genId(tx, QStringLiteral("GEN_AUFTRAG_KLAR_NR")), QDateTime(today, QTime(0, 0))};
            for (const QString& c : names)
                values << head.value(c);
            Run(ins, values);

            kv::fb::Cursor pos(tx, QStringLiteral("select * from t_auftrags_pos where auftragsnr=? order by posnr, upos"), {source});
            std::unique_ptr<kv::fb::Statement> posIns;
            QStringList posNames;
            while (pos.next()) {
                // Built from the first position's columns and reused for the rest of this copy.
                if (!posIns)
                    posIns = std::make_unique<kv::fb::Statement>(tx, insertOf(pos, QStringLiteral("t_auftrags_pos"), {QStringLiteral("nr"), QStringLiteral("auftragsnr")}, positionSkip, &posNames));
                QVariantList pv{kv::fb::genId(tx, QStringLiteral("GEN_AUFTRAGS_POS_NR")), nr};
                for (const QString& c : posNames)
                    pv << pos.value(c);
                posIns->clearParams();
                Run(*posIns, pv);
            }
            tx.commit();
            made << nr;
        } catch (const kv::fb::FbError& e) {
            tx.rollback();
            m_connection.raise(e);
        }
    }
    ReopenOrders();
    return made;
}

// Closes the current order in the window's transaction and commits it with commitRetaining, after
// checks for pending edits, state, permission and a confirmation. The refresh then drops it from
// the current list.
void TAuftragData::CloseOrder()
{
    if (!m_orders->isActive() || m_orders->currentRow() < 0 || EditPending())
        return;
    const ModifyState s = CurrentState();
    if (s.orderClosed && !s.adminMode) {
        AlertForm()->Info(S("Der Auftrag ist bereits abgeschlossen!"));
        return;
    }
    if (!CanModifyOrder(Change::Edit, s)) {
        AlertForm()->Info(S("Der Auftrag kann nicht bearbeitet werden!"));
        return;
    }
    if (!AlertForm()->Confirm(S("Auftrag jetzt abschließen?")))
        return;
    kv::fb::Statement st(Tx(), CloseSql());
    st.setParam(QStringLiteral("datum"), QDateTime(today, QTime(0, 0)));
    st.setParam(QStringLiteral("nr"), m_orders->value(QStringLiteral("NR")));
    st.execute();
    m_transaction.fb().commitRetaining();
    ReopenOrders();
}

// Needs the filtered-close right or admin mode and asks twice, the second time with the count.
// Collects every NR the filtered list would show, then closes them in chunks of kInListChunk in
// one transaction, e.g. 250 numbers with a chunk of 100 run 100, 100 and 50. Returns how many
// orders were actually closed.
int TAuftragData::CloseFiltered()
{
    if (!HasRight(kRight100) && !m_user.adminMode) {
        AlertForm()->Error(S("Sie haben keine Berechtigung, gefilterte Aufträge abzuschließen!"));
        return 0;
    }
    if (EditPending() || !AlertForm()->Confirm(S("Alle gefilterten Aufträge jetzt abschließen?")))
        return 0;
    // The numbers of the whole filtered list, not only the rows the grid fetched so far.
    QList<int> numbers;
    {
        // Only the numbers: the list's computed columns are not evaluated for every order.
        kv::fb::Statement st(Tx(), QStringLiteral("select nr from (") + m_orders->effectiveSql(false) + u')');
        // Parameters are matched by upper-cased name, so the count query binds the same values as
        // the list.
        const QVariantMap params = m_orders->effectiveParams();
        for (const QString& name : st.paramNames())
            st.setParam(name, params.value(name.toUpper()));
        kv::fb::Cursor c(st);
        while (c.next())
            numbers << int(c.asInt64("NR"));
    }
    if (numbers.isEmpty()
        || !AlertForm()->Confirm(S("Wirklich alle %1 gefilterten Aufträge jetzt abschließen?").arg(numbers.size())))
        return 0;
    kv::fb::Transaction tx(m_connection.database());
    int closed = 0;
    try {
        const QDateTime now(today, QTime(0, 0));
        for (int from = 0; from < numbers.size(); from += kInListChunk) {
            const QList<int> chunk = numbers.mid(from, kInListChunk);
            kv::fb::Statement st(tx, FilteredCloseSql(int(chunk.size())));
            st.setParam(0, now);
            for (int i = 0; i < chunk.size(); ++i)
                st.setParam(i + 1, chunk[i]);
            st.execute();
            // Already closed orders are excluded by FilteredCloseSql and so not counted.
            closed += int(st.rowsAffected());
        }
        tx.commit();
    } catch (const kv::fb::FbError& e) {
        tx.rollback();
        m_connection.raise(e);
    }
    ReopenOrders();
    return closed;
}

// Finds the latest delivery note with that invoice number; its auftragsnr is the order's NR, which
// ShowOrder then looks up, switching to the archive if needed.
bool TAuftragData::SearchInvoice(const QString& text)
{
    bool ok = false;
    const qint64 number = text.trimmed().toLongLong(&ok);
    QVariant order;
    if (ok)
        order = Single(QStringLiteral("select first 1 auftragsnr from t_lieferschein where rechnungsnr=? order by nr desc"), {number});
    if (!ok || Empty(order)) {
        AlertForm()->Info(QStringLiteral("Rechnungs-Nr. %1 nicht vorhanden!").arg(text));
        return false;
    }
    return ShowOrder(QStringLiteral("NR"), order);
}

// Only "nr" and "auftragsnr" pass the check before the column name is put into the SQL; the value
// must be 1 to 9 digits. A closed order outside archive mode opens the archive after confirmation.
bool TAuftragData::SearchOrder(const QString& column, const QString& text)
{
    const QString col = column.toLower();
    if (col != QLatin1String("nr") && col != QLatin1String("auftragsnr"))
        throw kv::Error(QStringLiteral("Suche nur nach nr oder auftragsnr."));
    static const QRegularExpression whole(QStringLiteral("^[0-9]{1,9}$"));
    const QString value = text.trimmed();
    if (!whole.match(value).hasMatch()) {
        AlertForm()->Info(S("Keine Suche wegen ungültiger Zeichen in der Auftragsnr. \"%1\"").arg(text));
        return false;
    }
    kv::fb::Statement st(Tx(), QStringLiteral("select nr, auftragsnr, abschluss from t_auftrag where ") + col
                                   + QStringLiteral("=?"));
    Run(st, {value.toLongLong()});
    if (!st.hasRow()) {
        AlertForm()->Info(S("Auftrag \"%1\" nicht vorhanden.").arg(value));
        return false;
    }
    const QVariant nr = st.value(QStringLiteral("NR"));
    if (st.asInt64("ABSCHLUSS") == 1 && !m_archive) {
        if (!AlertForm()->Confirm(S("Den abgeschlossenen Auftrag \"%1\" im Archiv öffnen?").arg(st.asInt64("AUFTRAGSNR"))))
            return false;
        SetArchive(true);
    }
    return m_orders->locate({QStringLiteral("NR")}, {nr});
}

// Looks up an order number; a closed order outside archive mode opens the archive after
// confirmation. When the row is still hidden by criteria or a list search, the user may drop both
// and the lookup is tried once more.
bool TAuftragData::QuickSearch(const QString& text)
{
    static const QRegularExpression whole(QStringLiteral("^[0-9]{1,9}$"));
    const QString value = text.trimmed();
    const QString notFound = QStringLiteral("Auftragsnr. nicht gefunden. Bitte überprüfen Sie die Eingabe.");
    QVariant nr, closed;
    if (whole.match(value).hasMatch()) {
        kv::fb::Statement st(Tx(), QStringLiteral("select nr, abschluss from t_auftrag where auftragsnr=?"));
        Run(st, {value.toLongLong()});
        if (st.hasRow()) {
            nr = st.value(QStringLiteral("NR"));
            closed = st.asInt64("ABSCHLUSS");
        }
    }
    if (nr.isNull()) {
        AlertForm()->Info(notFound);
        return false;
    }
    if (closed.toInt() == 1 && !m_archive) {
        if (!AlertForm()->Confirm(S("Auftrag ist bereits abgeschlossen. Archiv öffnen und Suche wiederholen?")))
            return false;
        SetArchive(true);
    }
    if (m_orders->locate({QStringLiteral("NR")}, {nr}))
        return true;
    // Hidden by the window's own filter or by criteria searched in the list: offer to drop both.
    const bool searched = !m_orders->searchWhere().isEmpty();
    if ((!m_criteria.isEmpty() || searched)
        && AlertForm()->Confirm(QStringLiteral("Diese Filterbedingungen zuvor entfernen?"))) {
        if (searched) {
            m_orders->clearCriteria();
            m_orders->applySearch();
        }
        // An empty list clears m_criteria, reapplies the filter and refreshes.
        FilterBy({});
        if (m_orders->locate({QStringLiteral("NR")}, {nr}))
            return true;
    }
    AlertForm()->Info(notFound);
    return false;
}

// Opens the queries when needed and tries the current list first, then once more in archive mode.
bool TAuftragData::ShowOrder(const QString& column, const QVariant& value)
{
    if (!m_orders->isActive())
        Open();
    if (m_orders->locate({column.toUpper()}, {value}))
        return true;
    if (m_archive)
        return false;
    SetArchive(true);
    return m_orders->locate({column.toUpper()}, {value});
}

// Stores the typed order or pickup number in ABSCHLUSSTAG, prefilled with the current value, under
// the same state and permission checks as CloseOrder. Cancelling returns false. The update is
// committed with commitRetaining and the list refreshed.
bool TAuftragData::EnterPickupNumber()
{
    if (!m_orders->isActive() || m_orders->currentRow() < 0 || EditPending())
        return false;
    const ModifyState s = CurrentState();
    if (s.orderClosed && !s.adminMode) {
        AlertForm()->Error(S("Dieser Auftrag ist bereits abgeschlossen und kann nicht bearbeitet werden!"));
        return false;
    }
    if (!CanModifyOrder(Change::Edit, s)) {
        AlertForm()->Error(S("Der Auftrag kann nicht bearbeitet werden!"));
        return false;
    }
    const auto text = kv::Prompts().Input(QStringLiteral("Eingabe"), QStringLiteral("Bitte geben Sie die Bestell- oder Pickupnr. ein:"),
                                          m_orders->value(QStringLiteral("ABSCHLUSSTAG")).toString(), nullptr);
    if (!text)
        return false;
    kv::fb::Statement st(Tx(), QStringLiteral("update t_auftrag set abschlusstag=? where nr=?"));
    Run(st, {*text, m_orders->value(QStringLiteral("NR"))});
    m_transaction.fb().commitRetaining();
    m_orders->refresh();
    return true;
}

// Puts the order into edit mode and re-runs the customer, wholesaler, representative and text
// rules directly, regardless of fieldRulesOn; the changes are not posted here.
bool TAuftragData::UpdateCustomerData()
{
    if (!m_orders->isActive() || m_orders->currentRow() < 0 || Empty(m_orders->value(QStringLiteral("KDNR"))))
        return false;
    if (!AlertForm()->Confirm(QStringLiteral("Wollen Sie die Auftrags-/Kundendaten mit den aktuellen Vorgaben überschreiben?")))
        return false;
    m_orders->edit();
    const QVariant kdnr = m_orders->value(QStringLiteral("KDNR"));
    CustomerChanged();
    WholesalerChanged();
    const QVariant vertreter2 = Single(QStringLiteral("select vertreter2 from t_kunden where nr=?"), {kdnr});
    if (!Empty(vertreter2))
        m_orders->setValue(QStringLiteral("VERTRETER2"), vertreter2);
    for (const char* c : {"VERTRETER1", "VERTRETER2", "KONDITION"})
        TextColumnChanged(QLatin1String(c));
    return true;
}

// Edits the first position with that special price; the edit and post run the same handlers as a
// user edit. Nothing happens when none is found.
void TAuftragData::SetOrderedQuantity(int sonprNr, double quantity)
{
    if (!m_positions->locate({QStringLiteral("SONPR_NR")}, {sonprNr}))
        return;
    m_positions->edit();
    m_positions->setValue(QStringLiteral("BESTELLMENGE"), quantity);
    m_positions->post();
}

} // namespace kv::sales::orders
