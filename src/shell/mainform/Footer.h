#pragma once
// The main window's footer: the status text, the record info, the database in use and the
// status lights as buttons.
#include "shell/mainform/StatusLights.h"

#include <functional>

class QLabel;
class QStatusBar;
class QToolButton;

namespace kv {
class IConfig;
}

namespace kv::mainform {

// "Datenbank: <name> (<path>)".
QString DatabaseText(const QString& name, const QString& path);
// The first configured database before any login; says when there is no configuration or
// no database in it.
QString ConfiguredDatabaseText(IConfig* config);

class TFooter {
public:
    // Fills `bar`: status text (stretching), record info, database, then EDI, OT and Fakt.
    explicit TFooter(QStatusBar& bar);

    TStatusLights Lights;
    // A light's button was clicked.
    std::function<void(TStatusType)> onClicked;

    void ShowStatus(const QString& text);
    void ShowDatabase(const QString& text);
    QString Status() const;
    QString Database() const;
    QLabel* RecordInfoLabel() const { return m_recordInfo; }
    QToolButton* Button(TStatusType type) const { return m_buttons[int(type)]; }

private:
    QLabel* m_status = nullptr;
    QLabel* m_database = nullptr;
    QLabel* m_recordInfo = nullptr;
    QToolButton* m_buttons[3] = {};
};

} // namespace kv::mainform
