#include "data/WorkstationMessages.h"

#include "core/Config.h"
#include "base/Error.h"
#include "core/Log.h"

#include <QDateTime>
#include <QNetworkInterface>
#include <QProcess>
#include <QUdpSocket>

namespace kv {

namespace {

constexpr qsizetype kMaxDatagram = 1023001;
constexpr int kRemoteFieldLimit = 79;

QStringList splitLines(const QByteArray& datagram)
{
    QString text = QString::fromLatin1(datagram);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(u'\r', u'\n');
    QStringList lines = text.split(u'\n');
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

bool senderMatches(const QHostAddress& sender, const QString& allowed)
{
    const QHostAddress a(allowed.trimmed());
    if (a.isNull())
        return false;
    return sender.isEqual(a, QHostAddress::TolerantConversion);
}

bool listed(const QHostAddress& sender, const QStringList& addresses)
{
    return std::any_of(addresses.begin(), addresses.end(), [&](const QString& a) { return senderMatches(sender, a); });
}

QStringList addressList(const IniFile& ini, const QString& section, const QString& key)
{
    return ini.readString(section, key).split(u',', Qt::SkipEmptyParts);
}

// Senders ignored within this many seconds of their last log line are only counted.
constexpr int kIgnoredLogSeconds = 60;
// Forged senders must not grow the table without end.
constexpr int kIgnoredTableLimit = 1024;

} // namespace

WorkstationSettings WorkstationSettingsFromConfig()
{
    WorkstationSettings s;
    IConfigPtr cfg = Config();
    IniFile& ini = cfg->ConfigFile();
    const QString section = QStringLiteral("Workstation");
    s.listenPort = quint16(ini.readInteger(section, QStringLiteral("ListenPort"), 600));
    s.sendPort = quint16(ini.readInteger(section, QStringLiteral("SendPort"), 601));
    const QString bc = ini.readString(section, QStringLiteral("BroadcastAddress"));
    if (!bc.isEmpty())
        s.broadcastAddress = QHostAddress(bc);
    s.remoteCommands = ini.readInteger(section, QStringLiteral("RemoteCommands"), 0) == 1;
    s.remoteCommandSenders = addressList(ini, section, QStringLiteral("RemoteCommandSenders"));
    s.controlSenders = addressList(ini, section, QStringLiteral("ControlSenders"));
    return s;
}

TWorkstationMessenger::TWorkstationMessenger(IWorkstationHost& host, WorkstationSettings settings, QObject* parent)
    : QObject(parent), m_host(host), m_settings(std::move(settings))
{
    m_sender = new QUdpSocket(this);
    m_starter = [](const QString& program, const QStringList& args, const QString& folder) {
        return QProcess::startDetached(program, args, folder);
    };
    m_now = [] { return QDateTime::currentDateTime(); };
}

TWorkstationMessenger::~TWorkstationMessenger() { stopListening(); }

bool TWorkstationMessenger::listen()
{
    if (m_listener)
        return true;
    m_listener = new QUdpSocket(this);
    if (!m_listener->bind(QHostAddress::AnyIPv4, m_settings.listenPort,
                          QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint)) {
        WriteLog(this, QStringLiteral("UDP port %1 not available: %2").arg(m_settings.listenPort).arg(m_listener->errorString()));
        delete m_listener;
        m_listener = nullptr;
        return false;
    }
    connect(m_listener, &QUdpSocket::readyRead, this, &TWorkstationMessenger::readPending);
    return true;
}

void TWorkstationMessenger::stopListening()
{
    delete m_listener;
    m_listener = nullptr;
}

bool TWorkstationMessenger::isListening() const { return m_listener != nullptr; }

void TWorkstationMessenger::readPending()
{
    while (m_listener && m_listener->hasPendingDatagrams()) {
        const qint64 size = m_listener->pendingDatagramSize();
        QByteArray data(qMin<qint64>(qMax<qint64>(size, 0), kMaxDatagram), Qt::Uninitialized);
        QHostAddress from;
        const qint64 got = m_listener->readDatagram(data.data(), data.size(), &from);
        if (got < 0)
            return;  // socket errors end the read silently
        data.truncate(got);
        handleDatagram(data, from);
    }
}

QString TWorkstationMessenger::LocalAddress() const
{
    if (!m_localAddress.isEmpty())
        return m_localAddress;
    QString last;
    for (const QHostAddress& a : QNetworkInterface::allAddresses())
        if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback())
            last = a.toString();
    return last;
}

void TWorkstationMessenger::handleDatagram(const QByteArray& datagram, const QHostAddress& sender)
{
    if (m_busy || datagram.isEmpty())
        return;
    m_busy = true;
    struct Release {
        bool& flag;
        ~Release() { flag = false; }
    } release{m_busy};

    const QStringList lines = splitLines(datagram);
    const QString first = lines.value(0);
    const QString command = first.left(2);
    const QString target = first.mid(9, 17).trimmed();
    if (!target.isEmpty() && target != LocalAddress())
        return;

    // "RC" has its own, stricter list; every other command acts only for trusted senders.
    static const QStringList controlCommands = {QStringLiteral("LO"), QStringLiteral("LI"), QStringLiteral("ED"),
                                                QStringLiteral("TL"), QStringLiteral("OT"), QStringLiteral("ZE"),
                                                QStringLiteral("ST")};
    if (controlCommands.contains(command) && !listed(sender, m_settings.controlSenders) && !isOwnAddress(sender)) {
        logIgnored(command, sender);
        return;
    }

    if (command == QLatin1String("LO")) {
        if (m_host.isConnected())
            m_host.disconnectShared();
    } else if (command == QLatin1String("LI")) {
        if (!m_host.isConnected() || m_host.disconnectPending())
            m_host.connectShared();
    } else if (command == QLatin1String("ED") || command == QLatin1String("TL") || command == QLatin1String("OT")
               || command == QLatin1String("ZE")) {
        static const QStringList kinds = {QStringLiteral("ED"), QStringLiteral("TL"), QStringLiteral("OT"), QStringLiteral("ZE")};
        const QString text = lines.mid(1).join(QStringLiteral("\r\n"));
        m_host.showStatus(int(kinds.indexOf(command)), text);
        if (!text.isEmpty())
            m_host.notify(QStringLiteral("  Nachricht vom ") + m_now().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")), text, 3000);
    } else if (command == QLatin1String("RC")) {
        runRemoteCommand(lines, sender);
    } else if (command == QLatin1String("ST")) {
        answerStatus(lines);
    } else {
        return;
    }
    Q_EMIT datagramHandled(command);
}

bool TWorkstationMessenger::isOwnAddress(const QHostAddress& sender) const
{
    if (sender.isLoopback() || senderMatches(sender, LocalAddress()))
        return true;
    const QList<QHostAddress> own = QNetworkInterface::allAddresses();
    return std::any_of(own.begin(), own.end(),
                       [&](const QHostAddress& a) { return sender.isEqual(a, QHostAddress::TolerantConversion); });
}

void TWorkstationMessenger::logIgnored(const QString& command, const QHostAddress& sender)
{
    const QDateTime now = m_now();
    const QString key = sender.toString();
    auto it = m_ignored.find(key);
    if (it != m_ignored.end() && it->logged.secsTo(now) < kIgnoredLogSeconds) {
        ++it->since;
        return;
    }
    if (it == m_ignored.end() && m_ignored.size() >= kIgnoredTableLimit) {
        for (auto old = m_ignored.begin(); old != m_ignored.end();)
            old = old->logged.secsTo(now) >= kIgnoredLogSeconds ? m_ignored.erase(old) : std::next(old);
        if (m_ignored.size() >= kIgnoredTableLimit)
            return; // a flood of forged senders: counted nowhere rather than growing
    }
    const int since = it == m_ignored.end() ? 0 : it->since;
    WriteLog(this, QStringLiteral("Workstation message \"%1\" from %2 ignored: sender is not in [Workstation] ControlSenders%3.")
                       .arg(command, key,
                            since ? QStringLiteral(" (%1 more ignored since the last note)").arg(since) : QString()), LogKind::Warning);
    m_ignored.insert(key, {now, 0});
}

void TWorkstationMessenger::runRemoteCommand(const QStringList& lines, const QHostAddress& sender)
{
    if (lines.size() < 2)
        return;
    const bool allowed = m_settings.remoteCommands && listed(sender, m_settings.remoteCommandSenders);
    if (!allowed) {
        WriteLog(this, QStringLiteral("Remote command from %1 refused (not enabled for this sender).").arg(sender.toString()));
        return;
    }
    const QString program = lines.value(1).left(kRemoteFieldLimit).trimmed();
    const QString params = lines.value(2).left(kRemoteFieldLimit);
    const QString folder = lines.value(3).left(kRemoteFieldLimit).trimmed();
    if (program.isEmpty())
        return;
    // An argument list, never a shell: the parameters cannot start further commands.
    const QStringList args = QProcess::splitCommand(params);
    WriteLog(this, QStringLiteral("Remote command from %1: %2").arg(sender.toString(), program));
    if (!m_starter(program, args, folder))
        WriteLog(this, QStringLiteral("Remote command could not be started: ") + program);
}

void TWorkstationMessenger::answerStatus(const QStringList& lines)
{
    bool ok = false;
    // Characters 4 to 6 hold the port; the blanks up to the target field may carry more digits.
    QString digits = lines.value(0).mid(3, 6);
    digits.truncate(digits.indexOf(u' ') < 0 ? digits.size() : digits.indexOf(u' '));
    const int port = digits.toInt(&ok);
    if (!ok || port <= 0 || port > 65535)
        return;
    const QString user = m_host.connectionUser();
    QStringList reply;
    reply << (m_host.isConnected() ? QStringLiteral("IP:%1-%2").arg(LocalAddress(), user)
                                   : QStringLiteral("IP:%1- NV -%2").arg(LocalAddress(), user));
    reply << m_host.applicationTitle();
    for (const QString& caption : m_host.openWindowCaptions())
        reply << QStringLiteral("  - ") + caption;
    broadcast(reply.join(QStringLiteral("\r\n")).toLatin1(), quint16(port));
}

bool TWorkstationMessenger::broadcast(const QByteArray& data, quint16 port)
{
    return m_sender->writeDatagram(data, m_settings.broadcastAddress, port) == data.size();
}

bool TWorkstationMessenger::RequestUpdateStatus(const QString& text)
{
    return broadcast((QStringLiteral("US") + text).toLatin1(), m_settings.sendPort);
}

bool TWorkstationMessenger::RequestUpdate(const QString& message)
{
    const bool wasListening = isListening();
    stopListening();
    const bool sent = broadcast(message.toLatin1(), m_settings.listenPort);
    if (wasListening)
        listen();
    return sent;
}

} // namespace kv
