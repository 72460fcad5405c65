#pragma once
// The instance guard: at most two running copies per user. A third start hands its
// command line to the first copy, brings it to the front and ends with exit code 0.
#include <QByteArrayView>
#include <QObject>
#include <QStringList>

class QLocalServer;

namespace kv {

// One message between the copies: a kind and its arguments (QDataStream layout).
struct InstanceFrame {
    QByteArray kind;
    QStringList args;
};

enum class FrameStatus { Complete, Incomplete, Invalid };

QByteArray InstanceFrameBytes(const QByteArray& kind, const QStringList& args = {});
// Reads the frame at the front of `data`: Complete sets `frame` and `used` (its length),
// Incomplete waits for more bytes, Invalid (with `reason`) never completes. Sizes are checked
// before anything is allocated.
FrameStatus ReadInstanceFrame(QByteArrayView data, InstanceFrame& frame, qsizetype& used, QString* reason = nullptr);

class TAppInstance : public QObject {
    Q_OBJECT
public:
    static constexpr int MaxInstances = 2;
    // Characters of a command line handed to the first copy (all arguments together).
    static constexpr qsizetype MaxCommandLineChars = 8192;
    // How long a connection may take to deliver its frame.
    static constexpr int DefaultFrameTimeoutMs = 3000;

    // registryDir: the per-user folder holding the list of running copies.
    explicit TAppInstance(const QString& registryDir, QObject* parent = nullptr);
    ~TAppInstance() override;

    // Registers this copy; false when MaxInstances already run (the command line
    // has then been sent to the first copy and this process should end with 0).
    bool Start(const QStringList& commandLine);

    // "Kordavent" for the only copy, else "Kordavent %d/%d".
    QString Title() const;
    int Position() const;   // from 1; 0 when not registered
    int Count() const;

    // Hands the command line to the first copy and brings it to the front (a copy that cannot
    // work, e.g. its database is held by another program). False for the first copy itself, an
    // empty or too long line, or when the first copy did not take it.
    bool HandToFirstCopy(const QStringList& commandLine) const;

    // The German message for the user when Start() returned false without handing the
    // command line on (too long, or no copy took it); empty otherwise.
    QString HandOverError() const { return m_handOverError; }
    // Name of this copy's local channel (empty before Start).
    QString ChannelName() const;
    void setFrameTimeout(int milliseconds) { m_frameTimeoutMs = milliseconds; }

Q_SIGNALS:
    void titleChanged(const QString& title);
    // Only the copy at position 1 emits this; empty lines never arrive. Lines that came before
    // anything was connected are emitted once something connects.
    void commandLineReceived(const QStringList& commandLine);
    void activationRequested();

protected:
    void connectNotify(const QMetaMethod& signal) override;

private:
    QStringList liveIds() const;   // registered ids of running copies, in start order
    void writeIds(const QStringList& ids) const;
    void notifyOthers(const QByteArray& message) const;
    bool sendTo(const QString& id, const QByteArray& message) const;
    QString serverName(const QString& id) const;
    void refreshTitle();
    void onConnection();
    void dispatch(const InstanceFrame& frame);

    QString m_dir;
    QString m_id;
    QString m_title;
    QLocalServer* m_server = nullptr;
    bool m_registered = false;
    QString m_handOverError;
    QList<QStringList> m_pendingCommandLines;
    int m_frameTimeoutMs = DefaultFrameTimeoutMs;
};

} // namespace kv
