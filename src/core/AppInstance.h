#pragma once
// The instance guard: at most two running copies per user. A third start hands its
// command line to the first copy, brings it to the front and ends with exit code 0.
#include <QObject>
#include <QStringList>

class QIODevice;
class QLocalServer;

namespace kv {

// Reads one frame (kind and arguments) of the instance channel. False while the frame is
// incomplete or malformed; the bytes read so far are then given back to the device.
bool ReadInstanceFrame(QIODevice& device, QByteArray& kind, QStringList& args);

class TAppInstance : public QObject {
    Q_OBJECT
public:
    static constexpr int MaxInstances = 2;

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

Q_SIGNALS:
    void titleChanged(const QString& title);
    // Only the copy at position 1 emits this; empty lines never arrive.
    void commandLineReceived(const QStringList& commandLine);
    void activationRequested();

private:
    QStringList liveIds() const;   // registered ids of running copies, in start order
    void writeIds(const QStringList& ids) const;
    void notifyOthers(const QByteArray& message) const;
    bool sendTo(const QString& id, const QByteArray& message) const;
    QString serverName(const QString& id) const;
    void refreshTitle();
    void onConnection();

    QString m_dir;
    QString m_id;
    QString m_title;
    QLocalServer* m_server = nullptr;
    bool m_registered = false;
};

} // namespace kv
