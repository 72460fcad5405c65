#pragma once
// Opens module windows for the main window: OpenModule, CreateModuleWindow, FindModuleWindow,
// Zeige_Fenster and the launcher's LMSItemExecute. At most one window per class and module
// number, granted modules only.
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <memory>

class QWidget;

namespace kv {

class IModuleHost;
namespace services { class IWindowCalls; }
class TMdiChildForm;

// The host of the module manager that exists (null without one): services of business
// folders reach the main window's login state and connection through it.
IModuleHost* CurrentModuleHost();

class TModuleManager : public QObject {
    Q_OBJECT
public:
    explicit TModuleManager(IModuleHost& host, QObject* parent = nullptr);
    ~TModuleManager() override;

    void OpenModule(int number);
    TMdiChildForm* CreateModuleWindow(const QString& className, int number, bool allowSecond = false,
                                      QWidget* owner = nullptr);
    TMdiChildForm* FindModuleWindow(const QString& className, int number, bool& found);
    void Zeige_Fenster(int kind, const QString& key);
    // "Caption/key=value/?filter=..." as LinkArguments builds it behind the policy caption.
    TMdiChildForm* OpenDeepLink(const QString& link);
    // The launcher's choice: 10 ms later, unless one is pending already.
    void LMSItemExecute(int tag);

    bool ModuleBusy() const { return m_busy; }
    bool ExecutePending() const { return m_pending; }
    bool IsGranted(int number) const;
    // The news wizard's values taken from the active window when 4001 opened.
    QVariantMap NewsWizardContext() const { return m_newsContext; }

    static QString RemovedText() { return QStringLiteral("Der Aufruf für das Modul ID #21 wurd entfernt."); }

private:
    QString captionOf(int number) const;
    void notAvailable(int number);
    void openNewsWizard();
    TMdiChildForm* activeChild() const;

    IModuleHost& m_host;
    bool m_busy = false;
    bool m_pending = false;
    QVariantMap m_newsContext;
    std::shared_ptr<services::IWindowCalls> m_windowCalls; // provided while this manager lives
};

} // namespace kv
