// The program itself on a demo database, on a private X display: the tests type into its real
// login window as a user does (three wrong passwords end it with a failure code).
#include "platform/firebird/Connection.h"
#include "platform/firebird/Embedded.h"
#include "platform/firebird/FbError.h"
#include "platform/firebird/Statement.h"
#include "platform/firebird/Transaction.h"
#include "support/TempDir.h"
#include "support/TestDatabase.h"
#include "support/VirtualDisplay.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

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
    kvtest::VirtualDisplay display;
    kvtest::TempDir tmp;
    QString db = tmp.file(QStringLiteral("demo.fdb"));
    QString program = tmp.file(QStringLiteral("prog/kordavent"));

    void create()
    {
        ASSERT_TRUE(display.error().isEmpty()) << display.error().toStdString();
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
        QProcessEnvironment env = display.environment(QProcessEnvironment::systemEnvironment());
        env.insert(QStringLiteral("XDG_DATA_HOME"), tmp.file(QStringLiteral("home")));
        // Its own runtime folder: the copies of one test make their per-user engine folder anew.
        const QString runtime = tmp.file(QStringLiteral("runtime"));
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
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

// The login window of the program started as `p` (titled "KordaMenü").
qulonglong LoginWindow(const ProgramFolder& folder, const QProcess& p)
{
    return folder.display.waitForWindow(p.processId(), QStringLiteral("KordaMenü"), 90000);
}

// Types one login as a user does: the name field is one step back from the password field, which
// has the focus (the name is filled in), then the password and Enter.
void TypeLogin(const ProgramFolder& folder, const QProcess& p, const QString& user, const QString& password)
{
    const kvtest::VirtualDisplay& x = folder.display;
    const QString login = QStringLiteral("KordaMenü");
    const qint64 pid = p.processId();
    ASSERT_TRUE(x.keys(pid, login, {QStringLiteral("shift+Tab"), QStringLiteral("ctrl+a")})) << x.lastError().toStdString();
    ASSERT_TRUE(x.type(pid, login, user)) << x.lastError().toStdString();
    ASSERT_TRUE(x.keys(pid, login, {QStringLiteral("Tab"), QStringLiteral("ctrl+a")})) << x.lastError().toStdString();
    ASSERT_TRUE(x.type(pid, login, password)) << x.lastError().toStdString();
    ASSERT_TRUE(x.keys(pid, login, {QStringLiteral("Return")})) << x.lastError().toStdString();
}

// Waits for the program's error box, confirms it with Enter and waits until it is gone.
void ConfirmErrorBox(const ProgramFolder& folder, const QProcess& p)
{
    const kvtest::VirtualDisplay& x = folder.display;
    const QString title = QStringLiteral("Fehler");
    const qulonglong box = x.waitForWindow(p.processId(), title);
    ASSERT_NE(box, 0u) << "no error box; log: " << folder.log().toStdString();
    ASSERT_TRUE(x.keys(p.processId(), title, {QStringLiteral("Return")})) << x.lastError().toStdString();
    ASSERT_TRUE(x.waitUntilHidden(box, p.processId(), title));
}

// Logs in with the demo account and waits until the module of the start link is open.
void LogInAndWaitForTheLinkModule(const ProgramFolder& folder, QProcess& p, int openedBefore)
{
    ASSERT_NE(LoginWindow(folder, p), 0u) << "no login window; " << p.readAllStandardError().toStdString() << folder.log().toStdString();
    ASSERT_NO_FATAL_FAILURE(TypeLogin(folder, p, QStringLiteral("DEMO"), QStringLiteral("Demo2026!")));
    const QDeadlineTimer deadline(90000);
    while (folder.log().count(QStringLiteral("Create module id")) <= openedBefore && !deadline.hasExpired()
           && p.state() == QProcess::Running)
        p.waitForFinished(100);
    ASSERT_EQ(folder.log().count(QStringLiteral("Create module id")), openedBefore + 1)
        << folder.log().toStdString() << p.readAllStandardError().toStdString();
}

// A running copy asked to end by the system (SIGTERM) ends with 0.
void EndOrderly(QProcess& p)
{
    ASSERT_EQ(p.state(), QProcess::Running) << p.readAllStandardError().toStdString();
    p.terminate();
    ASSERT_TRUE(p.waitForFinished(60000)) << "the program ignored the termination signal";
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
}

} // namespace

TEST(StartProcess, ThreeWrongPasswordsEndTheProgramWithAFailure)
{
    ProgramFolder folder;
    ASSERT_NO_FATAL_FAILURE(folder.create());
    QProcess p;
    folder.start(p, {});
    ASSERT_TRUE(p.waitForStarted());
    const struct {
        const char* user;
        const char* password;
    } attempts[] = {{"DEMO", "falsch1"}, {"DEMO", "falsch2"}, {"NIEMAND", "x"}};
    for (const auto& a : attempts) {
        SCOPED_TRACE(a.password);
        ASSERT_EQ(p.state(), QProcess::Running);
        ASSERT_NE(LoginWindow(folder, p), 0u) << "no login window; " << p.readAllStandardError().toStdString() << folder.log().toStdString();
        ASSERT_NO_FATAL_FAILURE(TypeLogin(folder, p, QString::fromUtf8(a.user), QString::fromUtf8(a.password)));
        ASSERT_NO_FATAL_FAILURE(ConfirmErrorBox(folder, p)); // the reason of the failed login
    }
    ASSERT_NO_FATAL_FAILURE(ConfirmErrorBox(folder, p)); // "Die Anwendung wird beendet!"
    ASSERT_TRUE(p.waitForFinished(60000)) << "the program did not end";
    const QString err = QString::fromLocal8Bit(p.readAllStandardError());
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << err.toStdString();
    EXPECT_NE(p.exitCode(), 0) << err.toStdString();
    // The log summarises the repeated line of the second wrong password.
    const QString log = folder.log();
    EXPECT_TRUE(log.contains(QRegularExpression(QStringLiteral("TMainForm: Passwort ungültig! - 4\n"
                                                               "[^\n]*TMainForm: … 1 mal wiederholt\n"
                                                               "[^\n]*TMainForm: Benutzer nicht definiert! - 4\n"))))
        << log.toStdString();
    EXPECT_EQ(log.count(QStringLiteral("Passwort ungültig!")), 1) << log.toStdString();
    EXPECT_EQ(log.count(QStringLiteral("Benutzer nicht definiert!")), 1) << log.toStdString();
}

// Asked to end by the system (SIGTERM) after a login, the program closes its windows as the
// user would — the usage rows of the session are written — and exits normally.
TEST(StartProcess, TerminationSignalEndsTheProgramOrderly)
{
    ProgramFolder folder;
    ASSERT_NO_FATAL_FAILURE(folder.create());
    QProcess p;
    folder.start(p, {QStringLiteral("kordavent://VS: Versandart")});
    ASSERT_TRUE(p.waitForStarted());
    // The module window of the link opens only after the login.
    ASSERT_NO_FATAL_FAILURE(LogInAndWaitForTheLinkModule(folder, p, 0));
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
        folder.start(*p, {QStringLiteral("kordavent://VS: Versandart")});
        ASSERT_TRUE(p->waitForStarted());
        // Both copies write into the one log of the user.
        ASSERT_NO_FATAL_FAILURE(LogInAndWaitForTheLinkModule(folder, *p, opened));
        ++opened;
    }
    EXPECT_FALSE(folder.log().contains(QStringLiteral("bereits von einem anderen Programm"))) << folder.log().toStdString();
    for (QProcess* p : {&first, &second})
        ASSERT_NO_FATAL_FAILURE(EndOrderly(*p));
}

// Two copies started at the same instant on one embedded demo database (their per-user engine
// folder is made by both at once): both come up, log in and open the module of their link.
TEST(StartProcess, TwoCopiesStartedAtTheSameInstantBothWork)
{
    ProgramFolder folder;
    ASSERT_NO_FATAL_FAILURE(folder.create());
    QProcess first, second;
    for (QProcess* p : {&first, &second})
        folder.start(*p, {QStringLiteral("kordavent://VS: Versandart")});
    for (QProcess* p : {&first, &second})
        ASSERT_TRUE(p->waitForStarted());
    ASSERT_NO_FATAL_FAILURE(LogInAndWaitForTheLinkModule(folder, first, 0));
    ASSERT_NO_FATAL_FAILURE(LogInAndWaitForTheLinkModule(folder, second, 1));
    const QString log = folder.log();
    EXPECT_EQ(log.count(QStringLiteral("TAppInstance: Title: Kordavent 1/2")), 1) << log.toStdString();
    EXPECT_EQ(log.count(QStringLiteral("TAppInstance: Title: Kordavent 2/2")), 1) << log.toStdString();
    for (QProcess* p : {&first, &second})
        ASSERT_NO_FATAL_FAILURE(EndOrderly(*p));
}

// Another program holds the database file alone (isql on the installed engine, whose own mode
// keeps the file to itself): the second copy cannot log in, says why and hands its link to the
// first copy, which takes it.
TEST(StartProcess, SecondCopyHandsItsLinkOnWhenTheDatabaseIsHeldByAnotherProgram)
{
    ProgramFolder folder;
    ASSERT_NO_FATAL_FAILURE(folder.create());
    const QString engine = kv::fb::installedEngineRoot();
    ASSERT_FALSE(engine.isEmpty());
    QProcess holder;
    QProcessEnvironment holderEnv = QProcessEnvironment::systemEnvironment();
    holderEnv.insert(QStringLiteral("FIREBIRD"), engine);
    holder.setProcessEnvironment(holderEnv);
    holder.setProcessChannelMode(QProcess::MergedChannels);
    holder.start(QStringLiteral("isql-fb"), {QStringLiteral("-user"), QStringLiteral("SYSDBA"), folder.db});
    ASSERT_TRUE(holder.waitForStarted());
    holder.write("select 'offen' from rdb$database;\n");
    // Held once isql answers; this process, too, is then refused the file for that reason.
    auto heldAlone = [&] {
        try {
            kv::fb::Connection probe(kvtest::TestDatabase::params(folder.db));
            return false;
        } catch (const kv::fb::FbError& e) {
            return e.hasCode(kv::fb::isc::already_opened);
        }
    };
    QByteArray said;
    const QDeadlineTimer opened(30000);
    while (!said.contains("offen") && !opened.hasExpired() && holder.state() == QProcess::Running) {
        holder.waitForReadyRead(100);
        said += holder.readAll();
    }
    ASSERT_TRUE(said.contains("offen")) << said.toStdString();
    ASSERT_TRUE(heldAlone());

    QProcess first, second;
    folder.start(first, {});
    ASSERT_TRUE(first.waitForStarted());
    ASSERT_NE(LoginWindow(folder, first), 0u) << first.readAllStandardError().toStdString() << folder.log().toStdString();
    const QString link = QStringLiteral("kordavent://VS: Versandart");
    folder.start(second, {link});
    ASSERT_TRUE(second.waitForStarted());
    ASSERT_NE(LoginWindow(folder, second), 0u) << second.readAllStandardError().toStdString() << folder.log().toStdString();
    ASSERT_NO_FATAL_FAILURE(TypeLogin(folder, second, QStringLiteral("DEMO"), QStringLiteral("Demo2026!")));
    ASSERT_NO_FATAL_FAILURE(ConfirmErrorBox(folder, second)); // why, and that the link went on
    const QDeadlineTimer deadline(30000);
    while (!folder.log().contains(QStringLiteral("Command line received: ") + link) && !deadline.hasExpired())
        first.waitForFinished(100);
    const QString log = folder.log();
    EXPECT_TRUE(log.contains(QStringLiteral("bereits von einem anderen Programm geöffnet"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("TMainForm: Links handed to the first copy: ") + link)) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("TAppInstance: Command line received: ") + link)) << log.toStdString();
    // Logged by the second copy at its start and by the first when it took it.
    EXPECT_EQ(log.count(QStringLiteral("TMainForm: CommandLine ") + link), 2) << log.toStdString();
    EXPECT_EQ(first.state(), QProcess::Running);
    holder.closeWriteChannel();
    holder.waitForFinished(10000);
}
