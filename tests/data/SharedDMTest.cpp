#include "core/Config.h"
#include "support/ScriptedPrompts.h"
#include "data/ColumnDictionary.h"
#include "data/IIB.h"
#include "data/SharedDM.h"
#include "platform/dataset/Connection.h"
#include "platform/dataset/DataSource.h"
#include "platform/dataset/Field.h"
#include "platform/dataset/TOBK_Query.h"
#include "platform/firebird/Connection.h"
#include "platform/firebird/Statement.h"
#include "platform/firebird/Transaction.h"
#include "support/TempDir.h"
#include "support/Wait.h"
#include "support/Builders.h"
#include "support/DamagedDatabase.h"
#include "support/TestDatabase.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QUdpSocket>
#include <gtest/gtest.h>

#ifdef Q_OS_UNIX
#include <pwd.h>
#include <unistd.h>
#endif

using namespace kv;

namespace {

WorkstationSettings quietUdp()
{
    WorkstationSettings s;
    QUdpSocket probe;
    probe.bind(QHostAddress::LocalHost, 0);
    s.listenPort = probe.localPort();
    s.broadcastAddress = QHostAddress::LocalHost;
    return s;
}

class SharedModule : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = kvtest::TestDatabase::fresh();
        dm = std::make_unique<TShared_DM>(quietUdp());
        dm->Connect(kvtest::TestDatabase::params(path));
    }
    void TearDown() override { dm.reset(); }

    QString path;
    std::unique_ptr<TShared_DM> dm;
};

} // namespace

TEST_F(SharedModule, EveryDatasetGetsTheColumnDictionary)
{
    TOBK_Query q(dm->IB_Connection1());
    q.setSql(QStringLiteral("select nr, name, ausland, letzte_aenderung_am, ort from t_kunden"));
    q.open();
    EXPECT_EQ(q.fieldByName(QStringLiteral("name")).displayLabel, QStringLiteral("Name/Bezeichn."));
    EXPECT_EQ(q.fieldByName(QStringLiteral("name")).searchColumn, QStringLiteral("NAME_GROSS"));
    EXPECT_EQ(q.fieldByName(QStringLiteral("ort")).searchColumn, QStringLiteral("ORT_GROSS"));
    EXPECT_TRUE(q.fieldByName(QStringLiteral("ausland")).checkBox);  // through the d_Boolean domain
    EXPECT_FALSE(q.fieldByName(QStringLiteral("letzte_aenderung_am")).visible);
    EXPECT_EQ(q.fieldByName(QStringLiteral("nr")).displayWidth, 100);
}

// The dictionary's settings reach every column as a lookup of its own gives them, on the
// first open and on later ones (which take them from the connection's store).
TEST_F(SharedModule, DictionarySettingsAreTheSameOnEveryOpen)
{
    const char* tables[] = {"t_kunden", "t_auftrag", "t_auftrags_pos", "t_artikel"};
    for (int round = 0; round < 2; ++round) {
        for (const char* table : tables) {
            TOBK_Query q(dm->IB_Connection1());
            q.setSql(QStringLiteral("select * from ") + QLatin1String(table));
            q.open();
            ASSERT_GT(q.fieldCount(), 5);
            for (int i = 0; i < q.fieldCount(); ++i) {
                const Field& f = q.field(i);
                SCOPED_TRACE(QStringLiteral("%1 round %2").arg(f.fullName()).arg(round).toStdString());
                const ColumnSettings s = ColumnDictionary::instance().lookup(f.relation(), f.originName(), f.domain());
                EXPECT_EQ(f.displayLabel, s.label.isEmpty() ? f.fieldName() : s.label);
                if (!s.displayFormat.isEmpty()) EXPECT_EQ(f.displayFormat, s.displayFormat);
                if (s.displayWidth > 0) EXPECT_EQ(f.displayWidth, s.displayWidth);
                EXPECT_EQ(f.visible, !s.hidden);
                EXPECT_EQ(f.checkBox, s.checkBox);
                EXPECT_EQ(f.searchColumn, s.searchColumn);
                EXPECT_EQ(f.defaultValue, s.defaultValue);
            }
        }
    }
}

// The plant column is named after plant 1 of the plant list, read at every connect.
TEST_F(SharedModule, PlantColumnIsLabelledAfterTheMainPlant)
{
    auto label = [this] {
        TOBK_Query q(dm->IB_Connection1());
        q.setSql(QStringLiteral("select nr, werk from t_auftrag"));
        q.open();
        return q.fieldByName(QStringLiteral("werk")).displayLabel;
    };
    const QString without = label(); // no plant list yet
    EXPECT_FALSE(without.contains(QStringLiteral("Ingolstadt")));
    {
        kv::fb::Transaction tx(dm->database());
        kv::fb::Statement st(tx, QStringLiteral("insert into t_auswahl (nr, id, wert, name) values (20, 3, 1, 'Werk Ingolstadt')"));
        st.execute();
        kv::fb::Statement st2(tx, QStringLiteral("insert into t_auswahl (nr, id, wert, name) values (21, 3, 2, 'Werk Bielefeld')"));
        st2.execute();
        tx.commit();
    }
    dm->Connect(kvtest::TestDatabase::params(path));
    EXPECT_EQ(label(), QStringLiteral("Werk Ingolstadt"));
}

TEST_F(SharedModule, DuplicateKeyShowsTheGermanMessageAndKeepsTheInsertOpen)
{
    kvtest::ScriptedPrompts alerts;
    ASSERT_TRUE(IB()->RunScript(QStringLiteral("insert into t_kunden (nr, name) values (700, 'da');"), true));
    TOBK_Query q(dm->IB_Connection1());
    q.setSql(QStringLiteral("select nr, name from t_kunden"));
    q.setTableName(QStringLiteral("t_kunden"));
    q.open();
    q.insert();
    q.setValue(QStringLiteral("nr"), 700);
    q.setValue(QStringLiteral("name"), QStringLiteral("doppelt"));
    EXPECT_THROW(q.post(), DatasetAbort);
    EXPECT_EQ(q.state(), DatasetState::Insert);
    ASSERT_EQ(alerts.shown().size(), 1);
    EXPECT_EQ(alerts.shown()[0].kind, PromptKind::Error);
    EXPECT_TRUE(alerts.shown()[0].text.startsWith(QStringLiteral("Einen Eintrag mit diesen Parametern gibt es bereits")));
}

TEST_F(SharedModule, LockConflictWarnsAndLeavesTheEditOpen)
{
    kvtest::ScriptedPrompts alerts;
    ASSERT_TRUE(IB()->RunScript(QStringLiteral("insert into t_kunden (nr, name) values (701, 'Lock');"), true));
    auto other = kvtest::TestDatabase::connect(path);
    fb::TransactionOptions noWait;
    noWait.wait = false;
    fb::Transaction holder(*other, noWait);
    fb::Statement(holder, QStringLiteral("update t_kunden set name = 'anderer' where nr = 701")).execute();

    TOBK_Query q(dm->IB_Connection1());
    q.setSql(QStringLiteral("select nr, name from t_kunden where nr = 701"));
    q.setTableName(QStringLiteral("t_kunden"));
    q.open();
    q.edit();
    q.setValue(QStringLiteral("name"), QStringLiteral("ich"));
    EXPECT_THROW(q.post(), DatasetAbort);
    EXPECT_EQ(q.state(), DatasetState::Edit);
    EXPECT_EQ(alerts.texts(PromptKind::Warning), QStringList{QStringLiteral("Datensatz kann zurzeit nicht bearbeitet werden.")});
    holder.rollback();
    q.post();  // the other workstation let go: the same edit goes through
    EXPECT_EQ(q.state(), DatasetState::Browse);
}

TEST_F(SharedModule, SqlTextListsTheParameters)
{
    TOBK_Query q(dm->IB_Connection1());
    q.setSql(QStringLiteral("select nr, name from t_kunden where nr = :kdnr"));
    q.setParam(QStringLiteral("kdnr"), 42);
    EXPECT_EQ(TShared_DM::SqlText(q, false), QStringLiteral("select nr, name from t_kunden where nr = :kdnr\n\nParameter:\nKDNR = 42"));

    // OK runs the edited text, read-only.
    q.open();
    kvtest::ScriptedPrompts alerts;
    alerts.Cancel();
    dm->ShowSQL(q, true); // cancelled: the query stays as it was
    EXPECT_EQ(q.fieldCount(), 2);
    alerts.Text(QStringLiteral("select nr from t_kunden where nr < 0\n\nParameter:\nKDNR = 42"));
    dm->ShowSQL(q, true);
    EXPECT_EQ(alerts.captions(PromptKind::Text), (QStringList{"SQL-Text", "SQL-Text"}));
    EXPECT_TRUE(q.isActive());
    EXPECT_TRUE(q.isReadOnly());
    EXPECT_EQ(q.fieldCount(), 1);
}

TEST_F(SharedModule, EditColumnTextWritesBackOnlyWhileEditing)
{
    ASSERT_TRUE(IB()->RunScript(QStringLiteral("insert into t_kunden (nr, name) values (702, 'Text');"), true));
    TOBK_Query q(dm->IB_Connection1());
    q.setSql(QStringLiteral("select nr, name from t_kunden where nr = 702"));
    q.setTableName(QStringLiteral("t_kunden"));
    q.open();
    TOBK_DataSource src(&q);
    kvtest::ScriptedPrompts alerts;
    // Browsing: the text is only shown (no answer needed), nothing is written.
    EXPECT_FALSE(dm->EditColumnText(QStringLiteral("name"), &src));
    EXPECT_EQ(q.value(QStringLiteral("name")).toString(), QStringLiteral("Text"));
    q.edit();
    alerts.Cancel();
    EXPECT_FALSE(dm->EditColumnText(QStringLiteral("name"), &src));
    EXPECT_EQ(q.value(QStringLiteral("name")).toString(), QStringLiteral("Text"));
    alerts.Text(QStringLiteral("geändert"));
    EXPECT_TRUE(dm->EditColumnText(QStringLiteral("name"), &src));
    EXPECT_EQ(q.value(QStringLiteral("name")).toString(), QStringLiteral("geändert"));
    EXPECT_EQ(alerts.offered(PromptKind::Text), (QStringList{"Text", "Text", "Text"}));
    q.cancel();
}

TEST_F(SharedModule, WorkstationCommandsReachTheConnectionAndTheStatus)
{
    QList<QPair<int, QString>> statuses;
    dm->onStatus = [&](int kind, const QString& text) { statuses << qMakePair(kind, text); };
    dm->messenger().handleDatagram("TL", QHostAddress::LocalHost);
    EXPECT_EQ(statuses.value(0), qMakePair(1, QString()));
    dm->messenger().handleDatagram("LO", QHostAddress::LocalHost);
    EXPECT_FALSE(dm->Connected());
    dm->messenger().handleDatagram("LI", QHostAddress::LocalHost);
    EXPECT_TRUE(dm->Connected());
}

#ifdef Q_OS_UNIX
// The workstation user is the account the process runs as; USER and USERNAME do not change it.
TEST(WorkstationUser, IsTheProcessAccountNotTheEnvironment)
{
    const passwd* pw = ::getpwuid(::geteuid());
    if (!pw || !pw->pw_name)
        GTEST_SKIP() << "the process account has no name";
    const QString account = QString::fromLocal8Bit(pw->pw_name);
    const bool hadUser = qEnvironmentVariableIsSet("USER"), hadUsername = qEnvironmentVariableIsSet("USERNAME");
    const QByteArray oldUser = qgetenv("USER"), oldUsername = qgetenv("USERNAME");
    qputenv("USER", "kvfalsch1");
    qputenv("USERNAME", "kvfalsch2");
    const QString seen = WorkstationUserName();
    SetWorkstationUserName(QStringLiteral("kvtest"));
    const QString replaced = WorkstationUserName();
    SetWorkstationUserName({});
    const QString restored = WorkstationUserName();
    hadUser ? qputenv("USER", oldUser) : qunsetenv("USER");
    hadUsername ? qputenv("USERNAME", oldUsername) : qunsetenv("USERNAME");
    EXPECT_EQ(seen, account);
    EXPECT_EQ(replaced, QStringLiteral("kvtest"));
    EXPECT_EQ(restored, account);
}
#endif

TEST(SharedModuleSso, LooksUpTheWorkstationUserOnTheFirstDatabase)
{
    kvtest::TempDir tmp;
    const QString path = kvtest::TestDatabase::fresh();
    {
        auto c = kvtest::TestDatabase::connect(path);
        fb::Transaction tr(*c);
        fb::Statement ins(tr, QStringLiteral("insert into t_lms_account (nr, acc_name, acc_typ, acc_active, notiz) "
                                             "values (5, 'SSOUSER', 0, 1, :n)"));
        ins.setParam(QStringLiteral("n"), QStringLiteral("Host=*\nName=%1").arg(WorkstationUserName()));
        ins.execute();
        tr.commit();
    }
    tmp.write(QStringLiteral("prog/Kordavent.cfg"),
              QStringLiteral("[Info]\nDatenbanken=Haupt,Test\n[Haupt]\nName=Haupt\nDataBaseName=%1\n").arg(path).toUtf8());
    AppPaths::setProgramFile(tmp.file(QStringLiteral("prog/kordavent")));
    TShared_DM dm(quietUdp());
    const TAccSSO acc = dm.SSOAccount(QStringLiteral("adminpw"));
    AppPaths::setProgramFile({});
    if (WorkstationUserName().isEmpty())
        GTEST_SKIP() << "no user name in this environment";
    EXPECT_TRUE(acc.active);
    EXPECT_EQ(acc.userName, QStringLiteral("SSOUSER"));
    EXPECT_EQ(acc.database, QStringLiteral("Haupt"));
    EXPECT_TRUE(dm.Connected());
}

namespace {

QString storedName(const QString& path, int nr)
{
    fb::Connection c;
    c.attach(kvtest::TestDatabase::params(path));
    fb::Transaction tx(c);
    fb::Cursor cur(tx, QStringLiteral("select name from t_kunden where nr = ?"), {nr});
    return cur.next() ? cur.asString(QStringLiteral("NAME")).trimmed() : QString();
}

} // namespace

// "LO" while a window holds an unsaved edit: the user is told, the connection waits until the
// edit is saved or cancelled; a later "LI" calls the disconnect off.
TEST(SharedModuleLogout, LogoutWaitsForUnsavedEdits)
{
    struct Case {
        const char* name;
        std::function<void(TShared_DM&, TOBK_Query&)> then;
        bool disconnected;
        const char* stored;
    };
    const Case cases[] = {
        {"edit saved", [](TShared_DM&, TOBK_Query& q) { q.post(); }, true, "Geändert GmbH"},
        {"edit cancelled", [](TShared_DM&, TOBK_Query& q) { q.cancel(); }, true, "Autoteile Süd GmbH"},
        {"login message calls it off",
         [](TShared_DM& dm, TOBK_Query& q) {
             dm.messenger().handleDatagram("LI", QHostAddress::LocalHost);
             q.post();
         },
         false, "Geändert GmbH"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kvtest::ScriptedPrompts prompts;
        const QString path = kvtest::TestDatabase::fresh();
        TShared_DM dm(quietUdp());
        dm.setDisconnectPollInterval(20);
        dm.Connect(kvtest::TestDatabase::params(path));
        const int nr = kvtest::build::customer(dm.database()).nr;

        // As a window has it: its own transaction, a row in edit.
        fb::TransactionOptions o;
        o.autoCommit = true;
        o.wait = false;
        TOBK_Transaction windowTransaction(dm.IB_Connection1(), o);
        TOBK_Query q(dm.IB_Connection1(), &windowTransaction);
        q.setTableName(QStringLiteral("t_kunden"));
        q.setSql(QStringLiteral("select nr, name from t_kunden where nr = %1").arg(nr));
        q.open();
        q.edit();
        q.fieldByName(QStringLiteral("name")).setValue(QStringLiteral("Geändert GmbH"));

        dm.messenger().handleDatagram("LO", QHostAddress::LocalHost);
        ASSERT_TRUE(kvtest::waitUntil([&] { return !prompts.texts().isEmpty(); }));
        EXPECT_EQ(prompts.texts(PromptKind::Warning), QStringList{PromptLineBreaks(TShared_DM::DisconnectWaitNotice())});
        // Still connected while the edit is open, also after several looks and a second "LO".
        dm.messenger().handleDatagram("LO", QHostAddress::LocalHost);
        kvtest::waitUntil([] { return false; }, 200);
        EXPECT_TRUE(dm.Connected());
        EXPECT_EQ(prompts.texts().size(), 1);

        c.then(dm, q);
        if (c.disconnected) {
            EXPECT_TRUE(kvtest::waitUntil([&] { return !dm.Connected(); }));
        } else {
            kvtest::waitUntil([] { return false; }, 200);
            EXPECT_TRUE(dm.Connected());
        }
        EXPECT_EQ(storedName(path, nr), QString::fromUtf8(c.stored));
    }
}

TEST(SharedModuleLogout, LogoutWithoutEditsDisconnectsAtOnce)
{
    kvtest::ScriptedPrompts prompts;
    TShared_DM dm(quietUdp());
    dm.Connect(kvtest::TestDatabase::params(kvtest::TestDatabase::fresh()));
    TOBK_Query q(dm.IB_Connection1());
    q.setSql(QStringLiteral("select nr, name from t_kunden"));
    q.open();
    dm.messenger().handleDatagram("LO", QHostAddress::LocalHost);
    EXPECT_FALSE(dm.Connected());
    kvtest::waitUntil([] { return false; }, 50);
    EXPECT_TRUE(prompts.texts().isEmpty());
}

// A damaged file: the engine's raw error ("wrong page type" …) becomes the damaged-database
// message naming gbak, after the file was validated; the program ends rather than work on.
TEST(SharedModuleDamage, DamagedDatabaseIsReportedWithTheCure)
{
    const QString healthy = kvtest::TestDatabase::fresh();
    int pointerPage = 0;
    {
        auto db = kvtest::TestDatabase::connect(healthy);
        for (int i = 0; i < 3; ++i)
            kvtest::build::customer(*db);
        pointerPage = kvtest::customersPointerPage(*db);
    }
    ASSERT_GT(pointerPage, 1);
    const QString path = kvtest::TestDatabase::copyOf(healthy);
    ASSERT_TRUE(kvtest::overwritePage(path, pointerPage));

    kvtest::ScriptedPrompts alerts;
    TShared_DM dm(quietUdp());
    QStringList fatal;
    dm.onFatalError = [&](const QString& message) { fatal << message; };
    dm.Connect(kvtest::TestDatabase::params(path));  // the customers' pages are not read yet
    TOBK_Query q(dm.IB_Connection1());
    q.setSql(QStringLiteral("select nr, name from t_kunden"));
    EXPECT_THROW(
        {
            q.open();
            while (!q.eof())
                q.next();
        },
        DatasetAbort);
    const QStringList errors = alerts.texts(PromptKind::Error);
    ASSERT_EQ(errors.size(), 1) << alerts.texts().join(u'\n').toStdString();
    EXPECT_TRUE(errors[0].contains(QStringLiteral("ist beschädigt"))) << errors[0].toStdString();
    EXPECT_TRUE(errors[0].contains(QStringLiteral("gbak -b"))) << errors[0].toStdString();
    EXPECT_TRUE(errors[0].contains(path)) << errors[0].toStdString();
    EXPECT_TRUE(errors[0].contains(QStringLiteral("pointer"))) << errors[0].toStdString();  // what was found
    ASSERT_EQ(fatal.size(), 1);
    EXPECT_TRUE(fatal[0].contains(QStringLiteral("ist beschädigt")));

    // Connected again, the same error brings the same message (the file is validated once).
    dm.Connect(kvtest::TestDatabase::params(path));
    TOBK_Query again(dm.IB_Connection1());
    again.setSql(QStringLiteral("select nr, name from t_kunden"));
    EXPECT_THROW(again.open(), DatasetAbort);
    EXPECT_EQ(alerts.texts(PromptKind::Error), (QStringList{errors[0], errors[0]}));
    EXPECT_EQ(fatal.size(), 2);
}

// The page list of the engine's own catalogue is read while attaching: connecting is refused with the message.
TEST(SharedModuleDamage, ConnectingToADamagedDatabaseIsRefusedWithTheCure)
{
    const QString healthy = kvtest::TestDatabase::fresh();
    int catalogPage = 0;
    {
        auto db = kvtest::TestDatabase::connect(healthy);
        catalogPage = int(kvtest::count(*db, QStringLiteral(
            "select first 1 rdb$page_number from rdb$pages where rdb$relation_id = 0 and rdb$page_type = 4")));
    }
    ASSERT_GT(catalogPage, 1);
    const QString path = kvtest::TestDatabase::copyOf(healthy);
    ASSERT_TRUE(kvtest::overwritePage(path, catalogPage));

    kvtest::ScriptedPrompts alerts;
    TShared_DM dm(quietUdp());
    try {
        dm.Connect(kvtest::TestDatabase::params(path));
        ADD_FAILURE() << "connected to a damaged database";
    } catch (const fb::FbError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("ist beschädigt"))) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("gbak -b"))) << e.message().toStdString();
    }
    EXPECT_FALSE(dm.Connected());
}
