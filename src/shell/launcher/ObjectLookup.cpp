/*
 * Shows a modal picker that lists the rows it is given, one per line with caption, description, ID
 * and module number, and returns the ID of the single chosen row. Choose builds the dialog on the
 * stack, runs it through Prompts().RunDialog, and reads SelectedID only when the dialog is
 * accepted. Any other outcome yields an empty string, which callers treat as cancelled.
 */
#include "shell/launcher/ObjectLookup.h"

#include "base/Prompts.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace kv {

TObjectLookup::TObjectLookup(const QList<TLookupRow>& rows, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Objekt auswählen"));
    setObjectName(QStringLiteral("ObjectLookup"));
    resize(560, 420);
    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("ListView1"));
    m_list->setHeaderLabels({QStringLiteral("Titel"), QStringLiteral("Bezeichnung"), QStringLiteral("Objekt-ID"),
                             QStringLiteral("Modul")});
    m_list->setRootIsDecorated(false);
    // Several rows can be selected, but any selection count other than one disables the select
    // button and yields no ID.
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setAlternatingRowColors(true);
    for (const TLookupRow& row : rows) {
        auto* item = new QTreeWidgetItem(m_list, {row.Caption, row.Description, row.ID, QString::number(row.Tag)});
        // The ID is kept in the item's data as well as shown in a column, and SelectedID reads it
        // from the data.
        item->setData(0, Qt::UserRole, row.ID);
    }
    m_list->header()->resizeSection(0, 170);
    m_list->header()->resizeSection(1, 220);

    m_count = new QLabel(QStringLiteral("%1 Objekte").arg(rows.size()), this);
    m_select = new QPushButton(QStringLiteral("Auswählen"), this);
    m_cancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    m_select->setDefault(true);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_count);
    buttons->addStretch();
    buttons->addWidget(m_select);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addLayout(buttons);

    connect(m_select, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, &TObjectLookup::updateButtons);
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (m_list->selectedItems().size() == 1)
            accept();
    });
    // Called once at construction so the button starts disabled while nothing is selected.
    updateButtons();
}

void TObjectLookup::updateButtons()
{
    m_select->setEnabled(m_list->selectedItems().size() == 1);
}

QString TObjectLookup::SelectedID() const
{
    const auto selected = m_list->selectedItems();
    return selected.size() == 1 ? selected.first()->data(0, Qt::UserRole).toString() : QString();
}

void TObjectLookup::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A double click on the panel cycles through the list styles.
    m_style = (m_style + 1) % 3;
    // Style 0 shows the header, alternating colours and uniform rows; style 1 drops the
    // alternating colours and allows varied row heights; style 2 also hides the header.
    m_list->setHeaderHidden(m_style == 2);
    m_list->setAlternatingRowColors(m_style == 0);
    m_list->setUniformRowHeights(m_style != 1);
    QDialog::mouseDoubleClickEvent(event);
}

QString TObjectLookup::Choose(const QList<TLookupRow>& rows, QWidget* parent)
{
    TObjectLookup dialog(rows, parent);
    // The dialog lives only for this call, so the ID is read before it is destroyed on return.
    return Prompts().RunDialog(dialog) == QDialog::Accepted ? dialog.SelectedID() : QString();
}

} // namespace kv
