// "Suchen und Ersetzen" in the orders variant: a text column of 10,000 orders and the price of
// their 30,000 positions, through TReplaceData's run, against the same prepared statements run
// bare (update per order, detail rows read per order, update per position). Each iteration
// rolls back, so every one works on the same data. Set KV_BENCH_DB to keep and reuse the file.
#include "../support/BenchDatabase.h"
#include "sales/replace/ReplaceData.h"

namespace {

// Full size is 10,000 orders; a run with `--smoke` on its command line gets 50 instead.
const int kOrders = kvbench::Sized(10000, 50);
// With three positions per order, both sides expect 30,000 position updates per iteration (150 in
// a smoke run).
constexpr int kPositionsPerOrder = 3;

using kv::sales::replace::List;
using kv::sales::replace::Variant;

QString databasePath()
{
    // Built once per process and shared by both benchmarks; an existing file is returned
    // untouched. The fill gives order i the positions i*10+p with price 100+p, so order 7 gets
    // positions 71, 72 and 73 priced 101, 102 and 103.
    static const QString path = kvbench::SchemaDatabase(
        QStringLiteral("replace.fdb"),
        QStringLiteral("execute block as declare i integer = 1; declare p integer; begin "
                       "while (i <= %1) do begin "
                       "  insert into t_auftrag (nr, auftragsnr, kdnr, name) values (:i, :i, 100001, 'Kunde'); "
                       "  p = 1; "
                       "  while (p <= %2) do begin "
                       "    insert into t_auftrags_pos (nr, auftragsnr, posnr, preis, bestellmenge) "
                       "    values (:i * 10 + :p, :i, :p, 100 + :p, 1000); "
                       "    p = p + 1; "
                       "  end "
                       "  i = i + 1; "
                       "end end")
            .arg(kOrders)
            .arg(kPositionsPerOrder));
    return path;
}

QList<int> allOrders()
{
    QList<int> rows;
    // Order numbers 1..kOrders, the same nr values the execute block inserted.
    for (int i = 1; i <= kOrders; ++i)
        rows << i;
    return rows;
}

// Ticks NAME3 in the main list and PREIS in the detail list. The name value carries its own
// quotes, while the price value is an expression over the column itself.
std::unique_ptr<kv::sales::replace::TReplaceData> rules(kv::fb::Connection& db)
{
    auto data = std::make_unique<kv::sales::replace::TReplaceData>(db, Variant::Orders);
    const int name3 = data->IndexOf(List::Main, QStringLiteral("NAME3"));
    const int preis = data->IndexOf(List::Detail, QStringLiteral("PREIS"));
    data->SetTicked(List::Main, name3, true);
    data->SetValue(List::Main, name3, QStringLiteral("'Ersetzt'"));
    data->SetTicked(List::Detail, preis, true);
    data->SetValue(List::Detail, preis, QStringLiteral("PREIS*1.05"));
    return data;
}

void BM_Replace_Ours(benchmark::State& state)
{
    kvbench::Db db(databasePath());
    const QList<int> rows = allOrders();
    for (auto _ : state) {
        // The rules and the run are built inside the loop, so their setup is part of the measured
        // time.
        auto data = rules(*db.fb);
        kv::sales::replace::ReplaceRun run(*db.fb, data->Info(), data->BuildUpdate(List::Main),
                                           data->BuildUpdate(List::Detail));
        const auto counts = run.Apply(rows);
        // A failed check marks the run as an error, which makes the runner exit with 1.
        if (counts.detailRows != kOrders * kPositionsPerOrder)
            state.SkipWithError("unexpected detail count");
        // The destructor rolls back: the next iteration sees the same data.
    }
}

void BM_Replace_Bare(benchmark::State& state)
{
    kvbench::Db db(databasePath());
    const QList<int> rows = allOrders();
    // Here the rules and their SQL are built once, outside the timed loop. Only the statements and
    // their execution are measured.
    auto data = rules(*db.fb);
    const auto main = data->BuildUpdate(List::Main);
    const auto detail = data->BuildUpdate(List::Detail);
    const QString detailRows = data->Info().detailRowsSql;
    for (auto _ : state) {
        kv::fb::TransactionOptions o;
        o.wait = false;
        kv::fb::Transaction tx(*db.fb, o);
        // Three statements share one transaction: the order update, the position update and the
        // reader of an order's position keys.
        kv::fb::Statement up(tx, main.sql), upPos(tx, detail.sql), pos(tx, detailRows);
        // The rule's own parameters come first. The key is appended at index params.size(): if the
        // rule text brought two parameters, the order nr goes to index 2.
        for (int i = 0; i < main.params.size(); ++i)
            up.setParam(i, main.params[i]);
        for (int i = 0; i < detail.params.size(); ++i)
            upPos.setParam(i, detail.params[i]);
        int n = 0;
        QList<int> keys;
        for (int nr : rows) {
            up.setParam(int(main.params.size()), nr);
            up.execute();
            keys.clear();
            pos.setParam(0, nr);
            {
                // The cursor lives in its own block, so it is closed before the position updates
                // run on the same transaction.
                kv::fb::Cursor c(pos);
                while (c.next())
                    keys << int(c.asInt64(0));
            }
            for (int key : keys) {
                upPos.setParam(int(detail.params.size()), key);
                upPos.execute();
                ++n;
            }
        }
        if (n != kOrders * kPositionsPerOrder)
            state.SkipWithError("unexpected detail count");
        // Rolling back undoes every update, so the next iteration finds the prices and names
        // unchanged.
        tx.rollback();
    }
}

} // namespace

int main(int argc, char** argv)
{
    // Target ratio 1.3, three iterations per repetition.
    return kvbench::RunPairs(argc, argv, {{"Replace10000Orders", BM_Replace_Ours, BM_Replace_Bare, 1.3, 3}});
}
