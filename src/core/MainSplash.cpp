/*
 * Draws a frameless, always-on-top splash window. Its upper part shows a gradient that swings back
 * and forth behind a drawn logo; below it are version and status labels, a progress bar and an OK
 * button. MainSplash creates the single instance on demand, and a QPointer forgets it once the
 * window deletes itself on close. Three timers drive the window: the 20 ms animation tick turns
 * the gradient's angle, the 5 s colour timer, started only by ShowInfo, picks a new look, and the
 * 10 ms fade timer lowers the opacity after Close until the window closes.
 */
#include "core/MainSplash.h"

#include "platform/dbwidgets/BgrColor.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace kv {

namespace {

// Becomes null by itself when the window is deleted, which WA_DeleteOnClose does on close.
QPointer<TMainSplash> g_splash;

// Start colours in BGR form, converted by fromBgr; chooseLook picks one at random.
constexpr quint32 kStartColours[] = {12615935, 8421440, 4210816, 12615680, 12615808, 8404992, 4227072};
// The style value that selects the symmetric conical sweep in paintGradient.
constexpr int kButterflyStyle = 24;

} // namespace

TMainSplash* ExistingMainSplash() { return g_splash.data(); }

TMainSplash* MainSplash()
{
    // A closed splash no longer exists, so a later call builds a new one with a fresh look.
    if (!g_splash)
        g_splash = new TMainSplash;
    return g_splash.data();
}

TMainSplash::TMainSplash()
    : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool)
{
    setObjectName(QStringLiteral("MainSplash"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Kordavent"));
    setFixedSize(814, 500);

    auto* layout = new QVBoxLayout(this);
    // The top margin of 330 puts the labels below the animated upper area, which is 300 of the 500
    // pixels high.
    layout->setContentsMargins(40, 330, 40, 24);
    m_version = new QLabel(QStringLiteral("Version"), this);
    m_second = new QLabel(this);
    m_second->setVisible(false);
    for (QLabel* l : {m_version, m_second}) {
        l->setStyleSheet(QStringLiteral("color: white; font-size: 13pt; background: transparent;"));
        layout->addWidget(l);
    }
    m_progress = new QProgressBar(this);
    m_progress->setVisible(false);
    layout->addWidget(m_progress);
    layout->addStretch();
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setVisible(false);
    m_ok->setDefault(true);
    layout->addWidget(m_ok, 0, Qt::AlignRight);
    // OK starts the fade rather than closing the window at once.
    connect(m_ok, &QPushButton::clicked, this, &TMainSplash::Close);

    chooseLook();

    m_animation = new QTimer(this);
    m_animation->setInterval(20);
    connect(m_animation, &QTimer::timeout, this, &TMainSplash::animationTick);
    m_animation->start();

    m_colour = new QTimer(this);
    m_colour->setInterval(5000);
    connect(m_colour, &QTimer::timeout, this, [this] {
        chooseLook();
        update();
    });

    m_fade = new QTimer(this);
    m_fade->setInterval(10);
    connect(m_fade, &QTimer::timeout, this, &TMainSplash::fadeStep);

    // The window is centred on the primary screen's available area; without a screen it stays
    // where Qt placed it.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

TMainSplash::~TMainSplash() = default;

void TMainSplash::chooseLook()
{
    auto* rng = QRandomGenerator::global();
    // bounded(24) gives 0 to 23, and 0 becomes 24, so styles run from 1 to 24 and the butterfly
    // has one chance in 24.
    m_style = int(rng->bounded(24));
    if (m_style == 0)
        m_style = kButterflyStyle;
    m_start = fromBgr(int(kStartColours[rng->bounded(int(std::size(kStartColours)))]));
}

bool TMainSplash::colourTimerActive() const { return m_colour->isActive(); }

void TMainSplash::animationTick()
{
    // A stop takes effect at the next tick: the direction is zeroed and the timer stops, which
    // freezes the current angle.
    if (m_stopRequested) {
        m_direction = 0;
        m_animation->stop();
        return;
    }
    // Adding 256 keeps the modulo non-negative: 0 with direction -1 gives 255. Counting up from 0,
    // the value turns at 100, runs down through 0 to 156 and turns again, so each swing takes 200
    // steps, which is 4 s at 20 ms a step.
    m_rotation = (m_rotation + m_direction + 256) % 256;
    if (m_rotation == 156)
        m_direction = 1;
    else if (m_rotation == 100)
        m_direction = -1;
    update();
}

void TMainSplash::Show()
{
    show();
    raise();
}

void TMainSplash::Close()
{
    // Repeated calls, such as a key press followed by the OK button, do not restart the fade.
    if (m_fading)
        return;
    m_fading = true;
    m_fade->start();
}

void TMainSplash::fadeStep()
{
    // 255 down in steps of 2 while above 55, then the window goes.
    const int alpha = int(windowOpacity() * 255.0 + 0.5) - 2;
    // A window that is not visible closes at the first step.
    if (alpha > 55 && isVisible()) {
        setWindowOpacity(alpha / 255.0);
        return;
    }
    m_fade->stop();
    // close() also deletes the window, because WA_DeleteOnClose is set.
    close();
}

void TMainSplash::ShowInfo()
{
    m_ok->setVisible(true);
    m_ok->setFocus();
    // Only the information box changes its look every 5 s; the start-up splash keeps its first
    // look.
    m_colour->start();
    Show();
}

QProgressBar* TMainSplash::ProgressBar() { return m_progress; }

void TMainSplash::SetText(const QString& text, bool isVersion)
{
    QLabel* label = isVersion ? m_version : m_second;
    label->setText(text);
    // An empty text hides its label, so the layout closes the gap.
    label->setVisible(!text.isEmpty());
}

void TMainSplash::paintGradient(QPainter& p, const QRect& area, int rotation) const
{
    // Rotation 0 to 255 maps to 0 to 360 degrees; for example, 64 gives 90.
    const double angle = rotation * 360.0 / 256.0;
    const QPointF c = area.center();
    // The other styles fall into three kinds by (style-1)%3: 1, 4, 7 … are linear, 2, 5, 8 …
    // radial, and 3, 6, 9 … a plain conical sweep.
    const int kind = m_style == kButterflyStyle ? 0 : 1 + (m_style - 1) % 3;
    QBrush brush;
    switch (kind) {
    case 0: {  // butterfly: a symmetric conical sweep
        QConicalGradient g(c, angle);
        g.setColorAt(0.0, m_start);
        g.setColorAt(0.25, Qt::black);
        g.setColorAt(0.5, m_start);
        g.setColorAt(0.75, Qt::black);
        g.setColorAt(1.0, m_start);
        brush = QBrush(g);
        break;
    }
    case 1: {
        const double r = qDegreesToRadians(angle);
        // The gradient line runs through the centre along the angle and reaches half the width and
        // height, so its ends sweep an ellipse.
        const QPointF d(std::cos(r) * area.width() / 2.0, std::sin(r) * area.height() / 2.0);
        QLinearGradient g(c - d, c + d);
        g.setColorAt(0.0, m_start);
        g.setColorAt(1.0, Qt::black);
        brush = QBrush(g);
        break;
    }
    case 2: {
        const double r = qDegreesToRadians(angle);
        // The centre moves on an 80 by 40 ellipse as the angle turns; the radius stays fixed at
        // 0.6 of the width.
        QRadialGradient g(c + QPointF(std::cos(r) * 80, std::sin(r) * 40), area.width() * 0.6);
        g.setColorAt(0.0, m_start);
        g.setColorAt(1.0, Qt::black);
        brush = QBrush(g);
        break;
    }
    default: {
        QConicalGradient g(c, angle);
        g.setColorAt(0.0, m_start);
        g.setColorAt(0.5, Qt::black);
        g.setColorAt(1.0, m_start);
        brush = QBrush(g);
        break;
    }
    }
    p.fillRect(area, brush);
}

void TMainSplash::paintLogo(QPainter& p, const QRect& area) const
{
    // A folded carton with a label: what the company makes.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF o(area.left() + 60, area.top() + 70);
    QPainterPath front;
    front.addRect(QRectF(o, QSizeF(120, 100)));
    QPainterPath top;
    top.moveTo(o);
    top.lineTo(o + QPointF(40, -35));
    top.lineTo(o + QPointF(160, -35));
    top.lineTo(o + QPointF(120, 0));
    top.closeSubpath();
    QPainterPath side;
    side.moveTo(o + QPointF(120, 0));
    side.lineTo(o + QPointF(160, -35));
    side.lineTo(o + QPointF(160, 65));
    side.lineTo(o + QPointF(120, 100));
    side.closeSubpath();
    p.setPen(QPen(QColor(255, 255, 255, 200), 2));
    p.fillPath(front, QColor(210, 170, 110));
    p.fillPath(top, QColor(235, 200, 140));
    p.fillPath(side, QColor(180, 140, 85));
    p.drawPath(front);
    p.drawPath(top);
    p.drawPath(side);
    p.fillRect(QRectF(o + QPointF(20, 30), QSizeF(80, 45)), Qt::white);
    p.setPen(QPen(Qt::black, 1));
    // Fourteen bars at 5 px spacing: every third bar, starting with the first, is 3 px wide, and
    // the rest are 2 px.
    for (int i = 0; i < 14; ++i)
        p.fillRect(QRectF(o + QPointF(26 + i * 5, 38), QSizeF(i % 3 ? 2 : 3, 22)), Qt::black);
    p.setPen(Qt::white);
    QFont f = font();
    f.setPointSize(40);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRectF(area.left() + 260, area.top() + 40, area.width() - 280, 80),
               Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Kordavent"));
    f.setPointSize(13);
    f.setBold(false);
    p.setFont(f);
    p.drawText(QRectF(area.left() + 262, area.top() + 115, area.width() - 280, 30), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Verpackungen und Etiketten – Auftrag bis Rechnung"));
    p.restore();
}

void TMainSplash::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // At the fixed 814×500 size, the upper area is 300 rows high and the lower area takes the
    // other 200.
    const QRect upper(0, 0, width(), height() * 3 / 5);
    const QRect lower(0, upper.bottom() + 1, width(), height() - upper.height());
    // The start colour is laid down first, under both gradients.
    p.fillRect(rect(), m_start);
    paintGradient(p, upper, m_rotation);
    // The lower area always uses angle 0, so only the upper part moves.
    paintGradient(p, lower, 0);
    paintLogo(p, upper);
}

void TMainSplash::keyPressEvent(QKeyEvent* event)
{
    // Every key but Backspace and Tab (virtual key codes up to 12) closes the window.
    if (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) {
        QWidget::keyPressEvent(event);
        return;
    }
    // Any other key, including Escape and Enter, starts the fade.
    Close();
}

void TMainSplash::mousePressEvent(QMouseEvent* event)
{
    // The offset between the pointer and the window's corner lets the frameless window be dragged.
    if (event->button() == Qt::LeftButton)
        m_dragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
}

void TMainSplash::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() & Qt::LeftButton)
        move(event->globalPosition().toPoint() - m_dragOffset);
}

void TMainSplash::mouseDoubleClickEvent(QMouseEvent*)
{
    // Freezes the gradient at the next animation tick.
    m_stopRequested = true;
}

} // namespace kv
