/*
 * Builds a parameter window's widgets from a stored form description, then moves values between
 * those widgets, the description and an INI settings file. The constructor creates one widget per
 * described control, parented to its owner when that owner was created earlier. It indexes each
 * widget by its upper-case name, so Control lookups ignore case. BindData runs later, once data
 * sources exist; it attaches data-bound edits and creates at most one search panel. StoreValues
 * and ShowValues copy values in opposite directions, choosing the field by widget class, and
 * RestoreSettings ends with ShowValues so the widgets show what was read.
 */
#include "reports/ReportChild.h"

#include "platform/dbwidgets/DbEdits.h"
#include "platform/dbwidgets/Panels.h"
#include "platform/dbwidgets/TOBK_LookupEdit.h"
#include "platform/dbwidgets/TOBK_SearchPanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>

namespace kv::reports {

using report::ControlKind;
using report::FormControl;

namespace {

// Maps a control kind to a concrete widget; the caller sets name and geometry afterwards. Kind
// Other falls out of the switch to a label showing the caption, or the name when the caption is
// empty, so the control still appears in the window.
QWidget* makeControl(const FormControl& c, QWidget* parent)
{
    switch (c.kind) {
    // A Panel becomes a captioned group box only for class TGroupBox, in any case; every other
    // panel class becomes a frame without a border that only holds children.
    case ControlKind::Panel: {
        if (c.className.compare(QLatin1String("TGroupBox"), Qt::CaseInsensitive) == 0)
            return new QGroupBox(c.caption, parent);
        auto* f = new QFrame(parent);
        f->setFrameShape(QFrame::NoFrame);
        return f;
    }
    case ControlKind::Label:
        return new QLabel(c.caption, parent);
    case ControlKind::Edit:
        return new QLineEdit(parent);
    case ControlKind::DbEdit:
        return new TOBK_DBEdit(parent);
    // Two decimals, range ±1e12, no spin buttons and a German locale, so the user types and sees a
    // comma; ControlScriptValue later writes the number with a point.
    case ControlKind::CurrencyEdit: {
        auto* e = new QDoubleSpinBox(parent);
        e->setDecimals(2);
        e->setRange(-1e12, 1e12);
        e->setButtonSymbols(QAbstractSpinBox::NoButtons);
        e->setLocale(QLocale(QLocale::German, QLocale::Germany));
        return e;
    }
    case ControlKind::DatePicker: {
        auto* e = new QDateEdit(parent);
        e->setCalendarPopup(true);
        e->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        return e;
    }
    case ControlKind::LookupEdit:
        return new TOBK_LookupEdit(parent);
    case ControlKind::ComboBox: {
        auto* cb = new TOBK_ComboBox(parent);
        cb->Tag = c.tag;
        cb->ReturnText = c.returnText;
        return cb;
    }
    case ControlKind::PlainCombo:
        return new QComboBox(parent);
    case ControlKind::CheckBox:
        return new QCheckBox(c.caption, parent);
    case ControlKind::Other:
        break;
    }
    return new QLabel(c.caption.isEmpty() ? c.name : c.caption, parent);
}

} // namespace

// m_kinds keeps a copy of the described controls; SaveSettings rebuilds a description from it, so
// the widgets need not carry their kinds.
TReportChild::TReportChild(const report::ReportForm& form, QWidget* parent) : QWidget(parent), m_kinds(form.controls)
{
    setObjectName(form.name);
    resize(form.size);
    // Controls are created in description order, so an owner must come before its children. An
    // owner name that is not yet known makes Control return null, and the widget is placed on the
    // window itself.
    for (const FormControl& c : form.controls) {
        QWidget* owner = c.owner.isEmpty() ? this : Control(c.owner);
        QWidget* w = makeControl(c, owner ? owner : this);
        w->setObjectName(c.name);
        w->setGeometry(c.geometry);
        // A later control with the same name in any case replaces the earlier hash entry, although
        // both widgets exist.
        m_controls.insert(c.name.toUpper(), w);
    }
    // BindData places a search panel without stored geometry inside this panel and grows it to
    // fit.
    m_panel = Control(QStringLiteral("Panel1"));
    if (!m_panel)
        m_panel = this;
    // Visibility, enabled state and initial values are applied at once, before any data binding
    // exists.
    ShowValues(form);
}

// Returns null for unknown names, and QPointer returns null for a deleted widget, so callers check
// the result.
QWidget* TReportChild::Control(const QString& name) const
{
    return m_controls.value(name.toUpper()).data();
}

namespace {

// The search panel collects criteria for the run: Enter does not search on its own (the
// query's parameters come from the script only when the report runs).
class KeepEnter : public QObject {
public:
    using QObject::QObject;
    // Returning true consumes Return and Enter key presses; every other event passes through. The
    // filter is installed on the search panel's line edits.
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent*>(e)->key();
        return key == Qt::Key_Return || key == Qt::Key_Enter;
    }
};

} // namespace

// Each DbEdit-class widget with a data field is bound to the source its description names. When
// the source is missing, the edit stays unbound, and ShowValues keeps filling it from the
// description.
void TReportChild::BindData(const report::ReportForm& form, const std::function<TOBK_DataSource*(const QString&)>& sourceOf)
{
    for (const FormControl& c : form.controls)
        if (auto* edit = qobject_cast<TOBK_DBEdit*>(Control(c.name)); edit && !c.dataField.isEmpty())
            if (TOBK_DataSource* source = sourceOf(c.dataSource))
                edit->setDataField(source, c.dataField);
    for (const report::FormComponent& c : form.components) {
        // Only the first search panel component whose dataset resolves creates a panel; once
        // m_searchPanel is set, later ones are skipped.
        if (c.className.compare(QLatin1String("TOBK_SearchPanel"), Qt::CaseInsensitive) != 0 || m_searchPanel)
            continue;
        TOBK_DataSource* source = sourceOf(c.dataset);
        if (!source)
            continue;
        // Owners resolve as in the constructor, but fall back to m_panel instead of the window.
        QWidget* owner = c.owner.isEmpty() ? m_panel : Control(c.owner);
        m_searchPanel = new TOBK_SearchPanel(owner ? owner : m_panel);
        m_searchPanel->setObjectName(c.name);
        m_searchPanel->Fields = c.fields;
        if (c.columns > 0)
            m_searchPanel->Columns = c.columns;
        m_searchPanel->setDataSource(source);
        // The filter is parented to the search panel and deleted with it. Only line edits that
        // exist at this moment get it.
        auto* keep = new KeepEnter(m_searchPanel);
        for (QLineEdit* e : m_searchPanel->findChildren<QLineEdit*>())
            e->installEventFilter(keep);
        // A stored geometry is used as it is. A null rect, with zero width and height, means none
        // was stored.
        if (!c.geometry.isNull()) {
            m_searchPanel->setGeometry(c.geometry);
        } else {
            // Below the other controls, across the parameter area, which grows to hold it.
            int bottom = 0;
            // Hidden widgets and the search panel itself are ignored. Example: visible children
            // ending at y 99 and 149 give bottom 150; the panel goes to y 154 at full width, and
            // m_panel grows to at least 158 plus the panel's hint height.
            for (QWidget* w : m_panel->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
                if (w != m_searchPanel && !w->isHidden())
                    bottom = std::max(bottom, w->geometry().bottom() + 1);
            const int height = m_searchPanel->sizeHint().height();
            m_searchPanel->setGeometry(0, bottom + 4, m_panel->width(), height);
            m_panel->resize(m_panel->width(), std::max(m_panel->height(), bottom + 8 + height));
        }
        m_searchPanel->show();
    }
}

// Sets visibility and enabled state for each described control that has a widget. It then sets one
// value, chosen by the first cast that matches. An edit bound to a data source keeps its row and
// gets no value.
void TReportChild::ShowValues(const report::ReportForm& form)
{
    for (const FormControl& c : form.controls) {
        QWidget* w = Control(c.name);
        if (!w)
            continue;
        w->setVisible(c.visible);
        w->setEnabled(c.enabled);
        if (auto* db = qobject_cast<TOBK_DBEdit*>(w); db && db->link().dataSource())
            continue; // shows the row of its data source
        if (auto* e = qobject_cast<QLineEdit*>(w))
            e->setText(c.text);
        else if (auto* d = qobject_cast<QDateEdit*>(w))
            d->setDate(c.date.isValid() ? c.date : QDate::currentDate());
        else if (auto* n = qobject_cast<QDoubleSpinBox*>(w))
            n->setValue(c.number);
        else if (auto* l = qobject_cast<TOBK_LookupEdit*>(w))
            l->setText(c.text);
        else if (auto* cb = qobject_cast<QComboBox*>(w)) {
            // The items are rebuilt only when the count or any text differs, so an unchanged list
            // keeps its items. The stored index is then selected, and -1 leaves no selection.
            if (cb->count() != c.items.size() || [&] {
                    for (int i = 0; i < cb->count(); ++i)
                        if (cb->itemText(i) != c.items[i])
                            return true;
                    return false;
                }()) {
                cb->clear();
                cb->addItems(c.items);
            }
            cb->setCurrentIndex(c.itemIndex);
        } else if (auto* x = qobject_cast<QCheckBox*>(w))
            x->setChecked(c.checked);
    }
}

// The reverse of ShowValues, except that enabled and combo items are not read back. For combos
// only the index is stored, and visible reflects the widget's own hidden flag.
void TReportChild::StoreValues(report::ReportForm& form) const
{
    for (FormControl& c : form.controls) {
        QWidget* w = Control(c.name);
        if (!w)
            continue;
        c.visible = !w->isHidden();
        if (auto* e = qobject_cast<QLineEdit*>(w))
            c.text = e->text();
        else if (auto* d = qobject_cast<QDateEdit*>(w))
            c.date = d->date();
        else if (auto* n = qobject_cast<QDoubleSpinBox*>(w))
            c.number = n->value();
        else if (auto* l = qobject_cast<TOBK_LookupEdit*>(w))
            c.text = l->text();
        else if (auto* cb = qobject_cast<QComboBox*>(w))
            c.itemIndex = cb->currentIndex();
        else if (auto* x = qobject_cast<QCheckBox*>(w))
            c.checked = x->isChecked();
    }
}

// An empty file name disables saving. A temporary description built from m_kinds is filled from
// the widgets, then written with one key per control name under group ReportNr<n>, e.g.
// ReportNr12.
void TReportChild::SaveSettings(const QString& iniFile, int reportNr) const
{
    if (iniFile.isEmpty())
        return;
    report::ReportForm values;
    values.controls = m_kinds;
    StoreValues(values);
    QSettings ini(iniFile, QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("ReportNr%1").arg(reportNr));
    // Panels, labels and other classes without values are skipped. Dates are written as ISO text,
    // so an invalid date is stored as an empty string.
    for (const FormControl& c : std::as_const(values.controls)) {
        switch (c.kind) {
        case ControlKind::Edit:
        case ControlKind::DbEdit:
        case ControlKind::LookupEdit:
            ini.setValue(c.name, c.text);
            break;
        case ControlKind::CurrencyEdit:
            ini.setValue(c.name, c.number);
            break;
        case ControlKind::DatePicker:
            ini.setValue(c.name, c.date.toString(Qt::ISODate));
            break;
        case ControlKind::ComboBox:
        case ControlKind::PlainCombo:
            ini.setValue(c.name, c.itemIndex);
            break;
        case ControlKind::CheckBox:
            ini.setValue(c.name, c.checked);
            break;
        default:
            break;
        }
    }
}

// Changes only the passed description and then shows it. Controls disabled in the description keep
// their described value even when a stored one exists.
void TReportChild::RestoreSettings(const QString& iniFile, int reportNr, report::ReportForm& form)
{
    if (iniFile.isEmpty())
        return;
    QSettings ini(iniFile, QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("ReportNr%1").arg(reportNr));
    for (FormControl& c : form.controls) {
        if (!ini.contains(c.name) || !c.enabled)
            continue;
        const QVariant v = ini.value(c.name);
        switch (c.kind) {
        case ControlKind::Edit:
        case ControlKind::DbEdit:
        case ControlKind::LookupEdit:
            c.text = v.toString();
            break;
        case ControlKind::CurrencyEdit:
            c.number = v.toDouble();
            break;
        case ControlKind::DatePicker:
            // An empty or malformed stored date parses to an invalid QDate, which ShowValues then
            // shows as today.
            c.date = QDate::fromString(v.toString(), Qt::ISODate);
            break;
        case ControlKind::ComboBox:
        case ControlKind::PlainCombo: {
            const int i = v.toInt();
            // A stored index outside the described items becomes -1, with no selection. For
            // example, 5 with three items.
            c.itemIndex = i >= 0 && i < c.items.size() ? i : -1;
            break;
        }
        case ControlKind::CheckBox:
            c.checked = v.toBool();
            break;
        default:
            break;
        }
    }
    ShowValues(form);
}

} // namespace kv::reports
