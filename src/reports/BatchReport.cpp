/*
 * Runs a stored report for the batch command "bericht". Options are split into repeatable --param
 * NAME=WERT pairs and single options, and the report is loaded through TKordaReportData with the
 * SYSDBA login. Parameter controls are then set, the run is checked and executed, and the prepared
 * pages are exported as PDF, CSV or XLSX by the suffix of --out. Messages that would otherwise
 * open dialogs are caught through onMessage and end up as BadInput or on the error stream.
 */
#include "reports/BatchReport.h"

#include "platform/report/DataExport.h"
#include "platform/report/Render.h"
#include "reports/KordaReportData.h"

#include <QFileInfo>
#include <QTextStream>

namespace kv::reports {

namespace {

int RunBericht(batch::Context& ctx)
{
    // --param may come several times; everything else once.
    QStringList params;
    QStringList rest;
    // --param consumes the next option as its value, so "--param A=1 --nr 5" gives params [A=1]
    // and rest [--nr, 5]; a missing value or one without '=' is refused.
    for (int i = 0; i < ctx.options.size(); ++i) {
        if (ctx.options[i] == QLatin1String("--param")) {
            if (i + 1 >= ctx.options.size() || !ctx.options[i + 1].contains(u'='))
                throw batch::BadInput(QStringLiteral("--param erwartet NAME=WERT."));
            params << ctx.options[++i];
        } else {
            rest << ctx.options[i];
        }
    }
    batch::RefuseUnknownOptions(rest, {QStringLiteral("--nr"), QStringLiteral("--out")});
    const int nr = batch::IntOption(rest, QStringLiteral("--nr"));
    const QString out = batch::RequiredOption(rest, QStringLiteral("--out"));
    const QString ext = QFileInfo(out).suffix().toLower();
    if (ext != QLatin1String("pdf") && ext != QLatin1String("csv") && ext != QLatin1String("xlsx"))
        throw batch::BadInput(QStringLiteral("Dieser Dateityp wird nicht unterstützt.\n\nDie Datei wird nicht gespeichert!"));

    TKordaReportData data(ctx.db);
    QStringList notices;
    QString failure;
    // Only the last error is kept, while notices pile up in order.
    data.onMessage = [&](const QString& text, bool error) {
        if (error)
            failure = text;
        else
            notices << text;
    };
    // The server job sees every report, as the database owner does.
    data.SetLogin({QStringLiteral("SYSDBA"), 0, {}, 0});
    // GotoReport succeeds even when the stored window fails to parse; that error arrives through
    // onMessage, hence the failure check right after it.
    if (!data.GotoReport(nr))
        throw batch::BadInput(QStringLiteral("Report Nr. %1 nicht gefunden.").arg(nr));
    if (!failure.isEmpty())
        throw batch::BadInput(failure);
    if (!data.CanRun())
        throw batch::BadInput(QStringLiteral("Report Nr. %1 enthält keine Berichtsdefinition.").arg(nr));
    // The name ends at the first '=', so "A=b=c" sets A to "b=c".
    for (const QString& p : params) {
        const int eq = int(p.indexOf(u'='));
        if (!data.SetControlValue(p.left(eq), p.mid(eq + 1)))
            throw batch::BadInput(QStringLiteral("Der Bericht hat kein Eingabefeld \"%1\".").arg(p.left(eq)));
    }

    if (!data.CheckRun()) {
        // CheckRun reports its reason as a notice, so the latest notice names it.
        throw batch::BadInput(notices.isEmpty() ? failure : notices.last());
    }
    // Only notices raised by the run itself are printed.
    notices.clear();
    const std::optional<report::PreparedReport> prepared = data.RunReport();
    for (const QString& n : std::as_const(notices))
        ctx.err << n << Qt::endl;
    if (!prepared) {
        ctx.err << failure << Qt::endl;
        return batch::kFailed;
    }
    if (ext == QLatin1String("pdf")) {
        report::PdfOptions pdf;
        pdf.title = prepared->title;
        pdf.author = QStringLiteral("Kordavent");
        report::ExportPdf(*prepared, out, pdf);
    } else if (ext == QLatin1String("csv")) {
        report::ExportPagesCsv(*prepared, out);
    } else {
        report::ExportPagesXlsx(*prepared, out);
    }
    ctx.out << QStringLiteral("Bericht %1 \"%2\" mit %3 Seite(n) nach %4 geschrieben.")
                   .arg(nr)
                   .arg(prepared->title)
                   .arg(prepared->pageCount())
                   .arg(out)
            << Qt::endl;
    return batch::kDone;
}

} // namespace

batch::Command BerichtCommand()
{
    return {QStringLiteral("bericht"), QStringLiteral("--nr N [--param NAME=WERT …] --out DATEI.pdf|.csv|.xlsx"),
            QStringLiteral("erstellt einen gespeicherten Bericht der Berichtszentrale als PDF-, CSV- oder XLSX-Datei"),
            &RunBericht};
}

} // namespace kv::reports
