#pragma once
// German texts for the platform's standard dialogs and key names.
#include <QString>

class QCoreApplication;

namespace kv {

// The German form of a standard dialog or key text ("&Yes" -> "Ja", "Ctrl+" -> "Strg+"),
// or the text itself when it has none.
QString GermanPlatformText(const QString& text);

// Installs Qt's own German catalogue and, above it, our table, so that buttons,
// captions and shortcut texts ("Strg+Umsch+A") appear in German.
void InstallGermanTexts(QCoreApplication& app);

} // namespace kv
