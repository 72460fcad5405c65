// Kordavent: the program's entry.
#include "core/AppInstance.h"
#include "core/AppMain.h"
#include "core/CrashMonitor.h"
#include "core/Config.h"
#include "base/Error.h"
#include "core/GermanTexts.h"
#include "core/Log.h"
#include "core/QuitSignals.h"
#include "core/TBot.h"
#include "data/grids/GridLayoutStore.h"
#include "data/grids/GridServices.h"
#include "core/barcode/Barcode.h"
#include "core/tbot/BotHttpTransport.h"
#include "core/helpers/Alerts.h"
#include "platform/dataset/Connection.h"
#include "platform/dataset/Dataset.h"
#include "data/SharedDM.h"
#include "data/SSO.h"
#include "data/WorkstationMessages.h"
#include "shell/mainform/MainForm.h"
#include "shell/window/TextWindows.h"
#include "shell/mainform/CrashReports.h"
#include "shell/modules/Subsystem.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QDateTime>
#include <QFileInfo>
#include <QMessageBox>

#include <cstdio>
#include <typeinfo>

namespace {

// Without a usable display the message goes to standard error instead of a box.
bool HaveDisplay()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform == "offscreen" || platform == "minimal")
        return false;
#if defined(Q_OS_LINUX)
    if (platform.isEmpty() && qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return false;
#endif
    return true;
}

// Exceptions that leave an event handler go to the main window's crash report handler.
class TKordaApplication final : public QApplication {
public:
    using QApplication::QApplication;
    QPointer<kv::TMainForm> form;

    bool notify(QObject* receiver, QEvent* event) override
    {
        try {
            return QApplication::notify(receiver, event);
        } catch (const kv::DatasetAbort&) {
            // Aborted silently: the message, if any, was shown already.
        } catch (const kv::Error& e) {
            report(kv::mainform::ExceptionClassOf(e), e.message());
        } catch (const std::exception& e) {
            report(kv::mainform::ExceptionClassOf(e), QString::fromLocal8Bit(e.what()));
        }
        return false;
    }

private:
    void report(const QString& exceptionClass, const QString& message)
    {
        const bool printer = exceptionClass == QLatin1String("EPrinter");
        if (form)
            form->Crash().HandleException(exceptionClass, message);
        else
            kv::WriteLog(this, message, kv::LogKind::Warning);
        // The user learns that the action failed; a report, if any, went to support.
        if (!printer && !message.isEmpty())
            kv::MessageAbort(message, form);
    }
};

int FailStart(const QString& message, QApplication* app)
{
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
    if (app && HaveDisplay())
        QMessageBox::critical(nullptr, QStringLiteral("Fehler"), message);
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    const bool haveDisplay = HaveDisplay();
    const bool explicitPlatform = !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
    // Without a display the program can still report why it cannot start.
    if (!haveDisplay && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TKordaApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kordavent"));
    QApplication::setOrganizationName(QStringLiteral("Kordavent"));
    kv::InstallGermanTexts(app);
    kv::InstallQtPrompts();
    // Logout, shutdown or kill: the windows close as on the user's own request (usage rows and
    // window states are written), then the program ends.
    kv::InstallQuitOnSignals(&app, [] {
        QApplication::closeAllWindows();
        QCoreApplication::exit(0);
    });

    // Per-user files of older releases were readable by everyone. A folder that cannot be made
    // is reported by the first configuration access below.
    try {
        kv::TightenUserDataDir();
    } catch (const kv::Error& e) {
        qWarning("%s", qPrintable(e.message()));
    }

    // At most two copies per user; a third hands its command line to the first and ends.
    kv::TAppInstance instance(kv::AppPaths::userDataBase() + QStringLiteral("Kordavent"));
    if (!instance.Start(QCoreApplication::arguments().mid(1))) {
        // This start ends before its log is set up: its lines still go to the user's log.
        try {
            kv::KV_LogIntf().SetLogDir(kv::UserLogDir());
        } catch (const kv::Error& e) {
            std::fprintf(stderr, "%s\n", e.message().toLocal8Bit().constData());
        }
        if (instance.HandOverError().isEmpty())
            return 0;
        try {
            kv::AlertForm()->Error(instance.HandOverError());
        } catch (const kv::Error&) {
            std::fprintf(stderr, "%s\n", instance.HandOverError().toLocal8Bit().constData()); // no screen
        }
        return 1;
    }

    kv::IConfigPtr config;
    try {
        // The first configuration access: a missing file ends the start here.
        config = kv::Config();
        kv::TKV_CrashMonitor::Options crash;
        crash.crashFile = config->AppDataDir() + QStringLiteral("KordaCrash.ini");
        crash.processId = QCoreApplication::applicationPid();
        crash.programFileName = QFileInfo(kv::AppPaths::programFile()).fileName();
        crash.release = kv::ReleaseText();
        crash.startTime = QDateTime::currentDateTime();
        crash.crashReportsOff = [] { return kv::Config()->TBotSwitch(5); };
        crash.sendFile = [](const QString& path) { kv::KV_TBotIntf().SendFile(path); };
        crash.userName = kv::WorkstationUserName();
        // Each breadcrumb records the deep links of the windows open at that moment.
        crash.linkTexts = [&app] { return app.form ? app.form->AllLinks() : QStringList(); };
        kv::InstallCrashMonitor(std::make_unique<kv::TKV_CrashMonitor>(std::move(crash)));
        kv::KV_LogIntf().SetLogDir(config->LogDir()).SetArchiveDir(config->LogArchiveDir());
        kv::KV_TBotIntf()
            .SetChatID(config->TBotUserID())
            .SetToken(config->TBotToken())
            .SetActive(config->TBotSwitch(0));
        kv::InstallBotTransport(*config);
        kv::CheckZintVersion();
    } catch (const kv::Error& e) {
        return FailStart(e.message(), &app);
    }
    if (!haveDisplay && !explicitPlatform)
        return FailStart(QStringLiteral("Keine grafische Anzeige gefunden (DISPLAY ist nicht gesetzt)."), &app);

    int rc = 0;
    std::unique_ptr<kv::TShared_DM> sharedDM;
    try {
        // The shared connection module: connection, error translation, workstation messages.
        sharedDM = std::make_unique<kv::TShared_DM>(kv::WorkstationSettingsFromConfig());
        kv::InstallGridServices();
        kv::RegisterSubsystems();
        kv::InstallLayoutHooks(sharedDM->IB_Connection1());
        // "ST" answers name this copy and its open windows.
        sharedDM->applicationTitleProvider = [&instance] { return instance.Title(); };
        sharedDM->onNotify = kv::ShowDesktopAlert;
        kv::TShared_DM* dm = sharedDM.get();
        std::shared_ptr<kv::TAppMain> appMain = kv::AppMain();
        const QStringList startArgs = QCoreApplication::arguments().mid(1);
        appMain->setMainWindowFactory([&instance, dm, startArgs](kv::TAppMain& owner) -> QWidget* {
            auto* form = new kv::TMainForm;
            dm->IB_Connection1().statusNote = [guard = QPointer<kv::TMainForm>(form)](const QString& note) {
                if (guard)
                    guard->ShowStatusText(note);
            };
            static_cast<TKordaApplication*>(QCoreApplication::instance())->form = form;
            dm->windowCaptionsProvider = [guard = QPointer<kv::TMainForm>(form)] {
                QStringList captions;
                if (guard)
                    for (const QMdiSubWindow* w : guard->mdiArea()->subWindowList())
                        captions << w->windowTitle();
                return captions;
            };
            form->AddCommandLine(startArgs);
            QObject::connect(&instance, &kv::TAppInstance::commandLineReceived, form,
                             [form](const QStringList& args) { form->AddCommandLine(args); });
            QObject::connect(&instance, &kv::TAppInstance::titleChanged, form, &QWidget::setWindowTitle);
            QObject::connect(&instance, &kv::TAppInstance::activationRequested, form, [form] {
                form->showNormal();
                form->raise();
                form->activateWindow();
            });
            form->OnLoginDone = [&owner] {
                kv::Breadcrumb(QStringLiteral("KordaMenu"));
                owner.HideSplash();
            };
            form->OnShowInfo = [&owner] { owner.ShowProgramInfo(); };
            form->OnDatabaseHeld = [&instance](const QStringList& links) { return instance.HandToFirstCopy(links); };
            // The launcher ends the program after the third failed login.
            form->LMS.OnTerminate = [](int code) { QCoreApplication::exit(code); };
            form->show();
            return form;
        });
        appMain->Run();
        appMain.reset();
        rc = app.exec();
    } catch (const kv::Error& e) {
        rc = FailStart(e.message(), &app);
    } catch (const std::exception& e) {
        rc = FailStart(QString::fromLocal8Bit(e.what()), &app);
    }
    kv::ReleaseAppMain();
    sharedDM.reset();
    kv::InstallCrashMonitor(nullptr);  // the clean exit
    return rc;
}
