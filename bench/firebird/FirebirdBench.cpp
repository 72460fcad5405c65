// Insert 100,000 rows through a prepared statement and fetch 1,000,000 rows, once through
// kv::fb as the program uses it and once bare on Firebird's OO API doing the same work.
//
// Same work on both sides: the same connection options (dialect 1, UTF8, SYSDBA) and transaction
// (read committed, record versions, wait); insert prepares inside the timing and commits once;
// the name is built as QString and converted to UTF-8, the amount bound as the stored integer of
// NUMERIC(9,2). Ours binds by name as the callers do; the floor by position. Fetch converts every
// value of every row on both sides (integer, QString, exact decimal). Attaching, starting the
// transaction and detaching stay out of the timing; each run first does the whole work once untimed
// so the first repetition measures what the others do.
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
#include <memory>
#include <optional>
#include <stdexcept>

using namespace Firebird;

namespace {

int insertRows() { return kvbench::Sized(100000, 100); }
int fetchRows() { return kvbench::Sized(1000000, 1000); }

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

constexpr const char* kCreateTable = "create table t (nr integer not null, name varchar(40), betrag numeric(9,2))";

// A fresh database with an empty table t for every insert run; the previous one is dropped so the
// disk holds two at most.
kv::fb::ConnectParams freshInsertDb()
{
    static int n = 0;
    QFile::remove(params(QStringLiteral("insert-%1.fdb").arg(n - 1)).database);
    kv::fb::ConnectParams p = params(QStringLiteral("insert-%1.fdb").arg(n++));
    kv::fb::Connection::createDatabase(p);
    kv::fb::Connection c(p);
    c.executeImmediate(kCreateTable);
    return p;
}

// One database with fetchRows() rows, built once.
kv::fb::ConnectParams fetchDb()
{
    static kv::fb::ConnectParams p = [] {
        kv::fb::ConnectParams q = params("fetch.fdb");
        kv::fb::Connection::createDatabase(q);
        kv::fb::Connection c(q);
        c.executeImmediate(kCreateTable);
        kv::fb::Transaction tr(c);
        kv::fb::Statement fill(tr, "execute block (n integer = ?) as declare i integer = 0; begin "
                                   "while (i < n) do begin "
                                   "insert into t values (:i, 'Artikel Nummer ' || :i, :i * 0.01); i = i + 1; end end");
        fill.setParam(0, fetchRows());
        fill.execute();
        tr.commit();
        return q;
    }();
    return p;
}

// Time per row as a counter, so the ratio of ours to bare reads off directly.
void perRow(benchmark::State& state, int rows)
{
    state.counters["per_row_ns"] = benchmark::Counter(double(rows) * double(state.iterations()),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

struct Bare {
    IMaster* master = fb_get_master_interface();
    IStatus* raw = master->getStatus();
    CheckStatusWrapper st{raw};
    IAttachment* att = nullptr;
    ITransaction* tra = nullptr;

    explicit Bare(const kv::fb::ConnectParams& p)
    {
        IXpbBuilder* dpb = master->getUtilInterface()->getXpbBuilder(&st, IXpbBuilder::DPB, nullptr, 0);
        dpb->insertString(&st, isc_dpb_user_name, "SYSDBA");
        dpb->insertString(&st, isc_dpb_lc_ctype, "UTF8");
        dpb->insertInt(&st, isc_dpb_sql_dialect, 1);
        dpb->insertTag(&st, isc_dpb_utf8_filename);
        IProvider* prov = master->getDispatcher();
        att = prov->attachDatabase(&st, p.database.toUtf8().constData(), dpb->getBufferLength(&st), dpb->getBuffer(&st));
        check();
        dpb->dispose();
        prov->release();
        start();
    }
    ~Bare()
    {
        if (tra)
            tra->rollback(&st);
        att->detach(&st);
        raw->dispose();
    }
    // The same parameters kv::fb::Transaction passes by default.
    void start()
    {
        const unsigned char tpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version, isc_tpb_wait};
        tra = att->startTransaction(&st, sizeof tpb, tpb);
        check();
    }
    void commit()
    {
        tra->commit(&st);
        check();
        tra = nullptr;
    }
    void check()
    {
        if (st.getState() & IStatus::STATE_ERRORS) {
            char buf[512];
            master->getUtilInterface()->formatStatus(buf, sizeof buf, &st);
            throw std::runtime_error(buf);
        }
    }
};

// --- insert

struct OursInsert {
    std::optional<kv::fb::Connection> c;
    std::optional<kv::fb::Transaction> tr;
    void setUp()
    {
        c.emplace(freshInsertDb());
        tr.emplace(*c);
        tr->start();
    }
    void run()
    {
        kv::fb::Statement st(*tr, "insert into t (nr, name, betrag) values (:nr, :name, :betrag)");
        const int n = insertRows();
        for (int i = 0; i < n; ++i) {
            st.setParam(QStringLiteral("nr"), i);
            st.setParam(QStringLiteral("name"), QStringLiteral("Artikel %1").arg(i));
            st.setParam(QStringLiteral("betrag"), QVariant::fromValue(kv::fb::Decimal{i, 2}));
            st.execute();
        }
        tr->commit();
    }
    void tearDown()
    {
        tr.reset();
        c.reset();
    }
};

struct FloorInsert {
    std::optional<Bare> b;
    void setUp() { b.emplace(freshInsertDb()); }
    void run()
    {
        const char* sql = "insert into t (nr, name, betrag) values (?, ?, ?)";
        IStatement* stmt = b->att->prepare(&b->st, b->tra, 0, sql, 1, IStatement::PREPARE_PREFETCH_METADATA);
        b->check();
        IMessageMetadata* in = stmt->getInputMetadata(&b->st);
        std::vector<unsigned char> buf(in->getMessageLength(&b->st));
        const unsigned oNr = in->getOffset(&b->st, 0), oName = in->getOffset(&b->st, 1), oBetrag = in->getOffset(&b->st, 2);
        const unsigned nameSize = in->getLength(&b->st, 1);
        for (unsigned k = 0; k < 3; ++k)
            *reinterpret_cast<short*>(&buf[in->getNullOffset(&b->st, k)]) = 0;
        const int n = insertRows();
        for (int i = 0; i < n; ++i) {
            std::memcpy(&buf[oNr], &i, 4);
            const QByteArray name = QStringLiteral("Artikel %1").arg(i).toUtf8();
            if (unsigned(name.size()) > nameSize)
                throw std::runtime_error("name too long");
            const unsigned short len = (unsigned short)name.size();
            std::memcpy(&buf[oName], &len, 2);
            std::memcpy(&buf[oName + 2], name.constData(), len);
            const int units = i; // Decimal{i, 2} at the column's scale 2
            std::memcpy(&buf[oBetrag], &units, 4);
            stmt->execute(&b->st, b->tra, in, buf.data(), nullptr, nullptr);
            b->check();
        }
        in->release();
        stmt->free(&b->st);
        b->commit();
    }
    void tearDown() { b.reset(); }
};

template <class Side>
void insert(benchmark::State& state)
{
    {
        Side warm;
        warm.setUp();
        warm.run();
        warm.tearDown();
    }
    Side side;
    for (auto _ : state) {
        state.PauseTiming();
        side.setUp();
        state.ResumeTiming();
        side.run();
        state.PauseTiming();
        side.tearDown();
        state.ResumeTiming();
    }
    perRow(state, insertRows());
}

// --- fetch

struct OursFetch {
    kv::fb::Connection c{fetchDb()};
    kv::fb::Transaction tr{c};
    kv::fb::Statement st{tr, "select nr, name, betrag from t"};
    qint64 run()
    {
        qint64 sum = 0, rows = 0;
        kv::fb::Cursor cur(st);
        while (cur.next()) {
            sum += cur.asInt64(0) + cur.asString(1).size() + cur.asDecimal(2).units;
            ++rows;
        }
        if (rows != fetchRows())
            throw std::runtime_error("wrong row count");
        return sum;
    }
};

struct FloorFetch {
    Bare b{fetchDb()};
    IStatement* stmt = nullptr;
    IMessageMetadata* out = nullptr;
    std::vector<unsigned char> buf;
    unsigned oNr = 0, oName = 0, oBetrag = 0, nNr = 0, nName = 0, nBetrag = 0;
    int scale = 0;
    FloorFetch()
    {
        stmt = b.att->prepare(&b.st, b.tra, 0, "select nr, name, betrag from t", 1, IStatement::PREPARE_PREFETCH_METADATA);
        b.check();
        out = stmt->getOutputMetadata(&b.st);
        buf.resize(out->getMessageLength(&b.st));
        oNr = out->getOffset(&b.st, 0), oName = out->getOffset(&b.st, 1), oBetrag = out->getOffset(&b.st, 2);
        nNr = out->getNullOffset(&b.st, 0), nName = out->getNullOffset(&b.st, 1), nBetrag = out->getNullOffset(&b.st, 2);
        scale = -out->getScale(&b.st, 2);
        b.check();
    }
    ~FloorFetch()
    {
        out->release();
        stmt->free(&b.st);
    }
    bool isNull(unsigned offset) const
    {
        short n;
        std::memcpy(&n, &buf[offset], 2);
        return n != 0;
    }
    qint64 run()
    {
        qint64 sum = 0, rows = 0;
        IResultSet* rs = stmt->openCursor(&b.st, b.tra, nullptr, nullptr, out, 0);
        b.check();
        while (rs->fetchNext(&b.st, buf.data()) == IStatus::RESULT_OK) {
            // Each value read with its null flag, as ours does.
            qint64 nr = 0;
            if (!isNull(nNr)) {
                qint32 v;
                std::memcpy(&v, &buf[oNr], 4);
                nr = v;
            }
            QString name;
            if (!isNull(nName)) {
                unsigned short len;
                std::memcpy(&len, &buf[oName], 2);
                name = QString::fromUtf8(reinterpret_cast<const char*>(&buf[oName + 2]), len);
            }
            kv::fb::Decimal betrag;
            if (!isNull(nBetrag)) {
                qint32 v;
                std::memcpy(&v, &buf[oBetrag], 4);
                betrag = {v, scale};
            }
            sum += nr + name.size() + betrag.units;
            ++rows;
        }
        b.check();
        rs->close(&b.st);
        b.check();
        if (rows != fetchRows())
            throw std::runtime_error("wrong row count");
        return sum;
    }
};

template <class Side>
void fetch(benchmark::State& state)
{
    Side side;
    benchmark::DoNotOptimize(side.run()); // warms the page cache and the code path
    qint64 sum = 0;
    for (auto _ : state)
        sum += side.run();
    benchmark::DoNotOptimize(sum);
    perRow(state, fetchRows());
}

} // namespace

int main(int argc, char** argv)
{
    return kvbench::RunPairs(argc, argv,
                             {{"Insert100000", insert<OursInsert>, insert<FloorInsert>, 1.05, 3},
                              {"Fetch1000000", fetch<OursFetch>, fetch<FloorFetch>, 1.05, 3}});
}
