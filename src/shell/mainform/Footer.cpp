/*
 * Builds the main window's status bar and exposes its labels and light buttons. The constructor
 * adds the widgets in their display order. It routes button clicks to onClicked and sets
 * Lights.onLook, which recolours a button and sets its hint. The database texts are plain
 * formatting helpers.
 */
#include "shell/mainform/Footer.h"

#include "core/Config.h"

#include <QLabel>
#include <QStatusBar>
#include <QToolButton>

namespace kv::mainform {

QString DatabaseText(const QString& name, const QString& path)
{
    return QStringLiteral("Datenbank: %1 (%2)").arg(name, path);
}

QString ConfiguredDatabaseText(IConfig* config)
{
    if (!config)
        return QStringLiteral("Kordavent.cfg nicht gefunden. Bitte Setup überprüfen.");
    const IConfig::Database db = config->FirstDatabase();
    // An empty section name means the configuration lists no database.
    if (db.section.isEmpty())
        return QStringLiteral("Keine Datenbank konfiguriert");
    return DatabaseText(db.name, db.path);
}

TFooter::TFooter(QStatusBar& bar)
{
    m_status = new QLabel(&bar);
    m_database = new QLabel(&bar);
    m_recordInfo = new QLabel(&bar);
    bar.addWidget(m_status, 1);
    // Permanent widgets line up in the order they are added: record info, database, then the three
    // light buttons.
    bar.addPermanentWidget(m_recordInfo);
    bar.addPermanentWidget(m_database);
    for (TStatusType type : {TStatusType::Edi, TStatusType::OpenTrans, TStatusType::Fakturierung}) {
        auto* b = new QToolButton(&bar);
        b->setAutoRaise(false);
        b->setText(StatusLook(type, {}).button);
        // The object name is derived from the button's default text, e.g. "Status_" plus the
        // caption for an empty look.
        b->setObjectName(QStringLiteral("Status_") + b->text());
        QObject::connect(b, &QToolButton::clicked, b, [this, type] {
            if (onClicked)
                onClicked(type);
        });
        bar.addPermanentWidget(b);
        m_buttons[int(type)] = b;
    }
    Lights.onLook = [this](TStatusType type, const TStatusLook& look) {
        QToolButton* b = Button(type);
        b->setToolTip(look.hint);
        // An invalid colour clears the style sheet, so the button returns to its default look.
        b->setStyleSheet(look.colour.isValid()
                             ? QStringLiteral("QToolButton { background-color: %1; }").arg(look.colour.name())
                             : QString());
    };
}

void TFooter::ShowStatus(const QString& text)
{
    m_status->setText(text);
}

void TFooter::ShowDatabase(const QString& text)
{
    m_database->setText(text);
}

QString TFooter::Status() const
{
    return m_status->text();
}

QString TFooter::Database() const
{
    return m_database->text();
}

} // namespace kv::mainform
