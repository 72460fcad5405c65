#pragma once
// "kordavent-batch feiertage DATENBANK --jahr N [--anwart KZ]": the holiday generation of the
// plant calendars without a window (cron, tests).
#include "data/batch/BatchCommand.h"

namespace kv::stammdaten {

batch::Command FeiertageCommand();

} // namespace kv::stammdaten
