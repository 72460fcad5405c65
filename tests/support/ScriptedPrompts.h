#pragma once
// The one prompts double of the tests: installs itself for its lifetime, answers questions,
// input lines, texts, file choices and program-built windows from a queue in order, and
// records every text shown (kind, caption, text), so a test checks the exact German message.
// A question with no fitting answer left fails the test with the question's text (and throws
// kv::Error, so the code under test stops there).
#include "base/Prompts.h"

#include <QList>
#include <QStringList>

#include <functional>
#include <optional>
#include <variant>

namespace kvtest {

struct ShownPrompt {
    kv::PromptKind kind;
    QString caption;
    QString text;
    QString defaultText; // input lines and texts: what was offered
    kv::PromptButtons buttons = kv::PromptButtons::Ok; // boxes: the buttons offered
};

class ScriptedPrompts final : public kv::IPrompts {
public:
    ScriptedPrompts();
    ~ScriptedPrompts() override;
    ScriptedPrompts(const ScriptedPrompts&) = delete;
    ScriptedPrompts& operator=(const ScriptedPrompts&) = delete;

    // Answers, used in the order given.
    ScriptedPrompts& Yes();
    ScriptedPrompts& No();
    ScriptedPrompts& Help();               // Yes/No/Help question
    ScriptedPrompts& Cancel();             // Yes/No/Cancel question, input line or text
    ScriptedPrompts& Text(const QString&); // input line or text
    ScriptedPrompts& Path(const QString&); // file or folder choice; empty means cancelled
    ScriptedPrompts& Pick(const QString& item); // list choice: the item with this text (Cancel: none)
    // A program-built window: the function fills it as a user would and returns its result.
    ScriptedPrompts& Dialog(std::function<int(QDialog&)> answer);
    // Answers every program-built window that has no queued answer (a fixture's standing reply).
    ScriptedPrompts& EveryDialog(std::function<int(QDialog&)> answer);

    const QList<ShownPrompt>& shown() const { return m_shown; }
    QStringList texts() const; // every text shown, in order
    QStringList texts(kv::PromptKind kind) const;
    QStringList captions(kv::PromptKind kind) const;
    QStringList offered(kv::PromptKind kind) const; // the default texts of input lines and texts
    int pendingAnswers() const { return int(m_answers.size()); }

    kv::PromptAnswer Box(kv::PromptKind kind, const QString& caption, const QString& text, kv::PromptButtons buttons,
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
    std::shared_ptr<kv::ISplash> Progress(QWidget* owner, const QString& text, const QPixmap& picture,
                                          bool noProgress) override;

    // Called by the progress windows this object hands out.
    void record(kv::PromptKind kind, const QString& caption, const QString& text, const QString& defaultText = {});

private:
    struct Button { kv::PromptAnswer answer; };
    struct Entry { std::optional<QString> text; };
    struct File { QString path; };
    struct Window { std::function<int(QDialog&)> answer; };
    struct Item { QString text; };
    using Answer = std::variant<Button, Entry, File, Window, Item>;
    template <typename T> T take(const QString& what);
    [[noreturn]] void fail(const QString& message);
    std::optional<QString> cancelOr(const QString& what);
    QString choose(kv::PromptKind kind, const QString& caption);

    QList<ShownPrompt> m_shown;
    QList<Answer> m_answers;
    std::function<int(QDialog&)> m_everyDialog;
    kv::IPrompts* m_previous = nullptr;
};

} // namespace kvtest
