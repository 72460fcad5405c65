#pragma once
// Which table a master-data module edits: one line per module number.
#include <QString>

namespace kv {

struct StammdatenTable {
    int module;
    const char* table;
    const char* orderBy;
    // The columns the window shows and edits; the whole row unless a module needs less.
    const char* columns = "*";
};

// The line of `module`, or nullptr when the module has no table of its own here.
const StammdatenTable* StammdatenTableOf(int module);
const StammdatenTable* StammdatenTables(int* count);

} // namespace kv
