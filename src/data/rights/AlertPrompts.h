/*
 * Declares the dialog-backed IAdminPrompts that the administration window passes in.
 */
#pragma once
// The administration's questions through the program's message helper and dialogs.
#include "data/rights/AdminPrompts.h"

class QWidget;

namespace kv::rights {

class AlertPrompts final : public IAdminPrompts {
public:
    explicit AlertPrompts(QWidget* parent = nullptr) : m_parent(parent) {}

    bool Confirm(const QString& text) override;
    PromptAnswer YesNoCancel(const QString& text) override;
    bool ErrorYesNo(const QString& text) override;
    void Info(const QString& text) override;
    void Error(const QString& text) override;
    std::optional<QString> Input(const QString& caption, const QString& prompt, const QString& proposal) override;

private:
    // The parent given to every dialog; this class does not delete it, and it may be null.
    QWidget* m_parent;
};

} // namespace kv::rights
