/*
 * Walks every descendant of a panel and returns the objectName of the first one whose dataField
 * property equals the column name, ignoring case.
 */
#include "data/services/ControlNames.h"

#include <QObject>
#include <QVariant>

namespace kv {

QString SearchPanelControlName(const QObject* panel, const QString& column)
{
    if (!panel || column.isEmpty())
        return {};
    const auto children = panel->findChildren<QObject*>();
    for (const QObject* child : children) {
        const QVariant field = child->property(kDataFieldProperty);
        if (field.isValid() && field.toString().compare(column, Qt::CaseInsensitive) == 0)
            return child->objectName();
    }
    return {};
}

} // namespace kv
