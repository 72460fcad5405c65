/*
 * Answers column settings from fixed lists that are built once, on first use, and shared by every
 * lookup. build fills hash maps and sets keyed by upper-case "TABLE.COLUMN" or "COLUMN" names, and
 * lookup asks each of them with the qualified name, then the plain column, then the domain. The
 * only mutable state is the main plant on the single ColumnDictionary instance, which changes the
 * label of every later WERK lookup.
 */
#include "data/ColumnDictionary.h"

#include <QHash>
#include <QSet>

namespace kv {

namespace {

// Key "table.column" or "column", upper case.
QString key(const char* name) { return QString::fromLatin1(name).toUpper(); }

struct Lists {
    QHash<QString, QString> labels;
    QHash<QString, QString> formats;
    QHash<QString, QString> shadows;
    QHash<QString, QVariant> defaults;
    QHash<QString, int> widths;
    QHash<QString, std::pair<int, int>> checkBoxes;  // checked, unchecked
    QSet<QString> requiredCheckBoxes, leftAligned, hidden, readOnly, upperCase;
};

Lists build()
{
    Lists l;
    // These columns show as a check box that stores 1 when checked and 0 when not; they are not
    // required, so they may take a third state.
    for (const char* c : {"abschluss_fertig", "ACC_ACTIVE", "ACC_TYP", "aktiv", "angestellter", "anzeige", "Archiv", "ASPEKT",
                          "AUFKLEBER", "AUFTRAGSBEST", "ausland", "d_Boolean", "EDI_ACTIVE", "EDI", "EU", "fibu",
                          "ges_gewicht_man", "kein_Rabatt", "KREDITAUSKUNFT_AA", "KREDITVERSICHERUNG_AA", "Kurzarbeit",
                          "kz_color", "Lagerauftrag", "lieferstop", "Lieferung", "ls_faktura", "ls_gedruckt", "material_aus",
                          "netto_fuer_brutto", "PRODAUFTRAG", "refakz", "REGUTSCHRIFT", "SET_EXTERN", "SF", "Standard",
                          "steuer_eu", "steuer_nicht_eu", "STEUER", "t_sonderpreise.Lohnschein", "unix", "WURDE_MODIFIZIERT"})
        l.checkBoxes.insert(key(c), {1, 0});
    for (const char* c : {"abschluss", "lager", "Pauschal"}) {
        l.checkBoxes.insert(key(c), {1, 0});
        l.requiredCheckBoxes.insert(key(c));
    }
    // These store 2, not 0, when unchecked, and like the previous group allow no third state.
    for (const char* c : {"ist_grosshdlrnr", "werk"}) {
        l.checkBoxes.insert(key(c), {1, 2});
        l.requiredCheckBoxes.insert(key(c));
    }

    // Only these tables keep an upper-case copy of the name; searching another table's
    // NAME through it would name a column that does not exist.
    for (const char* t : {"t_kunden.name", "t_artikel.name", "t_versandadressen.name"})
        l.shadows.insert(key(t), QStringLiteral("NAME_GROSS"));
    l.shadows.insert(key("t_kunden.ort"), QStringLiteral("ORT_GROSS"));
    // For T_WARENNUMMER the name column itself is searched; the key is qualified, so NAME in other
    // tables is untouched.
    l.shadows.insert(key("T_Warennummer.Name"), QStringLiteral("NAME"));

    l.defaults.insert(key("EDI_EIGENTUMSKENNG"), QStringLiteral("K"));
    l.defaults.insert(key("EDI_LABELKENNG"), QStringLiteral("S"));
    l.defaults.insert(key("EDI_STAPELFAKTOR"), 1);
    l.defaults.insert(key("wrg"), QStringLiteral("EUR"));
    // WURDE_MODIFIZIERT is also a check box and hidden, so new records start with it set and it is
    // never shown.
    l.defaults.insert(key("WURDE_MODIFIZIERT"), 1);

    for (const char* c : {"lademittel", "packmittel"})
        l.upperCase.insert(key(c));
    l.readOnly.insert(key("unix"));

    for (const char* c : {"db_key", "filler", "FRACHT1", "FRACHT2", "id", "LETZTE_AENDERUNG_AM", "LETZTE_AENDERUNG_VOM",
                          "material_gross", "name_gross", "ort_gross", "RABATT2", "replication", "T_Sonder_Preise.nr",
                          "WURDE_MODIFIZIERT", "t_kunden.entfernung1", "t_kunden.entfernung2"})
        l.hidden.insert(key(c));

    for (const char* c : {"artikelnr", "AUFTRAGSART", "auftragsnr", "belegart", "belegnr", "bestellnr", "branche", "breite",
                          "entfernung", "fertigwoche", "fracht1", "fracht2", "ges_gewicht", "Gesamt_Gewicht", "gewicht_qm",
                          "grosshdlrnr", "hoehe", "kdnr", "kondition", "konzern", "kunden_Rabatt", "lademittel_anzahl",
                          "Ladenr", "laenge", "lagen", "lager", "lieferantennr", "Lieferscheinnr", "MASSEINHEIT1",
                          "MASSEINHEIT2", "menge", "mwst_nr", "nr", "packmittel_anzahl", "posnr", "pr_einh", "prov_satz1",
                          "prov_satz2", "rechnungsnr", "rolle_qm", "spedition", "steuerkz", "T_Artikel.VK_Preis",
                          "T_Konditionen.Kondition1", "T_Konditionen.Kondition2", "T_Konditionen.NettoTage",
                          "T_Konditionen.Tage1", "T_Konditionen.Tage2", "T_Rezepte_pos.Art", "T_Rezepte_pos.Dimension",
                          "T_Rezepte_pos.Kostenstelle", "T_Rezepte_pos.Menge", "umr_faktor_cbm_qm", "v_nr", "variante",
                          "verkauf", "verlader", "verp_einh", "versandart", "vertreter1", "vertreter2", "WARENGRUPPE",
                          "warennr", "werk", "zusatz_gewicht", "zusatz_lagen", "t_kunden.entfernung1",
                          "t_kunden.entfernung2"})
        l.leftAligned.insert(key(c));

    // A width of 100 replaces the dataset's own width, which 0 would keep.
    for (const char* c : {"KDNR", "NR", "T_KUNDEN.GROSSHDLRNR", "T_KUNDEN.RABATT1", "T_Rezepte_pos.Mengeneinheit",
                          "T_Sonder_Preise.Menge", "T_Sonder_Preise.Preis"})
        l.widths.insert(key(c), 100);

    struct FormatList { const char* format; std::initializer_list<const char*> columns; };
    const FormatList formats[] = {
        {"#,##0.00", {"auftragswert_dem", "auftragswert_eur", "AUFTRAGSWERT", "bonus", "brutto", "freihauspreis",
                      "gesamt_preis", "gesamtpreis", "lieferpreis", "MWST_SUMME", "netto", "preis", "RECHNUNGSBRUTTO",
                      "RECHNUNGSSUMME", "rechnungswert_dem", "rechnungswert_eur", "tara", "Umsatz_bis", "Umsatz_von",
                      "Umsatz"}},
        {"#,##0.00#", {"bestellmenge", "liefermenge", "LIEFERUNGENMENGE", "menge", "SUMBRUTTO", "SUMNETTO", "SUMTARA",
                       "SUMVOLUMEN", "volumen"}},
        {"##,##0.0#", {"breite", "hoehe", "laenge"}},
        {"#,##0.0#", {"gewicht"}},
        {"#,##0.##", {"lademittel_anzahl", "packmittel_anzahl"}},
        {"#,##0.0", {"zusatz_breite"}},
        {"#0.0#", {"differenz"}},
        {"0.0#", {"Notenschnitt"}},
        {"##0.00", {"wert"}},
        {"0", {"lagen"}},
        {"dd.mm.yyyy", {"d_date", "versanddatum"}},
        {"dd mm yyyy", {"auftragsdatum", "termin"}},
    };
    // QHash::insert replaces, so a column named in two lists would keep the later format.
    for (const FormatList& f : formats)
        for (const char* c : f.columns)
            l.formats.insert(key(c), QString::fromLatin1(f.format));

    // Labels come from the shared table; for a repeated column the last entry wins.
    for (const columns::LabelEntry& e : columns::Labels())
        l.labels.insert(key(e.column), e.label);
    return l;
}

const Lists& lists()
{
    // A function-local static is built once, thread-safely, on the first lookup.
    static const Lists l = build();
    return l;
}

// The entry for "table.column" wins over the plain column; a domain entry comes last.
template <typename Container>
auto find(const Container& c, const QString& qualified, const QString& column, const QString& domain)
{
    // Example: with table "t_kunden" and column "Name" the keys tried are "T_KUNDEN.NAME", then
    // "NAME", then the domain if one was given.
    auto it = c.constFind(qualified);
    if (it == c.constEnd())
        it = c.constFind(column);
    if (it == c.constEnd() && !domain.isEmpty())
        it = c.constFind(domain);
    return it;
}

bool has(const QSet<QString>& s, const QString& qualified, const QString& column, const QString& domain)
{
    // Unlike find, any level that matches sets the flag, so a qualified entry cannot clear what
    // the plain column sets.
    return s.contains(qualified) || s.contains(column) || (!domain.isEmpty() && s.contains(domain));
}

} // namespace

// A single instance, so a main plant set once applies to every later lookup.
ColumnDictionary& ColumnDictionary::instance()
{
    static ColumnDictionary d;
    return d;
}

ColumnSettings ColumnDictionary::lookup(const QString& table, const QString& column, const QString& domain) const
{
    const Lists& l = lists();
    const QString col = column.toUpper();
    const QString qualified = table.isEmpty() ? QString() : table.toUpper() + u'.' + col;
    const QString dom = domain.toUpper();
    ColumnSettings s;

    if (auto it = find(l.labels, qualified, col, dom); it != l.labels.constEnd())
        s.label = it.value();
    // The main plant overrides any listed label for WERK in every table: "Hamburg" gives "Werk
    // Hamburg".
    if (col == QLatin1String("WERK") && !m_mainPlant.isEmpty())
        s.label = QStringLiteral("Werk ") + m_mainPlant;
    if (auto it = find(l.formats, qualified, col, dom); it != l.formats.constEnd())
        s.displayFormat = it.value();
    if (auto it = find(l.widths, qualified, col, dom); it != l.widths.constEnd())
        s.displayWidth = it.value();
    // required is worked out only for check boxes; other columns keep false.
    if (auto it = find(l.checkBoxes, qualified, col, dom); it != l.checkBoxes.constEnd()) {
        s.checkBox = true;
        s.checkedValue = it.value().first;
        s.uncheckedValue = it.value().second;
        s.required = has(l.requiredCheckBoxes, qualified, col, dom);
    }
    // Example: ("t_kunden", "name") gets NAME_GROSS, while ("t_lieferanten", "name") without a
    // domain finds neither "T_LIEFERANTEN.NAME" nor a plain "NAME" key and keeps an empty search
    // column.
    if (auto it = find(l.shadows, qualified, col, dom); it != l.shadows.constEnd())
        s.searchColumn = it.value();
    if (auto it = find(l.defaults, qualified, col, dom); it != l.defaults.constEnd())
        s.defaultValue = it.value();
    s.leftAligned = has(l.leftAligned, qualified, col, dom);
    s.hidden = has(l.hidden, qualified, col, dom);
    s.readOnly = has(l.readOnly, qualified, col, dom);
    s.upperCase = has(l.upperCase, qualified, col, dom);
    // The date and time flags depend on the domain alone; the "d_date" format entry also serves
    // any column of that domain through the domain fallback, giving it dd.mm.yyyy unless the
    // column has its own entry.
    s.dateOnly = dom == QLatin1String("D_DATE");
    s.timeOnly = dom == QLatin1String("D_TIME");
    return s;
}

} // namespace kv
