#pragma once
// Loads the demo company (schema/demo/*.sql) into a database made by "kordavent-db create".
#include <QString>

namespace kv::fb { class Connection; }

namespace kv::dbtool {

// The demo login (schema/README.md); the database keeps only its hash. The password is the
// setting $KORDAVENT_DEMO_PASSWORD, by default the documented demo value.
inline constexpr const char* kDemoUser = "DEMO";
inline constexpr const char* kDemoPasswordDefault = "Demo2026!";
QString demoPassword();

// Refuses (kv::Error) a database without schema version or one that already holds customers
// or orders. All demo files and the demo password go in one transaction: a failing script or an
// interrupted load leaves nothing behind.
void loadDemo(kv::fb::Connection& connection, const QString& schemaDir);

// Empty when the demo company may be loaded; otherwise the German refusal naming what the
// database holds (customers, orders, and whether it looks like an interrupted earlier load).
QString demoRefusal(kv::fb::Connection& connection, const QString& database);

// True when the database has no customers and no orders yet.
bool isEmptyOfBusinessData(kv::fb::Connection& connection);

} // namespace kv::dbtool
