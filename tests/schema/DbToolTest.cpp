// Upgrades, the demo company, benchmark data and the kordavent-db commands with bad inputs.
#include "support/DamagedDatabase.h"
#include "support/Statements.h"

#include "app/dbtool/BenchData.h"
#include "app/dbtool/DemoData.h"
#include "app/dbtool/SchemaUpgrade.h"
#include "base/Error.h"
#include "data/rights/PasswordStore.h"
#include "platform/firebird/Script.h"
#include "platform/firebird/Statement.h"
#include "platform/firebird/Transaction.h"
#include "support/TempDir.h"
#include "support/TestDatabase.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

using kvtest::count;
using kvtest::exec;
using kvtest::scalarText;
using kvtest::TempDir;
using kvtest::TestDatabase;

namespace {

// The source tree's schema folder. Every tool run uses it unless a test passes its own copy.
const QString kSourceSchema = QStringLiteral(KV_SOURCE_DIR "/schema");

// A copy of the schema folder (numbered scripts only) with the given upgrade steps.
QString schemaWithSteps(const TempDir& dir, const QList<QPair<QString, QByteArray>>& steps)
{
    const QString root = dir.path() + QStringLiteral("schema");
    QDir().mkpath(root + QStringLiteral("/upgrade"));
    // Only the top-level *.sql files are copied. The copy's upgrade folder therefore holds just
    // the steps passed in, so its created version stays that of the source and its known version
    // follows the test steps.
    for (const QString& f : QDir(kSourceSchema).entryList({QStringLiteral("*.sql")}, QDir::Files))
        QFile::copy(kSourceSchema + u'/' + f, root + u'/' + f);
    // Step files are written in the order given. AppliesMissingStepsInOrderAndKeepsRows passes
    // them reversed to show that the order comes from the version numbers in the names.
    for (const auto& [name, text] : steps) {
        QFile f(root + QStringLiteral("/upgrade/") + name);
        f.open(QIODevice::WriteOnly);
        f.write(text);
    }
    return root;
}

// Step that adds the column with default 'B' and an index on it; the tests use it as step base +
// 1.
const QByteArray kAddColumn = "-- Customer class for the credit check.\n"
                              "ALTER TABLE t_kunden ADD kundenklasse VARCHAR(5) DEFAULT 'B';\n"
                              "CREATE INDEX ix_kunden_kundenklasse ON t_kunden (kundenklasse);\n";
// This step needs the column kAddColumn adds, so it can only follow it. Customers with kreditlimit
// >= 50000 get 'A': of the two addCustomers rows, 80000 gives A and 1000 gives B.
const QByteArray kFillColumn = "UPDATE t_kunden SET kundenklasse = 'A' WHERE kreditlimit >= 50000;\n"
                               "UPDATE t_kunden SET kundenklasse = 'B' WHERE kundenklasse IS NULL;\n";

// Version of a database made from the source schema; test steps continue from there.
int baseVersion()
{
    // The step tests build their step names on this value, so they keep working as the source
    // schema gains steps.
    return kv::dbtool::createdVersion(kSourceSchema);
}

// "NNNN_name.sql" for the version base + offset.
QString stepName(int offset, const char* name)
{
    // The version is padded to four digits. With a base of 5, stepName(1, "kundenklasse") gives
    // "0006_kundenklasse.sql".
    return QStringLiteral("%1_%2.sql").arg(baseVersion() + offset, 4, 10, QLatin1Char('0')).arg(QLatin1StringView(name));
}

// Returns the SHA-256 digest of the file's contents. Tests compare it before and after a tool run
// to show the file was not changed.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// exitCode stays -1 when a run timed out or did not end normally, so tests expecting 0 or 2 fail
// on it.
struct ToolRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs the built kordavent-db binary with the given arguments. The schema folder goes in
// KORDAVENT_SCHEMA_DIR, and a demo password is passed only when one is given.
ToolRun kordaventDb(const QStringList& args, const QString& schemaDir = {}, const QString& demoPassword = {},
                   const QProcessEnvironment& extraEnv = {})
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // extraEnv goes in first, so the schema folder and demo password set below take precedence
    // over anything it carries.
    env.insert(extraEnv);
    env.insert(QStringLiteral("KORDAVENT_SCHEMA_DIR"), schemaDir.isEmpty() ? kSourceSchema : schemaDir);
    // The inherited demo password is removed so that a setting on the machine running the tests
    // cannot change which password the demo tests verify.
    env.remove(QStringLiteral("KORDAVENT_DEMO_PASSWORD"));
    if (!demoPassword.isEmpty())
        env.insert(QStringLiteral("KORDAVENT_DEMO_PASSWORD"), demoPassword);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(KV_BIN_DIR "/kordavent-db"), args);
    // Waits up to ten minutes. A run still going by then returns a default ToolRun with exit code
    // -1.
    if (!p.waitForFinished(600000))
        return {};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

// Two customers on either side of the 50000 credit limit that kFillColumn sorts into classes A and
// B.
void addCustomers(kv::fb::Connection& db)
{
    exec(db, QStringLiteral("insert into t_kunden (nr, name, kreditlimit) values (100001, 'Groß', 80000)"));
    exec(db, QStringLiteral("insert into t_kunden (nr, name, kreditlimit) values (100002, 'Klein', 1000)"));
}


// Objects of one kind that the source schema's upgrade steps above `version` create.
QStringList createdByStepsAbove(int version, const char* kind)
{
    QStringList names;
    // Matches "CREATE <kind> <name>" at the start of any line, in any case. Objects created by
    // other statements are not found.
    const QRegularExpression re(QStringLiteral("^CREATE\\s+%1\\s+(\\w+)").arg(QLatin1StringView(kind)),
                                QRegularExpression::CaseInsensitiveOption | QRegularExpression::MultilineOption);
    // upgradeSteps reads the source folder's step files.
    for (const kv::dbtool::UpgradeStep& step : kv::dbtool::upgradeSteps(kSourceSchema)) {
        // Steps at or below the version are already part of a database of that version, so their
        // objects stay.
        if (step.version <= version)
            continue;
        QFile f(step.file);
        f.open(QIODevice::ReadOnly);
        // Names are lower-cased so they compare equal to the lower-case names the tests look for.
        for (auto it = re.globalMatch(QString::fromUtf8(f.readAll())); it.hasNext();)
            names << it.next().captured(1).toLower();
    }
    return names;
}

// Takes a database made from the source schema back to what `version` had, as far as the later
// steps only created procedures, tables and generators (their triggers go with the tables).
void dropCreatedAbove(kv::fb::Connection& db, int version)
{
    // Procedures first: they may read the tables.
    for (const QString& procedure : createdByStepsAbove(version, "PROCEDURE"))
        exec(db, QStringLiteral("drop procedure %1").arg(procedure));
    // Tables are dropped before generators, so the triggers that draw from a generator are gone
    // with their table by the time it is dropped.
    for (const QString& table : createdByStepsAbove(version, "TABLE"))
        exec(db, QStringLiteral("drop table %1").arg(table));
    for (const QString& gen : createdByStepsAbove(version, "GENERATOR"))
        exec(db, QStringLiteral("drop generator %1").arg(gen));
}

// A database as version 1 left it: no "must change" flag, passwords in clear (accounts 7 MEIER
// with "geheim1", 8 the group ADMIN without password).
QString versionOneDatabase()
{
    // Starts from a database at the current version and rolls it back. Objects from steps above 2
    // are dropped, then the must-change column, and the version mark is set to 1.
    const QString path = TestDatabase::fresh();
    {
        auto db = TestDatabase::connect(path);
        // Only objects the steps above 2 created go here. The acc_pw_aendern column, which version
        // 1 did not have, is removed by hand next.
        dropCreatedAbove(*db, 2);
        exec(*db, QStringLiteral("alter table t_lms_account drop acc_pw_aendern"));
        exec(*db, QStringLiteral("update t_kv_schema_version set version = 1"));
        // After an upgrade, MEIER's clear password must verify as a hash, while ADMIN's null
        // password must stay null.
        exec(*db, QStringLiteral("insert into t_lms_account (nr, acc_name, acc_pw, acc_typ) values (7, 'MEIER', 'geheim1', 0)"));
        exec(*db, QStringLiteral("insert into t_lms_account (nr, acc_name, acc_pw, acc_typ) values (8, 'ADMIN', null, 1)"));
    }
    // The connection of the block above has been released by now, so the tool started by the
    // caller opens the file on its own.
    return path;
}

// Columns (type, length, scale, not null, domain, default), triggers and indexes of a table.
QString tableShape(kv::fb::Connection& db, const QString& table)
{
    // System tables store names in upper case, hence toUpper for all three lookups.
    const QVariantList name{table.toUpper()};
    // Three lists joined by '|' let one string comparison cover columns, triggers and indexes.
    // Each list is ordered by field position, trigger name or index name, so two databases of the
    // same shape give the same text. Domains named RDB$… are generated by Firebird and are left
    // out, since their numbers can differ between databases.
    return scalarText(db, QStringLiteral(
               "select list(f, ',') from (select trim(rf.rdb$field_name) || ':' || fl.rdb$field_type || ':' || "
               "fl.rdb$field_length || ':' || coalesce(fl.rdb$field_scale, 0) || ':' || coalesce(rf.rdb$null_flag, 0) || ':' || "
               "iif(rf.rdb$field_source starting with 'RDB$', '', trim(rf.rdb$field_source)) || ':' || "
               "coalesce(cast(rf.rdb$default_source as varchar(200)), '') as f "
               "from rdb$relation_fields rf join rdb$fields fl on fl.rdb$field_name = rf.rdb$field_source "
               "where rf.rdb$relation_name = ? order by rf.rdb$field_position)"), name)
        + u'|' + scalarText(db, QStringLiteral(
               "select list(t, ',') from (select trim(rdb$trigger_name) || ':' || rdb$trigger_type || ':' || "
               "rdb$trigger_sequence || ':' || coalesce(rdb$trigger_inactive, 0) as t from rdb$triggers "
               "where rdb$relation_name = ? order by rdb$trigger_name)"), name)
        + u'|' + scalarText(db, QStringLiteral(
               "select list(i, ',') from (select trim(ix.rdb$index_name) || ':' || coalesce(ix.rdb$unique_flag, 0) || ':' || "
               "(select list(trim(s.rdb$field_name), '+') from rdb$index_segments s where s.rdb$index_name = ix.rdb$index_name) as i "
               "from rdb$indices ix where ix.rdb$relation_name = ? order by ix.rdb$index_name)"), name);
}
} // namespace

TEST(SchemaUpgradeTest, AppliesMissingStepsInOrderAndKeepsRows)
{
    TempDir dir;
    const int base = baseVersion();
    // The steps are passed out of order. The report's applied list below shows they still run by
    // version number.
    const QString schema = schemaWithSteps(dir, {{stepName(2, "kundenklasse_fuellen"), kFillColumn},
                                                 {stepName(1, "kundenklasse"), kAddColumn}});
    // createdVersion comes from the copied base scripts, which gives base; knownVersion comes from
    // the highest step, which gives base + 2.
    EXPECT_EQ(kv::dbtool::createdVersion(schema), base);
    EXPECT_EQ(kv::dbtool::knownVersion(schema), base + 2);

    const QString path = TestDatabase::fresh();
    {
        auto db = TestDatabase::connect(path);
        addCustomers(*db);
        // A new database starts at the created version, which is where the test steps begin.
        ASSERT_EQ(kv::dbtool::readSchemaVersion(*db), base);
        QList<int> hooked;
        // The hook records each version it is called with, showing when and how often the upgrade
        // calls it.
        const auto report = kv::dbtool::upgradeDatabase(*db, schema, [&](kv::fb::Transaction&, int v) { hooked << v; });
        EXPECT_EQ(report.from, base);
        EXPECT_EQ(report.to, base + 2);
        EXPECT_EQ(report.applied, QStringList({stepName(1, "kundenklasse"), stepName(2, "kundenklasse_fuellen")}));
        // In each step's transaction, then once more at the end.
        EXPECT_EQ(hooked, QList<int>({base + 1, base + 2, base + 2}));
        EXPECT_EQ(kv::dbtool::readSchemaVersion(*db), base + 2);
        // 100001, with a credit limit of 80000, gets A from the fill step; 100002, with 1000, gets
        // B.
        EXPECT_EQ(scalarText(*db, QStringLiteral("select list(nr || ':' || kundenklasse, ',') from (select * from t_kunden order by nr)")),
                  QStringLiteral("100001:A,100002:B"));
        // Nothing left to do the second time.
        EXPECT_TRUE(kv::dbtool::upgradeDatabase(*db, schema).applied.isEmpty());
    }
    // Through the command as well.
    const QString other = TestDatabase::fresh();
    // A second new database is upgraded by the tool itself, pointed at the same test schema
    // folder.
    const ToolRun r = kordaventDb({QStringLiteral("upgrade"), other}, schema);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The tool's report names both the version it started from and the version it reached.
    EXPECT_TRUE(r.out.contains(QStringLiteral("von Schema-Version %1 auf %2").arg(base).arg(base + 2))) << r.out.toStdString();
    auto db = TestDatabase::connect(other);
    EXPECT_EQ(kv::dbtool::readSchemaVersion(*db), base + 2);
}

TEST(SchemaUpgradeTest, FailingStepLeavesNothingOfItself)
{
    TempDir dir;
    // The second statement fails: the column of the first must not stay either.
    const int base = baseVersion();
    // Step base + 2 adds a column and then inserts into a table that does not exist, so its second
    // statement fails.
    const QString schema = schemaWithSteps(dir, {{stepName(1, "kundenklasse"), kAddColumn},
                                                 {stepName(2, "kaputt"),
                                                  "ALTER TABLE t_kunden ADD bonitaet INTEGER;\n"
                                                  "INSERT INTO t_gibt_es_nicht (nr) VALUES (1);\n"}});
    const QString path = TestDatabase::fresh();
    auto db = TestDatabase::connect(path);
    addCustomers(*db);
    try {
        kv::dbtool::upgradeDatabase(*db, schema);
        FAIL() << "upgrade with a failing step succeeded";
    } catch (const kv::Error& e) {
        EXPECT_TRUE(e.message().contains(stepName(2, "kaputt"))) << e.message().toStdString();
        // The message names the failed step file and says the database stays at base + 1. The
        // first step was committed, and the second was undone as a whole.
        EXPECT_TRUE(e.message().contains(QStringLiteral("bleibt auf Schema-Version %1").arg(base + 1))) << e.message().toStdString();
    }
    EXPECT_EQ(kv::dbtool::readSchemaVersion(*db), base + 1);
    // Of the two columns only kundenklasse, from the committed step, exists; bonitaet was undone
    // with the failing step.
    EXPECT_EQ(count(*db, QStringLiteral("select count(*) from rdb$relation_fields where rdb$relation_name = 'T_KUNDEN' "
                                        "and rdb$field_name in ('KUNDENKLASSE', 'BONITAET')")), 1);
    // The failed upgrade kept both customers.
    EXPECT_EQ(count(*db, QStringLiteral("select count(*) from t_kunden")), 2);
}

TEST(SchemaUpgradeTest, RefusesNewerDatabasesAndBrokenStepFolders)
{
    TempDir dir;
    const int base = baseVersion();
    const QString schema = schemaWithSteps(dir, {{stepName(1, "kundenklasse"), kAddColumn}});
    const QString path = TestDatabase::fresh();
    auto db = TestDatabase::connect(path);
    // Marks the database 50 versions above anything the folder knows.
    exec(*db, QStringLiteral("update t_kv_schema_version set version = ?"), {base + 50});
    EXPECT_THROW(kv::dbtool::upgradeDatabase(*db, schema), kv::Error);
    // The refusal leaves the version mark as it was.
    EXPECT_EQ(kv::dbtool::readSchemaVersion(*db), base + 50);

    struct Broken { QString name; QByteArray text; };
    // Each case must make upgradeSteps throw: a file name without the four-digit NNNN_ form, a
    // second step for a version already taken, or a step that contains its own COMMIT WORK.
    const Broken broken[] = {
        {QStringLiteral("2_ohne_nummer.sql"), kAddColumn},
        {stepName(1, "doppelt"), kAddColumn},         // a second step for the same version
        {stepName(2, "mit_commit"), "UPDATE t_kunden SET name = name;\nCOMMIT WORK;\n"},
    };
    for (const Broken& b : broken) {
        SCOPED_TRACE(b.name.toStdString());
        // Each case gets its own folder, so a broken file from one case never reaches the next.
        TempDir d;
        const QString s = schemaWithSteps(d, {{stepName(1, "kundenklasse"), kAddColumn}, {b.name, b.text}});
        // The broken folder is refused when it is read, before any database is opened.
        EXPECT_THROW(kv::dbtool::upgradeSteps(s), kv::Error);
    }
    // A gap between the database and the first step it needs.
    TempDir gapDir;
    // The folder holds only step base + 2. A database at base would need base + 1, which is
    // missing, so the upgrade must refuse instead of skipping it.
    const QString gap = schemaWithSteps(gapDir, {{stepName(2, "kundenklasse_fuellen"), kFillColumn}});
    const QString current = TestDatabase::fresh();
    auto db1 = TestDatabase::connect(current);
    EXPECT_THROW(kv::dbtool::upgradeDatabase(*db1, gap), kv::Error);
    // The refused gap leaves the database at base.
    EXPECT_EQ(kv::dbtool::readSchemaVersion(*db1), base);
}

TEST(KordaventDbTest, BadInputsAreRefusedAndLeaveFilesAlone)
{
    TempDir dir;
    // A text file with a database extension, for the "keine Firebird-Datenbank" cases.
    const QString text = dir.write(QStringLiteral("notiz.fdb"), "Dies ist keine Datenbank.\n");
    const QString readOnly = TestDatabase::fresh();
    // A read-only database for the write-permission cases. Its digest must be the same after every
    // command run against it.
    QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ReadUser);
    const QString newer = TestDatabase::fresh();
    {
        auto db = TestDatabase::connect(newer);
        // Version 99 lies above everything the source folder knows, for the "kennt nur bis
        // Version" case.
        exec(*db, QStringLiteral("update t_kv_schema_version set version = 99"));
    }
    // The case list expects the tool to reject this file with "keine Kordavent-Datenbank".
    const QString noVersion = TestDatabase::empty();

    // Each case holds the arguments, the expected exit code, a text stderr must contain, and a
    // file whose digest must not change (empty when there is none to check).
    struct Case { QStringList args; int exitCode; const char* message; QString untouched; };
    // Every bad input ends with exit code 2. This covers usage errors, an unknown command, missing
    // and non-database files, no write access, a too-new database, and --scale given no value,
    // zero, a non-number, or an unknown option in its place.
    const Case cases[] = {
        {{}, 2, "Aufruf", {}},
        {{QStringLiteral("zaubern"), text}, 2, "Unbekannter Befehl", text},
        {{QStringLiteral("upgrade")}, 2, "Aufruf", {}},
        {{QStringLiteral("upgrade"), dir.file(QStringLiteral("fehlt.fdb"))}, 2, "existiert nicht", {}},
        {{QStringLiteral("upgrade"), text}, 2, "keine Firebird-Datenbank", text},
        {{QStringLiteral("upgrade"), readOnly}, 2, "Keine Schreibberechtigung", readOnly},
        {{QStringLiteral("upgrade"), newer}, 2, "kennt nur bis Version", {}},
        {{QStringLiteral("upgrade"), noVersion}, 2, "keine Kordavent-Datenbank", {}},
        {{QStringLiteral("demo"), text}, 2, "keine Firebird-Datenbank", text},
        {{QStringLiteral("demo"), readOnly}, 2, "Keine Schreibberechtigung", readOnly},
        {{QStringLiteral("generate"), text, QStringLiteral("--scale"), QStringLiteral("1")}, 2, "keine Firebird-Datenbank", text},
        {{QStringLiteral("generate"), readOnly, QStringLiteral("--scale")}, 2, "Aufruf", readOnly},
        {{QStringLiteral("generate"), readOnly, QStringLiteral("--scale"), QStringLiteral("0")}, 2, "--scale N", readOnly},
        {{QStringLiteral("generate"), readOnly, QStringLiteral("--scale"), QStringLiteral("viel")}, 2, "--scale N", readOnly},
        {{QStringLiteral("generate"), readOnly, QStringLiteral("--menge"), QStringLiteral("1")}, 2, "--scale N", readOnly},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        // The digest is taken before the run so the check after it can show the file was left
        // unchanged.
        const QByteArray before = c.untouched.isEmpty() ? QByteArray() : fileBytes(c.untouched);
        const ToolRun r = kordaventDb(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.out.toStdString() << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.message))) << r.err.toStdString();
        if (!c.untouched.isEmpty()) {
            EXPECT_EQ(fileBytes(c.untouched), before);
        }
    }
    // The refused upgrade left the too-new database at 99.
    auto db = TestDatabase::connect(newer);
    EXPECT_EQ(kv::dbtool::readSchemaVersion(*db), 99);
}

TEST(KordaventDbTest, UpgradeOfACurrentDatabaseChangesNothing)
{
    const QString path = TestDatabase::fresh();
    // Run against the source schema folder, which a new database already matches.
    const ToolRun r = kordaventDb({QStringLiteral("upgrade"), path});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The "ist aktuell" report carries the source folder's knownVersion.
    EXPECT_TRUE(r.out.contains(QStringLiteral("ist aktuell (Schema-Version %1)").arg(kv::dbtool::knownVersion(kSourceSchema))))
        << r.out.toStdString();
}

TEST(DemoDataTest, DemoCompanyIsCoherent)
{
    const QString path = TestDatabase::fresh();
    // No demo password is given, so the demo account should get the default password checked
    // below.
    const ToolRun r = kordaventDb({QStringLiteral("demo"), path});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    auto db = TestDatabase::connect(path);

    struct Check { const char* what; const char* sql; const char* expected; };
    // Each check is a query returning one value, compared as text with the expected string. The
    // what text names the check in a failure message.
    const Check checks[] = {
        {"two plants", "select list(name, ',') from (select name from t_auswahl where id = 3 order by wert)",
         "Werk Ingolstadt,Werk Bielefeld"},
        {"invoice value is the sum of its positions",
         "select count(*) from t_lieferschein ls where ls.rechnungsnr is not null and "
         "ls.rechnungswert_eur <> (select sum(lp.wert_eur) from t_liefer_pos lp where lp.liefernr = ls.nr)", "0"},
        {"position values follow the order prices",
         "select count(*) from t_liefer_pos lp join t_auftrags_pos ap on ap.nr = lp.auftrags_position "
         "where lp.wert_eur <> cast(f_RoundPropper(lp.liefermenge*ap.preis*(100-ap.rabatt)/100/ap.pr_faktor) as numeric(12,2))", "0"},
        {"invoice 260001", "select cast(rechnungswert_eur as numeric(9,2)) || '|' || "
         "cast(f_RoundPropper(rechnungswert_eur*mwst_wert/100) as numeric(9,2)) from t_lieferschein where rechnungsnr = 260001",
         "7275.00|1382.25"},
        {"ship-to addresses of the orders exist",
         "select count(*) from t_auftrag a where a.v_nr > 0 and not exists(select * from t_versandadressen v where v.kdnr = a.kdnr and v.nr = a.v_nr)", "0"},
        {"scale applying to order line 1", "select cast(preis as integer) from calc_staffelpreis(1, 0, 6000, '09.02.2026')", "1100"},
        {"deliveries view", "select count(*) from v_lieferungen2 where versanddatum is not null", "3"},
        {"administrator group of the demo user",
         "select min(nr) from t_lms_account a where upper(acc_name)=\"ADMIN\" and acc_typ=1 "
         "and exists(select * from t_lms_member m where m.acc_master=a.nr and m.acc_child=3)", "1"},
        {"only the demo user has a password", "select list(acc_name) from t_lms_account where acc_pw is not null", "DEMO"},
    };
    // scalarText turns every result into text, so counts, lists and formatted amounts are compared
    // the same way.
    for (const Check& c : checks)
        EXPECT_EQ(scalarText(*db, QString::fromUtf8(c.sql)), QString::fromUtf8(c.expected)) << c.what;

    // The documented demo password, kept as a hash only.
    const QString stored = scalarText(*db, QStringLiteral("select acc_pw from t_lms_account where acc_name = 'DEMO'"));
    // The stored value is a hash, not the password itself.
    EXPECT_TRUE(kv::rights::IsPasswordHash(stored)) << stored.toStdString();
    EXPECT_TRUE(kv::rights::VerifyPassword(stored, QStringLiteral("Demo2026!")));
    // Only the first letter's case differs from the real password, and verification still fails,
    // so the check is case-sensitive.
    EXPECT_FALSE(kv::rights::VerifyPassword(stored, QStringLiteral("demo2026!")));

    // The generators stand past the demo keys: new rows continue the numbering.
    exec(*db, QStringLiteral("insert into t_auftrag (kdnr) values (100001)"));
    // The demo holds three orders, so the next nr is 4. Its auftragsnr 26004 follows the demo's
    // highest, 26003.
    EXPECT_EQ(scalarText(*db, QStringLiteral("select nr || '/' || auftragsnr from t_auftrag where nr = (select max(nr) from t_auftrag)")),
              QStringLiteral("4/26004"));
    exec(*db, QStringLiteral("insert into t_sonder_preise (id, menge, preis) values (1, 100, 1)"));
    // The demo's highest scale row is 10, so the generator hands out 11.
    EXPECT_EQ(count(*db, QStringLiteral("select max(nr) from t_sonder_preise")), 11);
    // The connection is closed before the tool opens the same file again.
    db.reset();

    // A second load is refused; the data stay as they are.
    const ToolRun again = kordaventDb({QStringLiteral("demo"), path});
    EXPECT_EQ(again.exitCode, 2);
    EXPECT_TRUE(again.err.contains(QStringLiteral("bereits Kunden oder Aufträge"))) << again.err.toStdString();
}

TEST(DemoDataTest, DemoPasswordComesFromTheSetting)
{
    const QString path = TestDatabase::fresh();
    // The setting replaces the default: the given password verifies and the default "Demo2026!" no
    // longer does.
    const ToolRun r = kordaventDb({QStringLiteral("demo"), path}, {}, QStringLiteral("Anderes-Passwort-7"));
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    auto db = TestDatabase::connect(path);
    const QString stored = scalarText(*db, QStringLiteral("select acc_pw from t_lms_account where acc_name = 'DEMO'"));
    EXPECT_TRUE(kv::rights::VerifyPassword(stored, QStringLiteral("Anderes-Passwort-7")));
    EXPECT_FALSE(kv::rights::VerifyPassword(stored, QStringLiteral("Demo2026!")));
}

TEST(BenchDataTest, SmallScaleHasTheAgreedShapeAndIsDeterministic)
{
    const double scale = 0.002;
    // Counts grow in step with the scale from the full data set. For example, 5000 customers ×
    // 0.002 = 10, 1000000 positions × 0.002 = 2000 and 300000 notes × 0.002 = 600.
    const kv::dbtool::BenchCounts planned = kv::dbtool::benchCounts(scale);
    EXPECT_EQ(planned.customers, 10);
    EXPECT_EQ(planned.articles, 100);
    EXPECT_EQ(planned.scales, 300);
    EXPECT_EQ(planned.orders, 400);
    EXPECT_EQ(planned.positions, 2000);
    EXPECT_EQ(planned.deliveryNotes, 600);
    EXPECT_EQ(kv::dbtool::benchCounts(1).customers, 5000);
    EXPECT_EQ(kv::dbtool::benchCounts(1).positions, 1000000);
    EXPECT_EQ(kv::dbtool::benchCounts(1).deliveryNotes, 300000);

    // The fingerprint joins row counts with sums over keys and values. Two runs with equal
    // fingerprints therefore agree in more than their counts.
    const QString fingerprint = QStringLiteral(
        "select (select count(*) from t_kunden) || '|' || (select count(*) from t_sonderpreise) || '|' || "
        "(select count(*) from t_sonder_preise) || '|' || (select count(*) from t_auftrag) || '|' || "
        "(select count(*) from t_auftrags_pos) || '|' || (select count(*) from t_lieferschein) || '|' || "
        "(select count(*) from t_liefer_pos) || '|' || (select cast(sum(wert_eur) as numeric(18,2)) from t_liefer_pos) || '|' || "
        "(select sum(kdnr) from t_auftrag) || '|' || (select sum(sonpr_nr * posnr) from t_auftrags_pos) || '|' || "
        "(select count(*) from t_lieferschein where rechnungsnr is null and ls_faktura = 1 and r_faktura = 1) "
        "from rdb$database");
    QString first;
    // Two runs into two new databases must give the same fingerprint.
    for (int run = 0; run < 2; ++run) {
        const QString path = TestDatabase::fresh();
        auto db = TestDatabase::connect(path);
        const auto written = kv::dbtool::generateBenchData(*db, scale, {}, 500);
        // The count of rows written matches the count planned beforehand.
        EXPECT_EQ(written.total(), planned.total());
        const QString fp = scalarText(*db, fingerprint);
        if (run == 0) {
            first = fp;
        } else {
            EXPECT_EQ(fp, first);
        }
        if (run == 0) {
            // The first seven fields are the counts in fingerprint order: 10 customers, 100
            // customer articles, 300 scales, 400 orders, 2000 positions, 600 notes and 600 note
            // positions.
            EXPECT_TRUE(fp.startsWith(QStringLiteral("10|100|300|400|2000|600|600|"))) << fp.toStdString();
            // Every order line names an article of its own customer; every note an existing order.
            EXPECT_EQ(count(*db, QStringLiteral("select count(*) from t_auftrags_pos ap join t_auftrag a on a.nr = ap.auftragsnr "
                                                "join t_sonderpreise s on s.nr = ap.sonpr_nr where s.kdnr <> a.kdnr")), 0);
            EXPECT_EQ(count(*db, QStringLiteral("select count(*) from t_lieferschein ls where not exists "
                                                "(select * from t_auftrag a where a.nr = ls.auftragsnr and a.kdnr = ls.kdnr)")), 0);
            // The program's own inserts continue after the generated keys.
            exec(*db, QStringLiteral("insert into t_auftrag (kdnr) values (100001)"));
            // 400 generated orders leave the generators at nr 400 and auftragsnr 100400, so the
            // next order gets 401/100401.
            EXPECT_EQ(scalarText(*db, QStringLiteral("select nr || '/' || auftragsnr from t_auftrag where nr = (select max(nr) from t_auftrag)")),
                      QStringLiteral("401/100401"));
            // A second run into the filled database is refused.
            EXPECT_THROW(kv::dbtool::generateBenchData(*db, scale), kv::Error);
        }
    }
    // The command prints its rate.
    const QString path = TestDatabase::fresh();
    // The smallest scale of the tests keeps this run short; only the rate line in its output is
    // checked.
    const ToolRun r = kordaventDb({QStringLiteral("generate"), path, QStringLiteral("--scale"), QStringLiteral("0.001")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("Zeilen/s"))) << r.out.toStdString();
}

TEST(KordaventDbTest, UpgradeFromVersionOneKeepsAccountsAndHashesClearPasswords)
{
    // The upgrade from version 1 needs source steps above version 1.
    ASSERT_GE(baseVersion(), 2) << "the source schema lost its upgrade steps";
    // A database as version 1 left it: no "must change" flag, passwords in clear.
    const QString path = versionOneDatabase();
    const ToolRun r = kordaventDb({QStringLiteral("upgrade"), path});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    auto db = TestDatabase::connect(path);
    EXPECT_EQ(kv::dbtool::readSchemaVersion(*db), baseVersion());
    // The upgrade adds acc_pw_aendern and leaves it null or 0 for both existing accounts.
    EXPECT_EQ(scalarText(*db, QStringLiteral("select list(acc_name || ':' || coalesce(acc_pw_aendern, 0), ',') "
                                             "from (select * from t_lms_account order by nr)")),
              QStringLiteral("MEIER:0,ADMIN:0"));
    const QString stored = scalarText(*db, QStringLiteral("select acc_pw from t_lms_account where nr = 7"));
    // MEIER's clear password was replaced by a hash that still verifies "geheim1".
    EXPECT_TRUE(kv::rights::VerifyPassword(stored, QStringLiteral("geheim1"))) << stored.toStdString();
    // ADMIN's null password stays null instead of being hashed; scalarText shows it as "<null>".
    EXPECT_EQ(scalarText(*db, QStringLiteral("select acc_pw from t_lms_account where nr = 8")), QStringLiteral("<null>"));
}

TEST(KordaventDbTest, UpgradeFromVersionTwoKeepsRowsAndAddsTheMasterTables)
{
    ASSERT_GE(baseVersion(), 3) << "the source schema lost upgrade step 3";
    // The tables created by the steps above 2 are found in their scripts. The checks below rely on
    // two of them being present.
    const QStringList added = createdByStepsAbove(2, "TABLE");
    ASSERT_TRUE(added.contains(QStringLiteral("t_warengruppe"))) << added.join(u' ').toStdString();
    ASSERT_TRUE(added.contains(QStringLiteral("t_ze_gzart"))) << added.join(u' ').toStdString();

    // The shape a new database gives the tables; the upgrade must give the same.
    QMap<QString, QString> expected;
    {
        // The reference shape comes from a new database built by the scripts, taken before the
        // upgraded one is compared with it.
        auto fresh = TestDatabase::connect(TestDatabase::fresh());
        for (const QString& table : added)
            expected[table] = tableShape(*fresh, table);
    }
    // A database as version 2 left it, with rows in tables the step must not touch.
    const QString path = TestDatabase::fresh();
    {
        auto db = TestDatabase::connect(path);
        // Takes a current database back to version 2 by dropping the later objects and then
        // resetting the version mark.
        dropCreatedAbove(*db, 2);
        exec(*db, QStringLiteral("update t_kv_schema_version set version = 2"));
        // These rows sit in tables that exist at version 2, and the upgrade must leave them as
        // they are.
        exec(*db, QStringLiteral("insert into t_artikel (nr, name, warengruppe) values (100, 'Wellpappzuschnitt', 10)"));
        exec(*db, QStringLiteral("insert into t_dokus (nr, ref_nr, doktyp, dokgruppe, dokname) values (5, 100, 1, 2, 'Zeichnung.pdf')"));
        exec(*db, QStringLiteral("insert into t_ze_gzkonto (nr, persnr, minuten, gzart) values (9, 1001, 30, 1)"));
        // Confirms the rollback really removed a table the upgrade has to create.
        EXPECT_EQ(count(*db, QStringLiteral("select count(*) from rdb$relations where rdb$relation_name = 'T_WARENGRUPPE'")), 0);
    }
    const ToolRun r = kordaventDb({QStringLiteral("upgrade"), path});
    ASSERT_EQ(r.exitCode, 0) << r.out.toStdString() << r.err.toStdString();
    auto db = TestDatabase::connect(path);
    EXPECT_EQ(kv::dbtool::readSchemaVersion(*db), baseVersion());
    EXPECT_EQ(scalarText(*db, QStringLiteral("select name || ':' || warengruppe from t_artikel")), QStringLiteral("Wellpappzuschnitt:10"));
    EXPECT_EQ(scalarText(*db, QStringLiteral("select dokname || ':' || dokgruppe from t_dokus where nr = 5")), QStringLiteral("Zeichnung.pdf:2"));
    EXPECT_EQ(scalarText(*db, QStringLiteral("select minuten || ':' || gzart from t_ze_gzkonto where nr = 9")), QStringLiteral("30:1"));
    // Every added table must match the shape a new database gives it: columns, domains, defaults,
    // triggers and indexes.
    for (const QString& table : added)
        EXPECT_EQ(tableShape(*db, table), expected[table]) << table.toStdString();

    // The new tables take keys from their generators and keep the audit columns.
    exec(*db, QStringLiteral("insert into t_warengruppe (bezeichnung) values ('Wellpappe')"));
    exec(*db, QStringLiteral("insert into t_warengruppe (bezeichnung) values ('Etiketten')"));
    // The inserts set neither nr nor wurde_modifiziert, yet the rows show keys 1 and 2 and the
    // flag 1.
    EXPECT_EQ(scalarText(*db, QStringLiteral("select list(nr || ':' || bezeichnung || ':' || wurde_modifiziert, ',') "
                                             "from (select * from t_warengruppe order by nr)")),
              QStringLiteral("1:Wellpappe:1,2:Etiketten:1"));
    EXPECT_EQ(count(*db, QStringLiteral("select count(*) from t_warengruppe where letzte_aenderung_am is null "
                                        "or letzte_aenderung_vom is null")), 0);
}

TEST(KordaventDbTest, UpgradeOverTheServerLetsServerUsersUseTheNewTables)
{
    ASSERT_GE(baseVersion(), 3) << "the source schema lost upgrade step 3";
    const QStringList added = createdByStepsAbove(2, "TABLE");
    ASSERT_FALSE(added.isEmpty());
    // A database as version 2 left it, built from the scripts alone: no privileges for anybody
    // but the owner.
    const QString file = TestDatabase::fresh();
    {
        auto db = TestDatabase::connect(file);
        dropCreatedAbove(*db, 2);
        exec(*db, QStringLiteral("update t_kv_schema_version set version = 2"));
    }
    // A running server is needed so that a second user can connect and be refused.
    kvtest::TestServer server;
    const kv::fb::ConnectParams admin = server.params(file);
    {
        kv::fb::Connection c(admin);
        // KVLESER is created with no rights on the database, as a user of a version-2 database
        // built from the scripts would have.
        c.executeImmediate(QStringLiteral("CREATE USER KVLESER PASSWORD 'lesen1'"));
    }
    kv::fb::ConnectParams reader = admin;
    reader.user = QStringLiteral("KVLESER");
    reader.password = QStringLiteral("lesen1");
    // Each try opens a new connection as KVLESER. Any kv::Error, whether on connect or on the
    // statement, counts as not usable.
    auto usable = [&](const QString& sql) {
        try {
            kv::fb::Connection c(reader);
            exec(c, sql);
            return true;
        } catch (const kv::Error&) {
            return false;
        }
    };
    // Before the upgrade KVLESER is refused even on a table that existed at version 2.
    EXPECT_FALSE(usable(QStringLiteral("select count(*) from t_artikel")));

    QProcessEnvironment login;
    // ISC_USER and ISC_PASSWORD are the Firebird client's login variables; they let the tool log
    // in as the owner.
    login.insert(QStringLiteral("ISC_USER"), admin.user);
    login.insert(QStringLiteral("ISC_PASSWORD"), admin.password);
    // admin.database, the path through the server, is passed instead of the bare file.
    const ToolRun r = kordaventDb({QStringLiteral("upgrade"), admin.database}, {}, {}, login);
    ASSERT_EQ(r.exitCode, 0) << r.out.toStdString() << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("von Schema-Version 2 auf %1").arg(baseVersion()))) << r.out.toStdString();
    // The report line shows the tool handed out rights after upgrading.
    EXPECT_TRUE(r.out.contains(QStringLiteral("Datenbankobjekte vergeben."))) << r.out.toStdString();

    // After the upgrade KVLESER can read the old tables as well as the new ones.
    EXPECT_TRUE(usable(QStringLiteral("select count(*) from t_artikel")));
    for (const QString& table : added)
        EXPECT_TRUE(usable(QStringLiteral("select count(*) from %1").arg(table))) << table.toStdString();
    // The key of the new table comes from its generator, drawn by the trigger as this user.
    EXPECT_TRUE(usable(QStringLiteral("insert into t_warengruppe (bezeichnung) values ('Wellpappe')")));
    // The view is usable too, not only the tables.
    EXPECT_TRUE(usable(QStringLiteral("select count(*) from v_lieferungen2")));
}

namespace {

constexpr int kKilled = 86; // kordavent-db's exit code under KORDAVENT_DB_KILL_AFTER

QProcessEnvironment killAfter(int statements)
{
    // The environment holds only the kill setting; kordaventDb adds the rest.
    QProcessEnvironment env;
    env.insert(QStringLiteral("KORDAVENT_DB_KILL_AFTER"), QString::number(statements));
    return env;
}

// Every account password is a hash or empty: no clear text left anywhere.
int clearTextPasswords(kv::fb::Connection& db)
{
    // Counts the non-empty passwords IsPasswordHash rejects, so 0 means none is left in clear.
    int clear = 0;
    kv::fb::Transaction tx(db);
    kv::fb::Cursor c(tx, QStringLiteral("select acc_pw from t_lms_account where acc_pw is not null and acc_pw <> ''"));
    while (c.next())
        clear += kv::rights::IsPasswordHash(c.asString(QStringLiteral("ACC_PW"))) ? 0 : 1;
    return clear;
}

} // namespace

// The tool is ended abruptly after each statement (and commit) of every step in turn; whatever
// the interruption left, a rerun reaches the current version with every row and no clear text.
TEST(KordaventDbTest, UpgradeKilledAfterAnyStatementIsFinishedByARerun)
{
    // The loop needs the steps after version 1 to have statements to kill in.
    ASSERT_GE(baseVersion(), 3) << "the source schema lost upgrade steps 2 and 3";
    // A database as version 1 left it: passwords in clear, customers and accounts to keep.
    const QString base = versionOneDatabase();
    {
        auto db = TestDatabase::connect(base);
        // These customers must survive every interrupted and rerun upgrade.
        addCustomers(*db);
    }
    int killedRuns = 0;
    int lastVersion = 1;
    // n grows until a run finishes without being killed. By then n lies past the last statement of
    // the upgrade, so every statement before it has been a kill point.
    for (int n = 1;; ++n) {
        SCOPED_TRACE(n);
        // Each n starts from an unchanged copy of the version-1 database.
        const QString path = TestDatabase::copyOf(base);
        const ToolRun killed = kordaventDb({QStringLiteral("upgrade"), path}, {}, {}, killAfter(n));
        // Any exit other than the kill code or 0 means the tool failed on its own.
        ASSERT_TRUE(killed.exitCode == kKilled || killed.exitCode == 0) << killed.exitCode << killed.err.toStdString();
        const bool finished = killed.exitCode == 0;
        if (!finished) {
            ++killedRuns;
            // The rerun as the tool runs it (validation and grants included) where the old tool lost
            // the passwords: right after a step's commit; elsewhere in-process, which is quicker.
            const int version = [&] {
                auto db = TestDatabase::connect(path);
                return kv::dbtool::readSchemaVersion(*db);
            }();
            // If the version mark changed since the previous kill, this kill came right after a
            // step's commit.
            const bool afterCommit = version != lastVersion;
            lastVersion = version;
            if (afterCommit) {
                const ToolRun rerun = kordaventDb({QStringLiteral("upgrade"), path});
                ASSERT_EQ(rerun.exitCode, 0) << rerun.out.toStdString() << rerun.err.toStdString();
            } else {
                auto db = TestDatabase::connect(path);
                // The in-process rerun passes kv::rights::AfterSchemaStep as its per-step hook.
                ASSERT_NO_THROW(kv::dbtool::upgradeDatabase(*db, kSourceSchema, &kv::rights::AfterSchemaStep));
            }
        }
        auto db = TestDatabase::connect(path);
        // Whatever the kill point, the rerun reaches the current version.
        EXPECT_EQ(kv::dbtool::readSchemaVersion(*db), baseVersion());
        EXPECT_EQ(scalarText(*db, QStringLiteral("select list(acc_name || ':' || coalesce(acc_pw_aendern, 0), ',') "
                                                 "from (select * from t_lms_account order by nr)")),
                  QStringLiteral("MEIER:0,ADMIN:0"));
        EXPECT_EQ(clearTextPasswords(*db), 0);
        kv::fb::Transaction tx(*db);
        EXPECT_TRUE(kv::rights::CheckLogin(tx, QStringLiteral("MEIER"), QStringLiteral("geheim1")).ok);
        EXPECT_EQ(scalarText(*db, QStringLiteral("select list(nr || ':' || name, ',') from (select * from t_kunden order by nr)")),
                  QStringLiteral("100001:Groß,100002:Klein"));
        // Both tables must exist in the end.
        EXPECT_EQ(count(*db, QStringLiteral("select count(*) from rdb$relations where rdb$relation_name in ('T_STICHWORT', 'T_WARENGRUPPE')")), 2);
        // No relation whose name starts with KV_FREI_ may be left after any kill and rerun.
        EXPECT_EQ(count(*db, QStringLiteral("select count(*) from rdb$relations where rdb$relation_name starting with 'KV_FREI_'")), 0);
        // The loop stops after the first uninterrupted run, or on a fatal failure so one broken
        // state does not repeat for every later n.
        if (finished || HasFatalFailure())
            break;
    }
    // Both steps' statements, the version marks and commits were each a kill point.
    EXPECT_GT(killedRuns, 40);
}

// A database whose older tool committed a step but not the hashing: clear text is hashed by any
// later upgrade, also when nothing is left to upgrade.
TEST(KordaventDbTest, UpgradeOfACurrentDatabaseHashesClearTextLeftBehind)
{
    const QString path = TestDatabase::fresh();
    {
        auto db = TestDatabase::connect(path);
        // A clear password written into a database that is already current.
        exec(*db, QStringLiteral("insert into t_lms_account (nr, acc_name, acc_pw, acc_typ) values (7, 'MEIER', 'geheim1', 0)"));
    }
    const ToolRun r = kordaventDb({QStringLiteral("upgrade"), path});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // There is nothing to upgrade, yet the clear text is hashed all the same.
    EXPECT_TRUE(r.out.contains(QStringLiteral("ist aktuell"))) << r.out.toStdString();
    auto db = TestDatabase::connect(path);
    EXPECT_EQ(clearTextPasswords(*db), 0);
    kv::fb::Transaction tx(*db);
    EXPECT_TRUE(kv::rights::CheckLogin(tx, QStringLiteral("MEIER"), QStringLiteral("geheim1")).ok);
}

// The demo load is one transaction: killed anywhere before its commit it leaves nothing, and the
// rerun loads the whole company; killed after the commit the rerun refuses and says what it found.
TEST(DemoDataTest, DemoLoadKilledAnywhereIsAllOrNothing)
{
    const QString base = TestDatabase::fresh();
    const QString rows = QStringLiteral("select (select count(*) from t_kunden) || '|' || (select count(*) from t_auftrag) || '|' || "
                                        "(select count(*) from t_lms_account) || '|' || (select count(*) from t_personal) from rdb$database");
    // The row counts of a new database; a killed load that left exactly these committed nothing.
    const QString emptyRows = scalarText(*TestDatabase::connect(base), rows);
    auto isEmpty = [&](kv::fb::Connection& db) { return scalarText(db, rows) == emptyRows; };
    // Every 25th statement, then one by one through the end of the load (password, commit).
    int n = 1;
    // lastKilled holds the highest n whose run was killed.
    int lastKilled = 0;
    // stepping switches from steps of 25 to steps of 1 once a run first finishes.
    bool stepping = false;
    for (;;) {
        SCOPED_TRACE(n);
        const QString path = TestDatabase::copyOf(base);
        const ToolRun killed = kordaventDb({QStringLiteral("demo"), path}, {}, {}, killAfter(n));
        ASSERT_TRUE(killed.exitCode == kKilled || killed.exitCode == 0) << killed.exitCode << killed.err.toStdString();
        // The first run that finishes rewinds n to just after the last kill and steps one by one
        // from there. For example, kills at 201 and 226 and a finish at 251 restart the loop at
        // 227. This makes each of the load's last statements, password and commit included, a kill
        // point.
        if (killed.exitCode == 0) {
            if (!stepping) {
                stepping = true;
                n = lastKilled + 1;
                continue;
            }
            break;
        }
        lastKilled = n;
        auto db = TestDatabase::connect(path);
        // An unchanged database means the kill came before the commit, so a rerun must load the
        // whole company.
        if (isEmpty(*db)) {
            db.reset();
            const ToolRun rerun = kordaventDb({QStringLiteral("demo"), path});
            ASSERT_EQ(rerun.exitCode, 0) << rerun.err.toStdString();
            db = TestDatabase::connect(path);
            // Three orders and a verifying demo password mean the rerun loaded the whole demo
            // company.
            EXPECT_EQ(count(*db, QStringLiteral("select count(*) from t_auftrag")), 3);
            const QString stored = scalarText(*db, QStringLiteral("select acc_pw from t_lms_account where acc_name = 'DEMO'"));
            EXPECT_TRUE(kv::rights::VerifyPassword(stored, QStringLiteral("Demo2026!")));
        } else {
            // Only the kill right after the commit may leave data, and then all of it.
            EXPECT_EQ(count(*db, QStringLiteral("select count(*) from t_auftrag")), 3);
            const QString stored = scalarText(*db, QStringLiteral("select acc_pw from t_lms_account where acc_name = 'DEMO'"));
            EXPECT_TRUE(kv::rights::VerifyPassword(stored, QStringLiteral("Demo2026!")));
            db.reset();
            const ToolRun rerun = kordaventDb({QStringLiteral("demo"), path});
            EXPECT_EQ(rerun.exitCode, 2);
            // The refusal counts what it found, here three orders.
            EXPECT_TRUE(rerun.err.contains(QStringLiteral("Kunden, 3 Aufträge"))) << rerun.err.toStdString();
        }
        if (HasFatalFailure())
            break;
        n += stepping ? 1 : 25;
    }
    // The load ran past statement 200 before finishing, so the kill points covered its whole
    // length.
    EXPECT_GT(lastKilled, 200);
}

// What an older tool left when it was ended between its demo files: the refusal names it.
TEST(DemoDataTest, RefusalSaysWhatAnEarlierHalfLoadLeft)
{
    const QString path = TestDatabase::fresh();
    {
        auto db = TestDatabase::connect(path);
        // Runs only the first demo file, leaving master data with no orders and a DEMO account
        // without a password.
        QFile f(kSourceSchema + QStringLiteral("/demo/010_stammdaten.sql"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        kv::fb::Script script(*db);
        // On failure the script's message is shown.
        ASSERT_TRUE(script.run(QString::fromUtf8(f.readAll()))) << script.failure().message.toStdString();
    }
    const ToolRun r = kordaventDb({QStringLiteral("demo"), path});
    EXPECT_EQ(r.exitCode, 2);
    // The refusal counts zero orders and names both signs of the broken load.
    EXPECT_TRUE(r.err.contains(QStringLiteral("Kunden, 0 Aufträge"))) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("abgebrochenen Laden der Demo-Daten aus (keine Aufträge, Konto DEMO ohne Passwort)")))
        << r.err.toStdString();
}

// Random bytes over one page: upgrade and demo refuse the file before writing and name the cure.
TEST(KordaventDbTest, DamagedDatabasesAreRefused)
{
    const QString healthy = TestDatabase::fresh();
    int customerPointerPage = 0;
    {
        auto db = TestDatabase::connect(healthy);
        // Loads the demo in-process so the customers table has data pages for the damaged-page
        // case.
        kv::dbtool::loadDemo(*db, kSourceSchema);
        // A page surely in use: the pointer page of the customers (a free page is not damage).
        customerPointerPage = kvtest::customersPointerPage(*db);
    }
    // Page 1 is a case of its own, so the customers' pointer page must be a different page.
    ASSERT_GT(customerPointerPage, 1);
    // Page 1 (the page inventory) and page 400 the validation always finds. The customers' pointer
    // page it sometimes lets pass; the demo load reads that page and must refuse all the same.
    const struct {
        int page;
        const char* command;
    } cases[] = {{1, "upgrade"}, {1, "demo"}, {400, "upgrade"}, {400, "demo"}, {customerPointerPage, "demo"}};
    // Each case damages a new copy, so one case's damage never reaches another.
    for (const auto& [page, command] : cases) {
        {
            SCOPED_TRACE(std::to_string(page) + " " + command);
            const QString path = TestDatabase::copyOf(healthy);
            // Overwrites the page in the file copy before the tool opens it.
            ASSERT_TRUE(kvtest::overwritePage(path, page));
            const ToolRun r = kordaventDb({QString::fromLatin1(command), path});
            EXPECT_EQ(r.exitCode, 2) << r.out.toStdString();
            EXPECT_TRUE(r.err.contains(QStringLiteral("ist beschädigt"))) << r.err.toStdString();
            // The refusal names the damage and points to "gbak -b".
            EXPECT_TRUE(r.err.contains(QStringLiteral("gbak -b"))) << r.err.toStdString();
            // Nothing about rights appears on stdout, showing the refusal came before that part of
            // the run.
            EXPECT_FALSE(r.out.contains(QStringLiteral("Berechtigungen"))) << r.out.toStdString();
        }
    }
}

TEST(KordaventDbTest, UpgradeToVersionFiveHashesTheAuthorisationText)
{
    ASSERT_GE(baseVersion(), 5) << "the source schema lost upgrade step 5";
    // A database as version 4 left it, with the authorisation text in clear.
    const QString path = TestDatabase::fresh();
    {
        auto db = TestDatabase::connect(path);
        // Rolls a current database back to version 4 by dropping the later objects.
        dropCreatedAbove(*db, 4);
        exec(*db, QStringLiteral("update t_kv_schema_version set version = 4"));
        // The setup row holds the authorisation text in clear, as version 4 kept it.
        exec(*db, QStringLiteral("insert into t_setup (nr, pwd_replace_preise) values (1, 'Preise umsetzen')"));
    }
    const ToolRun r = kordaventDb({QStringLiteral("upgrade"), path});
    ASSERT_EQ(r.exitCode, 0) << r.out.toStdString() << r.err.toStdString();
    // The clear text appears in neither output stream.
    EXPECT_FALSE(r.out.contains(QStringLiteral("Preise umsetzen")) || r.err.contains(QStringLiteral("Preise umsetzen")));
    auto db = TestDatabase::connect(path);
    EXPECT_EQ(kv::dbtool::readSchemaVersion(*db), baseVersion()); // every later step runs as well
    const QString stored = scalarText(*db, QStringLiteral("select pwd_replace_preise from t_setup where nr = 1"));
    // The stored value is now a hash that verifies the old text.
    EXPECT_TRUE(kv::rights::VerifyPassword(stored, QStringLiteral("Preise umsetzen"))) << stored.toStdString();
    // count() reads the column's character length here. It must be at least as long as the stored
    // hash, or the hash would not have fit.
    EXPECT_GE(count(*db, QStringLiteral("select fl.rdb$character_length from rdb$relation_fields rf join rdb$fields fl"
                                        " on fl.rdb$field_name = rf.rdb$field_source where rf.rdb$relation_name = 'T_SETUP'"
                                        " and rf.rdb$field_name = 'PWD_REPLACE_PREISE'")),
              stored.size());
}
