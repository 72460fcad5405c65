#include "platform/dbwidgets/WidgetServices.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>

namespace kv {

namespace {
WidgetServices& installed()
{
    static WidgetServices services;
    return services;
}
} // namespace

void WidgetServiceCalls::warning(const QString& text) const
{
    if (installed().warning) installed().warning(text);
    else QMessageBox::warning(QApplication::activeWindow(), QStringLiteral("Achtung"), text);
}

void WidgetServiceCalls::info(const QString& text) const
{
    if (installed().info) installed().info(text);
    else QMessageBox::information(QApplication::activeWindow(), QStringLiteral("Information"), text);
}

void WidgetServiceCalls::beep() const
{
    if (installed().beep) installed().beep();
    else QApplication::beep();
}

bool WidgetServiceCalls::hiddenEverywhere(const Field& field) const
{
    return installed().hiddenEverywhere && installed().hiddenEverywhere(field);
}

int WidgetServiceCalls::exec(QDialog& dialog) const
{
    return installed().exec ? installed().exec(dialog) : dialog.exec();
}

WidgetServiceCalls widgetServices() { return {}; }

WidgetServices installWidgetServices(WidgetServices services)
{
    WidgetServices before = installed();
    installed() = std::move(services);
    return before;
}

} // namespace kv
