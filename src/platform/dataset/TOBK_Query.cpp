/*
 * Implements TOBK_Query's lookup search and its snapshot of the designed layout, together with the
 * comma-text codec that the snapshot uses and the validity-filter helper. On the first open,
 * doBeforeOpen encodes the five layout lists and OrderingItemNo into m_designedLayout, and
 * restoreDesignedLayout decodes them again. Open and close both pass the query to the connection's
 * hook when one is set.
 */
#include "platform/dataset/TOBK_Query.h"

#include "platform/dataset/Connection.h"

namespace kv {

TOBK_Query::TOBK_Query(TOBK_Connection& connection, TOBK_Transaction* transaction, QObject* parent)
    : Dataset(connection, transaction, parent)
{
    setDeleteConfirmation(deleteConfirmationText());
}

TOBK_LookupField* TOBK_Query::lookupFor(const QString& fieldName)
{
    // The first case-insensitive name match wins. The returned pointer points into LookupFields,
    // so it is only good until that list changes.
    for (TOBK_LookupField& l : LookupFields)
        if (l.FieldName.compare(fieldName, Qt::CaseInsensitive) == 0) return &l;
    return nullptr;
}

QString commaText(const QStringList& items)
{
    QStringList out;
    for (const QString& item : items) {
        // Empty items are quoted too so that they survive a round trip: a list holding one empty
        // item is written as "" and read back as one empty item.
        const bool quote = item.isEmpty() || item.contains(u',') || item.contains(u' ') || item.contains(u'"');
        out << (quote ? u'"' + QString(item).replace(u'"', QStringLiteral("\"\"")) + u'"' : item);
    }
    return out.join(u',');
}

QStringList fromCommaText(const QString& text)
{
    QStringList out;
    int i = 0;
    const int n = int(text.size());
    while (i < n) {
        QString item;
        if (text[i] == u'"') {
            ++i;
            while (i < n) {
                if (text[i] == u'"') {
                    // Inside quotes a doubled quote stands for one quote. Any text after the
                    // closing quote, up to the next comma, is dropped.
                    if (i + 1 < n && text[i + 1] == u'"') { item += u'"'; i += 2; continue; }
                    ++i;
                    break;
                }
                item += text[i++];
            }
            while (i < n && text[i] != u',') ++i;
        } else {
            while (i < n && text[i] != u',') item += text[i++];
        }
        out << item;
        ++i; // the comma
    }
    return out;
}

void TOBK_Query::doBeforeOpen()
{
    // Only the first open is captured, so layout changes made later are never taken for the
    // design.
    if (!m_layoutRemembered) {
        m_layoutRemembered = true;
        // The first arg fills %1 to %5 with the lists, and the chained second arg fills %6.
        m_designedLayout = QStringLiteral("FieldsAlignment=%1\nFieldsDisplayLabel=%2\nFieldsDisplayWidth=%3\n"
                                          "FieldsIndex=%4\nFieldsVisible=%5\nOrderingItemNo=%6")
                               .arg(commaText(fieldsAlignment), commaText(fieldsDisplayLabel),
                                    commaText(fieldsDisplayWidth), commaText(fieldsIndex),
                                    commaText(fieldsVisible))
                               .arg(OrderingItemNo);
    }
    if (connection().BeforeOBKQueryOpen) connection().BeforeOBKQueryOpen(*this);
}

void TOBK_Query::doBeforeClose()
{
    if (connection().BeforeOBKQueryClose) connection().BeforeOBKQueryClose(*this);
}

void TOBK_Query::restoreDesignedLayout()
{
    if (!m_layoutRemembered) return;
    for (const QString& line : m_designedLayout.split(u'\n')) {
        const QString key = line.section(u'=', 0, 0);
        // Everything after the first = is the value, so a value that contains = is kept whole.
        // Lines with unknown keys are ignored.
        const QString value = line.section(u'=', 1);
        const QStringList list = fromCommaText(value);
        if (key == u"FieldsAlignment") fieldsAlignment = list;
        else if (key == u"FieldsDisplayLabel") fieldsDisplayLabel = list;
        else if (key == u"FieldsDisplayWidth") fieldsDisplayWidth = list;
        else if (key == u"FieldsIndex") fieldsIndex = list;
        else if (key == u"FieldsVisible") fieldsVisible = list;
        else if (key == u"OrderingItemNo") OrderingItemNo = value.toInt();
    }
}

void SetValidityFilter(Dataset& query, int view)
{
    query.setFilterWhere(view == 1 ? QStringLiteral("\"Today\" between gueltig_von and gueltig_bis") : QString());
    // A closed query is not refreshed here and only gets the filter text.
    if (query.isActive()) query.refresh();
}

} // namespace kv
