/*
 * Three Qt widgets: a frame that shows a drop shadow while the pointer is over it, a captioned
 * frame the user can drag by its caption and resize by its borders, and a combo box that sizes
 * itself to its items. The captioned frame runs a small drag cycle. A press records the grabbed
 * edges, the global press point and the starting geometry. Each move then recomputes the geometry
 * from that start through dragTo, and a release ends the drag. Between drags, moves only change
 * the cursor to match the border under the pointer.
 */
#include "platform/dbwidgets/Panels.h"

#include <QGraphicsDropShadowEffect>
#include <QMouseEvent>
#include <QPainter>

namespace kv {

TOBK_Panel::TOBK_Panel(QWidget* parent) : QFrame(parent)
{
    setFrameShape(QFrame::StyledPanel);
    setAttribute(Qt::WA_Hover);
}

void TOBK_Panel::setHovered(bool on)
{
    m_hovered = on;
    if (on) {
        // A new shadow is made on each hover; setGraphicsEffect deletes any effect already
        // installed, and passing null on leave deletes the shadow.
        auto* shadow = new QGraphicsDropShadowEffect(this);
        shadow->setBlurRadius(10);
        shadow->setOffset(3, 3);
        shadow->setColor(QColor(0, 0, 0, 90));
        setGraphicsEffect(shadow);
    } else {
        setGraphicsEffect(nullptr);
    }
}

void TOBK_Panel::enterEvent(QEnterEvent* e)
{
    setHovered(true);
    QFrame::enterEvent(e);
}

void TOBK_Panel::leaveEvent(QEvent* e)
{
    setHovered(false);
    QFrame::leaveEvent(e);
}

TOBK_SMPanel::TOBK_SMPanel(const QString& caption, QWidget* parent) : QFrame(parent), Caption(caption)
{
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Raised);
    setMouseTracking(true);
    setMinimumSize(60, 40);
    // The top margin of CaptionHeight keeps child layouts out of the caption strip painted in
    // paintEvent, and the side and bottom margins leave the grab borders free.
    setContentsMargins(BorderWidth, CaptionHeight, BorderWidth, BorderWidth);
}

Qt::Edges TOBK_SMPanel::edgesAt(const QPoint& p) const
{
    Qt::Edges e;
    // With width 100 and BorderWidth 5, x below 5 grabs the left edge and x from 95 up grabs the
    // right; a corner grabs two edges.
    if (p.x() < BorderWidth) e |= Qt::LeftEdge;
    if (p.x() >= width() - BorderWidth) e |= Qt::RightEdge;
    if (p.y() < BorderWidth) e |= Qt::TopEdge;
    if (p.y() >= height() - BorderWidth) e |= Qt::BottomEdge;
    // Edges missing from ResizeEdges are masked out, so a disabled border acts like the inside.
    return e & ResizeEdges;
}

void TOBK_SMPanel::dragTo(Qt::Edges edges, const QPoint& d, const QRect& start)
{
    QRect g = start;
    if (!edges) {
        g.translate(d);
        if (QWidget* p = parentWidget()) {
            // Stays inside the parent.
            g.moveLeft(qBound(0, g.left(), qMax(0, p->width() - g.width())));
            g.moveTop(qBound(0, g.top(), qMax(0, p->height() - g.height())));
        }
        setGeometry(g);
        return;
    }
    const QSize minS = minimumSize(), maxS = maximumSize();
    // Each grabbed edge moves by the delta while the opposite edge stays put, clamped so the size
    // stays within min and max. With start left 10, right 109 and min width 60, left can reach 50
    // at most, so a drag of +70 stops there. Resizing is not held inside the parent.
    if (edges & Qt::LeftEdge) g.setLeft(qBound(start.right() - maxS.width() + 1, start.left() + d.x(), start.right() - minS.width() + 1));
    if (edges & Qt::RightEdge) g.setRight(qBound(start.left() + minS.width() - 1, start.right() + d.x(), start.left() + maxS.width() - 1));
    if (edges & Qt::TopEdge) g.setTop(qBound(start.bottom() - maxS.height() + 1, start.top() + d.y(), start.bottom() - minS.height() + 1));
    if (edges & Qt::BottomEdge) g.setBottom(qBound(start.top() + minS.height() - 1, start.bottom() + d.y(), start.top() + maxS.height() - 1));
    setGeometry(g);
}

void TOBK_SMPanel::paintEvent(QPaintEvent* e)
{
    QFrame::paintEvent(e);
    QPainter p(this);
    // The caption strip spans the inside of the frame from the frame width down to CaptionHeight.
    const QRect cap(frameWidth(), frameWidth(), width() - 2 * frameWidth(), CaptionHeight - frameWidth());
    p.fillRect(cap, palette().color(QPalette::Highlight));
    p.setPen(palette().color(QPalette::HighlightedText));
    p.drawText(cap.adjusted(6, 0, -6, 0), Qt::AlignLeft | Qt::AlignVCenter, Caption);
}

void TOBK_SMPanel::mousePressEvent(QMouseEvent* e)
{
    const QPoint pos = e->position().toPoint();
    m_edges = edgesAt(pos);
    m_pressGlobal = e->globalPosition().toPoint();
    // Moves are applied relative to this start geometry rather than added step by step.
    m_startGeometry = geometry();
    // A border grab wins over the caption, so the top border inside the caption area resizes; a
    // caption move also needs Movable.
    if (m_edges) m_drag = Drag::Resize;
    else if (Movable && pos.y() < CaptionHeight) m_drag = Drag::Move;
    else m_drag = Drag::None;
    QFrame::mousePressEvent(e);
}

void TOBK_SMPanel::mouseMoveEvent(QMouseEvent* e)
{
    // The mouse tracking set in the constructor delivers moves with no button held, which only
    // update the cursor.
    if (m_drag == Drag::None) {
        const Qt::Edges edges = edgesAt(e->position().toPoint());
        const bool h = edges & (Qt::LeftEdge | Qt::RightEdge), v = edges & (Qt::TopEdge | Qt::BottomEdge);
        // Top-left and bottom-right corners take the back-slash diagonal cursor; the other two
        // corners take the slash one.
        const bool diag1 = (edges & Qt::LeftEdge && edges & Qt::TopEdge) || (edges & Qt::RightEdge && edges & Qt::BottomEdge);
        setCursor(h && v ? (diag1 ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor)
                  : h    ? Qt::SizeHorCursor
                  : v    ? Qt::SizeVerCursor
                         : Qt::ArrowCursor);
    } else {
        // The delta is taken in global coordinates, so it does not change as the panel moves under
        // the pointer.
        dragTo(m_drag == Drag::Resize ? m_edges : Qt::Edges(), e->globalPosition().toPoint() - m_pressGlobal, m_startGeometry);
    }
    QFrame::mouseMoveEvent(e);
}

void TOBK_SMPanel::mouseReleaseEvent(QMouseEvent* e)
{
    m_drag = Drag::None;
    QFrame::mouseReleaseEvent(e);
}

TOBK_ComboBox::TOBK_ComboBox(QWidget* parent) : QComboBox(parent) { setSizeAdjustPolicy(QComboBox::AdjustToContents); }

} // namespace kv
