#pragma once
// The program's log: one file per day in the log folder, older days archived
// (gzip) into the archive folder. Every line names the sender's class.
// The log stays bounded: long lines are cut, a line repeated by the same sender is
// summarised, and a day's file stops growing at a size cap.
#include <QDate>
#include <QString>
#include <QtGlobal>

#include <functional>

class QObject;

namespace kv {

struct LogLimits {
    int maxLineChars = 4000;               // longer lines are cut with a marker
    qint64 maxDayBytes = 32LL << 20;       // a day's file; later lines of that day are dropped
    int repeatSummarySeconds = 60;         // a long run of repeats is summarised at least this often
};

class IKV_Log {
public:
    virtual ~IKV_Log() = default;
    // The five entry kinds, 0 to 4.
    virtual void Debug(const QString& sender, const QString& message) = 0;
    virtual void Info(const QString& sender, const QString& message) = 0;
    virtual void Warning(const QString& sender, const QString& message) = 0;
    virtual void Error(const QString& sender, const QString& message) = 0;
    virtual void Fatal(const QString& sender, const QString& message) = 0;
    virtual IKV_Log& SetLogDir(const QString& folder) = 0;
    virtual IKV_Log& SetArchiveDir(const QString& folder) = 0;
    virtual IKV_Log& SetLimits(const LogLimits& limits) = 0;
    // The day that names the file and starts a new one (tests pin it); empty: the system date.
    virtual IKV_Log& SetClock(std::function<QDate()> today) = 0;
};

// The process-wide logging library. Entries written before the log folder is set
// are kept and written once it is.
IKV_Log& KV_LogIntf();

// The kind of an entry; the numbers are those of the log file's kind column.
enum class LogKind { Debug = 0, Info = 1, Warning = 2, Error = 3, Fatal = 4 };

// Writes one entry; the sender becomes its class name (empty for none).
void WriteLog(const QObject* sender, const QString& text, LogKind kind = LogKind::Info);
// For senders that are not QObjects.
void WriteLogAs(const QString& senderClass, const QString& text, LogKind kind = LogKind::Info);

// Path of today's log file (empty while no folder is set).
QString CurrentLogFile();
// Writes the summaries of repeated lines still open and flushes pending lines to disk.
void FlushLog();

} // namespace kv
