#pragma once
// What the launcher window shows, without widgets: the profiles and their categories, the
// entries of the chosen category built from the policy list, views, groupings, the quick
// filter and the customising commands. The window only draws this state.
#include "data/profiles/Profiles.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace kv::rights { class TOBK_RightManager; class TPolicy; }

namespace kv {

enum class TItemView { Standard = 0, Symbole = 1, KompaktVertikal = 2, KompaktHorizontal = 3, Detailliste = 4 };

// Grouping columns as they are stored.
enum : int { kGroupNone = -1, kGroupTitel = 0, kGroupBereich = 2, kGroupKategorie = 3, kGroupDatenbanken = 4 };

QStringList ViewNames();                  // "Standard", "Symbole", ...
QStringList GroupingNames();              // "Bezeichnung-Gruppe", ...
int GroupingColumn(int groupingRow);      // row of GroupingNames() -> 0, 2, 3, -1
int GroupingRow(int column);              // and back; -1 for an unknown column

struct TMenuEntry {
    QString Caption;
    QString Description;  // detail 1
    QString ID;
    int ImageIndex = 0;
    int PolicyIndex = -1;
    int BereichKey = 0;   // IndexBereich + 1; 0 = no key
    int KategorieKey = 0; // IndexKategorie + 1; 0 = no key
};

struct TMenuGroup {
    QString Title;        // empty when not grouped
    QList<int> Entries;   // positions in Entries(), only those the filter lets through
};

// A row offered by "Objekt auswählen".
struct TLookupRow {
    QString Caption;
    QString Description;
    QString ID;
    int Tag = 0;
};

class TMenuModel {
public:
    TMenuModel(rights::TOBK_RightManager& rights, TOBK_Profiles& profiles);
    // Points the model at other lists (after a login); the position is kept where it still fits.
    void Bind(rights::TOBK_RightManager& rights, TOBK_Profiles& profiles);

    // How many pictures the large image list holds; entries with an image index outside are left out.
    int LargeImageCount = 0;

    // --- navigation
    int ProfileIndex() const { return m_profile; }
    int CategoryIndex() const { return m_category; }
    int ItemIndex() const { return m_item; }
    void SetItemIndex(int index) { m_item = index; }
    // Selects a profile (falls back to 0 when out of range); the category goes to the first.
    void SetProfile(int index);
    // Restores a remembered position; indexes out of range fall back to the first.
    void Restore(int profile, int category, int item);
    void SetCategory(int index);
    QStringList ProfileCaptions() const;
    QStringList CategoryNames() const;
    QString CurrentLine() const;
    bool IsFixed() const; // the current profile has a fixed layout

    // The header: the category name, plus " (Symbolleiste)" for the link bar category.
    QString Header() const;

    // --- entries
    // The entries of the current category (ids not in the list, not granted or without a
    // picture are left out but stay in the line).
    QList<TMenuEntry> Entries() const;
    // The entries grouped by the current grouping and reduced by the filter; empty groups are
    // left out. While customising there is one group without title.
    QList<TMenuGroup> Groups() const;
    // Position in Entries() of the first entry the filter lets through, -1 when none.
    int FirstVisible() const;

    TItemView View = TItemView::Standard;
    int Grouping = kGroupNone;
    // Quick filter: part of the caption, any case.
    QString Filter;

    // The policy index `SelectedIndex` for an entry ID (granted or granted by default), -1 when none.
    int PolicyIndexOf(const QString& id) const;

    // --- link bar
    int ShortCutProfileIndex = -1;
    int ShortCutKategorieIndex = -1;
    bool IsShortCutCategory() const;
    // "Kategorie als Symbolleiste": asks, sets or clears the link bar category. Returns the
    // text for OnSetShortCut (the part after "=", trimmed; empty when none), or nullopt when
    // the user said no.
    std::optional<QString> ToggleShortCut();
    // The text after "=" of the link bar category; empty when none is set.
    QString ShortCutText() const;

    // --- customising
    bool Customising() const { return m_customising; }
    bool Changed() const { return m_changed; }
    // "Anpassen" pressed: takes a copy of the profiles.
    void BeginCustomise();
    // "Anpassen" released: after changes asks "Änderungen speichern?"; "Nein" restores the copy.
    // Returns true when the changes are to be stored (OnChangeLayout).
    bool EndCustomise();

    enum class Target { Profile, Category, Entry };
    // The commands of the add/edit/delete bar; they ask through the installed dialogs.
    // Return true when something changed.
    bool Add(Target target);
    bool Edit(Target target);
    bool Delete(Target target, const QString& entryId = {});
    // Chooses the ID of a new entry among the offered rows ("Objekt auswählen"); empty = cancelled.
    std::function<QString(const QList<TLookupRow>&)> ChooseObject;
    // The rows "Objekt auswählen" offers for the current category.
    QList<TLookupRow> LookupRows() const;

    // Drag and drop while customising.
    bool MoveCategory(int from, int to);
    bool MoveEntry(const QString& id, const QString& beforeId);

    // The refusal for a fixed profile, shown as information; true when refused.
    bool RefuseFixed() const;
    static QString FixedMessage(const QString& profileName);

private:
    QStringList& Lines();
    void SetLine(const QString& line);

    rights::TOBK_RightManager* m_rightsPtr;
    TOBK_Profiles* m_profilesPtr;
    rights::TOBK_RightManager& rightsRef() const { return *m_rightsPtr; }
    TOBK_Profiles& profilesRef() const { return *m_profilesPtr; }
    TOBK_Profiles m_copy;
    int m_profile = 0;
    int m_category = 0;
    int m_item = 0;
    bool m_customising = false;
    bool m_changed = false;
};

} // namespace kv
