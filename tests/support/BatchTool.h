#pragma once
// kordavent-batch run as cron runs it: a process with its own per-user folder and an
// installation folder without Kordavent.cfg (only the tool is installed), no server login.
#include "support/TempDir.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace kvtest {

struct ToolRun {
    int exitCode = -1;
    QString out;
    QString err;
};

inline ToolRun runBatchTool(const QStringList& args, const TempDir& userData, const TempDir& install,
                            const QProcessEnvironment& extra = {})
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), userData.path());
    env.insert(QStringLiteral("KORDAVENT_INSTALL_DIR"), install.path());
    env.remove(QStringLiteral("ISC_USER"));
    env.remove(QStringLiteral("ISC_PASSWORD"));
    env.insert(extra);
    p.setProcessEnvironment(env);
    p.start(qEnvironmentVariable("KV_TEST_BINARY_DIR", QStringLiteral(KV_BINARY_DIR)) + QStringLiteral("/bin/kordavent-batch"),
            args);
    if (!p.waitForFinished(300000))
        return {};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

} // namespace kvtest
