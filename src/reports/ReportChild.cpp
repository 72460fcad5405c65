#include "reports/ReportChild.h"

#include "platform/dbwidgets/DbEdits.h"
#include "platform/dbwidgets/Panels.h"
#include "platform/dbwidgets/TOBK_LookupEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>

namespace kv::reports {

using report::ControlKind;
using report::FormControl;

namespace {

QWidget* makeControl(const FormControl& c, QWidget* parent)
{
    switch (c.kind) {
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

TReportChild::TReportChild(const report::ReportForm& form, QWidget* parent) : QWidget(parent), m_kinds(form.controls)
{
    setObjectName(form.name);
    resize(form.size);
    for (const FormControl& c : form.controls) {
        QWidget* owner = c.owner.isEmpty() ? this : Control(c.owner);
        QWidget* w = makeControl(c, owner ? owner : this);
        w->setObjectName(c.name);
        w->setGeometry(c.geometry);
        m_controls.insert(c.name.toUpper(), w);
    }
    m_panel = Control(QStringLiteral("Panel1"));
    if (!m_panel)
        m_panel = this;
    ShowValues(form);
}

QWidget* TReportChild::Control(const QString& name) const
{
    return m_controls.value(name.toUpper()).data();
}

void TReportChild::ShowValues(const report::ReportForm& form)
{
    for (const FormControl& c : form.controls) {
        QWidget* w = Control(c.name);
        if (!w)
            continue;
        w->setVisible(c.visible);
        w->setEnabled(c.enabled);
        if (auto* e = qobject_cast<QLineEdit*>(w))
            e->setText(c.text);
        else if (auto* d = qobject_cast<QDateEdit*>(w))
            d->setDate(c.date.isValid() ? c.date : QDate::currentDate());
        else if (auto* n = qobject_cast<QDoubleSpinBox*>(w))
            n->setValue(c.number);
        else if (auto* l = qobject_cast<TOBK_LookupEdit*>(w))
            l->setText(c.text);
        else if (auto* cb = qobject_cast<QComboBox*>(w)) {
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

void TReportChild::SaveSettings(const QString& iniFile, int reportNr) const
{
    if (iniFile.isEmpty())
        return;
    report::ReportForm values;
    values.controls = m_kinds;
    StoreValues(values);
    QSettings ini(iniFile, QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("ReportNr%1").arg(reportNr));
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
            c.date = QDate::fromString(v.toString(), Qt::ISODate);
            break;
        case ControlKind::ComboBox:
        case ControlKind::PlainCombo: {
            const int i = v.toInt();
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
