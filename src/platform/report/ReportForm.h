#pragma once
// The parameter window of a report-centre report as stored in t_lms_report.dfm: our own
// readable, versioned XML (<reportChild format="1">) that lists the controls, queries and
// components of a TReportChild by name and wraps the engine's <report> definition. A bare
// <report> is accepted too and gives a report without parameter window. No widgets here:
// the report centre builds them from this description.
#include "platform/report/Definition.h"

#include <QDate>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

#include <optional>

namespace kv::report {

constexpr int kReportFormFormat = 1;

// The control classes a parameter window may hold, by their class names in the file.
enum class ControlKind {
    Edit,          // "TEdit"
    CurrencyEdit,  // "TCurrencyEdit"
    DatePicker,    // "TDateTimePicker"
    DbEdit,        // "TOBK_DBEdit": data-bound edit
    LookupEdit,    // "TOBK_LookupEdit"
    ComboBox,      // "TOBK_ComboBox": the required selection with Tag and "return text"
    PlainCombo,    // "TComboBox"
    CheckBox,      // "TCheckBox"
    Label,         // "TLabel"
    Panel,         // "TPanel", "TGroupBox": holds other controls
    Other,         // any other class name: kept, drawn as a label
};
QString ControlClassName(ControlKind kind);
ControlKind ControlKindOf(const QString& className);

struct FormControl {
    QString className;              // as written in the file
    ControlKind kind = ControlKind::Other;
    QString name;
    QString owner;                  // name of the container it sits in; empty: the window itself
    QRect geometry;                 // pixels inside the owner
    QString caption;                // labels, check boxes, panels
    QString text;                   // edits, lookup edits
    double number = 0;              // currency edits
    QDate date;                     // date pickers
    QStringList items;              // combo boxes
    int itemIndex = -1;
    int tag = 0;                    // TOBK_ComboBox: added to the index in the report script
    bool returnText = false;        // TOBK_ComboBox: "RV" hands over the item text
    bool checked = false;
    bool visible = true;
    bool enabled = true;
    QString dataSource, dataField;  // data-bound edits
    QString lookupQuery;            // lookup edits: the query whose rows are offered
};

struct FormParam {
    QString name;
    int size = 0;                   // maximum length of a text value; 0: not known
};

struct FormQuery {
    QString name;
    QString className = QStringLiteral("TOBK_Query");
    QString sql;
    QList<FormParam> params;
    QStringList orderings;          // "order by" items; the script's SO picks one
    int orderingItemNo = 0;         // 1-based; 0: the SQL's own order
    QString table;                  // data-bound edits write into this table; empty: read-only
};

struct FormComponent {              // data sources, search panel, form storages
    QString className;
    QString name;
    QString dataset;                // data sources: the query; search panel: the data source
    // The search panel is drawn: its container and place (an empty rectangle: below the
    // other controls of Panel1), the fields offered (all visible ones when empty) and how
    // many edits stand side by side.
    QString owner;
    QRect geometry;
    QStringList fields;
    int columns = 0;
};

struct ReportOption {               // the RO component (TOBK_ReportOption)
    QString name = QStringLiteral("RO");
    QStringList reportScript;
    QString werksComboBox;          // the plant selector
    QString vertreterEdit;          // the representative filter edit
};

struct ReportForm {
    bool hasWindow = false;         // false: a bare engine definition
    QString name = QStringLiteral("ReportChild");
    QString caption;
    QSize size{520, 320};
    QList<FormControl> controls;    // containers before what they hold
    QList<FormQuery> queries;
    QList<FormComponent> components;
    std::optional<ReportOption> option;
    std::optional<ReportDefinition> definition; // frReport1

    FormControl* control(const QString& name);
    const FormControl* control(const QString& name) const;
    FormQuery* query(const QString& name);
    const FormComponent* component(const QString& name) const;
    // "Panel1.Werk": the containers from the window down to the control, joined by ".".
    QString ownerPath(const FormControl& control) const;

    // Throws ReportError naming `nameForErrors` on malformed input.
    static ReportForm fromXml(const QByteArray& xml, const QString& nameForErrors = {});
    QByteArray toXml() const;
};

} // namespace kv::report
