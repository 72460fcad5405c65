#pragma once
// Generators (sequences): read, advance and set.
#include <QString>

namespace kv::fb {

class Transaction;

// gen_id(name, step): step 0 reads, 1 advances. The name must be a plain identifier.
qint64 genId(Transaction& transaction, const QString& name, qint64 step = 1);
// SET GENERATOR name TO value, committed at once on the transaction's connection (it is DDL,
// so inside the caller's transaction it would only act at that transaction's commit).
void setGenerator(Transaction& transaction, const QString& name, qint64 value);
// True for names that may be written into SQL text as an identifier.
bool isPlainIdentifier(const QString& name);

} // namespace kv::fb
