#pragma once
// The typed registry through which one subsystem calls another: a subsystem provides an
// implementation of an interface in its registration call, a caller looks the interface
// up. An absent provider gives the German "not available" message, never a crash.
#include "base/Error.h"

#include <QString>

#include <memory>
#include <typeindex>

namespace kv::services {

// "Modul %s ist in dieser Version noch nicht verfügbar."
QString NotAvailableText(const QString& module);

// Thrown by Need() when no subsystem provides the interface; carries NotAvailableText.
class ModuleMissing : public Error {
public:
    explicit ModuleMissing(const QString& module) : Error(NotAvailableText(module)) {}
};

namespace detail {
void put(std::type_index type, std::shared_ptr<void> service);
std::shared_ptr<void> get(std::type_index type);
} // namespace detail

// Provides (or, with nullptr, withdraws) the implementation of interface I.
template <class I>
void Provide(std::shared_ptr<I> service)
{
    detail::put(std::type_index(typeid(I)), std::static_pointer_cast<void>(std::move(service)));
}

template <class I>
void Withdraw()
{
    detail::put(std::type_index(typeid(I)), nullptr);
}

// The provider of I, or nullptr.
template <class I>
std::shared_ptr<I> Find()
{
    return std::static_pointer_cast<I>(detail::get(std::type_index(typeid(I))));
}

// The provider of I; throws ModuleMissing(module) without one. `module` is the name the
// user knows ("Preiskalkulation", "Fakturierung" …).
template <class I>
std::shared_ptr<I> Need(const QString& module)
{
    auto service = Find<I>();
    if (!service)
        throw ModuleMissing(module);
    return service;
}

} // namespace kv::services
