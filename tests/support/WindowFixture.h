#pragma once
// A business window opened as the program opens it: a main widget with an MDI area stands in for
// the main window (module host and child host), every subsystem is registered, windows open
// through the module manager on a copy of the demo company, and the prompts double answers.
#include "data/rights/Policy.h"
#include "shell/modules/ModuleHost.h"
#include "shell/modules/ModuleManager.h"
#include "shell/window/MdiChildForm.h"
#include "support/ScriptedPrompts.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStringList>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace kv {
class TOBK_Connection;
namespace fb { class Connection; }
}

namespace kvtest {

class WindowHost : public kv::IModuleHost, public kv::IChildHost {
public:
    WindowHost();
    // A policy of the catalogue: right `id`, shown as `caption`, opening module `tag`.
    void AddPolicy(const QString& id, const QString& caption, int tag, bool granted = true);

    QWidget main;
    QWidget* toolHost = nullptr;
    QMdiArea* mdi = nullptr;
    kv::rights::TOBK_RightManager rights;
    kv::TOBK_Connection* connection = nullptr;
    bool terminating = false;
    // What the logged-in user is, as the main window would say it.
    QString userName = QStringLiteral("DEMO");
    QString vertreterFilter;
    int accountNr = 1;
    int werksFilter = 0;
    bool plant2 = false;
    bool adminMode = false;
    QStringList calls; // what the host was asked for, in order ("report 901", "usage 0 9000 TWidgetGallery" …)

    // IModuleHost
    QWidget* MainWidget() override { return &main; }
    QMdiArea* MdiArea() override { return mdi; }
    kv::rights::TOBK_RightManager& Rights() override { return rights; }
    QString UserName() override { return userName; }
    QString UserVertreterFilter() override { return vertreterFilter; }
    int AccountNr() override { return accountNr; }
    int UserWerksFilter() override { return werksFilter; }
    bool Plant2Filter() const override { return plant2; }
    kv::TOBK_Connection* Connection() override { return connection; }
    bool Terminating() override { return terminating; }
    QPixmap ModulePicture(int imageIndex) override;
    void CountUsage(int type, int number, const QString& className) override;
    void HideLauncher() override { calls << QStringLiteral("hideLauncher"); }
    void ResetUpdateBarInfo() override {}
    void RebindToolbars() override; // shows the active window's tool panel only, as the main window does
    void RefreshWindowList() override {}
    void LogInAnew() override { calls << QStringLiteral("loginAnew"); }
    void DisconnectAll() override { calls << QStringLiteral("disconnect"); }
    void ShowInfo() override { calls << QStringLiteral("showInfo"); }
    bool IsAdminMode() const override { return adminMode; }
    void CallKordaReport(const QString& reportId) override { calls << QStringLiteral("report ") + reportId; }

    // IChildHost
    QWidget* ToolPanelHost() override { return toolHost; }
    bool ScalingOn() override { return false; }
    kv::IniFile* UserSettings() override { return nullptr; }
    void ChildDestroyed(QWidget*) override {}
    QColor SearchingColor() override { return QColor(255, 255, 192); }
    QString DocumentationAddress() override { return QStringLiteral("https://doku.example.org/"); }
};

class WindowFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Grants module `number` under `caption`, as a policy of the catalogue would.
    void grant(int number, const QString& caption);
    // The window OpenModule / OpenDeepLink / Zeige_Fenster opened or brought back (the active one).
    kv::TMdiChildForm* open(int module);
    kv::TMdiChildForm* openLink(const QString& link);
    kv::TMdiChildForm* show(int kind, const QString& key);
    kv::TMdiChildForm* active() const;
    int windowCount() const { return int(host->mdi->subWindowList().size()); }
    // Closes the active window as the user would; true when it went.
    bool closeActive();

    ScriptedPrompts prompts;
    QString path;
    std::unique_ptr<kv::fb::Connection> db;
    std::unique_ptr<kv::TOBK_Connection> connection;
    std::unique_ptr<WindowHost> host;
    std::unique_ptr<kv::TModuleManager> modules;
};

} // namespace kvtest
