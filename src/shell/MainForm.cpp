/*
 * Main window of the application: an MDI area for module windows plus the launcher object LMS,
 * whose callbacks are wired in the constructor. A login runs through LMSCheckLogin (typed
 * credentials) or SSOLogin (single sign-on). Both connect the shared data module and then call
 * LoadRights, which rebuilds the dynamic entries of the Datei menu, sets m_rightsLoaded and fires
 * a one-shot OnLoginDone. AfterLogin then shows menus by right and opens either the automatic
 * module or queued deep links. Window geometry and launcher indices go to the user ini on close
 * and come back at construction.
 */
#include "shell/MainForm.h"

#include "shell/launcher/PolicyImages.h"

#include "core/Config.h"
#include "core/CrashMonitor.h"
#include "core/Error.h"
#include "core/Log.h"
#include "core/TBot.h"
#include "core/IniFile.h"
#include "core/helpers/Alerts.h"
#include "core/helpers/Printing.h"
#include "data/SSO.h"
#include "data/SharedDM.h"
#include "data/rights/PolicyCatalogue.h"
#include "platform/dataset/DataSource.h"
#include "platform/dataset/Dataset.h"
#include "platform/dbwidgets/DataBars.h"
#include "platform/firebird/Connection.h"
#include "platform/firebird/Transaction.h"
#include "shell/launcher/MenuForm.h"
#include "shell/mainform/DeepLinks.h"
#include "shell/modules/ModuleManager.h"
#include "shell/window/MdiChildForm.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHostInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace kv {

namespace {

// Takes USER and falls back to USERNAME; the result is empty when neither is set.
QString WindowsUser()
{
    return qEnvironmentVariable("USER", qEnvironmentVariable("USERNAME"));
}

} // namespace

TMainForm::TMainForm(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Kordavent"));
    resize(1280, 800);
    m_mdi = new QMdiArea(this);
    m_mdi->setBackground(QColor(0xE8, 0xEC, 0xF0));
    setCentralWidget(m_mdi);

    // The catalogue must be loaded before the policy images are built from RightManager and before
    // the launcher receives it.
    rights::LoadCatalogue(RightManager);
    LMS.OBK_RightManager = &RightManager;
    LMS.OBK_Profiles = &Profiles;
    // Module pictures of our own; the launcher hides entries without one.
    LMS.LargeImages = BuildPolicyImages(RightManager, 48);
    LMS.SmallImages = BuildPolicyImages(RightManager, 24);
    // Only the first entry of the comma list Info/Datenbanken is offered; for example, "Prod,
    // Test" yields just "Prod". Its Name defaults to the section name. A configuration error is
    // logged and leaves the list empty.
    LMS.OnGetDBNames = [](TMenuForm1*, QList<TDatabaseEntry>& entries, int& detailLines) {
        detailLines = 2;
        try {
            IConfigPtr cfg = Config();
            const QString first = cfg->ReadConfig(QStringLiteral("Info"), QStringLiteral("Datenbanken"))
                                      .split(u',', Qt::SkipEmptyParts).value(0).trimmed();
            if (first.isEmpty())
                return;
            TDatabaseEntry e;
            e.Caption = first;
            e.Detail1 = cfg->ReadConfig(first, QStringLiteral("Name"), first);
            e.Detail2 = cfg->ReadConfig(first, QStringLiteral("DataBaseName"));
            e.Checked = true;
            entries << e;
        } catch (const Error& e) {
            WriteLogAs(QStringLiteral("TMainForm"), e.message(), 2);
        }
    };
    // Every login attempt first closes all module windows. An empty user name is filled from the
    // environment.
    LMS.OnBeforeLogin = [this](TOBK_LMS& lms) {
        m_mdi->closeAllSubWindows();
        if (lms.UserName().isEmpty())
            lms.SetUserName(WindowsUser());
    };
    LMS.OnCheckLogin = [this](TMenuForm1*, const QString& user, bool& loggedIn, const QString& np2,
                              const QString& np, const QString& dbName, const QString& dbPath, const QString& pw) {
        loggedIn = LMSCheckLogin(user, np2, np, dbName, dbPath, pw);
    };
    // The index is into RightManager.Policies, and out-of-range indices are ignored. The policy's
    // Tag then goes through OpenModule, which checks the right again.
    LMS.OnItemExecute = [this](int index) {
        if (index >= 0 && index < RightManager.Policies.Count())
            OpenModule(RightManager.Policies[index].Tag);
    };
    LMS.OnBeforeExecute = [this](TMenuForm1*) { LMSBeforeExecute(); };
    LMS.OnSSO = [this] { SSOLogin(); };
    LMS.OnMenuWindowClose = [this] { m_status->clear(); };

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
    // buildFooter must run before showDatabase and before any SetStatus call, because it creates
    // the labels and status buttons those use. restoreState runs last and overwrites the launcher
    // indices and user name.
    buildMenus();
    buildFooter();
    showDatabase();
    restoreState();
    WriteLogAs(QStringLiteral("TMainForm"), QStringLiteral("DataModule created."));

    // When the last module window goes away after rights are loaded, the launcher reappears after
    // 200 ms. The check is repeated at that point, so a window opened in the meantime or an
    // already visible launcher prevents it.
    connect(m_mdi, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow*) {
        const bool any = !m_mdi->subWindowList().isEmpty();
        if (!any && m_rightsLoaded)
            QTimer::singleShot(200, this, [this] {
                if (m_mdi->subWindowList().isEmpty() && !LMS.Visible())
                    ShowLauncher();
            });
    });
    // The tool bar and the record-info label follow whichever data source currently has focus.
    connect(&DataSourceFocus::instance(), &DataSourceFocus::focusedChanged, this,
            [this](TOBK_DataSource* source) { bindDataSource(source); });

    // Status reports from the shared data module drive the three footer buttons, and an initial
    // status request is sent at start-up.
    if (TShared_DM* dm = TShared_DM::instance()) {
        dm->onStatus = [this](int kind, const QString& text) { SetStatus(kind, text); };
        dm->RequestUpdateStatus(QStringLiteral("0"));
    }
}

TMainForm::~TMainForm() = default;

void TMainForm::buildMenus()
{
    m_datei = menuBar()->addMenu(QStringLiteral("&Datei"));
    QAction* anmelden = m_datei->addAction(QStringLiteral("An&melden"), this, [this] { ShowLauncher(); });
    // setData marks the fixed Datei entries with 1; LoadRights marks its inserted entries with -1.
    anmelden->setData(1); // stays through logins
    QAction* menu = m_datei->addAction(QStringLiteral("Menü - F6"), this, [this] { ShowLauncher(); });
    menu->setShortcut(Qt::Key_F6);
    menu->setToolTip(QStringLiteral("KordaMenü  F6"));
    menu->setData(1);
    QAction* sep = m_datei->addSeparator();
    sep->setData(1);
    // The screenshot is taken through a deferred call, after the menu action has returned. It is
    // scaled into the printer viewport with its aspect ratio kept, and nothing is printed if the
    // dialog is cancelled.
    QAction* druck = m_datei->addAction(QStringLiteral("&Bildschirm drucken"), this, [this] {
        QTimer::singleShot(100, this, [this] {
            const QPixmap shot = grab();
            QPrintDialog dialog(&CurrentPrinter(), this);
            dialog.setWindowTitle(QStringLiteral("Bildschirmausdruck ") + windowTitle());
            if (dialog.exec() != QDialog::Accepted)
                return;
            QPainter painter(&CurrentPrinter());
            const QRect page = painter.viewport();
            painter.drawPixmap(page.topLeft(), shot.scaled(page.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
        });
    });
    druck->setData(1);
    // Closing the window runs closeEvent, which writes usage statistics and saves the state.
    QAction* ende = m_datei->addAction(QStringLiteral("&Beenden"), this, &QWidget::close);
    ende->setData(1);

    QMenu* fenster = menuBar()->addMenu(QStringLiteral("&Fenster"));
    fenster->addAction(QStringLiteral("&Überlappend"), m_mdi, &QMdiArea::cascadeSubWindows);
    fenster->addAction(QStringLiteral("&Nebeneinander"), m_mdi, &QMdiArea::tileSubWindows);
    fenster->addAction(QStringLiteral("&Alle schließen"), m_mdi, &QMdiArea::closeAllSubWindows);

    m_optionen = menuBar()->addMenu(QStringLiteral("&Optionen"));
    // Kept hidden until AfterLogin shows it for users with right "111.".
    m_optionen->menuAction()->setVisible(false);
    m_optionen->addAction(QStringLiteral("Font Groß"), this, [this] { fontLarger(); });
    QAction* skal = m_optionen->addAction(QStringLiteral("Skalierung"));
    skal->setObjectName(QStringLiteral("Skalierung1"));
    skal->setCheckable(true);
    // The action's check state is toggled by Qt; the handler only tells the user to close open
    // forms first.
    connect(skal, &QAction::triggered, this, [this] {
        MessageOk(QStringLiteral("Bitte schließen Sie die geöffneten Formulare, damit die neue Einstellung wirksam "
                                 "werden kann."),
                  this);
    });
    QAction* layout = m_optionen->addAction(QStringLiteral("Tabellenanzeige indiv."));
    layout->setObjectName(QStringLiteral("Act_TabellenLayout"));
    layout->setCheckable(true);
    // Checked by default. Unchecking it makes updateRecordInfo clear the label.
    m_recordInfoAction = m_optionen->addAction(QStringLiteral("&Datensatz-Info"));
    m_recordInfoAction->setCheckable(true);
    m_recordInfoAction->setChecked(true);
    connect(m_recordInfoAction, &QAction::toggled, this, [this] { updateRecordInfo(); });
    // Both SQL entries need the data module and a bound source with a dataset; they differ only in
    // the flag passed to ShowSQL.
    m_optionen->addAction(QStringLiteral("&SQL-Text"), this, [this] {
        if (TShared_DM* dm = TShared_DM::instance(); dm && m_source && m_source->dataset())
            dm->ShowSQL(*m_source->dataset(), false, this);
    });
    m_optionen->addAction(QStringLiteral("SQL-Text vollst."), this, [this] {
        if (TShared_DM* dm = TShared_DM::instance(); dm && m_source && m_source->dataset())
            dm->ShowSQL(*m_source->dataset(), true, this);
    });
    m_optionen->addAction(QStringLiteral("Coverage..."), this, [this] { MessageOk(Usage.CoverageText(), this); });
    // Its own menu: it does not depend on the right for the options.
    m_vfilter = menuBar()->addMenu(QStringLiteral("Vertreterfilter"));
    // BuildVFilterMenu shows this menu only when filter entries exist.
    m_vfilterAction = m_vfilter->menuAction();
    m_vfilterAction->setVisible(false);

    // Shown only when LMS.IsSysdba() is true after a login. Checking Sysdba switches IsAdminMode,
    // which changes the footer buttons' behaviour and is passed to LoadRights.
    m_admin = menuBar()->addMenu(QStringLiteral("&Admin"));
    m_admin->menuAction()->setVisible(false);
    m_sysdba = m_admin->addAction(QStringLiteral("&Sysdba"));
    m_sysdba->setCheckable(true);
    m_admin->addAction(QStringLiteral("System-PW"), this, [this] { systemPassword(); });
    // Throws and catches on purpose, so the logging and abort-message path can be tried without a
    // real failure.
    m_admin->addAction(QStringLiteral("Fehlersimulation"), this, [this] {
        try {
            throw Error(QStringLiteral("Fehlersimulation"));
        } catch (const Error& e) {
            WriteLogAs(QStringLiteral("TMainForm"), e.message(), 2);
            MessageAbort(e.message(), this);
        }
    });
    // The update request is sent only after the user confirms.
    m_admin->addAction(QStringLiteral("Programm-Updates Terminal"), this, [this] {
        TShared_DM* dm = TShared_DM::instance();
        if (dm && MessageYesNo(QStringLiteral("Programm-Updates der Terminal-Station erzwingen?"), this))
            dm->RequestUpdate(QStringLiteral("PU  102\r\nDaten-Update durchgeführt!"));
    });
    // A cancelled or blank input sends nothing. The address is trimmed before it is appended to
    // the request.
    m_admin->addAction(QStringLiteral("Shutdown eines Terminals"), this, [this] {
        TShared_DM* dm = TShared_DM::instance();
        if (!dm)
            return;
        const auto ip = InputBox(QStringLiteral("Shutdown eines Terminals"), QStringLiteral("Bitte IP-Nummer angeben"),
                                 {}, this);
        if (ip && !ip->trimmed().isEmpty())
            dm->RequestUpdate(QStringLiteral("SD        ") + ip->trimmed() + QStringLiteral("\r\n"));
    });

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Hilfe"));
    help->addAction(QStringLiteral("&Programminfo"), this, [this] {
        if (OnShowInfo)
            OnShowInfo();
    });
    help->addAction(QStringLiteral("Remote-Support"), this, [this] { remoteSupport(); });

    m_tools = addToolBar(QStringLiteral("Werkzeuge"));
    m_tools->setObjectName(QStringLiteral("ToolPanel"));
    m_tools->setMovable(false);
    m_tools->addAction(menu);
    m_nav = new TOBK_NavigationBar(m_tools);
    m_update = new TOBK_UpdateBar(m_tools);
    m_search = new TOBK_SearchBar(m_tools);
    // Each data bar follows the focused data source rather than a fixed one.
    for (TOBK_DataBar* bar : std::initializer_list<TOBK_DataBar*>{m_nav, m_update, m_search}) {
        bar->followFocus(true);
        m_tools->addWidget(bar);
    }
    m_info = new QLabel(m_tools);
    m_info->setMargin(4);
    m_tools->addWidget(m_info);
}

void TMainForm::buildFooter()
{
    m_status = new QLabel(this);
    m_database = new QLabel(this);
    m_recordInfo = new QLabel(this);
    statusBar()->addWidget(m_status, 1);
    statusBar()->addPermanentWidget(m_recordInfo);
    statusBar()->addPermanentWidget(m_database);
    // Each button's caption comes from StatusLook with an empty text and also names the object. In
    // admin mode a click sends a status request for its type with the local address. Otherwise Edi
    // and OpenTrans open their module only when the user holds the matching right, and
    // Fakturierung does nothing.
    auto makeButton = [this](mainform::TStatusType type) {
        auto* b = new QToolButton(this);
        b->setAutoRaise(false);
        b->setText(mainform::StatusLook(type, {}).button);
        b->setObjectName(QStringLiteral("Status_") + b->text());
        connect(b, &QToolButton::clicked, this, [this, type] {
            if (IsAdminMode()) {
                if (TShared_DM* dm = TShared_DM::instance())
                    dm->RequestUpdateStatus(mainform::StatusRequest(type, dm->LocalAddress()));
                return;
            }
            if (type == mainform::TStatusType::Edi && HasRight(QStringLiteral("006.005.")))
                OpenModule(605);
            else if (type == mainform::TStatusType::OpenTrans && HasRight(QStringLiteral("006.011.")))
                OpenModule(606);
        });
        statusBar()->addPermanentWidget(b);
        return b;
    };
    m_edi = makeButton(mainform::TStatusType::Edi);
    m_ot = makeButton(mainform::TStatusType::OpenTrans);
    m_fakt = makeButton(mainform::TStatusType::Fakturierung);
    // Gives every button its look for an empty status before any report arrives.
    for (int t : {0, 1, 2})
        SetStatus(t, {});
}

// Uses the same first-entry rule as the launcher's database list; a configuration error is shown
// in the label itself.
void TMainForm::showDatabase()
{
    try {
        IConfigPtr cfg = Config();
        const QString first = cfg->ReadConfig(QStringLiteral("Info"), QStringLiteral("Datenbanken"))
                                  .split(u',', Qt::SkipEmptyParts).value(0).trimmed();
        if (first.isEmpty()) {
            m_database->setText(QStringLiteral("Keine Datenbank konfiguriert"));
            return;
        }
        const QString name = cfg->ReadConfig(first, QStringLiteral("Name"), first);
        const QString path = cfg->ReadConfig(first, QStringLiteral("DataBaseName"));
        m_database->setText(QStringLiteral("Datenbank: %1 (%2)").arg(name, path));
    } catch (const Error& e) {
        m_database->setText(e.message());
    }
}

void TMainForm::loginDone()
{
    if (!OnLoginDone)
        return;
    // The callback is moved out and cleared before it is called. It therefore runs at most once,
    // and a callback that stores a new OnLoginDone is not wiped afterwards.
    auto callback = std::move(OnLoginDone);
    OnLoginDone = nullptr;
    callback();
}

void TMainForm::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Only the first show schedules the launcher; later shows, e.g. after minimising, do not.
    if (!m_launcherScheduled) {
        m_launcherScheduled = true;
        QTimer::singleShot(200, this, [this] { ShowLauncher(); });
    }
}

void TMainForm::mouseDoubleClickEvent(QMouseEvent* event)
{
    QMainWindow::mouseDoubleClickEvent(event);
    // A double click toggles the launcher through ShowLauncher.
    ShowLauncher();
}

void TMainForm::ShowLauncher()
{
    // Acts as a toggle: a visible launcher is hidden instead of executed again.
    if (LMS.Visible()) {
        LMS.Hide();
        return;
    }
    WriteLogAs(QStringLiteral("TMainForm"), QStringLiteral("LMS execute."));
    LMS.Execute();
}

void TMainForm::showStatusText(const QString& text)
{
    LMS.SetStatus(text);
    m_status->setText(text);
}

// First connects as SYSDBA with the stored admin password, or with the typed one if none can be
// read. It then checks the login in its own transaction and makes sure the account exists. On a
// server path it reconnects as the user. step records the phase reached (3, 4, 5, 7 or the step
// reported by the check) and is written to the log on failure.
bool TMainForm::LMSCheckLogin(const QString& userName, const QString& newPassword2, const QString& newPassword,
                              const QString& dbName, const QString& dbPath, const QString& password)
{
    showStatusText(QStringLiteral("Verbindungsaufbau zur Datenbank..."));
    TShared_DM* dm = TShared_DM::instance();
    if (!dm) {
        showStatusText(QStringLiteral("Keine Datenbankverbindung vorhanden."));
        return false;
    }
    dm->Disconnect();
    showStatusText(QStringLiteral("Verbindungsaufbau zur Datenbank erfolgt."));

    // The administrator password is a setting (scrambled); without it the typed one is used.
    QString adminPw = AdminPassword();
    QString error;
    // This error text is only reported if the login later fails; a successful login drops it.
    if (adminPw.isEmpty()) {
        error = QStringLiteral("Master-PW konnte nicht gelesen werden.");
        adminPw = password;
    }
    mainform::TLoginOutcome out;
    int step = 3;
    try {
        showStatusText(QStringLiteral("Überprüfe Berechtigungen für ") + userName);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        fb::ConnectParams params;
        params.database = dbPath;
        params.user = QStringLiteral("SYSDBA");
        params.password = adminPw;
        dm->Connect(params);
        QApplication::restoreOverrideCursor();
        showStatusText(userName + QStringLiteral(" - User ist berechtigt."));
        step = 4;
        {
            fb::Transaction tx(dm->database());
            // The check runs in a transaction committed at the end of this block, before the
            // account and reconnect steps use the connection.
            out = mainform::LMSCheckLogin(tx, {userName, password, newPassword, newPassword2, dbName});
            tx.commit();
        }
        if (!out.loggedIn) {
            error = out.error;
            step = out.step;
        } else {
            step = 5;
            if (!mainform::CheckUserExists(dm->database(), out.userName, adminPw)) {
                error = QStringLiteral("Account konnte nicht in der zentralen Datenbank angelegt werden!");
                out.loggedIn = false;
            }
        }
        if (out.loggedIn) {
            LMS.AccountNr = out.accountNr;
            LMS.SetUserName(out.userName);
            LMS.DBRealName = dbName;
            m_database->setText(QStringLiteral("Datenbank: %1 (%2)").arg(dbName, dbPath));
            Profiles.LoadFromText(out.profileText);
            LMS.UserWerksFilter = out.werksFilter;
            m_plant2 = out.plant2Filter;
            LMS.UserVertreterFilter = out.vertreterFilter;
            // On a server path the session continues as the logged-in user with the admin
            // password; the other connection parameters are kept from the SYSDBA connection.
            if (mainform::IsServerPath(dbPath)) {
                step = 7;
                m_status->setText(QStringLiteral("  Lade Profil für ") + out.userName);
                fb::ConnectParams user = dm->database().params();
                user.user = out.userName;
                user.password = adminPw;
                dm->Disconnect();
                dm->Connect(user);
            }
            for (const QString& m : out.messages)
                MessageOk(m, this);
        }
    } catch (const Error& e) {
        QApplication::restoreOverrideCursor();
        // An exception message is appended to an earlier error instead of replacing it, e.g. the
        // missing master password followed by the connection error.
        error = error.isEmpty() ? e.message() : error + QStringLiteral(" ") + e.message();
        out.loggedIn = false;
    }
    // On failure the account number becomes -1 and the connection is dropped. The message box
    // appears only when there is error text.
    if (!out.loggedIn) {
        LMS.AccountNr = -1;
        WriteLogAs(QStringLiteral("TMainForm"), QStringLiteral("%1 - %2").arg(error).arg(step), 2);
        dm->Disconnect();
        showStatusText(error);
        if (!error.isEmpty())
            MessageAbort(error, this);
        return false;
    }
    showStatusText(QStringLiteral(" "));
    showStatusText(QStringLiteral("Lade Profile..."));
    // Removes the previous user's dynamic menus before LoadRights builds the new ones and
    // AfterLogin runs.
    clearDynamicMenus();
    LoadRights();
    AfterLogin();
    return true;
}

QString TMainForm::AdminPassword()
{
    try {
        // Any configuration error gives an empty password, which LMSCheckLogin treats as "not
        // readable".
        return UnscramblePassword(Config()->ReadConfig(QStringLiteral("Info"), QStringLiteral("GP1")));
    } catch (const Error&) {
        return {};
    }
}

void TMainForm::LMSBeforeExecute()
{
    TShared_DM* dm = TShared_DM::instance();
    // Runs only before a connection exists. Once connected, the SSO state set on an earlier run
    // stays as it is.
    if (!dm || dm->Connected())
        return;
    Breadcrumb(QStringLiteral("KordaMenu"));
    WriteLogAs(QStringLiteral("TMainForm"), QStringLiteral("SSO Check..."));
    const TAccSSO sso = dm->SSOAccount(AdminPassword());
    LMS.IsSSO = sso.active;
    LMS.AutoLogin = sso.active;
    LMS.SwitchLogin = !sso.active;
    if (sso.active) {
        LMS.AccountNr = sso.accountNr;
        LMS.UserVertreterFilter = sso.vertreterFilter;
        LMS.UserVFilterAll = sso.vertreterFilterAll.join(u',');
        LMS.UserWerksFilter = sso.werksFilter;
        // m_plant2 is true exactly when the SSO werks filter equals 2; the password login takes it
        // from plant2Filter instead.
        m_plant2 = sso.werksFilter == 2;
        LMS.SetUserName(sso.userName);
        LMS.SetPassword(sso.password);
        LMS.Profile = sso.profile;
        LMS.AutoModul = sso.startModule;
        LMS.DBRealName = sso.database;
    }
    WriteLogAs(QStringLiteral("TMainForm"), sso.active ? QStringLiteral("SSO active") : QStringLiteral("SSO not active."));
    BuildVFilterMenu();
}

void TMainForm::SSOLogin()
{
    // Does nothing once rights are loaded, so a repeated SSO trigger cannot log in twice.
    if (m_rightsLoaded)
        return;
    TShared_DM* dm = TShared_DM::instance();
    if (!dm)
        return;
    QString path;
    try {
        // A read error leaves the path empty, and the connect attempt then fails and is logged.
        path = Config()->ReadConfig(LMS.DBRealName, QStringLiteral("DataBaseName"));
    } catch (const Error&) {
    }
    fb::ConnectParams params;
    params.database = path;
    params.user = LMS.UserName();
    params.password = AdminPassword();
    auto connect = [&] {
        try {
            dm->Disconnect();
            dm->Connect(params);
            return true;
        } catch (const Error& e) {
            WriteLogAs(QStringLiteral("TMainForm"), e.message(), 2);
            return false;
        }
    };
    bool ok = connect();
    // Only on a server path is a separate SYSDBA connection opened to ensure the user account
    // exists. Because of &&, the user connection is retried only when that check succeeds.
    if (!ok && mainform::IsServerPath(path)) {
        try {
            fb::ConnectParams admin = params;
            admin.user = QStringLiteral("SYSDBA");
            fb::Connection adminConnection(admin);
            ok = mainform::CheckUserExists(adminConnection, params.user, params.password) && connect();
        } catch (const Error& e) {
            WriteLogAs(QStringLiteral("TMainForm"), e.message(), 2);
        }
    }
    if (!ok) {
        // loginDone also runs on failure, so a waiting OnLoginDone callback is released and
        // cleared.
        loginDone();
        return;
    }
    Profiles.LoadFromText(LMS.Profile);
    m_database->setText(QStringLiteral("Datenbank: %1 (%2)").arg(LMS.DBRealName, path));
    // LoadRights marks rights as loaded and fires loginDone before the launcher is set to logged
    // in and AfterLogin runs.
    LoadRights();
    LMS.SetLoggedIn(true);
    AfterLogin();
}

void TMainForm::clearDynamicMenus()
{
    // All Datei actions are made visible again. Those listed in m_dynamic are removed, and their
    // submenus and actions are deleted later.
    for (QAction* a : m_datei->actions())
        a->setVisible(true);
    for (QAction* a : std::as_const(m_dynamic)) {
        m_datei->removeAction(a);
        if (QMenu* m = a->menu())
            m->deleteLater();
        a->deleteLater();
    }
    m_dynamic.clear();
}

void TMainForm::LoadRights()
{
    TShared_DM* dm = TShared_DM::instance();
    // Needs a live connection; without one the menus from before stay in place and m_rightsLoaded
    // is unchanged.
    if (!dm || !dm->Connected())
        return;
    mainform::TRightsMenus menus;
    {
        fb::Transaction tx(dm->database());
        menus = mainform::LoadRights(tx, LMS.AccountNr, LMS.UserName(), IsAdminMode(), RightManager, Profiles);
        tx.commit();
    }
    clearDynamicMenus();
    // After clearing, the action at index 1 is "Menü - F6". Every group is therefore inserted
    // between "Anmelden" and it, in the order added, followed by the "alle" group and a separator.
    QAction* before = m_datei->actions().value(1);
    auto addGroup = [&](const mainform::TMenuGroup& group) {
        showStatusText(QStringLiteral("Lade Berechtigung \"%1\"").arg(group.name));
        auto* sub = new QMenu(group.name, m_datei);
        for (const mainform::TMenuEntry& e : group.entries) {
            if (e.separatorBefore)
                sub->addSeparator();
            // A menu entry goes through OpenModule, so its right is checked again when it is
            // clicked.
            QAction* a = sub->addAction(e.caption, this, [this, tag = e.tag] { OpenModule(tag); });
            a->setData(e.tag);
            if (e.shortCut)
                a->setShortcut(QKeySequence(e.shortCut));
        }
        QAction* action = sub->menuAction();
        action->setData(-1);
        m_datei->insertAction(before, action);
        m_dynamic << action;
    };
    for (const auto& g : menus.groups)
        addGroup(g);
    addGroup(menus.alle);
    QAction* sep = new QAction(m_datei);
    sep->setSeparator(true);
    sep->setData(-1);
    m_datei->insertAction(before, sep);
    m_dynamic << sep;
    // Set before loginDone, so the callback already sees rights as loaded.
    m_rightsLoaded = true;
    loginDone();
}

void TMainForm::AfterLogin()
{
    try {
        IConfigPtr cfg = Config();
        // The login notice is sent only when the configuration switch is on; any error here is
        // ignored so the login itself goes on.
        if (cfg->TBotSwitch(1)) {
            const QString text = QStringLiteral("Login <b>%1</b> %2\n%3,%4\n<i>%5</i>")
                                     .arg(LMS.UserName(), LMS.IsSSO ? QStringLiteral(" (SSO)") : QStringLiteral(" (None-SSO)"),
                                          WindowsUser(), QHostInfo::localHostName(), ReleaseText());
            WriteLogAs(QStringLiteral("TMainForm"), QStringLiteral("TBot: SendMsg(Login)"));
            KV_TBotIntf().SendMessage(text);
        }
    } catch (const Error&) {
    }
    showStatusText(QStringLiteral("Willkommen bei Kordavent!"));
    m_optionen->menuAction()->setVisible(HasRight(QStringLiteral("111.")));
    m_admin->menuAction()->setVisible(LMS.IsSysdba());
    BuildVFilterMenu();
    QTimer::singleShot(800, this, [this] { m_status->clear(); });
    // A positive automatic module tag opens after 100 ms if granted and is then cleared, so a
    // later login does not reopen it. Queued deep links are opened only when there is no automatic
    // module.
    const int autoTag = LMS.AutoModul.toInt();
    if (autoTag > 0) {
        QTimer::singleShot(100, this, [this, autoTag] {
            if (LMS.IsModuleGranted(autoTag))
                OpenModule(autoTag);
            LMS.AutoModul.clear();
        });
    } else {
        QTimer::singleShot(500, this, [this] { OpenPendingLinks(); });
    }
}

// Rights are checked for the launcher's current user name.
bool TMainForm::HasRight(const QString& id) const
{
    return rights::HasRight(RightManager, LMS.UserName(), id);
}

bool TMainForm::IsAdminMode() const
{
    // False until buildMenus has created the Sysdba action and as long as it is unchecked.
    return m_sysdba && m_sysdba->isChecked();
}

QString TMainForm::AppDataDir() const
{
    try {
        // A configuration error gives an empty directory.
        return Config()->AppDataDir();
    } catch (const Error&) {
        return {};
    }
}

void TMainForm::OpenModule(int tag)
{
    // Tags 1 (log in again) and 3 (program info) are handled here without a right check. All other
    // tags need a policy and the user's right, and usage is recorded before the window opens.
    if (tag == 1) {
        LogInAnew();
        return;
    }
    if (tag == 3) {
        if (OnShowInfo)
            OnShowInfo();
        return;
    }
    const rights::TPolicy* policy = RightManager.PolicyOfTag(tag);
    if (!policy || !HasRight(policy->ID))
        return;
    Usage.Add(0, tag, policy->Caption);
    if (ModuleOpener) {
        ModuleOpener(tag, {});
        return;
    }
    notAvailable(policy->Caption);
}

void TMainForm::AddPendingLink(const QString& link)
{
    m_pendingLinks << link;
}

void TMainForm::AddCommandLine(const QStringList& args)
{
    for (const QString& a : args) {
        // Only arguments starting with the link scheme, in any case, are queued.
        if (!a.startsWith(QString::fromLatin1(mainform::kLinkScheme), Qt::CaseInsensitive))
            continue;
        WriteLogAs(QStringLiteral("TMainForm"), QStringLiteral("CommandLine ") + a);
        AddPendingLink(a);
    }
    // Queued links open at once only after rights are loaded; otherwise AfterLogin opens them
    // later.
    if (m_rightsLoaded)
        QTimer::singleShot(10, this, [this] { OpenPendingLinks(); });
}

QList<int> TMainForm::OpenPendingLinks()
{
    // Before rights are loaded nothing opens and the queue stays as it is.
    if (!m_rightsLoaded)
        return {};
    return mainform::OpenPendingLinks(m_pendingLinks, RightManager, LMS.UserName(),
                                      [this](int tag, const QStringList& args) {
                                          const rights::TPolicy* p = RightManager.PolicyOfTag(tag);
                                          Usage.Add(0, tag, p ? p->Caption : QString());
                                          if (ModuleOpener)
                                              ModuleOpener(tag, args);
                                          else
                                              notAvailable(p ? p->Caption : QString::number(tag));
                                      });
}

QToolButton* TMainForm::StatusButton(mainform::TStatusType type) const
{
    switch (type) {
    case mainform::TStatusType::Edi: return m_edi;
    case mainform::TStatusType::OpenTrans: return m_ot;
    case mainform::TStatusType::Fakturierung: return m_fakt;
    }
    // Reached only for a value outside the three known types, in which case no button is returned.
    return nullptr;
}

void TMainForm::SetStatus(int type, const QString& text)
{
    // Only 0 to 2 are accepted, the same three values buildFooter initialises.
    if (type < 0 || type > 2)
        return;
    const auto t = mainform::TStatusType(type);
    const mainform::TStatusLook look = mainform::StatusLook(t, text);
    QToolButton* b = StatusButton(t);
    b->setToolTip(look.hint);
    // An invalid colour clears the style sheet, so the button returns to its default look.
    b->setStyleSheet(look.colour.isValid()
                         ? QStringLiteral("QToolButton { background-color: %1; }").arg(look.colour.name())
                         : QString());
}

void TMainForm::BuildVFilterMenu()
{
    // Rebuilt from UserVFilterAll on every call; an empty list hides the menu.
    m_vfilter->clear();
    const auto entries = mainform::VFilterEntries(LMS.UserVFilterAll);
    m_vfilterAction->setVisible(!entries.empty());
    // The group makes the entries exclusive, and the first entry starts checked.
    auto* group = new QActionGroup(m_vfilter);
    int i = 0;
    for (const auto& e : entries) {
        QAction* a = m_vfilter->addAction(e.caption);
        a->setObjectName(QStringLiteral("menVFilter%1").arg(i));
        a->setCheckable(true);
        a->setChecked(i == 0);
        group->addAction(a);
        // Selecting an entry changes UserVertreterFilter immediately. Windows already open are
        // only asked to be closed.
        connect(a, &QAction::triggered, this, [this, value = e.value] {
            LMS.UserVertreterFilter = value;
            if (!m_mdi->subWindowList().isEmpty())
                MessageOk(QStringLiteral("Bitte offene Formulare - außer KordaReport - schließen, damit der neue "
                                         "Filter wirksam wird."),
                          this);
        });
        ++i;
    }
}

void TMainForm::bindDataSource(TOBK_DataSource* source)
{
    // Drops every connection from the previous source to this window, so its signals no longer
    // update the label.
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    m_info->setText(source ? source->objectName() : QString());
    if (source) {
        connect(source, &TOBK_DataSource::datasetChanged, this, [this] { updateRecordInfo(); });
        // The dataset's row signals are connected once, for the dataset the source has at bind
        // time.
        if (Dataset* ds = source->dataset()) {
            connect(ds, &Dataset::currentRowChanged, this, [this] { updateRecordInfo(); });
            connect(ds, &Dataset::rowsReset, this, [this] { updateRecordInfo(); });
        }
    }
    updateRecordInfo();
}

QString TMainForm::RecordInfo() const
{
    return m_recordInfo->text();
}

void TMainForm::updateRecordInfo()
{
    Dataset* ds = m_source ? m_source->dataset() : nullptr;
    // The label is cleared when there is no dataset, when the option is off or when the dataset is
    // inactive.
    if (!ds || !m_recordInfoAction->isChecked() || ds->state() == DatasetState::Inactive) {
        m_recordInfo->clear();
        return;
    }
    // The change columns are read only if "wurde_modifiziert" exists; otherwise RecordInfoText
    // receives null values.
    const bool has = ds->findField(QStringLiteral("wurde_modifiziert")) != nullptr;
    try {
        m_recordInfo->setText(mainform::RecordInfoText(
            has, has ? ds->value(QStringLiteral("wurde_modifiziert")) : QVariant(),
            has ? ds->value(QStringLiteral("letzte_aenderung_am")) : QVariant(),
            has ? ds->value(QStringLiteral("letzte_aenderung_vom")) : QVariant()));
    } catch (const Error&) {
        m_recordInfo->clear();
    }
}

void TMainForm::notAvailable(const QString& name)
{
    MessageOk(mainform::ModuleNotAvailable(name), this);
}

void TMainForm::CallKordaReport(const QString& reportId)
{
    // Usage is recorded with the report id as a number (0 if it is not numeric) before the user is
    // told the report is not available.
    Usage.Add(1, reportId.toInt(), reportId);
    notAvailable(QStringLiteral("KordaReport"));
}
void TMainForm::CustomPreview(const QString&) { notAvailable(QStringLiteral("Reportvorschau")); }
void TMainForm::DoPreiskalk(int) { notAvailable(QStringLiteral("Preiskalkulation")); }
void TMainForm::DoPreiskalkRueck(int) { notAvailable(QStringLiteral("Preiskalkulation")); }
void TMainForm::DoGelangensbest(int) { notAvailable(QStringLiteral("Gelangensbestätigung")); }
void TMainForm::Lohnabschluss() { notAvailable(QStringLiteral("Lohnabschluss")); }
void TMainForm::ResetFakturierung() { notAvailable(QStringLiteral("Fakturierung")); }

void TMainForm::fontLarger()
{
    const int current = font().pointSize();
    // Asks before changing anything. The new size is applied to the main window, every open module
    // window and the launcher form.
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
    QString db;
    QString user;
    // Database and user stay empty when no connection is live. No password is put into the text.
    if (TShared_DM* dm = TShared_DM::instance(); dm && dm->Connected()) {
        db = dm->database().params().database;
        user = dm->database().params().user;
    }
    const QString text = QStringLiteral("Remote-Support aktiviert für ~~\nComputer   \t%1\nWin-User   \t%2\n"
                                        "IP-Adresse \t%3~~\nKV-User    \t%4%5\nRelease    \t%6\nDB-Server  \t%7")
                             .arg(QHostInfo::localHostName(), WindowsUser(),
                                  TShared_DM::instance() ? TShared_DM::instance()->LocalAddress() : QString(), user,
                                  LMS.IsSSO ? QStringLiteral(" (SSO)") : QStringLiteral(" (KV-Login)"), ReleaseText(), db);
    MessageOk(text, this);
}

void TMainForm::systemPassword()
{
    // The connection password is never shown: only whether it is set and readable.
    QString text;
    try {
        const QString stored = Config()->ReadConfig(QStringLiteral("Info"), QStringLiteral("GP1"));
        const QString plain = UnscramblePassword(stored);
        // Three cases: nothing stored, a stored value that unscrambles to empty, or otherwise only
        // the length of the unscrambled password.
        text = stored.isEmpty() ? QStringLiteral("Kein System-Passwort hinterlegt.")
               : plain.isEmpty() ? QStringLiteral("Das System-Passwort kann nicht entschlüsselt werden.")
                                 : QStringLiteral("System-Passwort ist hinterlegt (%1 Zeichen, verschlüsselt).")
                                       .arg(plain.size());
    } catch (const Error& e) {
        text = e.message();
    }
    MessageOk(text, this);
}

void TMainForm::WriteUsageStatistics()
{
    TShared_DM* dm = TShared_DM::instance();
    // Statistics are written only over a live connection.
    if (!dm || !dm->Connected())
        return;
    mainform::TUsageSession s;
    s.release = ReleaseNumber();
    s.windowsUser = WindowsUser();
    s.computer = QHostInfo::localHostName();
    s.sso = LMS.IsSSO;
    Usage.Write(dm->database(), s);
}

namespace {
// The seven keys must stay in the same order as the values in saveState and the targets in
// restoreState, since both loops pair them by index.
const char* const kLmsKeys[] = {"LMS.LastProfileIndex", "LMS.LastKategorieIndex", "LMS.LastItemIndex",
                                "LMS.LastItemView",     "LMS.LastItemSort",       "LMS.ShortCutKategorieIndex",
                                "LMS.ShortCutProfileIndex"};
} // namespace

void TMainForm::saveState()
{
    IniFile& ini = UserIni();
    const QString section = QStringLiteral("HauptForm");
    // Geometry is stored as Base64 text because the ini holds strings.
    ini.writeString(section, QStringLiteral("Geometry"), QString::fromLatin1(saveGeometry().toBase64()));
    const int values[] = {LMS.LastProfileIndex, LMS.LastKategorieIndex, LMS.LastItemIndex, LMS.LastItemView,
                          LMS.LastItemSort,     LMS.ShortCutKategorieIndex, LMS.ShortCutProfileIndex};
    for (size_t i = 0; i < std::size(kLmsKeys); ++i)
        ini.writeInteger(section, QString::fromLatin1(kLmsKeys[i]), values[i]);
    ini.writeString(section, QStringLiteral("LMS.UserName"), LMS.UserName());
}

void TMainForm::restoreState()
{
    try {
        IniFile& ini = UserIni();
        const QString section = QStringLiteral("HauptForm");
        restoreGeometry(QByteArray::fromBase64(ini.readString(section, QStringLiteral("Geometry")).toLatin1()));
        int* targets[] = {&LMS.LastProfileIndex, &LMS.LastKategorieIndex, &LMS.LastItemIndex, &LMS.LastItemView,
                          &LMS.LastItemSort,     &LMS.ShortCutKategorieIndex, &LMS.ShortCutProfileIndex};
        for (size_t i = 0; i < std::size(kLmsKeys); ++i)
            *targets[i] = ini.readInteger(section, QString::fromLatin1(kLmsKeys[i]), *targets[i]);
        LMS.SetUserName(ini.readString(section, QStringLiteral("LMS.UserName")));
    } catch (const Error&) {
    }
}

TOBK_DataSource* TMainForm::DataSourceFocusCurrent()
{
    return DataSourceFocus::instance().current();
}

TOBK_Connection* TMainForm::Connection()
{
    TShared_DM* dm = TShared_DM::instance();
    // Null when no shared data module exists.
    return dm ? &dm->IB_Connection1() : nullptr;
}

void TMainForm::ResetUpdateBarInfo()
{
    m_info->clear();
    m_recordInfo->clear();
}

void TMainForm::LogInAnew()
{
    m_mdi->closeAllSubWindows();
    if (TShared_DM* dm = TShared_DM::instance())
        dm->Disconnect();
    // Clearing the flag stops pending links and the automatic launcher reopening until rights are
    // loaded again.
    m_rightsLoaded = false;
    LMS.SetLoggedIn(false);
    clearDynamicMenus();
    // ShowLauncher toggles, so the launcher opens only if it is not already visible.
    ShowLauncher();
}

void TMainForm::DisconnectAll()
{
    m_mdi->closeAllSubWindows();
    if (TShared_DM* dm = TShared_DM::instance())
        dm->Disconnect();
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    // Set first, before statistics and state are written; the close is always accepted, even if
    // saving fails.
    m_closing = true;
    WriteUsageStatistics(); // failures are ignored
    try {
        saveState();
    } catch (const Error&) {
    }
    LMS.Hide();
    event->accept();
}

} // namespace kv
