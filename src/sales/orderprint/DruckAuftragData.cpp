/*
 * Holds the rules behind the order print dialog: the fixed table of the three order documents with
 * their report numbers and t_auftrag flag and date columns, reading an order's print state and
 * delivery note, and printing. Load runs in its own read-only transaction and must come before
 * Print, which sends the auftragsnr it read. Print locks the order row without waiting and calls
 * the report centre per document. It marks exactly the printed documents in that same transaction
 * and updates the in-memory flags only after the commit.
 */
#include "sales/orderprint/DruckAuftragData.h"

#include "data/services/ModuleServices.h"
#include "data/services/ServiceRegistry.h"
#include "platform/dataset/Connection.h"
#include "platform/firebird/FbError.h"
#include "platform/firebird/Statement.h"
#include "platform/firebird/Transaction.h"

#include <algorithm>

namespace kv::sales::orderprint {

const QList<OrderDocumentInfo>& OrderDocuments()
{
    // Report numbers of the report centre's order documents.
    static const QList<OrderDocumentInfo> documents = {
        {OrderDocument::Bestaetigung, QStringLiteral("Auftragsbestätigung"), QStringLiteral("101"),
         QStringLiteral("bestaetigung"), QStringLiteral("bestaetigung_datum")},
        {OrderDocument::Prodauftrag, QStringLiteral("Produktionsauftrag"), QStringLiteral("102"),
         QStringLiteral("prodauftrag"), QStringLiteral("prodauftrag_datum")},
        {OrderDocument::Lohnscheine, QStringLiteral("Lohnscheine"), QStringLiteral("103"), QStringLiteral("lohnschein"),
         QStringLiteral("lohnschein_datum")},
    };
    return documents;
}

const OrderDocumentInfo& InfoOf(OrderDocument document)
{
    return OrderDocuments()[int(document)];
}

QString DeliveryPapersKey(int noteNr, bool paperMode)
{
    // Note 42 without paper mode gives "42\n0".
    return QString::number(noteNr) + (paperMode ? QStringLiteral("\n1") : QStringLiteral("\n0"));
}

TDruck_AuftragData::TDruck_AuftragData(TOBK_Connection& connection, int auftragNr, QObject* parent)
    : QObject(parent), m_connection(connection), m_nr(auftragNr)
{}

bool TDruck_AuftragData::Load()
{
    fb::TransactionOptions o;
    o.readOnly = true;
    fb::Transaction tx(m_connection.database(), o);
    fb::Cursor c(tx,
                 QStringLiteral("select auftragsnr, bestaetigung, bestaetigung_datum, prodauftrag, prodauftrag_datum,"
                                " lohnschein, lohnschein_datum from t_auftrag where nr = ?"),
                 {m_nr});
    // For an unknown order, the empty read is committed and false is returned with nothing
    // changed.
    if (!c.next()) {
        tx.commit();
        return false;
    }
    m_auftragsnr = int(c.asInt64("AUFTRAGSNR"));
    for (const OrderDocumentInfo& d : OrderDocuments()) {
        // Only a flag value of exactly 1 counts as printed.
        m_printed[int(d.document)] = c.asInt64(d.flagColumn) == 1;
        m_printedAt[int(d.document)] = c.asDateTime(d.dateColumn);
    }
    c.close();
    // These are reset before the note check so that a reload whose note no longer matches does not
    // keep the old numbers.
    m_noteNumber = m_invoiceNr = 0;
    if (m_note.noteNr > 0) {
        fb::Cursor n(tx, QStringLiteral("select lieferscheinnr, rechnungsnr from t_lieferschein where nr = ? and auftragsnr = ?"),
                     {m_note.noteNr, m_nr});
        if (n.next()) {
            m_noteNumber = int(n.asInt64("LIEFERSCHEINNR"));
            m_invoiceNr = n.isNull("RECHNUNGSNR") ? 0 : int(n.asInt64("RECHNUNGSNR"));
        } else {
            m_note.noteNr = 0; // another order's note is not offered
        }
        n.close();
    }
    tx.commit();
    return true;
}

QString TDruck_AuftragData::MarkPrintedSql(const QList<OrderDocument>& documents)
{
    QStringList sets;
    // For [Bestaetigung, Lohnschein] this yields "update t_auftrag set bestaetigung=1,
    // bestaetigung_datum=:datum, lohnschein=1, lohnschein_datum=:datum where nr=:nr"; mark calls
    // it only with a nonempty list.
    for (OrderDocument d : documents)
        sets << InfoOf(d).flagColumn + QStringLiteral("=1") << InfoOf(d).dateColumn + QStringLiteral("=:datum");
    return QStringLiteral("update t_auftrag set ") + sets.join(QStringLiteral(", ")) + QStringLiteral(" where nr=:nr");
}

QList<OrderDocument> TDruck_AuftragData::Print(QList<OrderDocument> documents, const QDateTime& now)
{
    // Sorting and then dropping adjacent duplicates means each report runs once and no column
    // appears twice in the update; documents print in enum order.
    std::sort(documents.begin(), documents.end());
    documents.erase(std::unique(documents.begin(), documents.end()), documents.end());
    auto reports = services::Need<services::IReportCalls>(QStringLiteral("KordaReport"));
    QVariantMap params;
    params.insert(QStringLiteral("NR"), m_nr);
    params.insert(QStringLiteral("AUFTRAGSNR"), m_auftragsnr);

    // The order row is locked before anything is printed, so a print is always marked: an order
    // another workstation (or the orders window) holds is reported at once, nothing printed.
    fb::TransactionOptions o;
    // Without waiting, a lock held elsewhere fails the update at once instead of blocking the
    // dialog.
    o.wait = false;
    fb::Transaction tx(m_connection.database(), o);
    QList<OrderDocument> printed;
    auto mark = [&] {
        if (!printed.isEmpty()) {
            fb::Statement st(tx, MarkPrintedSql(printed));
            st.setParam(QStringLiteral("datum"), now);
            st.setParam(QStringLiteral("nr"), m_nr);
            st.execute();
        }
        // The commit runs even when nothing was printed, which releases the row lock; the
        // in-memory flags change only once it has gone through.
        tx.commit();
        for (OrderDocument d : printed) {
            m_printed[int(d)] = true;
            m_printedAt[int(d)] = now;
        }
    };
    try {
        // This no-op update takes the row lock, and zero rows means the order was deleted since
        // Load.
        fb::Statement lock(tx, QStringLiteral("update t_auftrag set nr=nr where nr=?"));
        lock.setParam(0, m_nr);
        lock.execute();
        if (lock.rowsAffected() != 1)
            throw kv::Error(QStringLiteral("Auftrag %1 nicht vorhanden.").arg(m_nr));
    } catch (const fb::FbError& e) {
        tx.rollback();
        m_connection.raise(e);
    }
    try {
        for (OrderDocument d : documents) {
            reports->CallKordaReport(InfoOf(d).reportId, params);
            // A document is added only after its report call returns, so the marked list is
            // exactly what was printed.
            printed << d;
        }
    } catch (...) {
        mark(); // what was printed before the failure stays marked
        throw;
    }
    try {
        mark();
    } catch (const fb::FbError& e) {
        tx.rollback();
        m_connection.raise(e);
    }
    return printed;
}

} // namespace kv::sales::orderprint
