/*
 * Keeps at most MaxInstances copies running per registry folder and lets them talk over local
 * sockets. Each copy is listed by process id in instances.lst, which is read and rewritten under
 * instances.lock, and ids of ended processes are dropped on every read. A copy listens on a
 * channel named after the folder and its pid before it lists itself. A start that finds the list
 * full sends ACTIVATE and its command line instead of listing itself. Frames hold a kind and an
 * argument list in QDataStream layout and are parsed piece by piece. CHANGED makes a copy
 * recompute its title, and only the first listed copy acts on a command line.
 */
#include "core/AppInstance.h"

#include "core/Log.h"
#include "core/PrivateFiles.h"

#include <QCoreApplication>
#include <QtEndian>
#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QMetaMethod>
#include <QTimer>

#ifdef Q_OS_UNIX
#include <signal.h>
#endif

#include <utility>

namespace kv {

namespace {

// Frame kinds; dispatch compares the received kind with these bytes, so an unknown kind is read in
// full and then ignored.
const QByteArray kChanged = "CHANGED";
const QByteArray kActivate = "ACTIVATE";
const QByteArray kCommandLine = "CMDLINE";

// Ids of 0 or below, which includes list lines that are not numbers, count as ended. If the stat
// file cannot be opened, a signal 0 probe decides instead, and EPERM still means the process
// exists but belongs to another user.
bool processAlive(qint64 pid)
{
#ifdef Q_OS_LINUX
    // A copy that ended but was not reaped yet (a zombie) no longer counts.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (pid > 0 && stat.open(QIODevice::ReadOnly)) {
        const QByteArray line = stat.readAll();
        const qsizetype close = line.lastIndexOf(')');
        // Example: "4711 (kordavent) S …" has 'S' two bytes past the parenthesis and counts as
        // alive, while a 'Z' there marks a zombie. Searching for the last ')' copes with a program
        // name that itself contains one.
        return close < 0 || line.mid(close + 2, 1) != "Z";
    }
#endif
#ifdef Q_OS_UNIX
    return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
#else
    return pid > 0;
#endif
}

// A kind is one of the words above; more arguments than this are no command line.
constexpr quint32 kMaxKindBytes = 32;
constexpr quint32 kMaxArgs = 1024;
// QDataStream writes this length for a null QByteArray or QString; it is read back as an empty
// kind or a null argument.
constexpr quint32 kNullMarker = 0xFFFFFFFF;

// Counts characters, not bytes, over all arguments, the same measure ReadInstanceFrame sums on the
// receiving side; an empty list, or one of empty strings, counts 0.
qsizetype commandLineChars(const QStringList& args)
{
    qsizetype n = 0;
    for (const QString& a : args)
        n += a.size();
    return n;
}

} // namespace

// Uses QDataStream's default big-endian layout. For kind "ACTIVATE" with no arguments that is 4
// length bytes, 8 kind bytes and a 4-byte count of 0, 16 bytes in all.
QByteArray InstanceFrameBytes(const QByteArray& kind, const QStringList& args)
{
    QByteArray out;
    QDataStream s(&out, QIODevice::WriteOnly);
    s << kind << args;
    return out;
}

FrameStatus ReadInstanceFrame(QByteArrayView data, InstanceFrame& frame, qsizetype& used, QString* reason)
{
    // Walks the bytes with a cursor instead of using QDataStream, so each length is checked
    // against the limits and the bytes at hand before any string is built. Running short anywhere
    // yields Incomplete and leaves frame and used untouched.
    qsizetype pos = 0;
    auto number = [&](quint32& value) {
        if (data.size() - pos < 4)
            return false;
        value = qFromBigEndian<quint32>(data.data() + pos);
        pos += 4;
        return true;
    };
    auto invalid = [&](const QString& why) {
        if (reason)
            *reason = why;
        return FrameStatus::Invalid;
    };
    quint32 kindBytes = 0;
    if (!number(kindBytes))
        return FrameStatus::Incomplete;
    if (kindBytes == kNullMarker)
        kindBytes = 0;
    // A kind longer than 32 bytes cannot be one of the known words, so the stream is refused
    // instead of buffered further.
    if (kindBytes > kMaxKindBytes)
        return invalid(QStringLiteral("kind of %1 bytes").arg(kindBytes));
    if (data.size() - pos < qsizetype(kindBytes))
        return FrameStatus::Incomplete;
    InstanceFrame out;
    out.kind = data.sliced(pos, kindBytes).toByteArray();
    pos += kindBytes;
    quint32 count = 0;
    if (!number(count))
        return FrameStatus::Incomplete;
    // Capping the count here, and the summed characters below, before reading on bounds what a
    // sender can make this copy hold. For example, 1025 arguments are Invalid at once, even before
    // any argument bytes arrive.
    if (count > kMaxArgs)
        return invalid(QStringLiteral("%1 arguments").arg(count));
    qsizetype chars = 0;
    for (quint32 i = 0; i < count; ++i) {
        quint32 bytes = 0;
        if (!number(bytes))
            return FrameStatus::Incomplete;
        if (bytes == kNullMarker) {
            out.args << QString();
            continue;
        }
        // QString data is UTF-16, two bytes per character, so QDataStream never writes an odd
        // count.
        if (bytes % 2)
            return invalid(QStringLiteral("text of an odd byte count"));
        chars += bytes / 2;
        // Checked before waiting for the text bytes, so an overlong line fails as soon as its
        // length field arrives.
        if (chars > TAppInstance::MaxCommandLineChars)
            return invalid(QStringLiteral("command line longer than %1 characters").arg(TAppInstance::MaxCommandLineChars));
        if (data.size() - pos < qsizetype(bytes))
            return FrameStatus::Incomplete;
        QString text(bytes / 2, Qt::Uninitialized);
        for (quint32 c = 0; c < bytes / 2; ++c)
            text[c] = QChar(qFromBigEndian<quint16>(data.data() + pos + 2 * c));
        out.args << text;
        pos += bytes;
    }
    // Only a complete frame is handed out, and used tells the caller how many bytes to drop. Kind
    // "CMDLINE" with the single argument "a" gives 4+7+4+4+2 = 21.
    frame = std::move(out);
    used = pos;
    return FrameStatus::Complete;
}

TAppInstance::TAppInstance(const QString& registryDir, QObject* parent)
    : QObject(parent), m_dir(registryDir), m_id(QString::number(QCoreApplication::applicationPid()))
{
    // The folder is created privately up front so the list and lock files can be written later.
    MakePrivateDir(m_dir);
}

TAppInstance::~TAppInstance()
{
    // A copy that never listed itself, such as one that handed its command line on, leaves the
    // list alone.
    if (!m_registered)
        return;
    {
        QLockFile lock(m_dir + QStringLiteral("/instances.lock"));
        lock.lock();
        QStringList ids = liveIds();
        ids.removeAll(m_id);
        writeIds(ids);
    }
    // Sent after the lock is released, so the other copies re-read a list without this id and
    // retitle themselves.
    notifyOthers(InstanceFrameBytes(kChanged));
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
    // A missing file gives an empty list. Line order is start order, which Position() and the
    // choice of the first copy rely on.
    if (f.open(QIODevice::ReadOnly))
        for (const QByteArray& line : f.readAll().split('\n'))
            if (!line.trimmed().isEmpty() && processAlive(line.trimmed().toLongLong()))
                ids << QString::fromLatin1(line.trimmed());
    return ids;
}

void TAppInstance::writeIds(const QStringList& ids) const
{
    QFile f(m_dir + QStringLiteral("/instances.lst"));
    // Rewrites the whole list; if the file cannot be opened, nothing is written and no error is
    // reported.
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate, kPrivateFile))
        f.write(ids.join(u'\n').toLatin1() + '\n');
}

bool TAppInstance::Start(const QStringList& commandLine)
{
    // The channel listens before the copy is listed: a copy the others can see is always
    // reachable, also by a start at the same instant (its frames wait in the channel until this
    // copy's event loop runs).
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // Clears a channel left under the same name before listening. A failed listen is only logged,
    // so the copy keeps running without being reachable.
    QLocalServer::removeServer(serverName(m_id));
    if (!m_server->listen(serverName(m_id)))
        WriteLog(this, QStringLiteral("Instance channel not available: ") + m_server->errorString());
    connect(m_server, &QLocalServer::newConnection, this, &TAppInstance::onConnection);
    QStringList ids;
    {
        QLockFile lock(m_dir + QStringLiteral("/instances.lock"));
        lock.lock();
        ids = liveIds();
        // The check and the append happen under one lock, so two copies starting together cannot
        // both take the last place.
        if (ids.size() < MaxInstances) {
            ids << m_id;
            writeIds(ids);
            m_registered = true;
        }
    }
    if (!m_registered) {
        delete m_server;
        m_server = nullptr;
        // The length check comes before anything is sent, so an overlong line neither activates
        // the first copy nor reaches any copy.
        const qsizetype chars = commandLineChars(commandLine);
        if (chars > MaxCommandLineChars) {
            WriteLog(this, QStringLiteral("%1 copies already running; command line of %2 characters not passed on (limit %3).")
                               .arg(ids.size()).arg(chars).arg(MaxCommandLineChars), LogKind::Warning);
            m_handOverError = QStringLiteral("Der Link ist zu lang, um ihn an das laufende Programm zu übergeben "
                                             "(%1 Zeichen, erlaubt sind höchstens %2 Zeichen).")
                                  .arg(chars).arg(MaxCommandLineChars);
            return false;
        }
        WriteLog(this, QStringLiteral("%1 copies already running; passing the command line on.").arg(ids.size()));
        // Whether activation arrives is not checked; only the command-line sends decide the
        // outcome.
        sendTo(ids.first(), InstanceFrameBytes(kActivate));
        bool handed = false;
        // The line goes to every listed copy, and each receiver acts on it only if it is first in
        // the list at that moment.
        for (const QString& id : ids) {
            if (sendTo(id, InstanceFrameBytes(kCommandLine, commandLine)))
                handed = true;
            else
                WriteLog(this, QStringLiteral("Command line could not be handed to copy %1.").arg(id), LogKind::Warning);
        }
        // Said, not lost silently: the user can start the link again.
        if (!handed && commandLineChars(commandLine) > 0)
            m_handOverError = QStringLiteral("Das Programm läuft bereits zweimal, nimmt aber keine Links an. "
                                             "Bitte den Link erneut öffnen, wenn es fertig gestartet ist.");
        return false;
    }
    notifyOthers(InstanceFrameBytes(kChanged));
    // The title is recomputed shortly after start; refreshTitle signals only when the text
    // differs.
    QTimer::singleShot(100, this, &TAppInstance::refreshTitle);
    return true;
}

bool TAppInstance::HandToFirstCopy(const QStringList& commandLine) const
{
    const QStringList ids = liveIds();
    const qsizetype chars = commandLineChars(commandLine);
    // Example: with ids [100, 200], copy 200 sends to 100. Copy 100 itself, an empty line, or one
    // over 8192 characters returns false without sending anything.
    if (ids.isEmpty() || ids.first() == m_id || chars == 0 || chars > MaxCommandLineChars)
        return false;
    sendTo(ids.first(), InstanceFrameBytes(kActivate));
    if (sendTo(ids.first(), InstanceFrameBytes(kCommandLine, commandLine)))
        return true;
    WriteLog(this, QStringLiteral("Command line could not be handed to copy %1.").arg(ids.first()), LogKind::Warning);
    return false;
}

bool TAppInstance::sendTo(const QString& id, const QByteArray& message) const
{
    QLocalSocket socket;
    socket.connectToServer(serverName(id));
    // Each wait is bounded by 2 seconds, so a copy that is listed but not listening delays the
    // sender at most that long per step.
    if (!socket.waitForConnected(2000))
        return false;
    socket.write(message);
    // One wait may write only part of a longer frame; what is left would die with the socket.
    while (socket.bytesToWrite() > 0)
        if (!socket.waitForBytesWritten(2000))
            return false;
    // Closing right after the frame matches the receiver, which cuts off connections that stay
    // open.
    socket.disconnectFromServer();
    return true;
}

QString TAppInstance::ChannelName() const { return m_server ? m_server->fullServerName() : QString(); }

void TAppInstance::notifyOthers(const QByteArray& message) const
{
    for (const QString& id : liveIds())
        if (id != m_id)
            sendTo(id, message);
}

void TAppInstance::onConnection()
{
    // Takes every waiting connection. A socket deletes itself on disconnect, and its deadline
    // timer goes with it as its child.
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // Senders close right after their frame: one that stops half-way, or stays, is cut off.
        auto* deadline = new QTimer(socket);
        deadline->setSingleShot(true);
        connect(deadline, &QTimer::timeout, this, [this, socket] {
            if (socket->bytesAvailable() > 0)
                WriteLog(this, QStringLiteral("Incomplete message from another copy dropped after %1 ms (%2 bytes).")
                                   .arg(m_frameTimeoutMs).arg(socket->bytesAvailable()), LogKind::Warning);
            socket->abort();
        });
        // Started once per connection, not per read, so a sender trickling bytes is still cut off
        // after m_frameTimeoutMs.
        deadline->start(m_frameTimeoutMs);
        auto handle = [this, socket, deadline] {
            while (socket->bytesAvailable() > 0) {
                InstanceFrame f;
                qsizetype used = 0;
                QString reason;
                // Peeks instead of reading, so an incomplete frame stays buffered and is parsed
                // again from its start when more bytes arrive. skip then drops exactly one
                // complete frame, and the loop handles several frames sent together.
                const QByteArray buffered = socket->peek(socket->bytesAvailable());
                const FrameStatus status = ReadInstanceFrame(buffered, f, used, &reason);
                if (status == FrameStatus::Incomplete)
                    return; // the deadline runs on
                if (status == FrameStatus::Invalid) {
                    WriteLog(this, QStringLiteral("Message from another copy refused: ") + reason, LogKind::Warning);
                    socket->abort();
                    return;
                }
                socket->skip(used);
                dispatch(f);
            }
        };
        connect(socket, &QLocalSocket::readyRead, this, handle);
        // Bytes that arrived before readyRead was connected would not raise it again, so they are
        // handled here.
        if (socket->bytesAvailable())
            handle();
    }
}

void TAppInstance::dispatch(const InstanceFrame& frame)
{
    if (frame.kind == kChanged) {
        refreshTitle();
    } else if (frame.kind == kActivate) {
        Q_EMIT activationRequested();
    } else if (frame.kind == kCommandLine) {
        // Only the first listed copy takes command lines; every other copy reads and drops them.
        if (Position() == 1 && !frame.args.isEmpty()) {
            WriteLog(this, QStringLiteral("Command line received: ") + frame.args.join(u' '));
            // A start at the same instant may arrive before the main window listens.
            if (isSignalConnected(QMetaMethod::fromSignal(&TAppInstance::commandLineReceived)))
                Q_EMIT commandLineReceived(frame.args);
            else
                m_pendingCommandLines << frame.args;
        }
    }
}

void TAppInstance::connectNotify(const QMetaMethod& signal)
{
    // Only a connection to commandLineReceived, made while lines are waiting, triggers delivery.
    if (signal != QMetaMethod::fromSignal(&TAppInstance::commandLineReceived) || m_pendingCommandLines.isEmpty())
        return;
    // Delivered from the event loop, after the connecting code has finished its set-up.
    QTimer::singleShot(0, this, [this] {
        // The list is taken and emptied before emitting, so a second connect meanwhile finds
        // nothing left and no line is emitted twice.
        const QList<QStringList> pending = std::exchange(m_pendingCommandLines, {});
        for (const QStringList& args : pending)
            Q_EMIT commandLineReceived(args);
    });
}

// Recomputed from the file on each call; 0 when this id is not listed.
int TAppInstance::Position() const { return int(liveIds().indexOf(m_id)) + 1; }
int TAppInstance::Count() const { return int(liveIds().size()); }

QString TAppInstance::Title() const
{
    const QStringList ids = liveIds();
    const int pos = int(ids.indexOf(m_id)) + 1;
    // Example: ids [100, 200] seen from copy 200 give "Kordavent 2/2". A single copy, or one not
    // listed, gets the plain name.
    if (ids.size() <= 1 || pos == 0)
        return QStringLiteral("Kordavent");
    return QStringLiteral("Kordavent %1/%2").arg(pos).arg(ids.size());
}

void TAppInstance::refreshTitle()
{
    const QString title = Title();
    // Emits only on a change, so repeated CHANGED messages neither log nor retitle again.
    if (title == m_title)
        return;
    m_title = title;
    WriteLog(this, QStringLiteral("Title: ") + title);
    Q_EMIT titleChanged(title);
}

} // namespace kv
