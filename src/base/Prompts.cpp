/*
 * Routes every user dialog through one replaceable IPrompts object. Prompts() returns whatever
 * InstallPrompts() last set, and otherwise falls back to a built-in object that throws kv::Error
 * for each dialog and hands out a do-nothing progress object. Ask and Tell add the caption that
 * matches the kind, and Tell discards the answer. InstallPrompts only swaps a raw pointer, so the
 * installed object must outlive every Prompts() call made while it is in place.
 */
#include "base/Prompts.h"

#include "base/Error.h"

namespace kv {

// Only four kinds have a caption of their own; every other kind, Message and Input included, gets
// the program name.
QString PromptCaption(PromptKind kind)
{
    switch (kind) {
    case PromptKind::Information:
        return QStringLiteral("Information");
    case PromptKind::Confirmation:
        return QStringLiteral("Bestätigung");
    case PromptKind::Warning:
        return QStringLiteral("Achtung");
    case PromptKind::Error:
        return QStringLiteral("Fehler");
    default:
        return QStringLiteral("Kordavent");
    }
}

namespace {

// Remembers text, position and maximum so that code reading them back sees what it set; nothing is
// drawn, Hide does nothing, and the maximum starts at 100.
class Silent final : public ISplash {
public:
    explicit Silent(const QString& text) : m_text(text) {}
    QString Text() const override { return m_text; }
    void SetText(const QString& text) override { m_text = text; }
    void SetPosition(int position) override { m_position = position; }
    int Position() const override { return m_position; }
    void SetMax(int maximum) override { m_max = maximum; }
    int Max() const override { return m_max; }
    void Hide() override {}
    void SetPosText(int position, const QString& text) override
    {
        m_position = position;
        m_text = text;
    }

private:
    QString m_text;
    int m_position = 0;
    int m_max = 100;
};

// Without a screen nobody could answer: every dialog is refused with its text, so a headless
// run stops instead of hanging or guessing an answer. Progress is simply not shown.
class NoScreenPrompts final : public IPrompts {
public:
    PromptAnswer Box(PromptKind, const QString&, const QString& text, PromptButtons, QWidget*) override
    {
        refuse(text);
    }
    std::optional<QString> Input(const QString&, const QString& prompt, const QString&, QWidget*) override
    {
        refuse(prompt);
    }
    std::optional<QString> EditText(const QString& caption, const QString&, bool, QWidget*) override
    {
        refuse(caption);
    }
    std::optional<int> Choose(const QString& caption, const QStringList&, QWidget*) override { refuse(caption); }
    QString OpenFile(const QString& caption, const QString&, const QString&, QWidget*) override { refuse(caption); }
    QString SaveFile(const QString& caption, const QString&, const QString&, QWidget*) override { refuse(caption); }
    QString Folder(const QString& caption, const QString&, QWidget*) override { refuse(caption); }
    int RunDialog(QDialog&) override { refuse(QStringLiteral("Fenster")); }
    std::shared_ptr<ISplash> Progress(QWidget*, const QString& text, const QPixmap&, bool) override
    {
        return SilentProgress(text);
    }

private:
    // Marked noreturn so that the overrides above, which end in this call, need no return value of
    // their own.
    [[noreturn]] static void refuse(const QString& text)
    {
        throw Error(QStringLiteral("Dialog ohne Bildschirm: %1").arg(text));
    }

};

IPrompts* g_installed = nullptr;

} // namespace

// The <br> pass runs first and ignores case, so "a<BR>b~c" becomes the three lines "a", "b" and
// "c".
QString PromptLineBreaks(const QString& text)
{
    QString out = text;
    out.replace(QStringLiteral("<br>"), QStringLiteral("\n"), Qt::CaseInsensitive);
    out.replace(u'~', u'\n');
    return out;
}

std::shared_ptr<ISplash> SilentProgress(const QString& text)
{
    return std::make_shared<Silent>(text);
}

IPrompts& Prompts()
{
    // Built on first use and kept for the whole run; an installed object takes precedence, and
    // installing nullptr brings the refusal back.
    static NoScreenPrompts refusing;
    return g_installed ? *g_installed : refusing;
}

// Hands back the previous object so the caller can restore it later; ownership stays with whoever
// installed it.
IPrompts* InstallPrompts(IPrompts* prompts)
{
    IPrompts* previous = g_installed;
    g_installed = prompts;
    return previous;
}

PromptAnswer Ask(PromptKind kind, const QString& text, PromptButtons buttons, QWidget* parent)
{
    return Prompts().Box(kind, PromptCaption(kind), text, buttons, parent);
}

void Tell(PromptKind kind, const QString& text, QWidget* parent)
{
    Prompts().Box(kind, PromptCaption(kind), text, PromptButtons::Ok, parent);
}

} // namespace kv
