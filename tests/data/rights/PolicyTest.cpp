/*
 * Checks the rights model: the catalogue that LoadCatalogue puts into a TOBK_RightManager, the
 * lookups by ID, tag and caption, the HasRight check, and TPolicy's display text and copying. The
 * catalogue tests load the full list and assert counts, flags and sample entries. The other tests
 * build small managers by hand through add(), so each lookup rule can be traced against a few
 * known rows. Row order matters in those hand-built lists because several lookups return the first
 * match.
 */
#include "data/rights/Policy.h"
#include "data/rights/PolicyCatalogue.h"

#include <gtest/gtest.h>

#include <QSet>

using namespace kv::rights;

namespace {

// Appends one policy and fills only the fields the lookups read. Description, shortcut, area and
// category keep the values the TPolicy constructor gives them. Callers here ignore the returned
// reference.
TPolicy& add(TOBK_RightManager& rm, const char* id, const char* caption, int tag, bool granted, bool dflt = false)
{
    TPolicy& p = rm.Policies.Add();
    p.ID = QString::fromUtf8(id);
    p.Caption = QString::fromUtf8(caption);
    p.Tag = tag;
    p.Granted = granted;
    p.DefaultGrant = dflt;
    return p;
}

// Collects the IDs of every policy the predicate accepts. Because the result is a set, order and
// repeated IDs are lost, so the comparisons below check membership only.
QSet<QString> idsWhere(const TOBK_RightManager& rm, bool (*pred)(const TPolicy&))
{
    QSet<QString> ids;
    for (int i = 0; i < rm.Policies.Count(); ++i)
        if (pred(rm.Policies[i]))
            ids.insert(rm.Policies[i].ID);
    return ids;
}

} // namespace

// Checks the whole loaded catalogue. It first checks the sizes of the policy, area and category
// lists. Then, for each policy, it checks for a unique ID, no grant right after loading, a
// non-empty description, and area and category indices inside their lists.
TEST(PolicyCatalogue, HoldsTheSystemsPoliciesWithTheirFlags)
{
    TOBK_RightManager rm;
    LoadCatalogue(rm);
    ASSERT_EQ(rm.Policies.Count(), 180);
    // ASSERT rather than EXPECT, because the next two lines index these lists at 8 and 6 and need
    // the sizes confirmed first.
    ASSERT_EQ(rm.ListeBereiche.size(), 13);
    ASSERT_EQ(rm.ListeKategorien.size(), 7);
    EXPECT_EQ(rm.ListeBereiche[8], QStringLiteral("Zeiterfassung, Personal und Prämie"));
    EXPECT_EQ(rm.ListeKategorien[6], QStringLiteral("Berechtigung"));

    QSet<QString> ids;
    for (int i = 0; i < rm.Policies.Count(); ++i) {
        const TPolicy& p = rm.Policies[i];
        EXPECT_FALSE(ids.contains(p.ID)) << p.ID.toStdString();
        ids.insert(p.ID);
        EXPECT_FALSE(p.Granted);
        EXPECT_FALSE(p.Description.isEmpty()) << p.ID.toStdString();
        EXPECT_GE(p.IndexBereich, 0);
        EXPECT_LT(p.IndexBereich, 13);
        EXPECT_LT(p.IndexKategorie, 7);
        // A tag of zero or below marks a pure right, which must not be listed as a menu item. The
        // converse does not hold: the set checked further down names tagged policies that are not
        // menu items either.
        if (p.Tag <= 0) {
            EXPECT_FALSE(p.IsMenuItem) << "pure right listed as menu item: " << p.ID.toStdString();
        }
    }

    // Exact sets rather than counts, so an extra flag and a missing flag both fail and show the
    // differing IDs.
    EXPECT_EQ(idsWhere(rm, [](const TPolicy& p) { return p.DefaultGrant; }),
              (QSet<QString>{"000", "000.", "000.005.", "062"}));
    EXPECT_EQ(idsWhere(rm, [](const TPolicy& p) { return !p.Grantable; }),
              (QSet<QString>{"000.002.", "000.003.", "041", "046.010.", "062", "064", "083.060.", "083.061.", "101.001",
                             "5"}));
    // Policies with a positive tag that are still kept out of the menu.
    EXPECT_EQ(idsWhere(rm, [](const TPolicy& p) { return p.Tag > 0 && !p.IsMenuItem; }),
              (QSet<QString>{"000.", "000.002.", "000.003.", "019", "041", "062", "064", "101.001", "111.", "5"}));
    // ShortCut is 0 for a policy without a shortcut, so this set lists exactly the policies that
    // have one.
    EXPECT_EQ(idsWhere(rm, [](const TPolicy& p) { return p.ShortCut != 0; }),
              (QSet<QString>{"001", "001.017.", "002", "003", "070"}));
    // No area is empty except "OpenTrans" and "ISMS".
    for (int area = 0; area < 13; ++area) {
        // For each area index, this scans all policies. Areas 10 and 12 are expected to hold none,
        // and every other area at least one.
        bool any = false;
        for (int i = 0; i < rm.Policies.Count(); ++i)
            any = any || rm.Policies[i].IndexBereich == area;
        EXPECT_EQ(any, area != 10 && area != 12) << area;
    }
}

// Spot-checks single catalogue rows through PolicyOfID. The cases include a caption with doubled
// and trailing spaces that must be kept exactly, a negative tag, and the undotted ID "5". The test
// then checks shortcut text, unknown IDs and the first-match rule for tags.
TEST(PolicyCatalogue, SampleEntries)
{
    TOBK_RightManager rm;
    LoadCatalogue(rm);
    struct Case { const char* id; const char* caption; int tag; int bereich; int kategorie; };
    const Case cases[] = {
        {"000.", "KordaHelp", 4, 0, 0},
        {"5", "Benutzer", 5, 0, 0},
        {"001", "VK: Auftrag", 10, 1, 1},
        {"001.010.", "Bearbeiten Lieferschein", 0, 1, 5},
        {"046.010.", "Prod: Refa-Kennzeichen", -1, 5, 6},
        {"041.001.001.", "ZE-Pers:  ZLA anzeigen ", 0, 8, 2},
        {"002.700", "Mailing", 700, 4, 2},
        {"110.", "Admin: KordaAdmin", 110, 11, 2},
        {"083", "Fibu: Admin", 83, 11, 5},
    };
    for (const Case& c : cases) {
        const TPolicy* p = rm.PolicyOfID(QString::fromUtf8(c.id));
        // ASSERT because the lines after it dereference p; a missing ID ends the test with that ID
        // printed.
        ASSERT_NE(p, nullptr) << c.id;
        EXPECT_EQ(p->Caption, QString::fromUtf8(c.caption)) << c.id;
        EXPECT_EQ(p->Tag, c.tag) << c.id;
        EXPECT_EQ(p->IndexBereich, c.bereich) << c.id;
        EXPECT_EQ(p->IndexKategorie, c.kategorie) << c.id;
    }
    // ShortCut combines a modifier bit with the letter's code, and ShortCutText renders this
    // example as "Strg+A". A policy without a shortcut gives an empty string.
    EXPECT_EQ(rm.PolicyOfID(QStringLiteral("001"))->ShortCut, 0x4000 | 'A');
    EXPECT_EQ(rm.PolicyOfID(QStringLiteral("001"))->ShortCutText(), QStringLiteral("Strg+A"));
    EXPECT_EQ(rm.PolicyOfID(QStringLiteral("070"))->ShortCutText(), QStringLiteral("Strg+L"));
    EXPECT_EQ(rm.PolicyOfID(QStringLiteral("002.001."))->ShortCutText(), QString());
    // "041.950." is asked by the personnel window but has no catalogue entry.
    EXPECT_EQ(rm.IndexOfID(QStringLiteral("041.950.")), -1);
    // The first policy of a module number decides.
    EXPECT_EQ(rm.CaptionOfTag(810), QStringLiteral("VK: Artikelgruppe"));
    // Several catalogue policies share tag 810. Both CaptionOfTag and PolicyOfTag return the first
    // one in list order, whose ID is "004".
    EXPECT_EQ(rm.PolicyOfTag(810)->ID, QStringLiteral("004"));
}

// HasRight needs an exact ID match on a policy whose Granted flag is set; DefaultGrant alone is
// not enough, and "001." does not match "001". The user name SYSDBA in any letter case passes
// every ID, including unknown and empty ones. A longer name that only starts with it gets no such
// pass.
TEST(HasRight, Table)
{
    TOBK_RightManager rm;
    add(rm, "001", "VK: Auftrag", 10, true);
    add(rm, "002", "VK: Kunde", 11, false);
    add(rm, "000", "KordaReport", 3000, false, true); // default grant alone is not Granted
    struct Case { const char* user; const char* id; bool expected; };
    const Case cases[] = {
        {"MEIER", "001", true},
        {"MEIER", "002", false},
        {"MEIER", "999.", false},        // unknown ID
        {"MEIER", "", false},
        {"MEIER", "001.", false},        // exact comparison only
        {"MEIER", "000", false},
        {"SYSDBA", "999.", true},
        {"sysdba", "002", true},
        {"SysDba", "", true},
        {"SYSDBA2", "999.", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HasRight(rm, QString::fromUtf8(c.user), QString::fromUtf8(c.id)), c.expected)
            << c.user << " " << c.id;
}

// IndexOfAvailableID stops at the first policy with the ID and returns its index only if that
// policy is granted or default-granted. Traced: "010" first hits index 0, which is neither, so the
// result is -1 even though index 1 is granted. "012" first hits index 3, which is granted, so the
// result is 3.
TEST(RightManager, IndexOfAvailableIdTakesTheFirstMatchOnly)
{
    TOBK_RightManager rm;
    add(rm, "010", "A", 1, false);          // 0: neither granted nor default
    add(rm, "010", "B", 2, true);           // 1: same ID, granted – must not be found
    add(rm, "011", "C", 3, false, true);    // 2: default-granted
    add(rm, "012", "D", 4, true);           // 3: granted
    add(rm, "012", "E", 5, false);          // 4
    EXPECT_EQ(rm.IndexOfID(QStringLiteral("010")), 0);
    EXPECT_EQ(rm.IndexOfAvailableID(QStringLiteral("010")), -1);
    EXPECT_EQ(rm.IndexOfAvailableID(QStringLiteral("011")), 2);
    EXPECT_EQ(rm.IndexOfAvailableID(QStringLiteral("012")), 3);
    EXPECT_EQ(rm.IndexOfAvailableID(QStringLiteral("013")), -1);
    // Like the index lookup, IsGranted does not count the granted duplicate at index 1 for "010".
    EXPECT_FALSE(rm.IsGranted(QStringLiteral("010")));
}

// TagOfCaption compares captions without regard to letter case and returns -1 when none matches.
// For an unknown tag, CaptionOfTag returns an empty string and PolicyOfTag returns nullptr.
TEST(RightManager, TagLookups)
{
    TOBK_RightManager rm;
    add(rm, "004", "VK: Artikelgruppe", 810, false);
    add(rm, "017", "VK: Artikelgruppe", 810, true);
    add(rm, "062", "ReportViewer", 1000, false, true);
    add(rm, "001.010.", "Bearbeiten Lieferschein", 0, true);
    EXPECT_EQ(rm.TagOfCaption(QStringLiteral("vk: artikelgruppe")), 810);
    EXPECT_EQ(rm.TagOfCaption(QStringLiteral("Unbekannt")), -1);
    EXPECT_EQ(rm.CaptionOfTag(1000), QStringLiteral("ReportViewer"));
    EXPECT_EQ(rm.CaptionOfTag(4711), QString());
    EXPECT_EQ(rm.PolicyOfTag(4711), nullptr);
    EXPECT_FALSE(rm.IsTagAvailable(810)); // the first policy of 810 is not granted
    EXPECT_TRUE(rm.IsTagAvailable(1000)); // default grant
    EXPECT_FALSE(rm.IsTagAvailable(4711));
}

// A default TPolicy has ID "000.", caption "Neues Objekt", is grantable and has ImageIndex -1.
// DisplayName joins ID, a grant column and caption with tabs; the column shows " x " when Granted
// and blanks otherwise. When both ID and caption are empty, it returns the argument passed in.
TEST(Policy, DisplayNameAndAssign)
{
    TPolicy p;
    EXPECT_EQ(p.ID, QStringLiteral("000."));
    EXPECT_EQ(p.Caption, QStringLiteral("Neues Objekt"));
    EXPECT_TRUE(p.Grantable);
    EXPECT_EQ(p.ImageIndex, -1);
    p.ID = QStringLiteral("001");
    p.Caption = QStringLiteral("VK: Auftrag");
    EXPECT_EQ(p.DisplayName(), QStringLiteral("001 \t    \t VK: Auftrag"));
    p.Granted = true;
    EXPECT_EQ(p.DisplayName(), QStringLiteral("001 \t x \t VK: Auftrag"));
    TPolicy empty;
    empty.ID.clear();
    empty.Caption.clear();
    EXPECT_EQ(empty.DisplayName(QStringLiteral("TPolicy")), QStringLiteral("TPolicy"));

    p.Description = QStringLiteral("d");
    p.DefaultGrant = true;
    p.Grantable = false;
    p.IsMenuItem = true;
    p.ImageIndex = 7;
    p.IndexBereich = 3;
    p.IndexKategorie = 2;
    p.ShortCut = 0x4041;
    p.Tag = 10;
    // Every field set above is compared after Assign, Granted included, so a field that Assign
    // does not copy shows up as a failure here.
    TPolicy q;
    q.Assign(p);
    EXPECT_EQ(q.DisplayName(), p.DisplayName());
    EXPECT_EQ(q.Description, p.Description);
    EXPECT_EQ(q.DefaultGrant, p.DefaultGrant);
    EXPECT_EQ(q.Grantable, p.Grantable);
    EXPECT_EQ(q.IsMenuItem, p.IsMenuItem);
    EXPECT_EQ(q.ImageIndex, p.ImageIndex);
    EXPECT_EQ(q.IndexBereich, p.IndexBereich);
    EXPECT_EQ(q.IndexKategorie, p.IndexKategorie);
    EXPECT_EQ(q.ShortCut, p.ShortCut);
    EXPECT_EQ(q.Tag, p.Tag);
    EXPECT_EQ(q.Granted, p.Granted);
}
