#pragma once
// The one way the program asks or tells the user: messages, questions, text input, longer
// texts, file and folder choices, modal windows the program built, and progress. Every layer
// calls Prompts(); the program installs the Qt dialogs (core/helpers/Alerts.h, German
// captions and buttons), tests install the scripted double of tests/support. A process with
// nothing installed (kordavent-batch, kordavent-db) refuses every dialog with kv::Error.
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QDialog;
class QPixmap;
class QWidget;

namespace kv {

enum class PromptKind { Message, Information, Confirmation, Warning, Error, Input, Text, Choice, FileOpen, FileSave, Folder, Dialog, Progress };

enum class PromptButtons { Ok, YesNo, YesNoCancel, Abort, YesNoHelp };

// The one answer type. The numbers are the button codes message boxes have always returned.
enum class PromptAnswer : int { Ok = 1, Cancel = 2, Abort = 3, Yes = 6, No = 7, Help = 9 };

// The German caption of a box of that kind ("Achtung", "Fehler", "Information", "Bestätigung").
QString PromptCaption(PromptKind kind);

// A progress window: picture, text and a thin bar; closes when the last reference goes.
class ISplash {
public:
    virtual ~ISplash() = default;
    virtual QString Text() const = 0;
    virtual void SetText(const QString& text) = 0;
    virtual void SetPosition(int position) = 0;
    virtual int Position() const = 0;
    virtual void SetMax(int maximum) = 0;
    virtual int Max() const = 0;
    virtual void Hide() = 0;
    virtual void SetPosText(int position, const QString& text) = 0;
};

class IPrompts {
public:
    virtual ~IPrompts() = default;
    // A box with the given buttons; the button pressed.
    virtual PromptAnswer Box(PromptKind kind, const QString& caption, const QString& text, PromptButtons buttons,
                             QWidget* parent) = 0;
    // An input line; nullopt when cancelled.
    virtual std::optional<QString> Input(const QString& caption, const QString& prompt, const QString& defaultText,
                                         QWidget* parent) = 0;
    // A longer text to edit (or only to read); the new text on OK, nullopt when cancelled.
    virtual std::optional<QString> EditText(const QString& caption, const QString& text, bool readOnly,
                                            QWidget* parent) = 0;
    // One of `items` (double click or OK); its index, nullopt when cancelled.
    virtual std::optional<int> Choose(const QString& caption, const QStringList& items, QWidget* parent) = 0;
    // File and folder choices; empty when cancelled.
    virtual QString OpenFile(const QString& caption, const QString& folder, const QString& filter, QWidget* parent) = 0;
    virtual QString SaveFile(const QString& caption, const QString& suggestion, const QString& filter,
                             QWidget* parent) = 0;
    virtual QString Folder(const QString& caption, const QString& folder, QWidget* parent) = 0;
    // A modal window the program built (layout chooser, password dialog …); its result code.
    virtual int RunDialog(QDialog& dialog) = 0;
    // A progress window, shown; releasing the last reference closes it.
    virtual std::shared_ptr<ISplash> Progress(QWidget* owner, const QString& text, const QPixmap& picture,
                                              bool noProgress) = 0;
};

// The prompts in use: the installed ones, else the refusing ones.
IPrompts& Prompts();
// Installs prompts (nullptr: none); returns the ones installed before.
IPrompts* InstallPrompts(IPrompts* prompts);

// "<br>" (any case) and then "~" replaced by a line break, as the message helper shows texts.
QString PromptLineBreaks(const QString& text);

// A progress object that shows nothing (runs without a screen).
std::shared_ptr<ISplash> SilentProgress(const QString& text);

// Short forms on Prompts() with the kind's German caption; the text is shown as given.
PromptAnswer Ask(PromptKind kind, const QString& text, PromptButtons buttons, QWidget* parent = nullptr);
void Tell(PromptKind kind, const QString& text, QWidget* parent = nullptr);

} // namespace kv
