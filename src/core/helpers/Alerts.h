#pragma once
// Every message box, question, input box, file choice and progress window of the
// program goes through IDialogs. The program uses Qt dialogs with German texts;
// tests install ScriptedAlerts, which answers from a queue and records every text.
#include <QPixmap>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QMessageBox;
class QWidget;

namespace kv {

class ISplash;

enum class AlertKind { Message, Information, Confirmation, Warning, Error, Input, FileOpen, FileSave, Folder, Progress };

// Button codes as the message boxes have always returned them.
enum AlertResult : int { kResultOk = 1, kResultCancel = 2, kResultAbort = 3, kResultYes = 6, kResultNo = 7 };

enum class AlertButtons { Ok, YesNo, YesNoCancel, Abort };

// The German caption of a box of that kind ("Achtung", "Fehler", "Information", "Bestätigung").
QString AlertCaption(AlertKind kind);

class IDialogs {
public:
    virtual ~IDialogs() = default;
    // A box with the given buttons; returns the code of the button pressed.
    virtual int Box(AlertKind kind, const QString& caption, const QString& text, AlertButtons buttons,
                    QWidget* parent) = 0;
    // An input line; nullopt when cancelled.
    virtual std::optional<QString> Input(const QString& caption, const QString& prompt,
                                         const QString& defaultText, QWidget* parent) = 0;
    // File and folder choices; empty when cancelled.
    virtual QString OpenFile(const QString& caption, const QString& folder, const QString& filter,
                             QWidget* parent) = 0;
    virtual QString SaveFile(const QString& caption, const QString& suggestion, const QString& filter,
                             QWidget* parent) = 0;
    virtual QString Folder(const QString& caption, const QString& folder, QWidget* parent) = 0;
    // A progress window, shown; releasing the last reference closes it.
    virtual std::shared_ptr<ISplash> Progress(QWidget* owner, const QString& text, const QPixmap& picture,
                                              bool noProgress) = 0;
};

// The dialogs in use: the installed ones, else the Qt dialogs.
IDialogs& Dialogs();
// Installs dialogs (nullptr: back to the Qt dialogs); returns the ones installed before.
IDialogs* InstallDialogs(IDialogs* dialogs);

// The message helper. Every text first has "<br>" (any case) and then "~" replaced
// by a line break.
class IAlertForm {
public:
    virtual ~IAlertForm() = default;
    virtual void Msg(const QString& text) = 0;            // plain message
    virtual void Info(const QString& text) = 0;           // "Information", OK
    virtual bool Confirm(const QString& text) = 0;        // "Bestätigung", Yes/No; true for Yes
    virtual bool WarnConfirm(const QString& text) = 0;    // "Achtung", Yes/No; true for Yes
    virtual int YesNo(const QString& text) = 0;           // "Bestätigung", Yes/No; kResultYes or kResultNo
    virtual void Warning(const QString& text) = 0;        // "Achtung", OK
    virtual void Error(const QString& text) = 0;          // "Fehler", OK
    // Beyond the classic slots, for the windows that need them.
    virtual int YesNoCancel(const QString& text) = 0;     // "Bestätigung"; kResultYes/No/Cancel
};

// A new message helper for one use; `parent` centres the boxes on a window.
std::shared_ptr<IAlertForm> AlertForm(QWidget* parent = nullptr);

// The plain dialog functions: the text is shown unchanged.
bool MessageYesNo(const QString& text, QWidget* parent = nullptr);   // "Bestätigung"; true for Yes
void MessageAbort(const QString& text, QWidget* parent = nullptr);   // "Fehler" with one "Abbruch" button
void MessageOk(const QString& text, QWidget* parent = nullptr);      // "Information", OK

// Input box and file choices through the installed dialogs.
std::optional<QString> InputBox(const QString& caption, const QString& prompt, const QString& defaultText,
                                QWidget* parent = nullptr);
QString ChooseOpenFile(const QString& caption, const QString& folder, const QString& filter,
                       QWidget* parent = nullptr);
QString ChooseSaveFile(const QString& caption, const QString& suggestion, const QString& filter,
                       QWidget* parent = nullptr);
QString ChooseFolder(const QString& caption, const QString& folder, QWidget* parent = nullptr);

// The Qt message box for a kind, buttons labelled "Ja", "Nein", "OK", "Abbruch";
// built here so its texts can be checked without showing it.
std::unique_ptr<QMessageBox> MakeMessageBox(AlertKind kind, const QString& caption, const QString& text,
                                            AlertButtons buttons, QWidget* parent);

} // namespace kv
