#pragma once
// Prompts for a run without a person at the screen that still wants to see what the program
// says (the start with typed logins from standard input): every text goes to standard error at
// once; messages are acknowledged, questions and choices are refused with kv::Error.
#include "base/Prompts.h"

namespace kv {

class ConsolePrompts final : public IPrompts {
public:
    ConsolePrompts();
    ~ConsolePrompts() override;
    ConsolePrompts(const ConsolePrompts&) = delete;
    ConsolePrompts& operator=(const ConsolePrompts&) = delete;

    PromptAnswer Box(PromptKind kind, const QString& caption, const QString& text, PromptButtons buttons,
                     QWidget* parent) override;
    std::optional<QString> Input(const QString& caption, const QString& prompt, const QString& defaultText,
                                 QWidget* parent) override;
    std::optional<QString> EditText(const QString& caption, const QString& text, bool readOnly,
                                    QWidget* parent) override;
    std::optional<int> Choose(const QString& caption, const QStringList& items, QWidget* parent) override;
    QString OpenFile(const QString& caption, const QString& folder, const QString& filter, QWidget* parent) override;
    QString SaveFile(const QString& caption, const QString& suggestion, const QString& filter,
                     QWidget* parent) override;
    QString Folder(const QString& caption, const QString& folder, QWidget* parent) override;
    int RunDialog(QDialog& dialog) override;
    std::shared_ptr<ISplash> Progress(QWidget* owner, const QString& text, const QPixmap& picture,
                                      bool noProgress) override;

private:
    IPrompts* m_previous = nullptr;
};

} // namespace kv
