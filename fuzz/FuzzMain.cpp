// libFuzzer harness of one target; KV_FUZZ_TARGET names it (see FuzzEntries.h).
#include "FuzzEntries.h"

#include <cstdio>
#include <cstdlib>

namespace {
kv::fuzz::Entry g_entry = nullptr;
}

// Runs once before any input: sets up the shared state and resolves the target compiled in,
// aborting on an unknown name.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kv::fuzz::Init();
    g_entry = kv::fuzz::FindEntry(KV_FUZZ_TARGET);
    if (!g_entry) {
        std::fprintf(stderr, "unknown fuzz target %s\n", KV_FUZZ_TARGET);
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // No null check, since initialization aborts without an entry.
    g_entry(data, size);
    return 0;
}
