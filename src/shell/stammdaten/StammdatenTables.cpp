/*
 * Maps each master-data module number to the table it edits, its order clause and, optionally, a
 * column list, with one constant line per module. StammdatenTableOf looks a module up by exact
 * number. TStammdatenData builds its select from these three strings, so the text here becomes SQL
 * directly and must stay valid table, column and order syntax.
 */
#include "shell/stammdaten/StammdatenTables.h"

#include <iterator>

namespace kv {

namespace {
// Numbers inside 800..990 without a line here open no window: the TStammdaten factory refuses them
// with the not-available message. Lines without a fourth value select every column through the
// default "*". An order clause may hold several columns or a direction, as 910 and 851 do.
const StammdatenTable kTables[] = {
    {801, "t_msg_rubric", "nr"},
    {802, "t_kampagne", "nr"},
    {803, "t_notiz_set", "nr"},
    {810, "t_artikel", "nr"},
    {811, "t_stichwort", "nr"},
    // Sales clerks are the employees with a sales number (t_auftrag.verkauf = verkaufsnr); the
    // window shows their contact columns only, not badge, PIN or payroll data.
    {812, "t_personal", "nr", "nr, name, vorname, verkaufsnr, login_name, telefon, email, werk"},
    {813, "t_konzern", "nr"},
    {815, "t_versandart", "nr"},
    {816, "t_packmittel", "nr"},
    {817, "t_lademittel", "nr"},
    {818, "t_spedition", "nr"},
    {819, "t_wa_zuordnung", "nr"},
    {820, "t_kostenstellen", "nr"},
    {821, "t_konditionen", "nr"},
    {822, "t_vertreter", "nr"},
    {823, "t_steuer", "nr"},
    {824, "t_lager", "nr"},
    {825, "t_branche", "nr"},
    {826, "t_laendercode", "nr"},
    {827, "t_auftragsart", "nr"},
    {828, "t_provision", "nr"},
    {829, "t_grammgruppe", "nr"},
    {830, "t_warengruppe", "nr"},
    {831, "t_warennummer", "nr"},
    {832, "t_inventur", "nr"},
    {833, "t_lademittel_klt", "nr"},
    {834, "t_lieferstop", "nr"},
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
    {866, "t_ml_account", "nr"},
    {870, "t_fibu_summen", "nr"},
    {880, "t_lagerart", "nr"},
    {881, "t_lagerartmerkmal", "nr"},
    {882, "t_lagerart_zuordnung", "nr"},
    {883, "t_lagername", "nr"},
    {884, "t_lagerreihe", "nr"},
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
    {924, "t_ze_la_gruppe", "nr"},
    {925, "t_ze_la_variante", "nr"},
    {926, "t_ze_gzart", "nr"},
    {930, "t_rev_set", "nr"},
    {931, "t_rev_zu", "nr"},
    {951, "t_dokgruppe", "nr"},
    {952, "t_doktyp", "nr"},
    {953, "t_dokus", "nr"},
    {954, "t_dokzuordnung", "nr"},
};
} // namespace

// Exposes the whole map together with its length in *count, which must not be null.
const StammdatenTable* StammdatenTables(int* count) {
    *count = int(std::size(kTables));
    return kTables;
}

// Only exact matches count, unlike ModuleLineOf's ranges. For example, 850 lies in the module
// range but has no line here and returns nullptr. The first matching line wins.
const StammdatenTable* StammdatenTableOf(int module) {
    for (const auto& t : kTables)
        if (t.module == module)
            return &t;
    return nullptr;
}

} // namespace kv
