#include "data/grids/GridServices.h"

#include "core/helpers/Alerts.h"
#include "data/ColumnDictionary.h"
#include "platform/dataset/Field.h"
#include "platform/dbwidgets/WidgetServices.h"

#include <QApplication>

namespace kv {

// Installs widget services whose only member set here is the hidden-column test, which the column
// dictionary answers.
void InstallGridServices()
{
    WidgetServices s;
    s.hiddenEverywhere = [](const Field& f) {
        return ColumnDictionary::instance()
            .lookup(f.relation(), f.originName().isEmpty() ? f.fieldName() : f.originName())
            .hidden;
    };
    installWidgetServices(std::move(s));
}

} // namespace kv
