/*
 * Tests the pure menu builders on hand-made policies: BuildAlleMenu, AlleProfileLine and
 * GroupEntryShortCut. It also tests LoadRights against the fixture database. LoadRights marks the
 * granted policies in the catalogue, builds the Alle menu and the group submenus, and rebuilds the
 * Standard profile inside the TOBK_Profiles it is given. The catalogue and profiles passed in are
 * changed in place, which is why the tests can reuse and re-check them.
 */
#include "MainFormFixture.h"

#include "data/profiles/Profiles.h"
#include "shell/mainform/RightsMenu.h"

#include <QKeySequence>

using namespace kv::mainform;
using kvtest::MainFormDb;

namespace {

// A leading "-" marks an entry with separatorBefore, so one list shows both the order and the
// separators.
QStringList Captions(const TMenuGroup& g)
{
    QStringList out;
    for (const TMenuEntry& e : g.entries)
        out << (e.separatorBefore ? QStringLiteral("-") : QString()) + e.caption;
    return out;
}

} // namespace

TEST(AlleMenu, SortedByCaptionWithoutDuplicatesAndSeparatorsBetweenRuns)
{
    kv::rights::TOBK_RightManager rights;
    struct Row { const char* id; const char* caption; bool granted; bool menu; };
    // The rows cover the edge cases: Kunden twice (010 and 017), the ungranted Geheim, the
    // non-menu Recht and the lower-case auswertung.
    const Row rows[] = {
        {"010", "Kunden", true, true},   {"011", "Aufträge", true, true}, {"012", "auswertung", true, true},
        {"013", "Artikel", true, true},  {"014", "Kundenartikel", true, true}, {"015", "Geheim", false, true},
        {"016", "Recht", true, false},   {"017", "Kunden", true, true},   {"018", "Lager", true, true},
    };
    int tag = 10;
    for (const Row& r : rows) {
        auto& p = rights.Policies.Add();
        p.ID = QString::fromUtf8(r.id);
        p.Caption = QString::fromUtf8(r.caption);
        p.Granted = r.granted;
        p.IsMenuItem = r.menu;
        p.Tag = tag++;
    }
    const TMenuGroup alle = BuildAlleMenu(rights, QStringLiteral("MEIER"));
    // The sort ignores case, so auswertung lands between Aufträge and Kunden. The second Kunden is
    // dropped. Geheim and Recht are left out. Separators fall between Artikel and Aufträge,
    // between auswertung and Kunden, and between Kundenartikel and Lager.
    EXPECT_EQ(Captions(alle), (QStringList{"Artikel", "-Aufträge", "auswertung", "-Kunden", "Kundenartikel", "-Lager"}));
    // The line is "Alle=" followed by "|id" for each entry in menu order. Kunden appears as 010,
    // so the first of the duplicates is the one kept.
    EXPECT_EQ(AlleProfileLine(alle), QStringLiteral("Alle=|013|011|012|010|014|018"));
    // SYSDBA holds every right, the hidden one included.
    EXPECT_TRUE(Captions(BuildAlleMenu(rights, QStringLiteral("sysdba"))).contains(QStringLiteral("-Geheim")));
}

TEST_F(MainFormDb, AdminGroupMemberGetsEveryPolicy)
{
    // MEIER becomes a member of ADMIN and so gets every policy and the administrator flag. OTTO
    // stays without a group.
    const int admin = account(QStringLiteral("ADMIN"), 1);
    const int user = account(QStringLiteral("MEIER"), 0);
    const int other = account(QStringLiteral("OTTO"), 0);
    member(admin, user);
    kv::TOBK_Profiles profiles;
    kv::fb::Transaction tx(*db);
    const TRightsMenus m = LoadRights(tx, user, QStringLiteral("MEIER"), false, catalogue, profiles);
    EXPECT_TRUE(m.administrator);
    for (int i = 0; i < catalogue.Policies.Count(); ++i)
        EXPECT_TRUE(catalogue.Policies[i].Granted) << catalogue.Policies[i].ID.toStdString();

    // The same catalogue is loaded again for OTTO. Every Alle entry he gets must be a DefaultGrant
    // policy, and he must get fewer entries than MEIER.
    const TRightsMenus plain = LoadRights(tx, other, QStringLiteral("OTTO"), false, catalogue, profiles);
    EXPECT_FALSE(plain.administrator);
    EXPECT_LT(plain.alle.entries.size(), m.alle.entries.size());
    for (const TMenuEntry& e : plain.alle.entries)
        EXPECT_TRUE(catalogue.PolicyOfID(e.id)->DefaultGrant) << e.id.toStdString();
}

TEST_F(MainFormDb, GroupCategoriesBecomeSubmenusAndTheStandardProfileIsRebuilt)
{
    const QStringList ids = plainMenuIds(3);
    ASSERT_EQ(ids.size(), 3);
    // The Verkauf category lists ids[0], ids[1] and an ID that is not in the catalogue.
    const QString verkaufLine = QStringLiteral("Verkauf=|%1|%2|999.").arg(ids[0], ids[1]);
    const int verkauf = account(QStringLiteral("VERKAUF"), 1, {}, 1,
                                QStringLiteral("[Verkauf]\r\n%1\r\nZweite=|%2\r\n").arg(verkaufLine, ids[2]));
    const int lager = account(QStringLiteral("LAGER"), 1, {}, 1, QStringLiteral("[Lager]\r\nLager=|%1\r\n").arg(ids[2]));
    const int user = account(QStringLiteral("MEIER"), 0);
    member(verkauf, user);
    member(lager, user);
    grant(verkauf, ids[0]);

    kv::TOBK_Profiles profiles;
    profiles.LoadFromText(QStringLiteral("[Standard]\r\nEigenes=|%1\r\n[Mein Profil]\r\nX=|%2\r\n").arg(ids[0], ids[1]));
    // The second round checks that LoadRights rebuilds Standard every time. The line appended at
    // the end of round one must be gone, Standard must again hold the Verkauf line plus the Alle
    // line, and Mein Profil must be kept.
    for (int round = 0; round < 2; ++round) {
        kv::fb::Transaction tx(*db);
        const TRightsMenus m = LoadRights(tx, user, QStringLiteral("MEIER"), false, catalogue, profiles);
        // LAGER's only entry is not granted: no submenu; VERKAUF's first category only.
        ASSERT_EQ(m.groups.size(), 1u);
        EXPECT_EQ(m.groups[0].name, QStringLiteral("Verkauf"));
        ASSERT_EQ(m.groups[0].entries.size(), 2u); // the unknown ID is left out, the ungranted one stays
        EXPECT_EQ(m.groups[0].entries[0].id, ids[0]);
        EXPECT_EQ(m.groups[0].entries[1].id, ids[1]);
        EXPECT_TRUE(catalogue.IsGranted(ids[0]));
        EXPECT_FALSE(catalogue.IsGranted(ids[1]));

        ASSERT_EQ(profiles.Count(), 2);
        EXPECT_EQ(profiles[0].Caption, QStringLiteral("Standard"));
        EXPECT_TRUE(profiles[0].FixedLayout);
        EXPECT_EQ(profiles[0].Lines, (QStringList{verkaufLine, AlleProfileLine(m.alle)}));
        EXPECT_EQ(profiles[1].Caption, QStringLiteral("Mein Profil"));
        EXPECT_TRUE(kv::profileline::Contains(AlleProfileLine(m.alle), ids[0]));
        profiles[0].Lines << QStringLiteral("Vom Benutzer=|%1").arg(ids[1]); // gone at the next login
    }
}

TEST(GroupShortCuts, FixedTable)
{
    // Only some tags have a shortcut: 10 gives Ctrl+Shift+A and 700 gives Ctrl+Shift+M. Tag 12 has
    // no entry and gives 0.
    EXPECT_EQ(QKeySequence(GroupEntryShortCut(10)).toString(), QStringLiteral("Ctrl+Shift+A"));
    EXPECT_EQ(QKeySequence(GroupEntryShortCut(700)).toString(), QStringLiteral("Ctrl+Shift+M"));
    EXPECT_EQ(GroupEntryShortCut(12), 0);
}
