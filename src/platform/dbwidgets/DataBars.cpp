/*
 * Tool-button bars that act on the dataset of a TOBK_DataSource, either a fixed source or
 * whichever source DataSourceFocus reports. TOBK_DataBar reconnects to the dataset's state, row
 * and reset signals each time the source or its dataset changes, then calls rowsChanged and
 * updateButtons. Each button runs its action through run, which turns kv::Error into a warning and
 * then updates the buttons. The navigation, update and search bars add their buttons in the
 * constructor, and only afterwards call updateButtons, because it looks the buttons up by name.
 */
#include "platform/dbwidgets/DataBars.h"

#include "platform/dataset/DataSource.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/Field.h"
#include "platform/dbwidgets/RowSearch.h"
#include "platform/dbwidgets/WidgetServices.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

namespace kv {

TOBK_DataBar::TOBK_DataBar(QWidget* parent) : QWidget(parent)
{
    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(1);
}

Dataset* TOBK_DataBar::dataset() const { return m_source ? m_source->dataset() : nullptr; }

void TOBK_DataBar::setDataSource(TOBK_DataSource* source)
{
    // All connections from the old source to this bar are dropped, so its datasetChanged no longer
    // triggers rebind.
    if (m_source) disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (m_source) connect(m_source, &TOBK_DataSource::datasetChanged, this, [this] { rebind(); });
    rebind();
}

void TOBK_DataBar::followFocus(bool on)
{
    // The previous focus connection is always dropped first, so repeated calls never stack
    // connections. A null focused source is ignored, so the bar keeps its last source.
    disconnect(m_focusConn);
    if (on) {
        m_focusConn = connect(&DataSourceFocus::instance(), &DataSourceFocus::focusedChanged, this,
                              [this](TOBK_DataSource* s) { if (s) setDataSource(s); });
        if (DataSourceFocus::instance().current()) setDataSource(DataSourceFocus::instance().current());
    }
}

void TOBK_DataBar::rebind()
{
    // The old dataset's connections are removed before the new ones are made, so a replaced
    // dataset no longer updates this bar.
    for (const auto& c : m_conns) disconnect(c);
    m_conns.clear();
    m_dataset = dataset();
    if (m_dataset) {
        m_conns << connect(m_dataset, &Dataset::stateChanged, this, [this] { updateButtons(); })
                << connect(m_dataset, &Dataset::currentRowChanged, this, [this] { updateButtons(); })
                << connect(m_dataset, &Dataset::rowsReset, this, [this] { rowsChanged(); updateButtons(); })
                << connect(m_dataset, &Dataset::rowInserted, this, [this] { rowsChanged(); })
                << connect(m_dataset, &Dataset::rowRemoved, this, [this] { rowsChanged(); });
    }
    rowsChanged();
    updateButtons();
}

// Buttons are found by the object name that addButton sets. The updateButtons methods use the
// result without a null check, so each name they use must already have been added.
QToolButton* TOBK_DataBar::button(const QString& name) const { return findChild<QToolButton*>(name); }

QToolButton* TOBK_DataBar::addButton(const QString& name, const QString& text, const QString& tip,
                                     std::function<void()> action)
{
    auto* b = new QToolButton(this);
    b->setObjectName(name);
    b->setText(text);
    b->setToolTip(tip);
    b->setAutoRaise(true);
    // The button never takes keyboard focus, so a click leaves focus on whatever widget had it.
    b->setFocusPolicy(Qt::NoFocus);
    b->setMinimumWidth(24);
    connect(b, &QToolButton::clicked, this, [action = std::move(action)] { action(); });
    m_layout->addWidget(b);
    return b;
}

void TOBK_DataBar::run(const std::function<void(Dataset&)>& step)
{
    Dataset* d = dataset();
    if (!d) return;
    try {
        step(*d);
    } catch (const kv::Error& e) {
        // An error with an empty message is swallowed silently. Exceptions of other types are not
        // caught here.
        if (!e.message().isEmpty()) widgetServices().warning(e.message());
    }
    updateButtons();
}

// ---------------------------------------------------------------- navigation

TOBK_NavigationBar::TOBK_NavigationBar(QWidget* parent) : TOBK_DataBar(parent)
{
    addButton(QStringLiteral("first"), QStringLiteral("|◀"), QStringLiteral("Erster Datensatz"),
              [this] { run([](Dataset& d) { d.first(); }); });
    addButton(QStringLiteral("pageBack"), QStringLiteral("◀◀"), QStringLiteral("Seite zurück"), [this] {
        // The row is clamped at 0: with row 5 and page size 20, this goes to the first row.
        run([](Dataset& d) { d.setCurrentRow(qMax(0, d.currentRow() - d.pageSize())); });
    });
    addButton(QStringLiteral("prior"), QStringLiteral("◀"), QStringLiteral("Vorheriger Datensatz"),
              [this] { run([](Dataset& d) { d.prior(); }); });
    addButton(QStringLiteral("next"), QStringLiteral("▶"), QStringLiteral("Nächster Datensatz"),
              [this] { run([](Dataset& d) { d.next(); }); });
    addButton(QStringLiteral("pageForward"), QStringLiteral("▶▶"), QStringLiteral("Seite vor"), [this] {
        run([](Dataset& d) {
            // When the target row is not available, the dataset moves to the last row instead.
            // With row 5, page size 20 and 10 rows, setCurrentRow(25) fails and the move ends on
            // the last row.
            if (!d.setCurrentRow(d.currentRow() + d.pageSize())) d.last();
        });
    });
    addButton(QStringLiteral("last"), QStringLiteral("▶|"), QStringLiteral("Letzter Datensatz"),
              [this] { run([](Dataset& d) { d.last(); }); });
    m_layout->addStretch();
    updateButtons();
}

void TOBK_NavigationBar::updateButtons()
{
    Dataset* d = dataset();
    const bool browse = d && d->state() != DatasetState::Search && d->isActive() && !d->isEmpty();
    const bool atFirst = !browse || d->currentRow() <= 0;
    // At the last fetched row, forward movement stays enabled until every row has been fetched,
    // because more rows may still follow.
    const bool atLast = !browse || (d->allFetched() && d->currentRow() >= d->rowCount() - 1);
    for (const char* n : {"first", "pageBack", "prior"}) button(QLatin1String(n))->setEnabled(!atFirst);
    for (const char* n : {"next", "pageForward", "last"}) button(QLatin1String(n))->setEnabled(!atLast);
}

// ---------------------------------------------------------------- update

TOBK_UpdateBar::TOBK_UpdateBar(QWidget* parent) : TOBK_DataBar(parent)
{
    addButton(QStringLiteral("editPost"), QStringLiteral("Bearbeiten"), QStringLiteral("Bearbeiten / Speichern"), [this] {
        run([](Dataset& d) {
            // One button both starts editing and posts, and updateButtons swaps its caption
            // between Bearbeiten and Speichern.
            if (d.isEditing()) d.post();
            else d.edit();
        });
    });
    addButton(QStringLiteral("insert"), QStringLiteral("Neu"), QStringLiteral("Datensatz einfügen"),
              [this] { run([](Dataset& d) { d.insert(); }); });
    addButton(QStringLiteral("delete"), QStringLiteral("Löschen"), QStringLiteral("Datensatz löschen"),
              [this] { run([](Dataset& d) { d.deleteRecord(); }); });
    addButton(QStringLiteral("cancel"), QStringLiteral("Abbrechen"), QStringLiteral("Änderungen verwerfen"),
              [this] { run([](Dataset& d) { d.cancel(); }); });
    addButton(QStringLiteral("refresh"), QStringLiteral("Aktualisieren"), QStringLiteral("Daten neu lesen"),
              [this] { run([](Dataset& d) { d.refresh(); }); });
    m_layout->addStretch();
    updateButtons();
}

void TOBK_UpdateBar::updateButtons()
{
    Dataset* d = dataset();
    const bool active = d && d->isActive() && d->state() != DatasetState::Search;
    const bool editing = d && d->isEditing();
    const bool modifiable = active && d->canModify();
    button(QStringLiteral("editPost"))->setText(editing ? QStringLiteral("Speichern") : QStringLiteral("Bearbeiten"));
    button(QStringLiteral("editPost"))->setEnabled(modifiable && (editing || d->currentRow() >= 0));
    button(QStringLiteral("insert"))->setEnabled(modifiable && !editing);
    // Delete needs a current row and is blocked while editing, because a pending insert or change
    // must be posted or cancelled first.
    button(QStringLiteral("delete"))->setEnabled(modifiable && !editing && d->currentRow() >= 0);
    button(QStringLiteral("cancel"))->setEnabled(editing);
    button(QStringLiteral("refresh"))->setEnabled(active && !editing);
}

// ---------------------------------------------------------------- search

TOBK_SearchBar::TOBK_SearchBar(QWidget* parent) : TOBK_DataBar(parent)
{
    addButton(QStringLiteral("search"), QStringLiteral("Suchen"), QStringLiteral("Suchmodus (F3)"),
              [this] { run([](Dataset& d) { d.enterSearch(); }); });
    addButton(QStringLiteral("apply"), QStringLiteral("Ausführen"), QStringLiteral("Suche ausführen (F2)"),
              [this] { run([](Dataset& d) { d.applySearch(); }); });
    addButton(QStringLiteral("cancelSearch"), QStringLiteral("Abbruch"), QStringLiteral("Suche abbrechen"),
              [this] { run([](Dataset& d) { d.cancelSearch(); }); });
    addButton(QStringLiteral("clear"), QStringLiteral("Filter aus"), QStringLiteral("Suchbedingungen löschen"), [this] {
        run([](Dataset& d) {
            d.clearCriteria();
            d.applySearch();
        });
    });
    addButton(QStringLiteral("sort"), QStringLiteral("Sortieren"), QStringLiteral("Sortierung wählen"), [this] { sortMenu(); });
    addButton(QStringLiteral("count"), QStringLiteral("Anzahl"), QStringLiteral("Datensätze zählen"), [this] { showCount(); });
    m_count = new QLabel(this);
    m_count->setMinimumWidth(90);
    m_layout->addWidget(m_count);
    m_quick = new QLineEdit(this);
    m_quick->setPlaceholderText(QStringLiteral("Schnellsuche"));
    m_quick->setMaximumWidth(160);
    m_layout->addWidget(m_quick);
    connect(m_quick, &QLineEdit::textEdited, this, [this](const QString& text) {
        Dataset* d = dataset();
        // textEdited fires only for typing, so setting the text from code never starts a search.
        if (!d || text.isEmpty() || !d->isActive() || d->state() == DatasetState::Search) return;
        const Field* f = QuickSearchField.isEmpty() ? nullptr : d->findField(QuickSearchField);
        // Without a configured or existing QuickSearchField, the first visible text field is used.
        // With none at all the search just beeps.
        for (int i = 0; !f && i < d->fieldCount(); ++i)
            if (d->field(i).isText() && d->field(i).visible) f = &d->field(i);
        const int row = f ? findRow(*d, f->index(), text, RowMatch::StartsWith) : -1;
        // The move also goes through run, so errors are reported and the buttons follow the new
        // row.
        if (row < 0) widgetServices().beep();
        else run([row](Dataset& ds) { ds.setCurrentRow(row); });
    });
    m_layout->addStretch();
    updateButtons();
}

void TOBK_SearchBar::showCount()
{
    run([this](Dataset& d) {
        // The server's count would not hold the row being edited.
        if (d.isEditing()) throw kv::Error(QStringLiteral("Bitte schließen Sie zuvor die Bearbeitung ab!"));
        const qint64 n = d.recordCount();
        // Singular and plural are chosen from n: 1 gives 1 Datensatz, and 0 or 2 give 0 Datensätze
        // or 2 Datensätze.
        m_count->setText(n == 1 ? QStringLiteral("1 Datensatz") : QStringLiteral("%1 Datensätze").arg(n));
    });
}

// A count shown for other rows than those listed would mislead.
void TOBK_SearchBar::rowsChanged() { m_count->clear(); }

void TOBK_SearchBar::sortMenu()
{
    Dataset* d = dataset();
    if (!d || d->fieldCount() == 0) return;
    QMenu menu(this);
    for (int i = 0; i < d->fieldCount(); ++i) {
        const Field& f = d->field(i);
        // Invisible, calculated and blob fields are not offered for ordering.
        if (!f.visible || f.isCalculated() || f.type() == kv::fb::SqlType::Blob) continue;
        // By position: a name may be an alias, quoted or shared by two joined tables.
        const QString position = QString::number(i + 1);
        menu.addAction(f.displayLabel, this, [this, position] {
            run([position](Dataset& ds) {
                ds.setOrderBy(position);
                if (ds.isActive()) ds.refresh(); // keeps the current row
            });
        });
    }
    // The menu runs modally and opens just below the sort button.
    menu.exec(button(QStringLiteral("sort"))->mapToGlobal(QPoint(0, button(QStringLiteral("sort"))->height())));
}

void TOBK_SearchBar::updateButtons()
{
    Dataset* d = dataset();
    const bool searching = d && d->state() == DatasetState::Search;
    const bool active = d && d->isActive();
    button(QStringLiteral("search"))->setEnabled(d && !searching && !d->isEditing());
    button(QStringLiteral("apply"))->setEnabled(searching);
    button(QStringLiteral("cancelSearch"))->setEnabled(searching);
    // Clearing is offered only when criteria exist. It applies the empty criteria at once, so the
    // full data comes back.
    button(QStringLiteral("clear"))->setEnabled(d && !d->criteria().isEmpty() && !d->isEditing());
    button(QStringLiteral("sort"))->setEnabled(active && !searching && !d->isEditing());
    button(QStringLiteral("count"))->setEnabled(active && !searching);
}

} // namespace kv
