/*
 * Describes the three variants of the bulk replacement and builds the two column lists from the
 * window's queries or from the table's metadata. It checks the authorisation text and turns the
 * ticked columns into one parameterised UPDATE per table. TReplaceData::Execute builds both
 * updates, prepares them in a ReplaceRun and shows them, then asks for confirmation. It applies
 * them to each chosen main row and to that row's detail rows, and commits only if every statement
 * succeeded. Any earlier exit drops the run, whose destructor rolls back.
 */
#include "sales/replace/ReplaceData.h"

#include "base/Error.h"
#include "core/helpers/Alerts.h"
#include "data/rights/PasswordStore.h"
#include "platform/dataset/Connection.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/Field.h"
#include "platform/firebird/Connection.h"
#include "platform/firebird/Statement.h"
#include "platform/firebird/Transaction.h"

#include <QSet>

namespace kv::sales::replace {

namespace {

const VariantInfo kOrders{
    QStringLiteral("001.100."),
    QStringLiteral("Auftrags-Aktualisierung"),
    QStringLiteral("Auftrags-Daten"),
    QStringLiteral("Auftrags-Positionen"),
    QStringLiteral("T_AUFTRAG"),
    QStringLiteral("T_AUFTRAGS_POS"),
    QStringLiteral("NR"),
    QStringLiteral("select nr from t_auftrags_pos where auftragsnr=? order by posnr, upos"),
    QStringLiteral("Wollen Sie den Datenaktualisierung an den %1 Aufträgen wirklich vornehmen?"),
    QStringLiteral("Aktion durchgeführt für %1 Aufträge und %2 Auftrags-Positionen."),
};

// The customer window lists the shipping addresses valid today; their key is `id` (`nr`
// numbers the addresses per customer only).
const VariantInfo kCustomers{
    QStringLiteral("002.100."),
    QStringLiteral("Kunden-Aktualisierung"),
    QStringLiteral("Kunden-Daten"),
    QStringLiteral("Versandadressen"),
    QStringLiteral("T_KUNDEN"),
    QStringLiteral("T_VERSANDADRESSEN"),
    QStringLiteral("ID"),
    QStringLiteral("select id from t_versandadressen where kdnr=? and 'Today' between gueltig_von and gueltig_bis"
                   " order by nr"),
    QStringLiteral("Wollen Sie den Datenaktualisierung an den %1 Kunden wirklich vornehmen?"),
    QStringLiteral("Aktion durchgeführt für %1 Kunden und %2 Versandadressen."),
};

const VariantInfo kArticles{
    QStringLiteral("003.100."),
    QStringLiteral("Preis-Aktualisierung"),
    QStringLiteral("Artikel"),
    QStringLiteral("Staffelpreis"),
    QStringLiteral("T_SONDERPREISE"),
    QStringLiteral("T_SONDER_PREISE"),
    QStringLiteral("NR"),
    QStringLiteral("select nr from t_sonder_preise where id=? order by nr"),
    QStringLiteral("Wollen Sie den Datenaktualisierung an den %1 Artikeln wirklich vornehmen?"),
    QStringLiteral("Aktion durchgeführt für %1 Artikel und %2 Staffelpreise."),
};

// The columns in the table's own order (the map is keyed by name).
QList<ColumnInfo> inTableOrder(kv::fb::Transaction& tx, const QString& table, const TableColumns& columns)
{
    QList<ColumnInfo> ordered;
    // `trim` removes the padding of the system table's fixed-width names so they match the map's
    // keys.
    kv::fb::Cursor c(tx,
                     QStringLiteral("select trim(rdb$field_name) as name from rdb$relation_fields"
                                    " where rdb$relation_name=? order by rdb$field_position"),
                     {table});
    while (c.next())
        ordered << columns.value(c.asString(QStringLiteral("NAME")));
    return ordered;
}

// A list: the query's columns of the table with their labels; without a query every column.
QList<ReplaceItem> itemsOf(kv::fb::Transaction& tx, kv::Dataset* query, const TableColumns& columns,
                           const QString& table)
{
    QList<ReplaceItem> items;
    // Without a query, every non-computed column is listed in table order, with its name as label
    // and column.
    if (!query) {
        for (const ColumnInfo& c : inTableOrder(tx, table, columns))
            if (!c.computed)
                items.append({c.name, c.name, c.name, false});
        return items;
    }
    // Preparing makes the field metadata available without opening the query.
    if (!query->isPrepared())
        query->prepare();
    QSet<QString> seen;
    for (int i = 0; i < query->fieldCount(); ++i) {
        const kv::Field& f = query->field(i);
        // Calculated fields and fields from other tables, such as joined lookups, cannot be
        // replaced in this table and are skipped.
        if (f.isCalculated() || f.relation().compare(table, Qt::CaseInsensitive) != 0)
            continue;
        const QString column = f.originName().toUpper();
        const auto it = columns.constFind(column);
        // A column the query selects more than once is listed once, and computed columns are left
        // out.
        if (it == columns.constEnd() || it->computed || seen.contains(column))
            continue;
        seen.insert(column);
        // The field's display label is shown where it has one, otherwise the column name.
        items.append({column, f.displayLabel.isEmpty() ? column : f.displayLabel, column, false});
    }
    return items;
}

} // namespace

const VariantInfo& InfoOf(Variant variant)
{
    // Articles, and any value not named here, fall through to kArticles.
    switch (variant) {
    case Variant::Orders:
        return kOrders;
    case Variant::Customers:
        return kCustomers;
    case Variant::Articles:
        break;
    }
    return kArticles;
}

std::optional<Variant> VariantOfRight(const QString& right)
{
    // Compares the right string with each variant in turn. A string that none carries gives
    // nullopt.
    for (Variant v : {Variant::Orders, Variant::Customers, Variant::Articles})
        if (InfoOf(v).right == right)
            return v;
    return std::nullopt;
}

// ---- ReplaceRun

ReplaceRun::ReplaceRun(kv::fb::Connection& db, const VariantInfo& info, const ListUpdate& main,
                       const ListUpdate& detail)
{
    kv::fb::TransactionOptions options;
    // The transaction is not read-only, and it stays open until Commit or the destructor.
    options.wait = false; // a row another user holds fails the run at once instead of hanging it
    m_tx = std::make_unique<kv::fb::Transaction>(db, options);
    if (!main.isEmpty()) {
        m_main = std::make_unique<kv::fb::Statement>(*m_tx, main.sql);
        for (int i = 0; i < main.params.size(); ++i)
            m_main->setParam(i, main.params[i]);
        // The row key is bound after the SET parameters, because BuildUpdate puts `where key=?`
        // last. With two ticked columns taking one parameter each, the key goes to index 2.
        m_mainKeyIndex = int(main.params.size());
    }
    if (!detail.isEmpty()) {
        m_detail = std::make_unique<kv::fb::Statement>(*m_tx, detail.sql);
        for (int i = 0; i < detail.params.size(); ++i)
            m_detail->setParam(i, detail.params[i]);
        m_detailKeyIndex = int(detail.params.size());
        // The detail rows query is prepared only when there is a detail update to run.
        m_detailRows = std::make_unique<kv::fb::Statement>(*m_tx, info.detailRowsSql);
    }
}

ReplaceRun::~ReplaceRun()
{
    // The statements are released before the transaction they run in is rolled back.
    m_main.reset();
    m_detail.reset();
    m_detailRows.reset();
    // A run that was never committed is rolled back here, so leaving Execute early changes no
    // data.
    if (m_tx && m_tx->isActive())
        m_tx->rollback();
}

ReplaceCounts ReplaceRun::Apply(const QList<int>& mainRows)
{
    ReplaceCounts counts;
    try {
        QList<int> details;
        for (int nr : mainRows) {
            // Without a main update the main rows are still walked and counted, so their details
            // can be updated.
            if (m_main) {
                m_main->setParam(m_mainKeyIndex, nr);
                m_main->execute();
            }
            ++counts.mainRows;
            if (!m_detail)
                continue;
            details.clear();
            m_detailRows->setParam(0, nr);
            {
                kv::fb::Cursor c(*m_detailRows);
                while (c.next())
                    details << int(c.asInt64(0));
            }
            for (int key : details) {
                m_detail->setParam(m_detailKeyIndex, key);
                m_detail->execute();
                // Counts are per row updated. Three main rows with two detail rows each give 3 and
                // 6.
                ++counts.detailRows;
            }
        }
    } catch (...) {
        // Any exception rolls back all rows already updated and is passed on, so no counts are
        // returned.
        if (m_tx->isActive())
            m_tx->rollback();
        throw;
    }
    return counts;
}

void ReplaceRun::Commit()
{
    m_tx->commit();
}

// ---- TReplaceData

TReplaceData::TReplaceData(kv::fb::Connection& db, Variant variant, kv::Dataset* mainQuery, kv::Dataset* detailQuery,
                           QObject* parent)
    : QObject(parent), m_db(db), m_variant(variant)
{
    const VariantInfo& info = Info();
    kv::fb::TransactionOptions options;
    // A read-only transaction is enough for the column metadata and query preparation, and it is
    // committed at the end.
    options.readOnly = true;
    kv::fb::Transaction tx(db, options);
    m_mainColumns = ReadTableColumns(tx, info.mainTable);
    m_detailColumns = ReadTableColumns(tx, info.detailTable);
    m_main = itemsOf(tx, mainQuery, m_mainColumns, info.mainTable);
    m_detail = itemsOf(tx, detailQuery, m_detailColumns, info.detailTable);
    tx.commit();
}

TReplaceData::~TReplaceData() = default;

QString TReplaceData::ItemText(List list, int index) const
{
    const ReplaceItem& item = Items(list).at(index);
    return item.column + QStringLiteral(" = ") + item.value;
}

void TReplaceData::SetValue(List list, int index, const QString& value)
{
    // The raw text is stored, and it is only parsed when BuildUpdate runs.
    items(list)[index].value = value;
}

void TReplaceData::SetTicked(List list, int index, bool ticked)
{
    items(list)[index].ticked = ticked;
}

int TReplaceData::IndexOf(List list, const QString& column) const
{
    const QList<ReplaceItem>& all = Items(list);
    // Case-insensitive match on the column name; -1 when absent.
    for (int i = 0; i < all.size(); ++i)
        if (all[i].column.compare(column, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

bool TReplaceData::SetLegitimation(const QString& typed)
{
    bool ok = false;
    // Empty text is rejected without a database query.
    if (!typed.isEmpty()) {
        kv::fb::TransactionOptions options;
        options.readOnly = true;
        kv::fb::Transaction tx(m_db, options);
        ok = rights::CheckReplacePricesText(tx, typed);
        tx.commit();
    }
    // The signal fires only on a change, so repeated wrong or right texts emit nothing.
    if (ok != m_okEnabled) {
        m_okEnabled = ok;
        emit okEnabledChanged(ok);
    }
    return ok;
}

ListUpdate TReplaceData::BuildUpdate(List list) const
{
    const VariantInfo& info = Info();
    const TableColumns& cols = columns(list);
    ListUpdate update;
    QStringList sqlPairs, shownPairs;
    for (const ReplaceItem& item : Items(list)) {
        if (!item.ticked)
            continue;
        // An unknown column falls back to a ColumnInfo carrying only its name. A parse error
        // leaves BuildUpdate, and Execute catches it as kv::Error.
        const SqlValue v = ParseValue(item.column, item.value, cols, cols.value(item.column, ColumnInfo{item.column}));
        sqlPairs << item.column + QStringLiteral(" = ") + v.sql;
        shownPairs << item.column + QStringLiteral(" = ") + v.shown;
        // Parameters are appended in SET order, which is why ReplaceRun binds the row key after
        // all of them.
        update.params << v.params;
    }
    // No ticked column returns the empty update, and Execute then skips that table.
    if (sqlPairs.isEmpty())
        return update;
    const QString table = (list == List::Main ? info.mainTable : info.detailTable).toLower();
    const QString key = (list == List::Main ? QStringLiteral("nr") : info.detailKey.toLower());
    // With columns A and B ticked in the customers' main list this gives "update t_kunden set A =
    // …, B = … where nr=?". The shown form writes the key as :nr for the user.
    update.sql = QStringLiteral("update %1 set %2 where %3=?").arg(table, sqlPairs.join(QStringLiteral(", ")), key);
    update.shown =
        QStringLiteral("update %1 set %2 where %3=:%3").arg(table, shownPairs.join(QStringLiteral(", ")), key);
    return update;
}

bool TReplaceData::Execute(const QList<int>& markedRows, const QList<int>& listedRows, QWidget* parent)
{
    const VariantInfo& info = Info();
    auto alert = AlertForm(parent);
    // Checked again here, because Execute can also be called without the dialog's button.
    if (!m_okEnabled) {
        alert->Error(QStringLiteral("Berechtigungstext ungültig!"));
        return false;
    }
    ListUpdate main, detail;
    try {
        main = BuildUpdate(List::Main);
        detail = BuildUpdate(List::Detail);
    } catch (const kv::Error& e) {
        // Shown as given: the message quotes what was typed.
        Tell(PromptKind::Error, e.message(), parent);
        return false;
    }
    if (main.isEmpty() && detail.isEmpty()) {
        alert->Warning(QStringLiteral("Bitte wählen Sie mindestens eine Spalte zum Ersetzen aus."));
        return false;
    }
    std::unique_ptr<ReplaceRun> run;
    try {
        // The run is prepared before anything is shown or confirmed, so SQL that cannot be
        // prepared is reported first.
        run = std::make_unique<ReplaceRun>(m_db, info, main, detail);
    } catch (const kv::Error& e) {
        Tell(PromptKind::Error, QStringLiteral("Die Anweisung kann nicht ausgeführt werden:\n\n") + e.message(),
             parent);
        return false;
    }
    if (!main.isEmpty())
        Tell(PromptKind::Message, main.shown, parent);
    if (!detail.isEmpty())
        Tell(PromptKind::Message, detail.shown, parent);
    // Marked rows take precedence, and the listed rows are used only when nothing is marked.
    const QList<int>& rows = markedRows.isEmpty() ? listedRows : markedRows;
    if (rows.isEmpty()) {
        alert->Warning(QStringLiteral("Es sind keine Datensätze zum Ändern aufgelistet."));
        return false;
    }
    if (!alert->Confirm(info.question.arg(rows.size())))
        return false;
    ReplaceCounts counts;
    try {
        counts = run->Apply(rows);
        // Commit follows only a complete Apply. On an error Apply has already rolled back, and the
        // run's destructor covers the rest.
        run->Commit();
    } catch (const kv::Error& e) {
        Tell(PromptKind::Error,
             QStringLiteral("Die Aktualisierung ist fehlgeschlagen. Es wurden keine Daten geändert.\n\n") + e.message(),
             parent);
        return false;
    }
    alert->Info(info.result.arg(counts.mainRows).arg(counts.detailRows));
    return true;
}

// Re-runs the query's effective SQL in its own read-only transaction. Parameters are bound by name
// from the query's upper-cased parameter map, and the NR column of each row is collected in result
// order.
QList<int> TReplaceData::ListedRows(kv::Dataset& query)
{
    QList<int> numbers;
    kv::fb::Transaction tx(query.connection().database(), [] {
        kv::fb::TransactionOptions o;
        o.readOnly = true;
        return o;
    }());
    kv::fb::Statement st(tx, query.effectiveSql(false));
    const QVariantMap params = query.effectiveParams();
    for (const QString& name : st.paramNames())
        st.setParam(name, params.value(name.toUpper()));
    kv::fb::Cursor c(st);
    while (c.next())
        numbers << int(c.asInt64("NR"));
    tx.commit();
    return numbers;
}

} // namespace kv::sales::replace
