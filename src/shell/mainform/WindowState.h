#pragma once
// What the main window keeps per user in the "HauptForm" section of the user settings: its
// geometry, the launcher's last positions and user name, and the option switches.
#include <QByteArray>
#include <QList>

class QAction;

namespace kv {
class IniFile;
class TOBK_LMS;
} // namespace kv

namespace kv::mainform {

// Writes the geometry, the launcher's positions and user name and each switch's state
// ("<object name>.Checked" = 1 or 0).
void SaveWindowState(IniFile& ini, const QByteArray& geometry, const TOBK_LMS& lms, const QList<QAction*>& switches);

// Reads them back into the launcher and the switches; a missing key keeps the current value
// (the user name becomes empty). Returns the stored geometry (empty when none).
QByteArray RestoreWindowState(const IniFile& ini, TOBK_LMS& lms, const QList<QAction*>& switches);

} // namespace kv::mainform
