#pragma once
// Windows that show text without asking anything: the desktop notification of workstation
// messages and the non-modal text windows long runs write their progress into.
#include <QString>

class QDialog;

namespace kv {

// A notification in the corner of the screen that never takes the focus; closes itself.
void ShowDesktopAlert(const QString& header, const QString& text, int milliseconds);

// A non-modal window with a read-only text ("Memo"); deleted when closed.
QDialog* TextWindow(const QString& caption);
// The same for formatted text ("Html").
QDialog* HtmlTextWindow(const QString& caption);

} // namespace kv
