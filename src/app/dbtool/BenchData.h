#pragma once
// Deterministic benchmark data: at scale 1 about 5,000 customers, 50,000 customer articles with
// 150,000 price scales, 200,000 orders with 1,000,000 positions and 300,000 delivery notes
// (one delivery position each). The same scale always gives the same rows.
#include <QString>

#include <functional>

namespace kv::fb { class Connection; }

namespace kv::dbtool {

struct BenchCounts {
    qint64 customers = 0, articles = 0, scales = 0, orders = 0, positions = 0, deliveryNotes = 0;
    qint64 total() const { return customers + articles + scales + orders + positions + 2 * deliveryNotes; }
};

BenchCounts benchCounts(double scale);

// Progress: table name, rows written so far for it, rows it will get.
using BenchProgress = std::function<void(const QString& table, qint64 done, qint64 of)>;

// Fills an empty database (kv::Error otherwise). Prepares each insert once, commits every
// `batch` rows. Returns the rows written.
BenchCounts generateBenchData(kv::fb::Connection& connection, double scale, const BenchProgress& progress = {},
                              int batch = 20000);

} // namespace kv::dbtool
