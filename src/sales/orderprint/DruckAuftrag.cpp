#include "sales/orderprint/DruckAuftrag.h"

#include "base/Prompts.h"
#include "core/helpers/Alerts.h"
#include "core/helpers/Format.h"
#include "platform/dataset/Dataset.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv::sales::orderprint {

bool TDruck_Auftrag::Execute(TOBK_Connection& connection, int auftragNr, QWidget* parent)
{
    TDruck_AuftragData data(connection, auftragNr);
    if (!data.Load()) {
        AlertForm(parent)->Error(QStringLiteral("Auftrag %1 nicht vorhanden.").arg(auftragNr));
        return false;
    }
    TDruck_Auftrag dialog(data, parent);
    return Prompts().RunDialog(dialog) == QDialog::Accepted;
}

QString TDruck_Auftrag::StateText(bool printed, const QDateTime& at)
{
    if (!printed)
        return QStringLiteral("noch nicht gedruckt");
    return at.isValid() ? QStringLiteral("gedruckt am ") + FormatDateTime(QStringLiteral("dd.mm.yyyy hh:nn"), at)
                        : QStringLiteral("gedruckt");
}

TDruck_Auftrag::TDruck_Auftrag(TDruck_AuftragData& data, QWidget* parent) : QDialog(parent), m_data(data)
{
    setObjectName(QStringLiteral("TDruck_Auftrag"));
    setWindowTitle(QStringLiteral("Auftrag %1 drucken").arg(data.AuftragsNr()));
    auto* grid = new QGridLayout;
    for (const OrderDocumentInfo& d : OrderDocuments()) {
        const int i = int(d.document);
        m_choices[i] = new QCheckBox(d.caption, this);
        // What has not been printed yet is offered first.
        m_choices[i]->setChecked(!data.Printed(d.document));
        m_states[i] = new QLabel(this);
        grid->addWidget(m_choices[i], i, 0);
        grid->addWidget(m_states[i], i, 1);
    }
    ShowStates();
    m_print = new QPushButton(QStringLiteral("Drucken"), this);
    auto* close = new QPushButton(QStringLiteral("Schließen"), this);
    connect(m_print, &QPushButton::clicked, this, [this] { PrintChosen(); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_print);
    buttons->addWidget(close);
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(grid);
    lay->addLayout(buttons);
}

void TDruck_Auftrag::ShowStates()
{
    for (const OrderDocumentInfo& d : OrderDocuments())
        m_states[int(d.document)]->setText(StateText(m_data.Printed(d.document), m_data.PrintedAt(d.document)));
}

void TDruck_Auftrag::PrintChosen()
{
    QList<OrderDocument> chosen;
    for (const OrderDocumentInfo& d : OrderDocuments())
        if (m_choices[int(d.document)]->isChecked())
            chosen << d.document;
    if (chosen.isEmpty()) {
        AlertForm(this)->Warning(QStringLiteral("Bitte wählen Sie mindestens einen Beleg aus!"));
        return;
    }
    try {
        m_data.Print(chosen);
    } catch (const DatasetAbort&) {
        ShowStates();
        return;
    } catch (const kv::Error& e) {
        ShowStates();
        AlertForm(this)->Error(e.message());
        return;
    }
    ShowStates();
    accept();
}

} // namespace kv::sales::orderprint
