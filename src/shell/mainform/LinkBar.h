#pragma once
// The link bar: the modules of one launcher category as buttons beside the MDI area.
#include <QString>

#include <vector>

namespace kv {
class TOBK_Profiles;
namespace rights { class TOBK_RightManager; }
} // namespace kv

namespace kv::mainform {

struct TLinkBarEntry {
    QString caption;
    int tag = 0;
    int imageIndex = -1;
};

// The "|ID|ID..." text of the category the launcher keeps as link bar; empty when either
// index points nowhere.
QString LauncherLinkIds(const TOBK_Profiles& profiles, int profileIndex, int categoryIndex);

// The modules of "|ID|ID...", in order; unknown IDs, pure rights (no module number) and
// modules the user does not hold are left out.
std::vector<TLinkBarEntry> LinkBarEntries(const QString& ids, const rights::TOBK_RightManager& rights,
                                          const QString& userName);

} // namespace kv::mainform
