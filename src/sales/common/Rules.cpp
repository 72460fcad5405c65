/*
 * Implements the alerting refusal and the one-statement runner.
 */
#include "sales/common/Rules.h"

#include "core/helpers/Alerts.h"
#include "platform/dataset/Dataset.h"
#include "platform/firebird/Statement.h"

namespace kv::sales {

void Refuse(const QString& text)
{
    if (!text.isEmpty())
        AlertForm()->Error(text);
    throw DatasetAbort();
}

void Run(kv::fb::Statement& st, const QVariantList& params)
{
    // Value i goes to placeholder i, so the list follows the statement's placeholder order.
    for (int i = 0; i < params.size(); ++i)
        st.setParam(i, params[i]);
    st.execute();
}

} // namespace kv::sales
