/*
 * Stands in for the program's dialogs while an instance lives, answering from a queue of prepared
 * answers filled by Yes, No, Cancel, Text and Path. Each dialog call first records what it would
 * show, then takes the next answer in order. A missing answer or one of the wrong kind throws
 * Error, so a test fails on any unplanned question. texts() reads the record back, optionally
 * filtered by kind.
 */
#include "core/helpers/ScriptedAlerts.h"

#include "base/Error.h"
#include "core/helpers/Splash.h"

namespace kv {

namespace {

// The progress window of a test: records what it would show.
class RecordingSplash final : public ISplash {
public:
    RecordingSplash(ScriptedAlerts& owner, const QString& text) : m_owner(owner), m_text(text)
    {
        // The opening text counts as a shown progress message, and so does each later SetText.
        m_owner.record(AlertKind::Progress, QString(), text);
    }
    QString Text() const override { return m_text; }
    void SetText(const QString& text) override
    {
        m_text = text;
        m_owner.record(AlertKind::Progress, QString(), text);
    }
    // Position and maximum are only stored, never recorded as shown.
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
    ScriptedAlerts& m_owner;
    QString m_text;
    int m_position = 0;
    int m_max = 100;
};

} // namespace

// InstallDialogs returns the handler it replaces, and the destructor puts it back, so nested
// instances restore in reverse order.
ScriptedAlerts::ScriptedAlerts() : m_previous(InstallDialogs(this)) {}

ScriptedAlerts::~ScriptedAlerts()
{
    InstallDialogs(m_previous);
}

ScriptedAlerts& ScriptedAlerts::Yes()
{
    m_answers << Button{kResultYes};
    return *this;
}

ScriptedAlerts& ScriptedAlerts::No()
{
    m_answers << Button{kResultNo};
    return *this;
}

ScriptedAlerts& ScriptedAlerts::Cancel()
{
    m_answers << Button{kResultCancel};
    return *this;
}

ScriptedAlerts& ScriptedAlerts::Text(const QString& text)
{
    m_answers << Entry{text};
    return *this;
}

ScriptedAlerts& ScriptedAlerts::Path(const QString& path)
{
    m_answers << File{path};
    return *this;
}

QStringList ScriptedAlerts::texts() const
{
    QStringList out;
    for (const ShownAlert& a : m_shown)
        out << a.text;
    return out;
}

QStringList ScriptedAlerts::texts(AlertKind kind) const
{
    QStringList out;
    for (const ShownAlert& a : m_shown)
        if (a.kind == kind)
            out << a.text;
    return out;
}

void ScriptedAlerts::record(AlertKind kind, const QString& caption, const QString& text,
                            const QString& defaultText)
{
    m_shown << ShownAlert{kind, caption, text, defaultText};
}

template <typename T>
T ScriptedAlerts::take(const QString& what)
{
    if (m_answers.isEmpty())
        throw Error(QStringLiteral("Unerwartete Frage ohne vorbereitete Antwort: %1").arg(what));
    // The answer is removed before its kind is checked, so a mismatched answer is gone when the
    // Error is thrown.
    const Answer answer = m_answers.takeFirst();
    if (!std::holds_alternative<T>(answer))
        throw Error(QStringLiteral("Die nächste vorbereitete Antwort passt nicht zu: %1").arg(what));
    return std::get<T>(answer);
}

int ScriptedAlerts::Box(AlertKind kind, const QString& caption, const QString& text, AlertButtons buttons,
                        QWidget*)
{
    record(kind, caption, text);
    switch (buttons) {
    // Ok and Abort boxes consume no answer, so tests queue nothing for plain messages.
    case AlertButtons::Ok:
        return kResultOk;
    case AlertButtons::Abort:
        return kResultAbort;
    case AlertButtons::YesNo: {
        const int code = take<Button>(text).code;
        // A queued Cancel for a Yes/No question is a test mistake, since that box offers no
        // cancel.
        if (code == kResultCancel)
            throw Error(QStringLiteral("Abbruch ist bei einer Ja/Nein-Frage nicht möglich: %1").arg(text));
        return code;
    }
    case AlertButtons::YesNoCancel:
        return take<Button>(text).code;
    }
    return kResultOk;
}

std::optional<QString> ScriptedAlerts::Input(const QString& caption, const QString& prompt,
                                             const QString& defaultText, QWidget*)
{
    record(AlertKind::Input, caption, prompt, defaultText);
    // A queued Cancel in front of an input prompt stands for the user cancelling and gives no
    // text; any other answer must be a Text entry.
    if (!m_answers.isEmpty()) {
        if (auto* b = std::get_if<Button>(&m_answers.first()); b && b->code == kResultCancel) {
            m_answers.removeFirst();
            return std::nullopt;
        }
    }
    return take<Entry>(prompt).text;
}

QString ScriptedAlerts::choose(AlertKind kind, const QString& caption)
{
    // The caption is stored as the text too, so texts() lists file and folder prompts by caption.
    record(kind, caption, caption);
    return take<File>(caption).path;
}

QString ScriptedAlerts::OpenFile(const QString& caption, const QString&, const QString&, QWidget*)
{
    return choose(AlertKind::FileOpen, caption);
}

QString ScriptedAlerts::SaveFile(const QString& caption, const QString&, const QString&, QWidget*)
{
    return choose(AlertKind::FileSave, caption);
}

QString ScriptedAlerts::Folder(const QString& caption, const QString&, QWidget*)
{
    return choose(AlertKind::Folder, caption);
}

std::shared_ptr<ISplash> ScriptedAlerts::Progress(QWidget*, const QString& text, const QPixmap&, bool)
{
    // The splash keeps a reference to this object and must not be used after it is destroyed.
    return std::make_shared<RecordingSplash>(*this, text);
}

} // namespace kv
