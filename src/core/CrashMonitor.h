#pragma once
// The crash monitor: every running copy registers in the per-user "KordaCrash.ini",
// leaves breadcrumbs, and unregisters on a clean exit. A registered id that now
// belongs to another program is counted and reported as a crash by the next copy.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace kv {

class IniFile;

// What the monitor can learn about another process id.
struct ProcessProbe {
    bool canOpen = false;       // the process exists and may be inspected
    QString programFileName;    // its program file name without folder
};

class TKV_CrashMonitor {
public:
    struct Options {
        QString crashFile;                 // "KordaCrash.ini" in the per-user folder
        qint64 processId = 0;
        QString programFileName;           // this program's file name
        QString release;                   // "R%d"
        QDateTime startTime;
        std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
        std::function<ProcessProbe(qint64)> probe;            // default: the operating system
        std::function<QStringList()> linkTexts;               // deep links of the open windows
        std::function<bool()> crashReportsOff = [] { return false; };  // "TBot"/"NoCrashReport"
        std::function<void(const QString&)> sendFile;         // through the bot; the file is deleted after
        QString reportFolder;                                  // where the summary copy is written
        QString userName;
    };

    explicit TKV_CrashMonitor(Options options);
    ~TKV_CrashMonitor();  // the clean exit

    void Breadcrumb(const QString& status);
    // Unregisters now (called by the destructor once).
    void CleanExit();
    // Number of crashes the last breadcrumb's scan counted.
    int lastScanCrashes() const { return m_lastCrashes; }

private:
    QString sectionName() const { return QString::number(m_opt.processId); }
    int scanForCrashes(IniFile& ini);
    void recordCrash(IniFile& ini, const QString& id);

    Options m_opt;
    bool m_firstBreadcrumb = true;
    bool m_exited = false;
    int m_lastCrashes = 0;
};

ProcessProbe ProbeProcess(qint64 pid);

// The process's one monitor, created at start; Breadcrumb is a no-op without it.
void InstallCrashMonitor(std::unique_ptr<TKV_CrashMonitor> monitor);
TKV_CrashMonitor* CrashMonitor();
void Breadcrumb(const QString& status);

} // namespace kv
