#pragma once
// The customer window's small dialogs: each asks through the prompts, then does its work in
// one transaction (TKundenData) and refreshes every list.
class QWidget;

namespace kv::sales::customers {

class TKundenData;

class TCustomerDialog {
public:
    TCustomerDialog(TKundenData& data, QWidget* parent) : m_data(data), m_parent(parent) {}
    virtual ~TCustomerDialog() = default;
    // True when the work was done.
    virtual bool Run() = 0;

protected:
    int shipToId() const; // the current shipping address; 0 without one
    TKundenData& m_data;
    QWidget* m_parent;
};

// "Kunden kopieren": the current customer under the next free number of its range.
class TKundenKopie final : public TCustomerDialog {
public:
    using TCustomerDialog::TCustomerDialog;
    bool Run() override;
};

// "Grosshändler-Kunde anlegen": a customer of its own for the wholesaler's current shipping address.
class TGrosshdlrKunde final : public TCustomerDialog {
public:
    using TCustomerDialog::TCustomerDialog;
    bool Run() override;
};

// "Kunden umsetzen": the orders (and their articles) of the current shipping address go to
// another customer.
class TKundenUmsetzen final : public TCustomerDialog {
public:
    using TCustomerDialog::TCustomerDialog;
    bool Run() override;
};

} // namespace kv::sales::customers
