#pragma once
// Helpers of the report centre's tests: the program's shared module (its summary of search
// criteria) with its workstation messages on a free local port, and texts of prepared pages.
#include "data/SharedDM.h"
#include "data/WorkstationMessages.h"
#include "platform/report/Prepared.h"

#include <QStringList>
#include <QUdpSocket>

namespace reportstest {

inline kv::WorkstationSettings quietUdp()
{
    kv::WorkstationSettings s;
    QUdpSocket probe;
    probe.bind(QHostAddress::LocalHost, 0);
    s.listenPort = probe.localPort();
    s.broadcastAddress = QHostAddress::LocalHost;
    return s;
}

// The texts of the items with this name, page after page.
inline QStringList itemTexts(const kv::report::PreparedReport& pages, const QString& name)
{
    QStringList out;
    for (int page = 0; page < pages.pageCount(); ++page)
        for (const auto* item : pages.find(page, name))
            out << item->text;
    return out;
}

} // namespace reportstest
