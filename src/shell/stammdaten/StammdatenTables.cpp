#include "shell/stammdaten/StammdatenTables.h"

#include <iterator>

namespace kv {

namespace {
const StammdatenTable kTables[] = {
    {801, "t_msg_rubric", "nr"},
    {803, "t_notiz_set", "nr"},
    {813, "t_konzern", "nr"},
    {815, "t_versandart", "nr"},
    {816, "t_packmittel", "nr"},
    {817, "t_lademittel", "nr"},
    {818, "t_spedition", "nr"},
    {820, "t_kostenstellen", "nr"},
    {821, "t_konditionen", "nr"},
    {822, "t_vertreter", "nr"},
    {823, "t_steuer", "nr"},
    {824, "t_lager", "nr"},
    {825, "t_branche", "nr"},
    {826, "t_laendercode", "nr"},
    {827, "t_auftragsart", "nr"},
    {829, "t_grammgruppe", "nr"},
    {831, "t_warennummer", "nr"},
    {833, "t_lademittel_klt", "nr"},
    {842, "t_pausenzeit", "nr"},
    {843, "t_sprache", "nr"},
    {844, "t_sprachid", "nr"},
    {845, "t_sprachtext", "nr"},
    {846, "t_sprachzuordnung", "nr"},
    {851, "t_ladeliste", "nr desc"},
    {860, "t_edi_account", "nr"},
    {861, "t_edi_disponent", "nr"},
    {862, "t_edi_spedition", "nr"},
    {863, "t_edi_datei", "nr"},
    {864, "t_edi_werk", "nr"},
    {865, "t_ot_account", "nr"},
    {885, "t_sped_tarife", "nr"},
    {910, "t_ze_kalendarium", "datum, werk"},
    {911, "t_ze_kommengehen", "nr"},
    {912, "t_ze_pausenregel", "nr"},
    {913, "t_ze_rechenregel", "nr"},
    {914, "t_ze_anw_art", "nr"},
    {915, "t_ze_tagesplan", "nr"},
    {916, "t_ze_schichtplan", "nr"},
    {917, "t_ze_wochenplan", "nr"},
    {918, "t_ze_lohnart", "nr"},
    {919, "t_ze_praemienregel", "nr"},
    {920, "t_ze_praemienart", "nr"},
    {921, "t_ze_la_regel", "nr"},
    {922, "t_ze_magruppe", "nr"},
    {923, "t_ze_sachbearbeiter", "nr"},
    {930, "t_rev_set", "nr"},
    {931, "t_rev_zu", "nr"},
};
} // namespace

const StammdatenTable* StammdatenTables(int* count) {
    *count = int(std::size(kTables));
    return kTables;
}

const StammdatenTable* StammdatenTableOf(int module) {
    for (const auto& t : kTables)
        if (t.module == module)
            return &t;
    return nullptr;
}

} // namespace kv
