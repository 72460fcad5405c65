#pragma once
// The application object: framing log lines, splash, update check, main window.
#include "core/SelfUpdate.h"

#include <QDateTime>
#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>

class QWidget;

namespace kv {

class IAppMain {
public:
    virtual ~IAppMain() = default;
    virtual void Run() = 0;
    virtual bool Switch() const = 0;
    virtual void SetSwitch(bool value) = 0;
};

class TAppMain final : public QObject, public IAppMain {
    Q_OBJECT
public:
    // Creates the main window; gets the application object to wire its callbacks.
    using MainWindowFactory = std::function<QWidget*(TAppMain&)>;
    // Starts a program detached; false when it could not be started.
    using ProcessStarter = std::function<bool(const QString& program, const QStringList& args)>;

    TAppMain();
    ~TAppMain() override;

    void Run() override;
    bool Switch() const override { return m_switch; }
    void SetSwitch(bool value) override { m_switch = value; }

    bool CheckForUpdate();
    void RunUpdateScript();
    void HideSplash();
    void ShowProgramInfo();

    bool reportOnly() const { return m_reportOnly; }
    const QStringList& scriptLines() const { return m_scriptLines; }
    const QString& scriptPath() const { return m_scriptPath; }

    void setMainWindowFactory(MainWindowFactory factory) { m_factory = std::move(factory); }
    void setProcessStarter(ProcessStarter starter) { m_starter = std::move(starter); }
    // The update environment as the running program sees it; tests replace it.
    void setUpdateEnvironment(const UpdateEnvironment& env) { m_env = env; m_envSet = true; }
    UpdateEnvironment updateEnvironment() const;

private:
    QString m_scriptPath;
    bool m_reportOnly = false;
    bool m_switch = false;
    QStringList m_scriptLines;
    MainWindowFactory m_factory;
    ProcessStarter m_starter;
    UpdateEnvironment m_env;
    bool m_envSet = false;
};

// The one application object, created on first request.
std::shared_ptr<TAppMain> AppMain();
// Drops the global reference (the object goes when the last holder lets go).
void ReleaseAppMain();

// Closing log lines, written at most once per process.
void WriteClosingLogLines(const QObject* sender);
bool ClosingLogLinesWritten();
// For tests that check the once-only rule in one process.
void ResetLogFramingForTesting();

// The command line as the operating system gave it.
QString FullCommandLine();

} // namespace kv
