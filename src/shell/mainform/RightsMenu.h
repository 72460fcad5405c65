#pragma once
// The rights part of each login: the grants, the group category submenus, the "Alle" menu
// and the standard profile built from them.
#include <QString>
#include <QStringList>

#include <vector>

namespace kv { class TOBK_Profiles; }
namespace kv::fb { class Transaction; }
namespace kv::rights { class TOBK_RightManager; }

namespace kv::mainform {

struct TMenuEntry {
    QString caption;
    QString id;
    int tag = 0;
    int shortCut = 0;        // Qt key combination, 0 for none
    int imageIndex = -1;
    bool separatorBefore = false;
};

struct TMenuGroup {
    QString name;
    std::vector<TMenuEntry> entries;
};

struct TRightsMenus {
    bool administrator = false;
    std::vector<TMenuGroup> groups; // the group categories, in group name order
    TMenuGroup alle;                // "Alle"
};

// Shortcut of a group category entry by module number (none for most).
int GroupEntryShortCut(int tag);

// The "Alle" entries: granted menu policies sorted by caption without duplicates, with a
// separator before each run whose first two letters (ignoring case) differ from the last run.
TMenuGroup BuildAlleMenu(const kv::rights::TOBK_RightManager& rights, const QString& userName);

// "Alle=|ID|ID..." for the standard profile.
QString AlleProfileLine(const TMenuGroup& alle);

// Profile 0 becomes "Standard", fixed layout, no lines (added when there is none).
void ResetStandardProfile(kv::TOBK_Profiles& profiles);

// Grants (ADMIN group, own and group permissions; in admin mode everything), the group
// categories and "Alle"; the standard profile is rebuilt from them.
TRightsMenus LoadRights(kv::fb::Transaction& tx, int accountNr, const QString& userName, bool adminMode,
                        kv::rights::TOBK_RightManager& rights, kv::TOBK_Profiles& profiles);

} // namespace kv::mainform
