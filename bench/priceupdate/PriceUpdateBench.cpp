// The price update ("Preise+Archiv", 3 %) of the largest customer with every article marked,
// through TPreisKalkData (statements collected, then run in one transaction), against the same
// prepared statements run bare through kv::fb. The database gets the full schema, 200 customers
// with 20 articles each and one customer with 2,000 articles, three price scales per article;
// set KV_BENCH_DB to keep and reuse it. Putting the prices back between runs is not timed.
#include "../support/BenchDatabase.h"
#include "../support/YesPrompts.h"
#include "base/Prompts.h"
#include "platform/firebird/Decimal.h"
#include "sales/priceupdate/PreisKalkData.h"

#include <QApplication>
#include <QDateTime>

namespace {

// The customer number of the largest customer. In the seed, customer articles 1 to kArticles
// belong to this customer.
constexpr int kLargest = 100000;
const int kArticles = kvbench::Sized(2000, 20);
// The new scales start on kFirst and end on kLast. The old ones are ended on the day before
// kFirst.
const QDate kFirst(2026, 7, 1);
const QDate kLast(2027, 6, 30);

QString databasePath()
{
    // The other 4,000 customer articles are spread as kLargest + 1 + mod(i, 200), so with
    // kArticles = 2000 each of the 200 customers gets 20. Every article gets three scales, at
    // quantities 0, 2.5 and 5000, all valid until 31.12.2099.
    static const QString path = kvbench::SchemaDatabase(
        QStringLiteral("priceupdate.fdb"),
        QStringLiteral("execute block as declare i integer = 1; declare k integer; declare a integer = 1; "
                       "begin "
                       "insert into t_kunden (nr, name, anzeige) values (%1, 'Grosskunde', 1); "
                       "k = 1; while (k <= 10) do begin "
                       "  insert into t_artikel (nr, name) values (:k, 'Gruppe ' || :k); k = k + 1; end "
                       "k = 1; while (k <= 200) do begin "
                       "  insert into t_kunden (nr, name, anzeige) values (%1 + :k, 'Kunde ' || :k, 1); k = k + 1; end "
                       "while (i <= %2 + 4000) do begin "
                       "  insert into t_sonderpreise (nr, kdnr, artikelnr, anzeige) "
                       "  values (:i, iif(:i <= %2, %1, %1 + 1 + mod(:i, 200)), 1 + mod(:i, 10), 1); "
                       "  insert into t_sonder_preise (id, menge, preis, freihauspreis, gueltig_von, gueltig_bis) "
                       "  values (:i, 0, 12.3456, 13.0001, '01.01.2026', '31.12.2099'); "
                       "  insert into t_sonder_preise (id, menge, preis, freihauspreis, gueltig_von, gueltig_bis) "
                       "  values (:i, 2.5, 11.1111, 12.2222, '01.01.2026', '31.12.2099'); "
                       "  insert into t_sonder_preise (id, menge, preis, freihauspreis, gueltig_von, gueltig_bis) "
                       "  values (:i, 5000, 10.5, 11.25, '01.01.2026', '31.12.2099'); "
                       "  i = i + 1; "
                       "end "
                       "end")
            .arg(kLargest)
            .arg(kArticles));
    return path;
}

QDateTime Day(const QDate& d)
{
    return QDateTime(d, QTime(0, 0));
}

// The prices as they were before the run, and the old record versions of the run collected,
// so that neither side pays for the other's garbage.
void putBack(kvbench::Db& db)
{
    if (db.conn->defaultTransaction().fb().isActive())
        db.conn->defaultTransaction().fb().commit(); // the article list's reading transaction
    {
        // One transaction undoes a run: it deletes the archive rows, deletes the scales starting
        // on kFirst, and reopens the scales ended on kFirst − 1 back to the seed's 31.12.2099.
        kv::fb::Transaction tr(*db.fb);
        kv::fb::Statement(tr, QStringLiteral("delete from t_preisakt")).execute();
        kv::fb::Statement del(tr, QStringLiteral("delete from t_sonder_preise where gueltig_von=?"));
        del.setParam(0, Day(kFirst));
        del.execute();
        kv::fb::Statement open(tr, QStringLiteral("update t_sonder_preise set gueltig_bis=? where gueltig_bis=?"));
        open.setParam(0, Day(QDate(2099, 12, 31)));
        open.setParam(1, Day(kFirst.addDays(-1)));
        open.execute();
        tr.commit();
    }
    kv::fb::Transaction scan(*db.fb);
    // count(*) visits every record of each table, which is where the old versions get collected.
    // The counts themselves are discarded.
    for (const char* table : {"t_sonder_preise", "t_preisakt", "t_sonderpreise"})
        kv::fb::Statement(scan, QStringLiteral("select count(*) from ") + QString::fromLatin1(table)).execute();
    scan.commit();
}

void BM_PriceUpdate_Ours(benchmark::State& state)
{
    kvbench::Db db(databasePath());
    kvbench::YesPrompts yes;
    // YesPrompts stands in for the prompts during the run, and the previous ones are put back
    // after the loop.
    kv::IPrompts* before = kv::InstallPrompts(&yes);
    int statements = 0;
    // Called before the loop as well, so a reused database starts from the seed's state.
    putBack(db);
    for (auto _ : state) {
        {
            // The data object sits in its own block, so it is destroyed inside the timing, before
            // putBack.
            kv::sales::priceupdate::TPreisKalkData data(*db.conn);
            data.SetCustomer(kLargest);
            data.MarkAll();
            data.firstDay = kFirst;
            data.lastDay = kLast;
            // Decimal{300, 2} is the 3 % of the run.
            data.percent = kv::fb::Decimal{300, 2};
            data.comment = QStringLiteral("Index");
            statements = data.Execute();
        }
        state.PauseTiming();
        putBack(db);
        state.ResumeTiming();
    }
    kv::InstallPrompts(before);
    // Seven statements per article: one archive row, plus one end and one insert for each of its
    // three scales. With 2,000 articles that is 14,000.
    if (statements != kArticles * 7)
        state.SkipWithError("unexpected statement count");
}

void BM_PriceUpdate_Bare(benchmark::State& state)
{
    using kv::sales::priceupdate::TPreisKalkData;
    kvbench::Db db(databasePath());
    int statements = 0;
    putBack(db);
    for (auto _ : state) {
        statements = 0;
        const kv::fb::Decimal percent{300, 2};
        // The articles and their scales first, as the question comes before the run.
        struct Scale {
            qint64 nr, id;
            QVariant menge, preis, freihauspreis, rabatt, wrg, keinRabatt;
        };
        QList<qint64> articles;
        QList<Scale> scales;
        {
            kv::fb::Transaction read(*db.fb);
            // The articles are read in nr order. The write loop below depends on the scales being
            // collected in this same order.
            kv::fb::Cursor list(read, QStringLiteral("select nr from t_sonderpreise where kdnr=? order by nr"),
                                {kLargest});
            while (list.next())
                articles << list.asInt64(0);
            kv::fb::Statement st(read, TPreisKalkData::ScalesSql());
            for (qint64 a : articles) {
                st.setParam(0, a);
                st.setParam(1, Day(kFirst));
                kv::fb::Cursor c(st);
                while (c.next()) {
                    // A null price stays null. Otherwise it is scaled by the percent at the
                    // decimal's own scale.
                    auto scaled = [&](const char* col) -> QVariant {
                        const QString n = QString::fromLatin1(col);
                        if (c.isNull(n))
                            return {};
                        const kv::fb::Decimal d = c.asDecimal(n);
                        return QVariant::fromValue(TPreisKalkData::Scaled(d, percent, d.scale));
                    };
                    scales.append({c.asInt64(QStringLiteral("NR")), c.asInt64(QStringLiteral("ID")),
                                   c.value(QStringLiteral("MENGE")), scaled("PREIS"), scaled("FREIHAUSPREIS"),
                                   c.value(QStringLiteral("RABATT")), c.value(QStringLiteral("WRG")),
                                   c.value(QStringLiteral("KEIN_RABATT"))});
                }
            }
            // The reading transaction is committed before the single writing transaction starts.
            read.commit();
        }
        kv::fb::Transaction tr(*db.fb);
        kv::fb::Statement archive(tr, TPreisKalkData::ArchiveSql());
        kv::fb::Statement end(tr, TPreisKalkData::EndScaleSql());
        kv::fb::Statement add(tr, TPreisKalkData::NewScaleSql());
        // s runs through scales across all articles and relies on each article's scales being
        // contiguous and in article order. Otherwise the inner loop would stop early and scales
        // would be skipped.
        int s = 0;
        for (qint64 a : articles) {
            // The archive statement takes, by position: the article, the first day, the comment,
            // the percent and 1.
            const QVariantList av{a, Day(kFirst), QStringLiteral("Index"), QVariant::fromValue(percent), 1};
            for (int i = 0; i < av.size(); ++i)
                archive.setParam(i, av[i]);
            archive.execute();
            ++statements;
            for (; s < scales.size() && scales[s].id == a; ++s) {
                // The old scale ends on the day before kFirst, which is the date putBack looks for
                // when reopening it.
                end.setParam(0, Day(kFirst.addDays(-1)));
                end.setParam(1, scales[s].nr);
                end.execute();
                const QVariantList v{a,
                                     scales[s].menge,
                                     scales[s].preis,
                                     scales[s].freihauspreis,
                                     scales[s].rabatt,
                                     scales[s].wrg,
                                     QStringLiteral("3,00% Index"),
                                     scales[s].keinRabatt,
                                     Day(kFirst),
                                     Day(kLast)};
                for (int i = 0; i < v.size(); ++i)
                    add.setParam(i, v[i]);
                add.execute();
                statements += 2;
            }
        }
        // All archive, end and insert statements commit together, as the data object's collected
        // statements run in one transaction.
        tr.commit();
        state.PauseTiming();
        putBack(db);
        state.ResumeTiming();
    }
    if (statements != kArticles * 7)
        state.SkipWithError("unexpected statement count");
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv); // the rules' list is a dataset of the widget layer's connection
    return kvbench::RunPairs(argc, argv, {{"PriceUpdate", BM_PriceUpdate_Ours, BM_PriceUpdate_Bare, 1.3, 3}});
}
