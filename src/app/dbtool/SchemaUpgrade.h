#pragma once
// Schema versions and upgrade steps (schema/upgrade/NNNN_name.sql, see schema/README.md).
#include <QList>
#include <QString>

#include <functional>

namespace kv::fb { class Connection; }

namespace kv::dbtool {

struct UpgradeStep {
    int version = 0;  // the version the step brings the database to
    QString file;     // absolute path
};

// The steps of <schemaDir>/upgrade in version order. Throws kv::Error for a file name without
// a version, two steps of the same version, or a step that commits on its own.
QList<UpgradeStep> upgradeSteps(const QString& schemaDir);

// The version a database made from the numbered scripts has (the row the scripts insert).
int createdVersion(const QString& schemaDir);

// The highest version this schema folder knows: the created version or the last step.
int knownVersion(const QString& schemaDir);

// The version recorded in the database; -1 when it has no version table (not ours).
int readSchemaVersion(kv::fb::Connection& connection);

struct UpgradeReport {
    int from = 0;
    int to = 0;
    QStringList applied; // file names of the steps run
};

// Work in program code that belongs to a step (e.g. hashing passwords left in clear by older
// databases); called with the step's version after that step is committed.
using AfterStep = std::function<void(kv::fb::Connection& connection, int version)>;

// Applies every missing step in order, each in one transaction together with the new version
// number. Throws kv::Error (nothing of the failing step stays) when a step fails, a step is
// missing, or the database is newer than knownVersion().
UpgradeReport upgradeDatabase(kv::fb::Connection& connection, const QString& schemaDir,
                              const AfterStep& afterStep = {});

} // namespace kv::dbtool
