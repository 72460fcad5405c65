#pragma once
// The program's Qt dialogs behind kv::Prompts() (German captions and buttons), and the
// message helper IAlertForm with its short forms, all on Prompts(): tests install the
// scripted double of tests/support and see every text these show.
#include "base/Prompts.h"

#include <QString>

#include <memory>
#include <optional>

class QMessageBox;
class QWidget;

namespace kv {

// Installs the Qt dialogs as the program's prompts (main() and the gallery do, once).
void InstallQtPrompts();

// The message helper. Every text first has "<br>" (any case) and then "~" replaced
// by a line break.
class IAlertForm {
public:
    virtual ~IAlertForm() = default;
    virtual void Msg(const QString& text) = 0;               // plain message
    virtual void Info(const QString& text) = 0;              // "Information", OK
    virtual bool Confirm(const QString& text) = 0;           // "Bestätigung", Yes/No; true for Yes
    virtual bool WarnConfirm(const QString& text) = 0;       // "Achtung", Yes/No; true for Yes
    virtual PromptAnswer YesNo(const QString& text) = 0;     // "Bestätigung", Yes/No
    virtual void Warning(const QString& text) = 0;           // "Achtung", OK
    virtual void Error(const QString& text) = 0;             // "Fehler", OK
    virtual bool ErrorYesNo(const QString& text) = 0;        // "Fehler", Yes/No; true for Yes
    virtual PromptAnswer YesNoCancel(const QString& text) = 0; // "Bestätigung", Yes/No/Cancel
};

// A new message helper for one use; `parent` centres the boxes on a window.
std::shared_ptr<IAlertForm> AlertForm(QWidget* parent = nullptr);

// The plain dialog functions: the text is shown unchanged.
bool MessageYesNo(const QString& text, QWidget* parent = nullptr);   // "Bestätigung"; true for Yes
void MessageAbort(const QString& text, QWidget* parent = nullptr);   // "Fehler" with one "Abbruch" button
void MessageOk(const QString& text, QWidget* parent = nullptr);      // "Information", OK

// Input box and file choices through the installed prompts.
std::optional<QString> InputBox(const QString& caption, const QString& prompt, const QString& defaultText,
                                QWidget* parent = nullptr);
QString ChooseOpenFile(const QString& caption, const QString& folder, const QString& filter,
                       QWidget* parent = nullptr);
QString ChooseSaveFile(const QString& caption, const QString& suggestion, const QString& filter,
                       QWidget* parent = nullptr);
QString ChooseFolder(const QString& caption, const QString& folder, QWidget* parent = nullptr);

// The Qt message box for a kind, buttons labelled "Ja", "Nein", "OK", "Abbruch";
// built here so its texts can be checked without showing it.
std::unique_ptr<QMessageBox> MakeMessageBox(PromptKind kind, const QString& caption, const QString& text,
                                            PromptButtons buttons, QWidget* parent);

} // namespace kv
