/*
 * Lays out a grid of labelled search edits, one per field of the data source's dataset, and keeps
 * them in step with it. setDataSource hooks the source and dataset signals and calls rebuild,
 * which recreates the edits. Typing writes the field's criterion into the dataset, and
 * showCriteria reads criteria back into every edit without focus. The event filter on each edit
 * applies the search on Enter.
 */
#include "platform/dbwidgets/TOBK_SearchPanel.h"

#include "platform/dataset/DataSource.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/Field.h"
#include "platform/dbwidgets/DbColors.h"
#include "platform/dbwidgets/DbEdits.h"
#include "platform/dbwidgets/WidgetServices.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace kv {

TOBK_SearchPanel::TOBK_SearchPanel(QWidget* parent) : QWidget(parent)
{
    m_layout = new QGridLayout(this);
    m_layout->setContentsMargins(4, 4, 4, 4);
    m_layout->setHorizontalSpacing(8);
    m_layout->setVerticalSpacing(2);
}

Dataset* TOBK_SearchPanel::dataset() const { return m_source ? m_source->dataset() : nullptr; }

void TOBK_SearchPanel::setDataSource(TOBK_DataSource* source)
{
    // Drops every connection from the old source to this panel, so the re-call from datasetChanged
    // below never stacks a second connection.
    if (m_source) disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    // When the source switches datasets, setDataSource runs again with the same source, which
    // rehooks the new dataset and rebuilds.
    if (m_source) connect(m_source, &TOBK_DataSource::datasetChanged, this, [this] { setDataSource(m_source); });
    for (const auto& c : m_conns) disconnect(c);
    m_conns.clear();
    m_dataset = dataset();
    if (m_dataset) {
        m_conns << connect(m_dataset, &Dataset::rowsReset, this, [this] {
            // A reset with no edits yet, as after a failed prepare, tries a full rebuild;
            // otherwise only the shown criteria are refreshed.
            if (m_edits.isEmpty()) rebuild();
            else showCriteria();
        }) << connect(m_dataset, &Dataset::stateChanged, this, [this] { showCriteria(); });
    }
    rebuild();
}

QStringList TOBK_SearchPanel::fieldNames() const
{
    Dataset* d = dataset();
    // A non-empty Fields list is returned as given, names unchecked; without a dataset the list is
    // returned as is, even when empty.
    if (!Fields.isEmpty() || !d) return Fields;
    QStringList out;
    for (int i = 0; i < d->fieldCount(); ++i)
        if (d->field(i).visible && !d->field(i).isCalculated() && d->field(i).type() != kv::fb::SqlType::Blob)
            out << d->field(i).fieldName();
    return out;
}

void TOBK_SearchPanel::rebuild()
{
    for (QLineEdit* e : m_edits) e->removeEventFilter(this);
    m_edits.clear();
    // Takes every layout item, whether label, bare edit or edit-and-button cell, and schedules its
    // widget for deletion.
    while (QLayoutItem* item = m_layout->takeAt(0)) {
        if (item->widget()) item->widget()->deleteLater();
        delete item;
    }
    Dataset* d = dataset();
    if (!d) return;
    // A dataset without fields is prepared to learn its columns; if that throws, the panel stays
    // empty until a later reset rebuilds it.
    if (d->fieldCount() == 0) {
        try {
            d->prepare();
        } catch (const kv::Error&) {
            return; // no statement yet
        }
    }
    const QStringList names = fieldNames();
    for (int i = 0; i < names.size(); ++i) {
        const Field* f = d->findField(names[i]);
        auto* label = new QLabel(f ? f->displayLabel : names[i], this);
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("search_") + names[i]);
        edit->setProperty(kDataFieldName, names[i]);
        edit->installEventFilter(this);
        setControlColor(edit, fromBgr(kSearchingColor));
        const QString name = names[i];
        // textEdited fires only on user input, so setText in showCriteria never writes criteria
        // back into the dataset.
        connect(edit, &QLineEdit::textEdited, this, [this, name](const QString& text) {
            if (Dataset* ds = dataset()) ds->setCriterion(name, text);
        });
        QWidget* cell = edit;
        // EditLinks matches case-insensitively; the edit moves into a cell beside a button that
        // passes the field name and edit to OnEditButton.
        if (EditLinks.contains(name, Qt::CaseInsensitive)) {
            cell = new QWidget(this);
            auto* l = new QHBoxLayout(cell);
            l->setContentsMargins(0, 0, 0, 0);
            l->setSpacing(0);
            edit->setParent(cell);
            auto* button = new QToolButton(cell);
            button->setText(QStringLiteral("..."));
            button->setFixedWidth(16);
            button->setFocusPolicy(Qt::NoFocus);
            l->addWidget(edit);
            l->addWidget(button);
            connect(button, &QToolButton::clicked, this, [this, name, edit] {
                if (OnEditButton) OnEditButton(*this, name, edit);
            });
        }
        // Each field takes a label row and an edit row: with Columns 3, field 4 lands in column 1,
        // label in grid row 2, edit in row 3.
        const int row = (i / Columns) * 2, col = i % Columns;
        m_layout->addWidget(label, row, col);
        m_layout->addWidget(cell, row + 1, col);
        m_edits << edit;
    }
    for (int c = 0; c < Columns; ++c) m_layout->setColumnStretch(c, 1);
    showCriteria();
}

QLineEdit* TOBK_SearchPanel::searchEdit(const QString& field) const
{
    for (QLineEdit* e : m_edits)
        if (e->property(kDataFieldName).toString().compare(field, Qt::CaseInsensitive) == 0) return e;
    return nullptr;
}

void TOBK_SearchPanel::showCriteria()
{
    Dataset* d = dataset();
    if (!d) return;
    for (QLineEdit* e : m_edits)
        if (!e->hasFocus()) e->setText(d->criterion(e->property(kDataFieldName).toString()));
}

bool TOBK_SearchPanel::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::FocusIn && m_source) m_source->setFocused();
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // Return and Enter are consumed even without a dataset; a failed search shows its message
        // unless empty, and searchApplied follows only success.
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            if (Dataset* d = dataset()) {
                try {
                    d->applySearch();
                    Q_EMIT searchApplied();
                } catch (const kv::Error& err) {
                    if (!err.message().isEmpty()) widgetServices().warning(err.message());
                }
            }
            return true;
        }
    }
    return QWidget::eventFilter(watched, e);
}

} // namespace kv
