#pragma once
// "Lieferschein/Rechnung": the delivery and invoice data of one delivery note. The rules and
// the steps of OK live in TLS_RechnungData; the dialog shows the values and enables fields.
#include "sales/orders/LS_RechnungData.h"

#include <QDialog>

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace kv::sales::orders {

class TLS_Rechnung : public QDialog {
    Q_OBJECT
public:
    TLS_Rechnung(TLS_RechnungData& data, QWidget* parent = nullptr);

    NoteValues Values() const;
    const LsRechnungResult& Result() const { return m_result; }

    QPushButton* OkButton() const { return m_ok; }
    QDateEdit* Versanddatum() const { return m_versanddatum; }
    QCheckBox* Fakturieren() const { return m_rFaktura; }
    QCheckBox* Freigabe() const { return m_lsFaktura; }
    QLineEdit* Rechnungsnr() const { return m_rechnungsnr; }
    QCheckBox* FibuErfolgt() const { return m_fibu; }
    QCheckBox* DruckErfolgt() const { return m_rechnung; }

private:
    void UpdateEnabled();
    void Accept();

    TLS_RechnungData& m_data;
    LsRechnungResult m_result;
    QLabel* m_title = nullptr;
    QDateEdit* m_versanddatum = nullptr;
    QDateEdit* m_leistungsdatum = nullptr;
    QCheckBox* m_lieferschein = nullptr;
    QPlainTextEdit* m_vermerke = nullptr;
    QCheckBox* m_lsFaktura = nullptr;
    QCheckBox* m_rFaktura = nullptr;
    QLineEdit* m_rechnungsnr = nullptr;
    QDateEdit* m_rechnungsdatum = nullptr;
    QCheckBox* m_rechnung = nullptr;
    QCheckBox* m_fibu = nullptr;
    QPlainTextEdit* m_rechnvermerke = nullptr;
    QPushButton* m_ok = nullptr;
};

} // namespace kv::sales::orders
