#pragma once
// One entry function per input format that reaches us from outside: the libFuzzer harnesses
// and the corpus replay test feed their bytes to the same function. An entry returns normally
// for any input; a crash, a hang, a failed sanitizer check or a broken invariant (abort) is
// the finding.
#include <cstddef>
#include <cstdint>

namespace kv::fuzz {

using Entry = void (*)(const std::uint8_t* data, std::size_t size);

// The entry of a target ("definition", "prepared", "ini", "updatelist", "datagram",
// "deeplink", "instanceframe", "reportform"); nullptr for an unknown name.
Entry FindEntry(const char* target);

// The targets' names, nullptr-terminated.
const char* const* TargetNames();

// Sets up what the entries share (application object, scratch folder, log folder). Call once.
void Init();

} // namespace kv::fuzz
