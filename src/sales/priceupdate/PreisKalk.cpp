/*
 * Two modal dialogs for a customer's price update. TPreisKalk collects a customer filter, marked
 * article rows, a validity range, a percentage, one of three actions and a comment, then hands
 * them to TPreisKalkData, which runs the update. TPreisKalkRueck shows the last update of a
 * customer through TPreisKalkRueckData and lets it be taken back. Neither dialog keeps data beyond
 * its widgets: inputs are copied into the data object just before a run and on close. The grid
 * asks the data object which rows are marked whenever it repaints. Settings are read once when
 * TPreisKalk opens and written back by done.
 */
#include "sales/priceupdate/PreisKalk.h"

#include "base/Error.h"
#include "base/Prompts.h"
#include "core/helpers/Alerts.h"
#include "platform/dataset/Connection.h"
#include "platform/dataset/DataSource.h"
#include "platform/dataset/DatasetModel.h"
#include "platform/dataset/Field.h"
#include "platform/dataset/TOBK_Query.h"
#include "platform/dbwidgets/TOBK_Grid.h"
#include "sales/priceupdate/PreisKalkData.h"
#include "sales/priceupdate/PreisKalkRueckData.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace kv::sales::priceupdate {

namespace {

// Shared by the date edits and the undo tables, so all dates show as day.month.year.
const QString kDateFormat = QStringLiteral("dd.MM.yyyy");

QDateEdit* dateEdit(QWidget* parent)
{
    auto* e = new QDateEdit(parent);
    e->setDisplayFormat(kDateFormat);
    e->setCalendarPopup(true);
    return e;
}

} // namespace

TPreisKalk::TPreisKalk(TOBK_Connection& connection, int kdnr, bool adminMode, IConfigPtr config, QWidget* parent)
    : QDialog(parent), m_config(std::move(config))
{
    setObjectName(QStringLiteral("PreisKalk"));
    setWindowTitle(QStringLiteral("Preisaktualisierung"));
    setModal(true);
    // The data object is a child of the dialog and is destroyed with it. The status callback
    // writes to m_status, which exists before the data calls at the end of this constructor.
    m_data = new TPreisKalkData(connection, this);
    m_data->adminMode = adminMode;
    m_data->onStatus = [this](const QString& text) { m_status->setText(text); };

    m_customer = new QLineEdit(this);
    m_customer->setMaximumWidth(90);
    auto* lookup = m_lookup = new QToolButton(this);
    lookup->setText(QStringLiteral("..."));
    lookup->setToolTip(QStringLiteral("Kunden auswählen"));
    // The ordering of the customer choice, kept with the other inputs.
    m_customerOrder = new QComboBox(this);
    m_customerOrder->setToolTip(QStringLiteral("Sortierung der Kundenauswahl"));
    m_customerOrder->addItem(QStringLiteral("nach Nr."), QStringLiteral("NR"));
    m_customerOrder->addItem(QStringLiteral("nach Name"), QStringLiteral("NAME"));
    m_customerName = new QLabel(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Filter der Kundennummer:"), this));
    top->addWidget(m_customer);
    top->addWidget(lookup);
    top->addWidget(m_customerOrder);
    top->addWidget(m_customerName, 1);

    m_source = new TOBK_DataSource(&m_data->Articles(), this);
    m_grid = new TOBK_Grid(this);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->layoutButton()->hide();
    m_grid->setDataSource(m_source);
    // Marks are held in the data object, and the grid asks per row while painting, so a mark
    // change only needs a repaint.
    m_grid->rowMarked = [this](int row) { return m_data->IsRowMarked(row); };
    // The left border marks a row.
    connect(m_grid->verticalHeader(), &QHeaderView::sectionClicked, this, [this](int row) {
        m_data->ToggleRow(row);
        refreshMarks();
    });
    // A header click orders the articles by that column's field; a column without a field, or a
    // grid without a model, is ignored.
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        if (const Field* f = m_grid->datasetModel() ? m_grid->datasetModel()->fieldOfColumn(column) : nullptr)
            m_data->SetArticleOrdering(f->fieldName());
    });

    m_first = dateEdit(this);
    m_last = dateEdit(this);
    m_percent = new QDoubleSpinBox(this);
    // The German locale makes the spin box use a comma as the decimal separator; values range from
    // -100 to 1000 percent.
    m_percent->setLocale(QLocale(QLocale::German, QLocale::Germany));
    m_percent->setDecimals(2);
    m_percent->setRange(-100, 1000);
    m_percent->setSuffix(QStringLiteral(" %"));
    auto* actions = new QGroupBox(QStringLiteral("Aktualisierung:"), this);
    auto* actionLayout = new QHBoxLayout(actions);
    auto* group = new QButtonGroup(this);
    // Button index i is PriceAction(i), and TakeInputs reads the checked action back by the same
    // index.
    for (int i = 0; i < 3; ++i) {
        m_actions[i] = new QRadioButton(TPreisKalkData::ActionText(PriceAction(i)), actions);
        group->addButton(m_actions[i], i);
        actionLayout->addWidget(m_actions[i]);
    }
    m_actions[0]->setChecked(true);
    m_comment = new QLineEdit(this);
    m_comment->setMaxLength(150); // the note of a new scale holds the percentage too

    auto* inputs = new QGridLayout;
    inputs->addWidget(new QLabel(QStringLiteral("Änderung gültig von:"), this), 0, 0);
    inputs->addWidget(m_first, 0, 1);
    inputs->addWidget(new QLabel(QStringLiteral("bis:"), this), 0, 2);
    inputs->addWidget(m_last, 0, 3);
    inputs->addWidget(new QLabel(QStringLiteral("Preisdifferenz in Prozent:"), this), 1, 0);
    inputs->addWidget(m_percent, 1, 1);
    inputs->addWidget(actions, 2, 0, 1, 4);
    inputs->addWidget(new QLabel(QStringLiteral("Kommentar zur Aktion:"), this), 3, 0);
    inputs->addWidget(m_comment, 3, 1, 1, 3);
    inputs->setColumnStretch(4, 1);

    m_all = new QPushButton(QStringLiteral("alle"), this);
    m_none = new QPushButton(QStringLiteral("keine"), this);
    m_count = new QPushButton(QStringLiteral("?"), this);
    m_run = new QPushButton(QStringLiteral("Ausführen"), this);
    m_close = new QPushButton(QStringLiteral("Schliessen"), this);
    // With auto-default turned off, Enter in a line edit does not trigger Ausführen or any other
    // button.
    for (QPushButton* b : {m_all, m_none, m_count, m_run, m_close})
        b->setAutoDefault(false);
    m_status = new QLabel(this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_all);
    buttons->addWidget(m_none);
    buttons->addWidget(m_count);
    buttons->addWidget(m_status, 1);
    buttons->addWidget(m_run);
    buttons->addWidget(m_close);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_grid, 1);
    layout->addWidget(
        new QLabel(QStringLiteral("Hinweis: Klicken Sie auf den linken Tabellenrand zum Markieren!"), this));
    layout->addLayout(inputs);
    layout->addLayout(buttons);
    resize(720, 560);

    connect(lookup, &QToolButton::clicked, this, [this] { chooseCustomer(); });
    connect(m_customer, &QLineEdit::editingFinished, this, [this] { customerTyped(); });
    connect(m_all, &QPushButton::clicked, this, [this] {
        m_data->MarkAll();
        refreshMarks();
    });
    connect(m_none, &QPushButton::clicked, this, [this] {
        m_data->UnmarkAll();
        refreshMarks();
    });
    connect(m_count, &QPushButton::clicked, this, [this] { AlertForm(this)->Info(m_data->CountText()); });
    // Inputs are copied before the run. DatasetAbort ends the run silently, and any other
    // kv::Error is shown. The status line is cleared and the marks repainted in every one of these
    // cases.
    connect(m_run, &QPushButton::clicked, this, [this] {
        TakeInputs();
        try {
            m_data->Execute();
        } catch (const DatasetAbort&) {
        } catch (const kv::Error& e) {
            AlertForm(this)->Error(e.message());
        }
        m_status->clear();
        refreshMarks();
    });
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);

    // The settings first, then the customer the caller named.
    const PriceUpdateSettings s = TPreisKalkData::ReadSettings(m_config.get(), QDate::currentDate());
    m_data->ApplySettings(s);
    // findData returns -1 for an unknown stored ordering, and std::max turns that into the first
    // entry.
    m_customerOrder->setCurrentIndex(std::max(0, m_customerOrder->findData(m_data->customerOrdering)));
    // Connected only after the stored value is shown, so setting the index above does not write
    // back into the data object.
    connect(m_customerOrder, &QComboBox::currentIndexChanged, this,
            [this] { m_data->customerOrdering = m_customerOrder->currentData().toString(); });
    // A negative x leaves the dialog where Qt places it.
    if (s.position.x() >= 0)
        move(s.position);
    m_first->setDate(s.firstDay);
    m_last->setDate(s.lastDay);
    m_percent->setValue(s.percent.toDouble());
    m_comment->setText(s.comment);
    // A kdnr of 0 or less leaves the filter field empty and sets customer 0 in the data object.
    m_customer->setText(kdnr > 0 ? QString::number(kdnr) : QString());
    m_data->SetCustomer(kdnr);
    m_customerName->setText(m_data->CustomerName());
}

TPreisKalk::~TPreisKalk() = default;

// Copies the widget values into the data object; the percentage goes through Decimal::fromDouble
// with 2. Both a run and the saved settings take their values from here. The last checked button
// wins.
void TPreisKalk::TakeInputs()
{
    m_data->firstDay = m_first->date();
    m_data->lastDay = m_last->date();
    m_data->percent = kv::fb::Decimal::fromDouble(m_percent->value(), 2);
    m_data->comment = m_comment->text();
    for (int i = 0; i < 3; ++i)
        if (m_actions[i]->isChecked())
            m_data->action = PriceAction(i);
}

void TPreisKalk::SaveSettings()
{
    TakeInputs();
    // Without a config object the position and inputs are taken but not stored.
    m_data->position = pos();
    if (m_config)
        TPreisKalkData::WriteSettings(*m_config, m_data->Settings());
}

void TPreisKalk::done(int result)
{
    // Accept, reject and closing the window all end in done, so the settings are saved however the
    // dialog is closed.
    SaveSettings();
    QDialog::done(result);
}

void TPreisKalk::chooseCustomer()
{
    // Each choice is a pair: the number is put into the field and the text is what the user sees.
    const auto rows = m_data->CustomerChoices();
    QStringList items;
    for (const auto& r : rows)
        items << r.second;
    const std::optional<int> chosen = Prompts().Choose(QStringLiteral("Kunde"), items, this);
    // A cancelled choice or an out-of-range index leaves the current customer unchanged.
    if (!chosen || *chosen < 0 || *chosen >= rows.size())
        return;
    m_customer->setText(QString::number(rows[*chosen].first));
    customerTyped();
}

void TPreisKalk::customerTyped()
{
    bool ok = false;
    const int kdnr = m_customer->text().trimmed().toInt(&ok);
    // The same valid number as the current customer skips the reload. Text that is not a number
    // sets customer 0.
    if (ok && kdnr == m_data->Customer())
        return;
    m_data->SetCustomer(ok ? kdnr : 0);
    m_customerName->setText(m_data->CustomerName());
    refreshMarks();
}

void TPreisKalk::refreshMarks()
{
    // Only repaints the visible rows; the mark state itself stays in the data object.
    m_grid->viewport()->update();
}

// ---- the undo

TPreisKalkRueck::TPreisKalkRueck(kv::fb::Connection& db, int kdnr, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("PreisKalkRueck"));
    setWindowTitle(QStringLiteral("letzte Preisaktualisierung zurücknehmen"));
    setModal(true);
    // The customer is fixed when the data object is built. Load runs at the end of this
    // constructor, and Fill shows its result.
    m_data = new TPreisKalkRueckData(db, kdnr, this);

    m_title = new QLabel(this);
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    m_archiveCaption = new QLabel(this);
    m_createdCaption = new QLabel(this);
    m_replacedCaption = new QLabel(TPreisKalkRueckData::ReplacedCaption(), this);
    // Builds a read-only table without row numbers, with rows as tall as the font plus 6 pixels.
    // The widths apply to the first columns in order.
    auto table = [this](const QStringList& headers, const QList<int>& widths) {
        auto* t = new QTableWidget(0, int(headers.size()), this);
        t->setHorizontalHeaderLabels(headers);
        t->setEditTriggers(QAbstractItemView::NoEditTriggers);
        t->verticalHeader()->hide();
        t->verticalHeader()->setDefaultSectionSize(t->fontMetrics().height() + 6);
        for (int i = 0; i < widths.size(); ++i)
            t->setColumnWidth(i, widths[i]);
        return t;
    };
    m_archive = table({QStringLiteral("Nr."), QStringLiteral("Sonderpreis-Nr."), QStringLiteral("Datum"),
                       QStringLiteral("Differenz"), QStringLiteral("Archiv"), QStringLiteral("Notiz")},
                      {60, 100, 80, 70, 50, 240});
    m_created = table({QStringLiteral("Sonderpreis-Nr."), QStringLiteral("Staffel-Nr."), QStringLiteral("Menge"),
                       QStringLiteral("Preis"), QStringLiteral("Freihaus"), QStringLiteral("Rabatt"),
                       QStringLiteral("Gültig von"), QStringLiteral("Gültig bis")},
                      {100, 80, 60, 70, 70, 50, 80, 80});
    m_replaced = table({QStringLiteral("Artikel-Nr."), QStringLiteral("Menge"), QStringLiteral("Preis"),
                        QStringLiteral("Freihaus"), QStringLiteral("Rabatt"), QStringLiteral("ohne Rab."),
                        QStringLiteral("Vermerk"), QStringLiteral("Gültig von"), QStringLiteral("Gültig bis")},
                       {45, 42, 43, 45, 40, 52, 185, 58, 58});

    m_run = new QPushButton(QStringLiteral("Ausführen"), this);
    m_close = new QPushButton(QStringLiteral("Schliessen"), this);
    for (QPushButton* b : {m_run, m_close})
        b->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_run);
    buttons->addWidget(m_close);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_title);
    layout->addWidget(m_archiveCaption);
    layout->addWidget(m_archive, 1);
    layout->addWidget(m_createdCaption);
    layout->addWidget(m_created, 1);
    layout->addWidget(m_replacedCaption);
    layout->addWidget(m_replaced, 1);
    layout->addLayout(buttons);
    resize(640, 600);

    connect(m_run, &QPushButton::clicked, this, [this] {
        m_data->Execute();
        // Stays enabled after a run that the data object does not report as executed, so the undo
        // can be tried again.
        m_run->setEnabled(!m_data->Executed());
    });
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);

    m_data->Load();
    Fill();
}

TPreisKalkRueck::~TPreisKalkRueck() = default;

void TPreisKalkRueck::Fill()
{
    m_title->setText(m_data->Title());
    // Without an update, only the title stays visible and the run button is hidden.
    const bool any = m_data->HasUpdate();
    for (QWidget* w : std::initializer_list<QWidget*>{m_archiveCaption, m_createdCaption, m_replacedCaption, m_archive,
                                                      m_created, m_replaced, m_run})
        w->setVisible(any);
    m_archiveCaption->setText(m_data->ArchiveCaption());
    m_createdCaption->setText(m_data->CreatedCaption());

    // Timestamps show only their date in the shared format, null values show empty, and everything
    // else shows its string form.
    auto text = [](const QVariant& v) -> QString {
        if (v.isNull())
            return {};
        if (v.typeId() == QMetaType::QDateTime)
            return v.toDateTime().date().toString(kDateFormat);
        return v.toString();
    };
    // Each cell is looked up by column key in the row map. A missing key gives an invalid variant,
    // which isNull reports as null, so that cell stays empty.
    auto fill = [&](QTableWidget* t, const QList<QVariantMap>& rows, const QStringList& columns) {
        t->setRowCount(int(rows.size()));
        for (int r = 0; r < rows.size(); ++r)
            for (int c = 0; c < columns.size(); ++c)
                t->setItem(r, c, new QTableWidgetItem(text(rows[r].value(columns[c]))));
    };
    fill(m_archive, m_data->ArchiveRows(),
         {QStringLiteral("NR"), QStringLiteral("SONPR_NR"), QStringLiteral("DATUM"), QStringLiteral("DIFFERENZ"),
          QStringLiteral("ARCHIV"), QStringLiteral("NOTIZ")});
    fill(m_created, m_data->CreatedScales(),
         {QStringLiteral("SONPR_NR"), QStringLiteral("SOP_NR"), QStringLiteral("MENGE"), QStringLiteral("PREIS"),
          QStringLiteral("FREIHAUSPREIS"), QStringLiteral("RABATT"), QStringLiteral("GUELTIG_VON"),
          QStringLiteral("GUELTIG_BIS")});
    fill(m_replaced, m_data->ReplacedScales(),
         {QStringLiteral("ID"), QStringLiteral("MENGE"), QStringLiteral("PREIS"), QStringLiteral("FREIHAUSPREIS"),
          QStringLiteral("RABATT"), QStringLiteral("KEIN_RABATT"), QStringLiteral("VERMERK"),
          QStringLiteral("GUELTIG_VON"), QStringLiteral("GUELTIG_BIS")});
    m_run->setEnabled(any && !m_data->Executed());
}

void TPreisKalkRueck::done(int result)
{
    // Every way of closing goes through done, so CanClose can keep the dialog open on the close
    // button, Escape or the window frame alike.
    if (!m_data->CanClose())
        return; // cancelled: the dialog stays
    QDialog::done(result);
}

} // namespace kv::sales::priceupdate
