#pragma once
// A real server program started on loopback for one test: it gets a free port,
// is ready once that port accepts connections, and is stopped with the object.
#include <QProcess>
#include <QString>
#include <QStringList>

namespace kvtest {

// A port on 127.0.0.1 that nothing listens on right now.
int FreePort();
// Path of a script in tests/peers/.
QString PeerScript(const QString& name);

class PeerProcess {
public:
    PeerProcess() = default;
    ~PeerProcess();
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;

    // Starts the program and polls the port until it accepts a connection; returns
    // false (with the program's output in errorText()) when it exits or never listens.
    bool start(const QString& program, const QStringList& args, int port,
               const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment());
    // Starts a program that is a client of another peer (no port of its own).
    bool startClient(const QString& program, const QStringList& args);
    void stop();
    int port() const { return m_port; }
    QString errorText() const { return m_error; }
    QString output();

private:
    QProcess m_process;
    int m_port = 0;
    QString m_error;
};

} // namespace kvtest
