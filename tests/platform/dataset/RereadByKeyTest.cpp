// Rows that fell out of the resident window are read again by key: another station's inserts
// and deletes ahead of them must neither shift nor duplicate them.
#include "DatasetFixture.h"

#include "platform/dataset/DatasetModel.h"

#include <QSignalSpy>

#include <algorithm>

namespace {

// One table shape. Every table has a sort column POS (10, 20, …) and a text TXT; the key
// columns are scrambled against POS, so the key order is not the shown order.
struct RereadCase {
    const char* name;
    QStringList ddl;
    const char* fill; // execute block with the 600 rows, loop variable :i
    const char* sql;
    const char* updateTable; // empty: read-only
    QStringList identity;    // columns that tell rows apart in the test
    const char* insertSql;   // another station's row: :n (new key number), :pos
    const char* rowWhere;    // the row of the identity values (named like the columns)
    bool editable;
};

void PrintTo(const RereadCase& c, std::ostream* out)
{
    *out << c.name;
}

const QList<RereadCase>& cases()
{
    static const QList<RereadCase> list = {
        {"OneColumnKey",
         {"create table t_rr (k1 integer not null primary key, pos integer, txt varchar(30))"},
         "execute block as declare i integer = 0; begin while (i < 600) do begin "
         "insert into t_rr values (1000 + mod(:i * 7, 600), :i * 10, 'Zeile ' || :i); i = i + 1; end end",
         "select k1, pos, txt from t_rr order by pos",
         "t_rr",
         {"K1"},
         "insert into t_rr (k1, pos, txt) values (:n, :pos, 'neu')",
         "k1 = :k1",
         true},
        {"OneColumnKeySortedDescending",
         {"create table t_rr (k1 integer not null primary key, pos integer, txt varchar(30))"},
         "execute block as declare i integer = 0; begin while (i < 600) do begin "
         "insert into t_rr values (1000 + mod(:i * 7, 600), :i * 10, 'Zeile ' || :i); i = i + 1; end end",
         "select r.txt, r.pos, r.k1 from t_rr r order by r.pos desc",
         "t_rr",
         {"K1"},
         "insert into t_rr (k1, pos, txt) values (:n, :pos, 'neu')",
         "k1 = :k1",
         true},
        {"TwoColumnKey",
         {"create table t_rr2 (k1 integer not null, k2 varchar(20) not null, pos integer, txt varchar(30), "
          "primary key (k1, k2))"},
         "execute block as declare i integer = 0; begin while (i < 600) do begin "
         "insert into t_rr2 values (mod(:i, 7), 'K' || cast(599 - :i as integer), :i * 10, 'Zeile ' || :i); i = i + 1; "
         "end end",
         "select k2, k1, pos, txt from t_rr2 order by pos",
         "t_rr2",
         {"K1", "K2"},
         "insert into t_rr2 (k1, k2, pos, txt) values (mod(:n, 7), 'N' || cast(:n as integer), :pos, 'neu')",
         "k1 = :k1 and k2 = :k2",
         true},
        {"NoPrimaryKeyUsesDbKey",
         {"create table t_rr3 (k1 integer, pos integer, txt varchar(30))"},
         "execute block as declare i integer = 0; begin while (i < 600) do begin "
         "insert into t_rr3 values (1000 + mod(:i * 7, 600), :i * 10, 'Zeile ' || :i); i = i + 1; end end",
         "select * from t_rr3 order by pos",
         "t_rr3",
         {"K1"},
         "insert into t_rr3 (k1, pos, txt) values (:n, :pos, 'neu')",
         "k1 = :k1",
         false},
        {"JoinWithoutUpdateTableUsesBothDbKeys",
         {"create table t_rr3 (k1 integer, pos integer, txt varchar(30))",
          "create table t_rrg (id integer, name varchar(10))"},
         "execute block as declare i integer = 0; begin "
         "insert into t_rrg values (0, 'Null'); insert into t_rrg values (1, 'Eins'); "
         "insert into t_rrg values (2, 'Zwei'); while (i < 600) do begin "
         "insert into t_rr3 values (1000 + mod(:i * 7, 600), :i * 10, 'Zeile ' || :i); i = i + 1; end end",
         "select r.k1, g.name, r.pos, r.txt from t_rr3 r join t_rrg g on g.id = mod(r.k1, 3) order by r.pos",
         "",
         {"K1", "NAME"},
         "insert into t_rr3 (k1, pos, txt) values (:n, :pos, 'neu')",
         "k1 = :k1",
         false},
    };
    return list;
}

class RereadByKeyTest : public DatasetTest, public ::testing::WithParamInterface<RereadCase> {
protected:
    // A statement of another workstation, committed; the first value of its row.
    QVariant otherStation(const QString& sql, const QVariantMap& params = {})
    {
        auto other = kvtest::TestDatabase::connect(path);
        kv::fb::Transaction tr(*other);
        kv::fb::Statement st(tr, sql);
        for (const QString& name : st.paramNames())
            st.setParam(name, params.value(name.toUpper()));
        st.execute();
        const QVariant v = st.hasRow() ? st.value(0) : QVariant();
        tr.commit();
        return v;
    }

    static std::string identityOf(kv::Dataset& q, int row, const QStringList& columns)
    {
        QStringList parts;
        for (const QString& c : columns)
            parts << q.valueAt(row, q.fieldByName(c).index()).toString().trimmed();
        return parts.join(u'/').toStdString();
    }

    // Walks to the last row; the rows of the start fall out of the resident window. Each row's
    // identity columns and POS, as seen.
    static QList<QVariantMap> walkToEnd(kv::Dataset& q, const QStringList& columns)
    {
        QList<QVariantMap> seen;
        q.first();
        do {
            QVariantMap row;
            for (const QString& c : columns + QStringList{"POS"})
                row.insert(c, q.value(c));
            seen << row;
        } while (q.next());
        return seen;
    }

    static std::string identityOf(const QVariantMap& row, const QStringList& columns)
    {
        QStringList parts;
        for (const QString& c : columns)
            parts << row.value(c).toString().trimmed();
        return parts.join(u'/').toStdString();
    }
};

TEST_P(RereadByKeyTest, ScrollingBackShowsTheSameRowsAfterInsertsAndDeletesElsewhere)
{
    const RereadCase& c = GetParam();
    for (const QString& ddl : c.ddl)
        db->executeImmediate(ddl.toUtf8().constData());
    otherStation(c.fill);

    auto& q = query(c.sql, c.updateTable);
    q.setPageSize(50);
    q.setMaxResidentRows(150);
    q.open();
    kv::DatasetModel model(&q);
    QSignalSpy notes(&q, &kv::Dataset::rowsDeletedElsewhere);

    const QList<QVariantMap> before = walkToEnd(q, c.identity);
    ASSERT_EQ(before.size(), 600);
    ASSERT_EQ(before.size(), q.rowCount());
    ASSERT_LE(q.residentRowCount(), 150); // the rows of the start were evicted

    // Another station: deletes three rows of the evicted start, then (the deleted rows' space
    // may be collected meanwhile) inserts two rows ahead of them in the shown order.
    const QString table = c.updateTable[0] ? c.updateTable : "t_rr3";
    std::vector<std::string> expected;
    for (const QVariantMap& row : before)
        expected.push_back(identityOf(row, c.identity));
    for (int at : {75, 31, 30}) {
        otherStation(QStringLiteral("delete from %1 where %2").arg(table, c.rowWhere), before[at]);
        expected.erase(expected.begin() + at);
    }
    otherStation(QStringLiteral("select count(*) from %1").arg(table));
    for (int n : {1, 2})
        otherStation(c.insertSql, {{"N", 9000 + n}, {"POS", before[n * 10].value("POS").toInt() + 1}});

    // Back to the start row by row: exactly the rows seen before, without the deleted ones.
    std::vector<std::string> back{identityOf(q, q.currentRow(), c.identity)};
    while (q.prior())
        back.push_back(identityOf(q, q.currentRow(), c.identity));
    std::reverse(back.begin(), back.end());
    EXPECT_EQ(back, expected);
    EXPECT_EQ(q.currentRow(), 0);
    EXPECT_EQ(q.rowCount(), 597);
    EXPECT_EQ(model.rowCount(), q.rowCount());
    for (int row = 0; row < q.rowCount(); ++row)
        ASSERT_EQ(identityOf(q, row, c.identity), expected[row]) << "row " << row;

    std::vector<std::string> texts;
    int removed = 0;
    for (const QList<QVariant>& n : notes) {
        removed += n[0].toInt();
        texts.push_back(n[1].toString().toStdString());
    }
    EXPECT_EQ(removed, 3);
    EXPECT_EQ(texts,
              (std::vector<std::string>{"1 Datensatz wurde inzwischen von einer anderen Station gelöscht.",
                                        "2 Datensätze wurden inzwischen von anderen Stationen gelöscht."}));

    if (!c.editable)
        return;
    // An edit of a row read again by key goes to that row.
    walkToEnd(q, c.identity);
    ASSERT_TRUE(q.setCurrentRow(40));
    ASSERT_EQ(identityOf(q, 40, c.identity), expected[40]);
    QVariantMap target;
    for (const QString& col : c.identity)
        target.insert(col, q.value(col));
    q.edit();
    q.setValue("txt", "geändert");
    q.post();
    EXPECT_EQ(otherStation(QStringLiteral("select txt from %1 where %2").arg(table, c.rowWhere), target)
                  .toString()
                  .toStdString(),
              "geändert");
    EXPECT_EQ(otherStation(QStringLiteral("select count(*) from %1 where txt = 'geändert'").arg(table)).toInt(), 1);
    EXPECT_EQ(identityOf(q, 40, c.identity), expected[40]);
}

INSTANTIATE_TEST_SUITE_P(Shapes, RereadByKeyTest, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<RereadCase>& info) { return info.param.name; });

// Without a key the rows are found by RDB$DB_KEY. Another station deletes half of the
// evicted rows, the engine collects them (a full read) and new rows may take the freed
// record slots: within the window transaction (read committed, commit after each statement)
// the old db_keys must not lead to the new rows.
TEST_F(DatasetTest, DbKeysOfDeletedRowsDoNotLeadToRowsThatTookTheirSlots)
{
    db->executeImmediate("create table t_rr3 (k1 integer, pos integer, txt varchar(30))");
    execCommitted("execute block as declare i integer = 0; begin while (i < 600) do begin "
                  "insert into t_rr3 values (:i, :i * 10, 'Zeile ' || :i); i = i + 1; end end");
    kv::fb::TransactionOptions window;
    window.autoCommit = true;
    window.wait = false;
    kv::TOBK_Transaction tr(*conn, window);
    auto& q = query("select k1, pos, txt from t_rr3 order by pos", "", &tr);
    q.setPageSize(50);
    q.setMaxResidentRows(100);
    q.open();
    QSignalSpy notes(&q, &kv::Dataset::rowsDeletedElsewhere);
    q.last();
    ASSERT_EQ(q.rowCount(), 600);
    ASSERT_LE(q.residentRowCount(), 100);

    execCommitted("delete from t_rr3 where k1 < 300");
    // The window commits its own work meanwhile (commit retaining).
    kv::fb::Statement(tr.fb(), "update t_rr3 set txt = 'hier' where k1 = 599").execute();
    execCommitted("select count(*) from t_rr3");
    execCommitted("execute block as declare i integer = 0; begin while (i < 300) do begin "
                  "insert into t_rr3 values (9000 + :i, :i * 10 + 5, 'neu'); i = i + 1; end end");

    std::vector<int> back{q.value("k1").toInt()};
    while (q.prior())
        back.push_back(q.value("k1").toInt());
    std::vector<int> expected;
    for (int k = 599; k >= 300; --k)
        expected.push_back(k);
    EXPECT_EQ(back, expected);
    EXPECT_EQ(q.rowCount(), 300);
    int removed = 0;
    for (const QList<QVariant>& n : notes)
        removed += n[0].toInt();
    EXPECT_EQ(removed, 300);
    q.close();
}

// A grid asking for a row deleted elsewhere: the row leaves after the paint, the current row
// keeps its record and the model its count.
TEST_F(DatasetTest, RowDeletedElsewhereLeavesTheGridAfterItAskedAndTheCurrentRowFollows)
{
    db->executeImmediate("create table t_rr (k1 integer not null primary key, pos integer, txt varchar(30))");
    execCommitted("execute block as declare i integer = 0; begin while (i < 400) do begin "
                  "insert into t_rr values (:i, :i * 10, 'Zeile ' || :i); i = i + 1; end end");
    auto& q = query("select k1, pos, txt from t_rr order by pos", "t_rr");
    q.setPageSize(50);
    q.setMaxResidentRows(100);
    q.open();
    kv::DatasetModel model(&q);
    q.fetchAll();
    ASSERT_TRUE(q.setCurrentRow(350));
    ASSERT_LT(q.residentRowCount(), 400);
    QSignalSpy removedRows(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy currentMoves(&q, &kv::Dataset::currentRowChanged);
    QSignalSpy notes(&q, &kv::Dataset::rowsDeletedElsewhere);
    QStringList statusLine; // what the main window's status line would show
    q.connection().statusNote = [&statusLine](const QString& note) { statusLine << note; };

    execCommitted("delete from t_rr where k1 = 20");
    const QModelIndex gone = model.index(20, 0);
    EXPECT_FALSE(model.data(gone, Qt::EditRole).isValid()); // not its neighbour
    EXPECT_EQ(model.rowCount(), 400);                       // nothing removed while the view reads
    EXPECT_EQ(model.data(model.index(21, 0), Qt::EditRole).toInt(), 21);

    QCoreApplication::processEvents();
    EXPECT_EQ(removedRows.count(), 1);
    EXPECT_EQ(q.rowCount(), 399);
    EXPECT_EQ(model.rowCount(), 399);
    EXPECT_EQ(q.currentRow(), 349);
    EXPECT_EQ(q.value("k1").toInt(), 350);
    ASSERT_EQ(currentMoves.count(), 1);
    EXPECT_EQ(currentMoves[0][0].toInt(), 349);
    ASSERT_EQ(notes.count(), 1);
    EXPECT_EQ(notes[0][1].toString().toStdString(), "1 Datensatz wurde inzwischen von einer anderen Station gelöscht.");
    EXPECT_EQ(statusLine, QStringList{notes[0][1].toString()});
    q.connection().statusNote = nullptr;
    for (int row = 0; row < 399; ++row)
        ASSERT_EQ(model.data(model.index(row, 0), Qt::EditRole).toInt(), row < 20 ? row : row + 1) << "row " << row;
}

} // namespace
