// The program itself on a demo database: three wrong passwords end it with a failure code.
#include "platform/firebird/Statement.h"
#include "platform/firebird/Transaction.h"
#include "support/TempDir.h"
#include "support/TestDatabase.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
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

// A copy of the program with its configuration next to it, on a fresh demo database.
struct ProgramFolder {
    kvtest::TempDir tmp;
    QString db = tmp.file(QStringLiteral("demo.fdb"));
    QString program = tmp.file(QStringLiteral("prog/kordavent"));

    void create()
    {
        ASSERT_TRUE(QFile::exists(Bin("kordavent")));
        ASSERT_EQ(RunTool({QStringLiteral("create"), db}), 0);
        ASSERT_EQ(RunTool({QStringLiteral("demo"), db}), 0);
        QDir().mkpath(tmp.file(QStringLiteral("prog")));
        ASSERT_TRUE(QFile::copy(Bin("kordavent"), program));
        QFile::setPermissions(program, QFile::permissions(Bin("kordavent")));
        tmp.write(QStringLiteral("prog/Kordavent.cfg"),
                  QStringLiteral("[Info]\nDatenbanken=Demo\n[Demo]\nName=Demo\nDataBaseName=%1\n").arg(db).toUtf8());
    }
    void start(QProcess& p, const QStringList& args)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), tmp.file(QStringLiteral("home")));
        env.insert(QStringLiteral("KORDAVENT_INSTALL_DIR"), tmp.file(QStringLiteral("install")));
        p.setProcessEnvironment(env);
        p.start(program, args);
    }
    // The day's log of the program (its per-user folder lies below XDG_DATA_HOME).
    QString log() const
    {
        QString text;
        QDirIterator it(tmp.file(QStringLiteral("home")), {QStringLiteral("*.log")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            if (f.open(QIODevice::ReadOnly))
                text += QString::fromUtf8(f.readAll());
        }
        return text;
    }
};

} // namespace

TEST(StartProcess, ThreeWrongPasswordsEndTheProgramWithAFailure)
{
    ProgramFolder folder;
    ASSERT_NO_FATAL_FAILURE(folder.create());
    QProcess p;
    folder.start(p, {QStringLiteral("--anmeldung-von-stdin")});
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

// Asked to end by the system (SIGTERM) after a login, the program closes its windows as the
// user would — the usage rows of the session are written — and exits normally.
TEST(StartProcess, TerminationSignalEndsTheProgramOrderly)
{
    ProgramFolder folder;
    ASSERT_NO_FATAL_FAILURE(folder.create());
    QProcess p;
    folder.start(p, {QStringLiteral("--anmeldung-von-stdin"), QStringLiteral("kordavent://VS: Versandart")});
    ASSERT_TRUE(p.waitForStarted());
    p.write("DEMO\tDemo2026!\n");
    p.closeWriteChannel();
    // The module window of the link opens only after the login.
    const QDeadlineTimer deadline(90000);
    while (!folder.log().contains(QStringLiteral("Create module id")) && !deadline.hasExpired()
           && p.state() == QProcess::Running)
        p.waitForFinished(200);
    ASSERT_TRUE(folder.log().contains(QStringLiteral("Create module id"))) << folder.log().toStdString();
    ASSERT_EQ(p.state(), QProcess::Running);

    p.terminate(); // SIGTERM
    ASSERT_TRUE(p.waitForFinished(60000)) << "the program ignored the termination signal";
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    const QString err = QString::fromLocal8Bit(p.readAllStandardError());
    EXPECT_EQ(p.exitCode(), 0) << err.toStdString();
    EXPECT_TRUE(folder.log().contains(QStringLiteral("program ends"))) << folder.log().toStdString();

    auto db = kvtest::TestDatabase::connect(folder.db);
    kv::fb::Transaction tx(*db);
    kv::fb::Cursor c(tx, QStringLiteral("select cov_typ, cov_nr from t_kv_coverage order by nr"));
    QStringList rows;
    while (c.next())
        rows << QStringLiteral("%1/%2").arg(c.asInt64(0)).arg(c.asInt64(1));
    EXPECT_TRUE(rows.contains(QStringLiteral("0/815"))) << rows.join(u' ').toStdString() << err.toStdString(); // the module of the link
}

// Two copies of the program on one embedded demo database: the second starts while the first
// works on the database, and both log in and open the module of their link (the embedded
// engine opens the file shared).
TEST(StartProcess, TwoCopiesWorkOnOneEmbeddedDemoDatabase)
{
    ProgramFolder folder;
    ASSERT_NO_FATAL_FAILURE(folder.create());
    QProcess first, second;
    int opened = 0;
    for (QProcess* p : {&first, &second}) {
        folder.start(*p, {QStringLiteral("--anmeldung-von-stdin"), QStringLiteral("kordavent://VS: Versandart")});
        ASSERT_TRUE(p->waitForStarted());
        p->write("DEMO\tDemo2026!\n");
        p->closeWriteChannel();
        ++opened;
        // Both copies write into the one log of the user.
        const QDeadlineTimer deadline(90000);
        while (folder.log().count(QStringLiteral("Create module id")) < opened && !deadline.hasExpired()
               && p->state() == QProcess::Running)
            p->waitForFinished(200);
        ASSERT_EQ(folder.log().count(QStringLiteral("Create module id")), opened)
            << folder.log().toStdString() << p->readAllStandardError().toStdString();
    }
    EXPECT_FALSE(folder.log().contains(QStringLiteral("bereits von einem anderen Programm"))) << folder.log().toStdString();
    ASSERT_EQ(first.state(), QProcess::Running) << first.readAllStandardError().toStdString();
    ASSERT_EQ(second.state(), QProcess::Running) << second.readAllStandardError().toStdString();
    for (QProcess* p : {&first, &second}) {
        p->terminate();
        ASSERT_TRUE(p->waitForFinished(60000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
    }
}
