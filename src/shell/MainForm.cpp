#include "shell/MainForm.h"

#include "core/Config.h"
#include "core/Error.h"

#include <QLabel>
#include <QMdiArea>
#include <QMenuBar>
#include <QStatusBar>

namespace kv {

TMainForm::TMainForm(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Kordavent"));
    resize(1280, 800);
    m_mdi = new QMdiArea(this);
    m_mdi->setBackground(QColor(0xE8, 0xEC, 0xF0));
    setCentralWidget(m_mdi);

    QMenu* program = menuBar()->addMenu(QStringLiteral("&Programm"));
    program->addAction(QStringLiteral("&Beenden"), this, &QWidget::close);
    QMenu* help = menuBar()->addMenu(QStringLiteral("&Hilfe"));
    help->addAction(QStringLiteral("&Programminfo"), this, [this] {
        if (OnShowInfo)
            OnShowInfo();
    });

    m_database = new QLabel(this);
    statusBar()->addWidget(m_database, 1);
    showDatabase();
}

void TMainForm::showDatabase()
{
    try {
        IConfigPtr cfg = Config();
        const QString first = cfg->ReadConfig(QStringLiteral("Info"), QStringLiteral("Datenbanken"))
                                  .split(u',', Qt::SkipEmptyParts).value(0).trimmed();
        if (first.isEmpty()) {
            m_database->setText(QStringLiteral("Keine Datenbank konfiguriert"));
            return;
        }
        const QString name = cfg->ReadConfig(first, QStringLiteral("Name"), first);
        const QString path = cfg->ReadConfig(first, QStringLiteral("DataBaseName"));
        m_database->setText(QStringLiteral("Datenbank: %1 (%2)").arg(name, path));
    } catch (const Error& e) {
        m_database->setText(e.message());
    }
}

void TMainForm::loginDone()
{
    if (!OnLoginDone)
        return;
    auto callback = std::move(OnLoginDone);
    OnLoginDone = nullptr;
    callback();
}

} // namespace kv
