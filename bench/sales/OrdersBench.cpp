// Opening the orders window's queries (first page of orders with their computed columns, the
// current order's positions with the price info) and "Gefilterte Aufträge abschließen" on
// 100,000 open orders, each against the same statements run bare on the same database. Set
// KV_BENCH_DB to keep and reuse the generated database.
#include "../support/BenchDatabase.h"
#include "../support/YesPrompts.h"
#include "base/Prompts.h"
#include "platform/dataset/TOBK_Query.h"
#include "sales/orders/AuftragData.h"

#include <QApplication>

namespace {

// Full size is 100,000 orders; a smoke run uses 300.
const int kOrders = kvbench::Sized(100000, 300);
constexpr int kPositionsPerOrder = 2;
// The number of special prices the positions point into.
const int kArticles = kvbench::Sized(1000, 20);

using kv::sales::orders::TAuftragData;

QString databasePath()
{
    // QString::arg fills the lowest-numbered placeholder first, so %1 gets the orders, %2 the
    // positions per order and %3 the articles. Positions get the nrs (i−1)*2+j, so order 3 owns 5
    // and 6. sonpr_nr 1 + mod(i*7+j, articles) always lies in 1..kArticles, so every position
    // refers to an inserted special price. Every order starts with abschluss 0.
    static const QString path = kvbench::SchemaDatabase(QStringLiteral("orders.fdb"), QStringLiteral(
            "execute block as declare i integer = 1; declare j integer; begin "
            "while (i <= %3) do begin "
            "  insert into t_sonder_preise (nr, id, menge, preis, freihauspreis, gueltig_von, gueltig_bis) "
            "  values (:i, :i, 0, 100 + mod(:i, 17), 110, '01.01.2024', '31.12.2099'); "
            "  i = i + 1; "
            "end "
            "i = 1; "
            "while (i <= %1) do begin "
            "  insert into t_auftrag (nr, auftragsnr, auftragsdatum, termin, kdnr, name, ort, werk, abschluss, versandart) "
            "  values (:i, 100000 + :i, dateadd(mod(:i, 700) day to cast('01.01.2024' as date)), "
            "          dateadd(mod(:i, 700) + 14 day to cast('01.01.2024' as date)), 100000 + mod(:i, 5000), "
            "          'Kunde ' || mod(:i, 5000), 'Ort ' || mod(:i, 300), 1 + mod(:i, 2), 0, 1); "
            "  j = 1; "
            "  while (j <= %2) do begin "
            "    insert into t_auftrags_pos (nr, auftragsnr, posnr, upos, sonpr_nr, artikelnr, bestellmenge, preis, rabatt, pr_faktor) "
            "    values ((:i - 1) * %2 + :j, :i, :j, '', 1 + mod(:i * 7 + :j, %3), 100 + :j, 1000 + :j, 100, 0, 1); "
            "    j = j + 1; "
            "  end "
            "  i = i + 1; "
            "end end").arg(kOrders).arg(kPositionsPerOrder).arg(kArticles));
    return path;
}


// The shared connections plus the window's transaction (commit after every statement, no waiting).
struct Db : kvbench::Db {
    Db() : kvbench::Db(databasePath())
    {
        kv::fb::TransactionOptions o;
        o.autoCommit = true;
        o.wait = false;
        // This window transaction belongs to the dataset connection, while ReopenAll and the bare
        // statements use the raw connection fb.
        window = std::make_unique<kv::TOBK_Transaction>(*conn, o);
    }
    std::unique_ptr<kv::TOBK_Transaction> window;
};

// Every right check answers yes, so no permission stops the window's actions.
kv::sales::orders::OrderUser User()
{
    kv::sales::orders::OrderUser u;
    u.userName = QStringLiteral("BENCH");
    u.hasRight = [](const QString&) { return true; };
    return u;
}

// Reopens every order and commits at once, so each benchmark starts from all orders open.
void ReopenAll(kv::fb::Connection& c)
{
    kv::fb::Transaction tr(c);
    kv::fb::Statement(tr, QStringLiteral("update t_auftrag set abschluss=0, abschluss_datum=null")).execute();
    tr.commit();
}

// ---- opening: the first page of orders and the positions of the first order

void BM_OpenOurs(benchmark::State& state)
{
    Db db;
    ReopenAll(*db.fb); // the close benchmarks may have closed every order
    int rows = 0;
    for (auto _ : state) {
        // The window data is built and opened anew in each iteration, so setup and the first page
        // are timed.
        TAuftragData data(*db.conn, *db.window, User());
        data.Open();
        rows = data.Orders().rowCount();
        // All positions are fetched, then every row is visited until setCurrentRow fails, reading
        // the price info column.
        data.Positions().fetchAll();
        for (int r = 0; data.Positions().setCurrentRow(r); ++r)
            benchmark::DoNotOptimize(data.Positions().value(QStringLiteral("PREISINFO3")));
    }
    state.counters["orders"] = rows;
}

void BM_OpenBare(benchmark::State& state)
{
    Db db;
    ReopenAll(*db.fb);
    // The page size is read once from a throwaway instance, so the bare side reads exactly as many
    // rows.
    const int page = TAuftragData(*db.conn, *db.window, User()).Orders().pageSize();
    for (auto _ : state) {
        kv::fb::Transaction tr(*db.fb);
        kv::fb::Statement orders(tr, TAuftragData::OrdersSql());
        orders.setParam(QStringLiteral("abschluss"), 0);
        orders.setParam(QStringLiteral("werk"), 0);
        kv::fb::Cursor c(orders);
        QVariant first;
        // Every column of every row on the page is read. The first column of the first row is kept
        // as the key for the positions.
        for (int n = 0; n < page && c.next(); ++n)
            for (int i = 0; i < c.columnCount(); ++i) {
                const QVariant v = c.value(i);
                if (n == 0 && i == 0)
                    first = v;
            }
        // Closed before the next statement runs on the same transaction.
        c.close();
        // The single-order filter is inserted in front of " order by" in the window's own
        // positions SQL.
        kv::fb::Statement pos(tr, TAuftragData::PositionsSql().replace(QStringLiteral(" order by"),
                                                                       QStringLiteral(" where p.auftragsnr=:nr order by")));
        pos.setParam(QStringLiteral("nr"), first);
        kv::fb::Cursor pc(pos);
        // Prepared once and executed per position: the special price nr, 0, the ordered quantity
        // and a fixed date.
        kv::fb::Statement info(tr, QStringLiteral("select preis, staffelmenge, gueltig_von, gueltig_bis from calc_staffelpreis(?,?,?,?)"));
        while (pc.next()) {
            for (int i = 0; i < pc.columnCount(); ++i)
                benchmark::DoNotOptimize(pc.value(i));
            info.setParam(0, pc.value(QStringLiteral("SONPR_NR")));
            info.setParam(1, 0);
            info.setParam(2, pc.asDouble("BESTELLMENGE"));
            // A fixed date makes the result independent of the day the benchmark runs.
            info.setParam(3, QDateTime(QDate(2026, 3, 1), QTime(0, 0)));
            info.execute();
            benchmark::DoNotOptimize(info.asDouble("PREIS"));
        }
        tr.commit();
    }
}

// ---- "Gefilterte Aufträge abschließen" on every open order

void BM_CloseFilteredOurs(benchmark::State& state)
{
    Db db;
    kvbench::YesPrompts yes;
    // Every confirmation is answered yes so closing runs unattended. The previous prompts are put
    // back after the loop.
    kv::IPrompts* before = kv::InstallPrompts(&yes);
    int closed = 0;
    for (auto _ : state) {
        // Reopening and opening are not timed; only the close itself is.
        state.PauseTiming();
        ReopenAll(*db.fb);
        TAuftragData data(*db.conn, *db.window, User());
        data.Open();
        state.ResumeTiming();
        closed = data.CloseFiltered();
    }
    kv::InstallPrompts(before);
    state.counters["closed"] = closed;
}

void BM_CloseFilteredBare(benchmark::State& state)
{
    Db db;
    int closed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ReopenAll(*db.fb);
        state.ResumeTiming();
        kv::fb::Transaction read(*db.fb);
        // The same filter is written out literally, with open orders and the plant condition
        // always true.
        kv::fb::Statement orders(read, QStringLiteral("select a.nr from t_auftrag a where (a.abschluss<=0) and (0=0 or a.werk=0)"));
        kv::fb::Cursor c(orders);
        QList<int> nrs;
        while (c.next())
            nrs << int(c.asInt64(0));
        // The read is committed before the updates start in a transaction of their own.
        read.commit();
        kv::fb::Transaction tr(*db.fb);
        closed = 0;
        // For example, with a chunk of 1,000, the 100,000 orders need 100 statements. A shorter
        // last chunk gets its own SQL for its size.
        for (int from = 0; from < nrs.size(); from += TAuftragData::kInListChunk) {
            const QList<int> chunk = nrs.mid(from, TAuftragData::kInListChunk);
            kv::fb::Statement st(tr, TAuftragData::FilteredCloseSql(int(chunk.size())));
            // Parameter 0 is the close date, so the order nrs start at index 1.
            st.setParam(0, QDateTime(QDate(2026, 3, 11), QTime(0, 0)));
            for (int i = 0; i < chunk.size(); ++i)
                st.setParam(i + 1, chunk[i]);
            st.execute();
            closed += int(st.rowsAffected());
        }
        tr.commit();
    }
    state.counters["closed"] = closed;
}


} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // The open pair runs 20 iterations per repetition. The close pair runs one, since each
    // iteration closes every order.
    return kvbench::RunPairs(argc, argv,
                             {{"OrdersOpen", BM_OpenOurs, BM_OpenBare, 1.3, 20},
                              {"CloseFiltered", BM_CloseFilteredOurs, BM_CloseFilteredBare, 1.3, 1}});
}
