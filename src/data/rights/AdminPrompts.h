#pragma once
// The questions and messages of the rights administration. The window passes an adapter
// on the program's message helper; tests pass a scripted one.
#include <QString>

#include <optional>

namespace kv::rights {

enum class PromptAnswer { Yes, No, Cancel };

class IAdminPrompts {
public:
    virtual ~IAdminPrompts() = default;
    virtual bool Confirm(const QString& text) = 0;             // yes/no question; true for yes
    virtual PromptAnswer YesNoCancel(const QString& text) = 0; // yes/no/cancel question
    virtual bool ErrorYesNo(const QString& text) = 0;          // error box with yes/no; true for yes
    virtual void Info(const QString& text) = 0;
    virtual void Error(const QString& text) = 0;
    // Input line; nullopt when cancelled.
    virtual std::optional<QString> Input(const QString& caption, const QString& prompt, const QString& proposal) = 0;
};

} // namespace kv::rights
