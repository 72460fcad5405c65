/*
 * Runs the main window's data panel. The constructor lays out the navigation, update and search
 * bars, set to follow focus, beside an info label. BuildMenus mirrors the bar buttons into the two
 * menus, and eventFilter keeps each entry's enabled state in step with its button. Bind attaches
 * one data source and connects its dataset's signals. Row, state and row-set changes then refresh
 * the footer's record info, the label's filter tooltip and its state colour. RecordCount asks the
 * dataset for its row count and shows the result.
 */
#include "shell/mainform/DataPanel.h"

#include "base/Error.h"
#include "base/Prompts.h"
#include "core/Log.h"
#include "core/helpers/Alerts.h"
#include "data/SharedDM.h"
#include "platform/dataset/DataSource.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/Connection.h"
#include "platform/dataset/TOBK_Query.h"
#include "platform/dbwidgets/DataBars.h"
#include "platform/dbwidgets/DbColors.h"
#include "shell/mainform/MainFormTexts.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMenu>
#include <QToolButton>

#include <climits>

namespace kv {

TDataPanel::TDataPanel(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("DataPanel"));
    auto* data = new QHBoxLayout(this);
    data->setContentsMargins(0, 0, 0, 0);
    m_nav = new TOBK_NavigationBar(this);
    m_update = new TOBK_UpdateBar(this);
    m_search = new TOBK_SearchBar(this);
    for (TOBK_DataBar* bar : std::initializer_list<TOBK_DataBar*>{m_nav, m_update, m_search}) {
        bar->followFocus(true);
        data->addWidget(bar);
    }
    m_info = new QLabel(this);
    m_info->setMargin(4);
    // The info panel gives way before the buttons do.
    m_info->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // With this minimum, a strip of the label stays visible even when space is short.
    m_info->setMinimumWidth(60);
    data->addWidget(m_info, 1);
}

QAction* TDataPanel::mirror(QMenu* menu, TOBK_DataBar* bar, const QString& button)
{
    QToolButton* b = bar->button(button);
    QAction* a = menu->addAction(b->toolTip());
    a->setObjectName(QStringLiteral("mirror_") + button);
    // Only the current state is copied here; later changes arrive through eventFilter's
    // EnabledChange.
    a->setEnabled(b->isEnabled());
    // Triggering the entry clicks the button, so the bar's own handler runs.
    connect(a, &QAction::triggered, b, &QToolButton::click);
    // The menu entry follows the button's state.
    b->installEventFilter(this);
    // This button-to-action map is what eventFilter looks entries up in.
    m_mirrors.insert(b, a);
    return a;
}

void TDataPanel::BuildMenus(QMenu* datensatz, QMenu* tabelle)
{
    for (const char* name : {"first", "pageBack", "prior", "next", "pageForward", "last"})
        mirror(datensatz, m_nav, QString::fromLatin1(name));
    datensatz->addSeparator();
    for (const char* name : {"editPost", "insert", "delete", "cancel", "refresh"})
        mirror(datensatz, m_update, QString::fromLatin1(name));
    mirror(tabelle, m_search, QStringLiteral("sort"));
    // The search entry's tooltip caption is replaced by "Filter".
    mirror(tabelle, m_search, QStringLiteral("search"))->setText(QStringLiteral("Filter"));
    // The count of the main window's bar is the record count command.
    QToolButton* count = m_search->button(QStringLiteral("count"));
    // Every connection from the count button's clicked signal to the search bar is dropped. The
    // button then runs RecordCount, the same as the menu entry.
    disconnect(count, &QToolButton::clicked, m_search, nullptr);
    connect(count, &QToolButton::clicked, this, [this] { RecordCount(); });
    // This entry is registered by hand because it calls RecordCount directly instead of clicking
    // the button.
    QAction* countAction = tabelle->addAction(QStringLiteral("Anzahl der Datensätze"), this, [this] { RecordCount(); });
    countAction->setObjectName(QStringLiteral("mirror_count"));
    countAction->setEnabled(count->isEnabled());
    count->installEventFilter(this);
    m_mirrors.insert(count, countAction);
    QAction* quick = tabelle->addAction(QStringLiteral("Schnellsuche"), this, [this] {
        m_search->quickSearch()->setFocus(Qt::ShortcutFocusReason);
    });
    // Quick search has no button behind it, so it stays enabled and has no map entry.
    quick->setObjectName(QStringLiteral("mirror_quick"));
}

bool TDataPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::EnabledChange) {
        // Objects that are not in the map give a null action and are skipped. The event is never
        // consumed.
        if (QAction* a = m_mirrors.value(watched))
            a->setEnabled(static_cast<QWidget*>(watched)->isEnabled());
    }
    return QWidget::eventFilter(watched, event);
}

void TDataPanel::SetRecordInfoShown(bool shown)
{
    m_recordInfoShown = shown;
    updateRecordInfo();
}

void TDataPanel::Bind(TOBK_DataSource* source)
{
    // Source() is null once the old source is destroyed, and then no disconnect is tried.
    if (Source())
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    // The guard becomes null when the source is destroyed, so Source() returns nullptr while
    // m_source keeps the old address.
    m_sourceGuard = source;
    m_info->setText(source ? source->objectName() : QString());
    updateFilterHint();
    updateStateColour();
    if (source) {
        connect(source, &TOBK_DataSource::datasetChanged, this, [this] { updateRecordInfo(); });
        if (Dataset* ds = source->dataset()) {
            connect(ds, &Dataset::stateChanged, this, [this] { updateStateColour(); });
            connect(ds, &Dataset::currentRowChanged, this, [this] { updateRecordInfo(); });
            // A reset of the rows can change both the current row and the active conditions.
            connect(ds, &Dataset::rowsReset, this, [this] {
                updateRecordInfo();
                updateFilterHint();
            });
        }
    }
    updateRecordInfo();
}

void TDataPanel::Reset()
{
    m_info->clear();
    if (m_recordInfo)
        m_recordInfo->clear();
}

QString TDataPanel::RecordInfo() const
{
    return m_recordInfo ? m_recordInfo->text() : QString();
}

QString TDataPanel::InfoHint() const
{
    return m_info->toolTip();
}

void TDataPanel::updateRecordInfo()
{
    if (!m_recordInfo)
        return;
    Dataset* ds = Source() ? m_source->dataset() : nullptr;
    // The footer is cleared when hidden, without a dataset, or while the dataset is inactive.
    if (!ds || !m_recordInfoShown || ds->state() == DatasetState::Inactive) {
        m_recordInfo->clear();
        return;
    }
    // The three change fields are read only when "wurde_modifiziert" exists. Otherwise
    // RecordInfoText gets false and null values.
    const bool has = ds->findField(QStringLiteral("wurde_modifiziert")) != nullptr;
    try {
        m_recordInfo->setText(mainform::RecordInfoText(
            has, has ? ds->value(QStringLiteral("wurde_modifiziert")) : QVariant(),
            has ? ds->value(QStringLiteral("letzte_aenderung_am")) : QVariant(),
            has ? ds->value(QStringLiteral("letzte_aenderung_vom")) : QVariant()));
    } catch (const Error& e) {
        // The footer is only a hint: a row that cannot be read leaves it empty.
        WriteLogAs(QStringLiteral("TDataPanel"), e.message(), LogKind::Warning);
        m_recordInfo->clear();
    }
}

void TDataPanel::updateFilterHint()
{
    Dataset* d = Source() ? m_source->dataset() : nullptr;
    TShared_DM* dm = TShared_DM::instance();
    // Only an open dataset is asked; asking would open a closed one.
    if (!d || !d->isActive() || !dm) {
        m_info->setToolTip({});
        return;
    }
    QString criteria;
    try {
        criteria = dm->BriefSearchCriteria(nullptr, m_source, true);
    } catch (const Error& e) {
        // A failed lookup puts its error message into the tooltip in place of the criteria.
        criteria = e.message();
    }
    m_info->setToolTip(QStringLiteral("Aktive Filterbedingungen:\n\n") + criteria);
}

void TDataPanel::updateStateColour()
{
    Dataset* d = Source() ? m_source->dataset() : nullptr;
    QColor colour;
    // In browse state the focus colour applies only without criteria; with criteria the colour
    // stays invalid and the fill is switched off. Every other state takes stateColor.
    if (d && d->state() == DatasetState::Browse) {
        if (d->criteria().isEmpty())
            colour = fromBgr(d->connection().GridFocusedColor);
    } else if (d) {
        colour = stateColor(d->state());
    }
    m_info->setAutoFillBackground(colour.isValid());
    QPalette p = m_info->palette();
    if (colour.isValid()) {
        // The state colour fades out to the right, as the panels of the data bars do.
        QLinearGradient gradient(0, 0, 1, 0);
        // In object mode the gradient runs across the label's own width: 0 at the left edge, 1 at
        // the right.
        gradient.setCoordinateMode(QGradient::ObjectMode);
        gradient.setColorAt(0, colour);
        gradient.setColorAt(1, colour.lighter(170));
        p.setBrush(QPalette::Window, QBrush(gradient));
    } else {
        p.setColor(QPalette::Window, palette().color(QPalette::Window));
    }
    m_info->setPalette(p);
    m_infoColour = colour;
    // This fires on every refresh in search state, including the one from Bind.
    if (d && d->state() == DatasetState::Search)
        emit searchStarted();
}

QString TDataPanel::RecordCount()
{
    // Falls back to the focused data source when nothing is bound or the bound source is gone.
    TOBK_DataSource* source = Source() ? Source() : DataSourceFocus::instance().current();
    Dataset* d = source ? source->dataset() : nullptr;
    if (!d || !d->isActive())
        return {};
    // Any state other than browse is refused with a message, and the same text is returned.
    if (d->state() != DatasetState::Browse) {
        const QString text = QStringLiteral("Bitte schließen Sie zuvor die Bearbeitung ab!");
        MessageOk(text, window());
        return text;
    }
    QString prefix;
    if (auto* q = qobject_cast<TOBK_Query*>(d))
        prefix = QStringLiteral("Tabelle ") + q->TableName() + QStringLiteral("\n\n");
    // -1 stands for a failed count when passed to RecordCountText.
    qint64 count = -1;
    {
        // Counted by the server over the same conditions; the cursor stays on its row.
        std::shared_ptr<ISplash> progress =
            Prompts().Progress(window(), QStringLiteral("Die Anzahl wird vom Server berechnet. "), QPixmap(), true);
        try {
            count = d->recordCount();
        } catch (const Error& e) {
            WriteLogAs(QStringLiteral("TDataPanel"), e.message(), LogKind::Warning);
            count = -1;
        }
        if (progress)
            progress->Hide();
    }
    // A count above INT_MAX is passed as -1, like a failure, because RecordCountText takes an int.
    const QString text = mainform::RecordCountText(prefix, count > INT_MAX ? -1 : int(count));
    MessageOk(text, window());
    return text;
}

} // namespace kv
