/*
 * Tests AlertPrompts against ScriptedAlerts, which answers each alert shown from a queue of
 * scripted answers and records the alert. The first test maps each prompt method to an alert kind
 * and an answer. The second checks that the closing question of TKordaAdminData arrives as a
 * confirmation alert.
 */
#include "data/rights/AlertPrompts.h"
#include "data/rights/KordaAdminData.h"

#include "core/helpers/ScriptedAlerts.h"

#include "RightsFixture.h"

using namespace kv::rights;
using rightstest::RightsDb;

TEST(AlertPrompts, MapsToTheMessageHelper)
{
    kv::ScriptedAlerts alerts;
    // Answers are used in order: Yes for Confirm, Cancel for YesNoCancel, No for ErrorYesNo, the
    // text for the first Input, and Cancel for the second Input, which gives nullopt.
    alerts.Yes().Cancel().No().Text(QStringLiteral("neu12345")).Cancel();
    AlertPrompts prompts;
    EXPECT_TRUE(prompts.Confirm(QStringLiteral("Berechtigungen jetzt aktualisieren?")));
    EXPECT_EQ(prompts.YesNoCancel(QStringLiteral("F")), PromptAnswer::Cancel);
    EXPECT_FALSE(prompts.ErrorYesNo(QStringLiteral("Weiter?")));
    EXPECT_EQ(prompts.Input(QStringLiteral("Passwort umstellen."), QStringLiteral("P"), QStringLiteral("vorschlag")),
              std::optional<QString>(QStringLiteral("neu12345")));
    EXPECT_EQ(prompts.Input(QStringLiteral("Passwort umstellen."), QStringLiteral("P"), QStringLiteral("x")), std::nullopt);
    prompts.Info(QStringLiteral("I"));
    prompts.Error(QStringLiteral("E"));
    // Seven alerts for five answers: Info and Error take none, and pendingAnswers at the end shows
    // that all five were used.
    ASSERT_EQ(alerts.shown().size(), 7);
    EXPECT_EQ(alerts.shown()[0].kind, kv::AlertKind::Confirmation);
    EXPECT_EQ(alerts.shown()[2].kind, kv::AlertKind::Error);
    EXPECT_EQ(alerts.shown()[2].text, QStringLiteral("Weiter?"));
    EXPECT_EQ(alerts.shown()[3].defaultText, QStringLiteral("vorschlag"));
    EXPECT_EQ(alerts.shown()[5].kind, kv::AlertKind::Information);
    EXPECT_EQ(alerts.shown()[6].kind, kv::AlertKind::Error);
    EXPECT_EQ(alerts.pendingAnswers(), 0);
}

TEST_F(RightsDb, ClosingQuestionThroughTheMessageHelper)
{
    kv::ScriptedAlerts alerts;
    // The text answers the new account's password dialog, and Cancel answers the closing question.
    alerts.Text(QStringLiteral("Start123")).Cancel();
    AlertPrompts boxes;
    TKordaAdminData admin(*db, catalogue, boxes);
    admin.NewAccount(QStringLiteral("SCHULZ"));
    EXPECT_FALSE(admin.CanClose());
    EXPECT_EQ(alerts.texts(kv::AlertKind::Confirmation),
              QStringList{QStringLiteral("Es müssen noch Berechtigungen aktiviert werden! Soll die Aktion jetzt "
                                         "durchgeführt werden?")});
    EXPECT_TRUE(admin.PrivilegesPending());
}
