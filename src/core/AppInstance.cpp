#include "core/AppInstance.h"

#include "core/Log.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QTimer>

#ifdef Q_OS_UNIX
#include <signal.h>
#endif

namespace kv {

namespace {

const QByteArray kChanged = "CHANGED";
const QByteArray kActivate = "ACTIVATE";
const QByteArray kCommandLine = "CMDLINE";

bool processAlive(qint64 pid)
{
#ifdef Q_OS_LINUX
    // A copy that ended but was not reaped yet (a zombie) no longer counts.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (pid > 0 && stat.open(QIODevice::ReadOnly)) {
        const QByteArray line = stat.readAll();
        const qsizetype close = line.lastIndexOf(')');
        return close < 0 || line.mid(close + 2, 1) != "Z";
    }
#endif
#ifdef Q_OS_UNIX
    return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
#else
    return pid > 0;
#endif
}

QByteArray frame(const QByteArray& kind, const QStringList& args = {})
{
    QByteArray out;
    QDataStream s(&out, QIODevice::WriteOnly);
    s << kind << args;
    return out;
}

} // namespace

bool ReadInstanceFrame(QIODevice& device, QByteArray& kind, QStringList& args)
{
    QDataStream s(&device);
    s.startTransaction();
    // The list by hand: Qt's operator reserves room for the announced count before a single
    // string has arrived, so four stray bytes could ask for gigabytes.
    quint32 count = 0;
    s >> kind >> count;
    args.clear();
    for (quint32 i = 0; i < count && s.status() == QDataStream::Ok; ++i) {
        QString arg;
        s >> arg;
        args << arg;
    }
    return s.commitTransaction();
}

TAppInstance::TAppInstance(const QString& registryDir, QObject* parent)
    : QObject(parent), m_dir(registryDir), m_id(QString::number(QCoreApplication::applicationPid()))
{
    QDir().mkpath(m_dir);
}

TAppInstance::~TAppInstance()
{
    if (!m_registered)
        return;
    {
        QLockFile lock(m_dir + QStringLiteral("/instances.lock"));
        lock.lock();
        QStringList ids = liveIds();
        ids.removeAll(m_id);
        writeIds(ids);
    }
    notifyOthers(frame(kChanged));
}

QString TAppInstance::serverName(const QString& id) const
{
    // Per user and registry, so that test runs and users never meet.
    const QByteArray key = QCryptographicHash::hash(QDir(m_dir).absolutePath().toUtf8(), QCryptographicHash::Sha1).toHex().left(12);
    return QStringLiteral("kordavent-%1-%2").arg(QString::fromLatin1(key), id);
}

QStringList TAppInstance::liveIds() const
{
    QFile f(m_dir + QStringLiteral("/instances.lst"));
    QStringList ids;
    if (f.open(QIODevice::ReadOnly))
        for (const QByteArray& line : f.readAll().split('\n'))
            if (!line.trimmed().isEmpty() && processAlive(line.trimmed().toLongLong()))
                ids << QString::fromLatin1(line.trimmed());
    return ids;
}

void TAppInstance::writeIds(const QStringList& ids) const
{
    QFile f(m_dir + QStringLiteral("/instances.lst"));
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(ids.join(u'\n').toLatin1() + '\n');
}

bool TAppInstance::Start(const QStringList& commandLine)
{
    QStringList ids;
    {
        QLockFile lock(m_dir + QStringLiteral("/instances.lock"));
        lock.lock();
        ids = liveIds();
        if (ids.size() < MaxInstances) {
            ids << m_id;
            writeIds(ids);
            m_registered = true;
        }
    }
    if (!m_registered) {
        WriteLog(this, QStringLiteral("%1 copies already running; passing the command line on.").arg(ids.size()));
        sendTo(ids.first(), frame(kActivate));
        for (const QString& id : ids)
            sendTo(id, frame(kCommandLine, commandLine));
        return false;
    }

    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    QLocalServer::removeServer(serverName(m_id));
    if (!m_server->listen(serverName(m_id)))
        WriteLog(this, QStringLiteral("Instance channel not available: ") + m_server->errorString());
    connect(m_server, &QLocalServer::newConnection, this, &TAppInstance::onConnection);
    notifyOthers(frame(kChanged));
    QTimer::singleShot(100, this, &TAppInstance::refreshTitle);
    return true;
}

bool TAppInstance::sendTo(const QString& id, const QByteArray& message) const
{
    QLocalSocket socket;
    socket.connectToServer(serverName(id));
    if (!socket.waitForConnected(2000))
        return false;
    socket.write(message);
    socket.waitForBytesWritten(2000);
    socket.disconnectFromServer();
    return true;
}

void TAppInstance::notifyOthers(const QByteArray& message) const
{
    for (const QString& id : liveIds())
        if (id != m_id)
            sendTo(id, message);
}

void TAppInstance::onConnection()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        auto handle = [this, socket] {
            QByteArray kind;
            QStringList args;
            if (!ReadInstanceFrame(*socket, kind, args))
                return;  // wait for the rest
            if (kind == kChanged) {
                refreshTitle();
            } else if (kind == kActivate) {
                Q_EMIT activationRequested();
            } else if (kind == kCommandLine) {
                if (Position() == 1 && !args.isEmpty()) {
                    WriteLog(this, QStringLiteral("Command line received: ") + args.join(u' '));
                    Q_EMIT commandLineReceived(args);
                }
            }
        };
        connect(socket, &QLocalSocket::readyRead, this, handle);
        if (socket->bytesAvailable())
            handle();
    }
}

int TAppInstance::Position() const { return int(liveIds().indexOf(m_id)) + 1; }
int TAppInstance::Count() const { return int(liveIds().size()); }

QString TAppInstance::Title() const
{
    const QStringList ids = liveIds();
    const int pos = int(ids.indexOf(m_id)) + 1;
    if (ids.size() <= 1 || pos == 0)
        return QStringLiteral("Kordavent");
    return QStringLiteral("Kordavent %1/%2").arg(pos).arg(ids.size());
}

void TAppInstance::refreshTitle()
{
    const QString title = Title();
    if (title == m_title)
        return;
    m_title = title;
    WriteLog(this, QStringLiteral("Title: ") + title);
    Q_EMIT titleChanged(title);
}

} // namespace kv
