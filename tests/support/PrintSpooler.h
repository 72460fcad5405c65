#pragma once
// A private print spooler for tests: cupsd on its own socket with its own folders and one PDF
// queue (cups-pdf), the process's default printer from then on. The CUPS library keeps the server
// it sees first, so start the spooler before the process uses a printer.
#include "support/TempDir.h"

#include <QProcess>
#include <QString>

namespace kvtest {

class PrintSpooler {
public:
    explicit PrintSpooler(const QString& queue = QStringLiteral("KV_PDF"));
    ~PrintSpooler();
    PrintSpooler(const PrintSpooler&) = delete;
    PrintSpooler& operator=(const PrintSpooler&) = delete;

    // Empty while the spooler runs with its queue; otherwise why it does not.
    QString error() const { return m_error; }
    QString queue() const { return m_queue; }
    QString socket() const { return m_socket; }

private:
    bool run(const QString& program, const QStringList& args, QByteArray* out = nullptr);

    TempDir m_dir;
    QProcess m_daemon;
    QString m_queue;
    QString m_socket;
    QString m_error;
};

} // namespace kvtest
