#pragma once
// What the widget layer needs from the program around it: the beep and the columns the
// connection hides everywhere (installable), and its messages and modal windows, which go
// through kv::Prompts() like every other dialog.
#include <QString>

#include <functional>

class QDialog;

namespace kv {

class Field;

struct WidgetServices {
    std::function<void()> beep;
    // True when the connection's dictionary hides the column for every dataset.
    std::function<bool(const Field&)> hiddenEverywhere;
};

// The installed services; unset members fall back to Qt's own behaviour.
struct WidgetServiceCalls {
    void warning(const QString& text) const; // "Achtung", OK, through Prompts()
    void info(const QString& text) const;    // "Information", OK, through Prompts()
    void beep() const;
    bool hiddenEverywhere(const Field& field) const;
    int exec(QDialog& dialog) const; // Prompts().RunDialog
};

WidgetServiceCalls widgetServices();
// Replaces the services; returns the ones installed before.
WidgetServices installWidgetServices(WidgetServices services);

} // namespace kv
