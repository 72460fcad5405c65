#pragma once
// The demo company with its report centre, loaded once per test process; tests take copies.
#include "app/dbtool/DemoData.h"
#include "support/TestDatabase.h"

namespace reportstest {

inline QString demoCompany()
{
    static const QString path = [] {
        const QString p = kvtest::TestDatabase::fresh();
        auto c = kvtest::TestDatabase::connect(p);
        kv::dbtool::loadDemo(*c, kvtest::TestDatabase::schemaDir());
        return p;
    }();
    return path;
}

} // namespace reportstest
