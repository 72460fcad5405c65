/*
 * Checks the load-list rules for delivery notes. A new note may join a list only when its order
 * has the same delivery date, time and pickup number as an order already on that list. A list
 * counts as locked once one of its notes is invoiced or its order is closed. Carrier dimensions
 * are range-checked only when the carrier has no EDI dimensions. All queries run in the caller's
 * transaction through FirstRow, and refusals come back as German texts for the caller to show.
 */
#include "sales/orders/LadelisteData.h"

#include "sales/common/Rules.h"
#include "sales/orders/LieferscheinData.h"
#include "platform/firebird/Statement.h"
#include "platform/firebird/Transaction.h"

#include <QDate>
#include <QVariantList>

namespace kv::sales::orders {

namespace {

// Null and empty count as the same "no value": two orders without a time slot fit together.
QString Text(const QVariant& v)
{
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::QDateTime || v.typeId() == QMetaType::QDate)
        return v.toDate().toString(Qt::ISODate);
    return v.toString().trimmed();
}

} // namespace

QString LadelisteData::CheckNewNote(kv::fb::Transaction& tx, int ladenr, int orderNr)
{
    // A ladenr of 0 or less means no list was chosen, so there is nothing to refuse.
    if (ladenr <= 0)
        return {};
    // Column order matters below: order[0] is termin, order[1] is zeit, order[2] is pus_nr.
    const QVariantList order = FirstRow(tx, QStringLiteral("select termin, zeit, pus_nr from t_auftrag where nr=?"), {orderNr});
    if (order.isEmpty())
        return {};
    const QVariantList slot = FirstRow(tx, QStringLiteral(
        "select first 1 a.nr as nr, a.termin as termin, a.zeit as zeit from t_lieferschein l"
        " left outer join t_auftrag a on a.nr=l.auftragsnr where l.ladenr=?"), {ladenr});
    if (slot.isEmpty())
        return {}; // nothing on the list yet
    // The date of one note's order on the list stands for the whole list, compared through Text.
    // For example, zeit ' 8-10 ' matches '8-10' after trimming, while a null zeit does not match
    // '8-10'.
    if (Text(slot[1]) != Text(order[0]) || Text(slot[2]) != Text(order[1]))
        return S("Der aktuellen Ladeliste ") + QString::number(ladenr) + S(" ist bereits eine andere Zeitscheibe zugeordnet !");
    const QVariantList pickup = FirstRow(tx, QStringLiteral(
        "select first 1 a.nr as nr, a.pus_nr as pus_nr from t_lieferschein l"
        " left outer join t_auftrag a on a.nr=l.auftragsnr where l.ladenr=?"), {ladenr});
    if (!pickup.isEmpty() && Text(pickup[1]) != Text(order[2]))
        return S("Der aktuellen Ladeliste ") + QString::number(ladenr) + S(" ist bereits einer anderen Pickup-Liste zugeordnet !");
    return {};
}

bool LadelisteData::Locked(kv::fb::Transaction& tx, int ladenr)
{
    // A missing or non-positive list number, or one with no t_ladeliste row, is never reported as
    // locked.
    if (ladenr <= 0 || FirstRow(tx, QStringLiteral("select nr from t_ladeliste where nr=?"), {ladenr}).isEmpty())
        return false;
    // f_RoundPropper(null) is 0: a list without such a note comes back, a locked one does not.
    return FirstRow(tx, QStringLiteral(
        "select nr from t_ladeliste l where (nr=?) and f_roundpropper((select 1 from rdb$database where exists("
        "select * from t_lieferschein ls where ls.ladenr=l.nr and (ls.rechnungsnr>0"
        " or (select abschluss from t_auftrag a where a.nr=ls.auftragsnr)=1))))=0"), {ladenr}).isEmpty();
}

QString LadelisteData::LockedText()
{
    return S("Mindestens ein Lieferschein der gewählten Ladeliste wurde bereits fakturiert oder der zugeordnete Auftrag "
             "abgeschlossen. Ein Bearbeitung der Ladeliste ist nicht mehr möglich!");
}

bool LadelisteData::DimensionsValid(const QString& ediAbmessung, int b, int l, int h)
{
    if (ediAbmessung.trimmed() != QLatin1String("000000000000"))
        return true;
    // Example: 1200 x 800 x 0 fails on the height, and so does 1200 x 800 x 10000; 1200 x 800 x
    // 9999 passes.
    for (const int v : {b, l, h})
        if (v < 1 || v > 9999)
            return false;
    return true;
}

QString LadelisteData::DimensionsText()
{
    return S("unvollständige oder ungültige Lademittelabmessungen  :\nBreite x Länge x Höhe [mm] jeweils maximal 4-stellig!");
}

} // namespace kv::sales::orders
