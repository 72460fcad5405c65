/*
 * Picks a launcher category's ID list from a profile and turns it into link-bar entries. Only
 * modules with a positive number that the user holds are kept, in their listed order.
 */
#include "shell/mainform/LinkBar.h"

#include "data/profiles/Profiles.h"
#include "data/rights/Policy.h"

namespace kv::mainform {

QString LauncherLinkIds(const TOBK_Profiles& profiles, int profileIndex, int categoryIndex)
{
    // Both indices are range-checked, so a stale launcher selection yields an empty list.
    if (profileIndex < 0 || profileIndex >= profiles.Count())
        return {};
    const QStringList& lines = profiles[profileIndex].Lines;
    if (categoryIndex < 0 || categoryIndex >= lines.size())
        return {};
    return profileline::Value(lines[categoryIndex]);
}

std::vector<TLinkBarEntry> LinkBarEntries(const QString& ids, const rights::TOBK_RightManager& rights,
                                          const QString& userName)
{
    std::vector<TLinkBarEntry> entries;
    // The IDs are the text after "=" of the category line.
    for (const QString& id : profileline::Ids(QStringLiteral("=") + ids.trimmed())) {
        const rights::TPolicy* p = rights.PolicyOfID(id);
        // Pure rights have no positive Tag and would open no window, so they are skipped along
        // with unknown IDs and IDs the user does not hold.
        if (!p || p->Tag <= 0 || !rights::HasRight(rights, userName, id))
            continue;
        entries.push_back({p->Caption, p->Tag, p->ImageIndex});
    }
    return entries;
}

} // namespace kv::mainform
