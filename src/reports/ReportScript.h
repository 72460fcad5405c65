#pragma once
// The report script: two-letter commands that carry the parameter window's values into the
// queries and the report definition before a run. Lines come from RO's ReportScript, then
// from t_lms_report.script. Layout of a line: command in characters 1-2, name from
// character 5 up to ":=", value after ":= ". Works on the window's description (its
// controls hold the values the user entered), never on widgets.
#include "platform/report/ReportForm.h"

#include <QImage>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

namespace kv::reports {

// Script positions are in the old engine's units: 3.6 per mm (tenths of a mm × 18 / 50).
constexpr double kScriptUnitsPerMm = 3.6;

struct ScriptRun {
    ScriptRun(report::ReportForm& f, report::ReportDefinition& d, QString file = {})
        : form(f), definition(d), fileName(std::move(file))
    {
    }
    report::ReportForm& form;             // controls (values), queries (parameters, ordering)
    report::ReportDefinition& definition; // memos, objects, page
    QString fileName;                     // DATEINAME: "D7" marks the later design generation
    QMap<QString, QVariant> variables;    // RV / VL, set on the report before it runs
    // Parameters by query name and parameter name (both upper case).
    QMap<QString, QMap<QString, QVariant>> params;
    // The main data source's search criteria as text; asked once per run (SC).
    std::function<QString()> searchCriteria;
    bool criteriaDone = false;
    QString criteria;
};

// The value of a control as the script hands it on; null when the class gives no value
// (panels, labels, anything else).
QString ControlScriptValue(const report::FormControl& control);
// Parameter names of a query: the declared ones and ":NAME" in its SQL, upper case.
QStringList QueryParamNames(const report::FormQuery& query);

void RunScript(const QStringList& lines, ScriptRun& run);

// Right edge of the logo in script units: page width (tenths of a mm) × 18 / 50, truncated,
// minus the right margin, minus a further 10 when the margin is 0.
int LogoRightEdge(int pageWidthTenths, int rightMargin);
// Custom paper of "CP" in tenths of a mm: "S" 1520 × value+2032, "T" 1520 × value+1062;
// an invalid size for any other name.
QSize CustomPaper(const QString& name, int value);
// Our logo, the bitmap "SL" places.
QImage KordaLogo();

} // namespace kv::reports
