/*
 * Paints each grid cell on the background the grid supplies for it, optionally with the alternate
 * colour on odd rows other than the current one, and clears the style's selection so that
 * background stays visible. A window's style callback adjusts each row's font and colours. A
 * picture callback replaces column 0's content with a centred pixmap.
 */
#include "platform/dbwidgets/GridRowDelegate.h"

#include "platform/dbwidgets/BgrColor.h"
#include "platform/dbwidgets/TOBK_Grid.h"

#include <QPainter>

namespace kv {

GridRowDelegate::GridRowDelegate(TOBK_Grid* grid, bool alternate, Style style, Picture picture)
    : QStyledItemDelegate(grid), m_grid(grid), m_alternate(alternate), m_style(std::move(style)),
      m_picture(std::move(picture))
{
}

void GridRowDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QColor back = m_grid->cellBackground(index.row(), index.column());
    // With alternate on, row 3 (odd and not current) gets the alternate colour. Row 2, or row 3
    // while it is current, keeps the grid's background.
    if (m_alternate && index.row() != m_grid->currentIndex().row() && index.row() % 2 == 1)
        back = fromBgr(kAlternateRowColor);
    p->fillRect(option.rect, back);
    QStyleOptionViewItem opt = option;
    // The background above already shows the current row; the style's selection would hide it.
    opt.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
    // Whenever a picture callback exists, column 0 never draws its text; a null pixmap leaves only
    // the background.
    if (m_picture && index.column() == 0) {
        const QPixmap pic = m_picture(index.row());
        if (!pic.isNull()) {
            const QPoint at = option.rect.center() - QPoint(pic.width() / 2, pic.height() / 2);
            p->drawPixmap(at, pic);
        }
        return;
    }
    QStyledItemDelegate::paint(p, opt, index);
}

void GridRowDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    // Runs after the base class filled font, colours and text from the model, so the callback's
    // changes override them.
    if (m_style)
        m_style(index.row(), *option);
}

} // namespace kv
