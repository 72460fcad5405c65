#pragma once
// kordavent-batch preis: the price an order line of a customer article would get.
#include "data/batch/BatchCommand.h"

namespace kv::sales::articles {
batch::Command PreisCommand();
} // namespace kv::sales::articles
