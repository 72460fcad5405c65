#pragma once
// A grid delegate for windows that colour rows by their data (grey inactive rows, bold
// groups …): it paints each cell on the grid's own background (alternating rows, current
// row), lets the window set font and colours per row, and may draw a picture instead of the
// first column's text.
#include <QPixmap>
#include <QStyledItemDelegate>

#include <functional>

namespace kv {

class TOBK_Grid;

class GridRowDelegate : public QStyledItemDelegate {
public:
    using Style = std::function<void(int row, QStyleOptionViewItem& option)>;
    using Picture = std::function<QPixmap(int row)>;

    // `alternate`: odd rows other than the current one get the light alternate colour.
    GridRowDelegate(TOBK_Grid* grid, bool alternate, Style style, Picture picture = {});

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

    static constexpr int kAlternateRowColor = 16119285; // BGR

private:
    TOBK_Grid* m_grid;
    bool m_alternate;
    Style m_style;
    Picture m_picture;
};

} // namespace kv
