/*
 * Stands in for the program's prompts during a test: the constructor installs the object through
 * kv::InstallPrompts, and the destructor installs again whatever that call returned. Builder calls
 * such as Yes, Text or Pick append typed answers to one queue. Each prompt method first records
 * what it would show in m_shown, then takes the front answer with take<T>. take fails the test and
 * throws kv::Error when the queue is empty or the front answer is of the wrong kind. Progress
 * windows report their texts back through record, so texts() lists them in order among boxes and
 * inputs.
 */
#include "support/ScriptedPrompts.h"

#include "base/Error.h"

#include <QDialog>

#include <gtest/gtest.h>

namespace kvtest {

using kv::PromptAnswer;
using kv::PromptButtons;
using kv::PromptKind;

namespace {

// The progress window of a test: records what it would show.
class RecordingSplash final : public kv::ISplash {
public:
    // Records the first text at construction, so a progress window that is never updated still
    // appears in the owner's list.
    RecordingSplash(ScriptedPrompts& owner, const QString& text) : m_owner(owner), m_text(text)
    {
        m_owner.record(PromptKind::Progress, QString(), text);
    }
    QString Text() const override { return m_text; }
    void SetText(const QString& text) override
    {
        m_text = text;
        // Each new text is recorded as another Progress entry with an empty caption; changes of
        // position and maximum are not recorded.
        m_owner.record(PromptKind::Progress, QString(), text);
    }
    void SetPosition(int position) override { m_position = position; }
    int Position() const override { return m_position; }
    void SetMax(int maximum) override { m_max = maximum; }
    int Max() const override { return m_max; }
    void Hide() override {}
    void SetPosText(int position, const QString& text) override
    {
        SetPosition(position);
        SetText(text);
    }

private:
    ScriptedPrompts& m_owner;
    QString m_text;
    int m_position = 0;
    int m_max = 100;
};

} // namespace

// Installing happens in the initializer, so the object answers prompts from the moment it exists;
// the returned object kept in m_previous is what the destructor installs again.
ScriptedPrompts::ScriptedPrompts() : m_previous(kv::InstallPrompts(this)) {}

ScriptedPrompts::~ScriptedPrompts() { kv::InstallPrompts(m_previous); }

ScriptedPrompts& ScriptedPrompts::Yes()
{
    m_answers << Button{PromptAnswer::Yes};
    return *this;
}

ScriptedPrompts& ScriptedPrompts::No()
{
    m_answers << Button{PromptAnswer::No};
    return *this;
}

ScriptedPrompts& ScriptedPrompts::Help()
{
    m_answers << Button{PromptAnswer::Help};
    return *this;
}

ScriptedPrompts& ScriptedPrompts::Cancel()
{
    m_answers << Button{PromptAnswer::Cancel};
    return *this;
}

ScriptedPrompts& ScriptedPrompts::Text(const QString& text)
{
    m_answers << Entry{text};
    return *this;
}

ScriptedPrompts& ScriptedPrompts::Path(const QString& path)
{
    m_answers << File{path};
    return *this;
}

// Unlike the queued answers, this replaces any earlier standing reply and is never used up;
// RunDialog falls back to it only when the front of the queue is not a Window answer.
ScriptedPrompts& ScriptedPrompts::EveryDialog(std::function<int(QDialog&)> answer)
{
    m_everyDialog = std::move(answer);
    return *this;
}

ScriptedPrompts& ScriptedPrompts::Pick(const QString& item)
{
    m_answers << Item{item};
    return *this;
}

ScriptedPrompts& ScriptedPrompts::Dialog(std::function<int(QDialog&)> answer)
{
    m_answers << Window{std::move(answer)};
    return *this;
}

// Gives the texts of all kinds together, including progress and box texts, in the order they were
// recorded.
QStringList ScriptedPrompts::texts() const
{
    QStringList out;
    for (const ShownPrompt& a : m_shown)
        out << a.text;
    return out;
}

namespace {
// One member of every prompt of a kind, in order.
template <class Member>
QStringList column(const QList<ShownPrompt>& shown, PromptKind kind, Member member)
{
    // member is a pointer to a QString member of ShownPrompt, so this one helper serves texts,
    // captions and offered.
    QStringList out;
    for (const ShownPrompt& a : shown)
        if (a.kind == kind)
            out << a.*member;
    return out;
}
} // namespace

QStringList ScriptedPrompts::texts(PromptKind kind) const { return column(m_shown, kind, &ShownPrompt::text); }
QStringList ScriptedPrompts::captions(PromptKind kind) const { return column(m_shown, kind, &ShownPrompt::caption); }
// For Choice prompts the offered text holds the items joined by newlines; for Text prompts it
// holds the text that was handed in.
QStringList ScriptedPrompts::offered(PromptKind kind) const { return column(m_shown, kind, &ShownPrompt::defaultText); }

// defaultText stays empty for callers that pass none; Box sets buttons on the new entry right
// after, and other kinds keep the Ok default.
void ScriptedPrompts::record(PromptKind kind, const QString& caption, const QString& text, const QString& defaultText)
{
    m_shown << ShownPrompt{kind, caption, text, defaultText};
}

// ADD_FAILURE marks the test failed even if the code under test catches the kv::Error, and the
// throw keeps this [[noreturn]] function from returning.
void ScriptedPrompts::fail(const QString& message)
{
    ADD_FAILURE() << message.toStdString();
    throw kv::Error(message);
}

template <typename T>
T ScriptedPrompts::take(const QString& what)
{
    // On a kind mismatch the answer has already been taken off the queue before the failure is
    // raised.
    if (m_answers.isEmpty())
        fail(QStringLiteral("Unerwartete Frage ohne vorbereitete Antwort: %1").arg(what));
    const Answer answer = m_answers.takeFirst();
    if (!std::holds_alternative<T>(answer))
        fail(QStringLiteral("Die nächste vorbereitete Antwort passt nicht zu: %1").arg(what));
    return std::get<T>(answer);
}

// Ok and Abort boxes answer themselves without using the queue. YesNo rejects a queued Cancel or
// Help, and YesNoHelp rejects Cancel. YesNoCancel passes any Button through. Example: with
// Yes().Cancel() queued, a YesNo box returns Yes and a following YesNoCancel box returns Cancel.
PromptAnswer ScriptedPrompts::Box(PromptKind kind, const QString& caption, const QString& text, PromptButtons buttons,
                                  QWidget*)
{
    record(kind, caption, text);
    // record has just appended the entry, so last() is the one for this box.
    m_shown.last().buttons = buttons;
    switch (buttons) {
    case PromptButtons::Ok:
        return PromptAnswer::Ok;
    case PromptButtons::Abort:
        return PromptAnswer::Abort;
    case PromptButtons::YesNo: {
        const PromptAnswer a = take<Button>(text).answer;
        if (a == PromptAnswer::Cancel)
            fail(QStringLiteral("Abbruch ist bei einer Ja/Nein-Frage nicht möglich: %1").arg(text));
        if (a == PromptAnswer::Help)
            fail(QStringLiteral("Hilfe ist bei einer Ja/Nein-Frage nicht möglich: %1").arg(text));
        return a;
    }
    case PromptButtons::YesNoCancel:
        return take<Button>(text).answer;
    case PromptButtons::YesNoHelp: {
        const PromptAnswer a = take<Button>(text).answer;
        if (a == PromptAnswer::Cancel)
            fail(QStringLiteral("Abbruch ist bei einer Ja/Nein/Hilfe-Frage nicht möglich: %1").arg(text));
        return a;
    }
    }
    // Reached only for a PromptButtons value that none of the cases handle.
    return PromptAnswer::Ok;
}

// A Cancel button at the front answers an input line or editable text with nullopt and is
// consumed. Otherwise an Entry must be next. An empty queue falls through to take, which fails.
std::optional<QString> ScriptedPrompts::cancelOr(const QString& what)
{
    if (!m_answers.isEmpty())
        if (auto* b = std::get_if<Button>(&m_answers.first()); b && b->answer == PromptAnswer::Cancel) {
            m_answers.removeFirst();
            return std::nullopt;
        }
    return take<Entry>(what).text;
}

std::optional<QString> ScriptedPrompts::Input(const QString& caption, const QString& prompt, const QString& defaultText,
                                              QWidget*)
{
    record(PromptKind::Input, caption, prompt, defaultText);
    return cancelOr(prompt);
}

std::optional<QString> ScriptedPrompts::EditText(const QString& caption, const QString& text, bool readOnly, QWidget*)
{
    // The caption is recorded as the text as well, and the text being edited goes into
    // defaultText, so offered(PromptKind::Text) shows what was handed in.
    record(PromptKind::Text, caption, caption, text);
    if (readOnly)
        return text; // a text only to read needs no answer
    return cancelOr(caption);
}

std::optional<int> ScriptedPrompts::Choose(const QString& caption, const QStringList& items, QWidget*)
{
    // The items offered are recorded one a line, so a test can check what was offered.
    record(PromptKind::Choice, caption, caption, items.join(u'\n'));
    // This is the same Cancel check as in cancelOr. Otherwise the Item text is looked up in items:
    // with items A, B and Pick("B") the result is 1. Duplicate items resolve to the first match,
    // and a text not offered fails the test.
    if (!m_answers.isEmpty())
        if (auto* b = std::get_if<Button>(&m_answers.first()); b && b->answer == PromptAnswer::Cancel) {
            m_answers.removeFirst();
            return std::nullopt;
        }
    const QString wanted = take<Item>(caption).text;
    const int index = int(items.indexOf(wanted));
    if (index < 0)
        fail(QStringLiteral("\"%1\" steht nicht zur Auswahl: %2").arg(wanted, caption));
    return index;
}

// The queued path is returned as is. An empty path is how a test scripts a cancelled choice. The
// callers' folder and filter arguments play no part.
QString ScriptedPrompts::choose(PromptKind kind, const QString& caption)
{
    record(kind, caption, caption);
    return take<File>(caption).path;
}

QString ScriptedPrompts::OpenFile(const QString& caption, const QString&, const QString&, QWidget*)
{
    return choose(PromptKind::FileOpen, caption);
}

QString ScriptedPrompts::SaveFile(const QString& caption, const QString&, const QString&, QWidget*)
{
    return choose(PromptKind::FileSave, caption);
}

QString ScriptedPrompts::Folder(const QString& caption, const QString&, QWidget*)
{
    return choose(PromptKind::Folder, caption);
}

int ScriptedPrompts::RunDialog(QDialog& dialog)
{
    const QString title = dialog.windowTitle();
    record(PromptKind::Dialog, title, title);
    // A queued Window answer takes precedence over the standing EveryDialog reply. With neither,
    // take fails and names the dialog's window title.
    const bool queued = !m_answers.isEmpty() && std::holds_alternative<Window>(m_answers.first());
    if (!queued && m_everyDialog)
        return m_everyDialog(dialog);
    return take<Window>(title).answer(dialog);
}

// Each progress window keeps a reference to this object for its record calls.
std::shared_ptr<kv::ISplash> ScriptedPrompts::Progress(QWidget*, const QString& text, const QPixmap&, bool)
{
    return std::make_shared<RecordingSplash>(*this, text);
}

} // namespace kvtest
