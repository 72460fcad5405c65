/*
 * Builds the "Suchen und Ersetzen" dialog over a TReplaceData it owns. The two checkable lists
 * mirror the data's main and detail items by index. Selecting an entry loads its value into the
 * edit, and ticks, typed values and the authorisation text are written straight into the data. Ok
 * is enabled by the data's okEnabledChanged signal and hands the rows to TReplaceData::Execute.
 * The dialog closes only when that succeeds.
 */
#include "sales/replace/Replace.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace kv::sales::replace {

TReplace::TReplace(kv::fb::Connection& db, Variant variant, kv::Dataset* mainQuery, kv::Dataset* detailQuery,
                   QWidget* parent)
    : QDialog(parent)
{
    // Parented to the dialog, so the data lives and dies with it.
    m_data = new TReplaceData(db, variant, mainQuery, detailQuery, this);
    const VariantInfo& info = m_data->Info();
    setWindowTitle(info.caption);
    setObjectName(QStringLiteral("TReplace"));

    auto* lay = new QVBoxLayout(this);
    auto* lists = new QHBoxLayout;
    // Index 0 is the main list and index 1 the detail list, the same order as m_lists, MainList
    // and DetailList.
    const List kinds[2] = {List::Main, List::Detail};
    for (int i = 0; i < 2; ++i) {
        auto* box = new QGroupBox(i == 0 ? info.mainList : info.detailList, this);
        auto* boxLay = new QVBoxLayout(box);
        auto* w = new QListWidget(box);
        const auto& items = m_data->Items(kinds[i]);
        // Widget rows are added in item order, so a widget row number is also the index into
        // Items(kind).
        for (const ReplaceItem& item : items) {
            auto* li = new QListWidgetItem(item.label, w);
            li->setToolTip(item.column);
            li->setFlags(li->flags() | Qt::ItemIsUserCheckable);
            li->setCheckState(Qt::Unchecked);
        }
        // The handlers are connected after the loop, so setting the initial check state does not
        // reach SetTicked.
        connect(w, &QListWidget::currentRowChanged, this, [this, kind = kinds[i]](int row) { select(kind, row); });
        connect(w, &QListWidget::itemChanged, this, [this, kind = kinds[i], w](QListWidgetItem* li) {
            m_data->SetTicked(kind, w->row(li), li->checkState() == Qt::Checked);
        });
        boxLay->addWidget(w);
        lists->addWidget(box);
        m_lists[i] = w;
    }
    lay->addLayout(lists);

    auto* grid = new QGridLayout;
    m_column = new QLabel(this);
    m_value = new QLineEdit(this);
    // Stays disabled until an entry is selected, because the typed value always belongs to the
    // selected item.
    m_value->setEnabled(false);
    grid->addWidget(m_column, 0, 0);
    grid->addWidget(m_value, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Legitimierung"), this), 1, 0);
    m_legitimation = new QLineEdit(this);
    m_legitimation->setEchoMode(QLineEdit::Password);
    grid->addWidget(m_legitimation, 1, 1);
    lay->addLayout(grid);

    auto* buttons = new QDialogButtonBox(this);
    m_ok = buttons->addButton(QStringLiteral("Ok"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Abbruch"), QDialogButtonBox::RejectRole);
    // Stays off until SetLegitimation finds the typed text right and emits okEnabledChanged.
    m_ok->setEnabled(false);
    lay->addWidget(buttons);

    // Only user edits fire textEdited. The setText in select therefore does not write the loaded
    // value back.
    connect(m_value, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (m_selectedRow < 0)
            return;
        m_data->SetValue(m_selectedList, m_selectedRow, text);
        m_column->setText(m_data->Items(m_selectedList).at(m_selectedRow).column + QStringLiteral(" = "));
    });
    // Each change of the text is checked against the database and may toggle Ok.
    connect(m_legitimation, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_data->SetLegitimation(text); });
    connect(m_data, &TReplaceData::okEnabledChanged, m_ok, &QPushButton::setEnabled);
    connect(m_ok, &QPushButton::clicked, this, [this] { ok(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    resize(560, 420);
}

void TReplace::SetRows(const QList<int>& marked, std::function<QList<int>()> listed)
{
    m_marked = marked;
    m_listed = std::move(listed);
}

void TReplace::select(List list, int row)
{
    // Row -1, such as when a list's selection is cleared, changes nothing.
    if (row < 0)
        return;
    // One selection across both lists.
    QListWidget* other = m_lists[list == List::Main ? 1 : 0];
    {
        // The blocker keeps the cleared list from emitting currentRowChanged.
        const QSignalBlocker block(other);
        other->setCurrentRow(-1);
    }
    m_selectedList = list;
    m_selectedRow = row;
    const ReplaceItem& item = m_data->Items(list).at(row);
    m_column->setText(item.column + QStringLiteral(" = "));
    m_value->setText(item.value);
    m_value->setEnabled(true);
}

void TReplace::ok()
{
    // The listed rows are fetched only when nothing is marked and a provider is set. Otherwise an
    // empty list is passed, and Execute uses the marked rows.
    const QList<int> listed = m_marked.isEmpty() && m_listed ? m_listed() : QList<int>{};
    // On a refusal or failure the dialog stays open with its lists and values.
    if (m_data->Execute(m_marked, listed, this))
        accept();
}

} // namespace kv::sales::replace
