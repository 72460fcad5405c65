#pragma once
// A fresh database with the catalogue loaded, and prompts that answer from a script.
#include "base/Error.h"
#include "data/rights/AdminPrompts.h"
#include "data/rights/Policy.h"
#include "data/rights/PolicyCatalogue.h"
#include "platform/firebird/Connection.h"
#include "platform/firebird/Statement.h"
#include "platform/firebird/Transaction.h"
#include "support/Builders.h"
#include "support/Statements.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <QList>
#include <QStringList>

#include <deque>
#include <memory>
#include <variant>

namespace rightstest {

using kv::rights::PromptAnswer;

class ScriptedPrompts final : public kv::rights::IAdminPrompts {
public:
    struct Typed { std::optional<QString> text; };
    using Answer = std::variant<PromptAnswer, Typed>;

    ScriptedPrompts& answer(PromptAnswer a) { m_answers.push_back(a); return *this; }
    ScriptedPrompts& input(std::optional<QString> text) { m_answers.push_back(Typed{std::move(text)}); return *this; }

    QStringList shown;     // every text, in order
    QStringList proposals; // what input boxes offered
    QStringList captions;  // input box captions
    int pending() const { return int(m_answers.size()); }

    bool Confirm(const QString& text) override { return takeButton(text) == PromptAnswer::Yes; }
    PromptAnswer YesNoCancel(const QString& text) override { return takeButton(text); }
    bool ErrorYesNo(const QString& text) override { return takeButton(text) == PromptAnswer::Yes; }
    void Info(const QString& text) override { shown << text; }
    void Error(const QString& text) override { shown << text; }
    std::optional<QString> Input(const QString& caption, const QString& prompt, const QString& proposal) override
    {
        shown << prompt;
        captions << caption;
        proposals << proposal;
        if (m_answers.empty() || !std::holds_alternative<Typed>(m_answers.front()))
            throw kv::Error(QStringLiteral("unexpected input box: ") + prompt);
        const Typed typed = std::get<Typed>(m_answers.front());
        m_answers.pop_front();
        return typed.text;
    }

private:
    PromptAnswer takeButton(const QString& text)
    {
        shown << text;
        if (m_answers.empty() || !std::holds_alternative<PromptAnswer>(m_answers.front()))
            throw kv::Error(QStringLiteral("unexpected question: ") + text);
        const PromptAnswer a = std::get<PromptAnswer>(m_answers.front());
        m_answers.pop_front();
        return a;
    }
    std::deque<Answer> m_answers;
};

class RightsDb : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = kvtest::TestDatabase::fresh();
        db = kvtest::TestDatabase::connect(path);
        kv::rights::LoadCatalogue(catalogue);
    }
    void TearDown() override
    {
        db.reset();
    }

    // Runs one statement and commits it.
    void exec(const QString& sql, const QVariantList& params = {}) { kvtest::exec(*db, sql, params); }
    qint64 scalar(const QString& sql, const QVariantList& params = {})
    {
        kv::fb::Transaction tx(*db);
        kv::fb::Cursor c(tx, sql, params);
        return c.next() ? c.asInt64(0) : -1;
    }
    int account(const QString& name, int typ, const QString& pw = {}, int active = 1)
    {
        return kvtest::build::account(
            *db, {.name = name, .typ = typ, .password = pw.isEmpty() ? QVariant() : QVariant(pw), .active = active != 0});
    }
    void member(int group, int child) { kvtest::build::addMember(*db, group, child); }

    QString path;
    std::unique_ptr<kv::fb::Connection> db;
    kv::rights::TOBK_RightManager catalogue;
    ScriptedPrompts prompts;
};

} // namespace rightstest
