#include "core/helpers/Alerts.h"

#include "base/Error.h"
#include "core/helpers/ScriptedAlerts.h"
#include "core/helpers/Splash.h"

#include <QMessageBox>
#include <QPushButton>

#include "QtPrinting.h"

#include <gtest/gtest.h>

using namespace kv;

namespace {

TEST(AlertForm, EveryOperationShowsItsKindCaptionAndText)
{
    ScriptedAlerts alerts;
    alerts.Yes().No().Yes().No().Cancel();
    auto alert = AlertForm();
    alert->Msg(QStringLiteral("Hallo"));
    alert->Info(QStringLiteral("Gespeichert."));
    EXPECT_TRUE(alert->Confirm(QStringLiteral("Löschen?")));
    EXPECT_FALSE(alert->WarnConfirm(QStringLiteral("Wirklich?")));
    EXPECT_EQ(alert->YesNo(QStringLiteral("Drucken?")), kResultYes);
    EXPECT_EQ(alert->YesNo(QStringLiteral("Nochmal?")), kResultNo);
    alert->Warning(QStringLiteral("Vorsicht"));
    alert->Error(QStringLiteral("Kaputt"));
    EXPECT_EQ(alert->YesNoCancel(QStringLiteral("Speichern?")), kResultCancel);
    EXPECT_EQ(alerts.pendingAnswers(), 0);

    const struct {
        AlertKind kind;
        const char* caption;
        const char* text;
    } expected[] = {
        {AlertKind::Message, "Kordavent", "Hallo"},
        {AlertKind::Information, "Information", "Gespeichert."},
        {AlertKind::Confirmation, "Bestätigung", "Löschen?"},
        {AlertKind::Warning, "Achtung", "Wirklich?"},
        {AlertKind::Confirmation, "Bestätigung", "Drucken?"},
        {AlertKind::Confirmation, "Bestätigung", "Nochmal?"},
        {AlertKind::Warning, "Achtung", "Vorsicht"},
        {AlertKind::Error, "Fehler", "Kaputt"},
        {AlertKind::Confirmation, "Bestätigung", "Speichern?"},
    };
    ASSERT_EQ(alerts.shown().size(), int(std::size(expected)));
    for (int i = 0; i < alerts.shown().size(); ++i) {
        EXPECT_EQ(alerts.shown()[i].kind, expected[i].kind) << i;
        EXPECT_EQ(alerts.shown()[i].caption, QString::fromUtf8(expected[i].caption)) << i;
        EXPECT_EQ(alerts.shown()[i].text, QString::fromUtf8(expected[i].text)) << i;
    }
}

TEST(AlertForm, LineBreaksAtBrInCapitalsAndTilde)
{
    ScriptedAlerts alerts;
    AlertForm()->Error(QStringLiteral("Zeile 1<BR>Zeile 2~Zeile 3"));
    EXPECT_EQ(alerts.texts(), QStringList{QStringLiteral("Zeile 1\nZeile 2\nZeile 3")});
}

TEST(PlainDialogs, ShowTheTextUnchanged)
{
    ScriptedAlerts alerts;
    alerts.Yes().No();
    EXPECT_TRUE(MessageYesNo(QStringLiteral("A<br>B~C")));
    EXPECT_FALSE(MessageYesNo(QStringLiteral("Nein?")));
    MessageAbort(QStringLiteral("Abbruch~jetzt"));
    MessageOk(QStringLiteral("OK<br>"));
    EXPECT_EQ(alerts.texts(), (QStringList{QStringLiteral("A<br>B~C"), QStringLiteral("Nein?"),
                                          QStringLiteral("Abbruch~jetzt"), QStringLiteral("OK<br>")}));
    EXPECT_EQ(alerts.shown()[2].kind, AlertKind::Error);
    EXPECT_EQ(alerts.shown()[3].kind, AlertKind::Information);
}

TEST(ScriptedAlerts, UnexpectedQuestionFailsLoudly)
{
    ScriptedAlerts alerts;
    try {
        AlertForm()->Confirm(QStringLiteral("Datensatz löschen?"));
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("Datensatz löschen?"))) << e.what();
    }
    // Messages need no answer.
    EXPECT_NO_THROW(AlertForm()->Info(QStringLiteral("nur Info")));
}

TEST(ScriptedAlerts, AnswerOfTheWrongKindFailsLoudly)
{
    ScriptedAlerts alerts;
    alerts.Text(QStringLiteral("2027"));
    EXPECT_THROW(AlertForm()->Confirm(QStringLiteral("Ja oder nein?")), Error);
    ScriptedAlerts inner;
    inner.Cancel();
    EXPECT_THROW(MessageYesNo(QStringLiteral("Abbruch gibt es hier nicht")), Error);
    inner.Yes();
    EXPECT_THROW(InputBox(QStringLiteral("Titel"), QStringLiteral("Text:"), QString()), Error);
}

TEST(ScriptedAlerts, InputBoxesAndFileChoicesAnswerInOrder)
{
    ScriptedAlerts alerts;
    alerts.Text(QStringLiteral("FT")).Cancel().Path(QStringLiteral("/tmp/a.csv")).Path(QString())
        .Path(QStringLiteral("/tmp/out.pdf")).Path(QStringLiteral("/tmp"));
    EXPECT_EQ(InputBox(QStringLiteral("Anwesenheitsart"), QStringLiteral("Kennzeichen:"), QStringLiteral("UR")),
              std::optional<QString>(QStringLiteral("FT")));
    EXPECT_EQ(InputBox(QStringLiteral("Jahreszahl"), QStringLiteral("Jahr:"), QString()), std::nullopt);
    EXPECT_EQ(ChooseOpenFile(QStringLiteral("Datei öffnen"), QString(), QString()), u"/tmp/a.csv");
    EXPECT_EQ(ChooseOpenFile(QStringLiteral("Noch eine"), QString(), QString()), QString());
    EXPECT_EQ(ChooseSaveFile(QStringLiteral("Speichern unter"), QString(), QString()), u"/tmp/out.pdf");
    EXPECT_EQ(ChooseFolder(QStringLiteral("Ordner"), QString()), u"/tmp");
    EXPECT_EQ(alerts.shown()[0].defaultText, u"UR");
    EXPECT_EQ(alerts.shown()[2].kind, AlertKind::FileOpen);
    EXPECT_EQ(alerts.shown()[4].kind, AlertKind::FileSave);
    EXPECT_EQ(alerts.shown()[5].kind, AlertKind::Folder);
}

TEST(ScriptedAlerts, NestedDoublesRestoreTheOuterOne)
{
    ScriptedAlerts outer;
    {
        ScriptedAlerts inner;
        MessageOk(QStringLiteral("innen"));
        EXPECT_EQ(inner.texts(), QStringList{QStringLiteral("innen")});
    }
    MessageOk(QStringLiteral("außen"));
    EXPECT_EQ(outer.texts(), QStringList{QStringLiteral("außen")});
    EXPECT_EQ(&Dialogs(), &outer);
}

TEST(ScriptedAlerts, ProgressWindowTextsAreRecorded)
{
    ScriptedAlerts alerts;
    {
        auto splash = ShowProgress(nullptr, QStringLiteral("Bitte warten..."));
        splash->SetMax(10);
        splash->SetPosText(3, QStringLiteral("Schritt 3"));
        EXPECT_EQ(splash->Position(), 3);
        EXPECT_EQ(splash->Max(), 10);
        EXPECT_EQ(splash->Text(), u"Schritt 3");
    }
    EXPECT_EQ(alerts.texts(AlertKind::Progress),
              (QStringList{QStringLiteral("Bitte warten..."), QStringLiteral("Schritt 3")}));
}

TEST(QtDialogs, GermanCaptionsAndButtons)
{
    const struct {
        AlertButtons buttons;
        QStringList labels;
        QList<int> codes;
    } cases[] = {
        {AlertButtons::Ok, {QStringLiteral("OK")}, {kResultOk}},
        {AlertButtons::Abort, {QStringLiteral("Abbruch")}, {kResultAbort}},
        {AlertButtons::YesNo, {QStringLiteral("Ja"), QStringLiteral("Nein")}, {kResultYes, kResultNo}},
        {AlertButtons::YesNoCancel, {QStringLiteral("Ja"), QStringLiteral("Nein"), QStringLiteral("Abbruch")},
         {kResultYes, kResultNo, kResultCancel}},
    };
    for (const auto& c : cases) {
        auto box = MakeMessageBox(AlertKind::Confirmation, AlertCaption(AlertKind::Confirmation),
                                  QStringLiteral("Frage"), c.buttons, nullptr);
        EXPECT_EQ(box->windowTitle(), u"Bestätigung");
        EXPECT_EQ(box->text(), u"Frage");
        QStringList labels;
        QList<int> codes;
        for (QAbstractButton* b : box->buttons()) {
            labels << b->text();
            codes << b->property("kvResult").toInt();
        }
        // Qt orders the buttons by platform rules; compare as sets of label -> code.
        ASSERT_EQ(labels.size(), c.labels.size());
        for (int i = 0; i < c.labels.size(); ++i) {
            const int at = labels.indexOf(c.labels[i]);
            ASSERT_GE(at, 0) << c.labels[i].toStdString();
            EXPECT_EQ(codes[at], c.codes[i]) << c.labels[i].toStdString();
        }
    }
    EXPECT_EQ(AlertCaption(AlertKind::Warning), u"Achtung");
    EXPECT_EQ(AlertCaption(AlertKind::Error), u"Fehler");
    EXPECT_EQ(AlertCaption(AlertKind::Information), u"Information");
}

TEST(QtDialogs, RefuseToBlockWithoutAScreen)
{
    IDialogs* previous = InstallDialogs(nullptr);
    EXPECT_THROW(AlertForm()->Confirm(QStringLiteral("Niemand da?")), Error);
    EXPECT_THROW(InputBox(QStringLiteral("T"), QStringLiteral("P"), QString()), Error);
    InstallDialogs(previous);
}

} // namespace
