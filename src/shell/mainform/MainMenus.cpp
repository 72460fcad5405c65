/*
 * Builds the fixed menu bar once, in the constructor, and wires each entry to the matching
 * TMenuCommands function through a wrapper that skips an empty function. After construction the
 * other methods only switch the visibility of top-level menus and rebuild the Vertreterfilter
 * entries. The fixed Datei entries made here carry data 1, while the account submenus that
 * TModuleMenus inserts into the same menu carry -1.
 */
#include "shell/mainform/MainMenus.h"

#include "shell/mainform/MainFormTexts.h"

#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>

namespace kv::mainform {

namespace {

// Entries are built once; a command the window does not hand in does nothing.
template <class... Args>
auto call(const std::function<void(Args...)>& f)
{
    // The function is captured by reference, so each trigger reads the current member of m_do. The
    // returned callable must not outlive this TMainMenus, and callers hand in only members of
    // m_do.
    return [&f](Args... args) {
        if (f)
            f(args...);
    };
}

// The switch starts checked. An object name is set only when one is given; "Datensatz-Info" passes
// none.
QAction* checkable(QMenu* menu, const QString& text, const char* name)
{
    QAction* a = menu->addAction(text);
    if (name)
        a->setObjectName(QString::fromLatin1(name));
    a->setCheckable(true);
    a->setChecked(true);
    return a;
}

} // namespace

TMainMenus::TMainMenus(QMenuBar& bar, TMenuCommands commands) : m_do(std::move(commands))
{
    m_datei = bar.addMenu(QStringLiteral("&Datei"));
    QAction* anmelden = m_datei->addAction(QStringLiteral("An&melden"), m_datei, call(m_do.showLauncher));
    // Data 1 marks the fixed Datei entries; every entry built below in this menu gets the same
    // mark.
    anmelden->setData(1); // stays through logins
    m_launcher = m_datei->addAction(QStringLiteral("Menü - F6"), m_datei, call(m_do.showLauncher));
    m_launcher->setShortcut(Qt::Key_F6);
    m_launcher->setToolTip(QStringLiteral("KordaMenü  F6"));
    m_launcher->setData(1);
    QAction* sep = m_datei->addSeparator();
    sep->setData(1);
    QAction* druck = m_datei->addAction(QStringLiteral("&Bildschirm drucken"), m_datei, call(m_do.printScreen));
    druck->setData(1);
    m_drucken = m_datei->addAction(QStringLiteral("&Drucken"), m_datei, call(m_do.print));
    m_drucken->setShortcut(Qt::Key_F8);
    m_drucken->setData(1);
    m_tabellendruck = m_datei->addAction(QStringLiteral("&Tabellendruck"), m_datei, call(m_do.printTable));
    m_tabellendruck->setData(1);
    QAction* ende = m_datei->addAction(QStringLiteral("&Beenden"), m_datei, call(m_do.quit));
    ende->setData(1);

    m_bearbeiten = bar.addMenu(QStringLiteral("&Bearbeiten"));
    QAction* suche = m_bearbeiten->addAction(QStringLiteral("&Schnellsuche"), m_bearbeiten, call(m_do.search));
    suche->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    m_datensatz = bar.addMenu(QStringLiteral("&Datensatz"));
    m_tabelle = bar.addMenu(QStringLiteral("&Tabelle"));

    m_fenster = bar.addMenu(QStringLiteral("&Fenster"));
    m_fenster->addAction(QStringLiteral("&Überlappend"), m_fenster, call(m_do.cascade));
    m_fenster->addAction(QStringLiteral("&Nebeneinander"), m_fenster, call(m_do.tile));
    m_fenster->addAction(QStringLiteral("&Alle schließen"), m_fenster, call(m_do.closeAll));

    m_optionen = bar.addMenu(QStringLiteral("&Optionen"));
    // "Optionen" stays hidden until ShowAccountMenus turns it on after a login.
    m_optionen->menuAction()->setVisible(false);
    m_optionen->addAction(QStringLiteral("Font Groß"), m_optionen, call(m_do.fontLarger));
    m_skalierung = checkable(m_optionen, QStringLiteral("Skalierung"), "Skalierung1");
    // This switch uses triggered, which fires only on user clicks and not on setChecked. The
    // module bar and link bar switches use toggled, which also fires when their state is set in
    // code.
    QObject::connect(m_skalierung, &QAction::triggered, m_optionen, [this] { call(m_do.scalingChanged)(); });
    m_tabLayout = checkable(m_optionen, QStringLiteral("Tabellenanzeige indiv."), "Act_TabellenLayout");
    m_modulleiste = checkable(m_optionen, QStringLiteral("Modulleiste"), "Act_Modulleiste");
    // moduleBar receives the new checked state of the switch.
    QObject::connect(m_modulleiste, &QAction::toggled, m_optionen, call(m_do.moduleBar));
    m_linkbar = checkable(m_optionen, QStringLiteral("Linkbar"), "act_Linkbar");
    QObject::connect(m_linkbar, &QAction::toggled, m_optionen, [this] { call(m_do.linkBar)(); });
    QAction* recordInfo = checkable(m_optionen, QStringLiteral("&Datensatz-Info"), nullptr);
    QObject::connect(recordInfo, &QAction::toggled, m_optionen, call(m_do.recordInfo));
    // Two entries are made: false gives "&SQL-Text" first, then true gives "SQL-Text vollst.".
    // Each passes its flag to showSql.
    for (bool full : {false, true})
        m_optionen->addAction(full ? QStringLiteral("SQL-Text vollst.") : QStringLiteral("&SQL-Text"), m_optionen,
                              [this, full] { call(m_do.showSql)(full); });
    m_optionen->addAction(QStringLiteral("Coverage..."), m_optionen, call(m_do.coverage));
    // Its own menu: it does not depend on the right for the options.
    m_vfilter = bar.addMenu(QStringLiteral("Vertreterfilter"));
    // This menu stays hidden until BuildVFilter finds at least one entry.
    m_vfilter->menuAction()->setVisible(false);

    m_admin = bar.addMenu(QStringLiteral("&Admin"));
    m_admin->menuAction()->setVisible(false);

    QMenu* help = bar.addMenu(QStringLiteral("&Hilfe"));
    QAction* hilfe = help->addAction(QStringLiteral("Hilfe"), help, call(m_do.help));
    hilfe->setShortcut(Qt::Key_F1);
    help->addAction(QStringLiteral("Dokumentation"), help, call(m_do.documentation));
    help->addAction(QStringLiteral("&Programminfo"), help, call(m_do.programInfo));
    help->addAction(QStringLiteral("Remote-Support"), help, call(m_do.remoteSupport));
}

void TMainMenus::ShowWindowMenus(bool anyWindow, bool dataToolbar)
{
    // "Fenster" and "Bearbeiten" follow whether any window is open, independent of the data
    // toolbar flag.
    m_fenster->menuAction()->setVisible(anyWindow);
    m_bearbeiten->menuAction()->setVisible(anyWindow);
    m_datensatz->menuAction()->setVisible(dataToolbar);
    m_tabelle->menuAction()->setVisible(dataToolbar);
}

void TMainMenus::ShowAccountMenus(bool options, bool admin)
{
    m_optionen->menuAction()->setVisible(options);
    m_admin->menuAction()->setVisible(admin);
}

void TMainMenus::BuildVFilter(const QString& all)
{
    // clear removes the previous entries, so each call rebuilds the list from scratch.
    m_vfilter->clear();
    const auto entries = VFilterEntries(all);
    m_vfilter->menuAction()->setVisible(!entries.empty());
    // The action group makes the entries mutually exclusive, so checking one unchecks the others.
    auto* group = new QActionGroup(m_vfilter);
    int i = 0;
    for (const auto& e : entries) {
        QAction* a = m_vfilter->addAction(e.caption);
        // For example, "A,B" gives menVFilter0 "A" (checked) and menVFilter1 "B".
        a->setObjectName(QStringLiteral("menVFilter%1").arg(i));
        a->setCheckable(true);
        a->setChecked(i == 0);
        group->addAction(a);
        // The value is copied into the lambda, so a click hands vertreterFilter the text of that
        // entry.
        QObject::connect(a, &QAction::triggered, m_vfilter, [this, value = e.value] { call(m_do.vertreterFilter)(value); });
        ++i;
    }
}

} // namespace kv::mainform
