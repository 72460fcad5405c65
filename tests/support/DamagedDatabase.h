#pragma once
// Damage a database the way a failing disk does: one page in use overwritten with noise. The
// engine notices only when it reads that page.
#include "support/Statements.h"

#include <QByteArray>
#include <QFile>
#include <QString>

namespace kvtest {

// The first pointer page of a table: a page surely in use (a free page is not damage).
inline int pointerPage(kv::fb::Connection& c, const QString& table)
{
    return int(count(c, QStringLiteral(
        "select first 1 p.rdb$page_number from rdb$pages p join rdb$relations r on r.rdb$relation_id = p.rdb$relation_id"
        " where r.rdb$relation_name = upper(?) and p.rdb$page_type = 4"), {table}));
}

inline int customersPointerPage(kv::fb::Connection& c)
{
    return pointerPage(c, QStringLiteral("T_KUNDEN"));
}

// Overwrites page `page` (8 KiB pages) of the closed file `path` with noise; false when the file
// could not be written or is shorter.
inline bool overwritePage(const QString& path, int page)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite) || f.size() < qint64(page + 1) * 8192)
        return false;
    QByteArray noise(8192, '\0');
    quint32 x = 0x9e3779b9u * quint32(page);
    for (char& c : noise) {
        x ^= x << 13; x ^= x >> 17; x ^= x << 5;
        c = char(x & 0xff);
    }
    return f.seek(qint64(page) * 8192) && f.write(noise) == noise.size();
}

} // namespace kvtest
