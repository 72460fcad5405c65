/*
 * Builds one shared set of launcher test data: a rights manager with nine policies and lists of
 * areas and categories, two image lists made from those policies, and two profiles parsed from
 * text. The rows deliberately include a policy whose area and category lie past the lists, one
 * that is not granted, one whose image index is pushed past the image lists, one that reuses
 * another's tag, and one that is not a menu item. The first profile is marked fixed. The image
 * lists are built before one image index is overwritten, so the lists still match the policies.
 */
#pragma once
// A small policy list and two profiles: "Standard" (fixed) and "Mein Profil".
#include "data/profiles/Profiles.h"
#include "data/rights/Policy.h"
#include "shell/launcher/PolicyImages.h"

#include <QPixmap>

namespace kv::test {

struct LauncherData {
    rights::TOBK_RightManager rights;
    TOBK_Profiles profiles;
    QList<QPixmap> large;
    QList<QPixmap> small;

    LauncherData()
    {
        rights.ListeBereiche = {"Allgemein", "Verkauf", "Versand"};
        rights.ListeKategorien = {"Allgemein", "Erfassung", "Stammdaten"};
        // Each row is copied field by field into a new policy in the loop below. The area and
        // category numbers index the two lists from zero, so 1 means "Verkauf" and 2 means
        // "Stammdaten".
        struct Row { const char* id; const char* caption; int tag, bereich, kategorie; bool granted, defaultGrant, menu; };
        const Row rows[] = {
            {"001", "VK: Auftrag", 10, 1, 1, true, false, true},
            {"002", "VK: Kunde", 11, 1, 2, true, false, true},
            {"041", "Lieferschein", 41, 2, 1, true, false, true},
            {"050", "Kundenartikel", 50, 7, 9, false, true, true},   // area and category beyond the lists
            {"060", "Geheim", 60, 1, 1, false, false, true},         // not granted
            {"070", "Ohne Bild", 70, 1, 1, true, false, true},       // picture beyond the image list
            {"080", "VK: Bestellung", 10, 1, 1, true, false, true},  // same module as 001
            {"090", "Versandliste", 90, 2, 2, true, false, true},
            {"091", "Recht Versand", 0, 2, 2, true, false, false},   // a pure right, no menu item
        };
        for (const Row& r : rows) {
            rights::TPolicy& p = rights.Policies.Add();
            p.ID = r.id;
            p.Caption = r.caption;
            // The tests expect each list entry's second line to read exactly like this
            // description.
            p.Description = QStringLiteral("Modul %1 öffnen").arg(r.caption);
            p.Tag = r.tag;
            p.IndexBereich = r.bereich;
            p.IndexKategorie = r.kategorie;
            p.Granted = r.granted;
            p.DefaultGrant = r.defaultGrant;
            p.IsMenuItem = r.menu;
        }
        // Both image lists are built from the policies as they are at this point, so they cover
        // every row.
        large = BuildPolicyImages(rights, 48);
        small = BuildPolicyImages(rights, 24);
        // Runs after the image lists are built, so "070" (policy 5) points past both of them.
        rights.Policies[5].ImageIndex = 99;
        // "Standard" has a single category "Alle" whose ids include 999, which matches no policy.
        // "Mein Profil" has "Verkauf" with two ids and an empty category "Leer".
        profiles.LoadFromText(QStringLiteral("[Standard]\nAlle=|001|002|041|050|060|070|999\n"
                                             "[Mein Profil]\nVerkauf=|001|002\nLeer=\n"));
        // The customising tests rely on this flag to have changes to "Standard" refused.
        profiles[0].FixedLayout = true;
    }
};

} // namespace kv::test
