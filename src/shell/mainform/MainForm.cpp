/*
 * The application's main MDI window. Its constructor wires the launcher's callbacks (LMS), the
 * crash handler, the login sequence and the module manager back into this form, then builds the
 * menus, the top tool panel, the link bar and the footer. Login runs through TLoginSequence, which
 * reaches the window only through the TLoginSteps callbacks. Once rights stand, AfterLogin opens
 * an automatic module or the pending links and the link bar. activeWindowChanged then keeps the
 * top bar, the icon picture, the menus and the print actions in step with the active business
 * window. m_closing, set by closeEvent and the destructor, stops the timers and callbacks from
 * acting on a form that is going away.
 */
#include "shell/mainform/MainForm.h"

#include "shell/launcher/PolicyImages.h"

#include "base/Error.h"
#include "core/Config.h"
#include "core/CrashMonitor.h"
#include "core/IniFile.h"
#include "core/Log.h"
#include "core/TBot.h"
#include "core/helpers/Alerts.h"
#include "core/helpers/Printing.h"
#include "data/SSO.h"
#include "data/SharedDM.h"
#include "data/profiles/ProfileStore.h"
#include "data/rights/PolicyCatalogue.h"
#include "data/services/ModuleServices.h"
#include "data/services/ServiceRegistry.h"
#include "platform/dataset/Connection.h"
#include "platform/dataset/DataSource.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/TOBK_Query.h"
#include "platform/dbwidgets/DbColors.h"
#include "platform/firebird/Transaction.h"
#include "shell/mainform/ActiveWindow.h"
#include "shell/mainform/AdminMenu.h"
#include "shell/mainform/CrashReports.h"
#include "shell/mainform/Documents.h"
#include "shell/mainform/Footer.h"
#include "shell/mainform/LinkBar.h"
#include "shell/mainform/LoginSequence.h"
#include "shell/mainform/MainMenus.h"
#include "shell/mainform/ModuleMenus.h"
#include "shell/mainform/WindowInterfaces.h"
#include "shell/mainform/WindowState.h"
#include "shell/modules/ModuleManager.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHostInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace kv {

namespace {

// Sender name for every WriteLogAs call in this file.
const QString kLogSender = QStringLiteral("TMainForm");

// The icon panel's picture while no business window is active.
QPixmap DefaultPicture()
{
    // Drawn at 48x48 on a transparent background, the same size activeWindowChanged scales window
    // pictures to, so the icon panel does not change size.
    QPixmap pm(48, 48);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0x2E, 0x5C, 0x8A));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(2, 2, 44, 44), 8, 8);
    QFont f;
    f.setBold(true);
    f.setPixelSize(20);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, 48, 48), Qt::AlignCenter, QStringLiteral("KV"));
    return pm;
}

// Screen and table print: a picture scaled onto the page of the chosen printer.
void PrintPicture(const QPixmap& shot, const QString& title, QWidget* parent)
{
    // The dialog edits the shared CurrentPrinter object, and the painter below opens that same
    // object, so the choice made here is the one printed on. A cancelled dialog prints nothing.
    QPrintDialog dialog(&CurrentPrinter(), parent);
    dialog.setWindowTitle(title);
    if (Prompts().RunDialog(dialog) != QDialog::Accepted)
        return;
    QPainter painter(&CurrentPrinter());
    // The viewport is the printable area in device pixels, and KeepAspectRatio fits the shot
    // inside it. For example, a 1600x900 grab on a 4800x6800 page is scaled by 3 to 4800x2700 and
    // drawn at the top left.
    const QRect page = painter.viewport();
    painter.drawPixmap(page.topLeft(), shot.scaled(page.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

} // namespace

// The order matters here: the catalogue comes before the images built from it, the menus before
// the footer and the state restore that use them, and the layout switch after the TabLayout action
// exists.
TMainForm::TMainForm(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Kordavent"));
    resize(1280, 800);
    m_mdi = new QMdiArea(this);
    m_mdi->setBackground(QColor(0xE8, 0xEC, 0xF0));
    setCentralWidget(m_mdi);

    // Policies must be loaded before BuildPolicyImages, which builds the launcher pictures from
    // RightManager.
    rights::LoadCatalogue(RightManager);
    LMS.OBK_RightManager = &RightManager;
    LMS.OBK_Profiles = &Profiles;
    // Module pictures of our own; the launcher hides entries without one.
    LMS.LargeImages = BuildPolicyImages(RightManager, 48);
    LMS.SmallImages = BuildPolicyImages(RightManager, 24);
    // Offers at most one database to the launcher: the first configured one. Without a
    // configuration, or with an empty section, the list stays empty. detailLines 2 matches the two
    // detail texts filled in.
    LMS.OnGetDBNames = [](TMenuForm1*, QList<TDatabaseEntry>& entries, int& detailLines) {
        detailLines = 2;
        const IConfigPtr cfg = FindConfig();
        const IConfig::Database db = cfg ? cfg->FirstDatabase() : IConfig::Database();
        if (db.section.isEmpty())
            return;
        TDatabaseEntry e;
        e.Caption = db.section;
        e.Detail1 = db.name;
        e.Detail2 = db.path;
        e.Checked = true;
        entries << e;
    };
    // Every login attempt starts with the business windows closed, and an empty user name is
    // prefilled with the workstation's user.
    LMS.OnBeforeLogin = [this](TOBK_LMS& lms) {
        m_mdi->closeAllSubWindows();
        if (lms.UserName().isEmpty())
            lms.SetUserName(WorkstationUserName());
    };
    // The launcher hands over np2 before np, and LMSCheckLogin takes them in that same order,
    // newPassword2 first.
    LMS.OnCheckLogin = [this](TMenuForm1*, const QString& user, bool& loggedIn, const QString& np2,
                              const QString& np, const QString& dbName, const QString& dbPath, const QString& pw) {
        loggedIn = LMSCheckLogin(user, np2, np, dbName, dbPath, pw);
    };
    // index is a position in RightManager.Policies, and out-of-range values are ignored. The
    // policy's Tag goes to OpenModule, which checks the right again.
    LMS.OnItemExecute = [this](int index) {
        if (index >= 0 && index < RightManager.Policies.Count())
            OpenModule(RightManager.Policies[index].Tag);
    };
    LMS.OnBeforeExecute = [this](TMenuForm1*) { LMSBeforeExecute(); };
    LMS.OnSSO = [this] { SSOLogin(); };
    LMS.OnMenuWindowClose = [this] { m_footer->ShowStatus({}); };
    LMS.OnSetShortCut = [this](const QString& text) { SetLinkShortcut(text); };
    LMS.OnChangeLayout = [this] { StoreProfiles(); };
    // The crash handler reaches the form only through these callbacks. terminating reads
    // m_closing, which closeEvent and the destructor set.
    m_crash = std::make_unique<mainform::TCrashHandler>();
    m_crash->sender = [](const QString& file) { return KV_TBotIntf().SendFile(file); };
    m_crash->userName = [this] { return LMS.UserName(); };
    m_crash->links = [this] { return AllLinks(); };
    m_crash->terminating = [this] { return m_closing; };
    m_crash->showError = [this](const QString& text) { MessageAbort(text, this); };

    // These steps dereference m_footer and m_moduleMenus, which buildMenus and buildFooter create
    // further down, so the login sequence must not call them before the constructor has finished.
    mainform::TLoginSteps steps;
    steps.status = [this](const QString& text) { showStatusText(text); };
    steps.showDatabase = [this](const QString& text) { m_footer->ShowDatabase(text); };
    steps.clearMenus = [this] { m_moduleMenus->Clear(); };
    steps.buildMenus = [this](const mainform::TRightsMenus& menus) { m_moduleMenus->Build(menus); };
    steps.handOverLinks = [this] { return m_links.HandOver(OnDatabaseHeld); };
    steps.adminMode = [this] { return IsAdminMode(); };
    steps.loginDone = [this] { loginDone(); };
    steps.afterLogin = [this] { AfterLogin(); };
    steps.vfilterChanged = [this] { BuildVFilterMenu(); };
    steps.closeWindows = [this] { m_mdi->closeAllSubWindows(); };
    steps.showLauncher = [this] { ShowLauncher(); };
    // m_login holds references to LMS, Profiles and RightManager, so these must outlive it.
    m_login = std::make_unique<mainform::TLoginSequence>(LMS, Profiles, RightManager, std::move(steps), this);

    m_modules = std::make_unique<TModuleManager>(*this);
    // Windows open through the module manager; a deep link positions the new window.
    ModuleOpener = [this](int tag, const QStringList& args) {
        if (args.isEmpty()) {
            m_modules->OpenModule(tag);
            return;
        }
        QStringList parts{RightManager.CaptionOfTag(tag)};
        parts << args;
        if (!m_modules->OpenDeepLink(parts.join(u'/')))
            notAvailable(RightManager.CaptionOfTag(tag));
    };
    // buildMenus creates m_data and m_menus, which buildFooter, restoreState and
    // installLayoutSwitch all use.
    buildMenus();
    buildFooter();
    restoreState();
    // Registers this form as the host of business windows; the destructor clears it only while it
    // still points here.
    TMdiChildForm::SetHost(this);
    installLayoutSwitch();
    WriteLogAs(kLogSender, QStringLiteral("DataModule created."));

    connect(m_mdi, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow*) { activeWindowChanged(); });
    // Called once by hand so the top bar and the icon picture are set up before any window is
    // activated.
    activeWindowChanged();
    // The data panel always follows the data source that currently has focus.
    connect(&DataSourceFocus::instance(), &DataSourceFocus::focusedChanged, this,
            [this](TOBK_DataSource* source) { m_data->Bind(source); });

    // If no shared data module exists yet, the status lights get no feed from it.
    if (TShared_DM* dm = TShared_DM::instance()) {
        dm->onStatus = [this](int kind, const QString& text) { m_footer->Lights.Set(kind, text); };
        dm->RequestUpdateStatus(QStringLiteral("0"));
    }
}

TMainForm::~TMainForm()
{
    // Set first, so activeWindowChanged and the pending timer lambdas, which all check m_closing,
    // return early while the child windows are destroyed.
    m_closing = true;
    // Windows that die with the area below must not call back into a half-destroyed form.
    disconnect(&DataSourceFocus::instance(), nullptr, this, nullptr);
    // Leaves the host alone if another form has registered itself since.
    if (TMdiChildForm::Host() == this)
        TMdiChildForm::SetHost(nullptr);
    // Puts back the hook that installLayoutSwitch chained in front of, so the connection no longer
    // calls the lambda installed by this form.
    if (TOBK_Connection* c = Connection())
        c->BeforeOBKQueryOpen = m_prevBeforeOpen;
    // Business windows still open (or closing) go before the members they use.
    QList<QPointer<QMdiSubWindow>> windows;
    // The windows are collected as QPointers first: destroying one subwindow can take others with
    // it, and their pointers then read null, and deleting null does nothing.
    for (QMdiSubWindow* w : m_mdi->findChildren<QMdiSubWindow*>())
        windows << w;
    for (const QPointer<QMdiSubWindow>& w : std::as_const(windows))
        delete w.data();
}

void TMainForm::buildMenus()
{
    // Each menu command is a callback into this form; TMainMenus creates the actions and connects
    // them.
    mainform::TMenuCommands commands;
    commands.showLauncher = [this] { ShowLauncher(); };
    commands.printScreen = [this] {
        // The short delay lets the event loop run before the window is grabbed.
        QTimer::singleShot(100, this, [this] {
            PrintPicture(grab(), QStringLiteral("Bildschirmausdruck ") + windowTitle(), this);
        });
    };
    commands.print = [this] {
        if (TMdiChildForm* child = ActiveChild())
            child->druck();
    };
    commands.printTable = [this] { printTable(); };
    commands.quit = [this] { close(); };
    commands.search = [this] {
        if (TMdiChildForm* child = ActiveChild())
            child->Suche();
    };
    commands.cascade = [this] { m_mdi->cascadeSubWindows(); };
    commands.tile = [this] { m_mdi->tileSubWindows(); };
    commands.closeAll = [this] { m_mdi->closeAllSubWindows(); };
    commands.fontLarger = [this] { fontLarger(); };
    commands.scalingChanged = [this] {
        MessageOk(QStringLiteral("Bitte schließen Sie die geöffneten Formulare, damit die neue Einstellung wirksam "
                                 "werden kann."),
                  this);
    };
    commands.moduleBar = [this](bool on) { m_iconPanel->setVisible(on); };
    commands.linkBar = [this] { applyLinkBar(); };
    commands.recordInfo = [this](bool on) { m_data->SetRecordInfoShown(on); };
    // SQL is shown only when a shared data module, a bound source and its dataset all exist; full
    // is passed through unchanged.
    commands.showSql = [this](bool full) {
        TShared_DM* dm = TShared_DM::instance();
        if (dm && m_data->Source() && m_data->Source()->dataset())
            dm->ShowSQL(*m_data->Source()->dataset(), full, this);
    };
    commands.coverage = [this] { MessageOk(Usage.CoverageText(), this); };
    commands.help = [this] { Hilfe(); };
    commands.documentation = [this] { Dokumentation(); };
    commands.programInfo = [this] { ShowInfo(); };
    commands.remoteSupport = [this] { remoteSupport(); };
    commands.vertreterFilter = [this](const QString& filter) { SetVertreterFilter(filter); };
    // The module submenus live inside the Datei menu, so they are created only after m_menus
    // exists.
    m_menus = std::make_unique<mainform::TMainMenus>(*menuBar(), std::move(commands));
    m_moduleMenus = std::make_unique<mainform::TModuleMenus>(*m_menus->Datei());
    m_moduleMenus->onStatus = [this](const QString& text) { showStatusText(text); };
    m_moduleMenus->onOpen = [this](int tag) { OpenModule(tag); };
    m_adminMenu = std::make_unique<mainform::TAdminMenu>(*m_menus->Admin(), this);

    m_tools = addToolBar(QStringLiteral("Werkzeuge"));
    m_tools->setObjectName(QStringLiteral("ToolPanel"));
    m_tools->setMovable(false);
    m_tools->addAction(m_menus->LauncherAction());
    // Icon panel | data panel over the active window's tool controls.
    m_topPanel = new QWidget(m_tools);
    m_topPanel->setObjectName(QStringLiteral("TopPanel"));
    auto* top = new QHBoxLayout(m_topPanel);
    top->setContentsMargins(0, 0, 0, 0);
    m_iconPanel = new QLabel(m_topPanel);
    m_iconPanel->setObjectName(QStringLiteral("IconPanel"));
    m_iconPanel->setFixedWidth(52);
    m_iconPanel->setAlignment(Qt::AlignCenter);
    m_defaultPicture = DefaultPicture();
    m_iconPanel->setVisible(m_menus->Modulleiste()->isChecked());
    top->addWidget(m_iconPanel);
    auto* rows = new QVBoxLayout;
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    top->addLayout(rows, 1);
    m_data = new TDataPanel(m_topPanel);
    connect(m_data, &TDataPanel::searchStarted, this, [this] { showMaskPage(); });
    rows->addWidget(m_data);
    // activeWindowChanged shows only the direct child of this host that is the active window's
    // ToolPanel.
    m_toolHost = new QWidget(m_topPanel);
    m_toolHost->setObjectName(QStringLiteral("ToolHost"));
    auto* tools = new QHBoxLayout(m_toolHost);
    tools->setContentsMargins(0, 0, 0, 0);
    rows->addWidget(m_toolHost);
    m_tools->addWidget(m_topPanel);
    m_data->BuildMenus(m_menus->Datensatz(), m_menus->Tabelle());

    m_linkBar = new QToolBar(QStringLiteral("Linkbar"), this);
    m_linkBar->setObjectName(QStringLiteral("Linkbar"));
    m_linkBar->setMovable(false);
    m_linkBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The width comes from the LinkbarWidth key in the TMainForm section, with 200 as the default.
    // A configured zero or negative value also falls back to 200.
    int width = 200;
    if (const IConfigPtr cfg = FindConfig())
        width = cfg->ConfigFile().readInteger(QStringLiteral("TMainForm"), QStringLiteral("LinkbarWidth"), 200);
    m_linkBar->setFixedWidth(width > 0 ? width : 200);
    addToolBar(Qt::LeftToolBarArea, m_linkBar);
    // Stays hidden until applyLinkBar finds entries and the link bar switch is on.
    m_linkBar->hide();
}

void TMainForm::buildFooter()
{
    // Must run after buildMenus, because the record info label is handed to m_data.
    m_footer = std::make_unique<mainform::TFooter>(*statusBar());
    m_data->SetRecordInfoLabel(m_footer->RecordInfoLabel());
    // StatusClick decides what a click means. For Request, the shared data module is asked for an
    // update built from the status type and the local address, and without a data module the click
    // is dropped. For OpenModule, OpenModule checks the right first. Any other kind does nothing.
    m_footer->onClicked = [this](mainform::TStatusType type) {
        const mainform::TStatusClick click =
            mainform::StatusClick(type, IsAdminMode(), [this](const QString& id) { return HasRight(id); });
        TShared_DM* dm = TShared_DM::instance();
        if (click.kind == mainform::TStatusClick::Kind::Request && dm)
            dm->RequestUpdateStatus(mainform::StatusRequest(type, dm->LocalAddress()));
        else if (click.kind == mainform::TStatusClick::Kind::OpenModule)
            OpenModule(click.tag);
    };
    // The billing state is pushed to every open subwindow whose widget implements
    // IBillingStatusListener.
    m_footer->Lights.onBilling = [this](bool active) {
        for (QMdiSubWindow* sub : m_mdi->subWindowList())
            if (auto* listener = dynamic_cast<IBillingStatusListener*>(sub->widget()))
                listener->SetBillingActive(active);
    };
    // All three lights start with empty text.
    for (int t : {0, 1, 2})
        m_footer->Lights.Set(t, {});
    m_footer->ShowDatabase(mainform::ConfiguredDatabaseText(FindConfig().get()));
}

void TMainForm::loginDone()
{
    // The callback runs at most once. It is moved out and cleared before it is called, so it may
    // set a new OnLoginDone, or reach loginDone again, without running itself a second time.
    if (!OnLoginDone)
        return;
    auto callback = std::move(OnLoginDone);
    OnLoginDone = nullptr;
    callback();
}

void TMainForm::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Only the first show schedules the launcher; later shows, for example after restoring the
    // window, do not.
    if (!m_launcherScheduled) {
        m_launcherScheduled = true;
        QTimer::singleShot(200, this, [this] { ShowLauncher(); });
    }
}

void TMainForm::mouseDoubleClickEvent(QMouseEvent* event)
{
    QMainWindow::mouseDoubleClickEvent(event);
    ShowLauncher();
}

void TMainForm::ShowLauncher()
{
    // Acts as a toggle: a visible launcher is hidden instead of shown again.
    if (LMS.Visible()) {
        LMS.Hide();
        return;
    }
    WriteLogAs(kLogSender, QStringLiteral("LMS execute."));
    LMS.Execute();
}

void TMainForm::showStatusText(const QString& text)
{
    // Status text goes to both places: the launcher and the footer.
    LMS.SetStatus(text);
    m_footer->ShowStatus(text);
}

bool TMainForm::LMSCheckLogin(const QString& userName, const QString& newPassword2, const QString& newPassword,
                              const QString& dbName, const QString& dbPath, const QString& password)
{
    // Hidden while logging in; applyLinkBar decides again after the login.
    m_linkBar->hide();
    // TLoginInput takes password before newPassword and newPassword2, which is a different order
    // from this method's parameters.
    return m_login->TypedLogin(TShared_DM::instance(), {userName, password, newPassword, newPassword2, dbName}, dbPath);
}

void TMainForm::LMSBeforeExecute()
{
    m_login->BeforeLauncher(TShared_DM::instance());
}

void TMainForm::SSOLogin()
{
    m_login->SSOLogin(TShared_DM::instance());
}

void TMainForm::AfterLogin()
{
    // The login message and the sending of pending crash reports each depend on their own TBot
    // switch in the configuration.
    if (const IConfigPtr cfg = FindConfig()) {
        if (cfg->TBotSwitch(1)) {
            const QString text = QStringLiteral("Login <b>%1</b> %2\n%3,%4\n<i>%5</i>")
                                     .arg(LMS.UserName(), LMS.IsSSO ? QStringLiteral(" (SSO)") : QStringLiteral(" (None-SSO)"),
                                          WorkstationUserName(), QHostInfo::localHostName(), ReleaseText());
            WriteLogAs(kLogSender, QStringLiteral("TBot: SendMsg(Login)"));
            KV_TBotIntf().SendMessage(text);
        }
        if (cfg->TBotSwitch(3))
            m_crash->SendPending();
    }
    showStatusText(QStringLiteral("Willkommen bei Kordavent!"));
    // The account menus depend on the right "111." and on whether LMS reports sysdba.
    m_menus->ShowAccountMenus(HasRight(QStringLiteral("111.")), LMS.IsSysdba());
    BuildVFilterMenu();
    // The welcome text is cleared after 800 ms.
    QTimer::singleShot(800, this, [this] { m_footer->ShowStatus({}); });
    // A non-numeric or non-positive AutoModul gives a value of 0 or less, and then the normal
    // start path runs. Otherwise the grant is checked when the timer fires, and AutoModul is
    // cleared either way, so it is tried only once.
    const int autoTag = LMS.AutoModul.toInt();
    if (autoTag > 0) {
        QTimer::singleShot(100, this, [this, autoTag] {
            if (LMS.IsModuleGranted(autoTag))
                OpenModule(autoTag);
            LMS.AutoModul.clear();
        });
    } else {
        // The staggered delays fix the order: link bar at 400 ms, first start page at 450 ms, then
        // pending links at 500 ms.
        QTimer::singleShot(400, this, [this] { applyLauncherLinkBar(); });
        QTimer::singleShot(450, this, [] { mainform::ShowFirstStartPage(); });
        QTimer::singleShot(500, this, [this] { OpenPendingLinks(); });
    }
}

bool TMainForm::RightsLoaded() const
{
    return m_login->RightsLoaded();
}

bool TMainForm::Plant2Filter() const
{
    return m_login->Plant2();
}

// Rights are checked per user name against RightManager.
bool TMainForm::HasRight(const QString& id) const
{
    return rights::HasRight(RightManager, LMS.UserName(), id);
}

bool TMainForm::IsAdminMode() const
{
    // False while the admin menu is not built yet.
    return m_adminMenu && m_adminMenu->AdminMode();
}

void TMainForm::OpenModule(int tag)
{
    // Tags 1 and 3 are handled before any policy lookup, so they need no right.
    if (tag == 1) {
        LogInAnew();
        return;
    }
    if (tag == 3) {
        ShowInfo();
        return;
    }
    const rights::TPolicy* policy = RightManager.PolicyOfTag(tag);
    // An unknown tag, or one without the right, is ignored silently, and only granted openings are
    // counted in Usage.
    if (!policy || !HasRight(policy->ID))
        return;
    Usage.Add(0, tag, policy->Caption);
    if (ModuleOpener) {
        ModuleOpener(tag, {});
        return;
    }
    notAvailable(policy->Caption);
}

void TMainForm::AddCommandLine(const QStringList& args)
{
    // Links are always queued. They open shortly after if rights already stand, otherwise they
    // wait for AfterLogin.
    m_links.AddCommandLine(args);
    if (m_login->RightsLoaded())
        QTimer::singleShot(10, this, [this] { OpenPendingLinks(); });
}

QList<int> TMainForm::OpenPendingLinks()
{
    // Before rights are loaded nothing opens, and an empty list is returned. Afterwards the result
    // is whatever m_links.Open returns.
    if (!m_login->RightsLoaded())
        return {};
    return m_links.Open(RightManager, LMS.UserName(), [this](int tag, const QStringList& args) {
        const rights::TPolicy* p = RightManager.PolicyOfTag(tag);
        // Usage is recorded before opening, even when the module then turns out to be not
        // available.
        Usage.Add(0, tag, p ? p->Caption : QString());
        if (ModuleOpener)
            ModuleOpener(tag, args);
        else
            notAvailable(p ? p->Caption : QString::number(tag));
    });
}

void TMainForm::BuildVFilterMenu()
{
    m_menus->BuildVFilter(LMS.UserVFilterAll);
}

void TMainForm::notAvailable(const QString& name)
{
    MessageOk(services::NotAvailableText(name), this);
}

void TMainForm::CallKordaReport(const QString& reportId)
{
    // Reports are counted with kind 1. A non-numeric id counts as number 0 but keeps its text.
    Usage.Add(1, reportId.toInt(), reportId);
    if (auto reports = services::Find<services::IReportCalls>())
        reports->CallKordaReport(reportId, {});
    else
        notAvailable(QStringLiteral("KordaReport"));
}

void TMainForm::fontLarger()
{
    // NextFontSize picks the size. The choice is applied to the main window, to each subwindow and
    // to the launcher form if it exists.
    const int current = font().pointSize();
    const int next = mainform::NextFontSize(current);
    if (!MessageYesNo(QStringLiteral("Font von %1 auf %2 vergrößern?").arg(current).arg(next), this))
        return;
    QFont f = font();
    f.setPointSize(next);
    setFont(f);
    for (QMdiSubWindow* w : m_mdi->subWindowList())
        w->setFont(f);
    if (LMS.Form())
        LMS.Form()->setFont(f);
}

void TMainForm::remoteSupport()
{
    mainform::TRemoteSupportInfo info;
    info.computer = QHostInfo::localHostName();
    info.windowsUser = WorkstationUserName();
    info.sso = LMS.IsSSO;
    info.release = ReleaseText();
    if (TShared_DM* dm = TShared_DM::instance()) {
        info.address = dm->LocalAddress();
        // Database and user are read only while connected; otherwise they stay empty.
        if (dm->Connected()) {
            info.database = dm->database().params().database;
            info.user = dm->database().params().user;
        }
    }
    MessageOk(mainform::RemoteSupportText(info), this);
}

// Needs a connected shared data module; otherwise nothing is written.
void TMainForm::WriteUsageStatistics()
{
    TShared_DM* dm = TShared_DM::instance();
    if (!dm || !dm->Connected())
        return;
    mainform::TUsageSession s;
    s.release = ReleaseNumber();
    s.windowsUser = WorkstationUserName();
    s.computer = QHostInfo::localHostName();
    s.sso = LMS.IsSSO;
    Usage.Write(dm->database(), s);
}

QList<QAction*> TMainForm::stateSwitches() const
{
    // The same list in the same order feeds both RestoreWindowState and SaveWindowState, so it
    // must be changed in both places together.
    return {m_menus->Modulleiste(), m_menus->TabLayout(), m_menus->Skalierung(), m_menus->LinkbarSwitch()};
}

void TMainForm::restoreState()
{
    try {
        // UserIni can throw, and then the window keeps its defaults.
        restoreGeometry(mainform::RestoreWindowState(UserIni(), LMS, stateSwitches()));
    } catch (const Error& e) {
        // Without a settings folder the window starts with its defaults.
        WriteLogAs(kLogSender, e.message(), LogKind::Warning);
    }
}

// The '&' accelerator marks are stripped first, so "&Maske" matches. If several tabs match, the
// last one stays selected.
void TMainForm::showMaskPage()
{
    // Searching happens on the mask page of a window's page control.
    if (TMdiChildForm* child = ActiveChild())
        if (QTabWidget* pages = child->Parts().pages)
            for (int i = 0; i < pages->count(); ++i)
                if (pages->tabText(i).remove(u'&') == QLatin1String("Maske"))
                    pages->setCurrentIndex(i);
}

TOBK_Connection* TMainForm::Connection()
{
    TShared_DM* dm = TShared_DM::instance();
    // Null while there is no shared data module.
    return dm ? &dm->IB_Connection1() : nullptr;
}

void TMainForm::ResetUpdateBarInfo()
{
    m_data->Reset();
}

void TMainForm::LogInAnew()
{
    m_login->Logout(TShared_DM::instance());
}

void TMainForm::DisconnectAll()
{
    m_login->Disconnect(TShared_DM::instance());
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    m_closing = true;
    WriteUsageStatistics(); // failures are ignored
    try {
        mainform::SaveWindowState(UserIni(), saveGeometry(), LMS, stateSwitches());
    } catch (const Error& e) {
        // Closing goes on: the window's layout is only a convenience.
        WriteLogAs(kLogSender, e.message(), LogKind::Warning);
    }
    LMS.Hide();
    event->accept();
}

void TMainForm::RebindToolbars()
{
    m_data->Bind(DataSourceFocus::instance().current());
    activeWindowChanged();
}

// Falls back from the active subwindow to the current one, and then to the only subwindow if
// exactly one exists. A widget that is not a TMdiChildForm gives null.
TMdiChildForm* TMainForm::ActiveChild() const
{
    QMdiSubWindow* sub = m_mdi->activeSubWindow();
    if (!sub)
        sub = m_mdi->currentSubWindow();
    if (!sub && m_mdi->subWindowList().size() == 1)
        sub = m_mdi->subWindowList().first();
    return sub ? qobject_cast<TMdiChildForm*>(sub->widget()) : nullptr;
}

QMenu* TMainForm::DateiMenu() const { return m_menus->Datei(); }
QMenu* TMainForm::VFilterMenu() const { return m_menus->VFilter(); }
QMenu* TMainForm::DatensatzMenu() const { return m_menus->Datensatz(); }
QMenu* TMainForm::TabelleMenu() const { return m_menus->Tabelle(); }
QMenu* TMainForm::FensterMenu() const { return m_menus->Fenster(); }
QMenu* TMainForm::BearbeitenMenu() const { return m_menus->Bearbeiten(); }
QAction* TMainForm::DruckenAction() const { return m_menus->Drucken(); }
QAction* TMainForm::TabellendruckAction() const { return m_menus->Tabellendruck(); }

int TMainForm::TopPanelHeight() const
{
    // setFixedHeight in activeWindowChanged sets the maximum height, so this reads the current top
    // bar height.
    return m_topPanel->maximumHeight();
}

bool TMainForm::DataPanelVisible() const
{
    return !m_data->isHidden();
}

QPixmap TMainForm::IconPanelPicture() const
{
    return m_iconPanel->pixmap();
}

void TMainForm::activeWindowChanged()
{
    // Reentrancy guard: showing and hiding widgets below can activate windows again. The Release
    // destructor clears the flag on every way out.
    if (m_closing || m_inActivation)
        return;
    m_inActivation = true;
    struct Release {
        bool& flag;
        ~Release() { flag = false; }
    } release{m_inActivation};

    TMdiChildForm* child = ActiveChild();
    // Only the active window's tool controls are shown.
    QWidget* ownTools = child ? child->ToolPanel() : nullptr;
    // Only direct children are toggled, so widgets inside a tool panel keep their own visibility.
    for (QWidget* w : m_toolHost->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        w->setVisible(w == ownTools);
    mainform::TActiveWindowParts parts;
    parts.anyWindow = !m_mdi->subWindowList().isEmpty();
    parts.active = child != nullptr;
    parts.rightsLoaded = m_login->RightsLoaded();
    if (child) {
        parts.hideDataToolbar = child->Parts().hideDataToolbar;
        parts.ownTools = ownTools != nullptr;
        parts.toolPanelHeight = child->Parts().toolPanelHeight;
        parts.printButton = child->HasPrintButton();
        parts.tablePrint = child->TablePrintAllowed();
    }
    // TopBarView turns these facts into the visibility of the data toolbar, the window menus, the
    // bar height, the print state and whether the launcher is due.
    const mainform::TTopBarView view = mainform::TopBarView(parts);
    m_data->setVisible(view.dataToolbar);
    m_menus->ShowWindowMenus(view.windowMenus, view.dataToolbar);
    m_topPanel->setFixedHeight(view.height);

    const QPixmap picture = child ? child->GetPicture() : QPixmap();
    // The window's own picture is scaled to 48 pixels; a null picture shows the default instead.
    m_iconPanel->setPixmap(picture.isNull() ? m_defaultPicture : picture.scaled(48, 48, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    m_menus->Drucken()->setEnabled(view.print);
    m_menus->Tabellendruck()->setEnabled(view.tablePrint);
    if (child) {
        child->ApplyZoom();
        // The bars serve the active window: its focused data source, else its first one.
        TOBK_DataSource* focused = DataSourceFocus::instance().current();
        bool inChild = false;
        // The focused source belongs to the window if the window is among its ancestors.
        for (QObject* o = focused; o && !inChild; o = o->parent())
            inChild = o == child;
        // Later: activation also happens while windows are being taken down.
        if (!inChild)
            if (auto* own = child->findChild<TOBK_DataSource*>())
                QTimer::singleShot(0, own, [this, own, window = QPointer<TMdiChildForm>(child)] {
                    // Runs on the next event loop turn, and only if the form is not closing and
                    // the window still exists and is still active.
                    if (!m_closing && window && window == ActiveChild())
                        own->setFocused();
                });
    }

    if (view.launcherDue)
        QTimer::singleShot(200, this, [this] {
            // Checked again after 200 ms: the launcher opens only if no window is open, it is not
            // already visible and the form is not closing.
            if (m_mdi->subWindowList().isEmpty() && !LMS.Visible() && !m_closing)
                ShowLauncher();
        });
}

void TMainForm::ChildDestroyed(QWidget*)
{
    // The window is half gone here; look again once it has left the area.
    QTimer::singleShot(0, this, [this] { activeWindowChanged(); });
}

bool TMainForm::ScalingOn()
{
    // False before the menus exist.
    return m_menus && m_menus->Skalierung()->isChecked();
}

IniFile* TMainForm::UserSettings()
{
    try {
        // Returns null instead of throwing when UserIni fails, and logs the message as a warning.
        return &UserIni();
    } catch (const Error& e) {
        WriteLogAs(kLogSender, e.message(), LogKind::Warning);
        return nullptr;
    }
}

QColor TMainForm::SearchingColor()
{
    return fromBgr(kSearchingColor);
}

QString TMainForm::DocumentationAddress()
{
    return mainform::DocumentationStartPage();
}

bool TMainForm::TableLayoutIndividual() const
{
    return m_menus->TabLayout()->isChecked();
}

void TMainForm::installLayoutSwitch()
{
    TOBK_Connection* c = Connection();
    if (!c)
        return;
    // The previous hook is kept for the chain below and for the destructor, which restores it.
    m_prevBeforeOpen = c->BeforeOBKQueryOpen;
    // Queries without Tag use the stored user layout only while the switch is on; a query
    // designed with a fixed layout keeps it.
    c->BeforeOBKQueryOpen = [action = QPointer<QAction>(m_menus->TabLayout()), previous = m_prevBeforeOpen](TOBK_Query& q) {
        // Only queries with Tag 0 are affected. On the first open, the designed FieldsVisualFix is
        // stored in a dynamic property. With the switch on that designed value is used, with it
        // off the layout is fixed. For example, designed false gives false with the switch on and
        // true with it off, while designed true always stays true.
        if (action && q.Tag == 0) {
            if (!q.property("kvDesignedVisualFix").isValid())
                q.setProperty("kvDesignedVisualFix", q.FieldsVisualFix);
            q.FieldsVisualFix = action->isChecked() ? q.property("kvDesignedVisualFix").toBool() : true;
        }
        if (previous)
            previous(q);
    };
}

void TMainForm::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        // The data panel's source comes first, then the focused one.
        TOBK_DataSource* source = m_data->Source() ? m_data->Source() : DataSourceFocus::instance().current();
        Dataset* d = source ? source->dataset() : nullptr;
        if (d && d->isEditing()) {
            try {
                d->cancel();
            } catch (const Error& e) {
                // An error with an empty message is swallowed; either way Escape is consumed once
                // an edit was open.
                if (!e.message().isEmpty())
                    MessageAbort(e.message(), this);
            }
            event->accept();
            return;
        }
    }
    QMainWindow::keyPressEvent(event);
}

QString TMainForm::BuildLink(QWidget* window, bool longForm) const
{
    // Only windows implementing IFormShareSheet get a link; any other window gets the refusal text
    // instead.
    auto* share = dynamic_cast<IFormShareSheet*>(window);
    if (!share)
        return QStringLiteral("Kein Link möglich.");
    const rights::TPolicy* p = RightManager.PolicyOfTag(share->GetModuleNr());
    // The link is the scheme, then the policy caption (or the window's own caption if the module
    // has no policy), then the window's long or short arguments.
    return QString::fromLatin1(mainform::kLinkScheme) + (p ? p->Caption : share->GetLinkCaption()) +
           share->LinkArguments(true, longForm);
}

QStringList TMainForm::AllLinks() const
{
    QStringList links;
    QWidget* active = ActiveChild();
    // The active window's link comes first, then each other subwindow once.
    if (active)
        links << BuildLink(active, true);
    for (QMdiSubWindow* sub : m_mdi->subWindowList())
        if (sub->widget() != active)
            links << BuildLink(sub->widget(), true);
    return links;
}

void TMainForm::Hilfe()
{
    const int context = mainform::HelpContextOf(QApplication::focusWidget(), ActiveChild());
    // Without a positive help context, nothing opens.
    if (context > 0)
        mainform::OpenHelpAddress(mainform::HelpContextAddress(mainform::HelpBaseAddress(), context), this);
}

void TMainForm::Dokumentation()
{
    QString address;
    if (TMdiChildForm* child = ActiveChild())
        address = child->HelpPage();
    // The window's own help page comes first; without one, the general documentation start page is
    // used.
    if (address.isEmpty())
        address = DocumentationAddress();
    mainform::OpenHelpAddress(address, this);
}

void TMainForm::SetVertreterFilter(const QString& filter)
{
    // The new filter is always stored, even when the message below appears.
    LMS.UserVertreterFilter = filter;
    if (!m_mdi->subWindowList().isEmpty())
        MessageOk(QStringLiteral("Bitte offene Formulare - außer KordaReport - schließen, damit der neue Filter "
                                 "wirksam wird."),
                  this);
    // Windows with a filter of their own take it at once (MDI children and free windows).
    QList<QWidget*> windows;
    for (QMdiSubWindow* sub : m_mdi->subWindowList())
        windows << sub->widget();
    // Free top-level windows are added only if not already listed, so no window gets the filter
    // twice.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (!windows.contains(w))
            windows << w;
    for (QWidget* w : std::as_const(windows))
        if (auto* target = dynamic_cast<IVertreterFilterTarget*>(w))
            target->SetVertreterFilter(filter);
}

bool TMainForm::StoreProfiles()
{
    TShared_DM* dm = TShared_DM::instance();
    // Needs a connection and a positive account number; otherwise returns false and stores
    // nothing.
    if (!dm || !dm->Connected() || LMS.AccountNr <= 0)
        return false;
    try {
        fb::Transaction tx(dm->database());
        profiles::StoreAccountProfile(tx, LMS.AccountNr, Profiles.SaveToText());
        // Committed only after the profile text is stored; any Error is logged, shown and gives
        // false.
        tx.commit();
        return true;
    } catch (const Error& e) {
        WriteLogAs(kLogSender, e.message(), LogKind::Warning);
        MessageAbort(e.message(), this);
        return false;
    }
}

void TMainForm::SetLinkShortcut(const QString& ids)
{
    // Stored trimmed and applied at once to the link bar.
    m_linkShortcut = ids.trimmed();
    applyLinkBar();
}

void TMainForm::applyLauncherLinkBar()
{
    SetLinkShortcut(mainform::LauncherLinkIds(Profiles, LMS.ShortCutProfileIndex, LMS.ShortCutKategorieIndex));
}

void TMainForm::applyLinkBar()
{
    m_linkBar->clear();
    if (m_login->RightsLoaded()) {
        // Entries are built only once rights are loaded; until then the link bar stays empty.
        for (const mainform::TLinkBarEntry& e : mainform::LinkBarEntries(m_linkShortcut, RightManager, LMS.UserName())) {
            QAction* a = m_linkBar->addAction(QIcon(LMS.SmallImages.value(e.imageIndex)), e.caption);
            connect(a, &QAction::triggered, this, [this, tag = e.tag] { OpenModule(tag); });
        }
    }
    // Shown only when the link bar switch is on and at least one entry exists.
    m_linkBar->setVisible(m_menus->LinkbarSwitch()->isChecked() && !m_linkBar->actions().isEmpty());
}

void TMainForm::printTable()
{
    TMdiChildForm* child = ActiveChild();
    // Without an active window or a main grid, nothing is printed.
    QWidget* grid = child ? child->Parts().mainGrid : nullptr;
    if (grid)
        PrintPicture(grid->grab(), QStringLiteral("Tabellendruck ") + child->windowTitle(), this);
}

} // namespace kv
