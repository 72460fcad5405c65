// The sample delivery note filled from the demo company's database.
#include "ReportTestSupport.h"

#include "platform/firebird/Connection.h"
#include "platform/firebird/Script.h"
#include "platform/firebird/Transaction.h"
#include "platform/report/FbDataSource.h"
#include "platform/report/Render.h"
#include "support/TempDir.h"
#include "support/TestDatabase.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace {

// Reads the header of one delivery note, chosen by its number through the single parameter. The
// customer table is an inner join, so a note whose customer is missing yields no row. The order is
// left-joined, so a note without an order still yields a row whose order fields are null. gewicht
// is a subquery summing netto + tara over the note's positions. The aliases become the field names
// the data source exposes.
const char* kHeadSql =
    "select l.nr, l.lieferscheinnr, l.lieferschein_datum as datum, l.kdnr, k.name as name1, k.name2, k.strasse, "
    "k.plz, k.ort, a.pus_nr as bestellnr, a.auftragsdatum as bestelldatum, l.auftrags_klar_nr as auftragsnr, "
    "l.ladenr, a.versandart_text as spedition, a.v_name as lief_name, a.v_name2 as lief_zusatz, "
    "a.v_strasse as lief_strasse, a.v_plz_ort as lief_ort, k.lieferantennr, "
    "(select sum(p.netto + p.tara) from t_liefer_pos p where p.liefernr = l.nr) as gewicht "
    "from t_lieferschein l join t_kunden k on k.nr = l.kdnr left join t_auftrag a on a.nr = l.auftragsnr "
    "where l.lieferscheinnr = ?";

// Reads the positions of one note by its internal nr, ordered by posnr. bezeichnung prefers the
// customer-specific article name and falls back to the article's own name when that is null.
// einheit is the constant 'Stk' for every row.
const char* kPositionSql =
    "select p.posnr, s.artikelnr_extern as artikelnr, s.bestellnr_extern as kundenartikel, "
    "coalesce(s.artikelname_extern, ar.name) as bezeichnung, p.liefermenge as menge, 'Stk' as einheit, "
    "p.packmittel, p.packmittel_anzahl as packstuecke "
    "from t_liefer_pos p left join t_sonderpreise s on s.nr = p.sonpr_nr left join t_artikel ar on ar.nr = p.artikelnr "
    "where p.liefernr = ? order by p.posnr";

} // namespace

TEST(DemoDatabase, DeliveryNoteRendersFromTheDemoCompany)
{
    // The test starts from a fresh database and loads the demo schema and data with every script
    // in the folder. If a script fails, its message is printed with the assertion.
    auto conn = kvtest::TestDatabase::connect(kvtest::TestDatabase::fresh());
    kv::fb::ScriptFailure failure;
    ASSERT_TRUE(kv::fb::runScriptFolder(*conn, QStringLiteral(KV_SOURCE_DIR "/schema/demo"), &failure))
        << failure.message.toStdString();

    // Both cursors read in one read-only transaction, so header and positions see the same
    // snapshot.
    kv::fb::TransactionOptions ro;
    ro.readOnly = true;
    kv::fb::Transaction tr(*conn, ro);
    // The header cursor is bound to delivery note number 2600101 for its whole life.
    kv::report::FbCursorDataSource head(tr, QString::fromLatin1(kHeadSql), {2600101});
    kv::report::FbCursorDataSource positions(tr, QString::fromLatin1(kPositionSql));
    // The provider lambda reads head's current nr when the positions cursor asks for its
    // parameter. This makes the positions a detail of whichever header row is current. head is
    // captured by reference, so it must outlive positions' use.
    positions.setParamProvider([&head] { return QVariantList{head.value(QStringLiteral("nr"))}; });

    // Unlike addDataSource in other tests, setDataSource receives plain pointers here. head and
    // positions stay owned by this function and must live until prepare has finished.
    kv::report::Report report(kv::report::ReportDefinition::fromFile(QStringLiteral(KV_SOURCE_DIR "/resources/reports/lieferschein.xml")));
    report.setDataSource(QStringLiteral("ls"), &head);
    report.setDataSource(QStringLiteral("pos"), &positions);

    kvtest::TempDir tmp;
    const QString pdf = tmp.file(QStringLiteral("lieferschein.pdf"));
    kv::report::ExportPdf(report.prepare(), pdf, {QString(), QStringLiteral("Kordavent Demo")});
    // The PDF text is extracted after export, and the checks below look for substrings anywhere in
    // it, so line breaks or layout order do not matter.
    const QString text = reporttest::pdfText(pdf);
    // On failure the whole extracted text is printed, to show what was rendered instead.
    EXPECT_TRUE(text.contains(QStringLiteral("Lieferschein 2600101"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Autoteile Süd GmbH")));
    EXPECT_TRUE(text.contains(QStringLiteral("Zwischenlage 1200x800")));     // position 1 from the customer article
    EXPECT_TRUE(text.contains(QStringLiteral("Kantenschutz 50/50 L=1000")));  // position 2
    EXPECT_TRUE(text.contains(QStringLiteral("85098 Großmehring")));         // ship-to of the order
    // Nothing was written; the commit only ends the read-only transaction.
    tr.commit();

    // Keeps the picture in docs/ current when asked to.
    const QString docs = qEnvironmentVariable("KV_UPDATE_DOCS");
    // Runs only when KV_UPDATE_DOCS names a folder. pdftoppm with -singlefile writes the first
    // page as one PNG at 80 dpi under the name lieferschein-demo. The exit code of
    // QProcess::execute is ignored, so a missing tool does not fail the test.
    if (!docs.isEmpty())
        QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("80"),
                                                       QStringLiteral("-singlefile"), pdf, docs + QStringLiteral("/lieferschein-demo")});
}
