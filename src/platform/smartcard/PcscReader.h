#pragma once
// Badge readers through PC/SC (pcsclite). A worker thread waits on
// SCardGetStatusChange for all readers (and for readers being plugged in); when a
// card arrives its identifier is read with GET DATA (FF CA 00 00 00) and reported.
// When the service goes away (pcscd stopped or restarted) or the last reader is
// unplugged, the worker keeps trying to reach it again and picks the readers up
// once they are back, so a terminal needs no restart.
#include <QString>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace kv::pcsc {

class PcscReader {
public:
    // Called on the worker thread.
    using CardFn = std::function<void(const QString& reader, const QString& cardId)>;
    using LogFn = std::function<void(const QString& message)>;

    PcscReader(CardFn onCard, LogFn onLog);
    ~PcscReader();
    PcscReader(const PcscReader&) = delete;
    PcscReader& operator=(const PcscReader&) = delete;

    // Connects to the PC/SC service and starts watching. Throws kv::Error when the
    // service is not reachable or no reader is attached at start; later losses
    // are logged and recovered by the worker.
    void start();
    void stop();
    bool running() const { return m_thread.joinable(); }
    QStringList readers() const;

    // The card identifier from a GET DATA response (data + 90 00): hex, upper case.
    // Empty when the status word is not 90 00 or there is no data.
    static QString CardIdFromResponse(const QByteArray& response);

private:
    void run();
    QStringList listReaders() const;
    QString readCardId(const QString& reader);
    bool establishContext();
    void releaseContext();
    void waitBeforeRetry();

    CardFn m_onCard;
    LogFn m_onLog;
    // The context is set and released by the worker and cancelled by stop();
    // m_contextMutex keeps stop() from cancelling a released one.
    long m_context = 0;
    bool m_hasContext = false;
    std::mutex m_contextMutex;
    std::condition_variable m_wake;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    mutable std::mutex m_mutex;
    QStringList m_readers;
};

// German text for a PC/SC return code.
QString PcscErrorText(long code);

} // namespace kv::pcsc
