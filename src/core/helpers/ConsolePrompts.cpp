/*
 * Answers the program's prompts on standard error for runs without a person at the screen. The
 * constructor installs the object as the current prompts and the destructor restores the previous
 * ones, so instances must end in reverse order of creation. Only boxes with an Ok or Abort button
 * and read-only text views get an answer; every other request prints its text and then throws.
 */
#include "core/helpers/ConsolePrompts.h"

#include "base/Error.h"

#include <QDialog>

#include <cstdio>

namespace kv {

namespace {
void print(const QString& text)
{
    // Flushing at once puts each text out before whatever follows, including the throw in refuse.
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
}

[[noreturn]] void refuse(const QString& text)
{
    print(text);
    throw Error(QStringLiteral("Unerwartete Frage ohne vorbereitete Antwort: %1").arg(text));
}
} // namespace

ConsolePrompts::ConsolePrompts() : m_previous(InstallPrompts(this)) {}

ConsolePrompts::~ConsolePrompts() { InstallPrompts(m_previous); }

PromptAnswer ConsolePrompts::Box(PromptKind, const QString&, const QString& text, PromptButtons buttons, QWidget*)
{
    switch (buttons) {
    case PromptButtons::Ok:
        print(text);
        return PromptAnswer::Ok;
    case PromptButtons::Abort:
        print(text);
        return PromptAnswer::Abort;
    default:
        // Yes/No and Yes/No/Cancel boxes land here. refuse throws, so no answer is ever returned.
        refuse(text);
    }
}

std::optional<QString> ConsolePrompts::Input(const QString&, const QString& prompt, const QString&, QWidget*)
{
    refuse(prompt);
}

std::optional<QString> ConsolePrompts::EditText(const QString& caption, const QString& text, bool readOnly, QWidget*)
{
    if (!readOnly)
        refuse(caption);
    // A read-only view has nothing to edit, so the text comes back unchanged.
    print(text);
    return text;
}

std::optional<int> ConsolePrompts::Choose(const QString& caption, const QStringList&, QWidget*) { refuse(caption); }
QString ConsolePrompts::OpenFile(const QString& caption, const QString&, const QString&, QWidget*) { refuse(caption); }
QString ConsolePrompts::SaveFile(const QString& caption, const QString&, const QString&, QWidget*) { refuse(caption); }
QString ConsolePrompts::Folder(const QString& caption, const QString&, QWidget*) { refuse(caption); }
int ConsolePrompts::RunDialog(QDialog& dialog) { refuse(dialog.windowTitle()); }

std::shared_ptr<ISplash> ConsolePrompts::Progress(QWidget*, const QString& text, const QPixmap&, bool)
{
    return SilentProgress(text);
}

} // namespace kv
