/*
 * Answers each administration question by handing it to the message helper or dialogs with the
 * stored parent widget, and maps their result codes to the interface's answers.
 */
#include "data/rights/AlertPrompts.h"

#include "core/helpers/Alerts.h"

namespace kv::rights {

bool AlertPrompts::Confirm(const QString& text)
{
    return AlertForm(m_parent)->Confirm(text);
}

PromptAnswer AlertPrompts::YesNoCancel(const QString& text)
{
    switch (AlertForm(m_parent)->YesNoCancel(text)) {
    case kResultYes: return PromptAnswer::Yes;
    case kResultNo: return PromptAnswer::No;
    // Any result other than yes or no, such as closing the box, counts as cancel.
    default: return PromptAnswer::Cancel;
    }
}

bool AlertPrompts::ErrorYesNo(const QString& text)
{
    // Only an explicit yes returns true.
    return Dialogs().Box(AlertKind::Error, AlertCaption(AlertKind::Error), text, AlertButtons::YesNo, m_parent)
        == kResultYes;
}

void AlertPrompts::Info(const QString& text)
{
    AlertForm(m_parent)->Info(text);
}

void AlertPrompts::Error(const QString& text)
{
    AlertForm(m_parent)->Error(text);
}

std::optional<QString> AlertPrompts::Input(const QString& caption, const QString& prompt, const QString& proposal)
{
    return InputBox(caption, prompt, proposal, m_parent);
}

} // namespace kv::rights
