#include "core/Log.h"

#include "core/PrivateFiles.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QObject>

#include <spdlog/sinks/daily_file_sink.h>
#include <spdlog/spdlog.h>
#include <zlib.h>

#include <mutex>
#include <vector>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace kv {

namespace {

constexpr const char* kLogPrefix = "Kordavent";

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
    const QString target = archiveDir + QFileInfo(source).fileName() + QStringLiteral(".gz");
    gzFile gz = gzopen(QFile::encodeName(target).constData(), "wb9");
    if (!gz)
        return false;
    bool ok = true;
    while (!in.atEnd() && ok) {
        const QByteArray chunk = in.read(1 << 16);
        ok = gzwrite(gz, chunk.constData(), unsigned(chunk.size())) == chunk.size();
    }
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
        const std::string base = QFile::encodeName(dir + QLatin1String(kLogPrefix) + QStringLiteral(".log")).toStdString();
        // Log lines name users and links: each day's file is owner-only, also one left by an older release.
        spdlog::file_event_handlers handlers;
        handlers.after_open = [](const spdlog::filename_t&, std::FILE* file) {
#ifdef Q_OS_UNIX
            ::fchmod(::fileno(file), S_IRUSR | S_IWUSR);
#else
            Q_UNUSED(file);
#endif
        };
        auto sink = std::make_shared<spdlog::sinks::daily_file_sink_mt>(base, 0, 0, false, 0, handlers);
        auto logger = std::make_shared<spdlog::logger>("kordavent", sink);
        logger->set_pattern("%Y-%m-%d %H:%M:%S.%e [%l] %v");
        logger->set_level(spdlog::level::trace);
        logger->flush_on(spdlog::level::info);
        m_logger = logger;
        for (const Pending& p : m_pending)
            m_logger->log(p.time, spdlog::source_loc{}, p.level, p.text);
        m_pending.clear();
        m_logger->flush();
        return *this;
    }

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
        const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        const QFileInfoList files = QDir(m_dir).entryInfoList(
            {QLatin1String(kLogPrefix) + QStringLiteral("_*.log")}, QDir::Files);
        for (const QFileInfo& fi : files)
            if (!fi.fileName().contains(today))
                archiveFile(fi.absoluteFilePath(), dir);
        return *this;
    }

    QString currentFile()
    {
        std::lock_guard lock(m_mutex);
        if (m_dir.isEmpty())
            return {};
        return m_dir + QLatin1String(kLogPrefix) + u'_'
               + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".log");
    }

    void flush()
    {
        std::lock_guard lock(m_mutex);
        if (m_logger)
            m_logger->flush();
    }

private:
    void write(spdlog::level::level_enum level, const QString& sender, const QString& message)
    {
        const std::string text = sender.isEmpty() ? message.toStdString()
                                                  : (sender + QStringLiteral(": ") + message).toStdString();
        std::lock_guard lock(m_mutex);
        if (m_logger)
            m_logger->log(level, text);
        else
            m_pending.push_back({level, text, spdlog::log_clock::now()});
    }

    std::mutex m_mutex;
    QString m_dir;
    std::shared_ptr<spdlog::logger> m_logger;
    std::vector<Pending> m_pending;
};

TKV_Log& instance()
{
    static TKV_Log log;
    return log;
}

} // namespace

IKV_Log& KV_LogIntf() { return instance(); }

void WriteLogAs(const QString& senderClass, const QString& text, int kind)
{
    IKV_Log& log = instance();
    switch (kind) {
    case 0: log.Debug(senderClass, text); break;
    case 2: log.Warning(senderClass, text); break;
    case 3: log.Error(senderClass, text); break;
    case 4: log.Fatal(senderClass, text); break;
    default: log.Info(senderClass, text); break;
    }
}

void WriteLog(const QObject* sender, const QString& text, int kind)
{
    QString name;
    if (sender) {
        name = QString::fromLatin1(sender->metaObject()->className());
        name = name.mid(name.lastIndexOf(u':') + 1);  // "kv::TAppMain" logs as "TAppMain"
    }
    WriteLogAs(name, text, kind);
}

QString CurrentLogFile() { return instance().currentFile(); }
void FlushLog() { instance().flush(); }

} // namespace kv
