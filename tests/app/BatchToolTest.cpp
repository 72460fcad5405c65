// kordavent-batch run as cron runs it: a process with the database on its command line.
#include "support/BatchTool.h"
#include "support/Statements.h"
#include "support/TempDir.h"
#include "support/DamagedDatabase.h"
#include "support/TestDatabase.h"

#include "platform/firebird/Statement.h"
#include "platform/firebird/Transaction.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

using kvtest::count;
using kvtest::exec;
using kvtest::TempDir;
using kvtest::TestDatabase;

namespace {

using kvtest::ToolRun;

// Returns an empty array when the file cannot be opened, so two hashes of an unreadable file
// compare equal.
QByteArray hashOf(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// A date at midnight, which is the form the tests bind against the calendar's datum column.
QDateTime day(int y, int m, int d)
{
    return QDateTime(QDate(y, m, d), QTime(0, 0));
}

// Every calendar row as "anwart|dd.MM.yyyy|werk|name", in key order.
QStringList calendarRows(const QString& file)
{
    auto db = TestDatabase::connect(file);
    kv::fb::Transaction tx(*db);
    // Ordering by nr makes two reads of an unchanged table return equal lists.
    kv::fb::Cursor c(tx, QStringLiteral("select anwart, datum, werk, name from t_ze_kalendarium order by nr"));
    QStringList rows;
    while (c.next())
        rows << QStringLiteral("%1|%2|%3|%4")
                    .arg(c.asString(0), c.value(1).toDateTime().date().toString(QStringLiteral("dd.MM.yyyy")))
                    .arg(c.asInt64(2))
                    .arg(c.asString(3));
    tx.commit();
    return rows;
}

// With the default "1=1" the count covers the whole calendar. Params bind the "?" placeholders of
// where, in order.
qint64 calendarCount(const QString& file, const QString& where = QStringLiteral("1=1"), const QVariantList& params = {})
{
    auto db = TestDatabase::connect(file);
    return count(*db, QStringLiteral("select count(*) from t_ze_kalendarium where ") + where, params);
}

class BatchTool : public ::testing::Test {
protected:
    // The per-user folder (log) and an installation folder without Kordavent.cfg: the tool runs
    // as on a server where only the tool is installed.
    TempDir userData;
    TempDir install;

    // Passes both temporary folders and any extra environment variables to runBatchTool. The
    // server test uses this to hand over ISC_USER and ISC_PASSWORD.
    ToolRun run(const QStringList& args, const QProcessEnvironment& extra = {}) const
    {
        return kvtest::runBatchTool(args, userData, install, extra);
    }

    // Everything the program's log got in the per-user folder.
    QString logText() const
    {
        // Reads every *.log file in the folder, so the assertions do not depend on the log file's
        // name.
        const QString folder = userData.path() + QStringLiteral("Kordavent/Log/");
        QString text;
        for (const QString& name : QDir(folder).entryList({QStringLiteral("*.log")}, QDir::Files))
        {
            QFile f(folder + name);
            if (f.open(QIODevice::ReadOnly))
                text += QString::fromUtf8(f.readAll());
        }
        return text;
    }
};

// Help is a successful call: exit 0 with the usage on stdout. A call with no arguments is a bad
// call: exit 2 with the same usage line on stderr.
TEST_F(BatchTool, HelpAndNoArgumentsListTheCommands)
{
    const QString feiertage = QStringLiteral("kordavent-batch feiertage DATENBANK --jahr N [--anwart KZ]");
    const ToolRun help = run({QStringLiteral("help")});
    EXPECT_EQ(help.exitCode, 0) << help.err.toStdString();
    EXPECT_TRUE(help.out.contains(feiertage)) << help.out.toStdString();
    EXPECT_TRUE(help.out.contains(QStringLiteral("fehlenden Feiertage"))) << help.out.toStdString();

    const ToolRun none = run({});
    EXPECT_EQ(none.exitCode, 2);
    EXPECT_TRUE(none.err.contains(feiertage)) << none.err.toStdString();
}

// Bad calls end with 2 and a German message and leave the calendar as it was; where the tool must
// not even open the database, the file stays byte for byte the same.
TEST_F(BatchTool, BadInputChangesNothing)
{
    struct Case {
        QStringList args; // "DB" stands for the database copy
        QString message;
        bool fileUntouched;
    };
    // The first three cases are refused before the database would be opened, so their file must
    // stay byte-identical. The other cases open the database and only have to leave the calendar
    // empty. The year cases show that 1582 and 10000 are both rejected.
    const Case cases[] = {
        {{"gibtsnicht", "DB", "--jahr", "2027"}, "Unbekannter Befehl: gibtsnicht", true},
        {{"feiertage"}, "Die Datenbank fehlt.", true},
        {{"feiertage", "--jahr", "2027"}, "Die Datenbank fehlt.", true},
        {{"feiertage", "DB"}, "Option --jahr fehlt.", false},
        {{"feiertage", "DB", "--jahr"}, "Option --jahr ohne Wert.", false},
        {{"feiertage", "DB", "--jahr", "abc"}, "'abc' ist keine gültige Jahreszahl.", false},
        {{"feiertage", "DB", "--jahr", "1582"}, "'1582' ist keine gültige Jahreszahl.", false},
        {{"feiertage", "DB", "--jahr", "10000"}, "'10000' ist keine gültige Jahreszahl.", false},
        {{"feiertage", "DB", "--jahr", "2027", "--werk", "1"}, "Unbekannte Option: --werk", false},
        {{"feiertage", "DB", "--jahr", "2027", "--anwart", "FEIERTAG-11"},
         "'FEIERTAG-11' ist kein gültiges Kennzeichen für Feiertage", false},
    };
    // All cases share one database. Because the count is checked after each run, a zero also
    // proves that no earlier case wrote rows.
    const QString file = TestDatabase::fresh();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        QStringList args = c.args;
        // The placeholder "DB" is replaced in a copy of the case's arguments, so the case table
        // itself stays unchanged.
        for (QString& a : args)
            if (a == QLatin1String("DB"))
                a = file;
        // The hash is taken anew before every run, so each case is compared only with the state
        // just before it.
        const QByteArray before = hashOf(file);
        const ToolRun r = run(args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
        // A bad call writes only to stderr.
        EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
        if (c.fileUntouched) {
            EXPECT_EQ(hashOf(file), before);
        }
        EXPECT_EQ(calendarCount(file), 0);
    }
}

TEST_F(BatchTool, MissingDatabaseIsNotCreated)
{
    TempDir dir;
    // The path points into an empty temporary folder. The tool must report the missing file and
    // must not create an empty database there.
    const QString file = dir.file(QStringLiteral("fehlt.fdb"));
    const ToolRun r = run({QStringLiteral("feiertage"), file, QStringLiteral("--jahr"), QStringLiteral("2027")});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.contains(QStringLiteral("Die Datei \"%1\" existiert nicht.").arg(file))) << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(file));
}

// 2027 in plant 1 (Bayern): Neujahr, Heilige Drei Könige, Karfreitag, Ostersonntag, Ostermontag,
// 1. Mai, Christi Himmelfahrt, Pfingstsonntag, Pfingstmontag, Fronleichnam, Mariä Himmelfahrt,
// 3. Oktober, Allerheiligen, Volkstrauertag, Totensonntag, both Christmas days: 17.
// Plant 2 (NRW) has neither 6 January nor 15 August: 15.
TEST_F(BatchTool, FeiertageWritesTheYearOnce)
{
    const QString file = TestDatabase::fresh();
    const QStringList args{QStringLiteral("feiertage"), file, QStringLiteral("--jahr"), QStringLiteral("2027")};
    const ToolRun first = run(args);
    ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();
    // The total is 17 days for plant 1 plus 15 for plant 2, which gives the 32 in the message.
    EXPECT_EQ(first.out.trimmed(), QStringLiteral("Es wurden 32 fehlende Feiertage für 2027 eingetragen."));
    EXPECT_EQ(calendarCount(file, QStringLiteral("werk = 1 and anwart = 'FT' and jahr = 2027 and festtag = 1")), 17);
    EXPECT_EQ(calendarCount(file, QStringLiteral("werk = 2 and anwart = 'FT' and jahr = 2027 and festtag = 1")), 15);
    const QString byDay = QStringLiteral("datum = ? and werk = ? and name = ?");
    for (int werk : {1, 2}) {
        EXPECT_EQ(calendarCount(file, byDay, {day(2027, 1, 1), werk, QStringLiteral("Neujahr")}), 1) << werk;
        EXPECT_EQ(calendarCount(file, byDay, {day(2027, 3, 26), werk, QStringLiteral("Karfreitag")}), 1) << werk;
    }
    // 15 August exists once in the whole table, and only for plant 1.
    EXPECT_EQ(calendarCount(file, QStringLiteral("datum = ?"), {day(2027, 8, 15)}), 1);
    EXPECT_EQ(calendarCount(file, QStringLiteral("datum = ? and werk = 1"), {day(2027, 8, 15)}), 1);
    EXPECT_TRUE(logText().contains(QStringLiteral("Es wurden 32 fehlende Feiertage für 2027 eingetragen.")))
        << logText().toStdString();

    // The rows are captured before the second run. The second run finds nothing missing, prints
    // the "keine" message and leaves every row as it was.
    const QStringList rows = calendarRows(file);
    const ToolRun second = run(args);
    EXPECT_EQ(second.exitCode, 0) << second.err.toStdString();
    EXPECT_EQ(second.out.trimmed(), QStringLiteral("Es wurden keine fehlende Feiertage für 2027 errechnet."));
    EXPECT_EQ(calendarRows(file), rows);
}

// Only the days a plant lacks in that kind are written; another kind is a calendar of its own.
TEST_F(BatchTool, FeiertageAddsOnlyWhatIsMissing)
{
    const QString file = TestDatabase::fresh();
    {
        auto db = TestDatabase::connect(file);
        // This Neujahr row for plant 1, kind FT, is already present, so the tool writes 32 − 1 =
        // 31 days. The count of 1 afterwards shows it did not write a duplicate.
        exec(*db, QStringLiteral("insert into t_ze_kalendarium (anwart, datum, jahr, monat, tag, name, werk, festtag) "
                                 "values ('FT', ?, 2027, 1, 1, 'Neujahr', 1, 1)"), {day(2027, 1, 1)});
    }
    const ToolRun ft = run({QStringLiteral("feiertage"), file, QStringLiteral("--jahr"), QStringLiteral("2027")});
    ASSERT_EQ(ft.exitCode, 0) << ft.err.toStdString();
    EXPECT_EQ(ft.out.trimmed(), QStringLiteral("Es wurden 31 fehlende Feiertage für 2027 eingetragen."));
    EXPECT_EQ(calendarCount(file, QStringLiteral("datum = ? and werk = 1"), {day(2027, 1, 1)}), 1);

    // Kind U is checked on its own, so it gets all 32 days even though FT already has them. The
    // total becomes 1 + 31 + 32 = 64.
    const ToolRun u = run({QStringLiteral("feiertage"), file, QStringLiteral("--anwart"), QStringLiteral("U"),
                           QStringLiteral("--jahr"), QStringLiteral("2027")});
    ASSERT_EQ(u.exitCode, 0) << u.err.toStdString();
    EXPECT_EQ(u.out.trimmed(), QStringLiteral("Es wurden 32 fehlende Feiertage für 2027 eingetragen."));
    EXPECT_EQ(calendarCount(file, QStringLiteral("anwart = 'U'")), 32);
    EXPECT_EQ(calendarCount(file), 64);
}

// The rows go in one transaction: a refusal of the database in December leaves January empty too.
TEST_F(BatchTool, FailedWriteLeavesNoRows)
{
    const QString file = TestDatabase::fresh();
    {
        auto db = TestDatabase::connect(file);
        db->executeImmediate(QStringLiteral("create exception e_kalender_gesperrt 'Kalender gesperrt'"));
        // The trigger refuses every December row. Earlier months were inserted before the refusal,
        // so a count of 0 afterwards shows the whole year was rolled back.
        db->executeImmediate(QStringLiteral(
            "create trigger t_ze_kalendarium_test for t_ze_kalendarium active before insert position 20 as "
            "begin if (new.monat = 12) then exception e_kalender_gesperrt; end"));
    }
    const ToolRun r = run({QStringLiteral("feiertage"), file, QStringLiteral("--jahr"), QStringLiteral("2027")});
    // Exit 1 marks a database failure during the run. Exit 2 is kept for bad calls.
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("Es ist ein Fehler aufgetreten! Die Feiertage für 2027 wurden nicht eingetragen.")))
        << r.err.toStdString();
    EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
    EXPECT_EQ(calendarCount(file), 0);
    // The database's reason is in the log for whoever reads the cron job's failure.
    EXPECT_TRUE(logText().contains(QStringLiteral("Kalender gesperrt"))) << logText().toStdString();
}

// On a server the login comes from ISC_USER/ISC_PASSWORD only, and never reaches the log.
TEST_F(BatchTool, ServerLoginFromTheEnvironment)
{
    const QString file = TestDatabase::fresh();
    kvtest::TestServer server;
    const kv::fb::ConnectParams admin = server.params(file);
    const QStringList args{QStringLiteral("feiertage"), admin.database, QStringLiteral("--jahr"), QStringLiteral("2027")};

    // A wrong password must be refused with exit 1 and the "cannot be opened" message. The correct
    // login then succeeds.
    QProcessEnvironment wrong;
    wrong.insert(QStringLiteral("ISC_USER"), admin.user);
    wrong.insert(QStringLiteral("ISC_PASSWORD"), admin.password + QStringLiteral("x"));
    const ToolRun refused = run(args, wrong);
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("kann nicht geöffnet werden"))) << refused.err.toStdString();

    QProcessEnvironment login;
    login.insert(QStringLiteral("ISC_USER"), admin.user);
    login.insert(QStringLiteral("ISC_PASSWORD"), admin.password);
    const ToolRun ok = run(args, login);
    EXPECT_EQ(ok.exitCode, 0) << ok.err.toStdString();
    EXPECT_EQ(ok.out.trimmed(), QStringLiteral("Es wurden 32 fehlende Feiertage für 2027 eingetragen."));
    {
        // The result is checked through a server connection of its own, with the same login as the
        // tool.
        kv::fb::Connection c(admin);
        EXPECT_EQ(count(c, QStringLiteral("select count(*) from t_ze_kalendarium where anwart = 'FT'")), 32);
    }
    // A correct login leaves the password out of every log file.
    EXPECT_FALSE(logText().contains(admin.password));
}

} // namespace

// A damaged page the job reads is refused as kordavent-db and the program refuse it: the
// damaged-database message with the cure, exit 2, not a raw engine error.
TEST_F(BatchTool, DamagedDatabaseIsRefusedWithTheCure)
{
    const QString file = TestDatabase::fresh();
    int page = 0;
    {
        auto db = TestDatabase::connect(file);
        // This gets the page number of the table's pointer page. The guard below keeps the
        // overwrite away from pages 0 and 1.
        page = kvtest::pointerPage(*db, QStringLiteral("T_ZE_KALENDARIUM"));
    }
    ASSERT_GT(page, 1);
    ASSERT_TRUE(kvtest::overwritePage(file, page));
    const ToolRun r = run({QStringLiteral("feiertage"), file, QStringLiteral("--jahr"), QStringLiteral("2027")});
    // A damaged file is handled like a bad call: exit 2, a message naming the damage and the gbak
    // -b cure, and nothing on stdout.
    EXPECT_EQ(r.exitCode, 2) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("ist beschädigt"))) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("gbak -b"))) << r.err.toStdString();
    EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
}
