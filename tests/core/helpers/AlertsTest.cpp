/*
 * Tests the alert and prompt helpers against kvtest::ScriptedPrompts, a test double that records
 * each shown prompt (kind, caption, text, default text, offered items) and answers questions from
 * a queue filled in advance with Yes, No, Cancel, Help, Text, Pick, Path and Dialog. Constructing
 * a double routes AlertForm, the Message functions, InputBox, the file choosers and Prompts() to
 * it for its lifetime, and a nested double gives control back to the outer one when it ends. The
 * last two tests check the real Qt message boxes: their German captions, their button codes, and
 * that blocking questions throw Error when no screen can answer them.
 */
#include "core/helpers/Alerts.h"

#include "base/Error.h"
#include "support/ScriptedPrompts.h"
#include "core/helpers/Splash.h"

#include <QMessageBox>
#include <QPushButton>

#include "support/QtPrinting.h"

#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>

#include <QDialog>

using namespace kv;

namespace {

TEST(AlertForm, EveryOperationShowsItsKindCaptionAndText)
{
    kvtest::ScriptedPrompts alerts;
    // The answers are used in call order: Confirm takes the first Yes, WarnConfirm the No, the two
    // YesNo calls take Yes and then No, and YesNoCancel takes the Cancel; Msg, Info, Warning and
    // Error take none.
    alerts.Yes().No().Yes().No().Cancel();
    auto alert = AlertForm();
    alert->Msg(QStringLiteral("Hallo"));
    alert->Info(QStringLiteral("Gespeichert."));
    EXPECT_TRUE(alert->Confirm(QStringLiteral("Löschen?")));
    EXPECT_FALSE(alert->WarnConfirm(QStringLiteral("Wirklich?")));
    EXPECT_EQ(alert->YesNo(QStringLiteral("Drucken?")), PromptAnswer::Yes);
    EXPECT_EQ(alert->YesNo(QStringLiteral("Nochmal?")), PromptAnswer::No);
    alert->Warning(QStringLiteral("Vorsicht"));
    alert->Error(QStringLiteral("Kaputt"));
    EXPECT_EQ(alert->YesNoCancel(QStringLiteral("Speichern?")), PromptAnswer::Cancel);
    // Zero pending answers shows that every scripted answer was used, so each question took
    // exactly one.
    EXPECT_EQ(alerts.pendingAnswers(), 0);

    // One row per shown prompt in call order. WarnConfirm is recorded as a Warning with the
    // caption Achtung, while YesNo and YesNoCancel share the Confirmation kind of Confirm.
    const struct {
        PromptKind kind;
        const char* caption;
        const char* text;
    } expected[] = {
        {PromptKind::Message, "Kordavent", "Hallo"},
        {PromptKind::Information, "Information", "Gespeichert."},
        {PromptKind::Confirmation, "Bestätigung", "Löschen?"},
        {PromptKind::Warning, "Achtung", "Wirklich?"},
        {PromptKind::Confirmation, "Bestätigung", "Drucken?"},
        {PromptKind::Confirmation, "Bestätigung", "Nochmal?"},
        {PromptKind::Warning, "Achtung", "Vorsicht"},
        {PromptKind::Error, "Fehler", "Kaputt"},
        {PromptKind::Confirmation, "Bestätigung", "Speichern?"},
    };
    // ASSERT stops the test on a count mismatch, so the loop below never indexes past the end of
    // expected.
    ASSERT_EQ(alerts.shown().size(), int(std::size(expected)));
    for (int i = 0; i < alerts.shown().size(); ++i) {
        EXPECT_EQ(alerts.shown()[i].kind, expected[i].kind) << i;
        // fromUtf8 is needed because captions such as Bestätigung hold umlauts stored as UTF-8 in
        // narrow literals.
        EXPECT_EQ(alerts.shown()[i].caption, QString::fromUtf8(expected[i].caption)) << i;
        EXPECT_EQ(alerts.shown()[i].text, QString::fromUtf8(expected[i].text)) << i;
    }
}

TEST(AlertForm, LineBreaksAtBrInCapitalsAndTilde)
{
    kvtest::ScriptedPrompts alerts;
    // AlertForm turns both the upper-case <BR> and the tilde into newlines.
    AlertForm()->Error(QStringLiteral("Zeile 1<BR>Zeile 2~Zeile 3"));
    EXPECT_EQ(alerts.texts(), QStringList{QStringLiteral("Zeile 1\nZeile 2\nZeile 3")});
}

TEST(PlainDialogs, ShowTheTextUnchanged)
{
    kvtest::ScriptedPrompts alerts;
    alerts.Yes().No();
    // MessageYesNo, MessageAbort and MessageOk pass their text through unchanged, so <br> and ~
    // remain. The recorded kinds show MessageAbort as an Error and MessageOk as Information.
    EXPECT_TRUE(MessageYesNo(QStringLiteral("A<br>B~C")));
    EXPECT_FALSE(MessageYesNo(QStringLiteral("Nein?")));
    MessageAbort(QStringLiteral("Abbruch~jetzt"));
    MessageOk(QStringLiteral("OK<br>"));
    EXPECT_EQ(alerts.texts(), (QStringList{QStringLiteral("A<br>B~C"), QStringLiteral("Nein?"),
                                          QStringLiteral("Abbruch~jetzt"), QStringLiteral("OK<br>")}));
    EXPECT_EQ(alerts.shown()[2].kind, PromptKind::Error);
    EXPECT_EQ(alerts.shown()[3].kind, PromptKind::Information);
}

// The double fails the running test with the question's text (and stops the code under test).
TEST(ScriptedPrompts, UnexpectedQuestionFailsTheTestWithItsText)
{
    // EXPECT_NONFATAL_FAILURE passes only if the block reports exactly one non-fatal failure whose
    // message contains the given text. The catch absorbs the kv::Error that may end the call.
    EXPECT_NONFATAL_FAILURE(
        {
            kvtest::ScriptedPrompts alerts;
            AlertForm()->Info(QStringLiteral("nur Info")); // messages need no answer
            try {
                AlertForm()->Confirm(QStringLiteral("Datensatz löschen?"));
            } catch (const kv::Error&) {
            }
        },
        "Unerwartete Frage ohne vorbereitete Antwort: Datensatz löschen?");
}

TEST(ScriptedPrompts, AnswerOfTheWrongKindFailsTheTest)
{
    // A queued Text answer does not fit a yes/no question, and the failure message ends with the
    // question it was offered to.
    EXPECT_NONFATAL_FAILURE(
        {
            kvtest::ScriptedPrompts alerts;
            alerts.Text(QStringLiteral("2027"));
            try {
                AlertForm()->Confirm(QStringLiteral("Ja oder nein?"));
            } catch (const kv::Error&) {
            }
        },
        "passt nicht zu: Ja oder nein?");
    // Cancel and Help are no answers to a Yes/No question.
    for (bool help : {false, true}) {
        // The block runs once with Help queued and once with Cancel queued, and each must be
        // refused with its own message.
        EXPECT_NONFATAL_FAILURE(
            {
                kvtest::ScriptedPrompts alerts;
                help ? alerts.Help() : alerts.Cancel();
                try {
                    MessageYesNo(QStringLiteral("Nur Ja oder Nein"));
                } catch (const kv::Error&) {
                }
            },
            help ? "Hilfe ist bei einer Ja/Nein-Frage nicht möglich" : "Abbruch ist bei einer Ja/Nein-Frage nicht möglich");
    }
}

TEST(ScriptedPrompts, ChoicesTextsAndWindowsAnswerInOrder)
{
    kvtest::ScriptedPrompts alerts;
    // There are four answers for five calls, because the read-only EditText below takes none and
    // returns its given text.
    alerts.Pick(QStringLiteral("GRP_LAGER")).Cancel().Text(QStringLiteral("neu")).Dialog([](QDialog& d) {
        d.setWindowTitle(QStringLiteral("gesehen"));
        return int(QDialog::Accepted);
    });
    const QStringList items{QStringLiteral("USR_MEIER"), QStringLiteral("GRP_LAGER")};
    // Pick answers by item text, so GRP_LAGER resolves to its index 1 in items. The queued Cancel
    // then makes the second Choose return nullopt.
    EXPECT_EQ(Prompts().Choose(QStringLiteral("Gruppe"), items, nullptr), std::optional<int>(1));
    EXPECT_EQ(Prompts().Choose(QStringLiteral("Gruppe"), items, nullptr), std::nullopt);
    EXPECT_EQ(Prompts().EditText(QStringLiteral("Notiz"), QStringLiteral("alt"), false, nullptr),
              std::optional<QString>(QStringLiteral("neu")));
    EXPECT_EQ(Prompts().EditText(QStringLiteral("Lesen"), QStringLiteral("nur lesen"), true, nullptr),
              std::optional<QString>(QStringLiteral("nur lesen"))); // read-only: no answer taken
    // The Dialog callback receives the real dialog, so its title change is visible afterwards and
    // its return value becomes the result of RunDialog.
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Tabellenlayout"));
    EXPECT_EQ(Prompts().RunDialog(dialog), int(QDialog::Accepted));
    EXPECT_EQ(dialog.windowTitle(), u"gesehen");
    // The items offered by a Choice are recorded joined by newlines, and a dialog is recorded
    // under its window title.
    EXPECT_EQ(alerts.offered(PromptKind::Choice).first(), u"USR_MEIER\nGRP_LAGER");
    EXPECT_EQ(alerts.captions(PromptKind::Dialog), QStringList{QStringLiteral("Tabellenlayout")});
    EXPECT_EQ(alerts.pendingAnswers(), 0);
}

TEST(ScriptedPrompts, InputBoxesAndFileChoicesAnswerInOrder)
{
    kvtest::ScriptedPrompts alerts;
    // Cancel makes the second InputBox return nullopt, and an empty Path stands for a file choice
    // that returns an empty string.
    alerts.Text(QStringLiteral("FT")).Cancel().Path(QStringLiteral("/tmp/a.csv")).Path(QString())
        .Path(QStringLiteral("/tmp/out.pdf")).Path(QStringLiteral("/tmp"));
    EXPECT_EQ(InputBox(QStringLiteral("Anwesenheitsart"), QStringLiteral("Kennzeichen:"), QStringLiteral("UR")),
              std::optional<QString>(QStringLiteral("FT")));
    EXPECT_EQ(InputBox(QStringLiteral("Jahreszahl"), QStringLiteral("Jahr:"), QString()), std::nullopt);
    EXPECT_EQ(ChooseOpenFile(QStringLiteral("Datei öffnen"), QString(), QString()), u"/tmp/a.csv");
    EXPECT_EQ(ChooseOpenFile(QStringLiteral("Noch eine"), QString(), QString()), QString());
    EXPECT_EQ(ChooseSaveFile(QStringLiteral("Speichern unter"), QString(), QString()), u"/tmp/out.pdf");
    EXPECT_EQ(ChooseFolder(QStringLiteral("Ordner"), QString()), u"/tmp");
    // The indexes count every prompt in order: 0 and 1 are the input boxes, 2 and 3 the open-file
    // choices, 4 the save choice and 5 the folder.
    EXPECT_EQ(alerts.shown()[0].defaultText, u"UR");
    EXPECT_EQ(alerts.shown()[2].kind, PromptKind::FileOpen);
    EXPECT_EQ(alerts.shown()[4].kind, PromptKind::FileSave);
    EXPECT_EQ(alerts.shown()[5].kind, PromptKind::Folder);
}

TEST(ScriptedPrompts, NestedDoublesRestoreTheOuterOne)
{
    kvtest::ScriptedPrompts outer;
    {
        // The inner double records only its own prompt. When it ends, the outer double is
        // installed again, as the address comparison confirms.
        kvtest::ScriptedPrompts inner;
        MessageOk(QStringLiteral("innen"));
        EXPECT_EQ(inner.texts(), QStringList{QStringLiteral("innen")});
    }
    MessageOk(QStringLiteral("außen"));
    EXPECT_EQ(outer.texts(), QStringList{QStringLiteral("außen")});
    EXPECT_EQ(&Prompts(), &outer);
}

TEST(ScriptedPrompts, ProgressWindowTextsAreRecorded)
{
    kvtest::ScriptedPrompts alerts;
    {
        // The progress window is recorded under PromptKind::Progress, first with its start text
        // and then with each text passed to SetPosText. Position and maximum are kept and read
        // back.
        auto splash = ShowProgress(nullptr, QStringLiteral("Bitte warten..."));
        splash->SetMax(10);
        splash->SetPosText(3, QStringLiteral("Schritt 3"));
        EXPECT_EQ(splash->Position(), 3);
        EXPECT_EQ(splash->Max(), 10);
        EXPECT_EQ(splash->Text(), u"Schritt 3");
    }
    EXPECT_EQ(alerts.texts(PromptKind::Progress),
              (QStringList{QStringLiteral("Bitte warten..."), QStringLiteral("Schritt 3")}));
}

TEST(QtDialogs, GermanCaptionsAndButtons)
{
    const struct {
        PromptButtons buttons;
        QStringList labels;
        QList<PromptAnswer> codes;
    } cases[] = {
        {PromptButtons::Ok, {QStringLiteral("OK")}, {PromptAnswer::Ok}},
        {PromptButtons::Abort, {QStringLiteral("Abbruch")}, {PromptAnswer::Abort}},
        {PromptButtons::YesNo, {QStringLiteral("Ja"), QStringLiteral("Nein")}, {PromptAnswer::Yes, PromptAnswer::No}},
        {PromptButtons::YesNoCancel, {QStringLiteral("Ja"), QStringLiteral("Nein"), QStringLiteral("Abbruch")},
         {PromptAnswer::Yes, PromptAnswer::No, PromptAnswer::Cancel}},
        {PromptButtons::YesNoHelp, {QStringLiteral("Ja"), QStringLiteral("Nein"), QStringLiteral("Hilfe")},
         {PromptAnswer::Yes, PromptAnswer::No, PromptAnswer::Help}},
    };
    for (const auto& c : cases) {
        // MakeMessageBox builds a QMessageBox that the test only inspects. Each button carries its
        // PromptAnswer code in the dynamic property kvResult.
        auto box = MakeMessageBox(PromptKind::Confirmation, PromptCaption(PromptKind::Confirmation),
                                  QStringLiteral("Frage"), c.buttons, nullptr);
        EXPECT_EQ(box->windowTitle(), u"Bestätigung");
        EXPECT_EQ(box->text(), u"Frage");
        QStringList labels;
        QList<PromptAnswer> codes;
        for (QAbstractButton* b : box->buttons()) {
            labels << b->text();
            codes << PromptAnswer(b->property("kvResult").toInt());
        }
        // Qt orders the buttons by platform rules; compare as sets of label -> code.
        ASSERT_EQ(labels.size(), c.labels.size());
        // Each expected label must be present and must map to its expected code, wherever Qt
        // placed it.
        for (int i = 0; i < c.labels.size(); ++i) {
            const int at = labels.indexOf(c.labels[i]);
            ASSERT_GE(at, 0) << c.labels[i].toStdString();
            EXPECT_EQ(int(codes[at]), int(c.codes[i])) << c.labels[i].toStdString();
        }
    }
    EXPECT_EQ(PromptCaption(PromptKind::Warning), u"Achtung");
    EXPECT_EQ(PromptCaption(PromptKind::Error), u"Fehler");
    EXPECT_EQ(PromptCaption(PromptKind::Information), u"Information");
}

TEST(QtDialogs, RefuseToBlockWithoutAScreen)
{
    // InstallPrompts returns the implementation it replaced, which is reinstalled at the end so
    // this global change stays out of other tests.
    IPrompts* previous = InstallPrompts(nullptr);
    // Nothing installed (a headless tool), then the Qt dialogs on the offscreen platform.
    for (int round = 0; round < 2; ++round) {
        if (round == 1)
            InstallQtPrompts();
        EXPECT_THROW(AlertForm()->Confirm(QStringLiteral("Niemand da?")), Error) << round;
        EXPECT_THROW(InputBox(QStringLiteral("T"), QStringLiteral("P"), QString()), Error) << round;
        EXPECT_THROW(Prompts().EditText(QStringLiteral("T"), QString(), false, nullptr), Error) << round;
        EXPECT_THROW(Prompts().Choose(QStringLiteral("T"), {QStringLiteral("a")}, nullptr), Error) << round;
        EXPECT_NE(ShowProgress(nullptr, QStringLiteral("läuft")), nullptr) << round;
    }
    InstallPrompts(previous);
}

} // namespace
