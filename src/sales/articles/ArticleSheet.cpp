/*
 * Builds the article sheet for the report engine: an XML layout, two SQL statements that feed its
 * "art" and "preise" data sets, and a function that turns them into prepared pages.
 * PrepareArticleSheet first checks that the article exists. It then registers both statements as
 * cursor data sources on the caller's transaction under the names the layout refers to, and
 * prepares the report. Both statements take the article number as their only bound value, so the
 * layout, the source names and the SQL column names must change together.
 */
#include "sales/articles/ArticleSheet.h"

#include "base/Error.h"
#include "platform/firebird/Statement.h"
#include "platform/firebird/Transaction.h"
#include "platform/report/Engine.h"
#include "platform/report/FbDataSource.h"

#include <memory>

namespace kv::sales::articles {

// In the title band, the label column and the value column correspond line by line: a field is
// added by inserting one line into each text at the same position. The "Preise" band repeats once
// per row of "preise" below its column header. The field references use the source name and the
// SQL column alias, as in art."werkname".
QByteArray ArticleSheetDefinition()
{
    return QByteArrayLiteral(R"xml(<?xml version="1.0" encoding="UTF-8"?>
<report format="1" name="Artikelstammblatt" title="Artikelstammblatt" version="1">
  <page size="A4" left="20" top="12" right="15" bottom="12"/>
  <reportTitle name="Kopf" height="112">
    <text name="Titel" x="0" y="0" w="120" h="9" size="16" style="bold">Artikelstammblatt</text>
    <text name="Stand" x="120" y="2" w="55" h="5" size="8" align="right">Stand: [DATE]</text>
    <line name="Kopflinie" x="0" y="10" w="175" h="0" frameWidth="0.5"/>
    <text name="ArtikelLabels" x="0" y="14" w="45" h="60" size="9" wrap="1">Sonderpreis-Nr.:
Kunde:
Artikelgruppe:
Material:
Kunden-Artikelnr.:
Kunden-Artikelname:
Werk:
Abmessungen (B x L x H):
Lagen / Variante:
Verarbeitung:
Stückgewicht (g):
Lademittel:
Packmittel:</text>
    <text name="ArtikelWerte" x="45" y="14" w="130" h="60" size="9" wrap="1">[art."nr"]
[art."kdnr"] [art."kundenname"]
[art."artikelnr"] [art."artikelname"]
[art."material"]
[art."artikelnr_extern"]
[art."artikelname_extern"]
[art."werk"] [art."werkname"]
[FormatFloat('#,##0.0', art."breite")] x [FormatFloat('#,##0.0', art."laenge")] x [FormatFloat('#,##0.0', art."hoehe")] cm
[art."lagen"] / [art."variante"]
[art."masse_verarbeitung"]
[FormatFloat('#,##0.0', art."ges_gewicht")]
[art."lademittel"] ([art."lademittel_anzahl"] Stück)
[art."packmittel"] ([art."packmittel_anzahl"] Stück)</text>
    <text name="VermerkTitel" x="0" y="76" w="60" h="5" size="9" style="bold">Vermerk extern</text>
    <text name="Vermerk" x="0" y="81" w="175" h="12" size="8.5" wrap="1">[art."vermerk_extern_lang"]</text>
    <text name="PreiseTitel" x="0" y="96" w="60" h="6" size="11" style="bold">Staffelpreise</text>
  </reportTitle>
  <data name="Preise" dataset="preise" height="6">
    <dataHeader name="Spaltenkopf" height="7">
      <text name="KopfMenge" x="0" y="1" w="25" h="5" size="8" style="bold" align="right">Menge</text>
      <text name="KopfPreis" x="28" y="1" w="28" h="5" size="8" style="bold" align="right">Preis(AW) / PME</text>
      <text name="KopfFreihaus" x="59" y="1" w="28" h="5" size="8" style="bold" align="right">Preis(FH) / PME</text>
      <text name="KopfRabatt" x="90" y="1" w="15" h="5" size="8" style="bold" align="right">Rabatt</text>
      <text name="KopfWrg" x="108" y="1" w="12" h="5" size="8" style="bold">Wrg.</text>
      <text name="KopfGueltig" x="122" y="1" w="53" h="5" size="8" style="bold">gültig von - bis</text>
      <line name="KopfLinie" x="0" y="6.5" w="175" h="0" frameWidth="0.3"/>
    </dataHeader>
    <text name="Menge" x="0" y="1" w="25" h="4" size="8" align="right">[FormatFloat('#,##0', preise."menge")]</text>
    <text name="Preis" x="28" y="1" w="28" h="4" size="8" align="right">[FormatFloat('#,##0.00', preise."preis")]</text>
    <text name="Freihaus" x="59" y="1" w="28" h="4" size="8" align="right">[FormatFloat('#,##0.00', preise."freihauspreis")]</text>
    <text name="Rabatt" x="90" y="1" w="15" h="4" size="8" align="right">[FormatFloat('#,##0.0', preise."rabatt")]</text>
    <text name="Wrg" x="108" y="1" w="12" h="4" size="8">[preise."wrg"]</text>
    <text name="Gueltig" x="122" y="1" w="53" h="4" size="8">[FormatDateTime('dd.mm.yyyy', preise."gueltig_von")] - [FormatDateTime('dd.mm.yyyy', preise."gueltig_bis")]</text>
  </data>
</report>
)xml");
}

QString ArticleSheetArticleSql()
{
    // Dimensions and weight are coalesced to 0 so that FormatFloat in the layout always gets a
    // number. The plant name comes from a subquery limited to its first match, so duplicate
    // entries in t_auswahl cannot multiply the row. The left joins keep the article even when its
    // customer or article group row is missing.
    return QStringLiteral(
        "select s.nr, s.kdnr, k.name as kundenname, s.artikelnr, a.name as artikelname, a.material,"
        " s.artikelnr_extern, s.artikelname_extern, s.werk,"
        " (select first 1 w.name from t_auswahl w where w.id=3 and w.wert=s.werk) as werkname,"
        " coalesce(s.breite, 0) as breite, coalesce(s.laenge, 0) as laenge, coalesce(s.hoehe, 0) as hoehe,"
        " s.lagen, s.variante, s.masse_verarbeitung, coalesce(s.ges_gewicht, 0) as ges_gewicht,"
        " s.lademittel, s.lademittel_anzahl, s.packmittel, s.packmittel_anzahl, s.vermerk_extern_lang"
        " from t_sonderpreise s"
        " left join t_kunden k on k.nr=s.kdnr"
        " left join t_artikel a on a.nr=s.artikelnr"
        " where s.nr=?");
}

QString ArticleSheetPricesSql()
{
    // The bound value is compared with sp.id, which holds the article number. Scales are ordered
    // by quantity and then by start date, so they print as rising steps. Amounts are coalesced to
    // 0, while currency and dates can stay null.
    return QStringLiteral("select coalesce(sp.menge, 0) as menge, coalesce(sp.preis, 0) as preis,"
                          " coalesce(sp.freihauspreis, 0) as freihauspreis, coalesce(sp.rabatt, 0) as rabatt,"
                          " sp.wrg, sp.gueltig_von, sp.gueltig_bis"
                          " from t_sonder_preise sp where sp.id=? order by sp.menge, sp.gueltig_von");
}

kv::report::PreparedReport PrepareArticleSheet(kv::fb::Transaction& tx, int nr)
{
    {
        // The check runs in its own block so the statement is destroyed before the report's
        // cursors are set up on the same transaction. A missing number then raises kv::Error
        // before any report is built.
        kv::fb::Statement exists(tx, QStringLiteral("select nr from t_sonderpreise where nr=?"));
        exists.setParam(0, nr);
        exists.execute();
        if (!exists.hasRow())
            throw kv::Error(QStringLiteral("Artikel %1 nicht vorhanden.").arg(nr));
    }
    kv::report::Report report(kv::report::ReportDefinition::fromXml(ArticleSheetDefinition()));
    // Both sources use the same transaction and number. The names "art" and "preise" must match
    // the prefixes used in the layout's field references.
    report.addDataSource(QStringLiteral("art"),
                         std::make_unique<kv::report::FbCursorDataSource>(tx, ArticleSheetArticleSql(), QVariantList{nr}));
    report.addDataSource(QStringLiteral("preise"), std::make_unique<kv::report::FbCursorDataSource>(
                                                       tx, ArticleSheetPricesSql(), QVariantList{nr}));
    // prepare() runs both cursors and lays out the pages. The data sources are handed over through
    // unique_ptr and end with the local report.
    return report.prepare();
}

} // namespace kv::sales::articles
