/*
 * Answers every prompt without showing anything. A message box returns Ok when the buttons are
 * just Ok and Yes otherwise. Input and text editing return the given default or text unchanged.
 * Choice, file and folder dialogs return no choice or an empty path, and a run dialog returns 0.
 * Progress goes to a silent splash that carries the text.
 */
#pragma once
// Prompts for benchmarks of rules that ask: every question answered Yes, every message
// accepted, so the benchmark measures the work.
#include "base/Prompts.h"

#include <QStringList>

namespace kvbench {

class YesPrompts final : public kv::IPrompts {
public:
    kv::PromptAnswer Box(kv::PromptKind, const QString&, const QString&, kv::PromptButtons b, QWidget*) override
    {
        return b == kv::PromptButtons::Ok ? kv::PromptAnswer::Ok : kv::PromptAnswer::Yes;
    }
    std::optional<QString> Input(const QString&, const QString&, const QString& d, QWidget*) override { return d; }
    std::optional<QString> EditText(const QString&, const QString& t, bool, QWidget*) override { return t; }
    std::optional<int> Choose(const QString&, const QStringList&, QWidget*) override { return std::nullopt; }
    QString OpenFile(const QString&, const QString&, const QString&, QWidget*) override { return {}; }
    QString SaveFile(const QString&, const QString&, const QString&, QWidget*) override { return {}; }
    QString Folder(const QString&, const QString&, QWidget*) override { return {}; }
    int RunDialog(QDialog&) override { return 0; }
    std::shared_ptr<kv::ISplash> Progress(QWidget*, const QString& text, const QPixmap&, bool) override
    {
        return kv::SilentProgress(text);
    }
};

} // namespace kvbench
