/*
 * Ties data-aware edits to one column of a data source's dataset through FieldLink. bind stores
 * the column name in the control's dynamic property and follows the source's datasetChanged
 * signal. rebind then hooks the dataset's row, reset and state signals to refresh, which recolours
 * and enables the control and calls the show callback that the owning control passed in. User
 * input flows back through write, which starts an edit when needed and stores the value, or
 * through writeSearch while the dataset searches. The controls store on focus loss, Return, click
 * or item activation, and they reread the stored value afterwards.
 */
#include "platform/dbwidgets/DbEdits.h"

#include "platform/dataset/DataSource.h"
#include "platform/dataset/DisplayFormat.h"
#include "platform/dataset/Field.h"
#include "platform/dataset/SearchCriteria.h"
#include "platform/dbwidgets/DbColors.h"
#include "platform/dbwidgets/RowSearch.h"
#include "platform/dbwidgets/WidgetServices.h"

#include <QApplication>
#include <QDate>
#include <QKeyEvent>

namespace kv {

void setControlColor(QWidget* control, const QColor& color)
{
    QPalette pal = control->palette();
    // An invalid colour falls back to the application palette's base colour for this control, so
    // leaving the editing, inserting or searching state restores the default look.
    pal.setColor(QPalette::Base, color.isValid() ? color : QApplication::palette(control).color(QPalette::Base));
    control->setPalette(pal);
}

// ---------------------------------------------------------------- FieldLink

FieldLink::FieldLink(QWidget* control, std::function<void()> show)
    : QObject(control), m_control(control), m_show(std::move(show))
{
}

void FieldLink::bind(TOBK_DataSource* source, const QString& field)
{
    m_control->setProperty(kDataFieldName, field);
    // Drops the previous source's datasetChanged connection, so a link that is bound again reacts
    // to only one source.
    if (m_source) disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (m_source) connect(m_source, &TOBK_DataSource::datasetChanged, this, [this] { rebind(); });
    rebind();
}

QString FieldLink::fieldName() const { return m_control->property(kDataFieldName).toString(); }

Dataset* FieldLink::dataset() const { return m_source ? m_source->dataset() : nullptr; }

Field* FieldLink::field() const
{
    Dataset* d = dataset();
    // A dataset with no columns yields null without findField being asked.
    return d && d->fieldCount() > 0 ? d->findField(fieldName()) : nullptr;
}

bool FieldLink::searching() const
{
    Dataset* d = dataset();
    return d && d->state() == DatasetState::Search;
}

void FieldLink::rebind()
{
    // Connections to the previous dataset go first; m_dataset is a QPointer, so the rowChanged
    // lambda sees null once that dataset is destroyed.
    for (const auto& c : m_conns) disconnect(c);
    m_conns.clear();
    m_dataset = dataset();
    if (m_dataset) {
        m_conns << connect(m_dataset, &Dataset::currentRowChanged, this, [this] { refresh(); })
                << connect(m_dataset, &Dataset::rowsReset, this, [this] { refresh(); })
                << connect(m_dataset, &Dataset::stateChanged, this, [this] { refresh(); })
                << connect(m_dataset, &Dataset::rowChanged, this, [this](int row) {
                       // Only a change to the current row concerns the control; row 5 changing
                       // while row 3 is current is ignored.
                       if (m_dataset && row == m_dataset->currentRow()) refresh();
                   });
    }
    refresh();
}

void FieldLink::refresh()
{
    // While a refresh or write is under way, refresh does nothing; the check box and combo box
    // handlers read the same flag through updating() and ignore their signals then.
    if (m_updating) return;
    m_updating = true;
    Dataset* d = dataset();
    setControlColor(m_control, d ? stateColor(d->state()) : QColor());
    Field* f = field();
    // Enabled for an active dataset, or for an inactive one in search state; with no dataset the
    // control is disabled.
    m_control->setEnabled(d && d->isActive() ? true : d && d->state() == DatasetState::Search);
    if (f && !searching()) m_control->setToolTip(f->displayLabel);
    m_show();
    m_updating = false;
}

bool FieldLink::write(const QVariant& value)
{
    Field* f = field();
    Dataset* d = dataset();
    if (!f || !d) return false;
    // In search state the value becomes the column's criterion as text; nothing is edited, and the
    // call counts as success.
    if (d->state() == DatasetState::Search) {
        writeSearch(value.toString());
        return true;
    }
    // Any refresh that edit() or setValue triggers through the dataset's signals returns at once;
    // the single refresh after the try block shows the final result.
    m_updating = true;
    bool ok = true;
    try {
        // Starts an edit when the dataset browses; an upper-case column stores strings
        // upper-cased, so "abc" is stored as "ABC".
        if (!d->isEditing()) d->edit();
        if (f->upperCase && value.typeId() == QMetaType::QString) f->setValue(value.toString().toUpper());
        else f->setValue(value);
    } catch (const kv::Error& e) {
        // A refused value returns false, and the warning appears only when the error carries a
        // message; m_updating is still reset below.
        ok = false;
        if (!e.message().isEmpty()) widgetServices().warning(e.message());
    }
    m_updating = false;
    refresh(); // the state colour, and the value as stored
    return ok;
}

void FieldLink::writeSearch(const QString& text)
{
    if (Dataset* d = dataset()) d->setCriterion(fieldName(), text);
}

// ---------------------------------------------------------------- edits

TOBK_DBEdit::TOBK_DBEdit(QWidget* parent) : QLineEdit(parent), m_link(new FieldLink(this, [this] { showValue(); }))
{
    // While searching, every keystroke updates the criterion at once; outside search, text is
    // stored only on focus loss or Return.
    connect(this, &QLineEdit::textEdited, this, [this] {
        if (m_link->searching()) m_link->writeSearch(text());
    });
}

void TOBK_DBEdit::setDataField(TOBK_DataSource* source, const QString& field) { m_link->bind(source, field); }

void TOBK_DBEdit::showValue()
{
    Dataset* d = m_link->dataset();
    if (m_link->searching()) {
        setText(d->criterion(m_link->fieldName()));
        return;
    }
    Field* f = m_link->field();
    if (f && f->editMask != inputMask()) setInputMask(f->editMask);
    // With no current row (currentRow below 0) the edit shows empty text.
    setText(f && d->currentRow() >= 0 ? f->asString() : QString());
    setAlignment(f ? (f->effectiveAlignment() & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter : Qt::AlignLeft);
    // Read-only when the column is read-only or the dataset refuses modification; without a field
    // it stays writable.
    setReadOnly(f && (f->readOnly || !d->canModify()));
    // Clearing the modified flag means focus loss and Return store only text the user changed
    // after this display.
    setModified(false);
}

bool TOBK_DBEdit::storeText()
{
    Field* f = m_link->field();
    if (!f) return false;
    const QString t = text();
    // Empty text becomes null only for nullable columns; for other columns the empty string is
    // written.
    return m_link->write(t.isEmpty() && f->nullable() ? QVariant() : QVariant(t));
}

void TOBK_DBEdit::focusInEvent(QFocusEvent* e)
{
    // Focusing a bound control marks its data source as the focused one, which the bars that
    // follow focus bind to.
    if (m_link->dataSource()) m_link->dataSource()->setFocused();
    QLineEdit::focusInEvent(e);
}

void TOBK_DBEdit::focusOutEvent(QFocusEvent* e)
{
    if (isModified() && !m_link->searching()) storeText();
    QLineEdit::focusOutEvent(e);
}

void TOBK_DBEdit::keyPressEvent(QKeyEvent* e)
{
    // Return stores the changed text and still passes on to QLineEdit; Escape with changes
    // restores the stored value and swallows the key, while an unchanged Escape passes through.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && isModified() && !m_link->searching()) {
        storeText();
        setModified(false);
    }
    if (e->key() == Qt::Key_Escape && isModified()) {
        showValue(); // back to the stored value
        return;
    }
    QLineEdit::keyPressEvent(e);
}

TOBK_DBNumEdit::TOBK_DBNumEdit(QWidget* parent) : TOBK_DBEdit(parent) {}

void TOBK_DBNumEdit::showValue()
{
    if (m_link->searching()) {
        TOBK_DBEdit::showValue();
        return;
    }
    Field* f = m_link->field();
    Dataset* d = m_link->dataset();
    const QVariant v = f && d->currentRow() >= 0 ? f->value() : QVariant();
    QString text;
    // With scale 2 the pattern built below is "#,##0.00".
    if (!v.isNull()) {
        // Without a display format a scaled column still shows all its digits ("12,50").
        text = f->displayFormat.isEmpty() && f->scale() > 0
                   ? formatNumber(plainText(v).toDouble(), QStringLiteral("#,##0.") + QString(f->scale(), u'0'))
                   : f->displayText(v);
    }
    setText(text);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setReadOnly(f && (f->readOnly || !d->canModify()));
    setModified(false);
}

bool TOBK_DBNumEdit::storeText()
{
    const QString t = text().trimmed();
    // Unlike the base edit, empty text is always written as null, whatever the column's
    // nullability.
    if (t.isEmpty()) return m_link->write(QVariant());
    QVariant v;
    // Parses with the search parser's number rules; on failure it warns, shows the stored value
    // again and writes nothing.
    if (!parseSearchValue(SearchKind::Number, t, &v)) {
        widgetServices().warning(QStringLiteral("\"%1\" ist keine gültige Zahl.").arg(t));
        showValue();
        return false;
    }
    return m_link->write(v);
}

TOBK_DBDateEdit::TOBK_DBDateEdit(QWidget* parent) : TOBK_DBEdit(parent) {}

void TOBK_DBDateEdit::showValue()
{
    if (m_link->searching()) {
        // Search criteria are free text, so the date mask is removed while searching and set again
        // below otherwise.
        setInputMask({});
        TOBK_DBEdit::showValue();
        return;
    }
    setInputMask(QStringLiteral("00.00.0000;_"));
    Field* f = m_link->field();
    Dataset* d = m_link->dataset();
    const QVariant v = f && d->currentRow() >= 0 ? f->value() : QVariant();
    setText(v.isNull() ? QString() : formatValue(v.toDate().isValid() ? QVariant(v.toDate()) : v, QStringLiteral("dd.mm.yyyy")));
    setReadOnly(f && (f->readOnly || !d->canModify()));
    setModified(false);
}

bool TOBK_DBDateEdit::storeText()
{
    const QString t = text().trimmed();
    // An empty masked date reads back as its two separators "..", which is treated like empty text
    // and stored as null.
    if (t.isEmpty() || t == u"..") return m_link->write(QVariant());
    const QDate date = QDate::fromString(t, QStringLiteral("dd.MM.yyyy"));
    // Text that does not fit "dd.MM.yyyy", such as a day of 32, is rejected with a warning and the
    // stored value is shown again.
    if (!date.isValid()) {
        widgetServices().warning(QStringLiteral("\"%1\" ist kein gültiges Datum.").arg(t));
        showValue();
        return false;
    }
    // The date is stored as a date-time at midnight.
    return m_link->write(QDateTime(date, QTime(0, 0)));
}

TOBK_DBMemo::TOBK_DBMemo(QWidget* parent) : QPlainTextEdit(parent)
{
    m_link = new FieldLink(this, [this] {
        Field* f = m_link->field();
        Dataset* d = m_link->dataset();
        setPlainText(m_link->searching() ? d->criterion(m_link->fieldName())
                                         : (f && d->currentRow() >= 0 ? f->asString() : QString()));
        // Clears the modified flag so that focus loss writes only what the user changed.
        document()->setModified(false);
    });
}

void TOBK_DBMemo::setDataField(TOBK_DataSource* source, const QString& field) { m_link->bind(source, field); }

void TOBK_DBMemo::focusInEvent(QFocusEvent* e)
{
    if (m_link->dataSource()) m_link->dataSource()->setFocused();
    QPlainTextEdit::focusInEvent(e);
}

void TOBK_DBMemo::focusOutEvent(QFocusEvent* e)
{
    if (document()->isModified()) {
        const QString t = toPlainText();
        if (m_link->searching()) m_link->writeSearch(t);
        else m_link->write(t.isEmpty() ? QVariant() : QVariant(t));
        document()->setModified(false);
    }
    QPlainTextEdit::focusOutEvent(e);
}

TOBK_DBCheckBox::TOBK_DBCheckBox(const QString& text, QWidget* parent) : QCheckBox(text, parent)
{
    m_link = new FieldLink(this, [this] {
        Field* f = m_link->field();
        Dataset* d = m_link->dataset();
        // In search state the box is always shown unchecked.
        setChecked(f && d->currentRow() >= 0 && !m_link->searching() && f->isChecked());
    });
    connect(this, &QCheckBox::clicked, this, [this](bool on) {
        Field* f = m_link->field();
        if (!f || m_link->updating()) return;
        // In search state the checked or unchecked value is written as the criterion text.
        if (m_link->searching()) m_link->writeSearch((on ? f->checkedValue : f->uncheckedValue).toString());
        else m_link->write(on ? f->checkedValue : f->uncheckedValue);
    });
}

void TOBK_DBCheckBox::setDataField(TOBK_DataSource* source, const QString& field) { m_link->bind(source, field); }

TOBK_DBComboBox::TOBK_DBComboBox(QWidget* parent) : QComboBox(parent)
{
    m_link = new FieldLink(this, [this] {
        Field* f = m_link->field();
        Dataset* d = m_link->dataset();
        const QString v = m_link->searching() ? d->criterion(m_link->fieldName())
                                              : (f && d->currentRow() >= 0 ? f->asString() : QString());
        // Matches item data first and display text second; no match gives index -1 and leaves the
        // combo blank.
        int i = findData(v);
        if (i < 0) i = findText(v);
        setCurrentIndex(i);
    });
    connect(this, &QComboBox::activated, this, [this](int i) {
        if (m_link->updating()) return;
        const QVariant data = itemData(i);
        // No search branch is needed here, because write() itself turns the value into the
        // criterion text while searching.
        m_link->write(data.isValid() ? data : QVariant(itemText(i)));
    });
}

void TOBK_DBComboBox::setDataField(TOBK_DataSource* source, const QString& field) { m_link->bind(source, field); }

} // namespace kv
