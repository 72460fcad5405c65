/*
 * Builds lookup result texts and parses them back, defines the two built-in lookups, and
 * implements the selection window and the ellipsis-button entry point. LookupCall reads the field
 * and current value from the control. RunLookupSelection builds a read-only query for the field's
 * definition, shows TLookUpForm1 on it positioned on that value, and returns the chosen text.
 * LookupCall then writes that text into the lookup edit, the search criterion or the edited field.
 * The window, its grid and its data source share one query; ordering, marks, search and filter all
 * act on it, and done() resets its lists unless KeepQuery is set.
 */
#include "platform/dbwidgets/Lookup.h"

#include "platform/dataset/Connection.h"
#include "platform/dataset/DataSource.h"
#include "platform/dataset/DatasetModel.h"
#include "platform/dataset/Field.h"
#include "platform/dbwidgets/DbColors.h"
#include "platform/dbwidgets/RowSearch.h"
#include "platform/dbwidgets/TOBK_Grid.h"
#include "platform/dbwidgets/TOBK_LookupEdit.h"
#include "platform/dbwidgets/WidgetServices.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace kv {

// ---------------------------------------------------------------- result texts

QString LookupQuote(const QString& value, bool textColumn)
{
    // Text values are quoted with inner quotes doubled, so a"b becomes "a""b". Numbers pass
    // unchanged, except a blank number, which becomes 0.
    if (textColumn) return u'"' + QString(value).replace(u'"', QStringLiteral("\"\"")) + u'"';
    return value.trimmed().isEmpty() ? QStringLiteral("0") : value;
}

QString LookupRangeResult(const QString& first, const QString& last, bool textColumn)
{
    // For example, numeric 10 and 20 give "BETWEEN 10 AND 20", and text a and b give "BETWEEN "a"
    // AND "b"".
    return QStringLiteral("BETWEEN ") + LookupQuote(first, textColumn) + QStringLiteral(" AND ")
         + LookupQuote(last, textColumn);
}

QString LookupInResult(const QStringList& values, bool textColumn)
{
    QStringList quoted;
    for (const QString& v : values) quoted << LookupQuote(v, textColumn);
    // For example, numeric 1 and 2 give "in(1 , 2 )". ParseLookupValue splits on " , " and chops
    // the closing parenthesis.
    return QStringLiteral("in(") + quoted.join(QStringLiteral(" , ")) + QStringLiteral(" )");
}

namespace {

QString unquote(QString v)
{
    v = v.trimmed();
    // Outer quotes are stripped only when there are at least two characters, so a lone quote stays
    // as it is.
    if (v.size() >= 2 && v.startsWith(u'"') && v.endsWith(u'"'))
        v = v.mid(1, v.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
    return v;
}

} // namespace

LookupPosition ParseLookupValue(const QString& value)
{
    LookupPosition p;
    const QString v = value.trimmed();
    if (v.startsWith(QStringLiteral("BETWEEN "), Qt::CaseInsensitive)) {
        // mid(8) skips "BETWEEN "; when no " AND " follows, the whole remainder becomes one value.
        const QString rest = v.mid(8);
        const int and_ = int(rest.indexOf(QStringLiteral(" AND "), 0, Qt::CaseInsensitive));
        p.choice = LookupChoice::VonBis;
        if (and_ < 0) p.values << unquote(rest);
        else p.values << unquote(rest.left(and_)) << unquote(rest.mid(and_ + 5));
    } else if (v.startsWith(QStringLiteral("IN("), Qt::CaseInsensitive)) {
        p.choice = LookupChoice::Mehrere;
        QString inner = v.mid(3);
        // The blank before ")" is removed later by unquote's trim; empty parts, as in "IN()", are
        // dropped.
        if (inner.endsWith(u')')) inner.chop(1);
        for (const QString& part : inner.split(QStringLiteral(" , ")))
            if (!part.trimmed().isEmpty()) p.values << unquote(part);
    } else if (!v.isEmpty()) {
        // A single value keeps the untrimmed original text, unlike the two list forms.
        p.values << value;
    }
    return p;
}

// ---------------------------------------------------------------- built-in lookups

QString BuiltInLookupName(int nr)
{
    switch (nr) {
    case 1: return QStringLiteral("Kunden kurz (Nr,Name,Ort)");
    case 2: return QStringLiteral("Artikel kurz");
    default: return QStringLiteral("[keine]");
    }
}

QList<LookupOrdering> BuiltInOrderings(int nr)
{
    // Each entry gives the link column name, the order-by columns and the ordering item number;
    // both lookups sort item 1 by name and item 2 by nr.
    if (nr == 1) return {{QStringLiteral("name"), QStringLiteral("name,ort"), 1}, {QStringLiteral("nr"), QStringLiteral("nr"), 2}};
    if (nr == 2) return {{QStringLiteral("name"), QStringLiteral("name"), 1}, {QStringLiteral("nr"), QStringLiteral("nr"), 2}};
    return {};
}

void PrepareBuiltInLookup(TOBK_LookupField& def, TOBK_Query& q)
{
    // Caption is always overwritten, while field name and search field are only defaulted when
    // empty. Any other number returns without touching query or definition.
    if (def.PreparedQueryNr == 1) {
        q.setSql(QStringLiteral("select nr,name,name2,lkz,plz,ort from t_kunden"));
        if (def.FieldName.isEmpty()) def.FieldName = QStringLiteral("kdnr");
        def.Caption = QStringLiteral("Auswahl Kundennr.");
    } else if (def.PreparedQueryNr == 2) {
        q.setSql(QStringLiteral("select * from t_artikel"));
        if (def.FieldName.isEmpty()) def.FieldName = QStringLiteral("artikelnr");
        def.Caption = QStringLiteral("Auswahl Artikelnr.");
    } else {
        return;
    }
    if (def.SearchField.isEmpty()) def.SearchField = QStringLiteral("nr");
    q.setTableName(def.PreparedQueryNr == 1 ? QStringLiteral("Kunden") : QStringLiteral("Artikel"));
}

// ---------------------------------------------------------------- selection window

TLookUpForm1::TLookUpForm1(TOBK_LookupField& def, TOBK_Query& q, bool listOnly, bool choiceVisible, QWidget* parent)
    : QDialog(parent), m_def(def), m_query(q), m_listOnly(listOnly), m_choiceVisible(choiceVisible),
      m_source(std::make_unique<TOBK_DataSource>(&q))
{
    setObjectName(QStringLiteral("TLookUpForm1"));
    setWindowTitle(def.Caption);
    m_orderings = BuiltInOrderings(def.PreparedQueryNr);
    // Without built-in orderings, the search field becomes the only ordering item 1. With neither,
    // the list stays empty and header clicks do nothing.
    if (m_orderings.isEmpty() && !def.SearchField.isEmpty())
        m_orderings << LookupOrdering{def.SearchField, def.SearchField, 1};

    auto* searchLabel = new QLabel(QStringLiteral("Suche"), this);
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("Suche"));
    m_next = new QToolButton(this);
    m_next->setText(QStringLiteral("!"));
    m_next->setToolTip(QStringLiteral("Weitersuchen"));
    auto* filterLabel = new QLabel(QStringLiteral("Filter"), this);
    m_filter = new QLineEdit(this);
    m_filter->setObjectName(QStringLiteral("Filter"));
    auto* top = new QHBoxLayout;
    top->addWidget(searchLabel);
    top->addWidget(m_search, 2);
    top->addWidget(m_next);
    top->addSpacing(12);
    top->addWidget(filterLabel);
    top->addWidget(m_filter, 2);

    m_grid = new TOBK_Grid(this);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->layoutButton()->hide();
    m_grid->setDataSource(m_source.get());
    // Marks are held as result-field values rather than row numbers, so they survive reordering,
    // refresh and filtering.
    m_grid->rowMarked = [this](int row) { return isMarked(row); };
    // Routes Space, Return, Enter, Escape, F2 and F3 on the grid to this window's handling in
    // eventFilter.
    m_grid->installEventFilter(this);
    connect(m_grid, &QAbstractItemView::doubleClicked, this, [this] { confirm(); });
    connect(m_grid, &QAbstractItemView::clicked, this, [this](const QModelIndex& i) {
        // Ctrl+click marks only under range or multiple choice; a plain click just moves the
        // current row.
        if ((QApplication::keyboardModifiers() & Qt::ControlModifier) && choice() != LookupChoice::Einzeln)
            toggleMark(i.row());
    });
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        // The header click matches an ordering by its field name, ignoring case.
        const Field* f = m_grid->datasetModel() ? m_grid->datasetModel()->fieldOfColumn(column) : nullptr;
        if (!f) return;
        for (const LookupOrdering& o : m_orderings)
            if (o.name.compare(f->fieldName(), Qt::CaseInsensitive) == 0) setOrderingItem(o.linkNo);
    });

    m_hint = new QLabel(filterHint(), this);
    m_hint->setAlignment(Qt::AlignCenter);
    m_hint->hide();

    auto* choices = new QGroupBox(QStringLiteral("Auswahl:"), this);
    auto* cl = new QHBoxLayout(choices);
    const QString names[3] = {QStringLiteral("einzeln"), QStringLiteral("von-bis"), QStringLiteral("mehrere")};
    auto* group = new QButtonGroup(this);
    for (int i = 0; i < 3; ++i) {
        m_choices[i] = new QRadioButton(names[i], choices);
        group->addButton(m_choices[i], i);
        cl->addWidget(m_choices[i]);
    }
    m_choices[0]->setChecked(true);
    // Repaint, because isMarked depends on the choice and marks appear or vanish when it changes.
    connect(group, &QButtonGroup::idClicked, this, [this] { m_grid->viewport()->update(); });
    choices->setVisible(choiceVisible);

    m_storeChanged = new QCheckBox(QStringLiteral("Anz. indiv."), this);
    m_storeChanged->setChecked(true);
    m_storeChanged->setVisible(def.StoreChanged);
    // A lookup whose layout is kept per user lets the columns be moved as well as resized.
    if (def.StoreChanged) m_grid->horizontalHeader()->setSectionsMovable(true);

    m_ok = new QPushButton(listOnly ? QStringLiteral("Schließen") : QStringLiteral("Ok"), this);
    m_cancel = new QPushButton(QStringLiteral("Abbruch"), this);
    m_cancel->setVisible(!listOnly);
    // With autoDefault off, Return reaches keyPressEvent instead of pressing a button.
    for (QPushButton* b : {m_ok, m_cancel}) b->setAutoDefault(false);
    connect(m_ok, &QPushButton::clicked, this, [this] { confirm(); });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(choices);
    bottom->addWidget(m_storeChanged);
    bottom->addStretch();
    bottom->addWidget(m_ok);
    bottom->addWidget(m_cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_hint);
    layout->addWidget(m_grid, 1);
    layout->addLayout(bottom);
    resize(640, 440);

    // textEdited ignores the setText in positionOn; an emptied edit does not search.
    connect(m_search, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (!t.isEmpty()) search(t);
    });
    connect(m_next, &QToolButton::clicked, this, [this] { searchNext(); });

    m_query.setProperty("orderingItemCount", int(m_orderings.size()));
    if (!m_orderings.isEmpty()) {
        // The stored item number is clamped: 5 with two orderings becomes 2, and 0 becomes 1.
        const int item = qBound(1, m_query.OrderingItemNo, int(m_orderings.size()));
        m_query.OrderingItemNo = item;
        m_query.setOrderBy(m_orderings[item - 1].columns);
        m_grid->setOrderingField(m_orderings[item - 1].name);
    }
}

TLookUpForm1::~TLookUpForm1() = default;

LookupChoice TLookUpForm1::choice() const
{
    // Hidden choices force a single selection, whatever radio button is checked.
    if (!m_choiceVisible) return LookupChoice::Einzeln;
    if (m_choices[1]->isChecked()) return LookupChoice::VonBis;
    if (m_choices[2]->isChecked()) return LookupChoice::Mehrere;
    return LookupChoice::Einzeln;
}

// The enum order matches the button indices 0 to 2 created in the constructor.
void TLookUpForm1::setChoice(LookupChoice c) { m_choices[int(c)]->setChecked(true); }

void TLookUpForm1::openQuery(bool allRows)
{
    if (allRows) {
        if (!m_query.isActive()) m_query.open();
        // The stored layout may have chosen another ordering item while opening.
        const int item = m_query.OrderingItemNo;
        // The ordering is re-applied only when the order-by in force differs from that item's
        // columns.
        if (item >= 1 && item <= m_orderings.size() && m_query.sqlParts().orderBy != m_orderings[item - 1].columns)
            setOrderingItem(item);
        m_hint->hide();
        return;
    }
    // Only prepared: there are no rows yet, so columns are rebuilt from the prepared fields and
    // the hint stays until a filter or Enter opens the query.
    m_query.prepare();
    // Only prepared: the stored layout still applies.
    if (m_query.connection().BeforeOBKQueryOpen) m_query.connection().BeforeOBKQueryOpen(m_query);
    m_grid->datasetModel()->rebuildColumns();
    m_hint->show();
}

QString TLookUpForm1::orderingColumn() const
{
    // Falls back from the current ordering item's name to the search field, then to the first
    // field, then to an empty string.
    for (const LookupOrdering& o : m_orderings)
        if (o.linkNo == m_query.OrderingItemNo) return o.name;
    if (!m_def.SearchField.isEmpty()) return m_def.SearchField;
    return m_query.fieldCount() > 0 ? m_query.field(0).fieldName() : QString();
}

void TLookUpForm1::setOrderingItem(int itemNo)
{
    if (itemNo < 1 || itemNo > m_orderings.size()) return;
    m_query.OrderingItemNo = itemNo;
    m_query.setOrderBy(m_orderings[itemNo - 1].columns);
    m_grid->setOrderingField(m_orderings[itemNo - 1].name);
    // On a query that is not open, the new order takes effect at the next open.
    if (!m_query.isActive()) return;
    // The lookup query has no key: the row the user was on is found again by its search value.
    const Field* f = m_query.findField(m_def.SearchField);
    const QVariant chosen = f && m_query.currentRow() >= 0 ? f->value() : QVariant();
    m_query.refresh();
    // Locating the saved search value after refresh keeps the user on the same record; nothing is
    // located when there was no current row.
    if (!chosen.isNull()) m_query.locate({m_def.SearchField}, {chosen});
}

int TLookUpForm1::resultIndex() const
{
    // ResultField wins over SearchField. A missing field gives -1, so resultValue returns empty
    // text.
    const QString name = m_def.ResultField.isEmpty() ? m_def.SearchField : m_def.ResultField;
    const Field* f = m_query.findField(name);
    return f ? f->index() : -1;
}

bool TLookUpForm1::resultIsText() const
{
    const int i = resultIndex();
    // A missing result field counts as not text, so its values stay bare.
    return i >= 0 && !m_query.field(i).isNumeric();
}

QString TLookUpForm1::resultValue(int row) const
{
    const int i = resultIndex();
    if (i < 0 || row < 0 || row >= m_query.rowCount()) return {};
    return plainText(m_query.valueAt(row, i)).trimmed();
}

void TLookUpForm1::toggleMark(int row)
{
    const QString v = resultValue(row);
    if (row < 0 || row >= m_query.rowCount()) return;
    // removeOne fails when the value is absent, so each call toggles the value in or out.
    if (!m_marks.removeOne(v)) m_marks << v;
    m_grid->viewport()->update();
}

bool TLookUpForm1::isMarked(int row) const
{
    // Under single choice nothing shows as marked, even when marks remain.
    return !m_marks.isEmpty() && choice() != LookupChoice::Einzeln && m_marks.contains(resultValue(row));
}

QStringList TLookUpForm1::markedValues() const
{
    QStringList out;
    for (int row = 0; row < m_query.rowCount(); ++row) {
        const QString v = resultValue(row);
        if (m_marks.contains(v) && !out.contains(v)) out << v;
    }
    // Marks among the rows read come first in row order, then the others in marking order. Marks
    // 30, 10, 99 over rows 10, 20, 30 give 10, 30, 99.
    for (const QString& v : m_marks)
        if (!out.contains(v)) out << v; // marked but not among the rows read
    return out;
}

void TLookUpForm1::positionOn(const QString& value)
{
    if (!m_query.isActive()) return;
    const LookupPosition p = ParseLookupValue(value);
    if (p.values.isEmpty()) return;
    if (p.choice == LookupChoice::Einzeln) {
        const Field* f = m_query.findField(m_def.SearchField);
        // A single value is looked up trimmed in the search field, and the search edit shows it as
        // given.
        const int row = f ? findRow(m_query, f->index(), value.trimmed(), RowMatch::Equal) : -1;
        if (row >= 0) m_query.setCurrentRow(row);
        m_search->setText(value);
        return;
    }
    setChoice(p.choice);
    // Marks are replaced by the parsed values; the current row becomes the lowest row among them,
    // so values in rows 7 and 3 give row 3.
    m_marks = p.values;
    const int idx = resultIndex();
    int firstRow = -1;
    for (const QString& v : p.values) {
        const int row = idx >= 0 ? findRow(m_query, idx, v, RowMatch::Equal) : -1;
        if (row >= 0 && (firstRow < 0 || row < firstRow)) firstRow = row;
    }
    if (firstRow >= 0) m_query.setCurrentRow(firstRow);
    m_grid->viewport()->update();
}

bool TLookUpForm1::search(const QString& text)
{
    const Field* f = m_query.findField(orderingColumn());
    // Finds a row whose ordering column starts with the text; when none matches, it beeps and the
    // current row stays.
    const int row = f ? findRow(m_query, f->index(), text, RowMatch::StartsWith) : -1;
    if (row < 0) {
        widgetServices().beep();
        return false;
    }
    m_query.setCurrentRow(row);
    return true;
}

bool TLookUpForm1::searchNext()
{
    const Field* f = m_query.findField(orderingColumn());
    const QString text = m_search->text();
    // Searching from current row + 1 lets repeated "!" step through successive matches of the
    // search text.
    const int row = f && !text.isEmpty() ? findRow(m_query, f->index(), text, RowMatch::StartsWith, m_query.currentRow() + 1) : -1;
    if (row < 0) {
        widgetServices().beep();
        return false;
    }
    m_query.setCurrentRow(row);
    return true;
}

void TLookUpForm1::applyFilter(const QString& text)
{
    // The original where is saved only before the first filter, so each later filter replaces the
    // previous one instead of stacking.
    if (!m_filtered) {
        m_baseWhere = m_query.sqlParts().where;
        m_filtered = true;
    }
    const QString column = orderingColumn();
    // Text "ab *cd" splits into ab and cd, and with base where x>0 gives "(x>0) and col containing
    // :f1 and col containing :f2".
    const QStringList parts = text.split(QRegularExpression(QStringLiteral("[ *]")), Qt::SkipEmptyParts);
    QStringList conditions;
    for (int i = 0; i < parts.size(); ++i) {
        // Bound, never pasted: quotes and "%" in the text stay data.
        const QString name = QStringLiteral("f%1").arg(i + 1);
        conditions << QStringLiteral("%1 containing :%2").arg(column, name);
        m_query.setParam(name, parts[i]);
    }
    // An empty or blank text puts the base where back.
    QString where = m_baseWhere;
    if (!conditions.isEmpty())
        where = m_baseWhere.isEmpty() ? conditions.join(QStringLiteral(" and "))
                                      : u'(' + m_baseWhere + QStringLiteral(") and ") + conditions.join(QStringLiteral(" and "));
    m_query.setSqlWhere(where);
    // Closing and reopening makes the changed where and parameters take effect; the hint hides
    // because rows are shown.
    m_query.close();
    m_query.open();
    m_hint->hide();
}

QString TLookUpForm1::makeResult() const
{
    const int cur = m_query.currentRow();
    // A single choice returns the current row's search field value, which can differ from the
    // result field that range and multiple use.
    if (choice() == LookupChoice::Einzeln) {
        const Field* f = m_query.findField(m_def.SearchField);
        if (!f || cur < 0) return {};
        return plainText(m_query.valueAt(cur, f->index())).trimmed();
    }
    QStringList values = markedValues();
    // With no marks, the current row alone becomes the range or list.
    if (values.isEmpty() && cur >= 0) values << resultValue(cur);
    if (values.isEmpty()) return {};
    // The range takes the first and last values in markedValues order; marks 30 and 10 in rows 1
    // and 5 give "BETWEEN 30 AND 10".
    if (choice() == LookupChoice::VonBis) return LookupRangeResult(values.first(), values.last(), resultIsText());
    return LookupInResult(values, resultIsText());
}

void TLookUpForm1::confirm()
{
    // In a list-only window, OK reads "Schließen" and closes as rejected.
    if (m_listOnly) {
        reject();
        return;
    }
    // The first OK on a merely prepared query opens all rows instead of closing.
    if (!m_query.isActive()) {
        openQuery(true);
        return;
    }
    m_result = makeResult();
    // An empty result beeps and leaves the window open.
    if (m_result.isEmpty()) {
        widgetServices().beep();
        return;
    }
    accept();
}

void TLookUpForm1::keyPressEvent(QKeyEvent* e)
{
    try {
        switch (e->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Selected text in either edit skips to confirm, as does an empty search edit.
            if (m_search->hasFocus() && !m_search->hasSelectedText() && !m_search->text().isEmpty()) {
                if (!m_query.isActive()) openQuery(true);
                search(m_search->text());
            } else if (m_filter->hasFocus() && !m_filter->hasSelectedText()) {
                applyFilter(m_filter->text());
            } else {
                confirm();
            }
            return;
        case Qt::Key_F3:
            // F3 puts the query in search mode, F2 applies the search, and Escape cancels the
            // search before it would close the window.
            m_query.enterSearch();
            return;
        case Qt::Key_F2:
            if (m_query.state() == DatasetState::Search) m_query.applySearch();
            return;
        case Qt::Key_Escape:
            if (m_query.state() == DatasetState::Search) m_query.cancelSearch();
            else reject();
            return;
        default:
            break;
        }
    } catch (const kv::Error& err) {
        // Query errors become a warning; the key is consumed, and an empty message stays silent.
        if (!err.message().isEmpty()) widgetServices().warning(err.message());
        return;
    }
    QDialog::keyPressEvent(e);
}

bool TLookUpForm1::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == m_grid && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Space && choice() != LookupChoice::Einzeln) {
            toggleMark(m_query.currentRow());
            return true;
        }
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter || k->key() == Qt::Key_Escape
            || k->key() == Qt::Key_F2 || k->key() == Qt::Key_F3) {
            // Returning true keeps the grid's own handling of these keys from running.
            keyPressEvent(k);
            return true;
        }
    }
    return QDialog::eventFilter(watched, e);
}

void TLookUpForm1::storeGridLayout()
{
    DatasetModel* model = m_grid->datasetModel();
    if (!model) return;
    QHeaderView* header = m_grid->horizontalHeader();
    QList<QPair<int, QString>> byVisual;
    QMap<QString, QString> widths;
    for (const QString& line : m_query.fieldsDisplayWidth)
        widths.insert(line.section(u'=', 0, 0).toUpper(), line.section(u'=', 1));
    for (int c = 0; c < model->columnCount(); ++c) {
        const Field* f = model->fieldOfColumn(c);
        if (!f) continue;
        const QString name = f->fieldName().toUpper();
        byVisual << qMakePair(header->visualIndex(c), name);
        widths.insert(name, QString::number(header->sectionSize(c)));
    }
    // Sorting the pairs by visual index gives the columns in their shown order, after the user
    // moved them.
    std::sort(byVisual.begin(), byVisual.end());
    QStringList order;
    for (const auto& v : byVisual) order << v.second;
    // Columns not shown keep their place after the shown ones.
    for (const QString& name : m_query.fieldsIndex)
        if (!order.contains(name.toUpper())) order << name.toUpper();
    m_query.fieldsIndex = order;
    m_query.fieldsDisplayWidth.clear();
    // QMap iterates its keys in sorted order, so widths are written alphabetically by field name.
    for (auto it = widths.begin(); it != widths.end(); ++it) m_query.fieldsDisplayWidth << it.key() + u'=' + it.value();
}

void TLookUpForm1::done(int r)
{
    // "Anz. indiv.": checked, the columns as the user left them (widths, order, ordering) go
    // with the query's close into the user's stored layout; unchecked, this time's changes are
    // not stored.
    const bool fixedBefore = m_query.FieldsVisualFix;
    if (m_def.StoreChanged && m_query.isActive()) {
        if (m_storeChanged->isChecked()) storeGridLayout();
        else m_query.FieldsVisualFix = true;
    }
    if (!KeepQuery) {
        // The query is reused by the next call: back to its designed state.
        m_query.close();
        m_query.fieldsAlignment.clear();
        m_query.fieldsDisplayLabel.clear();
        m_query.fieldsDisplayWidth.clear();
        m_query.fieldsIndex.clear();
        m_query.fieldsVisible.clear();
        m_query.fieldsTrimming.clear();
        m_query.OrderingItemNo = 1;
        if (m_filtered) m_query.setSqlWhere(m_baseWhere);
        m_query.FieldsVisualFix = fixedBefore;
    }
    QDialog::done(r);
}

// ---------------------------------------------------------------- the calls

std::optional<QString> RunLookupSelection(TOBK_LookupField& def, TOBK_Query& owner, bool fromLookupEdit,
                                          const QString& value, QWidget* parent)
{
    // A fresh query on the owner's connection is built for each call and discarded on return; only
    // the definition keeps the result.
    TOBK_Query lookupQuery(owner.connection());
    if (def.PreparedQueryNr > 0) PrepareBuiltInLookup(def, lookupQuery);
    else lookupQuery.setSql(def.QuerySql);
    lookupQuery.setReadOnly(true);
    if (def.OnOBKAssignQueryEvent) def.OnOBKAssignQueryEvent(def, lookupQuery);

    const DatasetState s = owner.state();
    const bool searching = s == DatasetState::Search;
    const bool editing = s == DatasetState::Edit || s == DatasetState::Insert;
    // Browsing, where the owner is neither searching nor editing and the call is not from a lookup
    // edit, shows a list only. So does a definition without a search field.
    const bool listOnly = def.SearchField.isEmpty() || (!searching && !editing && !fromLookupEdit);
    TLookUpForm1 form(def, lookupQuery, listOnly, searching || fromLookupEdit, parent);
    // All rows are opened when a value must be positioned on, or when the definition always shows
    // them; otherwise the query is only prepared and the hint shown.
    form.openQuery(!value.isEmpty() || def.ShowAllAlways);
    if (!value.isEmpty()) form.positionOn(value);
    const int r = widgetServices().exec(form);
    // Returns nothing after a cancel, in a list-only window, or for an empty result. Otherwise the
    // result is also kept in Lookup_Result.
    if (r != QDialog::Accepted || listOnly || form.result().isEmpty()) return std::nullopt;
    def.Lookup_Result = form.result();
    return form.result();
}

namespace {

QString controlText(QWidget* control)
{
    if (auto* e = qobject_cast<QLineEdit*>(control)) return e->text();
    if (auto* m = qobject_cast<QPlainTextEdit*>(control)) return m->toPlainText();
    return control->property("text").toString();
}

QVariant valueForField(const Field& f, const QString& text)
{
    if (!f.isNumeric() || text.isEmpty()) return text;
    bool ok = false;
    // With scale 0, "12" becomes the integer 12. "1.5" falls through to the double 1.5, and "abc"
    // stays text.
    if (f.scale() == 0) {
        const qlonglong n = text.toLongLong(&ok);
        if (ok) return n;
    }
    const double d = text.toDouble(&ok);
    return ok ? QVariant(d) : QVariant(text);
}

} // namespace

bool LookupCall(TOBK_Query& owner, QWidget* control)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The destructor restores the cursor on every return and when an exception propagates.
    struct CursorBack {
        ~CursorBack() { QApplication::restoreOverrideCursor(); }
    } cursorBack;

    QString field, text;
    bool fromLookupEdit = false, isEdit = false;
    auto* lookupEdit = qobject_cast<TOBK_LookupEdit*>(control);
    if (lookupEdit) {
        field = lookupEdit->LookupFieldName;
        text = lookupEdit->text();
        fromLookupEdit = true;
    } else if (auto* grid = qobject_cast<TOBK_Grid*>(control)) {
        // In search state a grid yields no field, so the call beeps and returns false.
        if (owner.state() != DatasetState::Search)
            if (Field* f = grid->selectedField()) field = f->fieldName();
        text = grid->currentIndex().data().toString();
    } else {
        field = control->property(kDataFieldName).toString();
        text = controlText(control);
        isEdit = true;
    }
    TOBK_LookupField* def = owner.lookupFor(field);
    if (field.isEmpty() || !def) {
        widgetServices().beep();
        return false;
    }
    owner.setProperty("lastLookupField", field.toUpper());

    const bool searching = owner.state() == DatasetState::Search;
    QString value;
    // Lookup edits and edits in search mode pass the typed text; otherwise the owner's current
    // field value is used, or nothing when there is no current row.
    if (fromLookupEdit || (searching && isEdit)) {
        value = text;
    } else if (Field* f = owner.findField(field); f && owner.currentRow() >= 0) {
        value = plainText(f->value()).trimmed();
    }

    // The flag stays set only while the window runs and is cleared on both the normal and the
    // error path.
    if (fromLookupEdit) owner.setProperty("lookupInProgress", true);
    std::optional<QString> chosen;
    try {
        chosen = RunLookupSelection(*def, owner, fromLookupEdit, value, control->window());
    } catch (const kv::Error& e) {
        owner.setProperty("lookupInProgress", false);
        if (!e.message().isEmpty()) widgetServices().warning(e.message());
        return false;
    }
    owner.setProperty("lookupInProgress", false);
    if (!chosen) return false;

    // A lookup edit just receives the text; converting and storing it is left to the edit.
    if (lookupEdit) {
        lookupEdit->setText(*chosen);
        return true;
    }
    if (owner.state() == DatasetState::Search) {
        owner.setCriterion(field, *chosen);
        if (auto* e = qobject_cast<QLineEdit*>(control)) e->setText(*chosen);
        return true;
    }
    // While editing, the text is converted to the field's type before setValue; a rejected value
    // warns and reports failure.
    if (owner.isEditing()) {
        Field& f = owner.fieldByName(field);
        try {
            f.setValue(valueForField(f, *chosen));
        } catch (const kv::Error& e) {
            if (!e.message().isEmpty()) widgetServices().warning(e.message());
            return false;
        }
        return true;
    }
    // A browsing owner gets nothing written.
    return false;
}

} // namespace kv
