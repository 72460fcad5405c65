#pragma once
// TOBK_Panel draws a shadow while the mouse is over it; TOBK_SMPanel can be moved by its
// caption area and resized at its borders within its minimum and maximum size;
// TOBK_ComboBox is the combo box of plant selections.
#include <QComboBox>
#include <QFrame>

namespace kv {

class TOBK_Panel : public QFrame {
    Q_OBJECT
public:
    explicit TOBK_Panel(QWidget* parent = nullptr);
    bool isHovered() const { return m_hovered; }

protected:
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;

private:
    void setHovered(bool on);
    bool m_hovered = false;
};

class TOBK_SMPanel : public QFrame {
    Q_OBJECT
public:
    explicit TOBK_SMPanel(const QString& caption = {}, QWidget* parent = nullptr);

    QString Caption;
    int CaptionHeight = 20;
    int BorderWidth = 5;
    bool Movable = true;
    Qt::Edges ResizeEdges = Qt::LeftEdge | Qt::TopEdge | Qt::RightEdge | Qt::BottomEdge;

    // The edges a point (panel coordinates) grabs for resizing; none inside.
    Qt::Edges edgesAt(const QPoint& pos) const;
    // Moves (no edges) or resizes as a drag by `globalDelta` from `startGeometry` would;
    // size stays within the limits and the panel within its parent.
    void dragTo(Qt::Edges edges, const QPoint& globalDelta, const QRect& startGeometry);

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    enum class Drag { None, Move, Resize };
    Drag m_drag = Drag::None;
    Qt::Edges m_edges;
    QPoint m_pressGlobal;
    QRect m_startGeometry;
};

// Plants: item text is the plant name, item data its number.
class TOBK_ComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TOBK_ComboBox(QWidget* parent = nullptr);
    void addPlant(int nr, const QString& name) { addItem(name, nr); }
    int plantNr() const { return currentData().isValid() ? currentData().toInt() : 0; }
    void setPlantNr(int nr) { setCurrentIndex(findData(nr)); }
    // Report parameter windows: the report script hands on the item index plus Tag, or the
    // item text when ReturnText is set.
    int Tag = 0;
    bool ReturnText = false;
};

} // namespace kv
