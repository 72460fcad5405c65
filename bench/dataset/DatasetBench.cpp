// Orders with positions as master-detail through TOBK_Query, with the program's hooks
// installed as the program's entry installs them (the shared module's connection with its
// column dictionary, the grid services, the layout hooks on the user INI), compared with bare
// selects of the same rows on the same database. "Cold": the first open on a connection that
// never read the tables' metadata (both sides attach anew, untimed); "warm": a later open on
// the same connection. The database gets the full schema and a generated order book (200,000
// orders, 1,000,000 positions); set KV_BENCH_DB to keep and reuse one.
#include "../support/BenchDatabase.h"
#include "core/Config.h"
#include "core/IniFile.h"
#include "data/SharedDM.h"
#include "data/grids/GridLayoutStore.h"
#include "data/grids/GridServices.h"
#include "platform/dataset/TOBK_Query.h"

#include <QApplication>
#include <QUdpSocket>

#include <fstream>
#include <string>

namespace {

const int kOrders = kvbench::Sized(200000, 300);
constexpr int kPositionsPerOrder = 5;
constexpr int kFirstPage = 50;
const int kScrollRows = kvbench::Sized(10000, 200);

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

kv::fb::ConnectParams params()
{
    kv::fb::ConnectParams p;
    p.database = databasePath();
    return p;
}

using kvbench::readRow;

// A user INI as a workstation has it after a while: layouts of many other windows' queries
// besides the two read here, so reading and rewriting it costs what it costs in use.
void seedUserIni(kv::IniFile& ini)
{
    QStringList lines;
    for (int i = 0; i < 120; ++i) {
        lines << QStringLiteral("[\"from t_tabelle_%1 t\",\"join t_andere_%1 a on a.nr = t.nr\"]").arg(i)
              << QStringLiteral("FieldsAlignment=NR=R,NAME=L,ORT=L")
              << QStringLiteral("FieldsDisplayWidth=NR=80,NAME=200,ORT=140,PLZ=60")
              << QStringLiteral("FieldsIndex=NR,NAME,ORT,PLZ,TELEFON,FAX")
              << QStringLiteral("FieldsVisible=FAX=False,TELEFON=True")
              << QStringLiteral("OrderingItemNo=%1").arg(1 + i % 3) << QString();
    }
    QFile f(ini.path());
    if (!f.open(QIODevice::WriteOnly))
        throw std::runtime_error("user INI not written");
    f.write(lines.join(u'\n').toUtf8());
}

// The program as its entry sets it up, on a user folder of its own.
struct Program {
    Program()
    {
        static QTemporaryDir home(QDir::tempPath() + "/kvbench-home-XXXXXX");
        kv::AppPaths::setUserDataBase(home.path());
        static const bool seeded = (seedUserIni(kv::UserIni()), true);
        (void)seeded;
        kv::WorkstationSettings udp;
        QUdpSocket probe;
        probe.bind(QHostAddress::LocalHost, 0);
        udp.listenPort = probe.localPort();
        udp.broadcastAddress = QHostAddress::LocalHost;
        dm = std::make_unique<kv::TShared_DM>(udp);
        kv::InstallGridServices();
        kv::InstallLayoutHooks(dm->IB_Connection1());
        dm->Connect(params());
    }
    kv::TOBK_Connection& conn() { return dm->IB_Connection1(); }
    std::unique_ptr<kv::TShared_DM> dm;
};

// One window's first page: the orders, the first order's positions, every shown value read,
// then the window closes (the layouts are saved).
void firstPageOurs(benchmark::State& state, kv::TOBK_Connection& conn)
{
    kv::TOBK_Query orders(conn), positions(conn);
    orders.setSql(kOrdersSql);
    orders.setTableName("t_auftrag");
    orders.setPageSize(kFirstPage);
    positions.setSql(kPositionsSql);
    positions.setTableName("t_auftrags_pos");
    positions.setMaster(&orders, {"t_auftrags_pos.auftragsnr=T_Auftrag.nr"});
    orders.open();
    positions.open();
    for (int r = 0; r < kFirstPage; ++r) readRow(orders.fieldCount(), [&](int c) { return orders.valueAt(r, c); });
    for (int r = 0; r < positions.rowCount(); ++r)
        readRow(positions.fieldCount(), [&](int c) { return positions.valueAt(r, c); });
    if (orders.rowCount() != kFirstPage || positions.rowCount() != kPositionsPerOrder)
        state.SkipWithError("unexpected row counts");
    positions.close();
    orders.close();
}

// The floor's transaction lives on as the shared connection's default one does: neither side
// ends a transaction inside the timing.
std::unique_ptr<kv::fb::Transaction> bareTransaction(kv::fb::Connection& db)
{
    kv::fb::TransactionOptions o;
    o.isolation = kv::fb::Isolation::ReadCommitted;
    o.autoCommit = true;
    o.wait = false;
    return std::make_unique<kv::fb::Transaction>(db, o);
}

void firstPageBare(benchmark::State& state, kv::fb::Transaction& tr)
{
    int rows = 0, positions = 0;
    qint64 first = 0;
    {
        kv::fb::Cursor c(tr, QStringLiteral("select first %1 a.* from t_auftrag a order by a.nr").arg(kFirstPage));
        while (c.next()) {
            if (rows++ == 0) first = c.asInt64(0);
            readRow(c.columnCount(), [&](int i) { return c.value(i); });
        }
    }
    kv::fb::Cursor d(tr, "select p.* from t_auftrags_pos p where p.auftragsnr = ? order by p.posnr", {first});
    while (d.next()) {
        ++positions;
        readRow(d.columnCount(), [&](int i) { return d.value(i); });
    }
    if (rows != kFirstPage || positions != kPositionsPerOrder)
        state.SkipWithError("unexpected row counts");
}

void BM_FirstPageCold_Ours(benchmark::State& state)
{
    Program program;
    for (auto _ : state) {
        state.PauseTiming();
        program.dm->Connect(params()); // a new attachment: the metadata cache starts empty
        state.ResumeTiming();
        firstPageOurs(state, program.conn());
    }
}

void BM_FirstPageCold_Bare(benchmark::State& state)
{
    std::unique_ptr<kv::fb::Connection> db;
    std::unique_ptr<kv::fb::Transaction> tr;
    for (auto _ : state) {
        state.PauseTiming();
        tr.reset();
        db.reset();
        db = std::make_unique<kv::fb::Connection>(params());
        tr = bareTransaction(*db); // started by its first statement, inside the timing as ours
        state.ResumeTiming();
        firstPageBare(state, *tr);
    }
}

void BM_FirstPageWarm_Ours(benchmark::State& state)
{
    Program program;
    firstPageOurs(state, program.conn());
    for (auto _ : state)
        firstPageOurs(state, program.conn());
}

void BM_FirstPageWarm_Bare(benchmark::State& state)
{
    kv::fb::Connection db(params());
    const auto tr = bareTransaction(db);
    firstPageBare(state, *tr);
    for (auto _ : state)
        firstPageBare(state, *tr);
}

// Reads the rows once so that both sides start with the same warm page cache.
void warmUp(kv::fb::Connection& db, const QString& sql)
{
    kv::fb::Transaction tr(db);
    kv::fb::Cursor c(tr, sql);
    while (c.next()) readRow(c.columnCount(), [&](int i) { return c.value(i); });
}

void BM_Scroll10000_Ours(benchmark::State& state)
{
    Program program;
    warmUp(program.dm->database(), QStringLiteral("select first %1 a.* from t_auftrag a order by a.nr").arg(kScrollRows));
    int maxRowsHeld = 0;
    for (auto _ : state) {
        kv::TOBK_Query q(program.conn());
        q.setSql(kOrdersSql);
        q.setTableName("t_auftrag");
        q.setPageSize(100);
        q.open();
        int n = 1;
        const int cols = q.fieldCount();
        readRow(cols, [&](int c) { return q.valueAt(q.currentRow(), c); });
        while (n < kScrollRows && q.next()) {
            readRow(cols, [&](int c) { return q.valueAt(q.currentRow(), c); });
            ++n;
        }
        maxRowsHeld = q.rowCount();
        q.close();
        if (n != kScrollRows) state.SkipWithError("fewer rows than expected");
    }
    state.counters["rows_fetched"] = maxRowsHeld;
}

void BM_Scroll10000_Bare(benchmark::State& state)
{
    kv::fb::Connection db(params());
    const QString sql = QStringLiteral("select first %1 a.* from t_auftrag a order by a.nr").arg(kScrollRows);
    warmUp(db, sql);
    kv::fb::Transaction tr(db);
    for (auto _ : state) {
        kv::fb::Cursor c(tr, sql);
        int n = 0;
        while (c.next()) {
            readRow(c.columnCount(), [&](int i) { return c.value(i); });
            ++n;
        }
        if (n != kScrollRows) state.SkipWithError("fewer rows than expected");
    }
}

void BM_ScrollMillion_Ours(benchmark::State& state)
{
    Program program;
    long peakGrowthKb = 0;
    int peakResident = 0;
    for (auto _ : state) {
        kv::TOBK_Query q(program.conn());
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
        q.close();
        if (n != kOrders * kPositionsPerOrder) state.SkipWithError("row count");
    }
    state.counters["rss_growth_mb"] = double(peakGrowthKb) / 1024.0;
    state.counters["resident_rows_max"] = peakResident;
}

void BM_ScrollMillion_Bare(benchmark::State& state)
{
    kv::fb::Connection db(params());
    kv::fb::Transaction tr(db);
    for (auto _ : state) {
        kv::fb::Cursor c(tr, "select p.* from t_auftrags_pos p order by p.nr");
        while (c.next()) readRow(c.columnCount(), [&](int i) { return c.value(i); });
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv); // the shared module and the grid services are the program's
    databasePath();               // filled before any timing
    return kvbench::RunPairs(argc, argv,
                             {{"MasterDetailFirst50Cold", BM_FirstPageCold_Ours, BM_FirstPageCold_Bare, 1.5, 30},
                              {"MasterDetailFirst50Warm", BM_FirstPageWarm_Ours, BM_FirstPageWarm_Bare, 1.5},
                              {"Scroll10000Orders", BM_Scroll10000_Ours, BM_Scroll10000_Bare, 1.3, 3},
                              {"ScrollMillionPositions", BM_ScrollMillion_Ours, BM_ScrollMillion_Bare, 1.3, 1}});
}
