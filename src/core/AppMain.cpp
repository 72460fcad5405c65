/*
 * Manages the process-wide application object. Its constructor records the start time and writes
 * the opening log lines. WriteClosingLogLines writes the matching closing lines once, either from
 * the destructor or before an update script takes over. Run shows the splash, checks for an update
 * and then lets the installed factory build the main window. The update environment, the process
 * starter and the factory can each be replaced, so the update path can run without starting real
 * programs.
 */
#include "core/AppMain.h"

#include "core/Config.h"
#include "base/Error.h"
#include "core/Log.h"
#include "core/MainSplash.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QTime>
#include <QWidget>

namespace kv {

namespace {

std::shared_ptr<TAppMain> g_appMain;
QDateTime g_startTime;
bool g_closingWritten = false;

const QString kTitle = QStringLiteral("Kordavent");

// Hours are not wrapped: 3725 s gives "01:02:05" and 90000 s gives "25:00:00".
QString elapsedText(qint64 secs)
{
    return QStringLiteral("%1:%2:%3")
        .arg(secs / 3600, 2, 10, QLatin1Char('0'))
        .arg((secs / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(secs % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

QString FullCommandLine()
{
#ifdef Q_OS_LINUX
    // The raw list keeps each argument exactly as passed, separated by NUL bytes; arguments
    // containing a space are quoted so the logged line shows where each one begins.
    QFile f(QStringLiteral("/proc/self/cmdline"));
    if (f.open(QIODevice::ReadOnly)) {
        QByteArray raw = f.readAll();
        if (raw.endsWith('\0'))
            raw.chop(1);
        QStringList parts;
        for (const QByteArray& a : raw.split('\0')) {
            const QString s = QString::fromLocal8Bit(a);
            parts << (s.contains(u' ') ? u'"' + s + u'"' : s);
        }
        return parts.join(u' ');
    }
#endif
    QStringList parts;
    for (const QString& s : QCoreApplication::arguments())
        parts << (s.contains(u' ') ? u'"' + s + u'"' : s);
    return parts.join(u' ');
}

void WriteClosingLogLines(const QObject* sender)
{
    // Lets both the destructor and RunUpdateScript call this; only the first call writes.
    if (g_closingWritten)
        return;
    // Without a TAppMain the start time is unset and the runtime shows as 00:00:00.
    const qint64 secs = g_startTime.isValid() ? g_startTime.secsTo(QDateTime::currentDateTime()) : 0;
    WriteLog(sender, QStringLiteral("%1 closed (runtime %2 h).").arg(kTitle, elapsedText(secs)));
    WriteLog(sender, QStringLiteral("Goodbye."));
    WriteLog(nullptr, QString());
    g_closingWritten = true;
    FlushLog();
}

bool ClosingLogLinesWritten() { return g_closingWritten; }
void ResetLogFramingForTesting() { g_closingWritten = false; }

TAppMain::TAppMain()
{
    // The name is set only when an application object exists, so TAppMain can be built without
    // one.
    if (QCoreApplication::instance())
        QCoreApplication::setApplicationName(kTitle);
    g_startTime = QDateTime::currentDateTime();
    const QString stars(68, u'*');
    WriteLog(this, QStringLiteral("Hello."));
    WriteLog(this, stars);
    WriteLog(this, QStringLiteral("* %1 %2 started").arg(kTitle, ReleaseText()));
    WriteLog(this, QStringLiteral("* CmdLine: %1 ").arg(FullCommandLine()));
    WriteLog(this, stars);
    // Default starter; setProcessStarter replaces it.
    m_starter = [](const QString& program, const QStringList& args) {
        return QProcess::startDetached(program, args);
    };
}

TAppMain::~TAppMain()
{
    WriteClosingLogLines(this);
}

UpdateEnvironment TAppMain::updateEnvironment() const
{
    // An environment given to setUpdateEnvironment wins. Otherwise Config() is read here, and it
    // throws kv::Error when no Kordavent.cfg is found.
    if (m_envSet)
        return m_env;
    UpdateEnvironment env;
    env.programFile = AppPaths::programFile();
    env.installDir = AppPaths::installDir();
    env.configuredList = Config()->LocalUpdateFile();
    return env;
}

bool TAppMain::CheckForUpdate()
{
    UpdateEnvironment env = updateEnvironment();
    env.log = [this](const QString& line) { WriteLog(this, line); };
    const UpdateCheckResult r = kv::CheckForUpdate(env, m_scriptLines, m_reportOnly);
    // An empty path in the result keeps the one found earlier.
    if (!r.scriptPath.isEmpty())
        m_scriptPath = r.scriptPath;
    if (r.runScript)
        RunUpdateScript();
    return r.updateDue;
}

void TAppMain::RunUpdateScript()
{
    // Written first because the program quits once the script runs; the flag then keeps the
    // destructor from repeating them.
    WriteClosingLogLines(this);
    const auto [program, args] = UpdateScriptWriter(updateEnvironment().flavor).runCommand(m_scriptPath);
    // A failed start throws before any quit is queued, so the program keeps running.
    if (!m_starter(program, args))
        throw Error(QStringLiteral("Das Update-Skript %1 konnte nicht gestartet werden.").arg(m_scriptPath));
    // The loop has not started yet at this point; quit as soon as it does.
    if (QCoreApplication::instance())
        QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
}

void TAppMain::Run()
{
    TMainSplash* splash = MainSplash();
    splash->SetText(ReleaseText(), true);
    splash->Show();
    // The result is not used here. When the check asks for the script, it has already been started
    // and the quit queued, and the factory still runs.
    CheckForUpdate();
    if (m_factory)
        m_factory(*this);
}

void TAppMain::HideSplash()
{
    WriteLog(this, QStringLiteral("Hiding Splash Screen"));
    if (TMainSplash* splash = ExistingMainSplash())
        splash->Close();
}

void TAppMain::ShowProgramInfo()
{
    TMainSplash* splash = MainSplash();
    splash->SetText(ReleaseText(), true);
    // Switches to report mode for this check and every later one made by this object.
    m_reportOnly = true;
    if (CheckForUpdate())
        splash->SetText(QStringLiteral("Update erfordert App-Neustart."), false);
    else
        splash->SetText(QStringLiteral("Gestartet wurde ") + AppPaths::programFile(), false);
    splash->ShowInfo();
}

std::shared_ptr<TAppMain> AppMain()
{
    // Created on first request. ReleaseAppMain drops only this reference, so other holders keep
    // the object alive.
    if (!g_appMain)
        g_appMain = std::make_shared<TAppMain>();
    return g_appMain;
}

void ReleaseAppMain() { g_appMain.reset(); }

} // namespace kv
