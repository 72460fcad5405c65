/*
 * Builds and drives the report centre window: a filterable tree of reports, the header,
 * description, last-change line and parameter panel of the loaded report, preview and print
 * buttons, and the print service's job table. TKordaReportData holds the state; its reportLoaded
 * signal rebuilds the parameter panel and valuesChanged pushes form values back into the widgets.
 * Before a report is left, closed, run or linked, the widget values are copied into the form, and
 * except for links they are saved to iniFile under the report number. Dialog form hides tree and
 * job list and emits finished after a successful run.
 */
#include "reports/KordaReport.h"

#include "base/Error.h"
#include "core/helpers/Alerts.h"
#include "base/Prompts.h"
#include "data/SharedDM.h"
#include "platform/dataset/DataSource.h"
#include "platform/dataset/Dataset.h"
#include "platform/dbwidgets/TOBK_LookupEdit.h"
#include "platform/firebird/Statement.h"
#include "platform/firebird/Transaction.h"
#include "platform/report/ReportPreview.h"
#include "platform/report/Render.h"
#include "reports/ReportChild.h"
#include "reports/ReportViewer.h"
#include "shell/window/TextWindows.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QTableWidget>
#include <QTextEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace kv::reports {

namespace {
const QColor kHeaderColour(0xdc, 0xe6, 0xf0);
}

TKordaReport::TKordaReport(kv::fb::Connection& connection, bool dialogForm, QWidget* parent)
    : TMdiChildForm(parent), m_connection(connection), m_dialogForm(dialogForm)
{
    setWindowTitle(QStringLiteral("KordaReport"));
    m_data = new TKordaReportData(connection, this);
    // Every successful load, whether from the tree, a link or a caller, rebuilds the panel through
    // this connection.
    connect(m_data, &TKordaReportData::reportLoaded, this, &TKordaReport::rebuildChild);
    connect(m_data, &TKordaReportData::valuesChanged, this, [this] {
        if (m_child && m_data->Form())
            m_child->ShowValues(*m_data->Form());
    });
    // Dialog form keeps the queries open after a run; the full window closes them.
    m_data->closeQueriesAfterRun = !dialogForm;
    // SC: the criteria typed into the search panel, as the program summarises them.
    m_data->searchCriteria = [this]() -> QString {
        TShared_DM* dm = TShared_DM::instance();
        TOBK_DataSource* source = m_data->MainSource();
        // Without typed criteria on the main dataset the summary stays empty and
        // BriefSearchCriteria is not asked.
        if (!dm || !source || !source->dataset() || source->dataset()->criteria().isEmpty())
            return {};
        return dm->BriefSearchCriteria(m_scroll, source, false);
    };
    m_data->onFocus = [this](const QString& name) {
        if (m_child)
            if (QWidget* w = m_child->Control(name))
                w->setFocus();
    };

    auto* tool = new QWidget(this);
    auto* toolRow = new QHBoxLayout(tool);
    toolRow->setContentsMargins(2, 0, 2, 0);
    m_preview = new QPushButton(QStringLiteral("Vorschau"), tool);
    m_preview->setObjectName(QStringLiteral("Vorschau"));
    m_print = new QPushButton(QStringLiteral("Drucken"), tool);
    m_print->setObjectName(QStringLiteral("Drucken"));
    connect(m_preview, &QPushButton::clicked, this, [this] { RunReport(true); });
    connect(m_print, &QPushButton::clicked, this, [this] { RunReport(false); });
    toolRow->addWidget(m_preview);
    toolRow->addWidget(m_print);
    toolRow->addStretch(1);

    auto* ground = new QWidget(this);
    auto* groundLay = new QVBoxLayout(ground);
    groundLay->setContentsMargins(0, 0, 0, 0);
    auto* split = new QSplitter(Qt::Horizontal, ground);

    auto* left = new QWidget(split);
    auto* leftLay = new QVBoxLayout(left);
    leftLay->setContentsMargins(0, 0, 0, 0);
    m_filter = new QLineEdit(left);
    m_filter->setObjectName(QStringLiteral("Filter"));
    m_filter->setPlaceholderText(QStringLiteral("Filter"));
    connect(m_filter, &QLineEdit::textChanged, this, [this] { RefreshTree(); });
    m_tree = new QTreeWidget(left);
    m_tree->setObjectName(QStringLiteral("Baum"));
    m_tree->setHeaderHidden(true);
    // Only a different number loads a report; GotoReport selects items with signals blocked, so
    // selecting there does not loop back here.
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (item && item->data(0, Qt::UserRole).toInt() != m_childNr)
            GotoReport(item->data(0, Qt::UserRole).toInt());
    });
    // UserRole + 1 holds true for reports and false for folders, so double-clicking a folder does
    // nothing.
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        if (item && item->data(0, Qt::UserRole + 1).toBool())
            RunReport(true);
    });
    leftLay->addWidget(m_filter);
    leftLay->addWidget(m_tree, 1);

    auto* right = new QWidget(split);
    auto* rightLay = new QVBoxLayout(right);
    rightLay->setContentsMargins(0, 0, 0, 0);
    m_header = new QLabel(right);
    m_header->setObjectName(QStringLiteral("Kopf"));
    m_header->setAutoFillBackground(true);
    QPalette pal = m_header->palette();
    pal.setColor(QPalette::Window, kHeaderColour);
    m_header->setPalette(pal);
    QFont bold = m_header->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.3);
    m_header->setFont(bold);
    m_description = new QTextEdit(right);
    m_description->setObjectName(QStringLiteral("Beschreibung"));
    m_description->setReadOnly(true);
    m_description->setMaximumHeight(90);
    m_saveDescription = new QPushButton(QStringLiteral("S"), right);
    m_saveDescription->setObjectName(QStringLiteral("BeschreibungSpeichern"));
    m_saveDescription->setToolTip(QStringLiteral("Beschreibung speichern"));
    m_saveDescription->setFixedWidth(24);
    connect(m_saveDescription, &QPushButton::clicked, this,
            [this] { m_data->SaveDescription(m_description->toHtml()); });
    auto* descRow = new QHBoxLayout;
    descRow->addWidget(m_description, 1);
    descRow->addWidget(m_saveDescription, 0, Qt::AlignTop);
    m_lastChange = new QLabel(right);
    m_scroll = new QScrollArea(right);
    m_scroll->setObjectName(QStringLiteral("Parameter"));
    m_scroll->setWidgetResizable(false);
    m_scroll->setAutoFillBackground(true);
    m_scroll->setPalette(pal);
    rightLay->addWidget(m_header);
    rightLay->addLayout(descRow);
    rightLay->addWidget(m_lastChange);
    rightLay->addWidget(m_scroll, 1);

    m_jobs = new QTableWidget(ground);
    m_jobs->setObjectName(QStringLiteral("Druckjobs"));
    m_jobs->setColumnCount(5);
    m_jobs->setHorizontalHeaderLabels({QStringLiteral("Nr"), QStringLiteral("Status"), QStringLiteral("Start"),
                                       QStringLiteral("Ende"), QStringLiteral("Dauer (s)")});
    m_jobs->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_jobs->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_jobs->horizontalHeader()->setStretchLastSection(true);
    m_jobs->setMaximumHeight(150);
    // Column 0 of each row keeps the job's SETTINGS text in UserRole, shown here in a text window.
    connect(m_jobs, &QTableWidget::cellDoubleClicked, this, [this](int row) {
        QDialog* w = TextWindow(QStringLiteral("Settings"));
        if (auto* text = w->findChild<QPlainTextEdit*>())
            text->setPlainText(m_jobs->item(row, 0)->data(Qt::UserRole).toString());
        w->show();
    });

    groundLay->addWidget(split, 1);
    groundLay->addWidget(m_jobs);
    split->setStretchFactor(1, 1);
    if (m_dialogForm) {
        left->hide();
        m_jobs->hide();
    }
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(tool);
    outer->addWidget(ground, 1);

    WindowParts parts;
    // In dialog form the buttons stay in the dialog.
    parts.toolPanel = m_dialogForm ? nullptr : tool;
    parts.groundPanel = ground;
    parts.printButton = m_print;
    SetupConventions(parts);
    // Puts header, description and buttons into the state of the current report before any load.
    rebuildChild();
}

TKordaReport::~TKordaReport() = default;

void TKordaReport::SetLogin(const ReportLogin& login)
{
    m_data->SetLogin(login);
}

void TKordaReport::showEvent(QShowEvent* event)
{
    TMdiChildForm::showEvent(event);
    // The tree is filled on the first show once a login is known, and only while it is empty.
    if (m_data->HasLogin() && !m_dialogForm && m_tree->topLevelItemCount() == 0)
        RefreshTree();
}

void TKordaReport::closeEvent(QCloseEvent* event)
{
    // Values typed into the panel are kept for the next time this report opens.
    storeValues();
    TMdiChildForm::closeEvent(event);
}

void TKordaReport::storeValues()
{
    // Nothing is stored while no panel exists; m_childNr is the number the panel was built for, so
    // values land under that report.
    if (m_child && m_data->Form()) {
        m_child->StoreValues(*m_data->Form());
        m_child->SaveSettings(iniFile, m_childNr);
    }
}

void TKordaReport::RefreshTree()
{
    m_data->ReportList(m_filter->text());
    fillTree();
    RefreshJobs();
}

void TKordaReport::fillTree()
{
    m_tree->clear();
    QHash<int, QTreeWidgetItem*> items;
    // Walks the flat list depth first from parent 0, the top level. The items hash skips a number
    // already placed, so a cycle in the parent links cannot recurse forever. Nodes whose parent is
    // not in the list never appear.
    std::function<void(QTreeWidgetItem*, int)> add = [&](QTreeWidgetItem* parent, int parentNr) {
        for (const ReportNode& n : m_data->Children(parentNr)) {
            if (items.contains(n.nr))
                continue;
            auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(m_tree);
            item->setText(0, n.kurztext);
            item->setData(0, Qt::UserRole, n.nr);
            item->setData(0, Qt::UserRole + 1, !n.folder);
            QFont f = item->font(0);
            f.setBold(n.folder);
            item->setFont(0, f);
            // The node with number 999, which ListSql lists for everyone, is drawn in dark blue.
            if (n.nr == 999)
                item->setForeground(0, QColor(0, 0, 128));
            items.insert(n.nr, item);
            add(item, n.nr);
        }
    };
    add(nullptr, 0);
    m_tree->expandAll();
}

bool TKordaReport::GotoReport(int nr)
{
    // Values must be stored before the load, because the reportLoaded signal rebuilds the panel
    // and changes m_childNr.
    storeValues();
    if (!m_data->GotoReport(nr))
        return false;
    // The wildcard with MatchRecursive returns every item at any depth; the one with the number
    // becomes current.
    const auto found = m_tree->findItems(QStringLiteral("*"), Qt::MatchWildcard | Qt::MatchRecursive);
    for (QTreeWidgetItem* item : found)
        if (item->data(0, Qt::UserRole).toInt() == nr) {
            QSignalBlocker block(m_tree);
            m_tree->setCurrentItem(item);
        }
    if (m_dialogForm)
        setWindowTitle(m_data->Current()->kurztext);
    return true;
}

void TKordaReport::rebuildChild()
{
    delete m_child;
    m_child = nullptr;
    // The number becomes that of the current node, or 0 when nothing is loaded; stored values and
    // iniFile sections follow it.
    m_childNr = m_data->Current() ? m_data->Current()->nr : 0;
    // The admin view set by the caller unlocks description editing just like an admin login.
    const bool admin = m_data->IsAdmin() || m_adminView;
    m_header->setText(m_data->HeaderText());
    m_description->setHtml(m_data->Description());
    m_description->setReadOnly(!admin);
    m_saveDescription->setVisible(admin);
    m_lastChange->setText(m_data->LastChangeText());
    if (report::ReportForm* form = m_data->Form(); form && form->hasWindow) {
        m_child = new TReportChild(*form, this);
        if (restoreValues)
            m_child->RestoreSettings(iniFile, m_childNr, *form);
        m_child->BindData(*form, [this](const QString& name) { return m_data->DataSource(name); });
        for (const report::FormControl& c : std::as_const(form->controls))
            if (auto* lookup = qobject_cast<TOBK_LookupEdit*>(m_child->Control(c.name)))
                lookup->BeforeButtonClick = [this, name = c.name](TOBK_LookupEdit& edit) {
                    // The typed text goes into the form first, because LookupValues passes it to
                    // the lookup query's parameter of the same name; the user then picks from the
                    // distinct values returned.
                    m_data->Form()->control(name)->text = edit.text();
                    const QStringList values = m_data->LookupValues(name);
                    if (const std::optional<int> chosen = Prompts().Choose(QStringLiteral("Auswahl"), values, this))
                        edit.setText(values.value(*chosen));
                };
        // The child stays hidden but alive: its controls are still reached through Control(name),
        // and only Panel1 moves into the scroll area.
        m_child->hide();
        // Only the parameter area moves into the centre.
        QWidget* panel = m_child->Panel1();
        panel->setParent(nullptr);
        panel->setAutoFillBackground(true);
        panel->setPalette(m_scroll->palette());
        // setWidget owns the panel and deletes the previous one when a new panel is set.
        m_scroll->setWidget(panel);
        panel->show();
    } else if (QWidget* old = m_scroll->takeWidget()) {
        delete old;
    }
    m_preview->setEnabled(m_data->CanRun());
    m_print->setEnabled(m_data->CanRun());
}

bool TKordaReport::RunReport(bool preview)
{
    if (!m_data->CanRun())
        return false;
    // Values are stored before the run so the script and queries see what is on screen.
    if (m_child && m_data->Form()) {
        m_child->StoreValues(*m_data->Form());
        m_child->SaveSettings(iniFile, m_childNr);
    }
    std::optional<report::PreparedReport> prepared = m_data->RunReport();
    if (!prepared)
        return false;
    if (preview) {
        // The viewer takes the prepared report by move; without a showViewer hook it opens as its
        // own window that deletes itself when closed.
        auto* viewer = new TReportViewer(std::move(*prepared));
        if (showViewer)
            showViewer(viewer);
        else {
            viewer->setAttribute(Qt::WA_DeleteOnClose);
            viewer->resize(900, 700);
            viewer->show();
        }
    } else {
        try {
            QPrinter printer(QPrinter::HighResolution);
            report::SetupPrinter(printer, *prepared, printOptions);
            report::PrintReport(*prepared, printer, printOptions);
        } catch (const kv::Error& e) {
            // A print error is shown and the run counts as failed, so finished is not emitted.
            AlertForm(this)->Error(e.message());
            return false;
        }
    }
    // finished is emitted only after a preview or print that succeeded.
    if (m_dialogForm)
        Q_EMIT finished();
    return true;
}

QColor TKordaReport::StatusColour(int status)
{
    switch (status) {
    case 0: return QColor(Qt::yellow);
    case 1: return QColor(Qt::green);
    case 2: return QColor(Qt::white);
    case 3: return QColor(Qt::red);
    case 4: return QColor(Qt::blue);
    // Statuses outside 0 to 4 get an invalid colour.
    default: return {};
    }
}

void TKordaReport::RefreshJobs()
{
    if (m_dialogForm)
        return;
    // The table is rebuilt from scratch, newest job first.
    m_jobs->setRowCount(0);
    kv::fb::Transaction tr(m_connection, {kv::fb::Isolation::ReadCommitted, false, false, 0, true});
    // Subtracting timestamps in Firebird gives days, so multiplying by 86400 yields seconds: a
    // span of 0.0001 days becomes 8.640.
    kv::fb::Cursor c(tr, QStringLiteral("select j.*, cast((endtime-starttime)*60*60*24 as numeric(6,3)) as duration "
                                        "from t_psjobs j order by j.nr desc"));
    while (c.next()) {
        const int row = m_jobs->rowCount();
        m_jobs->insertRow(row);
        auto* nr = new QTableWidgetItem(c.asString(QStringLiteral("NR")));
        nr->setData(Qt::UserRole, c.asString(QStringLiteral("SETTINGS")));
        m_jobs->setItem(row, 0, nr);
        const int status = int(c.asInt64(QStringLiteral("STATUS")));
        auto* st = new QTableWidgetItem(QString::number(status));
        st->setBackground(StatusColour(status));
        m_jobs->setItem(row, 1, st);
        const auto time = [&](const char* col) {
            return c.isNull(QLatin1String(col)) ? QString()
                                                : c.asDateTime(QLatin1String(col)).toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
        };
        m_jobs->setItem(row, 2, new QTableWidgetItem(time("STARTTIME")));
        m_jobs->setItem(row, 3, new QTableWidgetItem(time("ENDTIME")));
        // The German locale writes a decimal comma, so 8.64 shows as "8,640".
        m_jobs->setItem(row, 4, new QTableWidgetItem(c.isNull(QStringLiteral("DURATION"))
                                                         ? QString()
                                                         : QLocale(QLocale::German).toString(c.asDouble(QStringLiteral("DURATION")), 'f', 3)));
    }
}

// The key flag is not used; values are copied from the panel first so the link carries what is on
// screen, not what was last stored.
QString TKordaReport::LinkArguments(bool, bool withFilter)
{
    if (m_child && m_data->Form())
        m_child->StoreValues(*m_data->Form());
    return m_data->LinkText(withFilter);
}

void TKordaReport::OpenFromLink(const QStringList& lines)
{
    if (m_tree->topLevelItemCount() == 0 && m_data->HasLogin())
        RefreshTree();
    // Rebuilds the link form that OpenLink parses: lines [?name=X, Nr=12] become "/?name=X/Nr=12".
    m_data->OpenLink(u'/' + lines.join(u'/'));
}

} // namespace kv::reports
