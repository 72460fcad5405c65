/*
 * Turns the rights manager's policies and the account's group profiles into the main window's
 * menus and rebuilds profile 0 to match. LoadRights drives it: it clears the standard profile,
 * loads the account's grants, then makes one category submenu from each group profile whose ids
 * include at least one granted right, and finally builds the "Alle" menu from every granted menu
 * policy. Each category line and then the "Alle" line go into profile 0's Lines in that order, so
 * the profile always ends with the "Alle" line.
 */
#include "shell/mainform/RightsMenu.h"

#include "data/profiles/ProfileStore.h"
#include "data/profiles/Profiles.h"
#include "data/rights/LoadRights.h"
#include "data/rights/Policy.h"
#include "platform/firebird/Statement.h"
#include "platform/firebird/Transaction.h"

#include <QKeySequence>

#include <algorithm>

namespace kv::mainform {

// Only tags 10, 11, 13, 41 and 700 get Ctrl+Shift plus a letter; any other tag gets 0, meaning no
// shortcut.
int GroupEntryShortCut(int tag)
{
    const int mods = int(Qt::CTRL | Qt::SHIFT);
    switch (tag) {
    case 10: return mods | Qt::Key_A;
    case 11: return mods | Qt::Key_K;
    case 13: return mods | Qt::Key_S;
    case 41: return mods | Qt::Key_L;
    case 700: return mods | Qt::Key_M;
    default: return 0;
    }
}

namespace {

// The policy shortcut is stored as 0x4000 (Ctrl) plus the key code.
int PolicyShortCut(quint16 stored)
{
    if (stored == 0)
        return 0;
    // The low twelve bits hold the key and the top bits the modifiers, so 0x4071 gives Ctrl with
    // key 0x71, which the F-key range turns into Ctrl+F2.
    int key = stored & 0x0FFF;
    int mods = 0;
    if (stored & 0x4000)
        mods |= int(Qt::CTRL);
    if (stored & 0x2000)
        mods |= int(Qt::SHIFT);
    if (stored & 0x8000)
        mods |= int(Qt::ALT);
    if (key >= 0x70 && key <= 0x7B) // F1..F12
        key = Qt::Key_F1 + (key - 0x70);
    return mods | key;
}

QString RunPrefix(const QString& caption)
{
    // Two letters, lower-cased, so "Abc" and "ABd" share the run "ab".
    return caption.left(2).toLower();
}

} // namespace

TMenuGroup BuildAlleMenu(const kv::rights::TOBK_RightManager& rights, const QString& userName)
{
    TMenuGroup alle;
    alle.name = QStringLiteral("Alle");
    const auto& list = rights.Policies;
    for (int i = 0; i < list.Count(); ++i) {
        const auto& p = list[i];
        // Policies that are not menu items, or that the user is not granted, never reach the menu.
        if (!p.IsMenuItem || !kv::rights::HasRight(rights, userName, p.ID))
            continue;
        TMenuEntry e;
        e.caption = p.Caption;
        e.id = p.ID;
        e.tag = p.Tag;
        e.shortCut = PolicyShortCut(p.ShortCut);
        e.imageIndex = p.ImageIndex;
        alle.entries.push_back(e);
    }
    // The sort is stable, so among captions that differ only in case the policy listed first stays
    // first, and unique then keeps that one.
    std::stable_sort(alle.entries.begin(), alle.entries.end(),
                     [](const TMenuEntry& a, const TMenuEntry& b) {
                         return QString::compare(a.caption, b.caption, Qt::CaseInsensitive) < 0;
                     });
    // unique only drops neighbours, which is why the sort must come first.
    alle.entries.erase(std::unique(alle.entries.begin(), alle.entries.end(),
                                   [](const TMenuEntry& a, const TMenuEntry& b) {
                                       return QString::compare(a.caption, b.caption, Qt::CaseInsensitive) == 0;
                                   }),
                       alle.entries.end());
    QString last;
    // Captions "Abc", "Abd", "Bx" give prefixes "ab", "ab", "bx", so only "Bx" gets a separator;
    // the first entry never does.
    for (size_t i = 0; i < alle.entries.size(); ++i) {
        const QString prefix = RunPrefix(alle.entries[i].caption);
        alle.entries[i].separatorBefore = i > 0 && prefix != last;
        last = prefix;
    }
    return alle;
}

QString AlleProfileLine(const TMenuGroup& alle)
{
    // Entries with ids "A" and "B" give "Alle=|A|B"; an empty menu gives just "Alle=".
    QString line = QStringLiteral("Alle=");
    for (const TMenuEntry& e : alle.entries)
        line += u'|' + e.id;
    return line;
}

void ResetStandardProfile(kv::TOBK_Profiles& profiles)
{
    // An empty profile list gets one profile, so profiles[0] is always valid after this.
    if (profiles.Count() == 0)
        profiles.Add();
    profiles[0].Caption = QStringLiteral("Standard");
    profiles[0].FixedLayout = true;
    profiles[0].Lines.clear();
}

TRightsMenus LoadRights(kv::fb::Transaction& tx, int accountNr, const QString& userName, bool adminMode,
                        kv::rights::TOBK_RightManager& rights, kv::TOBK_Profiles& profiles)
{
    TRightsMenus menus;
    ResetStandardProfile(profiles);
    // Without a positive account number no grants are loaded and no group categories are built,
    // but "Alle" is still built from whatever the rights manager already holds.
    if (accountNr > 0)
        menus.administrator = kv::rights::LoadAccountRights(tx, accountNr, userName, rights);
    // Admin mode resets the grants after the account's grants are loaded, so nothing the account
    // loads can override it.
    if (adminMode)
        rights.ResetGrants(true);

    if (accountNr > 0) {
        for (const QString& text : kv::profiles::GroupProfileTexts(tx, accountNr)) {
            // The group's first category line follows its profile header.
            const QStringList lines = text.split(u'\n');
            QString line;
            int seen = 0;
            for (const QString& raw : lines) {
                const QString l = raw.trimmed();
                if (l.isEmpty())
                    continue;
                // The category line is the second non-empty trimmed line; a text with fewer than
                // two such lines yields an empty line and is skipped.
                if (++seen == 2) {
                    line = l;
                    break;
                }
            }
            // A line beginning with '[' is never taken as a category.
            if (line.isEmpty() || line.startsWith(u'['))
                continue;
            const QStringList ids = kv::profileline::Ids(line);
            const bool any = std::any_of(ids.begin(), ids.end(), [&](const QString& id) {
                return kv::rights::HasRight(rights, userName, id);
            });
            if (!any)
                continue;
            // A group enters the menus and the profile when at least one of its ids is granted.
            profiles[0].Lines << line;
            TMenuGroup group;
            group.name = kv::profileline::Name(line);
            for (const QString& id : ids) {
                const int index = rights.IndexOfID(id);
                // Every id with a known policy is listed, granted or not; only ids the rights
                // manager does not know are dropped.
                if (index < 0)
                    continue;
                const auto& p = rights.Policies[index];
                TMenuEntry e;
                e.caption = p.Caption;
                e.id = p.ID;
                e.tag = p.Tag;
                e.imageIndex = p.ImageIndex;
                // Category entries take their shortcut from the module tag, not from the policy's
                // stored shortcut as "Alle" does.
                e.shortCut = GroupEntryShortCut(p.Tag);
                group.entries.push_back(e);
            }
            menus.groups.push_back(std::move(group));
        }
    }
    menus.alle = BuildAlleMenu(rights, userName);
    profiles[0].Lines << AlleProfileLine(menus.alle);
    return menus;
}

} // namespace kv::mainform
