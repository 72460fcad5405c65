// The program itself on a demo database: three wrong passwords end it with a failure code.
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

QString Bin(const char* name) { return QStringLiteral(KV_BINARY_DIR "/bin/") + QString::fromLatin1(name); }

int RunTool(const QStringList& args)
{
    QProcess p;
    p.start(Bin("kordavent-db"), args);
    if (!p.waitForFinished(120000))
        return -1;
    return p.exitCode();
}

} // namespace

TEST(StartProcess, ThreeWrongPasswordsEndTheProgramWithAFailure)
{
    ASSERT_TRUE(QFile::exists(Bin("kordavent")));
    kvtest::TempDir tmp;
    const QString db = tmp.file(QStringLiteral("demo.fdb"));
    ASSERT_EQ(RunTool({QStringLiteral("create"), db}), 0);
    ASSERT_EQ(RunTool({QStringLiteral("demo"), db}), 0);
    QDir().mkpath(tmp.file(QStringLiteral("prog")));
    const QString program = tmp.file(QStringLiteral("prog/kordavent"));
    ASSERT_TRUE(QFile::copy(Bin("kordavent"), program));
    QFile::setPermissions(program, QFile::permissions(Bin("kordavent")));
    tmp.write(QStringLiteral("prog/Kordavent.cfg"),
              QStringLiteral("[Info]\nDatenbanken=Demo\n[Demo]\nName=Demo\nDataBaseName=%1\n").arg(db).toUtf8());

    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), tmp.file(QStringLiteral("home")));
    env.insert(QStringLiteral("KORDAVENT_INSTALL_DIR"), tmp.file(QStringLiteral("install")));
    p.setProcessEnvironment(env);
    p.start(program, {QStringLiteral("--anmeldung-von-stdin")});
    ASSERT_TRUE(p.waitForStarted());
    p.write("DEMO\tfalsch1\nDEMO\tfalsch2\nNIEMAND\tx\nDEMO\tnie-erreicht\n");
    p.closeWriteChannel();
    ASSERT_TRUE(p.waitForFinished(90000)) << "the program did not end";
    const QString err = QString::fromLocal8Bit(p.readAllStandardError());
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << err.toStdString();
    EXPECT_NE(p.exitCode(), 0) << err.toStdString();
    EXPECT_EQ(err.count(QStringLiteral("Passwort ungültig!")), 2) << err.toStdString();
    EXPECT_EQ(err.count(QStringLiteral("Benutzer nicht definiert!")), 1) << err.toStdString();
}
