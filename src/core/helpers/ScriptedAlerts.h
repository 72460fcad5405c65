#pragma once
// Dialogs for tests: answers questions, input boxes and file choices from a queue in
// order and records every text shown (kind, caption, text), so a test can check the
// exact German message. A question with no fitting answer left throws kv::Error with
// the question's text, which fails the test. Installs itself for its lifetime.
#include "core/helpers/Alerts.h"

#include <QList>

#include <variant>

namespace kv {

struct ShownAlert {
    AlertKind kind;
    QString caption;
    QString text;
    QString defaultText; // input boxes: the text offered
};

class ScriptedAlerts final : public IDialogs {
public:
    ScriptedAlerts();
    ~ScriptedAlerts() override;
    ScriptedAlerts(const ScriptedAlerts&) = delete;
    ScriptedAlerts& operator=(const ScriptedAlerts&) = delete;

    // Answers, used in the order given.
    ScriptedAlerts& Yes();
    ScriptedAlerts& No();
    ScriptedAlerts& Cancel();             // Yes/No/Cancel question or input box
    ScriptedAlerts& Text(const QString&); // input box
    ScriptedAlerts& Path(const QString&); // file or folder choice; empty means cancelled

    const QList<ShownAlert>& shown() const { return m_shown; }
    QStringList texts() const;            // every text shown, in order
    QStringList texts(AlertKind kind) const;
    int pendingAnswers() const { return int(m_answers.size()); }

    int Box(AlertKind kind, const QString& caption, const QString& text, AlertButtons buttons,
            QWidget* parent) override;
    std::optional<QString> Input(const QString& caption, const QString& prompt, const QString& defaultText,
                                 QWidget* parent) override;
    QString OpenFile(const QString& caption, const QString& folder, const QString& filter,
                     QWidget* parent) override;
    QString SaveFile(const QString& caption, const QString& suggestion, const QString& filter,
                     QWidget* parent) override;
    QString Folder(const QString& caption, const QString& folder, QWidget* parent) override;
    std::shared_ptr<ISplash> Progress(QWidget* owner, const QString& text, const QPixmap& picture,
                                      bool noProgress) override;

    // Called by the progress windows this object hands out.
    void record(AlertKind kind, const QString& caption, const QString& text, const QString& defaultText = {});

private:
    struct Button { int code; };
    struct Entry { std::optional<QString> text; };
    struct File { QString path; };
    using Answer = std::variant<Button, Entry, File>;
    template <typename T> T take(const QString& what);
    QString choose(AlertKind kind, const QString& caption);

    QList<ShownAlert> m_shown;
    QList<Answer> m_answers;
    IDialogs* m_previous = nullptr;
};

} // namespace kv
