#pragma once
// The "upgrade", "demo" and "generate" commands of kordavent-db. Each returns the exit code:
// 0 done, 1 failed, 2 refused (not a database, no write access, too new), -1 wrong arguments
// (kordavent-db then shows its usage text and exits with 2).
#include "platform/firebird/Connection.h"

#include <QString>
#include <QStringList>

namespace kv::dbtool {

// Exit codes of kordavent-db; kUsage makes the tool show its usage text.
constexpr int kOk = 0;
constexpr int kFailed = 1;
constexpr int kRefused = 2;
constexpr int kUsage = -1;

// One line to standard error / standard output (UTF-8; output flushed at once).
void err(const QString& text);
void out(const QString& text);

// upgrade PATH
int cmdUpgrade(const QStringList& args, const QString& schemaDir, const kv::fb::ConnectParams& params);
// demo PATH
int cmdDemo(const QStringList& args, const QString& schemaDir, const kv::fb::ConnectParams& params);
// generate PATH --scale N
int cmdGenerate(const QStringList& args, const QString& schemaDir, const kv::fb::ConnectParams& params);

// Grants every table, view and procedure of the database to PUBLIC (the administration's
// "Berechtigungen vergeben"), in one transaction, so the server login the program keeps for each
// account can use them. Returns the number of objects. Throws kv::Error; nothing is granted then.
int grantServerPrivileges(kv::fb::Connection& connection);
// The same with the command's report line; false (reason on standard error) when it failed.
bool grantAll(kv::fb::Connection& connection, const QString& path);

} // namespace kv::dbtool
