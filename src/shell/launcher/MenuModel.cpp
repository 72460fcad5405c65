/*
 * Keeps the launcher's selection (profile, category, item) and derives what the window shows from
 * two lists held by pointer: the profiles, whose categories are stored as text lines, and the
 * rights manager's policy list. Entries turns the ids of the current line into entries, and Groups
 * filters and groups them by position. The add, edit, delete and move commands rewrite the lines,
 * ask through alert and input dialogs, and set the changed flag. EndCustomise checks that flag and
 * can only roll back to the copy taken by the last BeginCustomise.
 */
#include "shell/launcher/MenuModel.h"

#include "core/helpers/Alerts.h"
#include "data/rights/Policy.h"

#include <QSet>

namespace kv {

using rights::TPolicy;

QStringList ViewNames()
{
    return {QStringLiteral("Standard"), QStringLiteral("Symbole"), QStringLiteral("Kompaktliste vertikal"),
            QStringLiteral("Kompaktliste horizontal"), QStringLiteral("Detailliste")};
}

QStringList GroupingNames()
{
    return {QStringLiteral("Bezeichnung-Gruppe"), QStringLiteral("Bereichs-Gruppe"),
            QStringLiteral("Kategorie-Gruppe"), QStringLiteral("Keine Gruppierung")};
}

int GroupingColumn(int groupingRow)
{
    static const int columns[] = {kGroupTitel, kGroupBereich, kGroupKategorie, kGroupNone};
    // Rows outside 0..3 map to kGroupNone; for example, row 1 gives kGroupBereich and row 7 gives
    // kGroupNone.
    return groupingRow >= 0 && groupingRow < 4 ? columns[groupingRow] : kGroupNone;
}

int GroupingRow(int column)
{
    // Inverts GroupingColumn by searching the four rows: kGroupNone yields row 3, and a column no
    // row maps to, such as kGroupDatenbanken, yields -1.
    for (int row = 0; row < 4; ++row)
        if (GroupingColumn(row) == column)
            return row;
    return -1;
}

namespace {

QString Quoted(const QString& text)
{
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

const QString kAskName = QStringLiteral("Bitte geben Sie eine Bezeichnung ein");

} // namespace

TMenuModel::TMenuModel(rights::TOBK_RightManager& rights, TOBK_Profiles& profiles)
    : m_rightsPtr(&rights), m_profilesPtr(&profiles)
{
}

void TMenuModel::Bind(rights::TOBK_RightManager& rights, TOBK_Profiles& profiles)
{
    m_rightsPtr = &rights;
    m_profilesPtr = &profiles;
    // Re-clamps the kept position against the newly bound lists so the indexes stay usable after
    // the switch.
    Restore(m_profile, m_category, m_item);
}

void TMenuModel::SetProfile(int index)
{
    // Out-of-range input falls back to profile 0; category and item always restart at the first,
    // since the old indexes belong to another profile.
    m_profile = index >= 0 && index < profilesRef().Count() ? index : 0;
    m_category = 0;
    m_item = 0;
}

void TMenuModel::Restore(int profile, int category, int item)
{
    m_profile = profile >= 0 && profile < profilesRef().Count() ? profile : 0;
    // Checked after m_profile is set, because CategoryNames reads the categories of the newly
    // chosen profile.
    m_category = category >= 0 && category < CategoryNames().size() ? category : 0;
    // The item is only kept non-negative; it is not checked against the entry count here.
    m_item = std::max(item, 0);
}

void TMenuModel::SetCategory(int index)
{
    // The item is reset only on a real change, so reselecting the current category keeps the
    // selected item.
    if (index != m_category)
        m_item = 0;
    m_category = index >= 0 && index < CategoryNames().size() ? index : 0;
}

QStringList TMenuModel::ProfileCaptions() const
{
    QStringList captions;
    for (int i = 0; i < profilesRef().Count(); ++i)
        captions << profilesRef()[i].Caption;
    return captions;
}

QStringList TMenuModel::CategoryNames() const
{
    QStringList names;
    if (m_profile < 0 || m_profile >= profilesRef().Count())
        return names;
    for (const QString& line : profilesRef()[m_profile].Lines)
        names << profileline::Name(line);
    return names;
}

QString TMenuModel::CurrentLine() const
{
    if (m_profile < 0 || m_profile >= profilesRef().Count())
        return {};
    // QStringList::value returns an empty string for a category index out of range, so a profile
    // without lines yields an empty line.
    return profilesRef()[m_profile].Lines.value(m_category);
}

bool TMenuModel::IsFixed() const
{
    return m_profile >= 0 && m_profile < profilesRef().Count() && profilesRef()[m_profile].FixedLayout;
}

QStringList& TMenuModel::Lines()
{
    return profilesRef()[m_profile].Lines;
}

void TMenuModel::SetLine(const QString& line)
{
    Lines()[m_category] = line;
    m_changed = true;
}

QString TMenuModel::Header() const
{
    QString header = profileline::Name(CurrentLine());
    if (IsShortCutCategory())
        header += QStringLiteral(" (Symbolleiste)");
    return header;
}

QList<TMenuEntry> TMenuModel::Entries() const
{
    QList<TMenuEntry> entries;
    for (const QString& id : profileline::Ids(CurrentLine())) {
        // Ids not available in the rights list, and policies whose picture index lies outside the
        // large image list, are skipped here but remain in the line.
        const int index = rightsRef().IndexOfAvailableID(id);
        if (index < 0)
            continue;
        const TPolicy& policy = rightsRef().Policies[index];
        if (policy.ImageIndex < 0 || policy.ImageIndex >= LargeImageCount)
            continue;
        TMenuEntry entry;
        entry.Caption = policy.Caption;
        entry.Description = policy.Description;
        entry.ID = policy.ID;
        entry.ImageIndex = policy.ImageIndex;
        entry.PolicyIndex = index;
        // Keys are shifted by one so that 0 can mean none: IndexBereich 0 becomes key 1, while -1
        // or an index past the list becomes 0. Groups subtracts the one again.
        entry.BereichKey = policy.IndexBereich >= 0 && policy.IndexBereich < rightsRef().ListeBereiche.size()
                               ? policy.IndexBereich + 1 : 0;
        entry.KategorieKey = policy.IndexKategorie >= 0 && policy.IndexKategorie < rightsRef().ListeKategorien.size()
                                 ? policy.IndexKategorie + 1 : 0;
        entries << entry;
    }
    return entries;
}

QList<TMenuGroup> TMenuModel::Groups() const
{
    const QList<TMenuEntry> entries = Entries();
    // While customising, the stored grouping is ignored, so the whole line shows as one untitled
    // group in its stored order.
    const int grouping = m_customising ? kGroupNone : Grouping;
    QList<TMenuGroup> groups;
    // Finds a group by title or appends one, which keeps first-seen order; each returned reference
    // is used at once, before the next append can move the list's storage.
    auto groupFor = [&](const QString& title) -> TMenuGroup& {
        for (TMenuGroup& g : groups)
            if (g.Title == title)
                return g;
        groups.append(TMenuGroup{title, {}});
        return groups.last();
    };
    if (grouping == kGroupNone)
        groups.append(TMenuGroup{});
    for (int i = 0; i < entries.size(); ++i) {
        const TMenuEntry& e = entries[i];
        if (!Filter.isEmpty() && !e.Caption.contains(Filter, Qt::CaseInsensitive))
            continue;
        switch (grouping) {
        case kGroupNone:
            groups.first().Entries << i;
            break;
        case kGroupTitel:
            // Example: captions "Bank", "apfel" and "Brot" give group "B" with positions 0 and 2,
            // then "A" with 1, and the sort below puts "A" first. A filter of "br" would leave
            // only "B" with position 2.
            groupFor(e.Caption.left(1).toUpper()).Entries << i;
            break;
        case kGroupBereich:
            groupFor(e.BereichKey > 0 ? rightsRef().Bereich(e.BereichKey - 1) : QStringLiteral("Ohne Bereich")).Entries << i;
            break;
        case kGroupKategorie:
            groupFor(e.KategorieKey > 0 ? rightsRef().Kategorie(e.KategorieKey - 1) : QStringLiteral("Ohne Kategorie"))
                .Entries << i;
            break;
        default:
            groupFor(QStringLiteral("Datenbanken")).Entries << i;
            break;
        }
    }
    // Drops the groups the filter emptied, including the untitled group when nothing matches, so
    // every returned group holds at least one entry.
    groups.removeIf([](const TMenuGroup& g) { return g.Entries.isEmpty(); });
    if (grouping == kGroupTitel)
        std::sort(groups.begin(), groups.end(),
                  [](const TMenuGroup& a, const TMenuGroup& b) { return a.Title.localeAwareCompare(b.Title) < 0; });
    return groups;
}

int TMenuModel::FirstVisible() const
{
    const QList<TMenuGroup> groups = Groups();
    // The first group always holds an entry, because Groups removes empty groups.
    return groups.isEmpty() ? -1 : groups.first().Entries.first();
}

int TMenuModel::PolicyIndexOf(const QString& id) const
{
    return rightsRef().IndexOfAvailableID(id);
}

bool TMenuModel::IsShortCutCategory() const
{
    return ShortCutProfileIndex == m_profile && ShortCutKategorieIndex == m_category;
}

QString TMenuModel::ShortCutText() const
{
    if (ShortCutProfileIndex < 0 || ShortCutProfileIndex >= profilesRef().Count())
        return {};
    // Reads the link bar category from its own profile, which need not be the current one; value()
    // gives an empty line for a missing category.
    return profileline::Value(profilesRef()[ShortCutProfileIndex].Lines.value(ShortCutKategorieIndex));
}

std::optional<QString> TMenuModel::ToggleShortCut()
{
    auto alert = AlertForm();
    // If the current category is the link bar, it is cleared after confirmation; otherwise the
    // current category, which must have a non-empty line, becomes the link bar after confirmation.
    if (IsShortCutCategory()) {
        if (!alert->Confirm(QStringLiteral("Wollen Sie die Symbolleiste ausblenden?")))
            return std::nullopt;
        ShortCutProfileIndex = -1;
        ShortCutKategorieIndex = -1;
    } else {
        if (CurrentLine().isEmpty())
            return std::nullopt;
        if (!alert->Confirm(QStringLiteral("Wollen Sie diese Kategorie als Symbolleiste festlegen?\n\nHinweis: Alle "
                                           "Änderungen an dieser Kategorie gelten dann auch für die Symbolleiste.")))
            return std::nullopt;
        ShortCutProfileIndex = m_profile;
        ShortCutKategorieIndex = m_category;
    }
    // After clearing, the profile index is -1, so ShortCutText returns an empty string to the
    // caller.
    return ShortCutText();
}

void TMenuModel::BeginCustomise()
{
    // Copies all profiles so that EndCustomise can restore every profile, category and line at
    // once.
    m_copy = profilesRef();
    m_customising = true;
    m_changed = false;
}

bool TMenuModel::EndCustomise()
{
    m_customising = false;
    // Without changes, nothing is asked and false is returned.
    if (!m_changed)
        return false;
    m_changed = false;
    if (AlertForm()->YesNo(QStringLiteral("Änderungen speichern?")) == PromptAnswer::No) {
        profilesRef() = m_copy;
        // The restored copy may hold fewer profiles than the current index, for example when one
        // was added while customising. Clamping to the last profile keeps the index valid, and
        // SetProfile falls back to 0 when the copy is empty.
        SetProfile(std::min(m_profile, profilesRef().Count() - 1));
        return false;
    }
    return true;
}

QString TMenuModel::FixedMessage(const QString& profileName)
{
    return QStringLiteral("Das Profil %1 kann nicht bearbeitet oder gelöscht werden!\n\nWählen Sie in ein anderes "
                          "oder erstellen Sie ein neues Profil.").arg(Quoted(profileName));
}

bool TMenuModel::RefuseFixed() const
{
    if (!IsFixed())
        return false;
    AlertForm()->Info(FixedMessage(profilesRef().Count() > 0 ? profilesRef()[0].Caption : QString()));
    return true;
}

bool TMenuModel::Add(Target target)
{
    // An empty entry list has nothing to add to: the button adds a category there.
    if (target == Target::Entry && Entries().isEmpty())
        target = Target::Category;
    // Adding a profile does not touch the current one, so it is allowed even when that profile is
    // fixed or no profiles exist.
    if (target == Target::Profile) {
        const auto name = InputBox(QStringLiteral("Neues Profil"), kAskName, QStringLiteral("Neues Profil"));
        if (!name)
            return false;
        profilesRef().Add(*name);
        SetProfile(profilesRef().Count() - 1);
        m_changed = true;
        return true;
    }
    // Categories and entries need an existing current profile that is not fixed.
    if (profilesRef().Count() == 0 || RefuseFixed())
        return false;
    if (target == Target::Category) {
        const auto name = InputBox(QStringLiteral("Neue Kategorie"), kAskName, QStringLiteral("Neue Kategorie"));
        if (!name)
            return false;
        // A new category line is its name followed by "=" with no ids yet, and it becomes the
        // selected category.
        Lines().append(*name + QLatin1Char('='));
        SetCategory(Lines().size() - 1);
        m_changed = true;
        return true;
    }
    // Without an installed chooser, no entry can be added.
    if (!ChooseObject)
        return false;
    const QString id = ChooseObject(LookupRows());
    if (id.isEmpty())
        return false;
    SetLine(profileline::AppendId(CurrentLine(), id));
    return true;
}

bool TMenuModel::Edit(Target target)
{
    if (profilesRef().Count() == 0 || RefuseFixed())
        return false;
    if (target == Target::Profile) {
        const auto name = InputBox(QStringLiteral("Profilnamen ändern"), kAskName, profilesRef()[m_profile].Caption);
        if (!name)
            return false;
        profilesRef()[m_profile].Caption = *name;
        m_changed = true;
        return true;
    }
    if (target == Target::Category) {
        if (CurrentLine().isEmpty())
            return false;
        const auto name = InputBox(QStringLiteral("Profilnamen ändern"), kAskName, profileline::Name(CurrentLine()));
        if (!name)
            return false;
        SetLine(profileline::Rename(CurrentLine(), *name));
        return true;
    }
    // Entries have no edit command; this only informs the user and reports no change.
    AlertForm()->Info(QStringLiteral("Objekte können z.Zt. nicht bearbeitet werden!"));
    return false;
}

bool TMenuModel::Delete(Target target, const QString& entryId)
{
    if (profilesRef().Count() == 0 || RefuseFixed())
        return false;
    auto alert = AlertForm();
    if (target == Target::Profile) {
        if (!alert->Confirm(QStringLiteral("Profil %1 wirklich löschen?").arg(Quoted(profilesRef()[m_profile].Caption))))
            return false;
        // After deletion the previous profile is selected: deleting profile 2 selects 1, and
        // deleting profile 0 selects the new profile 0.
        const int previous = std::max(m_profile - 1, 0);
        profilesRef().Delete(m_profile);
        SetProfile(previous);
        m_changed = true;
        return true;
    }
    if (target == Target::Category) {
        if (CurrentLine().isEmpty())
            return false;
        if (!alert->Confirm(QStringLiteral("Kategorie %1 wirklich löschen?").arg(profileline::Name(CurrentLine()))))
            return false;
        Lines().removeAt(m_category);
        // Same rule as for profiles: deleting category 3 selects 2, and deleting category 0
        // selects the new first category.
        SetCategory(std::max(m_category - 1, 0));
        m_changed = true;
        return true;
    }
    // IndexOfID supplies the caption for the prompt; when it does not know the id, the prompt
    // shows the id itself instead.
    const int index = rightsRef().IndexOfID(entryId);
    if (entryId.isEmpty() || !profileline::Contains(CurrentLine(), entryId))
        return false;
    const QString caption = index >= 0 ? rightsRef().Policies[index].Caption : entryId;
    if (!alert->Confirm(QStringLiteral("Objekt \"%1 (Objekt-ID: %2)\" wirklich löschen?").arg(caption, entryId)))
        return false;
    SetLine(profileline::RemoveId(CurrentLine(), entryId));
    return true;
}

QList<TLookupRow> TMenuModel::LookupRows() const
{
    QList<TLookupRow> rows;
    const QStringList present = profileline::Ids(CurrentLine());
    QSet<int> tags;
    // The module numbers (tags) already present in the category are collected first, so that no
    // other policy of the same module is offered.
    for (const QString& id : present)
        if (const TPolicy* p = rightsRef().PolicyOfID(id))
            tags.insert(p->Tag);
    for (int i = 0; i < rightsRef().Policies.Count(); ++i) {
        const TPolicy& p = rightsRef().Policies[i];
        // Only menu items that are granted or granted by default, and not already in the line, are
        // offered.
        if (!p.IsMenuItem || !(p.Granted || p.DefaultGrant) || present.contains(p.ID) || tags.contains(p.Tag))
            continue;
        tags.insert(p.Tag); // one row per module number
        rows << TLookupRow{p.Caption, p.Description, p.ID, p.Tag};
    }
    return rows;
}

bool TMenuModel::MoveCategory(int from, int to)
{
    if (!m_customising || IsFixed())
        return false;
    QStringList& lines = Lines();
    if (from < 0 || from >= lines.size() || to < 0 || to >= lines.size() || from == to)
        return false;
    // QStringList::move shifts the lines in between, and the moved category stays selected; the
    // item index is left as it was.
    lines.move(from, to);
    m_category = to;
    m_changed = true;
    return true;
}

bool TMenuModel::MoveEntry(const QString& id, const QString& beforeId)
{
    if (!m_customising || IsFixed())
        return false;
    const QString moved = profileline::MoveId(CurrentLine(), id, beforeId);
    // An unchanged line means nothing moved, for example when the id is not in the line, so no
    // change is recorded.
    if (moved == CurrentLine())
        return false;
    SetLine(moved);
    const QList<TMenuEntry> entries = Entries();
    // The selected item follows the moved entry to its new position in Entries(); these positions
    // count only shown entries, so they can differ from positions in the line.
    for (int i = 0; i < entries.size(); ++i)
        if (entries[i].ID == id)
            m_item = i;
    return true;
}

} // namespace kv
