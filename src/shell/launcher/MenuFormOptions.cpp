/*
 * Builds the borderless popup that offers the launcher's views and groupings as two icon lists,
 * one above the other. Clicking a row reports it at once: OnView gets the row index, and
 * OnGrouping gets the row translated into a stored grouping column. A double click on a row or on
 * the frame closes the popup. Popup marks the current choices before showing, so it is called each
 * time the popup opens.
 */
#include "shell/launcher/MenuFormOptions.h"

#include "shell/launcher/MenuModel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QVBoxLayout>

namespace kv {

namespace {

// Small pictures of the arrangements, drawn rather than shipped.
QIcon ViewIcon(int kind)
{
    QPixmap pm(20, 20);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x4a, 0x6f, 0x9c));
    // Kinds 0 to 3 each draw their own pattern, and every other value falls into the default case;
    // the five view rows take kinds 0 to 4 in order, so the last view uses the default picture.
    switch (kind) {
    case 0: for (int y = 2; y < 18; y += 8) { p.drawRect(2, y, 6, 6); p.drawRect(10, y + 1, 8, 2); } break;
    case 1: for (int y = 2; y < 18; y += 9) for (int x = 2; x < 18; x += 9) p.drawRect(x, y, 7, 7); break;
    case 2: for (int y = 2; y < 18; y += 5) for (int x = 2; x < 18; x += 9) p.drawRect(x, y, 7, 3); break;
    case 3: for (int y = 2; y < 18; y += 5) p.drawRect(2, y, 16, 3); break;
    default: for (int y = 2; y < 18; y += 4) { p.drawRect(2, y, 5, 2); p.drawRect(9, y, 9, 2); } break;
    }
    return QIcon(pm);
}

} // namespace

TMenuForm1Options::TMenuForm1Options(QWidget* parent) : QFrame(parent, Qt::Popup | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("MenuForm1Options"));
    setFrameShape(QFrame::StyledPanel);
    m_views = new QListWidget(this);
    m_groupings = new QListWidget(this);
    int kind = 0;
    for (const QString& name : ViewNames())
        new QListWidgetItem(ViewIcon(kind++), name, m_views);
    kind = 0;
    for (const QString& name : GroupingNames())
        new QListWidgetItem(ViewIcon(kind++ == 3 ? 3 : 4), name, m_groupings);
    for (QListWidget* list : {m_views, m_groupings}) {
        list->setFrameShape(QFrame::NoFrame);
        // Sized so that every row shows without scrolling: the first row's height times the row
        // count, plus a small margin. For example, 18-pixel rows and five views give 94.
        list->setFixedHeight(list->sizeHintForRow(0) * list->count() + 4);
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    auto* viewLabel = new QLabel(QStringLiteral("<b>Ansicht</b>"), this);
    auto* groupLabel = new QLabel(QStringLiteral("<b>Gruppierung</b>"), this);
    layout->addWidget(viewLabel);
    layout->addWidget(m_views);
    layout->addWidget(groupLabel);
    layout->addWidget(m_groupings);
    connect(m_views, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        if (OnView)
            OnView(m_views->row(item));
    });
    connect(m_groupings, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        if (OnGrouping)
            OnGrouping(GroupingColumn(m_groupings->row(item)));
    });
    connect(m_views, &QListWidget::itemDoubleClicked, this, &QWidget::hide);
    connect(m_groupings, &QListWidget::itemDoubleClicked, this, &QWidget::hide);
}

void TMenuForm1Options::Popup(QWidget* anchor, int view, int groupingColumn)
{
    m_views->setCurrentRow(view);
    // GroupingRow returns -1 for a column no row maps to, which leaves no grouping row current.
    m_groupings->setCurrentRow(GroupingRow(groupingColumn));
    adjustSize();
    if (anchor)
        move(anchor->mapToGlobal(QPoint(0, anchor->height())));
    show();
}

void TMenuForm1Options::mouseDoubleClickEvent(QMouseEvent* event)
{
    hide();
    QFrame::mouseDoubleClickEvent(event);
}

} // namespace kv
