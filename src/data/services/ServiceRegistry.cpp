/*
 * Keeps one type-erased shared service per interface type in a process-wide map. Calling put with
 * a null service unregisters that type, and get returns null for types that were never registered.
 */
#include "data/services/ServiceRegistry.h"

#include <map>

namespace kv::services {

QString NotAvailableText(const QString& module)
{
    return QStringLiteral("Modul %1 ist in dieser Version noch nicht verfügbar.").arg(module);
}

namespace detail {

namespace {
std::map<std::type_index, std::shared_ptr<void>>& registry()
{
    // The map is a function-local static, so it is built on first use, whichever registration runs
    // first.
    static std::map<std::type_index, std::shared_ptr<void>> services;
    return services;
}
} // namespace

void put(std::type_index type, std::shared_ptr<void> service)
{
    // Registering a type again replaces its earlier service.
    if (service)
        registry()[type] = std::move(service);
    else
        registry().erase(type);
}

std::shared_ptr<void> get(std::type_index type)
{
    auto it = registry().find(type);
    return it == registry().end() ? nullptr : it->second;
}

} // namespace detail
} // namespace kv::services
