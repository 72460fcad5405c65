#pragma once
// The set tree of a customer article: its components, recursively ("Positionen"), or the sets
// that use it ("Referenzen"). Selecting a node positions the article window on that article.
#include <QWidget>

#include <functional>

class QTreeWidget;
class QTreeWidgetItem;

namespace kv::fb {
class Transaction;
}

namespace kv::sales::articles {

struct SetTreeNode;

class TSonderpreise_Setbaum : public QWidget {
    Q_OBJECT
public:
    // `transaction` reads the tree; `position` is called with the chosen article number.
    TSonderpreise_Setbaum(kv::fb::Transaction& transaction, int nr, bool references,
                          std::function<void(int nr)> position, QWidget* parent = nullptr);

    QTreeWidget* Tree() const { return m_tree; }
    void Refresh(); // "&Aktualisieren"
    // The article a tree item stands for.
    static int NrOf(const QTreeWidgetItem* item);

private:
    void Fill(QTreeWidgetItem* item, const SetTreeNode& node);

    kv::fb::Transaction& m_transaction;
    int m_nr;
    bool m_references;
    std::function<void(int)> m_position;
    QTreeWidget* m_tree = nullptr;
};

} // namespace kv::sales::articles
