#pragma once
// kordavent-batch bericht DATENBANK --nr N [--param NAME=WERT …] --out DATEI.pdf|.csv|.xlsx:
// runs a stored report of the report centre without a display (cron on the server).
#include "data/batch/BatchCommand.h"

namespace kv::reports {

batch::Command BerichtCommand();

} // namespace kv::reports
