/*
 * Saves and restores the main window's state in the "HauptForm" section: the geometry as base64
 * text, the launcher's integer positions and user name, and each switch action's checked state.
 * Saving and restoring walk the same key table and key names, so what one writes the other reads
 * back.
 */
#include "shell/mainform/WindowState.h"

#include "core/IniFile.h"
#include "shell/launcher/Lms.h"
#include "shell/launcher/MenuForm.h"

#include <QAction>

namespace kv::mainform {

namespace {

const QString kSection = QStringLiteral("HauptForm");

// Pairs an ini key with a pointer to the launcher member it holds, so one table serves saving and
// restoring.
struct LauncherKey {
    const char* key;
    int TOBK_LMS::*value;
};
// Adding a launcher integer takes one row here; both functions then handle it.
const LauncherKey kLauncherKeys[] = {
    {"LMS.LastProfileIndex", &TOBK_LMS::LastProfileIndex},
    {"LMS.LastKategorieIndex", &TOBK_LMS::LastKategorieIndex},
    {"LMS.LastItemIndex", &TOBK_LMS::LastItemIndex},
    {"LMS.LastItemView", &TOBK_LMS::LastItemView},
    {"LMS.LastItemSort", &TOBK_LMS::LastItemSort},
    {"LMS.ShortCutKategorieIndex", &TOBK_LMS::ShortCutKategorieIndex},
    {"LMS.ShortCutProfileIndex", &TOBK_LMS::ShortCutProfileIndex},
};

QString SwitchKey(const QAction* action)
{
    // The key comes from the action's object name, so two switches with the same name share one
    // key.
    return action->objectName() + QStringLiteral(".Checked");
}

} // namespace

void SaveWindowState(IniFile& ini, const QByteArray& geometry, const TOBK_LMS& lms, const QList<QAction*>& switches)
{
    // Base64 keeps the binary geometry as plain text in the ini file.
    ini.writeString(kSection, QStringLiteral("Geometry"), QString::fromLatin1(geometry.toBase64()));
    for (const LauncherKey& k : kLauncherKeys)
        ini.writeInteger(kSection, QString::fromLatin1(k.key), lms.*k.value);
    ini.writeString(kSection, QStringLiteral("LMS.UserName"), lms.UserName());
    for (const QAction* a : switches)
        ini.writeInteger(kSection, SwitchKey(a), a->isChecked() ? 1 : 0);
}

QByteArray RestoreWindowState(const IniFile& ini, TOBK_LMS& lms, const QList<QAction*>& switches)
{
    const QByteArray geometry = QByteArray::fromBase64(ini.readString(kSection, QStringLiteral("Geometry")).toLatin1());
    for (const LauncherKey& k : kLauncherKeys)
        lms.*k.value = ini.readInteger(kSection, QString::fromLatin1(k.key), lms.*k.value);
    lms.SetUserName(ini.readString(kSection, QStringLiteral("LMS.UserName")));
    for (QAction* a : switches)
        a->setChecked(ini.readBool(kSection, SwitchKey(a), a->isChecked()));
    return geometry;
}

} // namespace kv::mainform
