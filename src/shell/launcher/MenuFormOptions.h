#pragma once
// "Ansicht": a borderless popup under the button with the views and the groupings.
#include <QFrame>

#include <functional>

class QListWidget;

namespace kv {

class TMenuForm1Options : public QFrame {
    Q_OBJECT
public:
    explicit TMenuForm1Options(QWidget* parent = nullptr);

    // Shows the popup below `anchor` with the current choices marked.
    void Popup(QWidget* anchor, int view, int groupingColumn);

    std::function<void(int view)> OnView;
    std::function<void(int groupingColumn)> OnGrouping;

    QListWidget* Views() const { return m_views; }
    QListWidget* Groupings() const { return m_groupings; }

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QListWidget* m_views = nullptr;
    QListWidget* m_groupings = nullptr;
};

} // namespace kv
