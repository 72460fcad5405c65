#pragma once
// The small progress window: picture, text and a thin progress bar along the bottom.
#include "base/Prompts.h"

#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

class QLabel;
class QProgressBar;
class QTimer;

namespace kv {


// Creates the progress window through the installed dialogs and shows it; the window
// closes when the last reference is released. `owner` is the window to centre on.
std::shared_ptr<ISplash> ShowProgress(QWidget* owner, const QString& text, const QPixmap& picture = {},
                                      bool noProgress = false);

// The Qt window behind ISplash.
class TSplashForm final : public QWidget {
    Q_OBJECT
public:
    TSplashForm(QWidget* owner, const QString& text, const QPixmap& picture, bool noProgress);
    ~TSplashForm() override;

    QLabel* textLabel() const { return m_text; }
    QLabel* pictureBox() const { return m_picture; }
    QProgressBar* progressBar() const { return m_progress; }
    void setText(const QString& text);
    void setPicture(const QPixmap& picture);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLabel* m_text = nullptr;
    QLabel* m_picture = nullptr;
    QProgressBar* m_progress = nullptr;
    QTimer* m_fade = nullptr;
};

// ISplash over a TSplashForm; releasing it closes and frees the window.
class TSplash final : public ISplash {
public:
    TSplash(QWidget* owner, const QString& text, const QPixmap& picture, bool noProgress);
    ~TSplash() override;

    QString Text() const override;
    void SetText(const QString& text) override;
    void SetPosition(int position) override;
    int Position() const override;
    void SetMax(int maximum) override;
    int Max() const override;
    void Hide() override;
    void SetPosText(int position, const QString& text) override;

    TSplashForm* form() const { return m_form; }

private:
    QPointer<TSplashForm> m_form; // the owner window may take it down first
};

} // namespace kv
