#pragma once
// Workstation messages over UDP: status lights, who-is-online answers, connection
// commands and (when enabled) remote program starts between the workstations.
#include <QDateTime>
#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QStringList>
#include <functional>

class QUdpSocket;

namespace kv {

// What the messages act on; the shared data module and the main window provide it.
class IWorkstationHost {
public:
    virtual ~IWorkstationHost() = default;
    virtual bool isConnected() = 0;
    virtual void connectShared() = 0;
    virtual void disconnectShared() = 0;
    // A disconnect that waits for unsaved edits; a later "LI" calls it off.
    virtual bool disconnectPending() { return false; }
    virtual QString connectionUser() = 0;
    // kind 0 EDI, 1 invoicing, 2 openTRANS, 3 time recording; empty text clears the light.
    virtual void showStatus(int kind, const QString& text) = 0;
    // A desktop notification that does not take the focus.
    virtual void notify(const QString& header, const QString& text, int milliseconds) = 0;
    virtual QString applicationTitle() = 0;
    virtual QStringList openWindowCaptions() = 0;
};

struct WorkstationSettings {
    quint16 listenPort = 600;
    quint16 sendPort = 601;
    QHostAddress broadcastAddress = QHostAddress::Broadcast;
    // Remote program starts ("RC") run only when enabled and sent from a listed address.
    bool remoteCommands = false;
    QStringList remoteCommandSenders;
    // Connection commands, status lights, notifications and status answers ("LO", "LI",
    // "ED"/"TL"/"OT"/"ZE", "ST") are taken from these addresses and this workstation only.
    QStringList controlSenders;
};

// Reads the "Workstation" section of the machine configuration (defaults above).
WorkstationSettings WorkstationSettingsFromConfig();

class TWorkstationMessenger : public QObject {
    Q_OBJECT
public:
    using ProgramStarter = std::function<bool(const QString& program, const QStringList& args, const QString& folder)>;

    TWorkstationMessenger(IWorkstationHost& host, WorkstationSettings settings, QObject* parent = nullptr);
    ~TWorkstationMessenger() override;

    bool listen();
    void stopListening();
    bool isListening() const;

    // Handles one received datagram (dropped while another is being handled).
    void handleDatagram(const QByteArray& datagram, const QHostAddress& sender);

    // "US" + text to the status service.
    bool RequestUpdateStatus(const QString& text);
    // The message to the other workstations, without receiving it here.
    bool RequestUpdate(const QString& message);

    // This workstation's address (the last of the host's list), empty when none.
    QString LocalAddress() const;
    void setLocalAddress(const QString& address) { m_localAddress = address; }
    void setProgramStarter(ProgramStarter starter) { m_starter = std::move(starter); }
    void setNow(std::function<QDateTime()> now) { m_now = std::move(now); }

Q_SIGNALS:
    void datagramHandled(const QString& command);

private:
    void readPending();
    bool broadcast(const QByteArray& data, quint16 port);
    void answerStatus(const QStringList& lines);
    void runRemoteCommand(const QStringList& lines, const QHostAddress& sender);
    bool isOwnAddress(const QHostAddress& sender) const;
    void logIgnored(const QString& command, const QHostAddress& sender);

    IWorkstationHost& m_host;
    WorkstationSettings m_settings;
    QUdpSocket* m_listener = nullptr;
    QUdpSocket* m_sender = nullptr;
    bool m_busy = false;
    QString m_localAddress;  // empty: ask the network interfaces
    ProgramStarter m_starter;
    std::function<QDateTime()> m_now;
    // Per untrusted sender: when it was last logged and how many were ignored since.
    struct Ignored {
        QDateTime logged;
        int since = 0;
    };
    QHash<QString, Ignored> m_ignored;
};

} // namespace kv
