// The customer window's list in the view "Aktive Kunden", every indicator column and the
// invoice dates, opened to its first 50 rows through TKundenData, against the same statement
// with the same parameters run bare. The database gets the full schema, 5,000 customers
// (every second one exported) and 300,000 delivery notes; set KV_BENCH_DB to keep and reuse it.
#include "../support/BenchDatabase.h"
#include "platform/dataset/TOBK_Query.h"
#include "sales/customers/KundenData.h"

namespace {

// These are substituted as %1 and %2. Each delivery note's kdnr, 100001 + mod(i, kCustomers),
// always names a seeded customer.
const int kCustomers = kvbench::Sized(5000, 100);
const int kDeliveryNotes = kvbench::Sized(300000, 500);

QString databasePath()
{
    // A static, so the seed runs once per process. fibu alternates as mod(i, 2), while anzeige and
    // lieferstop are the same for all customers. Invoice dates go back up to 899 days, and the
    // invoice value is mod(i, 1000) × 12.5, so it ranges from 0 to 12,487.5.
    static const QString path = kvbench::SchemaDatabase(
        QStringLiteral("customers.fdb"),
        QStringLiteral(
            "execute block as declare i integer = 1; begin "
            "insert into t_vertreter (nr, name) values (10, 'Berger'); "
            "while (i <= %1) do begin "
            "  insert into t_kunden (nr, name, ort, plz, lkz, vertreter1, fibu, anzeige, lieferstop) "
            "  values (100000 + :i, 'Kunde ' || :i, 'Ort ' || mod(:i, 300), mod(:i, 90000), 'D-', 10, mod(:i, 2), 1, "
            "0); "
            "  i = i + 1; "
            "end "
            "i = 1; "
            "while (i <= %2) do begin "
            "  insert into t_lieferschein (nr, kdnr, leistungsdatum, rechnungsnr, rechnungsdatum, rechnungswert_eur) "
            "  values (:i, 100001 + mod(:i, %1), dateadd(-mod(:i, 900) day to cast('TODAY' as timestamp)), :i, "
            "          dateadd(-mod(:i, 900) day to cast('TODAY' as timestamp)), mod(:i, 1000) * 12.5); "
            "  i = i + 1; "
            "end end")
            .arg(kCustomers)
            .arg(kDeliveryNotes));
    return path;
}

using kvbench::readRow;

void BM_AktiveKundenFirst50_Window(benchmark::State& state)
{
    kvbench::Db db(databasePath());
    kv::fb::TransactionOptions o;
    o.autoCommit = true;
    o.wait = false;
    kv::TOBK_Transaction tr(*db.conn, o);
    for (auto _ : state) {
        // The data object is built and opened on every iteration, so each iteration times a full
        // open of the list.
        kv::sales::customers::TKundenData data(*db.conn, tr, {});
        kv::TOBK_Query& q = data.Customers();
        q.setPageSize(50); // the rows a grid shows at once
        q.open();
        // Exactly 50 rows are read; the check afterwards confirms the page actually held 50.
        for (int r = 0; r < 50; ++r)
            readRow(q.fieldCount(), [&](int c) { return q.valueAt(r, c); });
        if (q.rowCount() != 50)
            state.SkipWithError("unexpected row count");
    }
}

void BM_AktiveKundenFirst50_Bare(benchmark::State& state)
{
    kvbench::Db db(databasePath());
    kv::fb::TransactionOptions o;
    o.autoCommit = true;
    kv::fb::Transaction tr(*db.fb, o);
    // The where text is TKundenData's own. The four named parameters below must match what the
    // window binds for this view, or the two sides time different row sets.
    const QString sql = kv::sales::customers::TKundenData::CustomerSql() + QStringLiteral(" where ")
        + kv::sales::customers::TKundenData::CustomerWhere() + QStringLiteral(" order by k.nr");
    for (auto _ : state) {
        kv::fb::Statement st(tr, sql);
        st.setParam(QStringLiteral("interessent"), 0);
        st.setParam(QStringLiteral("fibu"), 1);
        st.setParam(QStringLiteral("lieferstop"), 0);
        st.setParam(QStringLiteral("bonus"), 0);
        kv::fb::Cursor c(st);
        int rows = 0;
        // The loop stops at 50 rows without draining the cursor, as the window's first page does.
        while (rows < 50 && c.next()) {
            readRow(c.columnCount(), [&](int i) { return c.value(i); });
            ++rows;
        }
        if (rows != 50)
            state.SkipWithError("unexpected row count");
    }
}

} // namespace

int main(int argc, char** argv)
{
    return kvbench::RunPairs(argc, argv, {{"AktiveKundenFirst50", BM_AktiveKundenFirst50_Window, BM_AktiveKundenFirst50_Bare, 1.3}});
}
