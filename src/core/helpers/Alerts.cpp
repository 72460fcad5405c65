#include "core/helpers/Alerts.h"

#include "base/Error.h"
#include "core/helpers/Splash.h"
#include "core/helpers/TextHelpers.h"

#include <QFileDialog>
#include <QGuiApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

namespace kv {

QString AlertCaption(AlertKind kind)
{
    switch (kind) {
    case AlertKind::Information:
        return QStringLiteral("Information");
    case AlertKind::Confirmation:
        return QStringLiteral("Bestätigung");
    case AlertKind::Warning:
        return QStringLiteral("Achtung");
    case AlertKind::Error:
        return QStringLiteral("Fehler");
    default:
        return QStringLiteral("Kordavent");
    }
}

std::unique_ptr<QMessageBox> MakeMessageBox(AlertKind kind, const QString& caption, const QString& text,
                                            AlertButtons buttons, QWidget* parent)
{
    auto box = std::make_unique<QMessageBox>(parent);
    box->setWindowTitle(caption);
    box->setText(text);
    switch (kind) {
    case AlertKind::Information:
        box->setIcon(QMessageBox::Information);
        break;
    case AlertKind::Confirmation:
        box->setIcon(QMessageBox::Question);
        break;
    case AlertKind::Warning:
        box->setIcon(QMessageBox::Warning);
        break;
    case AlertKind::Error:
        box->setIcon(QMessageBox::Critical);
        break;
    default:
        box->setIcon(QMessageBox::NoIcon);
    }
    auto add = [&](const QString& label, QMessageBox::ButtonRole role, int code) {
        QPushButton* b = box->addButton(label, role);
        b->setProperty("kvResult", code);
        return b;
    };
    switch (buttons) {
    case AlertButtons::Ok:
        box->setDefaultButton(add(QStringLiteral("OK"), QMessageBox::AcceptRole, kResultOk));
        break;
    case AlertButtons::Abort:
        box->setDefaultButton(add(QStringLiteral("Abbruch"), QMessageBox::RejectRole, kResultAbort));
        break;
    case AlertButtons::YesNo:
        box->setDefaultButton(add(QStringLiteral("Ja"), QMessageBox::YesRole, kResultYes));
        box->setEscapeButton(add(QStringLiteral("Nein"), QMessageBox::NoRole, kResultNo));
        break;
    case AlertButtons::YesNoCancel:
        box->setDefaultButton(add(QStringLiteral("Ja"), QMessageBox::YesRole, kResultYes));
        add(QStringLiteral("Nein"), QMessageBox::NoRole, kResultNo);
        box->setEscapeButton(add(QStringLiteral("Abbruch"), QMessageBox::RejectRole, kResultCancel));
        break;
    }
    return box;
}

namespace {

// Modal Qt dialogs. On the offscreen platform nobody could answer them, so they
// refuse instead of blocking for ever.
class QtDialogs final : public IDialogs {
public:
    int Box(AlertKind kind, const QString& caption, const QString& text, AlertButtons buttons,
            QWidget* parent) override
    {
        refuseWithoutScreen(text);
        auto box = MakeMessageBox(kind, caption, text, buttons, parent);
        box->exec();
        QAbstractButton* clicked = box->clickedButton();
        if (clicked)
            return clicked->property("kvResult").toInt();
        return buttons == AlertButtons::YesNo ? kResultNo
            : buttons == AlertButtons::YesNoCancel ? kResultCancel
            : buttons == AlertButtons::Abort ? kResultAbort
                                              : kResultOk;
    }

    std::optional<QString> Input(const QString& caption, const QString& prompt, const QString& defaultText,
                                 QWidget* parent) override
    {
        refuseWithoutScreen(prompt);
        QInputDialog dialog(parent);
        dialog.setWindowTitle(caption);
        dialog.setLabelText(prompt);
        dialog.setTextValue(defaultText);
        dialog.setOkButtonText(QStringLiteral("OK"));
        dialog.setCancelButtonText(QStringLiteral("Abbruch"));
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return dialog.textValue();
    }

    QString OpenFile(const QString& caption, const QString& folder, const QString& filter,
                     QWidget* parent) override
    {
        refuseWithoutScreen(caption);
        return QFileDialog::getOpenFileName(parent, caption, folder, filter);
    }

    QString SaveFile(const QString& caption, const QString& suggestion, const QString& filter,
                     QWidget* parent) override
    {
        refuseWithoutScreen(caption);
        return QFileDialog::getSaveFileName(parent, caption, suggestion, filter);
    }

    QString Folder(const QString& caption, const QString& folder, QWidget* parent) override
    {
        refuseWithoutScreen(caption);
        return QFileDialog::getExistingDirectory(parent, caption, folder);
    }

    std::shared_ptr<ISplash> Progress(QWidget* owner, const QString& text, const QPixmap& picture,
                                      bool noProgress) override
    {
        return std::make_shared<TSplash>(owner, text, picture, noProgress);
    }

private:
    static void refuseWithoutScreen(const QString& text)
    {
        if (QGuiApplication::platformName() == u"offscreen")
            throw Error(QStringLiteral("Dialog ohne Bildschirm: %1").arg(text));
    }
};

IDialogs* g_installed = nullptr;

QtDialogs& QtBackend()
{
    static QtDialogs dialogs;
    return dialogs;
}

class TAlertForm final : public IAlertForm {
public:
    explicit TAlertForm(QWidget* parent) : m_parent(parent) {}

    void Msg(const QString& text) override { show(AlertKind::Message, text, AlertButtons::Ok); }
    void Info(const QString& text) override { show(AlertKind::Information, text, AlertButtons::Ok); }
    bool Confirm(const QString& text) override
    {
        return show(AlertKind::Confirmation, text, AlertButtons::YesNo) == kResultYes;
    }
    bool WarnConfirm(const QString& text) override
    {
        return show(AlertKind::Warning, text, AlertButtons::YesNo) == kResultYes;
    }
    int YesNo(const QString& text) override { return show(AlertKind::Confirmation, text, AlertButtons::YesNo); }
    void Warning(const QString& text) override { show(AlertKind::Warning, text, AlertButtons::Ok); }
    void Error(const QString& text) override { show(AlertKind::Error, text, AlertButtons::Ok); }
    int YesNoCancel(const QString& text) override
    {
        return show(AlertKind::Confirmation, text, AlertButtons::YesNoCancel);
    }

private:
    int show(AlertKind kind, const QString& text, AlertButtons buttons)
    {
        return Dialogs().Box(kind, AlertCaption(kind), AlertLineBreaks(text), buttons, m_parent);
    }
    QWidget* m_parent;
};

} // namespace

IDialogs& Dialogs()
{
    return g_installed ? *g_installed : QtBackend();
}

IDialogs* InstallDialogs(IDialogs* dialogs)
{
    IDialogs* previous = g_installed;
    g_installed = dialogs;
    return previous;
}

std::shared_ptr<IAlertForm> AlertForm(QWidget* parent)
{
    return std::make_shared<TAlertForm>(parent);
}

bool MessageYesNo(const QString& text, QWidget* parent)
{
    return Dialogs().Box(AlertKind::Confirmation, AlertCaption(AlertKind::Confirmation), text,
                         AlertButtons::YesNo, parent)
        == kResultYes;
}

void MessageAbort(const QString& text, QWidget* parent)
{
    Dialogs().Box(AlertKind::Error, AlertCaption(AlertKind::Error), text, AlertButtons::Abort, parent);
}

void MessageOk(const QString& text, QWidget* parent)
{
    Dialogs().Box(AlertKind::Information, AlertCaption(AlertKind::Information), text, AlertButtons::Ok, parent);
}

std::optional<QString> InputBox(const QString& caption, const QString& prompt, const QString& defaultText,
                                QWidget* parent)
{
    return Dialogs().Input(caption, prompt, defaultText, parent);
}

QString ChooseOpenFile(const QString& caption, const QString& folder, const QString& filter, QWidget* parent)
{
    return Dialogs().OpenFile(caption, folder, filter, parent);
}

QString ChooseSaveFile(const QString& caption, const QString& suggestion, const QString& filter,
                       QWidget* parent)
{
    return Dialogs().SaveFile(caption, suggestion, filter, parent);
}

QString ChooseFolder(const QString& caption, const QString& folder, QWidget* parent)
{
    return Dialogs().Folder(caption, folder, parent);
}

std::shared_ptr<ISplash> ShowProgress(QWidget* owner, const QString& text, const QPixmap& picture,
                                      bool noProgress)
{
    return Dialogs().Progress(owner, text, picture, noProgress);
}

} // namespace kv
