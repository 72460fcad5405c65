/*
 * Builds the shell's passive text windows: a desktop alert that closes itself, and non-modal
 * dialogs that wrap a read-only plain-text or HTML view. Each window sets WA_DeleteOnClose, so it
 * is freed however it closes, whether by the timer or by the user. The two dialog functions return
 * the dialog so the caller can find its view and fill it.
 */
#include "shell/window/TextWindows.h"

#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextBrowser>
#include <QTimer>
#include <QVBoxLayout>

namespace kv {

namespace {

class DesktopAlert final : public QWidget {
public:
    DesktopAlert(const QString& header, const QString& text, int milliseconds)
        : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus)
    {
        setObjectName(QStringLiteral("JvDesktopAlert"));
        // Deleting on close means the timer's close also frees the alert. Showing without
        // activating keeps the focus wherever the user is typing.
        setAttribute(Qt::WA_DeleteOnClose);
        setAttribute(Qt::WA_ShowWithoutActivating);
        auto* layout = new QVBoxLayout(this);
        auto* head = new QLabel(header, this);
        QFont f = head->font();
        f.setBold(true);
        head->setFont(f);
        auto* body = new QLabel(text, this);
        body->setWordWrap(true);
        layout->addWidget(head);
        layout->addWidget(body);
        setStyleSheet(QStringLiteral("background: #FFFFE1; border: 1px solid #808080;"));
        // The width is fixed at 320 and the height is whatever the word-wrapped text needs. The
        // alert then sits 12 pixels in from the bottom-right corner of the primary screen's
        // available area.
        resize(320, sizeHint().height());
        if (const QScreen* s = QGuiApplication::primaryScreen()) {
            const QRect r = s->availableGeometry();
            move(r.right() - width() - 12, r.bottom() - height() - 12);
        }
        // The timer uses this widget as its context, so if the alert was already closed and
        // deleted, the pending close is dropped.
        QTimer::singleShot(milliseconds, this, &QWidget::close);
    }
};

QDialog* textWindow(const QString& caption, QWidget* view)
{
    auto* dlg = new QDialog;
    dlg->setWindowTitle(caption);
    dlg->resize(700, 480);
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(dlg);
    // Reparenting makes the dialog own the view, so deleting the dialog on close deletes the view
    // as well.
    view->setParent(dlg);
    layout->addWidget(view);
    dlg->show();
    return dlg;
}

} // namespace

void ShowDesktopAlert(const QString& header, const QString& text, int milliseconds)
{
    (new DesktopAlert(header, text, milliseconds))->show();
}

QDialog* TextWindow(const QString& caption)
{
    auto* edit = new QPlainTextEdit;
    edit->setReadOnly(true);
    edit->setObjectName(QStringLiteral("Memo"));
    return textWindow(caption, edit);
}

QDialog* HtmlTextWindow(const QString& caption)
{
    auto* view = new QTextBrowser;
    view->setObjectName(QStringLiteral("Html"));
    return textWindow(caption, view);
}

} // namespace kv
