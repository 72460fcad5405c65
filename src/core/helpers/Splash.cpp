/*
 * Builds the small progress window and its ISplash handle. TSplashForm is a frameless,
 * always-on-top tool window with a picture at the left, word-wrapped text and a 6-pixel progress
 * bar along the bottom, and it fades in each time it is shown. TSplash creates and shows the form
 * in its constructor and deletes it in its destructor. Every TSplash accessor first checks the
 * guarded pointer, because the owner window may delete the form first; a gone form yields an empty
 * text and 0.
 */
#include "core/helpers/Splash.h"

#include "core/helpers/GuiHelpers.h"

#include <QApplication>
#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QTimer>

namespace kv {

TSplashForm::TSplashForm(QWidget* owner, const QString& text, const QPixmap& picture, bool noProgress)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    // The window appears without taking focus from the window the user is working in.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedSize(324, 70);
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPixelSize(11);
    setFont(f);

    auto* frame = new QFrame(this);
    frame->setFrameStyle(QFrame::Panel | QFrame::Raised);
    // The raised frame covers the whole 324x70 area; it is created before the labels, so they are
    // drawn above it.
    frame->setGeometry(rect());

    m_picture = new QLabel(this);
    m_picture->setGeometry(10, 10, 32, 32);
    setPicture(picture);

    m_text = new QLabel(this);
    // The text runs from x=70 down to y=64 (70 - 6), so it is centred vertically in the area above
    // the bar.
    m_text->setGeometry(70, 0, 238, height() - 6);
    m_text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_text->setWordWrap(true);
    m_text->setText(text);

    m_progress = new QProgressBar(this);
    // The bar fills the bottom strip from y=64 across the full width.
    m_progress->setGeometry(0, height() - 6, width(), 6);
    m_progress->setTextVisible(false);
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    m_progress->setStyleSheet(QStringLiteral(
        "QProgressBar { border: 0; background: transparent; }"
        "QProgressBar::chunk { background: qlineargradient(x1:0, y1:0, x2:1, y2:0,"
        " stop:0 #f0fbff, stop:1 #000080); }"));
    // With noProgress the bar only becomes invisible; it still exists, so SetPosition keeps
    // working on it.
    m_progress->setVisible(!noProgress);

    // Fade in when shown: opacity in steps of 10 out of 255.
    m_fade = new QTimer(this);
    m_fade->setInterval(1);
    // Starting from 0, each tick adds 10/255. After 25 ticks the value reaches 250/255, so the
    // opacity is set to exactly 1.0 and the timer stops.
    connect(m_fade, &QTimer::timeout, this, [this] {
        const double next = windowOpacity() + 10.0 / 255.0;
        if (next >= 250.0 / 255.0) {
            setWindowOpacity(1.0);
            m_fade->stop();
        } else {
            setWindowOpacity(next);
        }
    });

    // With an owner, CenterForm places the window. Without one, it is centred in the primary
    // screen's available area, or left where it is when there is no screen.
    if (owner)
        CenterForm(this);
    else if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

TSplashForm::~TSplashForm() = default;

void TSplashForm::setText(const QString& text)
{
    m_text->setText(text);
    if (isVisible())
        m_text->repaint(); // long work on the GUI thread leaves no time for a paint event
}

void TSplashForm::setPicture(const QPixmap& picture)
{
    if (picture.isNull()) {
        m_picture->clear();
        return;
    }
    // A 32x32 picture is used as it is; any other size is scaled to fit, keeping its aspect ratio,
    // so 64x48 becomes 32x24.
    if (picture.size() == QSize(32, 32))
        m_picture->setPixmap(picture);
    else
        m_picture->setPixmap(picture.scaled(32, 32, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void TSplashForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Opacity is reset on every show, so a window that was hidden and shown again fades in again.
    setWindowOpacity(0.0);
    m_fade->start();
}

TSplash::TSplash(QWidget* owner, const QString& text, const QPixmap& picture, bool noProgress)
    : m_form(new TSplashForm(owner, text, picture, noProgress))
{
    m_form->show();
}

TSplash::~TSplash()
{
    // When the owner has already deleted the form, the pointer is null and this delete does
    // nothing.
    delete m_form;
}

QString TSplash::Text() const
{
    return m_form ? m_form->textLabel()->text() : QString();
}

void TSplash::SetText(const QString& text)
{
    if (m_form)
        m_form->setText(text);
}

void TSplash::SetPosition(int position)
{
    if (!m_form)
        return;
    // The position is clamped to the bar's range: with a maximum of 100, 150 becomes 100 and -5
    // becomes 0.
    m_form->progressBar()->setValue(qBound(m_form->progressBar()->minimum(), position, Max()));
    // The bar is repainted at once, for the same reason as the text in setText.
    if (m_form->isVisible())
        m_form->progressBar()->repaint();
}

int TSplash::Position() const
{
    return m_form ? m_form->progressBar()->value() : 0;
}

void TSplash::SetMax(int maximum)
{
    if (m_form)
        m_form->progressBar()->setMaximum(maximum);
}

int TSplash::Max() const
{
    return m_form ? m_form->progressBar()->maximum() : 0;
}

void TSplash::Hide()
{
    if (m_form)
        m_form->hide();
}

void TSplash::SetPosText(int position, const QString& text)
{
    SetPosition(position);
    SetText(text);
}

} // namespace kv
