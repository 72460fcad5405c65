#pragma once
// The start-up splash, which doubles as the program information box.
#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace kv {

class IMainSplash {
public:
    virtual ~IMainSplash() = default;
    virtual void Show() = 0;
    virtual void Close() = 0;
    virtual void ShowInfo() = 0;
    virtual QProgressBar* ProgressBar() = 0;
    // Into the version line when isVersion, else the second line; a line shows only with text.
    virtual void SetText(const QString& text, bool isVersion) = 0;
};

class TMainSplash final : public QWidget, public IMainSplash {
    Q_OBJECT
public:
    TMainSplash();
    ~TMainSplash() override;

    void Show() override;
    void Close() override;
    void ShowInfo() override;
    QProgressBar* ProgressBar() override;
    void SetText(const QString& text, bool isVersion) override;

    // Read by tests.
    int gradientStyle() const { return m_style; }
    QColor startColor() const { return m_start; }
    int rotation() const { return m_rotation; }
    int direction() const { return m_direction; }
    bool fading() const { return m_fading; }
    bool colourTimerActive() const;
    QPushButton* okButton() const { return m_ok; }
    QLabel* versionLabel() const { return m_version; }
    QLabel* secondLabel() const { return m_second; }
    void animationTick();   // one 20 ms step
    void stopAnimation() { m_stopRequested = true; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void chooseLook();
    void fadeStep();
    void paintGradient(QPainter& p, const QRect& area, int rotation) const;
    void paintLogo(QPainter& p, const QRect& area) const;

    QLabel* m_version = nullptr;
    QLabel* m_second = nullptr;
    QPushButton* m_ok = nullptr;
    QProgressBar* m_progress = nullptr;
    QTimer* m_animation = nullptr;
    QTimer* m_colour = nullptr;
    QTimer* m_fade = nullptr;
    int m_style = 1;
    QColor m_start;
    int m_rotation = 0;
    int m_direction = 1;
    bool m_stopRequested = false;
    bool m_fading = false;
    QPoint m_dragOffset;
};

// The one splash window, created on request; null after it was destroyed.
TMainSplash* MainSplash();
TMainSplash* ExistingMainSplash();

} // namespace kv
