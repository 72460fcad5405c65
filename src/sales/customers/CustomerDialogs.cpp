/*
 * Runs the customer window's copy, wholesaler-customer and move commands. Each reads the current
 * customer or ship-to row, confirms or asks for the target, then calls the matching TKundenData
 * method inside guarded and reports the number it returns.
 */
#include "sales/customers/CustomerDialogs.h"

#include "base/Error.h"
#include "core/helpers/Alerts.h"
#include "platform/dataset/TOBK_Query.h"
#include "sales/customers/KundenData.h"

namespace kv::sales::customers {

namespace {

// Returns the column of the current row as an int, or 0 when the query is closed, empty or being
// edited, so a command never acts on an unsaved row; callers treat 0 as nothing chosen.
int current(const TOBK_Query& q, const char* column)
{
    return q.isActive() && !q.isEmpty() && !q.isEditing() ? q.value(QString::fromLatin1(column)).toInt() : 0;
}

template <class Work>
bool guarded(QWidget* parent, Work work)
{
    try {
        work();
        return true;
    } catch (const DatasetAbort&) {
        return false;
    } catch (const kv::Error& e) {
        AlertForm(parent)->Error(e.message());
        return false;
    }
}

} // namespace

int TCustomerDialog::shipToId() const
{
    return current(m_data.ShipTo(), "ID");
}

bool TKundenKopie::Run()
{
    const int from = current(m_data.Customers(), "NR");
    if (!from
        || !AlertForm(m_parent)->Confirm(QStringLiteral("Kunde %1 unter einer neuen Kundennummer kopieren?").arg(from)))
        return false;
    return guarded(m_parent, [&] {
        const int nr = m_data.CopyCustomer(from);
        AlertForm(m_parent)->Info(QStringLiteral("Der Kunde wurde unter der Nummer %1 angelegt.").arg(nr));
    });
}

bool TGrosshdlrKunde::Run()
{
    const int id = shipToId();
    if (!id) {
        AlertForm(m_parent)->Warning(QStringLiteral("Bitte wählen Sie eine Versandadresse des Großhändlers."));
        return false;
    }
    const QString name = m_data.ShipTo().value(QStringLiteral("NAME")).toString();
    if (!AlertForm(m_parent)->Confirm(
            QStringLiteral("Für die Versandadresse \"%1\" einen eigenen Kunden anlegen?").arg(name)))
        return false;
    return guarded(m_parent, [&] {
        const int nr = m_data.CreateWholesalerCustomer(id);
        AlertForm(m_parent)->Info(QStringLiteral("Der Kunde wurde unter der Nummer %1 angelegt.").arg(nr));
    });
}

bool TKundenUmsetzen::Run()
{
    const int id = shipToId();
    if (!id) {
        AlertForm(m_parent)->Warning(
            QStringLiteral("Bitte wählen Sie die Versandadresse, deren Aufträge umgesetzt werden."));
        return false;
    }
    const auto typed =
        InputBox(QStringLiteral("Kunden umsetzen"),
                 QStringLiteral("Kundennummer, zu der die Aufträge der Versandadresse gehen:"), QString(), m_parent);
    // A cancelled input box ends without a message.
    if (!typed)
        return false;
    bool ok = false;
    // Only the number's form is checked here: ' 4711 ' passes and 'abc' fails. Whether the
    // customer exists is MoveShipTo's check.
    const int to = typed->trimmed().toInt(&ok);
    if (!ok) {
        AlertForm(m_parent)->Error(QStringLiteral("Bitte geben Sie eine Kundennummer ein."));
        return false;
    }
    return guarded(m_parent, [&] {
        const int moved = m_data.MoveShipTo(id, to);
        AlertForm(m_parent)->Info(QStringLiteral("Es wurden %1 Aufträge umgesetzt.").arg(moved));
    });
}

} // namespace kv::sales::customers
