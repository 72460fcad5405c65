#pragma once
// The calls the main window and several subsystems make into one other subsystem. Each
// interface is provided by the subsystem that owns the work (through its registration
// call) and looked up with kv::services::Need<I>(module name). A service used by one
// subsystem only lives in the providing folder's own service header instead.
#include "platform/report/Prepared.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

class QWidget;

namespace kv { class Dataset; }

namespace kv::services {

// Sales: the price update of a customer's articles and its undo ("Preiskalkulation").
class IPriceCalculation {
public:
    virtual ~IPriceCalculation() = default;
    virtual void DoPreiskalk(int kundeNr) = 0;
    virtual void DoPreiskalkRueck(int kundeNr) = 0;
};

// Sales: the bulk replacement of column values ("Suchen und Ersetzen").
class ISearchReplace {
public:
    virtual ~ISearchReplace() = default;
    // On a window's main list and its detail list: `right` names the window's command
    // ("001.100." orders, "002.100." customers, "003.100." articles); the rows are the marked
    // ones, or every row the main query lists when none is marked. The dialog is built once
    // per main query and keeps its values.
    virtual void SuchenUndErsetzen(const QString& right, kv::Dataset& mainQuery, kv::Dataset* detailQuery,
                                   const QList<int>& markedRows) = 0;
};

// Invoicing: releases an invoicing run left behind ("Fakturierung").
class IInvoicingReset {
public:
    virtual ~IInvoicingReset() = default;
    virtual void ResetFakturierung() = 0;
};

// Invoicing: the invoicing run of the delivery notes released for billing ("Fakturierungslauf").
class IInvoicingRun {
public:
    virtual ~IInvoicingRun() = default;
    virtual void Fakturierungslauf() = 0;
};

// Invoicing: prints (or sends) the invoice of an invoiced delivery note `lieferscheinNr` (t_lieferschein.nr).
class IInvoicePrint {
public:
    virtual ~IInvoicePrint() = default;
    virtual void PrintInvoice(int lieferscheinNr) = 0;
};

// Delivery papers: the load list dialog ("Ladeliste") on list `ladenr` (0: a new one). The
// chosen list's number, nothing when the user cancelled.
class ILoadListDialog {
public:
    virtual ~ILoadListDialog() = default;
    virtual std::optional<int> EditLoadList(int ladenr, QWidget* parent) = 0;
};

// Time recording: the wage period closing ("Lohnabschluss").
class IWageClosing {
public:
    virtual ~IWageClosing() = default;
    virtual void Lohnabschluss() = 0;
};

// Shipping: entry certificates of a customer ("Gelangensbestätigung").
class IEntryCertificates {
public:
    virtual ~IEntryCertificates() = default;
    virtual void DoGelangensbest(int kundeNr) = 0;
};

// Report centre: a stored report by its number with parameters ("KordaReport"), and the
// preview of a report a window prepared itself ("Reportvorschau").
class IReportCalls {
public:
    virtual ~IReportCalls() = default;
    virtual void CallKordaReport(const QString& reportId, const QVariantMap& params) = 0;
    // Shows the pages a window handed over with SetCustomReport, under this title.
    virtual void CustomPreview(const QString& title) = 0;
    virtual void SetCustomReport(kv::report::PreparedReport pages) = 0;
    // The centre, modal, as another account would see it (the administration's preview).
    virtual void PreviewCentreAs(const QString& userName, int accountNr, const QString& vertreterFilter,
                                 int werksFilter) = 0;
};

// The host: opens module N, or the window of a Zeige_Fenster kind positioned on a key.
// Provided by the main window's module manager; rules classes use it to jump.
class IWindowCalls {
public:
    virtual ~IWindowCalls() = default;
    virtual void OpenModule(int number) = 0;
    virtual void Zeige_Fenster(int kind, const QString& key) = 0;
};

} // namespace kv::services
