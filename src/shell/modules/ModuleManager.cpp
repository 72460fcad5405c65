/*
 * Opens module windows by module number for the main window. OpenModule looks the number up in the
 * module table and either calls the host or, for window modules, goes through CreateModuleWindow,
 * which checks the grant, reuses an open window, calls the registered factory, dresses the result
 * and places it in the MDI area. Zeige_Fenster, OpenDeepLink and the launcher's LMSItemExecute all
 * end in that same path. The constructor publishes the manager as the IWindowCalls service and
 * records its host as the current host; the destructor undoes both only while they still point to
 * this manager.
 */
#include "shell/modules/ModuleManager.h"

#include "core/CrashMonitor.h"
#include "base/Error.h"
#include "core/Log.h"
#include "core/helpers/Alerts.h"
#include "core/helpers/Format.h"
#include "core/helpers/Splash.h"
#include "data/rights/Policy.h"
#include "shell/modules/ModuleHost.h"
#include "shell/modules/ModuleTable.h"
#include "shell/modules/Subsystem.h"
#include "data/services/ModuleServices.h"
#include "data/services/ServiceRegistry.h"
#include "shell/window/ChildGeometry.h"
#include "shell/window/MdiChildForm.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTime>
#include <QTimer>

#include <exception>

namespace kv {

namespace {

// Busy flag, hourglass and drawing lock are released on every path.
class BusyGuard {
public:
    // The busy flag is held by reference and must outlive the guard; the destructor releases in
    // reverse order.
    BusyGuard(bool& busy, QWidget* owner)
        : m_busy(busy), m_owner(owner) {
        m_busy = true;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        if (m_owner)
            m_owner->setUpdatesEnabled(false);
    }
    ~BusyGuard() {
        if (m_owner)
            m_owner->setUpdatesEnabled(true);
        QApplication::restoreOverrideCursor();
        m_busy = false;
    }

private:
    bool& m_busy;
    // QPointer so a main widget destroyed during creation is not touched again.
    QPointer<QWidget> m_owner;
};

QString classOf(const QWidget* w) { return FormClassName(w); }

void focusFirst(QWidget* w) {
    // The window's last focused child wins; otherwise the first visible, enabled, focusable
    // descendant in findChildren order gets focus.
    if (QWidget* f = w->focusWidget()) {
        f->setFocus();
        return;
    }
    for (auto* c : w->findChildren<QWidget*>())
        if (c->isVisible() && c->isEnabled() && c->focusPolicy() != Qt::NoFocus) {
            c->setFocus();
            return;
        }
}

} // namespace

namespace {
// The module manager as the window service other subsystems jump through.
class WindowCalls final : public services::IWindowCalls {
public:
    explicit WindowCalls(TModuleManager& manager) : m_manager(manager) {}
    void OpenModule(int number) override { m_manager.OpenModule(number); }
    void Zeige_Fenster(int kind, const QString& key) override { m_manager.Zeige_Fenster(kind, key); }
    TModuleManager& m_manager;
};
// One global: the most recently constructed manager's host is current.
IModuleHost* g_currentHost = nullptr;
} // namespace

IModuleHost* CurrentModuleHost()
{
    return g_currentHost;
}

TModuleManager::TModuleManager(IModuleHost& host, QObject* parent)
    : QObject(parent), m_host(host) {
    m_windowCalls = std::make_shared<WindowCalls>(*this);
    services::Provide<services::IWindowCalls>(m_windowCalls);
    g_currentHost = &host;
}

TModuleManager::~TModuleManager() {
    // Another manager may have provided its own service since; only this manager's is withdrawn.
    if (services::Find<services::IWindowCalls>() == m_windowCalls)
        services::Withdraw<services::IWindowCalls>();
    if (g_currentHost == &m_host)
        g_currentHost = nullptr;
}

bool TModuleManager::IsGranted(int number) const {
    const auto& policies = m_host.Rights().Policies;
    // With several policies on one tag, any granted one is enough.
    for (int i = 0; i < policies.Count(); ++i)
        if (policies[i].Tag == number && policies[i].Granted)
            return true;
    return false;
}

QString TModuleManager::captionOf(int number) const {
    if (const auto* p = std::as_const(m_host.Rights()).PolicyOfTag(number); p && !p->Caption.isEmpty())
        return p->Caption;
    // Without a policy or with an empty caption, module 605 is captioned "605".
    return QString::number(number);
}

void TModuleManager::notAvailable(int number) { AlertForm(m_host.MainWidget())->Msg(services::NotAvailableText(captionOf(number))); }

TMdiChildForm* TModuleManager::activeChild() const {
    QMdiArea* mdi = m_host.MdiArea();
    QMdiSubWindow* sub = mdi ? mdi->activeSubWindow() : nullptr;
    // Null when there is no MDI area, no active subwindow, or its widget is not a TMdiChildForm.
    return sub ? qobject_cast<TMdiChildForm*>(sub->widget()) : nullptr;
}

void TModuleManager::OpenModule(int number) {
    if (m_host.Terminating())
        return;
    const ModuleLine* line = ModuleLineOf(number);
    // Numbers missing from the module table are ignored without a message.
    if (!line)
        return;
    switch (line->action) {
    case ModuleAction::LogInAnew:
        m_host.LogInAnew();
        return;
    case ModuleAction::Disconnect:
        m_host.DisconnectAll();
        return;
    case ModuleAction::ShowInfo:
        m_host.ShowInfo();
        return;
    case ModuleAction::Removed:
        AlertForm(m_host.MainWidget())->Msg(RemovedText());
        return;
    case ModuleAction::NewsWizard:
        openNewsWizard();
        return;
    case ModuleAction::PriceUpdate:
        // The dialog belongs to the sales subsystem, which provides it as a service.
        if (!IsGranted(number))
            return;
        if (auto prices = services::Find<services::IPriceCalculation>())
            prices->DoPreiskalk(0);
        else
            notAvailable(number);
        return;
    case ModuleAction::Window:
        CreateModuleWindow(QString::fromLatin1(line->className), number);
        return;
    }
}

TMdiChildForm* TModuleManager::FindModuleWindow(const QString& className, int number, bool& found) {
    // The flag tells the caller whether a matching window was brought forward, separately from the
    // returned pointer.
    found = false;
    QMdiArea* mdi = m_host.MdiArea();
    if (!mdi)
        return nullptr;
    for (QMdiSubWindow* sub : mdi->subWindowList()) {
        auto* w = qobject_cast<TMdiChildForm*>(sub->widget());
        // A window matches only on both class name and the module number held in Tag.
        if (!w || classOf(w) != className || w->Tag != number)
            continue;
        found = true;
        // A minimized or hidden window comes back maximized.
        if (sub->isMinimized() || sub->isHidden())
            sub->showMaximized();
        else
            sub->show();
        mdi->setActiveSubWindow(sub);
        focusFirst(w);
        return w;
    }
    return nullptr;
}

TMdiChildForm* TModuleManager::CreateModuleWindow(const QString& className, int number, bool allowSecond, QWidget* owner) {
    // m_busy stops a factory that opens another module from nesting a second creation; such a
    // request gets null.
    if (m_host.Terminating() || m_busy || !IsGranted(number))
        return nullptr;
    if (!allowSecond) {
        bool found = false;
        if (TMdiChildForm* w = FindModuleWindow(className, number, found); found)
            return w;
    }
    const ModuleFactory factory = ModuleFactoryOf(className);
    if (!factory) {
        notAvailable(number);
        return nullptr;
    }
    // Only windows owned by the main widget go into the MDI area; any other owner gets a separate
    // window.
    if (!owner)
        owner = m_host.MainWidget();

    BusyGuard guard(m_busy, m_host.MainWidget());
    m_host.ResetUpdateBarInfo();
    m_host.HideLauncher();

    const rights::TPolicy* policy = std::as_const(m_host.Rights()).PolicyOfTag(number);
    const QString caption = policy ? policy->Caption : QString::number(number);
    const int imageIndex = policy && policy->ImageIndex >= 0 ? policy->ImageIndex : 0;
    const QPixmap picture = m_host.ModulePicture(imageIndex);
    std::shared_ptr<ISplash> progress = Prompts().Progress(owner, caption, picture, false);

    // Usage is counted before the factory runs, so a window that fails to open is still counted.
    m_host.CountUsage(0, number, className);
    WriteLog(this, Format(QStringLiteral("Create module id %d - %s"), number, className));

    TMdiChildForm* w = nullptr;
    try {
        ModuleOpenContext ctx;
        ctx.owner = owner;
        ctx.module = number;
        ctx.caption = caption;
        ctx.host = &m_host;
        ctx.progress = progress.get();
        w = factory(ctx);
    } catch (const Error& e) {
        // The progress is hidden on each exit path, and the busy guard releases the rest.
        if (progress)
            progress->Hide();
        AlertForm(m_host.MainWidget())->Error(e.message());
        return nullptr;
    } catch (const std::exception& e) {
        if (progress)
            progress->Hide();
        AlertForm(m_host.MainWidget())->Error(QString::fromLocal8Bit(e.what()));
        return nullptr;
    }
    if (progress)
        progress->Hide();
    // A factory returning null has shown its own message, as the built-in factories do.
    if (!w)
        return nullptr;

    w->SetFormIcon(QIcon(picture));
    w->SetPicture(picture);
    w->SetImageIndex(imageIndex);
    w->SetFormCaption(caption);
    w->SetModuleNr(number);
    w->SetLinkCaption(captionOf(w->GetModuleNr()));
    w->Tag = number;
    // Set last, once the caption, icon and module number are in place.
    w->FullyCreated = true;

    if (QMdiArea* mdi = m_host.MdiArea(); mdi && owner == m_host.MainWidget()) {
        QMdiSubWindow* sub = mdi->addSubWindow(w);
        // Closing the subwindow deletes it and the form; the form also sees the subwindow's
        // events.
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->installEventFilter(w);
        PlaceNewChild(sub);
        sub->showMaximized();
        mdi->setActiveSubWindow(sub);
        m_host.RebindToolbars();
        // Focus goes to the ground panel only when it is visible.
        if (QWidget* ground = w->GroundPanel(); ground && ground->isVisible())
            ground->setFocus();
        m_host.RefreshWindowList();
    } else {
        w->show();
    }
    Breadcrumb(QStringLiteral("CreateWindow"));
    return w;
}

void TModuleManager::Zeige_Fenster(int kind, const QString& key) {
    if (m_host.Terminating())
        return;
    // The subsystems register the kinds they show; a kind nobody registered that is itself a
    // module number opens that module, so a missing window still says it is not available.
    const ShowKind* how = ShowKindOf(kind);
    // The fallback lives until the end of the function, so pointing how at it is valid.
    ShowKind fallback;
    if (!how) {
        const ModuleLine* line = ModuleLineOf(kind);
        if (!line || line->action != ModuleAction::Window)
            return;
        // Kind 605 with no registered show kind but a window line in the module table opens module
        // 605 and hands the record to ShowRecord.
        fallback = ShowKind{kind, QString::fromLatin1(line->className), false, {}};
        how = &fallback;
    }
    TMdiChildForm* w = CreateModuleWindow(how->className, how->module, how->allowSecond);
    if (!w)
        return;
    if (how->show)
        how->show(*w, kind, key);
    else
        w->ShowRecord(kind, key.split(QLatin1Char('\n')));
}

TMdiChildForm* TModuleManager::OpenDeepLink(const QString& link) {
    const int slash = link.indexOf(QLatin1Char('/'));
    const QString caption = slash < 0 ? link : link.left(slash);
    const int number = m_host.Rights().TagOfCaption(caption);
    // Only a caption the rights manager maps to a positive tag that is a window module opens
    // anything.
    const ModuleLine* line = number > 0 ? ModuleLineOf(number) : nullptr;
    if (!line || line->action != ModuleAction::Window)
        return nullptr;
    TMdiChildForm* w = CreateModuleWindow(QString::fromLatin1(line->className), number);
    // A link without "/" just opens the module.
    if (!w || slash < 0)
        return w;
    // The filter is last and may itself contain "/".
    QString rest = link.mid(slash);
    QStringList lines;
    // For "X/12/7/?filter=a/b" rest is "/12/7/?filter=a/b", f is 5, so the filter line is
    // "?filter=a/b" and rest becomes "/12/7".
    const int f = rest.indexOf(QStringLiteral("/?filter="));
    if (f >= 0) {
        lines << rest.mid(f + 1);
        rest = rest.left(f);
    }
    for (const QString& part : rest.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        lines.prepend(part);
    w->OpenFromLink(lines);
    return w;
}

void TModuleManager::LMSItemExecute(int tag) {
    // A second click before the deferred call runs is dropped, not queued.
    if (m_pending)
        return;
    m_pending = true;
    // The timer is tied to the manager, so a manager destroyed first never runs the call.
    QTimer::singleShot(10, this, [this, tag] {
        // The flag is released when the call ends, even if OpenModule throws.
        struct Release { bool& f; ~Release() { f = false; } } release{m_pending};
        m_host.HideLauncher();
        OpenModule(tag);
    });
}

void TModuleManager::openNewsWizard() {
    if (!IsGranted(4001))
        return;
    // The context is taken from the active window before the wizard appears and becomes active
    // itself.
    m_newsContext.clear();
    if (TMdiChildForm* active = activeChild())
        m_newsContext = active->NewsContext();
    const ModuleFactory factory = ModuleFactoryOf(QStringLiteral("TKordaNewsWizard"));
    if (!factory) {
        m_newsContext.clear();
        notAvailable(4001);
        return;
    }
    TMdiChildForm* wizard = nullptr;
    try {
        // The wizard does not go through CreateModuleWindow: no busy guard, no usage count, and it
        // stays outside the MDI area.
        ModuleOpenContext ctx;
        ctx.owner = m_host.MainWidget();
        ctx.module = 4001;
        ctx.caption = captionOf(4001);
        ctx.host = &m_host;
        ctx.args = m_newsContext;
        wizard = factory(ctx);
        if (wizard) {
            // The name carries the seconds since midnight, so wizards opened at different seconds
            // get different names.
            wizard->setObjectName(QStringLiteral("KordaNewsWizard%1").arg(QTime::currentTime().msecsSinceStartOfDay() / 1000));
            wizard->setWindowModality(Qt::NonModal);
            wizard->show();
        }
    } catch (...) {
        delete wizard;
        AlertForm(m_host.MainWidget())->Error(QStringLiteral("Ein unerwarteter Fehler ist aufgetreten. Die Änderungen konnten leider nicht gespeichert werden."));
    }
    // The context is cleared on every path, so a later wizard never sees an old one.
    m_newsContext.clear();
}

} // namespace kv
