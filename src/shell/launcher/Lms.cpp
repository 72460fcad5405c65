/*
 * Implements the launcher component. It owns a TMenuForm1 that is created on demand and tracked by
 * a QPointer, and it mirrors the user name and password into the window's edits. On each Execute
 * it decides whether to hand over to single sign-on, refill the logged-in menu or start the login.
 * Rights and profiles fall back to the component's own lists while the main window has set none,
 * and the policy lookups by module tag go through that choice. The window reports back through
 * FormClosing and Terminate.
 */
#include "shell/launcher/Lms.h"

#include "shell/launcher/MenuForm.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QGuiApplication>
#include <QScreen>

namespace kv {

TOBK_LMS::TOBK_LMS(QObject* parent) : QObject(parent) {}

TOBK_LMS::~TOBK_LMS()
{
    // m_form is a QPointer, so once the window has deleted itself this deletes a null pointer and
    // does nothing.
    delete m_form.data();
}

rights::TOBK_RightManager& TOBK_LMS::Rights()
{
    // The choice is made on every call, so setting OBK_RightManager later takes effect at once.
    return OBK_RightManager ? *OBK_RightManager : m_ownRights;
}

TOBK_Profiles& TOBK_LMS::Profiles()
{
    return OBK_Profiles ? *OBK_Profiles : m_ownProfiles;
}

void TOBK_LMS::SetUserName(const QString& name)
{
    m_userName = name;
    // Mirrored only while a window exists; a window created later reads both values in its
    // constructor.
    if (m_form)
        m_form->UserEdit()->setText(name);
}

void TOBK_LMS::SetPassword(const QString& password)
{
    m_password = password;
    if (m_form)
        m_form->PasswordEdit()->setText(password);
}

bool TOBK_LMS::Visible() const
{
    return m_form && m_form->isVisible();
}

void TOBK_LMS::Execute(bool showAgain)
{
    // A visible window is only brought to the front, unless showAgain asks for the rest of the
    // opening to run again.
    if (m_form && m_form->isVisible()) {
        m_form->raise();
        m_form->activateWindow();
        if (!showAgain)
            return;
    }
    const bool created = !m_form;
    // A new window is created only when none exists yet or the last one was deleted on close. It
    // reuses the bounds saved at the last close, and without them it is sized from the primary
    // screen.
    if (created) {
        m_form = new TMenuForm1(*this);
        if (LastBounds.isValid()) {
            m_form->setGeometry(LastBounds);
        } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect area = screen->availableGeometry();
            // Example: an available height of 1040 gives a window 800 high and int(800 / 1.682) =
            // 475 wide, centred in the available area.
            const int height = int(area.height() / 1.3);
            const int width = int(height / 1.682);
            m_form->resize(width, height);
            m_form->move(area.left() + (area.width() - width) / 2, area.top() + (area.height() - height) / 2);
        }
    }
    if (OnBeforeExecute)
        OnBeforeExecute(m_form);
    m_form->show();
    // With single sign-on the handler takes over, and neither the menu nor the login is prepared
    // here.
    if (IsSSO && OnSSO) {
        OnSSO();
        return;
    }
    // A window created again after a close restores the component's login state in its
    // constructor, so it lands here instead of in login mode.
    if (m_form->LoggedIn()) {
        // The first opening after a close restores the last position.
        if (created)
            m_form->RestorePosition();
        m_form->FillProfiles();
        return;
    }
    m_form->LoginMode();
    // Auto login needs both a user name and a password; pressing Open then runs the login check.
    if (AutoLogin && !m_userName.isEmpty() && !m_password.isEmpty())
        m_form->PressOpen();
}

void TOBK_LMS::SetDocked(bool docked)
{
    // Setting the same value again raises no event.
    if (Docked == docked)
        return;
    Docked = docked;
    if (OnDockingChanged)
        OnDockingChanged(docked);
}

void TOBK_LMS::Hide()
{
    if (!m_form)
        return;
    // A docked launcher stays embedded, so only its selection is cleared.
    if (Docked)
        m_form->ClearSelection();
    else
        m_form->hide();
}

int TOBK_LMS::AutoModulIndex() const
{
    bool ok = false;
    // Example: " 110 " gives tag 110 and the index of the first policy with that tag; text that is
    // not a number gives -1.
    const int tag = AutoModul.trimmed().toInt(&ok);
    if (!ok)
        return -1;
    const auto& rights = const_cast<TOBK_LMS*>(this)->Rights();
    for (int i = 0; i < rights.Policies.Count(); ++i)
        if (rights.Policies[i].Tag == tag)
            return i;
    return -1;
}

bool TOBK_LMS::IsSysdba() const
{
    return m_userName.compare(QLatin1String("SYSDBA"), Qt::CaseInsensitive) == 0;
}

bool TOBK_LMS::IsModuleGranted(int tag) const
{
    const auto& rights = const_cast<TOBK_LMS*>(this)->Rights();
    // True when any policy with this tag is granted; several policies may share a tag.
    for (int i = 0; i < rights.Policies.Count(); ++i)
        if (rights.Policies[i].Tag == tag && rights.Policies[i].Granted)
            return true;
    return false;
}

void TOBK_LMS::SetStatus(const QString& text)
{
    if (m_form)
        m_form->SetStatus(text);
}

void TOBK_LMS::FormClosing(TMenuForm1* form)
{
    // The bounds are saved before the events run, so the next Execute that creates a window reuses
    // them.
    LastBounds = form->geometry();
    if (OnMenuWindowClose)
        OnMenuWindowClose();
    if (OnClose)
        OnClose();
}

void TOBK_LMS::Terminate(int code)
{
    // Without a handler only the event loop is ended with the code.
    if (OnTerminate)
        OnTerminate(code);
    else
        QCoreApplication::exit(code);
}

} // namespace kv
