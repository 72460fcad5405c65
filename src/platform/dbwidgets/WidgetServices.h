#pragma once
// What the widget layer needs from the program around it: messages in German, the beep,
// the columns the connection hides everywhere, and how modal windows are run. The data
// layer installs the program's message helper; tests install answers of their own.
#include <QString>

#include <functional>

class QDialog;

namespace kv {

class Field;

struct WidgetServices {
    std::function<void(const QString&)> warning;   // "Achtung", OK
    std::function<void(const QString&)> info;      // "Information", OK
    std::function<void()> beep;
    // True when the connection's dictionary hides the column for every dataset.
    std::function<bool(const Field&)> hiddenEverywhere;
    // Runs a modal window; returns its result code (QDialog::exec by default).
    std::function<int(QDialog&)> exec;
};

// The installed services; unset members fall back to Qt's own behaviour.
struct WidgetServiceCalls {
    void warning(const QString& text) const;
    void info(const QString& text) const;
    void beep() const;
    bool hiddenEverywhere(const Field& field) const;
    int exec(QDialog& dialog) const;
};

WidgetServiceCalls widgetServices();
// Replaces the services; returns the ones installed before.
WidgetServices installWidgetServices(WidgetServices services);

} // namespace kv
