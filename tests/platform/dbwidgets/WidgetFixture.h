#pragma once
// The demo database fixture of the dataset tests plus recorded widget services: messages
// (through the prompts double) and beeps are collected, modal windows run through a test
// callback instead of exec().
#include "platform/dataset/DatasetFixture.h"
#include "platform/dbwidgets/WidgetServices.h"

#include <QDialog>

class WidgetTest : public DatasetTest {
protected:
    void SetUp() override
    {
        DatasetTest::SetUp();
        kv::WidgetServices s;
        s.beep = [this] { ++beeps; };
        m_before = kv::installWidgetServices(std::move(s));
        prompts.EveryDialog([this](QDialog& d) {
            if (!onExec) {
                ADD_FAILURE() << "unexpected window " << d.windowTitle().toStdString();
                return int(QDialog::Rejected);
            }
            return onExec(d);
        });
    }

    void TearDown() override
    {
        kv::installWidgetServices(m_before);
        DatasetTest::TearDown();
    }

    // Warnings and information shown, in order.
    QStringList messages() const
    {
        QStringList out;
        for (const kvtest::ShownPrompt& p : prompts.shown())
            if (p.kind == kv::PromptKind::Warning || p.kind == kv::PromptKind::Information)
                out << p.text;
        return out;
    }
    int beeps = 0;
    std::function<int(QDialog&)> onExec;

private:
    kv::WidgetServices m_before;
};
