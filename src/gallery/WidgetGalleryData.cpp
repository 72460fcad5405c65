/*
 * Owns and configures the gallery's customer query, which is a child of this object. The
 * constructor sets its statement, key, display rules, lookup field and a check before posting.
 * Open opens the query once, LocateName moves its current row, and Print passes the current
 * customer number to the report service.
 */
#include "gallery/WidgetGalleryData.h"

#include "core/helpers/Alerts.h"
#include "data/services/ModuleServices.h"
#include "data/services/ServiceRegistry.h"
#include "platform/dataset/Connection.h"
#include "platform/dataset/Field.h"
#include "platform/dataset/TOBK_Query.h"

namespace kv::gallery {

QString TWidgetGalleryData::CustomerSql()
{
    // Ordered by nr, so LocateName finds the lowest-numbered match.
    return QStringLiteral("select nr, name, plz, ort, telefon, rabatt, kreditlimit, lieferstop,"
                          " ist_grosshdlrnr, grosshdlrnr, neuanlage, kreditversicherung_stand"
                          " from t_kunden order by nr");
}

TWidgetGalleryData::TWidgetGalleryData(TOBK_Connection& connection, TOBK_Transaction& transaction, QObject* parent)
    : QObject(parent)
{
    m_customers = new TOBK_Query(connection, &transaction, this);
    m_customers->setObjectName(QStringLiteral("obk_query1")); // stored grid layouts are keyed by it
    m_customers->setSql(CustomerSql());
    m_customers->setTableName(QStringLiteral("t_kunden"));
    m_customers->setKeyFields({QStringLiteral("NR")});
    m_customers->fieldsTrimming = {QStringLiteral("NR=2"), QStringLiteral("KREDITLIMIT=1")};
    m_customers->fieldsDisplayFormat = {QStringLiteral("KREDITLIMIT=#,##0.00"), QStringLiteral("RABATT=#,##0.00"),
                                        QStringLiteral("NEUANLAGE=dd.mm.yyyy")};
    m_customers->fieldsDisplayLabel = {QStringLiteral("KREDITLIMIT=Kreditlimit"), QStringLiteral("NEUANLAGE=Neuanlage")};
    m_customers->fieldsDisplayWidth = {QStringLiteral("NR=70"), QStringLiteral("NAME=200"), QStringLiteral("PLZ=55"),
                                       QStringLiteral("ORT=120"), QStringLiteral("TELEFON=120"), QStringLiteral("RABATT=60"),
                                       QStringLiteral("KREDITLIMIT=95"), QStringLiteral("LIEFERSTOP=70"),
                                       QStringLiteral("IST_GROSSHDLRNR=115"), QStringLiteral("GROSSHDLRNR=90"),
                                       QStringLiteral("NEUANLAGE=85")};
    // KREDITVERSICHERUNG_STAND is listed as False here but stays in the select, so the window's
    // date edit can still bind to it.
    m_customers->fieldsVisible = {QStringLiteral("KREDITVERSICHERUNG_STAND=False")};
    TOBK_LookupField lookup;
    lookup.FieldName = QStringLiteral("grosshdlrnr");
    lookup.PreparedQueryNr = 1;
    m_customers->LookupFields << lookup;
    // A customer needs a name; the refusal keeps the edit open.
    m_customers->beforePost = [](Dataset& ds) {
        // Trimmed first, so a name made only of spaces is refused too.
        if (ds.value(QStringLiteral("NAME")).toString().trimmed().isEmpty())
            ds.refuse(QStringLiteral("Bitte geben Sie einen Namen ein!"));
    };
}

void TWidgetGalleryData::Open()
{
    // A second call does not reopen or re-run the query.
    if (!m_customers->isActive())
        m_customers->open();
}

bool TWidgetGalleryData::LocateName(const QString& text)
{
    const QString wanted = text.trimmed();
    // Blank text or a closed query gives false without moving the row.
    if (wanted.isEmpty() || !m_customers->isActive())
        return false;
    const int current = m_customers->currentRow();
    // Scans from row 0 until setCurrentRow fails or a name matches, and leaves the match current:
    // with names "Bauer" and "Becker", the text "be" stops at "Becker".
    for (int row = 0; m_customers->setCurrentRow(row); ++row)
        if (m_customers->value(QStringLiteral("NAME")).toString().startsWith(wanted, Qt::CaseInsensitive))
            return true;
    // A miss returns to the row saved before the scan.
    m_customers->setCurrentRow(current);
    return false;
}

void TWidgetGalleryData::Print()
{
    QVariantMap params;
    // An empty or closed list calls the report without KDNR.
    if (m_customers->isActive() && !m_customers->isEmpty())
        params.insert(QStringLiteral("KDNR"), m_customers->value(QStringLiteral("NR")));
    // Uses Find rather than Need: without a report service the user gets the not-available message
    // instead of a ModuleMissing exception.
    if (auto reports = services::Find<services::IReportCalls>())
        reports->CallKordaReport(CustomerReportId(), params);
    else
        MessageOk(services::NotAvailableText(QStringLiteral("KordaReport")));
}

} // namespace kv::gallery
