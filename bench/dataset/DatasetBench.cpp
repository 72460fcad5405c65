// Orders with positions as master-detail through TOBK_Query, compared with bare selects of
// the same rows on the same database. The database gets the full schema and a generated
// order book (200,000 orders, 1,000,000 positions); set KV_BENCH_DB to keep and reuse one.
#include "../support/BenchDatabase.h"
#include "platform/dataset/TOBK_Query.h"

#include <fstream>
#include <string>

namespace {

const int kOrders = kvbench::Sized(200000, 300);
const int kScrollRows = kvbench::Sized(10000, 200);
constexpr int kPositionsPerOrder = 5;

const char* kOrdersSql = "select a.* from t_auftrag a order by a.nr";
const char* kPositionsSql = "select p.* from t_auftrags_pos p order by p.posnr";

long rssKb()
{
    std::ifstream f("/proc/self/statm");
    long size = 0, resident = 0;
    f >> size >> resident;
    return resident * 4; // pages of 4 KiB
}

QString databasePath()
{
    static const QString path = kvbench::SchemaDatabase(QStringLiteral("orders.fdb"), QStringLiteral(
        "execute block as declare i integer = 1; declare j integer; begin "
        "while (i <= %1) do begin "
        "  insert into t_auftrag (nr, auftragsnr, auftragsdatum, kdnr, name, ort, werk, abschluss, auftragswert_eur) "
        "  values (:i, 100000 + :i, dateadd(mod(:i, 700) day to cast('01.01.2024' as date)), 100000 + mod(:i, 5000), "
        "          'Kunde ' || mod(:i, 5000), 'Ort ' || mod(:i, 300), 1 + mod(:i, 2), 0, :i * 1.25); "
        "  j = 1; "
        "  while (j <= %2) do begin "
        "    insert into t_auftrags_pos (nr, auftragsnr, posnr, upos, sonpr_nr, artikelnr, bestellmenge, mengentext, preis, pr_einh_text) "
        "    values ((:i - 1) * %2 + :j, :i, :j, '', mod(:i * 7 + :j, 50000), 100 + :j, 1000 + :j, 'Stück', 0.125 * :j, 'Stück'); "
        "    j = j + 1; "
        "  end "
        "  i = i + 1; "
        "end end").arg(kOrders).arg(kPositionsPerOrder));
    return path;
}

using kvbench::Db;
using kvbench::readRow;

void BM_MasterDetailFirst50_Dataset(benchmark::State& state)
{
    Db db(databasePath());
    for (auto _ : state) {
        kv::TOBK_Query orders(*db.conn), positions(*db.conn);
        orders.setSql(kOrdersSql);
        orders.setTableName("t_auftrag");
        orders.setPageSize(50);
        positions.setSql(kPositionsSql);
        positions.setTableName("t_auftrags_pos");
        positions.setMaster(&orders, {"t_auftrags_pos.auftragsnr=T_Auftrag.nr"});
        orders.open();
        positions.open();
        for (int r = 0; r < 50; ++r) readRow(orders.fieldCount(), [&](int c) { return orders.valueAt(r, c); });
        for (int r = 0; r < positions.rowCount(); ++r)
            readRow(positions.fieldCount(), [&](int c) { return positions.valueAt(r, c); });
        if (orders.rowCount() != 50 || positions.rowCount() != kPositionsPerOrder)
            state.SkipWithError("unexpected row counts");
    }
}

void BM_MasterDetailFirst50_Bare(benchmark::State& state)
{
    Db db(databasePath());
    kv::fb::TransactionOptions o;
    o.autoCommit = true;
    kv::fb::Transaction tr(*db.fb, o);
    for (auto _ : state) {
        int rows = 0;
        qint64 first = 0;
        {
            kv::fb::Cursor c(tr, "select first 50 a.* from t_auftrag a order by a.nr");
            while (c.next()) {
                if (rows++ == 0) first = c.asInt64(0);
                readRow(c.columnCount(), [&](int i) { return c.value(i); });
            }
        }
        kv::fb::Cursor d(tr, "select p.* from t_auftrags_pos p where p.auftragsnr = ? order by p.posnr", {first});
        while (d.next()) readRow(d.columnCount(), [&](int i) { return d.value(i); });
        benchmark::DoNotOptimize(rows);
    }
}

// Reads the rows once so that both sides start with the same warm page cache.
void warmUp(Db& db, const QString& sql)
{
    kv::fb::Transaction tr(*db.fb);
    kv::fb::Cursor c(tr, sql);
    while (c.next()) readRow(c.columnCount(), [&](int i) { return c.value(i); });
}

void BM_Scroll10000_Dataset(benchmark::State& state)
{
    Db db(databasePath());
    warmUp(db, QStringLiteral("select first %1 a.* from t_auftrag a order by a.nr").arg(kScrollRows));
    int maxRowsHeld = 0;
    for (auto _ : state) {
        kv::TOBK_Query q(*db.conn);
        q.setSql(kOrdersSql);
        q.setTableName("t_auftrag");
        q.setPageSize(100);
        q.open();
        int n = 1;
        const int cols = q.fieldCount();
        while (n < kScrollRows && q.next()) {
            readRow(cols, [&](int c) { return q.valueAt(q.currentRow(), c); });
            ++n;
        }
        maxRowsHeld = q.rowCount();
        if (n != kScrollRows) state.SkipWithError("fewer rows than expected");
    }
    state.counters["rows_fetched"] = maxRowsHeld;
}

void BM_Scroll10000_Bare(benchmark::State& state)
{
    Db db(databasePath());
    warmUp(db, QStringLiteral("select first %1 a.* from t_auftrag a order by a.nr").arg(kScrollRows));
    kv::fb::Transaction tr(*db.fb);
    for (auto _ : state) {
        kv::fb::Cursor c(tr, QStringLiteral("select first %1 a.* from t_auftrag a order by a.nr").arg(kScrollRows));
        while (c.next()) readRow(c.columnCount(), [&](int i) { return c.value(i); });
    }
}

void BM_ScrollMillion_Dataset(benchmark::State& state)
{
    Db db(databasePath());
    long peakGrowthKb = 0;
    int peakResident = 0;
    for (auto _ : state) {
        kv::TOBK_Query q(*db.conn);
        q.setSql("select p.* from t_auftrags_pos p order by p.nr");
        q.setTableName("t_auftrags_pos");
        q.setPageSize(200);
        q.setMaxResidentRows(5000);
        q.open();
        const long before = rssKb();
        int n = 1;
        const int cols = q.fieldCount();
        while (q.next()) {
            readRow(cols, [&](int c) { return q.valueAt(q.currentRow(), c); });
            if ((++n & 0xffff) == 0) {
                peakGrowthKb = std::max(peakGrowthKb, rssKb() - before);
                peakResident = std::max(peakResident, q.residentRowCount());
            }
        }
        peakGrowthKb = std::max(peakGrowthKb, rssKb() - before);
        if (n != kOrders * kPositionsPerOrder) state.SkipWithError("row count");
    }
    state.counters["rss_growth_mb"] = double(peakGrowthKb) / 1024.0;
    state.counters["resident_rows_max"] = peakResident;
}

void BM_ScrollMillion_Bare(benchmark::State& state)
{
    Db db(databasePath());
    kv::fb::Transaction tr(*db.fb);
    for (auto _ : state) {
        kv::fb::Cursor c(tr, "select p.* from t_auftrags_pos p order by p.nr");
        while (c.next()) readRow(c.columnCount(), [&](int i) { return c.value(i); });
    }
}

} // namespace

int main(int argc, char** argv)
{
    return kvbench::RunPairs(argc, argv,
                             {{"MasterDetailFirst50", BM_MasterDetailFirst50_Dataset, BM_MasterDetailFirst50_Bare, 1.5},
                              {"Scroll10000Orders", BM_Scroll10000_Dataset, BM_Scroll10000_Bare, 1.3, 3},
                              {"ScrollMillionPositions", BM_ScrollMillion_Dataset, BM_ScrollMillion_Bare, 1.3, 1}});
}
