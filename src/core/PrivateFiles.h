#pragma once
// Per-user files hold user names, SQL of grids and deep links: on POSIX only their owner may
// read them (folders 0700, files 0600). Elsewhere the folder's own rights protect them.
#include <QFileDevice>
#include <QString>

namespace kv {

inline constexpr QFileDevice::Permissions kPrivateFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
inline constexpr QFileDevice::Permissions kPrivateDir =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

// Creates the folder (with its parents) and makes the folder itself owner-only.
bool MakePrivateDir(const QString& dir);
// Makes the file owner-only; a missing file is created empty and owner-only from the start.
bool MakePrivateFile(const QString& path);
// Folders and files below `root` (and root itself) that others may use are made owner-only;
// links are not followed. Returns how many were changed; failures are logged.
int TightenPrivateTree(const QString& root);

} // namespace kv
