// The footer's status lights without the main window: what a workstation message shows,
// who hears of an invoicing run, what a click asks for; and the footer's panels.
#include "core/Config.h"
#include "shell/mainform/Footer.h"
#include "shell/mainform/StatusLights.h"
#include "support/TempDir.h"

#include <QLabel>
#include <QStatusBar>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace kv::mainform;

// Set takes the light as a plain int: 0 is EDI, 1 invoicing and 2 OT, while 3 and -1 are refused
// without any look change. Every accepted Set reports exactly one look for its type. Every Set of
// type 1 tells onBilling, even with unchanged text, passing whether the text is non-empty. Empty
// text yields an uncoloured look with that light's default hint.
TEST(StatusLights, MessagesLightAndPutOutTheirLightAndTellTheInvoicingListeners)
{
    struct Step {
        int type;
        const char* text;
        bool accepted;
        const char* hint;     // of the light that changed
        bool coloured;
        // Counted from the start of the table, not per step.
        int billingCalls;     // after this step
        bool billingActive;   // the last value heard
    };
    const Step steps[] = {
        {0, "2 EDI-Dateien", true, "2 EDI-Dateien", true, 0, false},
        {2, "1 OT-Mail", true, "1 OT-Mail", true, 0, false},
        {1, "Fakturierung läuft", true, "Fakturierung läuft", true, 1, true},
        {1, "Fakturierung läuft", true, "Fakturierung läuft", true, 2, true}, // told again, not only on change
        {1, "", true, "Keine aktive Fakturierung.", false, 3, false},
        {0, "", true, "Keine EDI-Daten.", false, 3, false},
        {3, "Unbekannt", false, nullptr, false, 3, false},
        {-1, "Unbekannt", false, nullptr, false, 3, false},
    };
    TStatusLights lights;
    QList<TStatusType> changed;
    TStatusLook last;
    int billingCalls = 0;
    bool billingActive = false;
    lights.onLook = [&](TStatusType type, const TStatusLook& look) {
        changed << type;
        last = look;
    };
    lights.onBilling = [&](bool active) {
        ++billingCalls;
        billingActive = active;
    };
    for (const Step& s : steps) {
        const QString text = QString::fromUtf8(s.text);
        changed.clear();
        // The return value tells whether the type was accepted.
        EXPECT_EQ(lights.Set(s.type, text), s.accepted) << s.type << s.text;
        EXPECT_EQ(billingCalls, s.billingCalls) << s.type << s.text;
        EXPECT_EQ(billingActive, s.billingActive) << s.type << s.text;
        if (!s.accepted) {
            EXPECT_TRUE(changed.isEmpty()) << s.type;
            continue;
        }
        ASSERT_EQ(changed, QList<TStatusType>{TStatusType(s.type)}) << s.type << s.text;
        EXPECT_EQ(last.hint, QString::fromUtf8(s.hint));
        EXPECT_EQ(last.colour.isValid(), s.coloured) << s.type << s.text;
        // Text keeps the last text given to each light, including the empty one.
        EXPECT_EQ(lights.Text(TStatusType(s.type)), text);
    }
    // The OT light is still on: nothing put it out.
    EXPECT_EQ(lights.Text(TStatusType::OpenTrans), QStringLiteral("1 OT-Mail"));
}

// StatusClick decides a click from the light, the admin flag and a rights predicate.
// Administrators always get a Request, whatever rights they hold. Others open a module only with
// the matching right: EDI needs 006.005. and opens tag 605, OT needs 006.011. and opens tag 606.
// Invoicing opens nothing for them in these cases.
TEST(StatusLights, AClickAsksAllStationsForAdministratorsAndOpensTheHeldModuleForOthers)
{
    using Kind = TStatusClick::Kind;
    struct Case {
        TStatusType type;
        bool admin;
        const char* granted; // the one right the user holds ("" for none)
        Kind kind;
        int tag;
    };
    const Case cases[] = {
        {TStatusType::Edi, true, "", Kind::Request, 0},
        {TStatusType::Fakturierung, true, "", Kind::Request, 0},
        {TStatusType::OpenTrans, true, "006.011.", Kind::Request, 0},
        {TStatusType::Edi, false, "006.005.", Kind::OpenModule, 605},
        {TStatusType::Edi, false, "006.011.", Kind::Nothing, 0},
        {TStatusType::OpenTrans, false, "006.011.", Kind::OpenModule, 606},
        {TStatusType::OpenTrans, false, "006.005.", Kind::Nothing, 0},
        {TStatusType::Fakturierung, false, "006.005.", Kind::Nothing, 0},
    };
    for (const Case& c : cases) {
        const QString granted = QString::fromLatin1(c.granted);
        // The predicate grants only the one id of the case, so an empty id grants nothing.
        const TStatusClick click = StatusClick(c.type, c.admin, [&](const QString& id) { return id == granted; });
        EXPECT_EQ(click.kind, c.kind) << int(c.type) << c.admin << c.granted;
        EXPECT_EQ(click.tag, c.tag) << int(c.type) << c.admin << c.granted;
    }
}

// TFooter builds its panels on the given status bar, and the three light buttons come back in
// creation order, named Status_ plus their button text.
TEST(Footer, PanelsInOrderButtonsPaintedByTheirLightAndClicksReported)
{
    QStatusBar bar;
    TFooter footer(bar);
    // Status text, record info, database, then the lights EDI, OT, Fakt.
    QStringList buttons;
    for (QToolButton* b : bar.findChildren<QToolButton*>())
        buttons << b->objectName();
    EXPECT_EQ(buttons, (QStringList{QStringLiteral("Status_EDI"), QStringLiteral("Status_OT"), QStringLiteral("Status_Fakt.")}));
    EXPECT_EQ(footer.Button(TStatusType::Fakturierung)->text(), QStringLiteral("Fakt."));

    // Setting a light through footer.Lights repaints only its own button: the tooltip takes the
    // hint and the style sheet carries the colour, while the other buttons stay unstyled.
    footer.Lights.Set(2, QStringLiteral("3 OT-Mails"));
    EXPECT_EQ(footer.Button(TStatusType::OpenTrans)->toolTip(), QStringLiteral("3 OT-Mails"));
    EXPECT_FALSE(footer.Button(TStatusType::OpenTrans)->styleSheet().isEmpty());
    EXPECT_TRUE(footer.Button(TStatusType::Edi)->styleSheet().isEmpty());
    // Empty text clears the style sheet and restores the default hint.
    footer.Lights.Set(2, {});
    EXPECT_EQ(footer.Button(TStatusType::OpenTrans)->toolTip(), QStringLiteral("Keine OT-Mails."));
    EXPECT_TRUE(footer.Button(TStatusType::OpenTrans)->styleSheet().isEmpty());

    QList<TStatusType> clicked;
    // onClicked reports the light type of each button in click order.
    footer.onClicked = [&](TStatusType type) { clicked << type; };
    footer.Button(TStatusType::Fakturierung)->click();
    footer.Button(TStatusType::Edi)->click();
    EXPECT_EQ(clicked, (QList<TStatusType>{TStatusType::Fakturierung, TStatusType::Edi}));

    footer.ShowStatus(QStringLiteral("Willkommen bei Kordavent!"));
    footer.ShowDatabase(DatabaseText(QStringLiteral("Demo"), QStringLiteral("/daten/demo.fdb")));
    EXPECT_EQ(footer.Status(), QStringLiteral("Willkommen bei Kordavent!"));
    // DatabaseText formats a name and path as Datenbank: name (path).
    EXPECT_EQ(footer.Database(), QStringLiteral("Datenbank: Demo (/daten/demo.fdb)"));
}

// ConfiguredDatabaseText reads the configuration found beside the program. Without a file it
// points to setup, without a Datenbanken list it says none is configured, and otherwise it uses
// the first listed section with its Name and DataBaseName, even when another section comes earlier
// in the file.
TEST(Footer, TheDatabaseBeforeTheLoginComesFromTheConfiguration)
{
    struct Case {
        const char* config; // nullptr: no configuration file
        const char* text;
    };
    const Case cases[] = {
        {nullptr, "Kordavent.cfg nicht gefunden. Bitte Setup überprüfen."},
        {"[Info]\nGP1=x\n", "Keine Datenbank konfiguriert"},
        {"[Info]\nDatenbanken=Haupt,Test\n[Test]\nDataBaseName=/daten/test.fdb\n[Haupt]\nName=Hauptmandant\n"
         "DataBaseName=/daten/haupt.fdb\n",
         "Datenbank: Hauptmandant (/daten/haupt.fdb)"},
    };
    for (const Case& c : cases) {
        kvtest::TempDir tmp;
        if (c.config)
            tmp.write(QStringLiteral("prog/Kordavent.cfg"), c.config);
        kv::AppPaths::setProgramFile(tmp.file(QStringLiteral("prog/kordavent")));
        // The install directory is set to a separate empty folder, so the only configuration that
        // can be found lies in the program folder.
        kv::AppPaths::setInstallDir(tmp.file(QStringLiteral("install/")));
        EXPECT_EQ(ConfiguredDatabaseText(kv::FindConfig().get()), QString::fromUtf8(c.text))
            << (c.config ? c.config : "none");
        // Both paths are reset at the end of each case, so a file from one case cannot be found in
        // the next.
        kv::AppPaths::setProgramFile({});
        kv::AppPaths::setInstallDir({});
    }
}
