/*
 * Shows the set tree of one customer article in a top-level window that frees itself when closed.
 * Refresh asks TSonderpreiseData::SetTree for the nodes through the given transaction, clears the
 * tree widget and rebuilds it with Fill. Fill stores each node's article number in the item's
 * user-role data, and NrOf reads it back. Selecting an item passes that number to the position
 * callback. Signals are blocked while the tree is rebuilt, so clearing and refilling do not call
 * the callback.
 */
#include "sales/articles/SonderpreiseSetbaum.h"

#include "base/Error.h"
#include "core/helpers/Alerts.h"
#include "sales/articles/SonderpreiseData.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace kv::sales::articles {

TSonderpreise_Setbaum::TSonderpreise_Setbaum(kv::fb::Transaction& transaction, int nr, bool references,
                                             std::function<void(int nr)> position, QWidget* parent)
    : QWidget(parent, Qt::Window), m_transaction(transaction), m_nr(nr), m_references(references),
      m_position(std::move(position))
{
    setAttribute(Qt::WA_DeleteOnClose); // freed on close
    setWindowTitle(TSonderpreiseData::SetTreeCaption(nr, references));
    m_tree = new QTreeWidget(this);
    m_tree->setHeaderHidden(true);
    auto* refresh = new QPushButton(QStringLiteral("&Aktualisieren"), this);
    connect(refresh, &QPushButton::clicked, this, [this] { Refresh(); });
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        // A null current item or an empty std::function is skipped, so the callback only ever
        // receives a real node's article number.
        if (item && m_position)
            m_position(NrOf(item));
    });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(refresh);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(m_tree);
    lay->addLayout(buttons);
    resize(420, 360);
    Refresh();
}

int TSonderpreise_Setbaum::NrOf(const QTreeWidgetItem* item)
{
    // A null item gives 0; otherwise the number is the user-role value that Fill stored.
    return item ? item->data(0, Qt::UserRole).toInt() : 0;
}

void TSonderpreise_Setbaum::Fill(QTreeWidgetItem* item, const SetTreeNode& node)
{
    item->setText(0, node.text);
    item->setData(0, Qt::UserRole, node.nr);
    item->setToolTip(0, QStringLiteral("Sonderpreis-Nr. %1").arg(node.nr));
    if (node.repeated) // a cycle stored in the database: shown, not walked again
        item->setText(0, node.text + QStringLiteral("  (bereits enthalten)"));
    // Recurses depth-first; each child item is created with item as its parent, so the tree widget
    // owns it and frees it on the next clear.
    for (const SetTreeNode& child : node.children)
        Fill(new QTreeWidgetItem(item), child);
}

void TSonderpreise_Setbaum::Refresh()
{
    // Positioning the article window while the tree is rebuilt would jump around.
    const QSignalBlocker quiet(m_tree);
    m_tree->clear();
    // On a database error the tree stays empty after the clear and the message appears in an alert
    // rather than being thrown to the caller, including the constructor.
    try {
        const SetTreeNode root = TSonderpreiseData::SetTree(m_transaction, m_nr, m_references);
        auto* top = new QTreeWidgetItem(m_tree);
        Fill(top, root);
        // Every level is opened so the whole set structure is visible at once.
        m_tree->expandAll();
    } catch (const kv::Error& e) {
        AlertForm(this)->Error(e.message());
    }
}

} // namespace kv::sales::articles
