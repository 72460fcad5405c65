#pragma once
// Internal: single-row look-ups with bound parameters for the services.
#include "platform/firebird/Statement.h"

#include <QVariant>

#include <initializer_list>
#include <optional>
#include <utility>

namespace kv::services_detail {

using Param = std::pair<const char*, QVariant>;

// The first column of the first row, or nothing when the select finds no row.
inline std::optional<QVariant> FirstValue(kv::fb::Transaction& tr, const QString& sql,
                                          std::initializer_list<Param> params)
{
    kv::fb::Statement st(tr, sql);
    for (const Param& p : params)
        st.setParam(QString::fromLatin1(p.first), p.second);
    st.execute();
    if (!st.hasRow())
        return std::nullopt;
    return st.value(0);
}

} // namespace kv::services_detail
