#pragma once
// Opening help and documentation addresses. Only web and file addresses are opened; any
// other scheme (a program launcher, a script) is refused.
#include <QString>
#include <QUrl>

#include <functional>

class QWidget;

namespace kv::mainform {

// http, https and file addresses with a target; everything else is refused.
bool IsAllowedDocumentUrl(const QUrl& url);

// Opens the address with the desktop's handler; false when refused or not opened.
bool OpenDocument(const QString& address);
// Tests replace the desktop's handler; nullptr restores it.
void SetDocumentOpener(std::function<bool(const QUrl&)> opener);

// The documentation start page ("Info" / "Dokumentation" of the configuration).
QString DocumentationStartPage();
// The help address of a context number: the "Info" / "Hilfe" address with "context=<n>".
QString HelpContextAddress(const QString& helpBase, int context);
QString HelpBaseAddress();

QString DocumentRefusedText(const QString& address);

// The help context number of the focused control (or its nearest parent with one), else of
// the active window; 0 for none.
int HelpContextOf(const QWidget* focus, const QWidget* activeWindow);
// Opens a help or documentation address; says "Keine Hilfe" for a blank one and the refusal
// when it is not opened.
void OpenHelpAddress(const QString& address, QWidget* parent);
// Opens the documentation start page once per new release; a refusal is logged.
void ShowFirstStartPage();

} // namespace kv::mainform
