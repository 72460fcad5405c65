#pragma once
// The report centre subsystem: TKordaReport (module 3000), TReportViewer (module 1000), the
// report service the main window calls and the batch command "bericht".
namespace kv {
class Subsystem;
}

namespace kv::reports {
void Register(Subsystem& registry);
} // namespace kv::reports
