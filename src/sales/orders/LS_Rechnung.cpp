/*
 * Builds the Lieferschein/Rechnung dialog from the values TLS_RechnungData loaded and leaves every
 * rule to that object. The constructor fills the note and invoice group boxes, then enables the
 * admin-only invoice fields and OK as the rules say. "fakturieren" stays enabled only while the
 * rules allow it for the values on screen. Values() reads the widgets back over a copy of the
 * loaded values, and OK hands them to TLS_RechnungData::Ok; the dialog closes only when that
 * reports the note saved.
 */
#include "sales/orders/LS_Rechnung.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv::sales::orders {

namespace {

// The lowest date stands for "no date": the edit shows it empty.
const QDate kNoDate(1900, 1, 1);

// A missing date is shown as kNoDate. Because kNoDate is also the minimum, the special value text
// makes it show as blank.
QDateEdit* DateEdit(const QDate& value, QWidget* parent)
{
    auto* e = new QDateEdit(parent);
    e->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    e->setCalendarPopup(true);
    e->setMinimumDate(kNoDate);
    e->setSpecialValueText(QStringLiteral(" "));
    e->setDate(value.isValid() ? value : kNoDate);
    return e;
}

// Reverses DateEdit: the minimum date turns back into an invalid QDate, which Ok then writes as
// null.
QDate DateOf(const QDateEdit* e)
{
    return e->date() == kNoDate ? QDate() : e->date();
}

} // namespace

TLS_Rechnung::TLS_Rechnung(TLS_RechnungData& data, QWidget* parent) : QDialog(parent), m_data(data)
{
    setWindowTitle(QStringLiteral("Lieferschein/Rechnung"));
    const NoteValues& v = data.Loaded();
    auto* lay = new QVBoxLayout(this);
    m_title = new QLabel(QStringLiteral("Lieferschein %1").arg(v.lieferscheinnr), this);
    lay->addWidget(m_title);

    auto* note = new QGroupBox(QStringLiteral("Lieferschein"), this);
    auto* noteForm = new QFormLayout(note);
    m_versanddatum = DateEdit(v.versanddatum, note);
    m_leistungsdatum = DateEdit(v.leistungsdatum, note);
    m_lieferschein = new QCheckBox(QStringLiteral("Lieferschein gedruckt"), note);
    m_lieferschein->setChecked(v.lieferschein);
    m_vermerke = new QPlainTextEdit(v.vermerke, note);
    m_vermerke->setMaximumHeight(70);
    noteForm->addRow(QStringLiteral("Versanddatum"), m_versanddatum);
    noteForm->addRow(QStringLiteral("Leistungsdatum"), m_leistungsdatum);
    noteForm->addRow(QString(), m_lieferschein);
    noteForm->addRow(QStringLiteral("Vermerke"), m_vermerke);
    lay->addWidget(note);

    auto* invoice = new QGroupBox(QStringLiteral("Rechnung"), this);
    auto* invoiceForm = new QFormLayout(invoice);
    m_lsFaktura = new QCheckBox(QStringLiteral("Freigabe erfolgt"), invoice);
    m_lsFaktura->setChecked(v.lsFaktura);
    m_rFaktura = new QCheckBox(QStringLiteral("fakturieren"), invoice);
    m_rFaktura->setChecked(v.rFaktura);
    // No invoice number (0) shows as empty text. Empty text converts back to 0 in Values(), so
    // "none" survives the round trip.
    m_rechnungsnr = new QLineEdit(v.rechnungsnr > 0 ? QString::number(v.rechnungsnr) : QString(), invoice);
    // Limits input to numbers from 0 to the int maximum.
    m_rechnungsnr->setValidator(new QIntValidator(0, 2147483647, m_rechnungsnr));
    m_rechnungsdatum = DateEdit(v.rechnungsdatum, invoice);
    m_rechnung = new QCheckBox(QStringLiteral("Rechnungsdruck erfolgt"), invoice);
    m_rechnung->setChecked(v.rechnung);
    m_fibu = new QCheckBox(QStringLiteral("FiBu-Übergabe erfolgt"), invoice);
    m_fibu->setChecked(v.fibu);
    m_rechnvermerke = new QPlainTextEdit(v.rechnvermerke, invoice);
    m_rechnvermerke->setMaximumHeight(70);
    auto* flags = new QHBoxLayout;
    flags->addWidget(m_lsFaktura);
    flags->addWidget(m_rFaktura);
    flags->addStretch(1);
    invoiceForm->addRow(QString(), flags);
    invoiceForm->addRow(QStringLiteral("Rechnungsnr."), m_rechnungsnr);
    invoiceForm->addRow(QStringLiteral("Rechnungsdatum"), m_rechnungsdatum);
    invoiceForm->addRow(QString(), m_rechnung);
    invoiceForm->addRow(QString(), m_fibu);
    invoiceForm->addRow(QStringLiteral("Rechnungsvermerke"), m_rechnvermerke);
    lay->addWidget(invoice);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    m_ok->setText(QStringLiteral("&OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbruch"));
    // OK goes to Accept rather than straight to accept(), so the dialog closes only after a
    // successful save.
    connect(buttons, &QDialogButtonBox::accepted, this, &TLS_Rechnung::Accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    lay->addWidget(buttons);

    // The invoice number and date and the "erfolgt" flags are enabled only in admin mode; Ok
    // restores their loaded values for everyone else.
    const bool admin = data.AdminFieldsEditable();
    for (QWidget* w : {static_cast<QWidget*>(m_rechnungsnr), static_cast<QWidget*>(m_rechnungsdatum),
                       static_cast<QWidget*>(m_rechnung), static_cast<QWidget*>(m_fibu)})
        w->setEnabled(admin);
    // OK is enabled once, from CanOk; Ok checks it again on press.
    m_ok->setEnabled(data.CanOk());
    // Freigabe and the FiBu flag are the only inputs of InvoicingChangeable that can change in the
    // dialog; the customer and the plant flag are fixed.
    connect(m_lsFaktura, &QCheckBox::toggled, this, [this] { UpdateEnabled(); });
    connect(m_fibu, &QCheckBox::toggled, this, [this] { UpdateEnabled(); });
    // Sets the initial state of "fakturieren" from the loaded values.
    UpdateEnabled();
}

void TLS_Rechnung::UpdateEnabled()
{
    // Example: unchecking Freigabe disables "fakturieren" but leaves its check mark; Ok then puts
    // back the loaded rFaktura, because invoicing is no longer changeable.
    m_rFaktura->setEnabled(m_data.InvoicingChangeable(Values()));
}

NoteValues TLS_Rechnung::Values() const
{
    // Starting from the loaded values keeps nr, lieferscheinnr, orderNr and kdnr, which have no
    // widgets.
    NoteValues v = m_data.Loaded();
    v.versanddatum = DateOf(m_versanddatum);
    v.leistungsdatum = DateOf(m_leistungsdatum);
    v.lieferschein = m_lieferschein->isChecked();
    v.vermerke = m_vermerke->toPlainText();
    v.lsFaktura = m_lsFaktura->isChecked();
    v.rFaktura = m_rFaktura->isChecked();
    v.rechnungsnr = m_rechnungsnr->text().toInt();
    v.rechnungsdatum = DateOf(m_rechnungsdatum);
    v.rechnung = m_rechnung->isChecked();
    v.fibu = m_fibu->isChecked();
    v.rechnvermerke = m_rechnvermerke->toPlainText();
    return v;
}

void TLS_Rechnung::Accept()
{
    // When Ok refused or failed it has already shown why, and the dialog stays open with the
    // user's input.
    m_result = m_data.Ok(Values());
    if (m_result.saved)
        accept();
}

} // namespace kv::sales::orders
