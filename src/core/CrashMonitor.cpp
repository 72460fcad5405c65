/*
 * Keeps a per-user record of the running copies of the program so that a copy that ended without a
 * clean exit is noticed later. The first Breadcrumb adds the process id to the comma-separated
 * list in the "CrashMonitor" section and opens a section named after that id. Every Breadcrumb
 * refreshes that section and then probes each listed id. An id whose process now runs some other
 * program counts as a crash: it is counted per release and date, dropped from the list and, unless
 * reports are off, the file is copied and handed to sendFile. CleanExit runs at most once, and the
 * destructor calls it; it counts a success and removes the own section and id.
 */
#include "core/CrashMonitor.h"

#include "core/IniFile.h"
#include "core/Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kv {

namespace {

const QString kMonitor = QStringLiteral("CrashMonitor");
const QString kIdList = QStringLiteral("ProcIdList");
const QString kDateFormat = QStringLiteral("dd.MM.yyyy");
const QString kDateTimeFormat = QStringLiteral("dd.MM.yyyy hh:mm:ss");

std::unique_ptr<TKV_CrashMonitor> g_monitor;

// Reads the comma-separated id list, skipping empty items and trimming spaces: "123, 456,,789"
// gives three ids.
QStringList idList(const IniFile& ini)
{
    QStringList ids;
    for (const QString& id : ini.readString(kMonitor, kIdList).split(u',', Qt::SkipEmptyParts))
        ids << id.trimmed();
    return ids;
}

// A missing or non-numeric counter counts as 0, so the first call writes 1.
void increment(IniFile& ini, const QString& section, const QString& key)
{
    ini.writeInteger(section, key, ini.readInteger(section, key, 0) + 1);
}

} // namespace

ProcessProbe ProbeProcess(qint64 pid)
{
    ProcessProbe probe;
#ifdef Q_OS_LINUX
    // The link is readable only for processes we may inspect.
    const QString target = QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid));
    if (!target.isEmpty()) {
        probe.canOpen = true;
        probe.programFileName = QFileInfo(target).fileName();
    }
#else
    // Here the probe stays at canOpen = false, so the scan skips every id and never counts a
    // crash.
    Q_UNUSED(pid);
#endif
    return probe;
}

TKV_CrashMonitor::TKV_CrashMonitor(Options options) : m_opt(std::move(options))
{
    // A default probe keeps scanForCrashes from calling an empty function.
    if (!m_opt.probe)
        m_opt.probe = ProbeProcess;
}

TKV_CrashMonitor::~TKV_CrashMonitor()
{
    try {
        CleanExit();
    } catch (const std::exception& e) {
        // The program is ending; a crash file that cannot be written is not worth a crash.
        qWarning("Crash file not updated: %s", e.what());
    } catch (...) {
        qWarning("Crash file not updated");
    }
}

void TKV_CrashMonitor::Breadcrumb(const QString& status)
{
    IniFile ini(m_opt.crashFile, IniFile::Access::Private);
    const QString own = sectionName();
    // Registration happens once per monitor, on the first breadcrumb; until then this process is
    // not listed and its crash could not be detected.
    if (m_firstBreadcrumb) {
        m_firstBreadcrumb = false;
        if (ini.valueExists(kMonitor, QStringLiteral("Release")))
            QFile::resize(m_opt.crashFile, 0);  // obsolete layout: start afresh
        // After truncation the following calls see an empty file, because each one loads the file
        // anew.
        QStringList ids = idList(ini);
        ids << own;
        ini.writeString(kMonitor, kIdList, ids.join(u','));
        ini.writeString(own, QStringLiteral("Release"), m_opt.release);
        ini.writeString(own, QStringLiteral("StartDate"), m_opt.now().toString(kDateFormat));
        ini.writeString(own, QStringLiteral("StartTime"), m_opt.startTime.toString(kDateTimeFormat));
    }
    ini.writeString(own, QStringLiteral("LastTime"), m_opt.now().toString(kDateTimeFormat));
    ini.writeString(own, QStringLiteral("LinkText"), m_opt.linkTexts ? m_opt.linkTexts().join(u',') : QString());
    ini.writeString(own, QStringLiteral("StatusText"), status);

    // The own id is scanned as well, but the probe finds this same program there and skips it.
    m_lastCrashes = scanForCrashes(ini);
    if (m_lastCrashes > 0 && !m_opt.crashReportsOff() && m_opt.sendFile) {
        // The copy goes to the report folder, or to the working directory when none is set; an
        // older copy is removed first because QFile::copy does not overwrite an existing file.
        const QString folder = m_opt.reportFolder.isEmpty() ? QDir::currentPath() : m_opt.reportFolder;
        const QString copy = QDir(folder).filePath(QStringLiteral("Crash_%1_%2.txt").arg(m_opt.userName, m_opt.release));
        QFile::remove(copy);
        if (QFile::copy(m_opt.crashFile, copy)) {
            m_opt.sendFile(copy);
            QFile::remove(copy);
        } else {
            WriteLogAs(QStringLiteral("TKV_CrashMonitor"), QStringLiteral("Crash summary could not be written to ") + copy);
        }
    }
}

int TKV_CrashMonitor::scanForCrashes(IniFile& ini)
{
    int crashes = 0;
    const QStringList ids = idList(ini);
    QStringList remaining = ids;
    for (const QString& id : ids) {
        bool ok = false;
        const qint64 pid = id.toLongLong(&ok);
        if (!ok)
            break;  // a damaged list ends the scan as "no crash" for the rest
        const ProcessProbe probe = m_opt.probe(pid);
        // Ids whose process is gone or cannot be inspected stay listed, and ids still running this
        // program (compared without case) are skipped; only a live id running a different program
        // counts.
        if (!probe.canOpen || probe.programFileName.compare(m_opt.programFileName, Qt::CaseInsensitive) == 0)
            continue;
        recordCrash(ini, id);
        remaining.removeAll(id);
        ++crashes;
    }
    // The list is rewritten only when something was removed.
    if (crashes)
        ini.writeString(kMonitor, kIdList, remaining.join(u','));
    return crashes;
}

void TKV_CrashMonitor::recordCrash(IniFile& ini, const QString& id)
{
    const QString date = ini.readString(id, QStringLiteral("StartDate"), m_opt.now().toString(kDateFormat));
    const QString time = ini.readString(id, QStringLiteral("StartTime"), QStringLiteral("??"));
    const QString links = ini.readString(id, QStringLiteral("LinkText"), QStringLiteral("??"));
    const QString counter = QStringLiteral("Crash_") + date;
    const int n = ini.readInteger(m_opt.release, counter, 0) + 1;
    ini.writeInteger(m_opt.release, counter, n);
    ini.writeString(counter, QStringLiteral("Crash%1_%2").arg(n).arg(time), links);
}

void TKV_CrashMonitor::CleanExit()
{
    // The guard keeps the destructor from counting a second success after an explicit CleanExit.
    if (m_exited)
        return;
    m_exited = true;
    IniFile ini(m_opt.crashFile, IniFile::Access::Private);
    const QString own = sectionName();
    const QString date = ini.readString(own, QStringLiteral("StartDate"), m_opt.now().toString(kDateFormat));
    // The success counter "Succ__<date>" uses the start date, falling back to today when this copy
    // never left a breadcrumb.
    increment(ini, m_opt.release, QStringLiteral("Succ__") + date);
    ini.eraseSection(own);
    QStringList ids = idList(ini);
    // The list is rewritten only when the own id was on it.
    if (ids.removeAll(own))
        ini.writeString(kMonitor, kIdList, ids.join(u','));
}

// Replacing an installed monitor destroys the old one, which runs its clean exit.
void InstallCrashMonitor(std::unique_ptr<TKV_CrashMonitor> monitor) { g_monitor = std::move(monitor); }
TKV_CrashMonitor* CrashMonitor() { return g_monitor.get(); }

void Breadcrumb(const QString& status)
{
    if (g_monitor)
        g_monitor->Breadcrumb(status);
}

} // namespace kv
