/*
 * Reads and writes holiday rows of t_ze_kalendarium over a Firebird connection. HasEntry runs a
 * one-row lookup in its own short transaction. InsertRows writes a whole batch inside one
 * transaction, which is committed only after every insert has run.
 */
#include "shell/stammdaten/PlantCalendarStore.h"

#include "core/Log.h"
#include "platform/firebird/Connection.h"
#include "platform/firebird/FbError.h"
#include "platform/firebird/Statement.h"
#include "platform/firebird/Transaction.h"

namespace kv {

bool PlantCalendarStore::HasEntry(const QString& anwart, const QDate& datum, int werk) {
    // Dates are bound as midnight QDateTime values, the same form InsertRows stores, so a lookup
    // matches rows written here.
    fb::Transaction tx(m_db);
    fb::Cursor c(tx, QStringLiteral("select first 1 nr from t_ze_kalendarium where anwart=? and datum=? and werk=?"),
                 {anwart, QDateTime(datum, QTime(0, 0)), werk});
    const bool found = c.next();
    c.close();
    tx.commit();
    return found;
}

bool PlantCalendarStore::InsertRows(const QList<HolidayRow>& rows) {
    fb::Transaction tx(m_db);
    try {
        // One prepared statement is reused for every row; nr comes from the generator and festtag
        // is always 1.
        fb::Statement st(tx, QStringLiteral(
            "insert into t_ze_kalendarium (nr, anwart, datum, jahr, monat, tag, name, werk, festtag) "
            "values (gen_id(gen_ze_kalendarium_nr, 1), :anwart, :datum, :jahr, :monat, :tag, :name, :werk, 1)"));
        for (const HolidayRow& r : rows) {
            st.setParam(QStringLiteral("anwart"), r.anwart);
            st.setParam(QStringLiteral("datum"), QDateTime(r.datum, QTime(0, 0)));
            st.setParam(QStringLiteral("jahr"), r.datum.year());
            st.setParam(QStringLiteral("monat"), r.datum.month());
            st.setParam(QStringLiteral("tag"), r.datum.day());
            st.setParam(QStringLiteral("name"), r.name);
            st.setParam(QStringLiteral("werk"), r.werk);
            st.execute();
        }
        tx.commit();
        return true;
    } catch (const fb::FbError& e) {
        tx.rollback();
        WriteLogAs(QStringLiteral("TStammdaten"), e.message(), LogKind::Warning);
        return false;
    }
}

} // namespace kv
