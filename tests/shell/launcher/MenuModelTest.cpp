/*
 * Checks TMenuModel against the fixture data in test::LauncherData. The tests cover which entries
 * a profile line yields, how those entries are grouped and filtered, how customising edits profile
 * lines through scripted prompts, and how the object lookup dialog supplies new entries. gtest
 * builds a fresh fixture for every test, so each test starts from the same model and data. Edits
 * made through the model show up directly in data.profiles, so the tests compare its lines or its
 * SaveToText output before and after. The helpers read the model only through Entries() and
 * Groups(), and they map each group's stored indices back into the entry list.
 */
#include "shell/launcher/MenuModel.h"
#include "shell/launcher/ObjectLookup.h"

#include "support/ScriptedPrompts.h"
#include "LauncherFixture.h"

#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace kv;

namespace {

class MenuModelTest : public ::testing::Test {
protected:
    // Declared before model so it is constructed first, because members initialise in declaration
    // order and the model is built from its rights and profiles. Tests read data.profiles
    // afterwards to see the model's edits.
    test::LauncherData data;
    TMenuModel model{data.rights, data.profiles};

    // Runs before each test body, so every test sees LargeImageCount equal to the size of the
    // fixture's large image list before Entries() is read.
    void SetUp() override { model.LargeImageCount = int(data.large.size()); }

    // Captions of every entry in the order Entries() returns them, with no regard to groups.
    QStringList captions() const
    {
        QStringList out;
        for (const TMenuEntry& e : model.Entries())
            out << e.Caption;
        return out;
    }
    // Only entries that some group holds an index for are listed, in group order. The filter tests
    // rely on this, because filtered-out entries have no index in any group.
    QStringList visible() const
    {
        QStringList out;
        const QList<TMenuEntry> entries = model.Entries();
        for (const TMenuGroup& g : model.Groups())
            for (int i : g.Entries)
                out << entries[i].Caption;
        return out;
    }
    // With kGroupNone this is a single empty title.
    QStringList titles() const
    {
        QStringList out;
        for (const TMenuGroup& g : model.Groups())
            out << g.Title;
        return out;
    }
};

} // namespace

TEST_F(MenuModelTest, EntriesLeaveOutUnknownUngrantedAndPicturelessIdsButKeepThemInTheLine)
{
    // The line is copied first so the test can show that building the entries, which drops ids it
    // cannot show, leaves the stored line unchanged.
    const QString line = data.profiles[0].Lines[0];
    EXPECT_EQ(captions(), (QStringList{"VK: Auftrag", "VK: Kunde", "Lieferschein", "Kundenartikel"}));
    EXPECT_EQ(data.profiles[0].Lines[0], line);
    const TMenuEntry e = model.Entries().at(3);
    EXPECT_EQ(e.ID, "050");
    EXPECT_EQ(e.PolicyIndex, 3);
    EXPECT_EQ(e.BereichKey, 0);     // no key when the index is beyond the lists
    EXPECT_EQ(e.KategorieKey, 0);
    // Unlike entry 3, the first entry gets keys from the lists and a description built from its
    // caption.
    EXPECT_EQ(model.Entries().at(0).BereichKey, 2);
    EXPECT_EQ(model.Entries().at(0).KategorieKey, 2);
    EXPECT_EQ(model.Entries().at(0).Description, "Modul VK: Auftrag öffnen");

    model.SetProfile(1);
    model.SetCategory(1);
    EXPECT_TRUE(model.Entries().isEmpty()); // "Leer=" shows an empty list
}

// All four groupings are applied to the same four entries, and each must still show all four. Area
// and category groupings put keyless entries in a trailing "Ohne ..." group. Title grouping uses
// the caption's initial: "VK: Auftrag" and "VK: Kunde" give V, "Lieferschein" gives L and
// "Kundenartikel" gives K, sorted as K, L, V.
TEST_F(MenuModelTest, GroupingsTitleGroupsByAreaCategoryOrInitial)
{
    struct Case { int grouping; QStringList titles; };
    const Case cases[] = {
        {kGroupNone, {""}},
        {kGroupBereich, {"Verkauf", "Versand", "Ohne Bereich"}},
        {kGroupKategorie, {"Erfassung", "Stammdaten", "Ohne Kategorie"}},
        {kGroupTitel, {"K", "L", "V"}},
    };
    for (const Case& c : cases) {
        model.Grouping = c.grouping;
        EXPECT_EQ(titles(), c.titles) << "grouping " << c.grouping;
        EXPECT_EQ(visible().size(), 4) << "grouping " << c.grouping;
    }
    // Customising switches grouping off.
    model.Grouping = kGroupBereich;
    model.BeginCustomise();
    // The titles collapse to the single untitled group, just as with kGroupNone.
    EXPECT_EQ(titles(), QStringList{""});
}

TEST_F(MenuModelTest, ViewAndGroupingNamesMapToStoredColumns)
{
    EXPECT_EQ(ViewNames(), (QStringList{"Standard", "Symbole", "Kompaktliste vertikal", "Kompaktliste horizontal",
                                        "Detailliste"}));
    EXPECT_EQ(GroupingNames(),
              (QStringList{"Bezeichnung-Gruppe", "Bereichs-Gruppe", "Kategorie-Gruppe", "Keine Gruppierung"}));
    // Rows 0 to 3 map to columns 0, 2, 3 and -1, and GroupingRow inverts each mapping. Column 1
    // belongs to no row, so GroupingRow(1) returns -1.
    const int columns[] = {0, 2, 3, -1};
    for (int row = 0; row < 4; ++row) {
        EXPECT_EQ(GroupingColumn(row), columns[row]);
        EXPECT_EQ(GroupingRow(columns[row]), row);
    }
    EXPECT_EQ(GroupingRow(1), -1);
}

// Matching is by substring and ignores case: "AUF" finds "VK: Auftrag", and "kun" finds both "VK:
// Kunde" and "Kundenartikel". An empty filter shows all entries.
TEST_F(MenuModelTest, FilterIsCaseInsensitiveAnywhereInTheCaptionAndHidesEmptyGroups)
{
    struct Case { QString filter; QStringList shown; };
    const Case cases[] = {
        {"kun", {"VK: Kunde", "Kundenartikel"}},
        {"AUF", {"VK: Auftrag"}},
        {"schein", {"Lieferschein"}},
        {"", {"VK: Auftrag", "VK: Kunde", "Lieferschein", "Kundenartikel"}},
        {"xyz", {}},
    };
    for (const Case& c : cases) {
        model.Filter = c.filter;
        EXPECT_EQ(visible(), c.shown) << c.filter.toStdString();
    }
    // Only "Lieferschein" survives, so only its group, "Versand", remains. FirstVisible() gives 2,
    // its position in Entries(), and gives -1 once no group is left.
    model.Grouping = kGroupBereich;
    model.Filter = "LIEFER";
    EXPECT_EQ(titles(), QStringList{"Versand"});
    EXPECT_EQ(model.FirstVisible(), 2);
    model.Filter = "xyz";
    EXPECT_TRUE(model.Groups().isEmpty());
    EXPECT_EQ(model.FirstVisible(), -1);
}

// Profile 0, 'Standard', is fixed. Every command on it other than adding a profile must return
// false after exactly one information prompt with the refusal text.
TEST_F(MenuModelTest, FixedProfileIsRefusedWithTheMessageAndLeftAlone)
{
    const QString expected = QStringLiteral("Das Profil 'Standard' kann nicht bearbeitet oder gelöscht werden!\n\n"
                                            "Wählen Sie in ein anderes oder erstellen Sie ein neues Profil.");
    const QString before = data.profiles.SaveToText();
    model.BeginCustomise();
    // Entry deletion names its id. The other commands act on the current profile or category.
    const std::function<bool()> commands[] = {
        [&] { return model.Delete(TMenuModel::Target::Profile); },
        [&] { return model.Edit(TMenuModel::Target::Profile); },
        [&] { return model.Add(TMenuModel::Target::Category); },
        [&] { return model.Edit(TMenuModel::Target::Category); },
        [&] { return model.Delete(TMenuModel::Target::Category); },
        [&] { return model.Add(TMenuModel::Target::Entry); },
        [&] { return model.Delete(TMenuModel::Target::Entry, "001"); },
    };
    for (const auto& command : commands) {
        // Created inside the loop so each command's prompts are counted on their own.
        kvtest::ScriptedPrompts alerts;
        EXPECT_FALSE(command());
        ASSERT_EQ(alerts.shown().size(), 1);
        EXPECT_EQ(alerts.shown()[0].kind, PromptKind::Information);
        EXPECT_EQ(alerts.shown()[0].text, expected);
    }
    // MoveEntry refuses silently. The unchanged SaveToText output and Changed() being false
    // confirm that nothing was written.
    EXPECT_FALSE(model.MoveEntry("041", "001"));
    EXPECT_EQ(data.profiles.SaveToText(), before);
    EXPECT_FALSE(model.Changed());

    // A new profile may be added while the fixed one is shown.
    kvtest::ScriptedPrompts alerts;
    // The scripted text answers the name prompt. The new profile is appended at index 2 and
    // becomes current.
    alerts.Text("Versand");
    EXPECT_TRUE(model.Add(TMenuModel::Target::Profile));
    EXPECT_EQ(data.profiles.Count(), 3);
    EXPECT_EQ(data.profiles[2].Caption, "Versand");
    EXPECT_EQ(model.ProfileIndex(), 2);
    EXPECT_EQ(alerts.shown()[0].caption, "Neues Profil");
    EXPECT_EQ(alerts.shown()[0].text, "Bitte geben Sie eine Bezeichnung ein");
    EXPECT_EQ(alerts.shown()[0].defaultText, "Neues Profil");
}

// Scripted answers are used in order. "Versand" names the new category, "Vertrieb" renames
// category 0, Yes confirms deleting entry 001, and No answers the save question at EndCustomise.
// That No discards every change, so the saved text equals the copy taken before.
TEST_F(MenuModelTest, CustomisingEditsCategoriesAndEntriesAndNoRestoresTheCopy)
{
    const QString before = data.profiles.SaveToText();
    model.SetProfile(1);
    model.BeginCustomise();
    {
        kvtest::ScriptedPrompts alerts;
        alerts.Text("Versand").Text("Vertrieb").Yes().No();
        EXPECT_TRUE(model.Add(TMenuModel::Target::Category));
        // A new category is appended as an empty line "Name=" and becomes current, here at index
        // 2.
        EXPECT_EQ(data.profiles[1].Lines.last(), "Versand=");
        EXPECT_EQ(model.CategoryIndex(), 2);
        model.SetCategory(0);
        EXPECT_TRUE(model.Edit(TMenuModel::Target::Category));
        // Renaming replaces only the text before '=' and keeps the ids.
        EXPECT_EQ(data.profiles[1].Lines[0], "Vertrieb=|001|002");
        EXPECT_TRUE(model.Delete(TMenuModel::Target::Entry, "001"));
        EXPECT_EQ(data.profiles[1].Lines[0], "Vertrieb=|002");
        EXPECT_EQ(alerts.texts(PromptKind::Confirmation),
                  QStringList{"Objekt \"VK: Auftrag (Objekt-ID: 001)\" wirklich löschen?"});
        EXPECT_FALSE(model.EndCustomise()); // "Nein"
        EXPECT_EQ(alerts.texts(PromptKind::Confirmation).last(), "Änderungen speichern?");
    }
    EXPECT_EQ(data.profiles.SaveToText(), before);

    // Second round: the first Yes confirms deleting category 1, "Leer", and the second Yes keeps
    // the change at EndCustomise.
    model.BeginCustomise();
    {
        kvtest::ScriptedPrompts alerts;
        alerts.Yes().Yes();
        model.SetCategory(1);
        EXPECT_TRUE(model.Delete(TMenuModel::Target::Category));
        EXPECT_EQ(alerts.shown()[0].text, "Kategorie Leer wirklich löschen?");
        EXPECT_EQ(data.profiles[1].Lines, QStringList{"Verkauf=|001|002"});
        EXPECT_TRUE(model.EndCustomise());
    }
}

// When the current category has no entries, adding an entry asks for a new category name instead
// of calling ChooseObject. asked stays false, and "Neu=" is appended after the existing lines.
TEST_F(MenuModelTest, AddOnAnEmptyEntryListAddsACategory)
{
    model.SetProfile(1);
    model.SetCategory(1); // "Leer="
    model.BeginCustomise();
    bool asked = false;
    model.ChooseObject = [&](const QList<TLookupRow>&) { asked = true; return QStringLiteral("090"); };
    kvtest::ScriptedPrompts alerts;
    alerts.Text("Neu");
    EXPECT_TRUE(model.Add(TMenuModel::Target::Entry));
    EXPECT_FALSE(asked);
    EXPECT_EQ(alerts.shown()[0].caption, "Neue Kategorie");
    EXPECT_EQ(data.profiles[1].Lines, (QStringList{"Verkauf=|001|002", "Leer=", "Neu="}));
}

// The first attempt, answered No, returns false and keeps both profiles. The second, answered Yes,
// removes profile 1 and selects profile 0, the one before it.
TEST_F(MenuModelTest, DeleteProfileAsksWithQuotedNameAndSelectsThePrevious)
{
    model.SetProfile(1);
    model.BeginCustomise();
    kvtest::ScriptedPrompts alerts;
    alerts.No().Yes();
    EXPECT_FALSE(model.Delete(TMenuModel::Target::Profile));
    EXPECT_EQ(data.profiles.Count(), 2);
    EXPECT_TRUE(model.Delete(TMenuModel::Target::Profile));
    EXPECT_EQ(alerts.texts(), (QStringList{"Profil 'Mein Profil' wirklich löschen?",
                                           "Profil 'Mein Profil' wirklich löschen?"}));
    EXPECT_EQ(data.profiles.Count(), 1);
    EXPECT_EQ(model.ProfileIndex(), 0);
}

TEST_F(MenuModelTest, LookupOffersGrantedMenuModulesNotYetInTheLine)
{
    model.SetProfile(1); // Verkauf=|001|002
    QStringList ids;
    // Only the id column is compared here. ObjectLookupNeedsExactlyOneRow checks the rows' order
    // and their module column.
    for (const TLookupRow& row : model.LookupRows())
        ids << row.ID;
    // 080 shares module 10 with 001; 060 is not granted; 091 is no menu item.
    EXPECT_EQ(ids, (QStringList{"041", "050", "070", "090"}));
}

TEST_F(MenuModelTest, AddingAnEntryThroughObjectLookupAppendsTheId)
{
    model.SetProfile(1);
    model.BeginCustomise();
    QString countText;
    bool enabledBefore = true;
    // Drives a real TObjectLookup over the offered rows. It records the count label and the select
    // button's state before any selection, selects the row whose column 2 is "090", clicks select,
    // and returns the id only if the dialog was accepted.
    model.ChooseObject = [&](const QList<TLookupRow>& rows) {
        TObjectLookup lookup(rows);
        countText = lookup.CountLabel()->text();
        enabledBefore = lookup.SelectButton()->isEnabled();
        // Column 2 holds the object id. Anything other than one exact match makes the callback
        // return an empty id.
        const auto found = lookup.List()->findItems("090", Qt::MatchExactly, 2);
        if (found.size() != 1)
            return QString();
        found.first()->setSelected(true);
        lookup.SelectButton()->click();
        return lookup.result() == QDialog::Accepted ? lookup.SelectedID() : QString();
    };
    EXPECT_TRUE(model.Add(TMenuModel::Target::Entry));
    // Four rows, as LookupRows() gives for profile 1. The select button is disabled until a row is
    // selected.
    EXPECT_EQ(countText, "4 Objekte");
    EXPECT_FALSE(enabledBefore);
    EXPECT_EQ(data.profiles[1].Lines[0], "Verkauf=|001|002|090");
    EXPECT_TRUE(model.Changed());
    EXPECT_EQ(model.Entries().last().Caption, "Versandliste");
}

TEST_F(MenuModelTest, ObjectLookupNeedsExactlyOneRow)
{
    model.SetProfile(1);
    TObjectLookup lookup(model.LookupRows());
    ASSERT_EQ(lookup.List()->topLevelItemCount(), 4);
    EXPECT_EQ(lookup.windowTitle(), "Objekt auswählen");
    // With two rows selected there is no single choice, so the button stays off and SelectedID()
    // is empty. Deselecting row 0 leaves row 1, id 050.
    lookup.List()->topLevelItem(0)->setSelected(true);
    lookup.List()->topLevelItem(1)->setSelected(true);
    EXPECT_FALSE(lookup.SelectButton()->isEnabled());
    EXPECT_TRUE(lookup.SelectedID().isEmpty());
    lookup.List()->topLevelItem(0)->setSelected(false);
    EXPECT_TRUE(lookup.SelectButton()->isEnabled());
    EXPECT_EQ(lookup.SelectedID(), "050");
    EXPECT_EQ(lookup.List()->topLevelItem(1)->text(3), "50"); // module number column
}

// Moves work only while customising. Moving category 0 to 1 swaps the two lines and keeps the
// moved category current at its new index. MoveEntry(moved, target) puts the moved id before the
// target, and an empty target sends it to the end. ItemIndex follows the moved entry, first 0 and
// then 1.
TEST_F(MenuModelTest, DraggingMovesCategoriesAndEntries)
{
    model.SetProfile(1);
    EXPECT_FALSE(model.MoveCategory(0, 1)); // only while customising
    model.BeginCustomise();
    EXPECT_TRUE(model.MoveCategory(0, 1));
    EXPECT_EQ(data.profiles[1].Lines, (QStringList{"Leer=", "Verkauf=|001|002"}));
    EXPECT_EQ(model.CategoryIndex(), 1);
    EXPECT_TRUE(model.MoveEntry("002", "001"));
    EXPECT_EQ(data.profiles[1].Lines[1], "Verkauf=|002|001");
    EXPECT_EQ(model.ItemIndex(), 0);
    EXPECT_TRUE(model.MoveEntry("002", "")); // dropped on no entry: to the end
    EXPECT_EQ(data.profiles[1].Lines[1], "Verkauf=|001|002");
    EXPECT_EQ(model.ItemIndex(), 1);
}

// ToggleShortCut asks before acting. The first answer, No, returns no value and leaves the link
// bar unset at -1. The first Yes makes profile 1's category 0 the link bar, returns its ids
// "|001|002" and marks the header. The second Yes clears it, returning an empty string and
// resetting the category index to -1.
TEST_F(MenuModelTest, LinkBarCategoryIsSetAndClearedOnConfirmation)
{
    model.SetProfile(1);
    kvtest::ScriptedPrompts alerts;
    alerts.No().Yes().Yes();
    EXPECT_FALSE(model.ToggleShortCut().has_value());
    EXPECT_EQ(model.ShortCutProfileIndex, -1);
    const auto set = model.ToggleShortCut();
    ASSERT_TRUE(set.has_value());
    EXPECT_EQ(*set, "|001|002");
    EXPECT_EQ(model.Header(), "Verkauf (Symbolleiste)");
    EXPECT_EQ(model.ShortCutProfileIndex, 1);
    EXPECT_EQ(model.ShortCutKategorieIndex, 0);
    const auto cleared = model.ToggleShortCut();
    ASSERT_TRUE(cleared.has_value());
    EXPECT_EQ(*cleared, "");
    EXPECT_EQ(model.ShortCutKategorieIndex, -1);
    EXPECT_EQ(model.Header(), "Verkauf");
    EXPECT_EQ(alerts.texts()[1], "Wollen Sie diese Kategorie als Symbolleiste festlegen?\n\nHinweis: Alle Änderungen "
                                 "an dieser Kategorie gelten dann auch für die Symbolleiste.");
    EXPECT_EQ(alerts.texts()[2], "Wollen Sie die Symbolleiste ausblenden?");
}
