// The work behind "Kunden kopieren", "Grosshändler-Kunde anlegen" and "Kunden umsetzen".
#include "sales/customers/KundenData.h"

#include "base/Error.h"
#include "platform/dataset/Connection.h"
#include "platform/dataset/TOBK_Query.h"
#include "platform/firebird/Statement.h"
#include "platform/firebird/Transaction.h"

#include <QDateTime>

namespace kv::sales::customers {

namespace {

// Runs work in a fresh transaction and commits before returning its result; work must return a
// value, which is why the lambdas return numbers.
template <class Work>
auto inOneTransaction(kv::fb::Connection& db, Work work)
{
    kv::fb::Transaction tx(db);
    auto result = work(tx);
    tx.commit(); // an exception leaves the transaction to roll back when it goes
    return result;
}

// The columns of a table as the catalogue lists them (identifiers, never outside values).
QStringList columnsOf(kv::fb::Transaction& tx, const QString& table, const QStringList& except)
{
    QStringList columns;
    kv::fb::Cursor c(tx,
                     QStringLiteral("select trim(rdb$field_name) from rdb$relation_fields where rdb$relation_name=?"
                                    " and rdb$view_context is null order by rdb$field_position"),
                     {table.toUpper()});
    while (c.next()) {
        const QString name = c.asString(0).trimmed().toUpper();
        if (!except.contains(name))
            columns << name;
    }
    return columns;
}

struct ShipToAddress {
    int kdnr = 0;
    int nr = 0;
};

// Throws kv::Error when the id has no row, which rolls back the caller's transaction.
ShipToAddress readShipTo(kv::fb::Transaction& tx, int id)
{
    kv::fb::Statement st(tx, QStringLiteral("select kdnr, nr from t_versandadressen where id=?"));
    st.setParam(0, id);
    st.execute();
    if (!st.hasRow())
        throw kv::Error(QStringLiteral("Versandadresse nicht gefunden."));
    return {int(st.asInt64(QStringLiteral("KDNR"))), int(st.asInt64(QStringLiteral("NR")))};
}

// Audit columns that no copy takes over from its source row.
const QStringList kAudit = {QStringLiteral("LETZTE_AENDERUNG_AM"), QStringLiteral("LETZTE_AENDERUNG_VOM"),
                            QStringLiteral("WURDE_MODIFIZIERT")};

} // namespace

int TKundenData::CopyCustomer(int from)
{
    const int nr = inOneTransaction(m_connection.database(), [&](kv::fb::Transaction& tx) {
        // NextFreeNumber's flag is true only for sources numbered 300000 to 899999, so 450000
        // passes and 120000 doesn't; a result of 100000 or less counts as no free number and
        // aborts.
        const int next = NextFreeNumber(tx, from >= 300000 && from <= 899999);
        if (next <= 100000)
            throw kv::Error(QStringLiteral("Keine freie Kundennummer im Bereich des Kunden."));
        // NR, FIBU and NEUANLAGE are set explicitly below; NAME_GROSS, ORT_GROSS and the audit
        // columns are left out and not copied.
        QStringList columns = columnsOf(tx, QStringLiteral("t_kunden"),
                                        kAudit + QStringList{"NR", "FIBU", "NEUANLAGE", "NAME_GROSS", "ORT_GROSS"});
        kv::fb::Statement copy(tx,
                               QStringLiteral("insert into t_kunden (nr, fibu, neuanlage, %1) select ?, 0, ?, %1"
                                              " from t_kunden where nr=?")
                                   .arg(columns.join(QStringLiteral(", "))));
        copy.setParam(0, next);
        copy.setParam(1, QDateTime(QDate::currentDate(), QTime(0, 0)));
        copy.setParam(2, from);
        copy.execute();
        // No row copied means the source doesn't exist; throwing rolls back, so nothing is
        // created.
        if (copy.rowsAffected() != 1)
            throw kv::Error(QStringLiteral("Kunde %1 nicht gefunden.").arg(from));
        // Every ship-to address of the source is copied to the new number; a source with none is
        // fine.
        columns = columnsOf(tx, QStringLiteral("t_versandadressen"), kAudit + QStringList{"ID", "KDNR", "NAME_GROSS"});
        kv::fb::Statement addresses(tx,
                                    QStringLiteral("insert into t_versandadressen (kdnr, %1) select ?, %1"
                                                   " from t_versandadressen where kdnr=?")
                                        .arg(columns.join(QStringLiteral(", "))));
        addresses.setParam(0, next);
        addresses.setParam(1, from);
        addresses.execute();
        return next;
    });
    // Refreshing and locating happen only after the commit, so the lists show the new customer on
    // its row.
    RefreshAll();
    m_customers->locate({QStringLiteral("NR")}, {nr});
    return nr;
}

int TKundenData::CreateWholesalerCustomer(int shipToId)
{
    const int nr = inOneTransaction(m_connection.database(), [&](kv::fb::Transaction& tx) {
        const ShipToAddress address = readShipTo(tx, shipToId);
        const int next = NextFreeNumber(tx, false);
        if (next <= 100000)
            throw kv::Error(QStringLiteral("Keine freie Kundennummer im Inlandsbereich."));
        // The new customer comes from the ship-to address, with the wholesaler's data as fallback.
        // PLZ_ORT splits at its first space: '12345 Berlin' gives plz '12345' and ort 'Berlin',
        // and a text without a space becomes plz whole with ort empty. vertreter2, versandart and
        // spedinr prefer the address's values.
        kv::fb::Statement st(
            tx,
            QStringLiteral(
                "insert into t_kunden (nr, name, name2, name3, strasse, lkz, plz, ort, grosshdlrnr, vertreter1,"
                " vertreter2, versandart, spedinr, kondition, branche, wrg, ausland, fibu, neuanlage)"
                " select ?, va.name, va.name2, va.name3, va.strasse, va.lkz,"
                " trim(substring(va.plz_ort from 1 for position(' ' in va.plz_ort || ' ') - 1)),"
                " trim(substring(va.plz_ort from position(' ' in va.plz_ort || ' ') + 1)),"
                " g.nr, g.vertreter1, coalesce(va.vertreter2, g.vertreter2), coalesce(va.versandart, g.versandart),"
                " coalesce(va.spedinr, g.spedinr), g.kondition, g.branche, g.wrg, g.ausland, 0, ?"
                " from t_versandadressen va join t_kunden g on g.nr=va.kdnr where va.id=? and g.ist_grosshdlrnr=1"));
        st.setParam(0, next);
        st.setParam(1, QDateTime(QDate::currentDate(), QTime(0, 0)));
        st.setParam(2, shipToId);
        st.execute();
        // No row inserted means the address's customer lacks ist_grosshdlrnr=1.
        if (st.rowsAffected() != 1)
            throw kv::Error(QStringLiteral("Der Kunde %1 ist kein Großhändler.").arg(address.kdnr));
        return next;
    });
    RefreshAll();
    m_customers->locate({QStringLiteral("NR")}, {nr});
    return nr;
}

int TKundenData::MoveShipTo(int shipToId, int to)
{
    const int moved = inOneTransaction(m_connection.database(), [&](kv::fb::Transaction& tx) {
        const ShipToAddress address = readShipTo(tx, shipToId);
        kv::fb::Statement target(tx, QStringLiteral("select nr from t_kunden where nr=?"));
        target.setParam(0, to);
        target.execute();
        // The target must exist and differ from the address's own customer.
        if (!target.hasRow() || to == address.kdnr)
            throw kv::Error(QStringLiteral("Kunde %1 ist kein gültiges Ziel.").arg(to));
        // Orders of the old customer sent to this address's number move to the target with v_nr
        // reset to 0; their count is returned.
        kv::fb::Statement orders(tx, QStringLiteral("update t_auftrag set kdnr=?, v_nr=0 where kdnr=? and v_nr=?"));
        orders.setParam(0, to);
        orders.setParam(1, address.kdnr);
        orders.setParam(2, address.nr);
        orders.execute();
        const int count = int(orders.rowsAffected());
        // Articles go along when only the moved orders use them.
        kv::fb::Statement articles(
            tx,
            QStringLiteral("update t_sonderpreise sp set sp.kdnr=? where sp.kdnr=?"
                           " and exists(select * from t_auftrags_pos ap join t_auftrag a on a.nr=ap.auftragsnr"
                           " where ap.sonpr_nr=sp.nr and a.kdnr=?)"
                           " and not exists(select * from t_auftrags_pos ap join t_auftrag a on a.nr=ap.auftragsnr"
                           " where ap.sonpr_nr=sp.nr and a.kdnr=?)"));
        articles.setParam(0, to);
        articles.setParam(1, address.kdnr);
        articles.setParam(2, to);
        articles.setParam(3, address.kdnr);
        articles.execute();
        return count;
    });
    // Lists are refreshed after the commit; a move of zero orders still commits and returns 0.
    RefreshAll();
    return moved;
}

void TKundenData::RefreshAll()
{
    m_customers->refresh();
    // Only active made lists are refreshed; closed ones stay closed.
    for (TOBK_Query* q : madeLists())
        if (q->isActive())
            q->refresh();
}

} // namespace kv::sales::customers
