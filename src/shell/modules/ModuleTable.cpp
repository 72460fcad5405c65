/*
 * Holds the module dispatch table as constant data and keeps one process-wide registry of window
 * factories keyed by class name. Each line maps a single number or an inclusive range, such as 800
 * to 990, to an action and, for windows, a class name. ModuleLineOf scans the lines in order, and
 * the first line whose range holds the number wins. RegisterModuleFactory fills the registry and
 * ModuleFactoryOf reads it, so a class name in the table only yields a window once a factory is
 * registered under exactly that name.
 */
#include "shell/modules/ModuleTable.h"

#include <QHash>

namespace kv {

namespace {

using A = ModuleAction;

// Every other number does nothing. 1000 (report viewer) opens through Zeige_Fenster only.
const ModuleLine kLines[] = {
    {1, 1, "", A::LogInAnew},
    {2, 2, "", A::Disconnect},
    {3, 3, "", A::ShowInfo},
    {4, 4, "TKordaHelp", A::Window},
    {10, 10, "TAuftrag", A::Window},
    {11, 11, "TKunden", A::Window},
    {13, 13, "TSonderpreise", A::Window},
    {14, 14, "TRahmenauftrag", A::Window},
    {15, 15, "TKundenGruppe", A::Window},
    {16, 16, "TKampagneAdressen", A::Window},
    {17, 17, "TOrderForm", A::Window},
    {21, 21, "", A::Removed},
    {41, 41, "TLieferpapier", A::Window},
    {48, 48, "TKDBrief", A::Window},
    {51, 51, "TWarenbestand", A::Window},
    {52, 52, "TLieferungen", A::Window},
    {53, 53, "TLieferanten", A::Window},
    {60, 60, "TWA_Anhaenger", A::Window},
    {62, 62, "TLohnschein", A::Window},
    {63, 63, "TZE_Mitarbeiter", A::Window},
    {64, 64, "TWA_Design", A::Window},
    {65, 65, "TKordaplan", A::Window},
    {66, 66, "TDruckjob", A::Window},
    {67, 67, "TKordaPlan1", A::Window},
    {68, 68, "TSchichtbericht", A::Window},
    {70, 70, "TProdProgramm", A::Window},
    {72, 72, "TLagerInventur", A::Window},
    {73, 73, "TVZ_Kalkulation", A::Window},
    {74, 74, "TVZ_Katalog", A::Window},
    {75, 75, "TPPlanung", A::Window},
    {78, 78, "TLDSAmt", A::Window},
    {79, 79, "TLS_Offene", A::Window},
    {83, 83, "TFA_Admin", A::Window},
    {84, 84, "TFibuFreigabe", A::Window},
    {85, 85, "TFATakt", A::Window},
    {110, 110, "TKordaAdmin", A::Window},
    {251, 251, "TZE_PersonalStamm", A::Window},
    {252, 252, "TZE_Dialog", A::Window},
    {253, 253, "TZE_Kiosk", A::Window},
    {254, 254, "TZE_BDE", A::Window},
    {605, 605, "TEDI_Eingang", A::Window},
    {606, 606, "TOT_Eingang", A::Window},
    {607, 607, "TEDI_Dispo", A::Window},
    {608, 608, "TEGP_Monitoring", A::Window},
    {609, 609, "TLMBU", A::Window},
    {610, 610, "TLMKTO", A::Window},
    {611, 611, "TLMBULS", A::Window},
    {700, 700, "TMailing", A::Window},
    {800, 990, "TStammdaten", A::Window},
    {3000, 3000, "TKordaReport", A::Window},
    {4000, 4000, "TKordaNews", A::Window},
    {4001, 4001, "TKordaNewsWizard", A::NewsWizard},
    {5000, 5000, "TKordaWiki", A::Window},
    {5010, 5010, "", A::PriceUpdate},
    {9000, 9000, "TWidgetGallery", A::Window}, // the developers' sample window (granted by no right)
};

// A function-local static is built on first use, so registrations made during start-up of other
// translation units never meet an unconstructed map.
QHash<QString, ModuleFactory>& factories() {
    static QHash<QString, ModuleFactory> map;
    return map;
}

} // namespace

// Hands out the whole table and writes its line count to *count, which must not be null; the
// pointer stays valid for the program's life because the table is static.
const ModuleLine* ModuleLines(int* count) {
    *count = int(std::size(kLines));
    return kLines;
}

// Linear scan in table order with inclusive bounds. For example, 850 falls in 800..990 and yields
// the TStammdaten line, while 991 matches no line and yields nullptr.
const ModuleLine* ModuleLineOf(int number) {
    for (const ModuleLine& l : kLines)
        if (number >= l.from && number <= l.to)
            return &l;
    return nullptr;
}

// Inserting under a name that is already present replaces the earlier factory. ModuleFactoryOf
// returns an empty std::function for an unknown name, so callers must test it before calling.
void RegisterModuleFactory(const QString& className, ModuleFactory factory) { factories().insert(className, std::move(factory)); }
void UnregisterModuleFactory(const QString& className) { factories().remove(className); }
ModuleFactory ModuleFactoryOf(const QString& className) { return factories().value(className); }

} // namespace kv
