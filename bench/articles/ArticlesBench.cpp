// The customer articles window's list as it opens: the first 50 articles with every derived
// and indicator column through TSonderpreiseData, and the price scales of the first article,
// against the same two statements with the same parameters run bare. The database gets the
// full schema, 50,000 customer articles of 500 customers with two scales each and 100,000
// delivery positions; set KV_BENCH_DB to keep and reuse it.
#include "../support/BenchDatabase.h"
#include "platform/dataset/TOBK_Query.h"
#include "sales/articles/SonderpreiseData.h"

#include <QDateTime>

namespace {

// These counts are substituted into the seed block as %1, %2 and %3, so the customer keys, the
// article keys and the deliveries' sonpr_nr references all stay inside what was inserted.
const int kCustomers = kvbench::Sized(500, 5);
const int kArticles = kvbench::Sized(50000, 200);
const int kDeliveries = kvbench::Sized(100000, 200);

QString databasePath()
{
    // The static makes the seed run at most once per process, and both benchmarks open the same
    // file. Customer article i belongs to customer 100001 + mod(i, kCustomers): with 500
    // customers, article 1 goes to 100002 and article 500 to 100001. Every tenth article gets
    // anzeige 0. Each article gets exactly two t_sonder_preise rows, numbered 2i and 2i + 1 with
    // id i, which is why both sides expect two scale rows.
    static const QString path = kvbench::SchemaDatabase(
        QStringLiteral("articles.fdb"),
        QStringLiteral(
            "execute block as declare i integer = 1; begin "
            "insert into t_vertreter (nr, name) values (10, 'Berger'); "
            "insert into t_lademittel (nr, kurz, name, edi_abmessung, aktuell) "
            "values (1, 'EURO', 'Europalette', '080012000144', 1); "
            "while (i <= 200) do begin "
            "  insert into t_artikel (nr, name, material, masseinheit2) values (:i, 'Gruppe ' || :i, 'BC ' || :i, 8); "
            "  i = i + 1; "
            "end "
            "i = 1; "
            "while (i <= %1) do begin "
            "  insert into t_kunden (nr, name, ort, plz, vertreter1, anzeige) "
            "  values (100000 + :i, 'Kunde ' || :i, 'Ort ' || mod(:i, 50), mod(:i, 90000), 10, 1); "
            "  i = i + 1; "
            "end "
            "i = 1; "
            "while (i <= %2) do begin "
            "  insert into t_sonderpreise (nr, kdnr, artikelnr, werk, breite, laenge, hoehe, lagen, variante, "
            "    anzeige, lademittel, artikelnr_extern) "
            "  values (:i, 100001 + mod(:i, %1), 1 + mod(:i, 200), 1, 100 + mod(:i, 50), 80, 0, 1, 0, "
            "    iif(mod(:i, 10) = 0, 0, 1), 'EURO', 'K-' || :i); "
            "  insert into t_sonder_preise (nr, id, menge, preis, freihauspreis, wrg, gueltig_von, gueltig_bis) "
            "  values (2 * :i, :i, 0, 100 + mod(:i, 900), 110 + mod(:i, 900), 'EUR', '01.01.2020', '31.12.2099'); "
            "  insert into t_sonder_preise (nr, id, menge, preis, freihauspreis, wrg, gueltig_von, gueltig_bis) "
            "  values (2 * :i + 1, :i, 5000, 90 + mod(:i, 900), 100 + mod(:i, 900), 'EUR', '01.01.2020', "
            "    '31.12.2020'); "
            "  i = i + 1; "
            "end "
            "i = 1; "
            "while (i <= %3) do begin "
            "  insert into t_lieferschein (nr, kdnr, versanddatum, rechnungsnr) "
            "  values (:i, 100001 + mod(:i, %1), dateadd(-mod(:i, 900) day to cast('TODAY' as timestamp)), :i); "
            "  insert into t_liefer_pos (nr, liefernr, sonpr_nr, liefermenge, wert_eur) "
            "  values (:i, :i, 1 + mod(:i * 7, %2), 100, 12.5); "
            "  i = i + 1; "
            "end end")
            .arg(kCustomers)
            .arg(kArticles)
            .arg(kDeliveries));
    return path;
}

using kvbench::readRow;

// Midnight 366 days before today. The seeded delivery dates lie 0 to 899 days back, so only part
// of the deliveries fall after this point.
QDateTime UmsatzSeit()
{
    return QDateTime(QDate::currentDate().addDays(-366), QTime(0, 0));
}

// The window side builds TSonderpreiseData inside the loop, so each iteration pays for
// construction, opening and reading, as a window opening would. The transaction and the user are
// made once, outside the timing loop.
void BM_ArticleListFirst50_Window(benchmark::State& state)
{
    kvbench::Db db(databasePath());
    kv::fb::TransactionOptions o;
    o.autoCommit = true;
    o.wait = false;
    // This one transaction lives for the whole benchmark and is shared by every iteration.
    kv::TOBK_Transaction tr(*db.conn, o);
    kv::sales::articles::ArticleUser user;
    user.userName = QStringLiteral("BENCH");
    // hasRight answers true for every right name, so every check TSonderpreiseData makes against
    // this user passes.
    user.hasRight = [](const QString&) { return true; };
    for (auto _ : state) {
        kv::sales::articles::TSonderpreiseData data(*db.conn, tr, user);
        kv::TOBK_Query& q = data.Articles();
        q.setPageSize(50); // the rows a grid shows at once
        data.Open();
        // Exactly 50 rows are read, whatever the page holds; the row count is checked only after
        // the scales are read.
        for (int r = 0; r < 50; ++r)
            readRow(q.fieldCount(), [&](int c) { return q.valueAt(r, c); });
        kv::TOBK_Query& scales = data.Scales(); // the "Preise" tab of the first article
        scales.open();
        // fetchAll reads every scale row, so the row count below covers the whole tab.
        scales.fetchAll();
        for (int r = 0; r < scales.rowCount(); ++r)
            readRow(scales.fieldCount(), [&](int c) { return scales.valueAt(r, c); });
        // SkipWithError marks the run as failed without stopping the loop. 50 follows from the
        // page size, and 2 follows from the seed's two scales per article.
        if (q.rowCount() != 50 || scales.rowCount() != 2)
            state.SkipWithError("unexpected row count");
    }
}

void BM_ArticleListFirst50_Bare(benchmark::State& state)
{
    kvbench::Db db(databasePath());
    kv::fb::TransactionOptions o;
    o.autoCommit = true;
    // The bare side runs on the plain kv::fb connection (db.fb), not the dataset connection, and
    // does not set wait = false.
    kv::fb::Transaction tr(*db.fb, o);
    using kv::sales::articles::TSonderpreiseData;
    // The SQL comes from TSonderpreiseData's own static pieces, so both sides run the same text
    // and ordering. A change there changes both sides alike.
    const QString sql = TSonderpreiseData::ArticlesSql() + QStringLiteral(" order by ")
        + TSonderpreiseData::OrderByOf(QStringLiteral("Nr"));
    // The single positional parameter is bound to the first article's key at the scales cursor
    // below.
    const QString scalesSql = TSonderpreiseData::ScalesSql()
        + QStringLiteral(" where sp.id=? order by gueltig desc, sp.menge, sp.gueltig_bis desc, sp.gueltig_von desc");
    for (auto _ : state) {
        // The statement is prepared inside the loop, so preparation is timed as it is on the
        // window side.
        kv::fb::Statement st(tr, sql);
        st.setParam(QStringLiteral("anzeige"), 1);
        st.setParam(QStringLiteral("umsatz_seit"), UmsatzSeit());
        kv::fb::Cursor c(st);
        int rows = 0;
        QVariant first;
        // Reading stops after 50 rows and does not drain the cursor, as a grid showing one page
        // would.
        while (rows < 50 && c.next()) {
            readRow(c.columnCount(), [&](int i) { return c.value(i); });
            // Column 0 of the first row is kept and bound as sp.id. This assumes the list's first
            // column is the key that the scale rows' id refers to.
            if (rows == 0)
                first = c.value(0);
            ++rows;
        }
        // This cursor runs in the same transaction, with the key passed as its parameter list.
        kv::fb::Cursor prices(tr, scalesSql, {first});
        int scaleRows = 0;
        while (prices.next()) {
            readRow(prices.columnCount(), [&](int i) { return prices.value(i); });
            ++scaleRows;
        }
        if (rows != 50 || scaleRows != 2)
            state.SkipWithError("unexpected row count");
    }
}

} // namespace

int main(int argc, char** argv)
{
    return kvbench::RunPairs(argc, argv, {{"ArticleListFirst50", BM_ArticleListFirst50_Window, BM_ArticleListFirst50_Bare, 1.3}});
}
