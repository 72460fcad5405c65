#pragma once
// The demo database fixture of the dataset tests plus recorded widget services: messages
// and beeps are collected, modal windows run through a test callback instead of exec().
#include "platform/dataset/DatasetFixture.h"
#include "platform/dbwidgets/WidgetServices.h"

#include <QDialog>

class WidgetTest : public DatasetTest {
protected:
    void SetUp() override
    {
        DatasetTest::SetUp();
        kv::WidgetServices s;
        s.warning = [this](const QString& t) { messages << t; };
        s.info = [this](const QString& t) { messages << t; };
        s.beep = [this] { ++beeps; };
        s.exec = [this](QDialog& d) {
            if (!onExec) {
                ADD_FAILURE() << "unexpected window " << d.windowTitle().toStdString();
                return int(QDialog::Rejected);
            }
            return onExec(d);
        };
        m_before = kv::installWidgetServices(std::move(s));
    }

    void TearDown() override
    {
        kv::installWidgetServices(m_before);
        DatasetTest::TearDown();
    }

    QStringList messages;
    int beeps = 0;
    std::function<int(QDialog&)> onExec;

private:
    kv::WidgetServices m_before;
};
