// Insert 100,000 rows through a prepared statement and fetch 1,000,000 rows, once through
// kv::fb and once bare on Firebird's OO API; the counter "per_row_ns" makes the ratio easy.
#include "platform/firebird/Connection.h"
#include "platform/firebird/Statement.h"
#include "platform/firebird/Transaction.h"

#include <firebird/Interface.h>
#include <ibase.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "../support/Runner.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <stdexcept>

using namespace Firebird;

namespace {

const int kInsertRows = kvbench::Sized(100000, 100);
const int kFetchRows = kvbench::Sized(1000000, 1000);

// A function-local static, so every database of the run lives in one directory that exists until
// the process ends.
QTemporaryDir& dir()
{
    static QTemporaryDir d(QDir::tempPath() + "/kvbench-XXXXXX");
    return d;
}

kv::fb::ConnectParams params(const QString& name)
{
    kv::fb::ConnectParams p;
    p.database = dir().path() + u'/' + name;
    return p;
}

// A fresh database with table t; each run inserts into an empty one.
kv::fb::ConnectParams freshInsertDb()
{
    // The counter gives each call its own file (insert-0.fdb, insert-1.fdb, …), so every timed
    // insert run starts on an empty table.
    static int n = 0;
    kv::fb::ConnectParams p = params(QStringLiteral("insert-%1.fdb").arg(n++));
    kv::fb::Connection::createDatabase(p);
    kv::fb::Connection c(p);
    // This is the same table definition that fetchDb uses.
    c.executeImmediate("create table t (nr integer not null, name varchar(40), betrag numeric(9,2))");
    return p;
}

// One database with kFetchRows rows, built once.
kv::fb::ConnectParams fetchDb()
{
    // The lambda runs only on the first call. It fills t with nr 0 to kFetchRows − 1, the name
    // 'Artikel Nummer ' followed by the number, and betrag = nr × 0.01.
    static kv::fb::ConnectParams p = [] {
        kv::fb::ConnectParams q = params("fetch.fdb");
        kv::fb::Connection::createDatabase(q);
        kv::fb::Connection c(q);
        c.executeImmediate("create table t (nr integer not null, name varchar(40), betrag numeric(9,2))");
        c.executeImmediate(QStringLiteral("execute block as declare i integer = 0; begin while (i < %1) do begin "
                                          "insert into t values (:i, 'Artikel Nummer ' || :i, :i * 0.01); i = i + 1; end end")
                               .arg(kFetchRows));
        return q;
    }();
    return p;
}

// Time per row as a counter, so the ratio of ours to bare reads off directly.
void perRow(benchmark::State& state, int rows)
{
    // kIsRate divides rows × iterations by the elapsed time, and kInvert turns that into time per
    // row. For example, 100,000 rows × 3 iterations in 0.6 s gives 2 µs per row.
    state.counters["per_row_ns"] = benchmark::Counter(double(rows) * double(state.iterations()),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// An attachment and one transaction opened directly on Firebird's OO API. The members are
// initialised in declaration order, so master exists before the status is obtained and wrapped.
struct Bare {
    IMaster* master = fb_get_master_interface();
    IStatus* raw = master->getStatus();
    CheckStatusWrapper st{raw};
    IAttachment* att = nullptr;
    ITransaction* tra = nullptr;

    explicit Bare(const kv::fb::ConnectParams& p)
    {
        // The DPB sets the user name, UTF8 as the connection character set and SQL dialect 1.
        IXpbBuilder* dpb = master->getUtilInterface()->getXpbBuilder(&st, IXpbBuilder::DPB, nullptr, 0);
        dpb->insertString(&st, isc_dpb_user_name, "SYSDBA");
        dpb->insertString(&st, isc_dpb_lc_ctype, "UTF8");
        dpb->insertInt(&st, isc_dpb_sql_dialect, 1);
        IProvider* prov = master->getDispatcher();
        // Errors land in the wrapped status rather than being thrown, so each call that matters is
        // followed by check().
        att = prov->attachDatabase(&st, p.database.toUtf8().constData(), dpb->getBufferLength(&st), dpb->getBuffer(&st));
        check();
        dpb->dispose();
        prov->release();
        // The TPB asks for a read-write, read-committed transaction with record versions that
        // waits on lock conflicts.
        const unsigned char tpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version, isc_tpb_wait};
        tra = att->startTransaction(&st, sizeof tpb, tpb);
        check();
    }
    // The destructor commits whatever transaction tra points to at the time, then detaches. It
    // checks neither call.
    ~Bare()
    {
        tra->commit(&st);
        att->detach(&st);
        raw->dispose();
    }
    void check()
    {
        // On error, the status is formatted into a 512-byte buffer and thrown as a runtime_error.
        if (st.getState() & IStatus::STATE_ERRORS) {
            char buf[512];
            master->getUtilInterface()->formatStatus(buf, sizeof buf, &st);
            throw std::runtime_error(buf);
        }
    }
};

void BM_InsertOurs(benchmark::State& state)
{
    for (auto _ : state) {
        // Creating the database, attaching and starting the transaction are untimed. Preparing,
        // all the inserts and the commit are timed.
        state.PauseTiming();
        const kv::fb::ConnectParams p = freshInsertDb();
        kv::fb::Connection c(p);
        kv::fb::Transaction tr(c);
        state.ResumeTiming();
        kv::fb::Statement st(tr, "insert into t (nr, name, betrag) values (:nr, :name, :betrag)");
        for (int i = 0; i < kInsertRows; ++i) {
            // Parameters are set by position, although the SQL text uses named markers.
            st.setParam(0, i);
            st.setParam(1, QStringLiteral("Artikel %1").arg(i));
            // Decimal{i, 2} is the value given to the numeric(9,2) column betrag.
            st.setParam(2, QVariant::fromValue(kv::fb::Decimal{i, 2}));
            st.execute();
        }
        tr.commit();
    }
    perRow(state, kInsertRows);
}

void BM_InsertBare(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        const kv::fb::ConnectParams p = freshInsertDb();
        Bare b(p);
        state.ResumeTiming();
        const char* sql = "insert into t (nr, name, betrag) values (?, ?, ?)";
        // Prepared inside the timing, like the statement on the kv::fb side, with SQL dialect 1.
        IStatement* stmt = b.att->prepare(&b.st, b.tra, 0, sql, 1, IStatement::PREPARE_PREFETCH_METADATA);
        b.check();
        IMessageMetadata* in = stmt->getInputMetadata(&b.st);
        // One input message buffer, sized from the metadata, is reused for every row.
        std::vector<unsigned char> buf(in->getMessageLength(&b.st));
        const unsigned oNr = in->getOffset(&b.st, 0), oName = in->getOffset(&b.st, 1), oBetrag = in->getOffset(&b.st, 2);
        // The null indicators are cleared once and never touched again, so no parameter is ever
        // sent as null.
        for (unsigned k = 0; k < 3; ++k)
            *reinterpret_cast<short*>(&buf[in->getNullOffset(&b.st, k)]) = 0;
        for (int i = 0; i < kInsertRows; ++i) {
            std::memcpy(&buf[oNr], &i, 4);
            const QByteArray name = QStringLiteral("Artikel %1").arg(i).toUtf8();
            const unsigned short len = (unsigned short)name.size();
            // The name slot is a 2-byte length followed by the UTF-8 bytes.
            std::memcpy(&buf[oName], &len, 2);
            std::memcpy(&buf[oName + 2], name.constData(), len);
            std::memcpy(&buf[oBetrag], &i, 4);
            stmt->execute(&b.st, b.tra, in, buf.data(), nullptr, nullptr);
            b.check();
        }
        in->release();
        stmt->free(&b.st);
        // After committing, a new transaction with default parameters is started, so that the next
        // iteration and the destructor have one to use.
        b.tra->commit(&b.st);
        b.check();
        b.tra = b.att->startTransaction(&b.st, 0, nullptr);
    }
    perRow(state, kInsertRows);
}

void BM_FetchOurs(benchmark::State& state)
{
    // The statement is prepared once, outside the loop; each iteration opens only a new cursor
    // over it.
    kv::fb::Connection c(fetchDb());
    kv::fb::Transaction tr(c);
    kv::fb::Statement st(tr, "select nr, name, betrag from t");
    qint64 sum = 0;
    for (auto _ : state) {
        int rows = 0;
        kv::fb::Cursor cur(st);
        while (cur.next()) {
            // Summing the values read forces every column of every row to be converted.
            // DoNotOptimize then keeps the sum from being discarded.
            sum += cur.asInt64(0) + cur.asString(1).size() + cur.asDecimal(2).units;
            ++rows;
        }
        if (rows != kFetchRows)
            state.SkipWithError("wrong row count");
    }
    benchmark::DoNotOptimize(sum);
    perRow(state, kFetchRows);
}

void BM_FetchBare(benchmark::State& state)
{
    Bare b(fetchDb());
    const char* sql = "select nr, name, betrag from t";
    IStatement* stmt = b.att->prepare(&b.st, b.tra, 0, sql, 1, IStatement::PREPARE_PREFETCH_METADATA);
    b.check();
    // Fetching with the output metadata makes each row land in buf at the offsets read here.
    IMessageMetadata* out = stmt->getOutputMetadata(&b.st);
    std::vector<unsigned char> buf(out->getMessageLength(&b.st));
    const unsigned oNr = out->getOffset(&b.st, 0), oName = out->getOffset(&b.st, 1), oBetrag = out->getOffset(&b.st, 2);
    qint64 sum = 0;
    for (auto _ : state) {
        int rows = 0;
        IResultSet* rs = stmt->openCursor(&b.st, b.tra, nullptr, nullptr, out, 0);
        b.check();
        // The loop ends on any result other than RESULT_OK, which includes the end of the data.
        while (rs->fetchNext(&b.st, buf.data()) == IStatus::RESULT_OK) {
            int nr, betrag;
            unsigned short len;
            std::memcpy(&nr, &buf[oNr], 4);
            std::memcpy(&len, &buf[oName], 2);
            // The name is decoded into a QString, so both sides pay for the string conversion.
            const QString name = QString::fromUtf8(reinterpret_cast<const char*>(&buf[oName + 2]), len);
            std::memcpy(&betrag, &buf[oBetrag], 4);
            sum += nr + name.size() + betrag;
            ++rows;
        }
        // The result set is closed each iteration, before the statement opens the next one.
        rs->close(&b.st);
        if (rows != kFetchRows)
            state.SkipWithError("wrong row count");
    }
    benchmark::DoNotOptimize(sum);
    out->release();
    stmt->free(&b.st);
    perRow(state, kFetchRows);
}

} // namespace

int main(int argc, char** argv)
{
    return kvbench::RunPairs(argc, argv,
                             {{"Insert100000", BM_InsertOurs, BM_InsertBare, 1.05, 3},
                              {"Fetch1000000", BM_FetchOurs, BM_FetchBare, 1.05, 3}});
}
