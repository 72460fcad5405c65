/*
 * Holds one process-wide WidgetServices set and routes the widget layer's calls through it: beep
 * and hidden-column checks use installed callbacks, falling back to Qt's beep or false, while
 * messages and dialogs go through Prompts() over the active window.
 */
#include "platform/dbwidgets/WidgetServices.h"

#include "base/Prompts.h"

#include <QApplication>
#include <QDialog>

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
    Tell(PromptKind::Warning, PromptLineBreaks(text), QApplication::activeWindow());
}

void WidgetServiceCalls::info(const QString& text) const
{
    Tell(PromptKind::Information, PromptLineBreaks(text), QApplication::activeWindow());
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
    return Prompts().RunDialog(dialog);
}

WidgetServiceCalls widgetServices() { return {}; }

WidgetServices installWidgetServices(WidgetServices services)
{
    // Copies the old set out before moving the new one in, so the caller gets back what it
    // replaced.
    WidgetServices before = installed();
    installed() = std::move(services);
    return before;
}

} // namespace kv
