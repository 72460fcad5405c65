#include "sales/orders/Register.h"

namespace kv::sales::orders {

void Register(Subsystem&)
{
}

} // namespace kv::sales::orders
