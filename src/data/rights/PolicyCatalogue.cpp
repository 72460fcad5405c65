/*
 * Holds the built-in rights catalogue as a static table and copies it into a TOBK_RightManager.
 * LoadCatalogue replaces the manager's policies with one TPolicy per table row, in table order. It
 * also sets the area and category label lists, whose positions the rows' area and category columns
 * index. Every manager lookup stops at the first match, so the table order decides which row
 * answers a tag or caption that several rows share. Granted stays false for each loaded policy;
 * LoadAccountRights sets it afterwards.
 */
#include "data/rights/PolicyCatalogue.h"

#include <iterator>

namespace kv::rights {

namespace {

// Order: by area, then category, as the administration lists them.
// Columns: ID, caption, description, module number, area, category,
// default grant, grantable, menu item, shortcut.
const PolicyEntry kCatalogue[] = {
    {"000.", "KordaHelp", "Modul KordaHelp öffnen", 4, 0, 0, true, true, false, 0},
    {"000.002.", "KordaNotiz-Set", "Modul KordaNotiz-Set öffnen", 803, 0, 0, false, false, false, 0},
    {"000.003.", "KordaNotiz", "Modul KordaNotiz öffnen", 9, 0, 0, false, false, false, 0},
    {"000.005.", "KordaWiki", "Modul KordaWiki öffnen", 5000, 0, 0, true, true, true, 0},
    {"5", "Benutzer", "Modul Benutzer öffnen", 5, 0, 0, false, false, false, 0},
    {"051.001.", "Sprache", "Stammdaten Sprache pflegen", 843, 0, 2, false, true, true, 0},
    {"051.002.", "Sprach-Text-ID", "Stammdaten Sprach-Text-ID pflegen", 844, 0, 2, false, true, true, 0},
    {"051.003.", "Sprachtexte", "Stammdaten Sprachtexte pflegen", 845, 0, 2, false, true, true, 0},
    {"051.004.", "Sprachzuordnung", "Stammdaten Sprachzuordnung pflegen", 846, 0, 2, false, true, true, 0},
    {"000", "KordaReport", "Auswertungen: KordaReport", 3000, 0, 4, true, true, true, 0},
    {"062", "ReportViewer", "Auswertungen: ReportViewer", 1000, 0, 4, true, false, false, 0},
    {"064", "Spruch", "Funktion Spruch aufrufen", 8, 0, 5, false, false, false, 0},
    {"101.001", "Admin: Autologin", "Funktion Autologin aufrufen", 102, 0, 5, false, false, false, 0},
    {"111.", "SYSDBA-Optionen [111]", "Funktion SYSDBA-Optionen [111] aufrufen", 111, 0, 5, false, true, false, 0},
    {"001", "VK: Auftrag", "Erfassung: Auftrag", 10, 1, 1, false, true, true, 0x4000 | 'A'},
    {"001.017.", "VK: Bestellung", "Erfassung: Bestellung", 17, 1, 1, false, true, true, 0x4000 | 'B'},
    {"002", "VK: Kunde", "Stammdaten Kunde pflegen", 11, 1, 2, false, true, true, 0x4000 | 'K'},
    {"003", "VK: Artikel", "Stammdaten Artikel pflegen", 13, 1, 2, false, true, true, 0x4000 | 'S'},
    {"004", "VK: Artikelgruppe", "Stammdaten Artikelgruppe pflegen", 810, 1, 2, false, true, true, 0},
    {"006", "VK: Rahmenauf.", "Stammdaten Rahmenauf. pflegen", 14, 1, 2, false, true, true, 0},
    {"007", "VK: Kd-Gruppen", "Stammdaten Kd-Gruppen pflegen", 15, 1, 2, false, true, true, 0},
    {"017", "VK: Artikelgruppe", "Stammtabelle Artikelgruppe pflegen", 810, 1, 3, false, true, true, 0},
    {"018", "VK: Stichwort", "Stammtabelle Stichwort pflegen", 811, 1, 3, false, true, true, 0},
    {"019", "VK: Sachbearbeiter", "Stammtabelle Sachbearbeiter pflegen", 812, 1, 3, false, true, false, 0},
    {"020", "VK: Konzern", "Stammtabelle Konzern pflegen", 813, 1, 3, false, true, true, 0},
    {"021", "VK: Kundengruppe", "Stammtabelle Kundengruppe pflegen", 15, 1, 3, false, true, true, 0},
    {"033", "VK: Branche", "Stammtabelle Branche pflegen", 825, 1, 3, false, true, true, 0},
    {"035", "VK: Auftragsart", "Stammtabelle Auftragsart pflegen", 827, 1, 3, false, true, true, 0},
    {"001.001.", "Bearbeiten Auftrag", "Recht: Bearbeiten Auftrag", 0, 1, 5, false, true, false, 0},
    {"001.010.", "Bearbeiten Lieferschein", "Recht: Bearbeiten Lieferschein", 0, 1, 5, false, true, false, 0},
    {"001.050.", "Fakturierungslauf", "Recht: Fakturierungslauf", 0, 1, 5, false, true, false, 0},
    {"001.100.", "Suchen und Ersetzen", "Recht: Suchen und Ersetzen", 0, 1, 5, false, true, false, 0},
    {"002.001.", "Bearbeiten Kunde", "Recht: Bearbeiten Kunde", 0, 1, 5, false, true, false, 0},
    {"002.002.", "Vertreterzuordnung nachträglich bearbeiten", "Recht: Vertreterzuordnung nachträglich bearbeiten", 0, 1, 5, false, true, false, 0},
    {"002.007.", "Kunden-Link", "Recht: Kunden-Link", 0, 1, 5, false, true, false, 0},
    {"002.008.", "Kunden-Kontakt bearbeiten", "Recht: Kunden-Kontakt bearbeiten", 0, 1, 5, false, true, false, 0},
    {"002.010.", "Vertreterberichte anzeigen", "Recht: Vertreterberichte anzeigen", 0, 1, 5, false, true, false, 0},
    {"002.011.", "Interessenten anzeigen", "Recht: Interessenten anzeigen", 0, 1, 5, false, true, false, 0},
    {"002.050.", "VK: Preisaktualisierung", "Funktion Preisaktualisierung aufrufen", 5010, 1, 5, false, true, true, 0},
    {"002.100.", "Suchen und Ersetzen", "Recht: Suchen und Ersetzen", 0, 1, 5, false, true, false, 0},
    {"003.001.", "Bearbeiten Artikel", "Recht: Bearbeiten Artikel", 0, 1, 5, false, true, false, 0},
    {"003.002.", "Artikeldimension nachträglich bearbeiten", "Recht: Artikeldimension nachträglich bearbeiten", 0, 1, 5, false, true, false, 0},
    {"003.003.", "Artikel kopieren", "Recht: Artikel kopieren", 0, 1, 5, false, true, false, 0},
    {"003.004.", "Produktionsvermerk LO bearbeiten", "Recht: Produktionsvermerk LO bearbeiten", 0, 1, 5, false, true, false, 0},
    {"003.010.", "Disposition", "Recht: Disposition", 0, 1, 5, false, true, false, 0},
    {"003.011.", "Artikel-Link", "Recht: Artikel-Link", 0, 1, 5, false, true, false, 0},
    {"003.100.", "Suchen und Ersetzen", "Recht: Suchen und Ersetzen", 0, 1, 5, false, true, false, 0},
    {"003.101.", "Scanner-Support", "Recht: Scanner-Support", 0, 1, 5, false, true, false, 0},
    {"048.", "VK: Rundschreiben", "Funktion Rundschreiben aufrufen", 48, 1, 5, false, true, true, 0},
    {"101.201.", "Reset Fakturierung", "Recht: Reset Fakturierung", 0, 1, 5, false, true, false, 0},
    {"013", "EK: Lieferungen", "Erfassung: Lieferungen", 52, 2, 1, false, true, true, 0},
    {"013.001.", "EK: Warenbestand", "Erfassung: Warenbestand", 51, 2, 1, false, true, true, 0},
    {"014", "EK: Lieferanten", "Stammdaten Lieferanten pflegen", 53, 2, 2, false, true, true, 0},
    {"014.001.", "EK: Lieferstop", "Stammtabelle Lieferstop pflegen", 834, 2, 3, false, true, true, 0},
    {"015", "EK: Warennr.", "Stammtabelle Warennr. pflegen", 831, 2, 3, false, true, true, 0},
    {"016", "EK: Warengruppe", "Stammtabelle Warengruppe pflegen", 830, 2, 3, false, true, true, 0},
    {"008", "VS: Ladeliste", "Erfassung: Ladeliste", 851, 3, 1, false, true, true, 0},
    {"024.012.", "VS: Lademittelkonten", "Erfassung: Lademittelkonten", 610, 3, 1, false, true, true, 0},
    {"024.013.", "VS: Lademittelbuchung", "Erfassung: Lademittelbuchung", 609, 3, 1, false, true, true, 0},
    {"024.014.", "VS: LM-Buchung LS", "Erfassung: LM-Buchung LS", 611, 3, 1, false, true, true, 0},
    {"070", "VS: Lieferpapiere", "Erfassung: Lieferpapiere", 41, 3, 1, false, true, true, 0x4000 | 'L'},
    {"027", "WA: Design", "Stammdaten Design pflegen", 64, 3, 2, false, true, true, 0},
    {"009", "VS: Versandart", "Stammtabelle Versandart pflegen", 815, 3, 3, false, true, true, 0},
    {"010", "VS: Packmittel", "Stammtabelle Packmittel pflegen", 816, 3, 3, false, true, true, 0},
    {"011", "VS: Lademittel", "Stammtabelle Lademittel pflegen", 817, 3, 3, false, true, true, 0},
    {"012", "VS: Speditionen", "Stammtabelle Speditionen pflegen", 818, 3, 3, false, true, true, 0},
    {"022", "VS: Versandart", "Stammtabelle Versandart pflegen", 815, 3, 3, false, true, true, 0},
    {"023", "VS: Packmittel", "Stammtabelle Packmittel pflegen", 816, 3, 3, false, true, true, 0},
    {"024", "VS: Lademittel", "Stammtabelle Lademittel pflegen", 817, 3, 3, false, true, true, 0},
    {"024.001.", "VS: Lademittel-KLT", "Stammtabelle Lademittel-KLT pflegen", 833, 3, 3, false, true, true, 0},
    {"025", "VS: Speditionen", "Stammtabelle Speditionen pflegen", 818, 3, 3, false, true, true, 0},
    {"025.001.", "VS: Speditionen - Tarife", "Stammtabelle Speditionen - Tarife pflegen", 885, 3, 3, false, true, true, 0},
    {"026", "WA: Zuordnung", "Stammtabelle Zuordnung pflegen", 819, 3, 3, false, true, true, 0},
    {"005", "VK: Offene LS", "Funktion Offene LS aufrufen", 79, 3, 5, false, true, true, 0},
    {"002.012.", "Kampagnen-Adressen", "Erfassung: Kampagnen-Adressen", 16, 4, 1, false, true, true, 0},
    {"200.", "KordaNews", "Erfassung: KordaNews", 4000, 4, 1, false, true, true, 0},
    {"200.002.", "KordaNews-Assistent", "Erfassung: KordaNews-Assistent", 4001, 4, 1, false, true, true, 0},
    {"002.700", "Mailing", "Stammdaten Mailing pflegen", 700, 4, 2, false, true, true, 0},
    {"002.014.", "Kampagne", "Stammtabelle Kampagne pflegen", 802, 4, 3, false, true, true, 0},
    {"200.001.", "KordaNews-Rubrik", "Stammtabelle KordaNews-Rubrik pflegen", 801, 4, 3, false, true, true, 0},
    {"046", "Prod: Vorgabezeiten Kalkulation", "Modul Vorgabezeiten Kalkulation öffnen", 73, 5, 0, false, true, true, 0},
    {"046.050.", "Prod: Vorgabezeiten Katalog", "Modul Vorgabezeiten Katalog öffnen", 74, 5, 0, false, true, true, 0},
    {"039", "Prod: Lohnschein", "Erfassung: Lohnschein", 62, 5, 1, false, true, true, 0},
    {"039.002.", "Lohnscheine planen", "Erfassung: Lohnscheine planen", 85, 5, 1, false, true, true, 0},
    {"043", "Prod: Planung", "Erfassung: Planung", 75, 5, 1, false, true, true, 0},
    {"044", "Prod: Schichtbericht", "Erfassung: Schichtbericht", 68, 5, 1, false, true, true, 0},
    {"045", "Prod: Programm", "Erfassung: Programm", 70, 5, 1, false, true, true, 0},
    {"049", "WA: Druck", "Erfassung: Druck", 60, 5, 1, false, true, true, 0},
    {"057", "IH: Meldungen", "Erfassung: Meldungen", 67, 5, 1, false, true, true, 0},
    {"047", "Prod: LS-Druckjobs", "Stammdaten LS-Druckjobs pflegen", 66, 5, 2, false, true, true, 0},
    {"056", "IH: Aktionen", "Stammdaten Aktionen pflegen", 65, 5, 2, false, true, true, 0},
    {"037", "Prod: Grammatur", "Stammtabelle Grammatur pflegen", 829, 5, 3, false, true, true, 0},
    {"046.010.", "Prod: Refa-Kennzeichen", "Recht: Refa-Kennzeichen", -1, 5, 6, false, false, false, 0},
    {"003.050.", "Inventur", "Erfassung: Inventur", 832, 6, 1, false, true, true, 0},
    {"032.005.", "Lager: Inventur", "Erfassung: Inventur", 72, 6, 1, false, true, true, 0},
    {"032", "Lager: Lagerort", "Stammtabelle Lagerort pflegen", 824, 6, 3, false, true, true, 0},
    {"032.000.", "Lager: Lagername", "Stammtabelle Lagername pflegen", 883, 6, 3, false, true, true, 0},
    {"032.001.", "Lager: Lagerarten", "Stammtabelle Lagerarten pflegen", 880, 6, 3, false, true, true, 0},
    {"032.002.", "Lager: Lagerartmerkmal", "Stammtabelle Lagerartmerkmal pflegen", 881, 6, 3, false, true, true, 0},
    {"032.003.", "Lager: LA-Zuordnung", "Stammtabelle LA-Zuordnung pflegen", 882, 6, 3, false, true, true, 0},
    {"032.004.", "Lager: Lagerreihen", "Stammtabelle Lagerreihen pflegen", 884, 6, 3, false, true, true, 0},
    {"078.", "Fibu: Landesamt", "Erfassung: Landesamt", 78, 7, 1, false, true, true, 0},
    {"083.052.", "Fibu: Auftragsfreigabe", "Erfassung: Auftragsfreigabe", 84, 7, 1, false, true, true, 0},
    {"028", "Fibu: Kostenstellen", "Stammtabelle Kostenstellen pflegen", 820, 7, 3, false, true, true, 0},
    {"029", "Fibu: Konditionen", "Stammtabelle Konditionen pflegen", 821, 7, 3, false, true, true, 0},
    {"030", "Fibu: Vertreter", "Stammtabelle Vertreter pflegen", 822, 7, 3, false, true, true, 0},
    {"031", "Fibu: Steuerart", "Stammtabelle Steuerart pflegen", 823, 7, 3, false, true, true, 0},
    {"034", "Fibu: Ländercode", "Stammtabelle Ländercode pflegen", 826, 7, 3, false, true, true, 0},
    {"036", "Fibu: Provision", "Stammtabelle Provision pflegen", 828, 7, 3, false, true, true, 0},
    {"083.100.", "Fibu: Summen", "Stammtabelle Summen pflegen", 870, 7, 3, false, true, true, 0},
    {"083.201.", "Fibu: REV-Set", "Stammtabelle REV-Set pflegen", 930, 7, 3, false, true, true, 0},
    {"083.202.", "Fibu: REV-Zuordnung", "Stammtabelle REV-Zuordnung pflegen", 931, 7, 3, false, true, true, 0},
    {"083.001.", "Fibu: Fakturierungsinfo", "Recht: Fakturierungsinfo", 0, 7, 5, false, true, false, 0},
    {"083.002.", "Fibu: Export Verkauf", "Recht: Export Verkauf", 0, 7, 5, false, true, false, 0},
    {"083.003.", "FiBu: Export Einkauf", "Recht: Export Einkauf", 0, 7, 5, false, true, false, 0},
    {"083.005.", "Fibu: Rechnung zur FiBu", "Recht: Rechnung zur FiBu", 0, 7, 5, false, true, false, 0},
    {"083.010.", "Fibu: Import Lieferantendaten", "Recht: Import Lieferantendaten", 0, 7, 5, false, true, false, 0},
    {"083.011.", "Fibu: Import Kunden-Adressen", "Recht: Import Kunden-Adressen", 0, 7, 5, false, true, false, 0},
    {"083.015.", "Fibu: Export Warenverbräuche", "Recht: Export Warenverbräuche", 0, 7, 5, false, true, false, 0},
    {"083.016.", "Fibu: Export Maschinenlaufzeiten", "Recht: Export Maschinenlaufzeiten", 0, 7, 5, false, true, false, 0},
    {"083.020.", "Fibu: Report-Check", "Recht: Report-Check", 0, 7, 5, false, true, false, 0},
    {"083.021.", "Fibu: Differenz Rechnungssumme", "Recht: Differenz Rechnungssumme", 0, 7, 5, false, true, false, 0},
    {"083.022.", "Fibu: Differenz Leistungsdatum", "Recht: Differenz Leistungsdatum", 0, 7, 5, false, true, false, 0},
    {"083.031.", "Fibu: Korrektur Leist.-Datum", "Recht: Korrektur Leist.-Datum", 0, 7, 5, false, true, false, 0},
    {"083.032.", "Fibu: Korr. KordaVent-Differenz", "Recht: Korr. KordaVent-Differenz", 0, 7, 5, false, true, false, 0},
    {"083.051.", "Fibu: Vetreter umsetzen", "Recht: Vetreter umsetzen", 0, 7, 5, false, true, false, 0},
    {"083.060.", "INTRASTAT: Export Versendungen", "Recht: Export Versendungen", 0, 7, 5, false, false, false, 0},
    {"083.061.", "INTRASTAT: Export Eingang", "Recht: Export Eingang", 0, 7, 5, false, false, false, 0},
    {"038", "ZE-Pers:  Mitarbeiter", "Erfassung: Mitarbeiter", 63, 8, 1, false, true, true, 0},
    {"041.953.", "ZE-Pers: Dokument", "Erfassung: Dokument", 953, 8, 1, false, true, true, 0},
    {"040", "ZE-Pers:  Schichtbericht", "Stammdaten Schichtbericht pflegen", 68, 8, 2, false, true, true, 0},
    {"041", "Pers: Personal", "Stammdaten Personal pflegen", 69, 8, 2, false, false, false, 0},
    {"041.000.", "ZE-Pers:  Personalstamm", "Stammdaten Personalstamm pflegen", 251, 8, 2, false, true, true, 0},
    {"041.000.001.", "Ze-Pers:  ZK-Init", "Stammdaten ZK-Init pflegen", 0, 8, 2, false, true, false, 0},
    {"041.001.", "ZE-Pers:  Zeiterfassung", "Stammdaten Zeiterfassung pflegen", 252, 8, 2, false, true, true, 0},
    {"041.001.001.", "ZE-Pers:  ZLA anzeigen ", "Stammdaten ZLA anzeigen pflegen", 0, 8, 2, false, true, false, 0},
    {"041.001.002.", "ZE-Pers:  ZLA berechnen", "Stammdaten ZLA berechnen pflegen", 0, 8, 2, false, true, false, 0},
    {"041.001.003.", "Pers-ZE:  LN anzeigen", "Stammdaten LN anzeigen pflegen", 0, 8, 2, false, true, false, 0},
    {"041.001.004.", "ZE-Pers:  LN-Status", "Stammdaten LN-Status pflegen", 0, 8, 2, false, true, false, 0},
    {"041.001.005.", "ZE-Pers:  LN buchen", "Stammdaten LN buchen pflegen", 0, 8, 2, false, true, false, 0},
    {"041.001.006.", "ZE-Pers:  LN-Automatik", "Stammdaten LN-Automatik pflegen", 0, 8, 2, false, true, false, 0},
    {"041.001.007.", "ZE-Pers.: LN-Export", "Stammdaten LN-Export pflegen", 0, 8, 2, false, true, false, 0},
    {"039.001.", "ZE-Pers: Pausenzeit", "Stammtabelle Pausenzeit pflegen", 842, 8, 3, false, true, true, 0},
    {"041.010.", "ZE-Pers: Kalendarium", "Stammtabelle Kalendarium pflegen", 910, 8, 3, false, true, true, 0},
    {"041.011.", "ZE-Pers: Kommen-Gehen", "Stammtabelle Kommen-Gehen pflegen", 911, 8, 3, false, true, true, 0},
    {"041.012.", "ZE-Pers: Pausenregel", "Stammtabelle Pausenregel pflegen", 912, 8, 3, false, true, true, 0},
    {"041.013.", "ZE-Pers: Rechenregel", "Stammtabelle Rechenregel pflegen", 913, 8, 3, false, true, true, 0},
    {"041.014.", "ZE-Pers: Anwesenheitsart", "Stammtabelle Anwesenheitsart pflegen", 914, 8, 3, false, true, true, 0},
    {"041.015.", "ZE-Pers: Tagesplan", "Stammtabelle Tagesplan pflegen", 915, 8, 3, false, true, true, 0},
    {"041.016.", "ZE-Pers: Schichtplan", "Stammtabelle Schichtplan pflegen", 916, 8, 3, false, true, true, 0},
    {"041.017.", "ZE-Pers: Wochenplan", "Stammtabelle Wochenplan pflegen", 917, 8, 3, false, true, true, 0},
    {"041.018.", "ZE-Pers: LA (Lohnart)", "Stammtabelle LA (Lohnart) pflegen", 918, 8, 3, false, true, true, 0},
    {"041.019.", "ZE-Pers: Prämienregel", "Stammtabelle Prämienregel pflegen", 919, 8, 3, false, true, true, 0},
    {"041.020.", "ZE-Pers: Prämiensatz", "Stammtabelle Prämiensatz pflegen", 920, 8, 3, false, true, true, 0},
    {"041.021.", "ZE-Pers: LA-Regel", "Stammtabelle LA-Regel pflegen", 921, 8, 3, false, true, true, 0},
    {"041.022.", "ZE-Pers: Mitarbeitergruppe", "Stammtabelle Mitarbeitergruppe pflegen", 922, 8, 3, false, true, true, 0},
    {"041.023.", "ZE-Pers: Sachbearbeiter", "Stammtabelle Sachbearbeiter pflegen", 923, 8, 3, false, true, true, 0},
    {"041.024.", "ZE-Pers: LA-Gruppe", "Stammtabelle LA-Gruppe pflegen", 924, 8, 3, false, true, true, 0},
    {"041.025.", "ZE-Pers: LA-Regel-Variante", "Stammtabelle LA-Regel-Variante pflegen", 925, 8, 3, false, true, true, 0},
    {"041.026.", "ZE-Pers: Gleitzeitart", "Stammtabelle Gleitzeitart pflegen", 926, 8, 3, false, true, true, 0},
    {"041.951.", "ZE-Pers: Dok.-Gruppe", "Stammtabelle Dok.-Gruppe pflegen", 951, 8, 3, false, true, true, 0},
    {"041.952.", "ZE-Pers: Dok.-Typ", "Stammtabelle Dok.-Typ pflegen", 952, 8, 3, false, true, true, 0},
    {"041.954.", "ZE-Pers: Dok.-Zuordnung", "Stammtabelle Dok.-Zuordnung pflegen", 954, 8, 3, false, true, true, 0},
    {"041.100.", "ZE-Pers:  Terminal", "Funktion Terminal aufrufen", 253, 8, 5, false, true, true, 0},
    {"041.101.", "ZE-Pers: BDE Terminal", "Funktion BDE Terminal aufrufen", 254, 8, 5, false, true, true, 0},
    {"101.002.", "Lohnabschluss", "Recht: Lohnabschluss", 0, 8, 5, false, true, false, 0},
    {"101.003.", "Prämienlauf", "Recht: Prämienlauf", 0, 8, 5, false, true, false, 0},
    {"006.005.", "EDI Eingang", "Erfassung: EDI Eingang", 605, 9, 1, false, true, true, 0},
    {"006.007.", "EDI: Disposition", "Erfassung: Disposition", 607, 9, 1, false, true, true, 0},
    {"006.011.", "OT: Eingang", "Erfassung: Eingang", 606, 9, 1, false, true, true, 0},
    {"006.021.", "ZOZ: Monotoring", "Erfassung: Monotoring", 608, 9, 1, false, true, true, 0},
    {"006.001.", "EDI: Accounts", "Stammtabelle Accounts pflegen", 860, 9, 3, false, true, true, 0},
    {"006.002.", "EDI: Disponenten", "Stammtabelle Disponenten pflegen", 861, 9, 3, false, true, true, 0},
    {"006.003.", "EDI: Spediteure", "Stammtabelle Spediteure pflegen", 862, 9, 3, false, true, true, 0},
    {"006.004.", "EDI: Dateien", "Stammtabelle Dateien pflegen", 863, 9, 3, false, true, true, 0},
    {"006.006.", "EDI: Werke", "Stammtabelle Werke pflegen", 864, 9, 3, false, true, true, 0},
    {"006.010.", "OT: Accounts", "Stammtabelle Accounts pflegen", 865, 9, 3, false, true, true, 0},
    {"006.020.", "ZOZ: Accounts", "Stammtabelle Accounts pflegen", 866, 9, 3, false, true, true, 0},
    {"110.", "Admin: KordaAdmin", "Stammdaten KordaAdmin pflegen", 110, 11, 2, false, true, true, 0},
    {"083", "Fibu: Admin", "Funktion Admin aufrufen", 83, 11, 5, false, true, true, 0},
};

} // namespace

// Hands out the static table itself, which lives for the whole program. `count` must point to
// writable storage and receives the number of rows, which is the only bound a caller has for
// walking the returned pointer.
const PolicyEntry* CatalogueEntries(int* count)
{
    *count = int(std::size(kCatalogue));
    return kCatalogue;
}

// Labels of the areas, by position: a row's area column is an index into this list. For example,
// row "001" with area 1 shows as "Verkauf" and row "110." with area 11 as "Administration".
// Inserting or reordering a label shifts the meaning of every row's area number. No catalogue row
// uses positions 10 ("OpenTrans") or 12 ("ISMS").
QStringList CatalogueBereiche()
{
    return {QStringLiteral("KordaVent"), QStringLiteral("Verkauf"), QStringLiteral("Einkauf"), QStringLiteral("Versand"),
            QStringLiteral("Vertrieb/Außendienst"), QStringLiteral("Produktion"), QStringLiteral("Lager"),
            QStringLiteral("Fibu"), QStringLiteral("Zeiterfassung, Personal und Prämie"),
            QStringLiteral("Opentrans und EDI"), QStringLiteral("OpenTrans"), QStringLiteral("Administration"),
            QStringLiteral("ISMS")};
}

// Labels of the categories, indexed by each row's category column: 0 is "Modul" and 6 is
// "Berechtigung". Row "046.010." uses 6, and rows "000" and "062" use 4 "Berichtswesen". An index
// past the end reads as an empty label through TOBK_RightManager::Kategorie, which uses
// QStringList::value.
QStringList CatalogueKategorien()
{
    return {QStringLiteral("Modul"), QStringLiteral("Datenerfassung"), QStringLiteral("Stammdaten"),
            QStringLiteral("Stammtabelle"), QStringLiteral("Berichtswesen"), QStringLiteral("Dialog-Funktionen"),
            QStringLiteral("Berechtigung")};
}

// Rebuilds the manager from scratch. Clearing first means a second call does not double the
// policies, and any Granted flags from an earlier login disappear with the old objects. The label
// lists are replaced before the rows are added, so the area and category indices are read against
// the lists loaded with them.
void LoadCatalogue(TOBK_RightManager& rights)
{
    rights.Policies.Clear();
    rights.ListeBereiche = CatalogueBereiche();
    rights.ListeKategorien = CatalogueKategorien();
    int count = 0;
    const PolicyEntry* e = CatalogueEntries(&count);
    // `e` and `i` advance together, bounded by the count the table reports. The table order
    // becomes the order of Policies, which is the scan order of IndexOfID, PolicyOfTag and
    // TagOfCaption. Examples: tag 810 belongs to rows "004" and "017", so PolicyOfTag(810) returns
    // the "004" policy; tag 0 is shared by many rights, and PolicyOfTag(0) returns "001.001.".
    for (int i = 0; i < count; ++i, ++e) {
        // Add appends a default TPolicy, so fields with no table column keep their defaults, such
        // as ImageIndex -1 and Granted false.
        TPolicy& p = rights.Policies.Add();
        // The table strings are read as UTF-8, which matters for captions with umlauts such as
        // "Prämienregel" and "Ländercode".
        p.ID = QString::fromUtf8(e->id);
        p.Caption = QString::fromUtf8(e->caption);
        p.Description = QString::fromUtf8(e->description);
        // Tag is the module number: 0 marks a pure right, and "046.010." carries -1. Several rows
        // share a module number (15, 68, 810 and 815 to 818), and the first-match lookups resolve
        // each of these to the earliest row.
        p.Tag = e->tag;
        p.IndexBereich = e->bereich;
        p.IndexKategorie = e->kategorie;
        // DefaultGrant is true for KordaHelp, KordaWiki, KordaReport and ReportViewer. ResetGrants
        // turns exactly these on for every non-administrator before stored grants are added.
        p.DefaultGrant = e->defaultGrant;
        // Grantable is copied for the administration. ResetGrants and LoadAccountRights do not
        // read it, so a row such as "5" (Benutzer) with Grantable false can still become granted
        // through a stored permission.
        p.Grantable = e->grantable;
        p.IsMenuItem = e->isMenuItem;
        // One value holds both the modifier bits and the key. For example, 0x4000 | 'A' on row
        // "001" shows as "Strg+A" in ShortCutText, and 0 means no shortcut.
        p.ShortCut = e->shortCut;
    }
}

} // namespace kv::rights
