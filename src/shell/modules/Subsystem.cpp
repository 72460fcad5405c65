/*
 * Collects what subsystem folders register: window factories go to the module table's registry,
 * batch commands go to the batch list, and Zeige_Fenster kinds go to a static hash that ShowKindOf
 * reads back.
 */
#include "shell/modules/Subsystem.h"

#include <QHash>

namespace kv {

namespace {
QHash<int, ShowKind>& showKinds()
{
    static QHash<int, ShowKind> kinds;
    return kinds;
}
} // namespace

void Subsystem::AddWindow(const QString& className, ModuleFactory factory)
{
    RegisterModuleFactory(className, std::move(factory));
}

void Subsystem::AddShowKind(int kind, ShowKind how)
{
    showKinds().insert(kind, std::move(how));
}

// Each kind in the inclusive range gets its own copy of how, and a later registration for a kind
// replaces the earlier one; from greater than to adds nothing.
void Subsystem::AddShowKinds(int from, int to, const ShowKind& how)
{
    for (int kind = from; kind <= to; ++kind)
        showKinds().insert(kind, how);
}

void Subsystem::AddBatchCommand(batch::Command command)
{
    batch::AddCommand(std::move(command));
}

// The pointer refers into the hash, so any later insertion or removal can invalidate it.
const ShowKind* ShowKindOf(int kind)
{
    auto it = showKinds().constFind(kind);
    return it == showKinds().constEnd() ? nullptr : &*it;
}

void RemoveShowKind(int kind)
{
    showKinds().remove(kind);
}

} // namespace kv
