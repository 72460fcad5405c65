/*
 * Tests the master-data window TStammdaten and its data object against a fresh test database. Each
 * test builds a window for a module number, works through the window's main dataset, and then
 * checks the outcome with plain SQL reads that bypass the dataset. The fixture seeds shipping
 * methods 1 to 3, group 7 and carriers 4 and 5 before every test, and the expectations below
 * depend on exactly these rows. Further tests cover deep links, ShowRecord, the plant-calendar
 * store, key handling, hidden columns, keys assigned on insert, and a screenshot of the demo
 * company.
 */
#include "app/dbtool/DemoData.h"
#include "data/SharedDM.h"
#include "core/helpers/Calendar.h"
#include "platform/dataset/Connection.h"
#include "platform/dataset/DataSource.h"
#include "platform/dataset/TOBK_Query.h"
#include "platform/dbwidgets/DataBars.h"
#include "platform/dbwidgets/TOBK_Grid.h"
#include "platform/firebird/Statement.h"
#include "platform/firebird/Transaction.h"
#include "shell/stammdaten/PlantCalendarStore.h"
#include "shell/stammdaten/Stammdaten.h"
#include "shell/stammdaten/StammdatenTables.h"
#include "support/Statements.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QSet>

namespace {

class StammdatenTest : public ::testing::Test {
protected:
    // Owns the raw database connection; conn wraps it, so conn has to go first on teardown.
    std::unique_ptr<kv::fb::Connection> db;
    std::unique_ptr<kv::TOBK_Connection> conn;

    void SetUp() override {
        // A fresh database per test, so the fixed keys inserted below never collide with another
        // test's rows.
        db = kvtest::TestDatabase::connect(kvtest::TestDatabase::fresh());
        conn = std::make_unique<kv::TOBK_Connection>(*db);
        // Two shipping methods carry LKZ 'DE' and one carries 'AT'; the filter tests count on this
        // 2:1 split.
        exec("insert into t_versandart (nr, name, lkz) values (1, 'Abholung', 'DE')");
        exec("insert into t_versandart (nr, name, lkz) values (2, 'Spedition frei Haus', 'DE')");
        exec("insert into t_versandart (nr, name, lkz) values (3, 'Paketdienst', 'AT')");
        exec("insert into t_konzern (nr, name) values (7, 'Nordpack Holding')");
        exec("insert into t_spedition (nr, name, plz_ort) values (4, 'Schnell Logistik', '85049 Ingolstadt')");
        exec("insert into t_spedition (nr, name, plz_ort) values (5, 'Weser Transporte', '33602 Bielefeld')");
    }
    void TearDown() override {
        // Resets the wrapper before the connection it refers to.
        conn.reset();
        db.reset();
    }
    void exec(const char* sql) { kvtest::exec(*db, QString::fromUtf8(sql)); }
    // Returns the single value of a query, with the parameters bound in order.
    QVariant read(const QString& sql, const QVariantList& params = {}) { return kvtest::scalar(*db, sql, params); }
};

// For each case: open the module's window, check that it maps to the expected table, locate the
// seeded row, change one column, post it, and read the column back from the database to prove that
// the write reached the table.
TEST_F(StammdatenTest, EditsARowOfThreeTables) {
    struct Case { int module; const char* table; int nr; const char* column; const char* value; };
    const Case cases[] = {
        {815, "t_versandart", 2, "NAME", "Spedition unfrei"},
        {813, "t_konzern", 7, "NAME", "Nordpack Gruppe"},
        {818, "t_spedition", 5, "PLZ_ORT", "33604 Bielefeld"},
    };
    for (const Case& c : cases) {
        // The third argument grants the edit right; with false the dataset cannot be modified, as
        // the next test shows.
        kv::TStammdaten w(c.module, *conn, true);
        EXPECT_EQ(w.Data().Table(), c.table);
        kv::Dataset& q = *w.MainQuery();
        ASSERT_TRUE(q.isActive());
        // Stops the case at once if the seeded row is not in the opened dataset, instead of
        // editing whatever row is current.
        ASSERT_TRUE(q.locate({"NR"}, {c.nr}));
        q.edit();
        q.setValue(c.column, QString::fromUtf8(c.value));
        q.post();
        // The column and table names come only from the fixed case table above, so formatting them
        // into the SQL text is limited to those literals.
        EXPECT_EQ(read(QStringLiteral("select %1 from %2 where nr=?").arg(c.column, c.table), {c.nr}).toString(),
                  QString::fromUtf8(c.value)) << c.table;
    }
}

TEST_F(StammdatenTest, WithoutEditRightTheTableIsReadOnly) {
    kv::TStammdaten w(815, *conn, false);
    EXPECT_FALSE(w.MainQuery()->canModify());
}

TEST_F(StammdatenTest, ModuleWithoutTableIsRefused) {
    // A module number with no entry in the table map cannot build a data object; the constructor
    // throws instead of opening nothing.
    EXPECT_THROW(kv::TStammdatenData(999, *conn, true), kv::Error);
}

// Walks the whole table map: every module number lies between 800 and 990, none appears twice, and
// every table opens on the fresh schema.
TEST_F(StammdatenTest, EveryMappedTableOpens) {
    int count = 0;
    const kv::StammdatenTable* tables = kv::StammdatenTables(&count);
    // Guards against an empty map, in which case the loop would pass vacuously.
    ASSERT_GE(count, 70); // the table map was read
    QSet<int> seen;
    for (int i = 0; i < count; ++i) {
        EXPECT_GE(tables[i].module, 800);
        EXPECT_LE(tables[i].module, 990);
        EXPECT_FALSE(seen.contains(tables[i].module)) << tables[i].module;
        seen.insert(tables[i].module);
        kv::TStammdatenData data(tables[i].module, *conn, true);
        EXPECT_NO_THROW(data.Open()) << tables[i].table;
    }
}

// A source window filtered to LKZ 'DE' and positioned on row 2 produces link arguments. A target
// window filtered to 'AT' then opens that link, and must replace its criteria and position on the
// row.
TEST_F(StammdatenTest, DeepLinkWithFilterReplacesCriteriaAndPositionsTheRow) {
    kv::TStammdaten source(815, *conn, true);
    kv::Dataset& sq = *source.MainQuery();
    sq.enterSearch();
    sq.setCriterion("LKZ", "DE");
    sq.applySearch();
    ASSERT_TRUE(sq.locate({"NR"}, {2}));
    // The key part comes first and the filter part second, each introduced by a slash.
    const QString args = source.LinkArguments(true, true);
    EXPECT_TRUE(args.startsWith("/NR=2/?filter=")) << args.toStdString();

    // A window with other criteria in force opens the link.
    kv::TStammdaten target(815, *conn, true);
    kv::Dataset& tq = *target.MainQuery();
    tq.enterSearch();
    tq.setCriterion("LKZ", "AT");
    tq.applySearch();
    // Under the 'AT' criterion only the seeded row 3 is in the list.
    ASSERT_EQ(tq.value("NR").toInt(), 3);
    // Splits the arguments into the two list elements OpenFromLink takes. With "/NR=2/?filter=X",
    // f is 5, so mid(1, 4) gives "NR=2" and mid(6) gives "?filter=X".
    const int f = args.indexOf("/?filter=");
    target.OpenFromLink({args.mid(1, f - 1), args.mid(f + 1)});
    EXPECT_EQ(tq.criterion("LKZ"), "DE");
    EXPECT_EQ(tq.value("NR").toInt(), 2);
    tq.fetchAll();
    // The 'DE' criterion now in force admits rows 1 and 2.
    EXPECT_EQ(tq.rowCount(), 2);

    // Without a filter only the row moves; an unknown key leaves the first row.
    target.OpenFromLink({"NR=1"});
    EXPECT_EQ(tq.value("NR").toInt(), 1);
    EXPECT_EQ(tq.criterion("LKZ"), "DE");
    // Key 77 does not exist, so the current row does not change.
    target.OpenFromLink({"NR=77"});
    EXPECT_EQ(tq.value("NR").toInt(), 1);

    // Unknown columns and quotes in a link are harmless: no SQL is built from them.
    EXPECT_NO_THROW(target.OpenFromLink({"NR=3", "?filter=CTL.TStammdaten.GIBTS_NICHT=1||CTL.TStammdaten.NAME=x' or '1'='1"}));
    EXPECT_EQ(tq.criterion("LKZ"), "");
    tq.fetchAll();
    EXPECT_EQ(tq.rowCount(), 0);
}

// ShowRecord takes either a bare key, which positions the current list, or
// "CTL.TStammdaten.<column>=<value>" strings, which are applied as search criteria.
TEST_F(StammdatenTest, ShowRecordPositionsOnTheKeyOrAppliesStoredCriteria) {
    kv::TStammdaten w(818, *conn, true);
    EXPECT_TRUE(w.ShowRecord(818, {"5"}));
    EXPECT_EQ(w.MainQuery()->value("NR").toInt(), 5);
    EXPECT_TRUE(w.ShowRecord(818, {"4"}));
    EXPECT_EQ(w.MainQuery()->value("NR").toInt(), 4);
    // Only carrier 5 has this place, so the list narrows to one row, positioned on it.
    EXPECT_TRUE(w.ShowRecord(818, {"CTL.TStammdaten.PLZ_ORT=33602 Bielefeld"}));
    EXPECT_EQ(w.MainQuery()->value("NR").toInt(), 5);
    w.MainQuery()->fetchAll();
    EXPECT_EQ(w.MainQuery()->rowCount(), 1);
    // A criterion the column refuses does not stay in force: the list shows all rows again and
    // positioning on a key still works.
    EXPECT_THROW(w.ShowRecord(818, {"CTL.TStammdaten.NR=5 or 1=1"}), kv::Error);
    EXPECT_EQ(w.MainQuery()->state(), kv::DatasetState::Browse);
    EXPECT_TRUE(w.MainQuery()->criteria().isEmpty());
    w.MainQuery()->fetchAll();
    EXPECT_GT(w.MainQuery()->rowCount(), 1);
    EXPECT_TRUE(w.ShowRecord(818, {"4"}));
    EXPECT_EQ(w.MainQuery()->value("NR").toInt(), 4);
}

// Entries are identified by code, date and plant number. Inserting three rows must give three
// distinct keys, and must fill the month column from the date.
TEST_F(StammdatenTest, PlantCalendarStoreWritesHolidaysWithKeysFromTheGenerator) {
    kv::PlantCalendarStore store(*db);
    const QDate d(2027, 1, 1);
    EXPECT_FALSE(store.HasEntry("U", d, 1));
    // Two rows share code and date but differ in plant, and both are stored as separate entries.
    ASSERT_TRUE(store.InsertRows({{"U", d, "Neujahr", 1}, {"U", d, "Neujahr", 2}, {"U", QDate(2027, 1, 6), "Heilige Drei Könige", 1}}));
    EXPECT_TRUE(store.HasEntry("U", d, 1));
    EXPECT_TRUE(store.HasEntry("U", d, 2));
    EXPECT_FALSE(store.HasEntry("U", QDate(2027, 1, 6), 2));
    EXPECT_FALSE(store.HasEntry("A", d, 1));
    EXPECT_EQ(read("select count(distinct nr) from t_ze_kalendarium").toInt(), 3);
    EXPECT_EQ(read("select name from t_ze_kalendarium where werk=1 and datum=?", {QDateTime(QDate(2027, 1, 6), QTime())}).toString(), "Heilige Drei Könige");
    EXPECT_EQ(read("select monat from t_ze_kalendarium where werk=1 and datum=?", {QDateTime(QDate(2027, 1, 6), QTime())}).toInt(), 1);

    // Holidays already there are not proposed again.
    const QList<kv::HolidayRow> missing = kv::MissingHolidayRows(2027, "U", store);
    for (const auto& r : missing)
        EXPECT_FALSE(r.datum == d) << r.name.toStdString();
    EXPECT_FALSE(missing.isEmpty());

    // A failing write leaves nothing behind.
    const int before = read("select count(*) from t_ze_kalendarium").toInt();
    // The second row's 200-character code is expected to be refused. The call returns false, and
    // the first row of the same batch must not remain, so the count is unchanged.
    EXPECT_FALSE(store.InsertRows({{"U", QDate(2027, 5, 1), "Tag der Arbeit", 1}, {QString(200, 'X'), QDate(2027, 5, 1), "zu lang", 2}}));
    EXPECT_EQ(read("select count(*) from t_ze_kalendarium").toInt(), before);
}

// Only the calendar module's window gets the child widget that generates holidays; other
// master-data windows lack it.
TEST_F(StammdatenTest, CalendarWindowOffersTheHolidayCommand) {
    kv::TStammdaten cal(910, *conn, true);
    EXPECT_NE(cal.findChild<QWidget*>("ErzeugeFeiertage"), nullptr);
    kv::TStammdaten other(815, *conn, true);
    EXPECT_EQ(other.findChild<QWidget*>("ErzeugeFeiertage"), nullptr);
}

// With a row being edited, Return must not post it, so the state stays Edit. Escape must cancel
// the edit, restoring the field value and leaving the database row untouched.
TEST_F(StammdatenTest, EscapeCancelsTheEditAndEnterIsSwallowed) {
    kv::TStammdaten w(815, *conn, true);
    kv::Dataset& q = *w.MainQuery();
    ASSERT_TRUE(q.locate({"NR"}, {1}));
    q.edit();
    q.setValue("NAME", QStringLiteral("geändert"));
    // Marks the window's data source as focused before the keys are sent, because the checks below
    // depend on the keys reaching the dataset being edited.
    w.findChild<kv::TOBK_DataSource*>("obk_DataSource1")->setFocused();
    QTest::keyClick(&w, Qt::Key_Return);
    EXPECT_EQ(q.state(), kv::DatasetState::Edit);
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_EQ(q.state(), kv::DatasetState::Browse);
    EXPECT_EQ(q.value("NAME").toString(), "Abholung");
    EXPECT_EQ(read("select name from t_versandart where nr=1").toString(), "Abholung");
}

// The personnel table opened through this module hides PIN, badge number, distance and note.
// Posting an email change must leave those hidden columns as they were in the database.
TEST_F(StammdatenTest, SalesClerksShowTheirContactColumnsOnly) {
    exec("insert into t_personal (nr, name, vorname, verkaufsnr, email, ausweisnr, pin) values (1001, 'Schmidt', 'Anna', 1, 'a.schmidt@example.org', '4711', 'hash')");
    kv::TStammdaten w(812, *conn, true);
    EXPECT_EQ(w.Data().Table(), "t_personal");
    kv::Dataset& q = *w.MainQuery();
    ASSERT_TRUE(q.locate({"NR"}, {1001}));
    EXPECT_EQ(q.value("VERKAUFSNR").toInt(), 1);
    for (const char* hidden : {"PIN", "AUSWEISNR", "ENTFERNUNG", "NOTIZ"})
        EXPECT_EQ(q.findField(hidden), nullptr) << hidden;
    q.edit();
    q.setValue("EMAIL", QStringLiteral("verkauf@example.org"));
    q.post();
    // The concatenation is non-null only because every column it joins was set in the insert
    // above.
    EXPECT_EQ(read("select email || ':' || pin || ':' || ausweisnr from t_personal where nr=1001").toString(),
              "verkauf@example.org:hash:4711");
}

// In each of the four tables, two appended rows must get keys 1 and 2 from the database on
// posting, without the dataset supplying them. Every row must also have its last-change date
// filled.
TEST_F(StammdatenTest, NewRowsOfTheNewMasterTablesGetTheirKeyFromTheGenerator) {
    struct Case { int module; const char* table; const char* column; const char* value; };
    const Case cases[] = {
        {830, "t_warengruppe", "BEZEICHNUNG", "Wellpappe"},
        {926, "t_ze_gzart", "BEZEICHNUNG", "Überstunden"},
        {951, "t_dokgruppe", "DOKGRUPPENAME", "Zeichnungen"},
        {802, "t_kampagne", "KURZ", "MA001"},
    };
    for (const Case& c : cases) {
        kv::TStammdaten w(c.module, *conn, true);
        kv::Dataset& q = *w.MainQuery();
        for (int i = 0; i < 2; ++i) {
            q.append();
            q.setValue(c.column, QString::fromUtf8(c.value));
            q.post();
            // On a fresh database the first key handed out is 1, and the dataset must read the
            // assigned key back after post.
            EXPECT_EQ(q.value("NR").toInt(), i + 1) << c.table; // the key the trigger gave comes back
        }
        // Ordering in the inner select makes list() join the rows in key order, for example
        // "1:Wellpappe,2:Wellpappe".
        EXPECT_EQ(read(QStringLiteral("select list(nr || ':' || %1, ',') from (select * from %2 order by nr)").arg(c.column, c.table)).toString(),
                  QStringLiteral("1:%1,2:%1").arg(QString::fromUtf8(c.value))) << c.table;
        // No row may be left without its change date after the inserts.
        EXPECT_EQ(read(QStringLiteral("select count(*) from %1 where letzte_aenderung_vom is null").arg(c.table)).toInt(), 0) << c.table;
    }
}

// The picture of the documentation: a master-data window on the demo company.
TEST(StammdatenDemoTest, Screenshot) {
    auto db = kvtest::TestDatabase::connect(kvtest::TestDatabase::fresh());
    // Loads the demo company's data from the schema folder before the window opens.
    kv::dbtool::loadDemo(*db, QStringLiteral(KV_SOURCE_DIR "/schema"));
    kv::TOBK_Connection conn(*db);
    // Applies the program's field labels and formats to each field the connection creates, so the
    // picture matches the running program.
    conn.fieldDictionary = [](kv::Field& f) { kv::TShared_DM::applyDictionary(f); }; // labels and formats as in the program
    kv::TStammdaten w(802, conn, true);
    w.setWindowTitle("Kampagne");
    w.resize(900, 420);
    w.show();
    // Lets the shown window lay out and paint before it is grabbed.
    QApplication::processEvents();
    // The picture is saved only when the environment names a folder; the row count is checked
    // either way.
    if (const QByteArray dir = qgetenv("KV_SCREENSHOT_DIR"); !dir.isEmpty())
        ASSERT_TRUE(w.grab().save(QString::fromLocal8Bit(dir) + "/stammdaten.png"));
    // The demo company's campaign table is expected to hold exactly two rows.
    EXPECT_EQ(w.Grid()->model()->rowCount(), 2);
}

} // namespace
