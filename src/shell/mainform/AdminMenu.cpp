/*
 * Builds the administrators' menu. Sysdba is a checkable action that AdminMode reads back. The
 * other actions report whether the stored connection password is readable, raise a simulated
 * error, and pass update or shutdown texts to the terminal stations through the shared data
 * module's RequestUpdate.
 */
#include "shell/mainform/AdminMenu.h"

#include "base/Error.h"
#include "core/Config.h"
#include "core/Log.h"
#include "core/helpers/Alerts.h"
#include "data/SharedDM.h"

#include <QAction>
#include <QMenu>

namespace kv::mainform {

QString SystemPasswordText(const QString& stored)
{
    if (stored.isEmpty())
        return QStringLiteral("Kein System-Passwort hinterlegt.");
    // An empty result is taken to mean the text cannot be read. The message only gives the plain
    // text's length.
    const QString plain = UnscramblePassword(stored);
    if (plain.isEmpty())
        return QStringLiteral("Das System-Passwort kann nicht entschlüsselt werden.");
    return QStringLiteral("System-Passwort ist hinterlegt (%1 Zeichen, verschlüsselt).").arg(plain.size());
}

QString TerminalUpdateRequest()
{
    return QStringLiteral("PU  102\r\nDaten-Update durchgeführt!");
}

std::optional<QString> TerminalShutdownRequest(const QString& address)
{
    const QString ip = address.trimmed();
    // Whitespace-only input counts as blank, so no shutdown text is produced.
    if (ip.isEmpty())
        return std::nullopt;
    return QStringLiteral("SD        ") + ip + QStringLiteral("\r\n");
}

TAdminMenu::TAdminMenu(QMenu& menu, QWidget* parent)
{
    m_sysdba = menu.addAction(QStringLiteral("&Sysdba"));
    m_sysdba->setCheckable(true);
    menu.addAction(QStringLiteral("System-PW"), parent, [parent] {
        // The connection password is never shown: only whether it is set and readable.
        QString text;
        try {
            // If reading the configuration throws, the error's message is shown instead of the
            // status.
            text = SystemPasswordText(Config()->ReadConfig(QStringLiteral("Info"), QStringLiteral("GP1")));
        } catch (const Error& e) {
            text = e.message();
        }
        MessageOk(text, parent);
    });
    menu.addAction(QStringLiteral("Fehlersimulation"), parent, [parent] {
        try {
            // Throwing and catching here sends a real Error through the same warning log entry and
            // abort message that a failure gets.
            throw Error(QStringLiteral("Fehlersimulation"));
        } catch (const Error& e) {
            WriteLogAs(QStringLiteral("TMainForm"), e.message(), LogKind::Warning);
            MessageAbort(e.message(), parent);
        }
    });
    menu.addAction(QStringLiteral("Programm-Updates Terminal"), parent, [parent] {
        TShared_DM* dm = TShared_DM::instance();
        // Without a shared data module, nothing happens, not even the question.
        if (dm && MessageYesNo(QStringLiteral("Programm-Updates der Terminal-Station erzwingen?"), parent))
            dm->RequestUpdate(TerminalUpdateRequest());
    });
    menu.addAction(QStringLiteral("Shutdown eines Terminals"), parent, [parent] {
        TShared_DM* dm = TShared_DM::instance();
        if (!dm)
            return;
        const auto ip = InputBox(QStringLiteral("Shutdown eines Terminals"), QStringLiteral("Bitte IP-Nummer angeben"),
                                 {}, parent);
        // A cancelled input box gives no value and ends the action.
        if (!ip)
            return;
        if (const auto request = TerminalShutdownRequest(*ip))
            dm->RequestUpdate(*request);
    });
}

bool TAdminMenu::AdminMode() const
{
    return m_sysdba->isChecked();
}

} // namespace kv::mainform
