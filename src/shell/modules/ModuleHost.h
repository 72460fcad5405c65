#pragma once
// What the module manager needs from the main window. The main window implements it;
// tests use a double.
#include <QPixmap>
#include <QString>

class QMdiArea;
class QWidget;

namespace kv {
class TOBK_Connection;
namespace rights { class TOBK_RightManager; }

class IModuleHost {
public:
    virtual ~IModuleHost() = default;
    virtual QWidget* MainWidget() = 0;                 // default owner of module windows
    virtual QMdiArea* MdiArea() = 0;
    virtual rights::TOBK_RightManager& Rights() = 0;
    virtual QString UserName() = 0;
    virtual QString UserVertreterFilter() = 0;         // empty: no representative filter
    virtual int AccountNr() = 0;                       // the logged-in account, -1 without login
    virtual int UserWerksFilter() = 0;                 // the account's plant, 0: every plant
    virtual bool Plant2Filter() const = 0;             // the account sees plant 2 only (prices hidden)
    virtual TOBK_Connection* Connection() = 0;         // the shared connection
    virtual bool Terminating() = 0;
    virtual QPixmap ModulePicture(int imageIndex) = 0; // 48 pixels
    virtual void CountUsage(int type, int number, const QString& className) = 0;
    virtual void HideLauncher() = 0;
    virtual void ResetUpdateBarInfo() = 0;
    virtual void RebindToolbars() = 0;
    virtual void RefreshWindowList() = 0;              // crash monitor's window list
    virtual void LogInAnew() = 0;                      // module 1
    virtual void DisconnectAll() = 0;                  // module 2
    virtual void ShowInfo() = 0;                       // module 3 (OnShowInfo)
    virtual bool IsAdminMode() const = 0;              // the main window's administrator mode
    virtual void CallKordaReport(const QString& reportId) = 0; // a stored report of the report centre
};

} // namespace kv
