/*
 * Keeps the process's single log behind the IKV_Log interface and writes it through spdlog, one
 * file per day named by the log's own clock. A line passes write, which cuts it to the length
 * limit and folds repeats of the same sender into summary lines, then emitLine, which buffers it
 * while no folder is set, rolls to the new day's file and enforces the daily byte cap. SetLogDir
 * replays the buffered lines and SetArchiveDir gzips earlier days' files away. One mutex guards
 * all state: the public members take it, and the private helpers expect it held.
 */
#include "core/Log.h"

#include "core/PrivateFiles.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QMetaObject>
#include <QObject>

#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/spdlog.h>
#include <zlib.h>

#include <chrono>
#include <mutex>
#include <vector>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace kv {

namespace {

constexpr const char* kLogPrefix = "Kordavent";
// Time stamp and level in front of every line ("2026-01-01 08:00:00.000 [info] ") and its end.
constexpr qint64 kLineOverhead = 40;
// Lines kept while no folder is set (kordavent-db before its configuration, a failed start).
constexpr size_t kMaxPending = 10000;
// Other processes append to the same day's file: its real size is looked at this often.
constexpr int kSizeCheckEvery = 256;

// The time of writing is kept so that a replayed line carries it, not the moment the folder was
// set.
struct Pending {
    spdlog::level::level_enum level;
    std::string text;
    spdlog::log_clock::time_point time;
};

// gzip one file into the archive folder; the original is removed only on success.
bool archiveFile(const QString& source, const QString& archiveDir)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    // archiveDir must end in a separator, which SetArchiveDir makes sure of; the archive keeps the
    // log's file name with .gz added.
    const QString target = archiveDir + QFileInfo(source).fileName() + QStringLiteral(".gz");
    // Mode wb9 means write at compression level 9; an existing archive of the same name is
    // replaced.
    gzFile gz = gzopen(QFile::encodeName(target).constData(), "wb9");
    if (!gz)
        return false;
    bool ok = true;
    while (!in.atEnd() && ok) {
        // Reads 64 KiB at a time; gzwrite returns the number of uncompressed bytes it took, so any
        // count short of the chunk is a failure.
        const QByteArray chunk = in.read(1 << 16);
        ok = gzwrite(gz, chunk.constData(), unsigned(chunk.size())) == chunk.size();
    }
    // A failed close fails the whole copy, because the close writes the last compressed data.
    ok = (gzclose(gz) == Z_OK) && ok;
    in.close();
    if (ok)
        ok = MakePrivateFile(target);
    if (ok)
        QFile::remove(source);
    else
        QFile::remove(target);
    return ok;
}

class TKV_Log final : public IKV_Log {
public:
    void Debug(const QString& s, const QString& m) override { write(spdlog::level::debug, s, m); }
    void Info(const QString& s, const QString& m) override { write(spdlog::level::info, s, m); }
    void Warning(const QString& s, const QString& m) override { write(spdlog::level::warn, s, m); }
    void Error(const QString& s, const QString& m) override { write(spdlog::level::err, s, m); }
    void Fatal(const QString& s, const QString& m) override { write(spdlog::level::critical, s, m); }

    // A trailing separator is added so that the comparison below and fileOf's concatenation work:
    // "logs" becomes "logs/". Setting the same folder again does nothing; a new folder opens
    // today's file there.
    IKV_Log& SetLogDir(const QString& folder) override
    {
        std::lock_guard lock(m_mutex);
        QString dir = folder;
        if (!dir.endsWith(u'/') && !dir.endsWith(u'\\'))
            dir += u'/';
        if (dir == m_dir && m_logger)
            return *this;
        MakePrivateDir(dir);
        m_dir = dir;
        openDay(today());
        // The buffer is swapped out first, so emitLine, which now has a logger, writes the lines
        // instead of queueing them again, and the replay passes the day cap like any other line.
        std::vector<Pending> pending;
        pending.swap(m_pending);
        for (const Pending& p : pending)
            emitLine(p.level, p.text, p.time);
        // The drop note comes after the replayed lines and carries the current time.
        if (m_pendingDropped > 0) {
            emitLine(spdlog::level::warn,
                     QStringLiteral("Log: %1 Zeilen vor dem Setzen des Log-Ordners verworfen.").arg(m_pendingDropped).toStdString(),
                     spdlog::log_clock::now());
            m_pendingDropped = 0;
        }
        // Needed because flush_on covers only info and above, so replayed debug lines would
        // otherwise wait.
        m_logger->flush();
        return *this;
    }

    // The archive folder is created even without a log folder, but archiving needs a log folder.
    // It runs only on this call, not at a change of day.
    IKV_Log& SetArchiveDir(const QString& folder) override
    {
        std::lock_guard lock(m_mutex);
        QString dir = folder;
        if (!dir.endsWith(u'/') && !dir.endsWith(u'\\'))
            dir += u'/';
        MakePrivateDir(dir);
        if (m_dir.isEmpty())
            return *this;
        // Logs of earlier days go to the archive; today's file stays open.
        const QString today = this->today().toString(QStringLiteral("yyyy-MM-dd"));
        const QFileInfoList files = QDir(m_dir).entryInfoList(
            {QLatin1String(kLogPrefix) + QStringLiteral("_*.log")}, QDir::Files);
        // Every matching file whose name lacks today's date string is archived; a file whose
        // archiving fails stays in the log folder.
        for (const QFileInfo& fi : files)
            if (!fi.fileName().contains(today))
                archiveFile(fi.absoluteFilePath(), dir);
        return *this;
    }

    IKV_Log& SetLimits(const LogLimits& limits) override
    {
        std::lock_guard lock(m_mutex);
        m_limits = limits;
        // The day's file is counted afresh against the new limits.
        m_dayBytes = 0;
        m_capped = false;
        // Clearing m_capped lets a raised limit take effect at once. With the counter at
        // kSizeCheckEvery, the next line rereads the file's real size and reports any lines
        // dropped so far.
        m_sinceSizeCheck = kSizeCheckEvery;
        return *this;
    }

    IKV_Log& SetClock(std::function<QDate()> today) override
    {
        std::lock_guard lock(m_mutex);
        m_clock = std::move(today);
        // A clock that names another day reopens the file at once; without a logger, the day is
        // taken when SetLogDir opens the file.
        if (m_logger && this->today() != m_day)
            openDay(this->today());
        return *this;
    }

    // The name follows the clock, so it can name a new day's file before any line has rolled to
    // it.
    QString currentFile()
    {
        std::lock_guard lock(m_mutex);
        if (m_dir.isEmpty())
            return {};
        return currentFileLocked();
    }

    void flush()
    {
        std::lock_guard lock(m_mutex);
        // Each sender's open run gets its summary before the flush. The runs stay in the map with
        // a count of zero.
        for (auto it = m_repeats.begin(); it != m_repeats.end(); ++it)
            summarise(it.key(), it.value());
        if (m_logger)
            m_logger->flush();
    }

    // Runs when the function-local instance is destroyed at program exit, so open summaries still
    // reach the file.
    ~TKV_Log() override { flush(); }

private:
    using Clock = std::chrono::steady_clock;

    // The last line of one sender and how often it came again since it was written.
    struct Repeat {
        // A null text marks a sender that has no line yet, so its first line is never taken for a
        // repeat.
        QString text;
        spdlog::level::level_enum level = spdlog::level::info;
        qint64 count = 0;
        // The start of the current run, set at its first repeat; the periodic summary is measured
        // from it.
        Clock::time_point since;
    };

    void write(spdlog::level::level_enum level, const QString& sender, const QString& message)
    {
        QString text = sender.isEmpty() ? message : sender + QStringLiteral(": ") + message;
        std::lock_guard lock(m_mutex);
        // Example: with a limit of 4000, a 5000-character text keeps its first 4000 characters
        // plus a marker naming 5000.
        if (m_limits.maxLineChars > 0 && text.size() > m_limits.maxLineChars)
            text = text.left(m_limits.maxLineChars)
                   + QStringLiteral(" … [gekürzt, %1 Zeichen]").arg(text.size());
        // The map is limited to 512 senders. A new sender beyond that clears the map, so repeat
        // detection starts over for every sender.
        if (!m_repeats.contains(sender) && m_repeats.size() >= 512) {
            // Many one-off senders: their open summaries are written and forgotten.
            for (auto it = m_repeats.begin(); it != m_repeats.end(); ++it)
                summarise(it.key(), it.value());
            m_repeats.clear();
        }
        Repeat& r = m_repeats[sender];
        const Clock::time_point now = Clock::now();
        // A repeat needs the same text and the same level; it is only counted, not written.
        if (!r.text.isNull() && r.text == text && r.level == level) {
            if (r.count++ == 0)
                r.since = now;
            // A run that goes on is still reported now and then, not only when it ends.
            if (now - r.since >= std::chrono::seconds(m_limits.repeatSummarySeconds))
                summarise(sender, r);
            return;
        }
        // A changed line first closes the old run, so the summary stands before the new line.
        summarise(sender, r);
        r.text = text;
        r.level = level;
        emitLine(level, text.toStdString(), spdlog::log_clock::now());
    }

    // Writes nothing for a run without repeats. Otherwise it writes one line at the repeated
    // line's level, with the count in German digit grouping (1234 as 1.234), and resets the count.
    void summarise(const QString& sender, Repeat& r)
    {
        if (r.count == 0)
            return;
        const QString text = QStringLiteral("… %1 mal wiederholt").arg(QLocale(QLocale::German).toString(r.count));
        emitLine(r.level, (sender.isEmpty() ? text : sender + QStringLiteral(": ") + text).toStdString(),
                 spdlog::log_clock::now());
        r.count = 0;
    }

    // Lines from write, summarise and SetLogDir all reach the file here, so the buffer, the day
    // roll and the cap apply to each of them.
    void emitLine(spdlog::level::level_enum level, const std::string& text, spdlog::log_clock::time_point time)
    {
        if (!m_logger) {
            if (m_pending.size() < kMaxPending)
                m_pending.push_back({level, text, time});
            else
                ++m_pendingDropped;
            return;
        }
        const QDate today = this->today();
        if (today != m_day || ++m_sinceSizeCheck >= kSizeCheckEvery) {
            if (today != m_day)
                openDay(today);
            m_sinceSizeCheck = 0;
            // max keeps the object's own count when the file on disk is behind it; a file grown by
            // other processes or an earlier run raises the count.
            m_dayBytes = std::max(m_dayBytes, QFileInfo(currentFileLocked()).size());
            // Lines dropped under an earlier cap are reported once the cap no longer holds, for
            // example at the first check in the next day's file.
            if (m_dropped > 0 && !m_capped) {
                const std::string note = QStringLiteral("Log: %1 Zeilen über der Tagesgrenze verworfen.")
                                             .arg(m_dropped).toStdString();
                m_dropped = 0;
                m_logger->log(spdlog::level::warn, note);
                m_dayBytes += qint64(note.size()) + kLineOverhead;
            }
        }
        const qint64 size = qint64(text.size()) + kLineOverhead;
        // A maxDayBytes of 0 or less turns the cap off. With the default 32 MiB, a 100-character
        // line is dropped once the count exceeds 33554292.
        if (m_limits.maxDayBytes > 0 && m_dayBytes + size > m_limits.maxDayBytes) {
            // The warning is written once per cap, is not counted against it, and is flushed at
            // once.
            if (!m_capped) {
                m_capped = true;
                m_logger->log(spdlog::level::warn,
                              QStringLiteral("Log: Tagesgrenze von %1 Bytes erreicht; weitere Zeilen heute verworfen.")
                                  .arg(m_limits.maxDayBytes).toStdString());
                m_logger->flush();
            }
            ++m_dropped;
            return;
        }
        // The recorded time stamps the line, which matters for replayed lines.
        m_logger->log(time, spdlog::source_loc{}, level, text);
        m_dayBytes += size;
    }

    QDate today() const { return m_clock ? m_clock() : QDate::currentDate(); }

    // The name has the form <dir><prefix>_yyyy-MM-dd.log; m_dir already ends in a separator.
    QString fileOf(const QDate& day) const
    {
        return m_dir + QLatin1String(kLogPrefix) + u'_' + day.toString(QStringLiteral("yyyy-MM-dd"))
               + QStringLiteral(".log");
    }

    QString currentFileLocked() const { return fileOf(today()); }

    // The day's file is chosen here, not by the sink, so that the log's clock names it.
    void openDay(const QDate& day)
    {
        // The old logger is flushed before it is replaced; dropping the last reference to it
        // closes its file.
        if (m_logger)
            m_logger->flush();
        // Log lines name users and links: each day's file is owner-only, also one left by an older release.
        spdlog::file_event_handlers handlers;
        // The handler runs on every open, so mode 0600 also reaches a file that already existed;
        // other platforms keep their default rights.
        handlers.after_open = [](const spdlog::filename_t&, std::FILE* file) {
#ifdef Q_OS_UNIX
            ::fchmod(::fileno(file), S_IRUSR | S_IWUSR);
#else
            Q_UNUSED(file);
#endif
        };
        // false means the file is appended to and never truncated, so lines from other processes
        // and earlier runs stay.
        auto sink = std::make_shared<spdlog::sinks::basic_file_sink_mt>(
            QFile::encodeName(fileOf(day)).toStdString(), false, handlers);
        auto logger = std::make_shared<spdlog::logger>("kordavent", sink);
        // This pattern's prefix is what kLineOverhead estimates.
        logger->set_pattern("%Y-%m-%d %H:%M:%S.%e [%l] %v");
        logger->set_level(spdlog::level::trace);
        // Info and above reach the disk at once; debug lines wait for a later flush.
        logger->flush_on(spdlog::level::info);
        m_logger = logger;
        m_day = day;  // counts the day's file afresh
        m_dayBytes = 0;
        m_capped = false;
        // With the counter at the limit, the next line reads the file's real size.
        m_sinceSizeCheck = kSizeCheckEvery;
    }

    std::mutex m_mutex;
    QString m_dir;
    std::shared_ptr<spdlog::logger> m_logger;
    std::vector<Pending> m_pending;
    qint64 m_pendingDropped = 0;
    LogLimits m_limits;
    QHash<QString, Repeat> m_repeats;
    std::function<QDate()> m_clock;
    // The day of the open file; when today() differs, emitLine rolls to a new file.
    QDate m_day;
    // Bytes written today by the estimate, raised to the file's real size at each check.
    qint64 m_dayBytes = 0;
    int m_sinceSizeCheck = 0;
    // Set once the cap is hit, so that its warning is written only once.
    bool m_capped = false;
    // Lines dropped by the cap that have not yet been reported.
    qint64 m_dropped = 0;
};

TKV_Log& instance()
{
    // Created on first use and shared by every entry point; C++ makes this first construction
    // thread-safe.
    static TKV_Log log;
    return log;
}

} // namespace

IKV_Log& KV_LogIntf() { return instance(); }

void WriteLogAs(const QString& senderClass, const QString& text, LogKind kind)
{
    IKV_Log& log = instance();
    switch (kind) {
    case LogKind::Debug: log.Debug(senderClass, text); break;
    case LogKind::Info: log.Info(senderClass, text); break;
    case LogKind::Warning: log.Warning(senderClass, text); break;
    case LogKind::Error: log.Error(senderClass, text); break;
    case LogKind::Fatal: log.Fatal(senderClass, text); break;
    }
}

void WriteLog(const QObject* sender, const QString& text, LogKind kind)
{
    QString name;
    // A null sender gives an empty name, and the line then has no sender prefix.
    if (sender) {
        name = QString::fromLatin1(sender->metaObject()->className());
        name = name.mid(name.lastIndexOf(u':') + 1);  // "kv::TAppMain" logs as "TAppMain"
    }
    WriteLogAs(name, text, kind);
}

QString CurrentLogFile() { return instance().currentFile(); }
void FlushLog() { instance().flush(); }

} // namespace kv
