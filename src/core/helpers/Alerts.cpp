/*
 * Puts every user prompt behind the IPrompts interface. QtPrompts implements it with modal Qt
 * dialogs and is installed by InstallQtPrompts, while TAlertForm and the free helpers reach
 * dialogs only through Prompts(), Ask and Tell. MakeMessageBox builds a box whose buttons carry
 * their PromptAnswer in the "kvResult" property, and Box reads that property back after exec. Each
 * QtPrompts method except Progress throws kv::Error on the offscreen platform instead of opening a
 * dialog.
 */
#include "core/helpers/Alerts.h"

#include "base/Error.h"
#include "core/helpers/Splash.h"
#include "core/helpers/TextHelpers.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QListWidget>
#include <QGuiApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace kv {

// The box comes back unshown, so the caller decides how to run it. PromptKind::Message and any
// kind not listed get no icon.
std::unique_ptr<QMessageBox> MakeMessageBox(PromptKind kind, const QString& caption, const QString& text,
                                            PromptButtons buttons, QWidget* parent)
{
    auto box = std::make_unique<QMessageBox>(parent);
    box->setWindowTitle(caption);
    box->setText(text);
    switch (kind) {
    case PromptKind::Information:
        box->setIcon(QMessageBox::Information);
        break;
    case PromptKind::Confirmation:
        box->setIcon(QMessageBox::Question);
        break;
    case PromptKind::Warning:
        box->setIcon(QMessageBox::Warning);
        break;
    case PromptKind::Error:
        box->setIcon(QMessageBox::Critical);
        break;
    default:
        box->setIcon(QMessageBox::NoIcon);
    }
    // Each button stores its PromptAnswer as an int property, so the answer never depends on
    // QMessageBox's own button codes.
    auto add = [&](const QString& label, QMessageBox::ButtonRole role, PromptAnswer code) {
        QPushButton* b = box->addButton(label, role);
        b->setProperty("kvResult", int(code));
        return b;
    };
    // Every Yes variant makes Yes the default button. Escape maps to No for YesNo and YesNoHelp
    // and to Cancel for YesNoCancel, while Ok and Abort set no escape button.
    switch (buttons) {
    case PromptButtons::Ok:
        box->setDefaultButton(add(QStringLiteral("OK"), QMessageBox::AcceptRole, PromptAnswer::Ok));
        break;
    case PromptButtons::Abort:
        box->setDefaultButton(add(QStringLiteral("Abbruch"), QMessageBox::RejectRole, PromptAnswer::Abort));
        break;
    case PromptButtons::YesNo:
        box->setDefaultButton(add(QStringLiteral("Ja"), QMessageBox::YesRole, PromptAnswer::Yes));
        box->setEscapeButton(add(QStringLiteral("Nein"), QMessageBox::NoRole, PromptAnswer::No));
        break;
    case PromptButtons::YesNoCancel:
        box->setDefaultButton(add(QStringLiteral("Ja"), QMessageBox::YesRole, PromptAnswer::Yes));
        add(QStringLiteral("Nein"), QMessageBox::NoRole, PromptAnswer::No);
        box->setEscapeButton(add(QStringLiteral("Abbruch"), QMessageBox::RejectRole, PromptAnswer::Cancel));
        break;
    case PromptButtons::YesNoHelp:
        box->setDefaultButton(add(QStringLiteral("Ja"), QMessageBox::YesRole, PromptAnswer::Yes));
        box->setEscapeButton(add(QStringLiteral("Nein"), QMessageBox::NoRole, PromptAnswer::No));
        add(QStringLiteral("Hilfe"), QMessageBox::HelpRole, PromptAnswer::Help);
        break;
    }
    return box;
}

namespace {

// Modal Qt dialogs. On the offscreen platform nobody could answer them, so they
// refuse instead of blocking for ever.
class QtPrompts final : public IPrompts {
public:
    PromptAnswer Box(PromptKind kind, const QString& caption, const QString& text, PromptButtons buttons,
                     QWidget* parent) override
    {
        refuseWithoutScreen(text);
        auto box = MakeMessageBox(kind, caption, text, buttons, parent);
        box->exec();
        QAbstractButton* clicked = box->clickedButton();
        // clickedButton is null when the box closed without any button being pressed.
        if (clicked)
            return PromptAnswer(clicked->property("kvResult").toInt());
        // When no button was pressed, the answer matches the escape choice: No for YesNo and
        // YesNoHelp, Cancel for YesNoCancel, Abort for Abort and Ok otherwise.
        return buttons == PromptButtons::YesNo || buttons == PromptButtons::YesNoHelp ? PromptAnswer::No
            : buttons == PromptButtons::YesNoCancel ? PromptAnswer::Cancel
            : buttons == PromptButtons::Abort ? PromptAnswer::Abort
                                               : PromptAnswer::Ok;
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
        // Cancelling gives nullopt, while accepting returns the text even when it is empty, so an
        // empty answer stays distinct from a cancel.
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return dialog.textValue();
    }

    std::optional<QString> EditText(const QString& caption, const QString& text, bool readOnly,
                                    QWidget* parent) override
    {
        refuseWithoutScreen(caption);
        QDialog dialog(parent);
        dialog.setWindowTitle(caption);
        dialog.resize(640, 420);
        auto* lay = new QVBoxLayout(&dialog);
        QTextEdit* view = nullptr;
        QPlainTextEdit* edit = nullptr;
        // Read-only text that looks like HTML is shown rendered; anything else goes into a
        // plain-text editor named "Memo".
        if (readOnly && Qt::mightBeRichText(text)) {
            view = new QTextBrowser(&dialog);
            view->setHtml(text);
            lay->addWidget(view);
        } else {
            edit = new QPlainTextEdit(text, &dialog);
            edit->setObjectName(QStringLiteral("Memo"));
            edit->setReadOnly(readOnly);
            lay->addWidget(edit);
        }
        auto* buttons = new QDialogButtonBox(&dialog);
        if (!readOnly)
            buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
        buttons->addButton(readOnly ? QStringLiteral("Schließen") : QStringLiteral("Abbruch"), QDialogButtonBox::RejectRole);
        QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
        QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
        lay->addWidget(buttons);
        const bool ok = dialog.exec() == QDialog::Accepted;
        // Read-only mode returns the original text however the dialog was closed; editable mode
        // returns the edited text only after OK.
        if (readOnly)
            return text;
        if (!ok)
            return std::nullopt;
        return edit->toPlainText();
    }

    std::optional<int> Choose(const QString& caption, const QStringList& items, QWidget* parent) override
    {
        refuseWithoutScreen(caption);
        QDialog dialog(parent);
        dialog.setWindowTitle(caption);
        auto* list = new QListWidget(&dialog);
        list->addItems(items);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
        buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbruch"));
        QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
        QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
        QObject::connect(list, &QListWidget::itemDoubleClicked, &dialog, &QDialog::accept);
        auto* lay = new QVBoxLayout(&dialog);
        lay->addWidget(list);
        lay->addWidget(buttons);
        // OK with no row selected counts as a cancel. A double click accepts with the clicked row
        // current, and the result is an index into items.
        if (dialog.exec() != QDialog::Accepted || list->currentRow() < 0)
            return std::nullopt;
        return list->currentRow();
    }

    int RunDialog(QDialog& dialog) override
    {
        refuseWithoutScreen(dialog.windowTitle());
        return dialog.exec();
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

    // Progress skips the offscreen check, so a splash is created on every platform.
    std::shared_ptr<ISplash> Progress(QWidget* owner, const QString& text, const QPixmap& picture,
                                      bool noProgress) override
    {
        return std::make_shared<TSplash>(owner, text, picture, noProgress);
    }

private:
    // The dialog's text or caption goes into the error message, which shows which dialog was
    // refused.
    static void refuseWithoutScreen(const QString& text)
    {
        if (QGuiApplication::platformName() == u"offscreen")
            throw Error(QStringLiteral("Dialog ohne Bildschirm: %1").arg(text));
    }
};

// Each call gets its caption from the kind and its line breaks from PromptLineBreaks; the parent
// is fixed when the form is created.
class TAlertForm final : public IAlertForm {
public:
    explicit TAlertForm(QWidget* parent) : m_parent(parent) {}

    void Msg(const QString& text) override { show(PromptKind::Message, text, PromptButtons::Ok); }
    void Info(const QString& text) override { show(PromptKind::Information, text, PromptButtons::Ok); }
    // True only for Yes; No or closing the box gives false.
    bool Confirm(const QString& text) override
    {
        return show(PromptKind::Confirmation, text, PromptButtons::YesNo) == PromptAnswer::Yes;
    }
    bool WarnConfirm(const QString& text) override
    {
        return show(PromptKind::Warning, text, PromptButtons::YesNo) == PromptAnswer::Yes;
    }
    PromptAnswer YesNo(const QString& text) override
    {
        return show(PromptKind::Confirmation, text, PromptButtons::YesNo);
    }
    void Warning(const QString& text) override { show(PromptKind::Warning, text, PromptButtons::Ok); }
    void Error(const QString& text) override { show(PromptKind::Error, text, PromptButtons::Ok); }
    bool ErrorYesNo(const QString& text) override
    {
        return show(PromptKind::Error, text, PromptButtons::YesNo) == PromptAnswer::Yes;
    }
    PromptAnswer YesNoCancel(const QString& text) override
    {
        return show(PromptKind::Confirmation, text, PromptButtons::YesNoCancel);
    }

private:
    PromptAnswer show(PromptKind kind, const QString& text, PromptButtons buttons)
    {
        // Prompts() is looked up on each call, not stored, so the form always uses whichever
        // implementation is installed at that moment.
        return Prompts().Box(kind, PromptCaption(kind), PromptLineBreaks(text), buttons, m_parent);
    }
    QWidget* m_parent;
};

} // namespace

void InstallQtPrompts()
{
    // The static instance lives for the whole program, so the pointer handed to InstallPrompts
    // stays valid.
    static QtPrompts prompts;
    InstallPrompts(&prompts);
}

std::shared_ptr<IAlertForm> AlertForm(QWidget* parent)
{
    // Each call makes a new form that shares only the parent pointer.
    return std::make_shared<TAlertForm>(parent);
}

bool MessageYesNo(const QString& text, QWidget* parent)
{
    // True only for Yes, so closing the box counts as no.
    return Ask(PromptKind::Confirmation, text, PromptButtons::YesNo, parent) == PromptAnswer::Yes;
}

void MessageAbort(const QString& text, QWidget* parent)
{
    // The answer is discarded; the box offers a single Abbruch button.
    Ask(PromptKind::Error, text, PromptButtons::Abort, parent);
}

void MessageOk(const QString& text, QWidget* parent)
{
    Tell(PromptKind::Information, text, parent);
}

std::optional<QString> InputBox(const QString& caption, const QString& prompt, const QString& defaultText,
                                QWidget* parent)
{
    return Prompts().Input(caption, prompt, defaultText, parent);
}

QString ChooseOpenFile(const QString& caption, const QString& folder, const QString& filter, QWidget* parent)
{
    return Prompts().OpenFile(caption, folder, filter, parent);
}

QString ChooseSaveFile(const QString& caption, const QString& suggestion, const QString& filter,
                       QWidget* parent)
{
    return Prompts().SaveFile(caption, suggestion, filter, parent);
}

QString ChooseFolder(const QString& caption, const QString& folder, QWidget* parent)
{
    return Prompts().Folder(caption, folder, parent);
}

std::shared_ptr<ISplash> ShowProgress(QWidget* owner, const QString& text, const QPixmap& picture,
                                      bool noProgress)
{
    return Prompts().Progress(owner, text, picture, noProgress);
}

} // namespace kv
