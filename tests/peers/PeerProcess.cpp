/*
 * Runs a server or client program next to a test. FreePort lets the system pick an unused loopback
 * port; start launches the program and treats it as ready once a TCP connection to that port
 * succeeds; stop ends it, and the destructor calls stop. stdout and stderr share one merged
 * channel, so error texts and output() carry both. start keeps the port and the last error in
 * members that port() and errorText() read back.
 */
#include "peers/PeerProcess.h"

#include <QDeadlineTimer>
#include <QTcpServer>
#include <QTcpSocket>

namespace kvtest {

// Listening on port 0 lets the system choose the port. The probe closes when it leaves scope, so
// the port is no longer held when the number is returned.
int FreePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

QString PeerScript(const QString& name)
{
    // KV_SOURCE_DIR must expand to a string literal: it is joined to the path by literal
    // concatenation at compile time.
    return QStringLiteral(KV_SOURCE_DIR "/tests/peers/") + name;
}

PeerProcess::~PeerProcess() { stop(); }

bool PeerProcess::start(const QString& program, const QStringList& args, int port, const QProcessEnvironment& env)
{
    // The port is stored before anything can fail, so port() reports it even after a failed start.
    m_port = port;
    m_process.setProcessEnvironment(env);
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.start(program, args);
    // Launch may take up to 10 s; a failure here means the program never ran, so errorString is
    // used, not the output.
    if (!m_process.waitForStarted(10000)) {
        m_error = QStringLiteral("%1 startet nicht: %2").arg(program, m_process.errorString());
        return false;
    }
    // The whole readiness wait is bounded at 20 s. Each round tries a connection for up to 200 ms,
    // then waits up to 50 ms for an exit.
    const QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired()) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, quint16(port));
        if (socket.waitForConnected(200))
            return true;
        // The connection attempt itself is the wait; a refused one returns at once,
        // so give the process a moment to report an early exit instead of spinning.
        if (m_process.waitForFinished(50)) {
            // Because the channels are merged, the text read here holds everything the program
            // printed before it ended.
            m_error = QStringLiteral("%1 endete vorzeitig: %2").arg(program, QString::fromUtf8(m_process.readAll()));
            return false;
        }
    }
    // The chained arg calls fill %1, %2 and %3 in turn with program, port and output.
    m_error = QStringLiteral("%1 lauscht nicht auf Port %2: %3").arg(program).arg(port).arg(QString::fromUtf8(m_process.readAll()));
    return false;
}

// Unlike start, it sets no environment and waits for no port; launching is enough to succeed.
bool PeerProcess::startClient(const QString& program, const QStringList& args)
{
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.start(program, args);
    if (!m_process.waitForStarted(10000)) {
        m_error = QStringLiteral("%1 startet nicht: %2").arg(program, m_process.errorString());
        return false;
    }
    return true;
}

// An object whose process never started, or has already ended, returns at once, so the destructor
// after an explicit stop does nothing.
void PeerProcess::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // terminate lets the program shut down by itself. Only if it is still running after 5 s is it
    // killed, with another 5 s wait for the exit.
    m_process.terminate();
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

// Returns only the bytes not yet read; the failure paths of start have already consumed what they
// read.
QString PeerProcess::output() { return QString::fromUtf8(m_process.readAll()); }

} // namespace kvtest
