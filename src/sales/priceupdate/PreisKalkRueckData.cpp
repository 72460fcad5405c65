/*
 * Loads and undoes a customer's last price update. Load finds the newest date in t_preisakt for
 * the customer's special prices. It then reads that date's archive rows, the scales created on
 * that date that are still valid on `today`, and, for each of those, the scale it replaced.
 * Execute deletes the archive rows and created scales and extends each replaced scale to the
 * deleted one's end. It does this in the snapshot transaction opened by the constructor, and
 * nothing is committed until CanClose gets a yes. Load must run before Title, the captions or
 * Execute mean anything.
 */
#include "sales/priceupdate/PreisKalkRueckData.h"

#include "base/Error.h"
#include "core/helpers/Alerts.h"
#include "platform/firebird/Connection.h"
#include "platform/firebird/Statement.h"
#include "platform/firebird/Transaction.h"
#include "sales/common/Rules.h"

#include <QDateTime>

namespace kv::sales::priceupdate {

namespace {

const QString kDateFormat = QStringLiteral("dd.MM.yyyy");

// Collects every row of the query into a map keyed by the upper-cased column alias, the form
// ArchiveRows and the other getters hand out.
QList<QVariantMap> Rows(kv::fb::Transaction& tx, const QString& sql, const QVariantList& params)
{
    QList<QVariantMap> rows;
    kv::fb::Cursor c(tx, sql, params);
    while (c.next()) {
        QVariantMap row;
        for (int i = 0; i < c.columnCount(); ++i)
            row.insert(c.columns()[i].alias.toUpper(), c.value(i));
        rows << row;
    }
    return rows;
}

QDateTime Day(const QDate& d)
{
    // Date parameters are passed as midnight timestamps, so `pa.datum=?` matches only rows stored
    // at midnight of that day.
    return QDateTime(d, QTime(0, 0));
}

} // namespace

QString TPreisKalkRueckData::LastUpdateSql()
{
    // The subquery yields null when the customer has no price update rows; an unknown customer
    // number yields no row at all.
    return QStringLiteral("select (select max(pa.datum) from t_sonderpreise sp left outer join t_preisakt pa"
                          " on pa.sonpr_nr=sp.nr where sp.kdnr=k.nr) as datum, k.nr, k.name"
                          " from t_kunden k where k.nr=?");
}

QString TPreisKalkRueckData::ArchiveRowsSql()
{
    return QStringLiteral("select pa.*, sp.kdnr from t_preisakt pa left outer join t_sonderpreise sp"
                          " on sp.nr=pa.sonpr_nr where sp.kdnr=? and pa.datum=? order by pa.nr");
}

QString TPreisKalkRueckData::CreatedScalesSql()
{
    return QStringLiteral(
        "select sp.kdnr, pa.sonpr_nr, pa.nr as pa_nr, pa.datum, pa.differenz, sop.nr as sop_nr, sop.preis,"
        " sop.freihauspreis, sop.rabatt, sop.menge, sop.gueltig_von, sop.gueltig_bis"
        " from t_sonderpreise sp"
        " join t_preisakt pa on pa.sonpr_nr=sp.nr"
        " join t_sonder_preise sop on sop.id=pa.sonpr_nr and sop.gueltig_von=pa.datum"
        " where ? between sop.gueltig_von and sop.gueltig_bis and sp.kdnr=? and pa.datum=?"
        " order by pa.sonpr_nr, sop.menge, sop.nr");
}

QString TPreisKalkRueckData::ReplacedScaleSql()
{
    // `first 1` with `order by gueltig_von desc` picks the latest scale of the same agreement and
    // quantity that began before the created one.
    return QStringLiteral("select first 1 nr,id,menge,preis,freihauspreis,rabatt,vermerk,kein_rabatt,gueltig_von,"
                          "gueltig_bis from t_sonder_preise where id=? and menge=? and gueltig_von<?"
                          " order by gueltig_von desc");
}

TPreisKalkRueckData::TPreisKalkRueckData(kv::fb::Connection& db, int kdnr, QObject* parent)
    : QObject(parent), m_db(db), m_kdnr(kdnr)
{
    // A snapshot transaction makes Load and Execute see one consistent state. With no wait, a row
    // locked by another user fails at once instead of blocking the dialog.
    kv::fb::TransactionOptions o;
    o.isolation = kv::fb::Isolation::Snapshot;
    o.wait = false;
    m_tx = std::make_unique<kv::fb::Transaction>(db, o);
}

TPreisKalkRueckData::~TPreisKalkRueckData() = default;

void TPreisKalkRueckData::Load()
{
    // Everything is reset first, so a customer without an update leaves empty lists and an invalid
    // date, which HasUpdate reports as false.
    m_archive.clear();
    m_created.clear();
    m_replaced.clear();
    m_date = {};
    m_customerName.clear();
    {
        kv::fb::Statement st(*m_tx, LastUpdateSql());
        Run(st, {m_kdnr});
        if (st.hasRow()) {
            m_customerName = st.asString(QStringLiteral("NAME"));
            if (!st.isNull(QStringLiteral("DATUM")))
                m_date = st.asDateTime(QStringLiteral("DATUM")).date();
        }
    }
    // Without a date there is nothing to undo, so the archive, created and replaced lists stay
    // empty.
    if (!m_date.isValid())
        return;
    m_archive = Rows(*m_tx, ArchiveRowsSql(), {m_kdnr, Day(m_date)});
    // The parameters follow the placeholders in order: the day checked against each scale's
    // validity, the customer, then the update date.
    m_created = Rows(*m_tx, CreatedScalesSql(), {Day(today), m_kdnr, Day(m_date)});
    // Prepared once and run again for each created scale. A created scale with no earlier scale
    // for its quantity adds no row to m_replaced.
    kv::fb::Statement replaced(*m_tx, ReplacedScaleSql());
    for (const QVariantMap& created : m_created) {
        // The exact quantity: a scale for 2.5 pieces is not the one for 2.
        Run(replaced,
            {created.value(QStringLiteral("SONPR_NR")), created.value(QStringLiteral("MENGE")),
             created.value(QStringLiteral("GUELTIG_VON"))});
        if (!replaced.hasRow())
            continue;
        QVariantMap row;
        for (int i = 0; i < replaced.columnCount(); ++i)
            row.insert(replaced.columns()[i].alias.toUpper(), replaced.value(i));
        m_replaced << row;
    }
}

QString TPreisKalkRueckData::Title() const
{
    // Without a loaded update only the customer number and name are shown, and the name is empty
    // if the customer row was not found.
    if (!HasUpdate())
        return QStringLiteral("Keine Preisaktualisierung für den Kunden %1 %2 vereinbart !")
            .arg(m_kdnr)
            .arg(m_customerName);
    return QStringLiteral("Die Preisaktualisierung vom %1 für den Kunden %2 %3 zurücknehmen :")
        .arg(m_date.toString(kDateFormat))
        .arg(m_kdnr)
        .arg(m_customerName);
}

QString TPreisKalkRueckData::ArchiveCaption() const
{
    return QStringLiteral("Die Preisaktualisierung für folgende Sonderpreis-Nr. (%1) werden  gelöscht:")
        .arg(m_archive.size());
}

QString TPreisKalkRueckData::CreatedCaption() const
{
    if (m_created.isEmpty())
        return QStringLiteral("Keine Preisvereinbarungen betroffen !");
    return QStringLiteral("Folgende Preisvereinbarungen (%1) werden gelöscht:").arg(m_created.size());
}

bool TPreisKalkRueckData::Execute()
{
    // A second run or a run without an update does nothing and returns false.
    if (m_executed || !HasUpdate())
        return false;
    try {
        kv::fb::Statement deleteArchive(*m_tx, QStringLiteral("delete from t_preisakt where nr=?"));
        for (const QVariantMap& row : m_archive)
            Run(deleteArchive, {row.value(QStringLiteral("NR"))});
        kv::fb::Statement deleteScale(*m_tx, QStringLiteral("delete from t_sonder_preise where nr=?"));
        kv::fb::Statement replaced(*m_tx, ReplacedScaleSql());
        kv::fb::Statement putBack(*m_tx, QStringLiteral("update t_sonder_preise set gueltig_bis=? where nr=?"));
        // Deleting the created scale first does not hide its predecessor, because the lookup only
        // matches scales that begin before the created one.
        for (const QVariantMap& created : m_created) {
            Run(deleteScale, {created.value(QStringLiteral("SOP_NR"))});
            Run(replaced,
                {created.value(QStringLiteral("SONPR_NR")), created.value(QStringLiteral("MENGE")),
                 created.value(QStringLiteral("GUELTIG_VON"))});
            if (replaced.hasRow())
                Run(putBack, {created.value(QStringLiteral("GUELTIG_BIS")), replaced.value(QStringLiteral("NR"))});
        }
    } catch (const kv::Error& e) {
        // Half an undo is worse than none: everything of this run goes back.
        m_tx->rollback();
        AlertForm()->Error(QStringLiteral("Die Rücknahme ist fehlgeschlagen. Es wurde nichts geändert.\n\n")
                           + e.message());
        // Reloads the lists after the rollback so the dialog shows the data as it is again.
        Load();
        return false;
    }
    m_executed = true;
    // m_pending makes CanClose ask before the deletions are committed or dropped.
    m_pending = true;
    return true;
}

bool TPreisKalkRueckData::CanClose()
{
    if (!m_pending) {
        // With no pending work the transaction is only rolled back, which ends the reads Load
        // made.
        if (m_tx->isActive())
            m_tx->rollback();
        return true;
    }
    switch (AlertForm()->YesNoCancel(CloseQuestion())) {
    case PromptAnswer::Yes:
        m_tx->commit();
        break;
    case PromptAnswer::No:
        m_tx->rollback();
        break;
    // Cancel, or any other answer, keeps the dialog open and leaves m_pending set, so the question
    // comes again on the next close.
    default:
        return false;
    }
    m_pending = false;
    return true;
}

} // namespace kv::sales::priceupdate
