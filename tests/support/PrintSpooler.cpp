/*
 * Starts a private cupsd for tests: it writes two config files into a temporary folder, launches
 * the daemon, polls its socket until the scheduler answers, then adds a PDF queue and makes it the
 * default. Each failing step stores its reason in m_error and returns early, so the later steps do
 * not run. run executes the CUPS command-line tools and records their failures in m_error.
 * CUPS_SERVER is set only once the queue exists, and the destructor stops the daemon.
 */
#include "support/PrintSpooler.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

#include <unistd.h>

namespace kvtest {

namespace {

constexpr const char* kPdfDriver = "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd";

} // namespace

PrintSpooler::PrintSpooler(const QString& queue) : m_queue(queue)
{
    // The socket path is both the Listen address in cupsd.conf and the -h server of every tool
    // call, so the tools reach only this daemon.
    m_socket = m_dir.file(QStringLiteral("cups.sock"));
    for (const char* sub : {"etc", "spool", "cache", "state", "log", "tmp"})
        QDir().mkpath(m_dir.file(QString::fromLatin1(sub)));
    // The filters run as the spooler's own user and write their temporary files here.
    QFile::setPermissions(m_dir.file(QStringLiteral("tmp")), QFileDevice::Permissions(0x7777));
    // The Location blocks allow every request, including /admin, which lpadmin needs.
    m_dir.write(QStringLiteral("etc/cupsd.conf"),
                QStringLiteral("Listen %1\nLogLevel warn\nBrowsing Off\nWebInterface No\nDefaultAuthType None\n"
                               "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                               "<Location /admin>\n  Order allow,deny\n  Allow all\n</Location>\n"
                               "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n")
                    .arg(m_socket)
                    .toUtf8());
    m_dir.write(QStringLiteral("etc/cups-files.conf"),
                QStringLiteral("ServerRoot %1etc\nRequestRoot %1spool\nCacheDir %1cache\nStateDir %1state\n"
                               "TempDir %1tmp\nErrorLog %1log/error_log\nAccessLog %1log/access_log\n"
                               "PageLog %1log/page_log\nSystemGroup root\nFileDevice Yes\n")
                    .arg(m_dir.path())
                    .toUtf8());
    // Merged channels let readAll below return the daemon's stdout and stderr together.
    m_daemon.setProcessChannelMode(QProcess::MergedChannels);
    // -f keeps cupsd in the foreground as this QProcess's child, so the destructor can stop it.
    m_daemon.start(QStringLiteral("/usr/sbin/cupsd"),
                   {QStringLiteral("-f"), QStringLiteral("-c"), m_dir.file(QStringLiteral("etc/cupsd.conf")),
                    QStringLiteral("-s"), m_dir.file(QStringLiteral("etc/cups-files.conf"))});
    if (!m_daemon.waitForStarted(10000)) {
        m_error = QStringLiteral("cupsd did not start (Debian package cups): ") + m_daemon.errorString();
        return;
    }
    // Ready once the scheduler answers on its socket.
    const QDeadlineTimer deadline(30000);
    bool ready = false;
    // The loop ends when the scheduler is ready, when 30 s have passed, or when the daemon has
    // exited. Failed lpstat tries leave messages in m_error, which are cleared below.
    while (!ready && !deadline.hasExpired() && m_daemon.state() == QProcess::Running) {
        QByteArray answer;
        ready = QFile::exists(m_socket)
            && run(QStringLiteral("lpstat"), {QStringLiteral("-h"), m_socket, QStringLiteral("-r")}, &answer)
            && answer.startsWith("scheduler is running");
        if (!ready)
            QThread::msleep(100);
    }
    if (!ready) {
        QFile log(m_dir.file(QStringLiteral("log/error_log")));
        log.open(QIODevice::ReadOnly);
        m_error = QStringLiteral("cupsd did not answer on %1: %2 %3")
                      .arg(m_socket, QString::fromLocal8Bit(m_daemon.readAll()), QString::fromLocal8Bit(log.readAll()));
        return;
    }
    m_error.clear(); // from the tries while it was starting
    if (!QFile::exists(QString::fromLatin1(kPdfDriver))) {
        m_error = QStringLiteral("no PDF printer driver (Debian package printer-driver-cups-pdf)");
        return;
    }
    // The cups-pdf backend runs only for root (as in CI); others print into a file with the same
    // PDF driver, which is all the queue's settings depend on.
    const QString device = ::geteuid() == 0 ? QStringLiteral("cups-pdf:/")
                                            : QStringLiteral("file://") + m_dir.file(QStringLiteral("out.pdf"));
    // The first call creates and enables (-E) the queue with its device and PPD. The second makes
    // it the server default.
    if (!run(QStringLiteral("lpadmin"),
             {QStringLiteral("-h"), m_socket, QStringLiteral("-p"), m_queue, QStringLiteral("-E"), QStringLiteral("-v"),
              device, QStringLiteral("-P"), QString::fromLatin1(kPdfDriver)})
        || !run(QStringLiteral("lpadmin"), {QStringLiteral("-h"), m_socket, QStringLiteral("-d"), m_queue}))
        return;
    // Setting this last means later CUPS clients in this process use this daemon only if setup
    // succeeded.
    qputenv("CUPS_SERVER", QFile::encodeName(m_socket));
}

PrintSpooler::~PrintSpooler()
{
    // A daemon that never started, or has already exited, needs no stopping.
    if (m_daemon.state() == QProcess::NotRunning)
        return;
    // Terminate first, then kill if it has not finished after 10 s.
    m_daemon.terminate();
    if (!m_daemon.waitForFinished(10000)) {
        m_daemon.kill();
        m_daemon.waitForFinished(5000);
    }
}

bool PrintSpooler::run(const QString& program, const QStringList& args, QByteArray* out)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    // A tool that does not start within 10 s or finish within 30 s counts as failed. kill ends one
    // that hangs.
    if (!p.waitForStarted(10000) || !p.waitForFinished(30000)) {
        m_error = QStringLiteral("%1 %2: %3").arg(program, args.join(u' '), p.errorString());
        p.kill();
        return false;
    }
    const QByteArray text = p.readAll();
    // The output is handed back even when the exit check below fails.
    if (out)
        *out = text;
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        m_error = QStringLiteral("%1 %2: %3").arg(program, args.join(u' '), QString::fromLocal8Bit(text));
        return false;
    }
    return true;
}

} // namespace kvtest
