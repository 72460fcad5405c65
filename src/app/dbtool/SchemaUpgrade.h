#pragma once
// Schema versions and upgrade steps (schema/upgrade/NNNN_name.sql, see schema/README.md).
#include <QList>
#include <QString>

#include <functional>

namespace kv::fb { class Connection; class Transaction; }

namespace kv::dbtool {

struct UpgradeStep {
    int version = 0;  // the version the step brings the database to
    QString file;     // absolute path
};

// True when a script text contains a "commit" of its own (steps and demo files run in one
// transaction the tool commits).
bool commitsOnItsOwn(const QString& scriptText);

// The steps of <schemaDir>/upgrade in version order. Throws kv::Error for a file name without
// a version, two steps of the same version, or a step that commits on its own.
QList<UpgradeStep> upgradeSteps(const QString& schemaDir);

// The version a database made from the numbered scripts has (the row the scripts insert).
int createdVersion(const QString& schemaDir);

// The highest version this schema folder knows: the created version or the last step.
int knownVersion(const QString& schemaDir);

// The version recorded in the database; -1 when it has no version table (not ours).
int readSchemaVersion(kv::fb::Connection& connection);

// A step killed while its commit was creating tables leaves the page records of those tables
// behind (the engine writes RDB$PAGES outside the step's transaction, so the rollback keeps them).
// The rerun would give its new tables the same relation ids, find their old index roots and fail
// with "cannot create index PK_…". This takes every such id with a placeholder table and drops it
// again, which frees the pages. Returns the number of ids freed; 0 on a clean database.
int freeLeftoverTablePages(kv::fb::Connection& connection);

struct UpgradeReport {
    int from = 0;
    int to = 0;
    QStringList applied; // file names of the steps run
};

// Work in program code that belongs to the steps (e.g. hashing passwords left in clear by older
// databases). Called inside each step's transaction with the step's version, before the version
// is set, so it commits with the step or not at all; and once more at the end of every upgrade,
// in a transaction of its own with the version reached, so work an older tool left undone is
// finished later. It must therefore be repeatable.
using StepWork = std::function<void(kv::fb::Transaction& tx, int version)>;

// Applies every missing step in order, each in one transaction together with the new version
// number. Throws kv::Error (nothing of the failing step stays) when a step fails, a step is
// missing, or the database is newer than knownVersion(). A step interrupted by a crash leaves
// nothing that blocks its rerun (see freeLeftoverTablePages).
UpgradeReport upgradeDatabase(kv::fb::Connection& connection, const QString& schemaDir,
                              const StepWork& stepWork = {});

} // namespace kv::dbtool
