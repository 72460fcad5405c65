/*
 * Builds the customer articles window: a tool panel, the article list, and thirteen tab pages
 * below it. The list and its price scales come from TSonderpreiseData; the other detail queries
 * come from ArticleTabsData, which opens only the visible tab's query when TabChanged reports a
 * switch. User actions pass through Run, which turns a kv::Error into an alert. A change of the
 * current article refreshes the tab icons and, on "Artikeltext", the preview. Every grid page sits
 * in a stack that swaps the grid for a TabSearchPanel while its query is in search state. Saves
 * trigger timed follow-up steps.
 */
#include "sales/articles/Sonderpreise.h"

#include "base/Prompts.h"
#include "core/helpers/Alerts.h"
#include "data/rights/Policy.h"
#include "data/services/ModuleServices.h"
#include "data/services/ServiceRegistry.h"
#include "platform/dataset/Connection.h"
#include "platform/dataset/DataSource.h"
#include "platform/dataset/Field.h"
#include "platform/dataset/TOBK_Query.h"
#include "platform/dbwidgets/DbEdits.h"
#include "platform/dbwidgets/Panels.h"
#include "platform/dbwidgets/TOBK_Grid.h"
#include "platform/dbwidgets/GridRowDelegate.h"
#include "platform/firebird/Transaction.h"
#include "platform/report/Prepared.h"
#include "sales/articles/ArticleSheet.h"
#include "sales/articles/ArticleTabsData.h"
#include "sales/articles/SonderpreiseData.h"
#include "sales/articles/SonderpreiseSetbaum.h"
#include "shell/modules/ModuleHost.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QDialog>
#include <QEvent>
#include <QGridLayout>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyle>
#include <QTimer>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace kv::sales::articles {

namespace {

// A light grey text for rows the user should pass over.
void Grey(QStyleOptionViewItem& o, const QColor& color)
{
    // Both the normal and the highlighted text colour are set, so a selected row keeps its colour.
    o.palette.setColor(QPalette::Text, color);
    o.palette.setColor(QPalette::HighlightedText, color);
}

// The search row of a tab: one edit per column the tab shows; each criterion narrows the
// article list, Enter runs the list's search.
class TabSearchPanel : public QWidget {
public:
    TabSearchPanel(ArticleTabsData& tabs, TOBK_Query& query, std::function<void()> run, QWidget* parent)
        : QWidget(parent), m_tabs(tabs), m_query(query), m_run(std::move(run))
    {
        setObjectName(QStringLiteral("tabSearch_") + query.objectName());
        m_layout = new QGridLayout(this);
        m_layout->setContentsMargins(4, 4, 4, 4);
        // The stretch on a far row keeps the label and edit rows packed at the top of the panel.
        m_layout->setRowStretch(99, 1);
    }
    void Rebuild()
    {
        // Labels and edits are deleted together, so each rebuild reflects the query's current
        // fields. Rebuild runs every time the query enters search state.
        while (QLayoutItem* item = m_layout->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        int n = 0;
        for (int i = 0; i < m_query.fieldCount(); ++i) {
            const Field& f = m_query.field(i);
            // Hidden, calculated and blob columns get no edit because none of them can take a
            // criterion.
            if (!f.visible || f.isCalculated() || f.type() == kv::fb::SqlType::Blob)
                continue;
            const QString name = f.fieldName();
            // Each edit starts with the criterion already stored for its column, so criteria
            // survive a rebuild.
            auto* edit = new QLineEdit(m_query.criterion(name), this);
            edit->setObjectName(QStringLiteral("search_") + name);
            // textEdited fires only for user input, so filling in the stored criterion above does
            // not write it back.
            connect(edit, &QLineEdit::textEdited, this,
                    [this, name](const QString& text) { m_tabs.SetSearchCriterion(m_query, name, text); });
            connect(edit, &QLineEdit::returnPressed, this, [this] { m_run(); });
            // Four columns per line, with the label on an even grid row and its edit below. For
            // example, the sixth field (n = 5) gets its label on row 2, column 1, and its edit on
            // row 3, column 1.
            m_layout->addWidget(new QLabel(f.displayLabel.isEmpty() ? name : f.displayLabel, this), (n / 4) * 2, n % 4);
            m_layout->addWidget(edit, (n / 4) * 2 + 1, n % 4);
            ++n;
        }
    }

private:
    ArticleTabsData& m_tabs;
    TOBK_Query& m_query;
    std::function<void()> m_run;
    QGridLayout* m_layout;
};

// Returns -1 when the query has no such column. The row delegates check for this before reading
// values.
int FieldIndex(TOBK_Query& q, const char* name)
{
    const Field* f = q.findField(QLatin1String(name));
    return f ? f->index() : -1;
}

} // namespace

// DatasetAbort is swallowed because its message has already been shown, and kv::Error becomes an
// error alert. Any other exception propagates to the caller.
template <class F>
void TSonderpreise::Run(F&& command)
{
    try {
        command();
    } catch (const DatasetAbort&) {
        // shown already
    } catch (const kv::Error& e) {
        AlertForm(this)->Error(e.message());
    }
}

TSonderpreise::TSonderpreise(TOBK_Connection& connection, IModuleHost& host, QWidget* parent)
    : TMdiChildForm(parent), m_host(host)
{
    setWindowTitle(QStringLiteral("Artikel"));
    ArticleUser user;
    user.userName = host.UserName();
    user.vertreterFilter = host.UserVertreterFilter();
    user.adminMode = host.IsAdminMode();
    user.plant2 = host.Plant2Filter();
    // The data layer asks the window for rights, so it always uses the host's current rights
    // table.
    user.hasRight = [this](const QString& id) { return Right(id); };
    m_data = new TSonderpreiseData(connection, WindowTransaction(connection), user, this);
    // The tab data needs the article data for the current article and the list search.
    m_tabs = new ArticleTabsData(*m_data, connection, WindowTransaction(connection), this);
    m_tabs->adminMode = host.IsAdminMode();
    // This source over the articles query feeds the list grid and the bound edits on "Artikeltext"
    // and "Weiteres".
    m_source = new TOBK_DataSource(&m_data->Articles(), this);

    // Tool panel: print, active-only, the "&Artikel" menu and the quick search edits.
    auto* tool = new QWidget(this);
    auto* toolLay = new QHBoxLayout(tool);
    toolLay->setContentsMargins(2, 0, 2, 0);
    auto* print = new QPushButton(QStringLiteral("Drucken"), tool);
    print->setToolTip(QStringLiteral("Artikelstammblatt"));
    m_activeOnly = new QToolButton(tool);
    m_activeOnly->setObjectName(QStringLiteral("btnActiveOnly"));
    m_activeOnly->setText(QStringLiteral("Aktive"));
    m_activeOnly->setToolTip(QStringLiteral("Alle aktiven Artikel ein/aus"));
    m_activeOnly->setCheckable(true);
    auto* menuButton = new QToolButton(tool);
    menuButton->setText(QStringLiteral("&Artikel"));
    menuButton->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(menuButton);
    menuButton->setMenu(menu);
    m_goto = new QLineEdit(tool);
    m_goto->setPlaceholderText(QStringLiteral("Gehe zur Artikelnr."));
    auto* quickNr = new QLineEdit(tool);
    quickNr->setPlaceholderText(QStringLiteral("Schnellfilter nach Kundenartikelnr."));
    auto* quickName = new QLineEdit(tool);
    quickName->setPlaceholderText(QStringLiteral("Schnellfilter nach Kundenname"));
    auto* quickBez = new QLineEdit(tool);
    quickBez->setPlaceholderText(QStringLiteral("Schnellfilter nach Kundenartikelname"));
    for (QWidget* w :
         std::initializer_list<QWidget*>{print, m_activeOnly, menuButton, m_goto, quickNr, quickName, quickBez})
        toolLay->addWidget(w);
    toolLay->addStretch(1);

    connect(print, &QPushButton::clicked, this, [this] { Run([this] { PrintSheet(); }); });
    // Down: inactive articles are listed too (image 7), up: active ones only (image 8).
    const auto activeImage = [this](bool down) {
        m_activeOnly->setIcon(style()->standardIcon(down ? QStyle::SP_DialogYesButton : QStyle::SP_DialogNoButton));
    };
    activeImage(false);
    // A pressed button means inactive articles are listed too, hence `!down`. The [&] capture is
    // fine because Run calls the command at once.
    connect(m_activeOnly, &QToolButton::toggled, this, [this, activeImage](bool down) {
        activeImage(down);
        Run([&] { m_data->SetActiveOnly(!down); });
    });
    connect(m_goto, &QLineEdit::returnPressed, this, [this] { Run([this] { m_data->GotoArticle(m_goto->text()); }); });
    connect(quickNr, &QLineEdit::returnPressed, this,
            [this, quickNr] { Run([&] { m_data->ApplyQuickFilter(QuickFilter::KdArtnr, quickNr->text()); }); });
    connect(quickName, &QLineEdit::returnPressed, this,
            [this, quickName] { Run([&] { m_data->ApplyQuickFilter(QuickFilter::KdName, quickName->text()); }); });
    connect(quickBez, &QLineEdit::returnPressed, this,
            [this, quickBez] { Run([&] { m_data->ApplyQuickFilter(QuickFilter::KdArtBez, quickBez->text()); }); });

    QAction* copy = menu->addAction(QStringLiteral("Artikel kopieren"), this, [this] {
        Run([this] {
            // The copy starts with the first tab, "Preise", shown.
            m_pages->setCurrentIndex(0);
            m_data->Copy();
        });
    });
    copy->setShortcut(QKeySequence(Qt::Key_F7));
    // Menu rights are checked once here. Only the tabs follow rights again on activation
    // (changeEvent).
    copy->setEnabled(Right(QStringLiteral("003.003.")));
    QAction* weights = menu->addAction(QString::fromUtf8("Aktualisierung Stückgewicht"), this,
                                       [this] { Run([this] { m_data->UpdatePieceWeights({}); }); });
    weights->setEnabled(Right(QStringLiteral("003.100.")));
    // Opens another window through the "Fenster" service. The key is the named column of the
    // current article, e.g. kind 11 with KDNR opens the customer.
    const auto show = [this](int kind, const char* column) {
        Run([&] {
            services::Need<services::IWindowCalls>(QStringLiteral("Fenster"))
                ->Zeige_Fenster(kind, m_data->Articles().value(QLatin1String(column)).toString());
        });
    };
    menu->addAction(QStringLiteral("Zum Kunden..."), this, [show] { show(11, "KDNR"); })
        ->setEnabled(Right(QStringLiteral("002")));
    menu->addAction(QStringLiteral("Zur Artikelgruppe..."), this, [show] { show(810, "ARTIKELNR"); })
        ->setEnabled(Right(QStringLiteral("004")));
    menu->addAction(QString::fromUtf8("Zu den Aufträgen..."), this, [show] { show(103, "NR"); })
        ->setEnabled(Right(QStringLiteral("001")));
    menu->addAction(QStringLiteral("Zum Rahmenauftrag..."), this, [show] { show(106, "NR"); })
        ->setEnabled(Right(QStringLiteral("006")));
    QAction* set = menu->addAction(QStringLiteral("Artikel-&Set"), this, [this] { ShowSetTree(false); });
    set->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    QAction* shipTo = menu->addAction(QStringLiteral("belief. Versandadressen"), this, [this] {
        Run([this] {
            const int nr = m_data->Articles().value(QStringLiteral("NR")).toInt();
            const QStringList rows = m_data->ShipTo(nr);
            // The title receives the row count, so it can reflect how many ship-to addresses were
            // found.
            AlertForm(this)->Msg(m_data->ShipToTitle(nr, int(rows.size())) + QStringLiteral("\n\n")
                                 + rows.join(QLatin1Char('\n')));
        });
    });
    shipTo->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V));
    menu->addSeparator();
    // The price update checks its own rights; the undo asks for "002.050." wherever it is opened.
    const auto prices = [this](bool undo) {
        Run([this, undo] {
            auto calc = services::Need<services::IPriceCalculation>(QStringLiteral("Preisaktualisierung"));
            const int kdnr = m_data->Articles().value(QStringLiteral("KDNR")).toInt();
            undo ? calc->DoPreiskalkRueck(kdnr) : calc->DoPreiskalk(kdnr);
        });
    };
    menu->addAction(QStringLiteral("Preisaktualisierung"), this, [prices] { prices(false); });
    menu->addAction(QString::fromUtf8("letzte Preisaktualisierung zurücknehmen"), this, [prices] { prices(true); });
    // The replacement works on the scales of the listed articles: their tab comes first.
    menu->addAction(QStringLiteral("Suchen und Ersetzen"), this, [this] {
        Run([this] {
            // The "Preise" tab is found by its caption, not by its index.
            for (int i = 0; i < m_pages->count(); ++i)
                if (m_pages->tabText(i) == QLatin1String("Preise"))
                    m_pages->setCurrentIndex(i);
            services::Need<services::ISearchReplace>(QStringLiteral("Suchen und Ersetzen"))
                ->SuchenUndErsetzen(QStringLiteral("003.100."), m_data->Articles(), &m_data->Scales(), {});
        });
    })->setEnabled(Right(QStringLiteral("003.100.")));

    // Ground: the article list, the tabs below.
    auto* ground = new QWidget(this);
    m_grid = new TOBK_Grid(ground);
    m_grid->setDataSource(m_source);
    m_grid->setupLinks(true);
    // Inactive articles in light grey.
    m_grid->setItemDelegate(new GridRowDelegate(m_grid, false, [this](int row, QStyleOptionViewItem& o) {
        TOBK_Query& q = m_data->Articles();
        const int f = FieldIndex(q, "ANZEIGE");
        if (f >= 0 && row < q.rowCount() && q.valueAt(row, f).toInt() != 1)
            Grey(o, kInactiveColor);
    }));
    m_pages = new QTabWidget(ground);

    // "Preise": scales not valid today in grey, scales that can never be valid marked red.
    m_pages->addTab(GridPage(m_scalesGrid, &m_data->Scales()), QStringLiteral("Preise"));
    m_scalesGrid->setItemDelegate(new GridRowDelegate(m_scalesGrid, false, [this](int row, QStyleOptionViewItem& o) {
        TOBK_Query& q = m_data->Scales();
        const int g = FieldIndex(q, "GUELTIG"), von = FieldIndex(q, "GUELTIG_VON"), bis = FieldIndex(q, "GUELTIG_BIS");
        if (g < 0 || von < 0 || bis < 0 || row >= q.rowCount())
            return;
        switch (ArticleTabsData::ScaleLookOf(q.valueAt(row, g), q.valueAt(row, von), q.valueAt(row, bis))) {
        case ScaleLook::Valid:
            break;
        case ScaleLook::NotToday:
            // The current row of a scale not valid today gets plain grey, so it stays visible
            // against the light grey of the other rows.
            Grey(o, row == q.currentRow() ? QColor(Qt::gray) : kInactiveColor);
            break;
        case ScaleLook::BadPeriod:
            Grey(o, kBadPeriodColor);
            o.font.setItalic(true);
            break;
        }
    }));

    // "Umsatz": per month or per year.
    {
        auto* modes = new QWidget(m_pages);
        auto* modesLay = new QHBoxLayout(modes);
        modesLay->setContentsMargins(0, 0, 0, 0);
        auto* month = new QRadioButton(QStringLiteral("Monat"), modes);
        auto* year = new QRadioButton(QStringLiteral("Jahr"), modes);
        // Month is the default, matching ArticleTabsData's initial per-month mode. Only the month
        // button is connected: choosing year unchecks month, so both directions reach
        // SetUmsatzPerMonth.
        month->setChecked(true);
        modesLay->addWidget(month);
        modesLay->addWidget(year);
        modesLay->addStretch(1);
        connect(month, &QRadioButton::toggled, this,
                [this](bool on) { Run([&] { m_tabs->SetUmsatzPerMonth(on); }); });
        // The grid pointer is only needed as GridPage's out parameter; the page owns the grid.
        TOBK_Grid* grid = nullptr;
        m_pages->addTab(GridPage(grid, m_tabs->QueryOf(ArticleTab::Umsatz), modes), QStringLiteral("Umsatz"));
    }

    // "Bilder": the list, the picture and its commands.
    {
        auto* page = new QWidget(m_pages);
        m_pictureGrid = new TOBK_Grid(page);
        // This page holds the picture and buttons beside the grid, so the grid is built here
        // rather than by GridPage. SearchStack still wraps it below.
        m_pictureGrid->setDataSource(new TOBK_DataSource(m_tabs->QueryOf(ArticleTab::Bilder), this));
        m_picture = new QLabel(page);
        m_picture->setMinimumSize(160, 120);
        m_picture->setAlignment(Qt::AlignCenter);
        m_picture->setFrameShape(QFrame::StyledPanel);
        auto* buttons = new QVBoxLayout;
        // Each button's action runs through Run, so errors from the picture functions become
        // alerts.
        const auto button = [&](const QString& text, auto&& action) {
            auto* b = new QPushButton(text, page);
            connect(b, &QPushButton::clicked, this, [this, action] { Run(action); });
            buttons->addWidget(b);
            return b;
        };
        button(QStringLiteral("Laden..."), [this] {
            const QString path = ChooseOpenFile(QStringLiteral("Bild laden"), QString(),
                                                QStringLiteral("Bilder (*.bmp *.BMP *.jpg *.JPG)"), this);
            m_tabs->LoadPicture(path);
        });
        // Whether the user may scan is decided here from right "003.101." and passed to Scan.
        button(QStringLiteral("Scannen..."), [this] { m_tabs->Scan(Right(QStringLiteral("003.101."))); });
        button(QStringLiteral("Speichern..."), [this] {
            const QString path = ChooseSaveFile(QStringLiteral("Bild speichern"), QString(),
                                                QStringLiteral("JPG (*.jpg);;BMP (*.bmp)"), this);
            m_tabs->SavePicture(path);
        });
        button(QString::fromUtf8("Löschen"), [this] { m_tabs->DeletePicture(); }); // the list asks
        button(QStringLiteral("Zoom"), [this] {
            const QImage image = m_tabs->CurrentPicture();
            // Without a current picture the zoom opens nothing.
            if (image.isNull())
                return;
            // The picture in its own size, scrolled when larger than the screen.
            QDialog view(this);
            view.setObjectName(QStringLiteral("Zoom"));
            view.setWindowTitle(QStringLiteral("Bild"));
            auto* label = new QLabel(&view);
            label->setObjectName(QStringLiteral("ZoomPicture"));
            label->setPixmap(QPixmap::fromImage(image));
            auto* scroll = new QScrollArea(&view);
            scroll->setWidget(label);
            auto* viewLay = new QVBoxLayout(&view);
            viewLay->addWidget(scroll);
            Prompts().RunDialog(view);
        });
        buttons->addStretch(1);
        auto* lay = new QHBoxLayout(page);
        lay->addWidget(SearchStack(m_pictureGrid, m_tabs->QueryOf(ArticleTab::Bilder)), 2);
        lay->addWidget(m_picture, 1);
        lay->addLayout(buttons);
        const auto showPicture = [this] {
            const QImage image = m_tabs->CurrentPicture();
            // A null image clears the label; otherwise the picture is scaled to the label's
            // current size, keeping its aspect ratio. It is redrawn on row changes and resets, not
            // when the label is resized.
            m_picture->setPixmap(image.isNull() ? QPixmap()
                                                : QPixmap::fromImage(image).scaled(m_picture->size(), Qt::KeepAspectRatio,
                                                                                   Qt::SmoothTransformation));
        };
        connect(m_tabs->QueryOf(ArticleTab::Bilder), &Dataset::currentRowChanged, this, showPicture);
        connect(m_tabs->QueryOf(ArticleTab::Bilder), &Dataset::rowsReset, this, showPicture);
        m_pages->addTab(page, QStringLiteral("Bilder"));
    }

    // "Dokumente": the stored path is opened as a document, never run.
    {
        auto* buttons = new QWidget(m_pages);
        auto* buttonsLay = new QHBoxLayout(buttons);
        buttonsLay->setContentsMargins(0, 0, 0, 0);
        auto* add = new QPushButton(QString::fromUtf8("Hinzufügen..."), buttons);
        auto* openDoc = new QPushButton(QString::fromUtf8("Öffnen"), buttons);
        buttonsLay->addWidget(add);
        buttonsLay->addWidget(openDoc);
        buttonsLay->addStretch(1);
        // GridPage sets m_documentGrid before the double-click connection below uses it.
        m_pages->addTab(GridPage(m_documentGrid, m_tabs->QueryOf(ArticleTab::Dokumente), buttons),
                        QStringLiteral("Dokumente"));
        connect(add, &QPushButton::clicked, this, [this] {
            Run([this] {
                m_tabs->AddDocument(ChooseOpenFile(QStringLiteral("Dokument"), QString(), QString(), this));
            });
        });
        connect(openDoc, &QPushButton::clicked, this, [this] { Run([this] { m_tabs->OpenCurrentDocument(); }); });
        connect(m_documentGrid, &QAbstractItemView::doubleClicked, this,
                [this] { Run([this] { m_tabs->OpenCurrentDocument(); }); });
    }

    // "Artikelset"
    {
        auto* usedIn = new QPushButton(QStringLiteral("Dieser Artikel wird in Artikelsets verwendet."), m_pages);
        usedIn->setObjectName(QStringLiteral("usedInSets"));
        usedIn->setFlat(true);
        connect(usedIn, &QPushButton::clicked, this, [this] { ShowSetTree(true); });
        m_pages->addTab(GridPage(m_setGrid, &m_data->SetComponents(), usedIn), QStringLiteral("Artikelset"));
        connect(m_setGrid, &QAbstractItemView::doubleClicked, this, [this] { ShowSetTree(false); });
        // The button shows only while the current article is a component of some set. Clicking it
        // opens the set tree in reference mode.
        const auto showUsed = [this, usedIn] { usedIn->setVisible(m_tabs->UsedInSets()); };
        connect(&m_data->Articles(), &Dataset::currentRowChanged, this, showUsed);
        connect(&m_data->Articles(), &Dataset::rowsReset, this, showUsed);
    }

    // "Fertigung": production plan positions and standard times on two sub-tabs.
    {
        m_fertigung = new QTabWidget(m_pages);
        TOBK_Grid* grid = nullptr;
        m_fertigung->addTab(GridPage(grid, m_tabs->QueryOf(ArticleTab::Fertigung, FertigungPage::Produktion)),
                            QStringLiteral("Produktion"));
        m_fertigung->addTab(GridPage(grid, m_tabs->QueryOf(ArticleTab::Fertigung, FertigungPage::Verarbeitung)),
                            QStringLiteral("Verarbeitung"));
        // A sub-tab switch passes the main tab's index back to TabChanged, which reads the
        // sub-page and opens the matching Fertigung query.
        connect(m_fertigung, &QTabWidget::currentChanged, this,
                [this] { Run([this] { TabChanged(m_pages->currentIndex()); }); });
        m_pages->addTab(m_fertigung, QStringLiteral("Fertigung"));
    }

    // Captions() is indexed by ArticleTab, so these two pages land at indices 6 and 7, right after
    // "Fertigung", as the enum's order requires.
    for (ArticleTab tab : {ArticleTab::Artikelgruppe, ArticleTab::Preisakt})
    {
        TOBK_Grid* grid = nullptr;
        m_pages->addTab(GridPage(grid, m_tabs->QueryOf(tab)), ArticleTabsData::Captions().at(int(tab)));
    }

    // "Disposition": stock figures for a period.
    {
        auto* period = new QWidget(m_pages);
        auto* periodLay = new QHBoxLayout(period);
        periodLay->setContentsMargins(0, 0, 0, 0);
        auto* von = new QDateEdit(m_tabs->dispositionVon, period);
        auto* bis = new QDateEdit(m_tabs->dispositionBis, period);
        for (QDateEdit* e : {von, bis}) {
            e->setCalendarPopup(true);
            e->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        }
        auto* apply = new QPushButton(QStringLiteral("&Aktualisieren"), period);
        periodLay->addWidget(new QLabel(QStringLiteral("von"), period));
        periodLay->addWidget(von);
        periodLay->addWidget(new QLabel(QStringLiteral("bis"), period));
        periodLay->addWidget(bis);
        periodLay->addWidget(apply);
        periodLay->addStretch(1);
        // The chosen dates reach ArticleTabsData only with "Aktualisieren"; editing a date alone
        // leaves the figures unchanged.
        connect(apply, &QPushButton::clicked, this, [this, von, bis] {
            Run([&] {
                m_tabs->dispositionVon = von->date();
                m_tabs->dispositionBis = bis->date();
                m_tabs->RefreshDisposition();
            });
        });
        TOBK_Grid* grid = nullptr;
        m_pages->addTab(GridPage(grid, m_tabs->QueryOf(ArticleTab::Disposition), period),
                        QStringLiteral("Disposition"));
    }

    {
        TOBK_Grid* grid = nullptr;
        m_pages->addTab(GridPage(grid, m_tabs->QueryOf(ArticleTab::ArtikelLink)), QStringLiteral("Artikel-Link"));
    }

    // "Rahmenauftrag": rows outside their period in grey; a double-click opens the blanket order.
    m_pages->addTab(GridPage(m_blanketGrid, m_tabs->QueryOf(ArticleTab::Rahmenauftrag)),
                    QStringLiteral("Rahmenauftrag"));
    // The delegate asks ArticleTabsData by row index whether today falls outside that row's
    // period.
    m_blanketGrid->setItemDelegate(new GridRowDelegate(m_blanketGrid, false, [this](int row, QStyleOptionViewItem& o) {
        if (m_tabs->BlanketOutsidePeriod(row))
            Grey(o, kInactiveColor);
    }));
    connect(m_blanketGrid, &QAbstractItemView::doubleClicked, this, [this] {
        Run([this] {
            // Kind 106 opens the blanket order of BlanketKey().
            services::Need<services::IWindowCalls>(QStringLiteral("Fenster"))->Zeige_Fenster(106, m_tabs->BlanketKey());
        });
    });

    // "Artikeltext": the text, how it joins the group's text, and the text the documents print.
    {
        auto* page = new QWidget(m_pages);
        auto* text = new TOBK_DBMemo(page);
        text->setDataField(m_source, QStringLiteral("ARTIKELTEXT"));
        auto* merge = new TOBK_DBComboBox(page);
        // The item data 0 to 3 is the value stored in ARTIKELTEXT_MERGETYPE, so this list's order
        // defines the stored codes.
        const char* merges[] = {"Standardtext", "vor Standardtext", "nach Standardtext", "ersetzt Standardtext"};
        for (int i = 0; i < 4; ++i)
            merge->addItem(QString::fromUtf8(merges[i]), i);
        merge->setDataField(m_source, QStringLiteral("ARTIKELTEXT_MERGETYPE"));
        m_preview = new QPlainTextEdit(page);
        m_preview->setReadOnly(true);
        auto* refresh = new QPushButton(QStringLiteral("Vorschau"), page);
        // The preview is refreshed by this button, on entering the tab and on article changes
        // while the tab is shown, but not while typing.
        connect(refresh, &QPushButton::clicked, this, [this] { Run([this] { UpdateTextPreview(); }); });
        auto* lay = new QGridLayout(page);
        lay->addWidget(merge, 0, 0);
        lay->addWidget(refresh, 0, 1);
        lay->addWidget(text, 1, 0);
        lay->addWidget(m_preview, 1, 1);
        m_pages->addTab(page, QStringLiteral("Artikeltext"));
    }

    // "Weiteres": the flags of the article.
    {
        auto* page = new QWidget(m_pages);
        auto* lay = new QVBoxLayout(page);
        const std::pair<const char*, const char*> flags[] = {
            {"ANZEIGE", "Artikel bei Auswahl anzeigen"},
            {"STANDARD", "Artikel bei Auswahl immer anzeigen"},
            {"LAGERAUFTRAG", "Lagerartikel -> kein Lohnschein!"},
            {"LOHNSCHEIN", "drucken"},
            {"MATERIAL_AUS", "Materialangabe ausblenden"},
            {"PM_DRUCK", "PM-Label drucken"},
            {"GES_GEWICHT_MAN", "Stückgewicht manuell"},
            {"EDI", "EDI-Artikel"},
        };
        for (const auto& [column, caption] : flags) {
            auto* box = new TOBK_DBCheckBox(QString::fromUtf8(caption), page);
            box->setDataField(m_source, QLatin1String(column));
            // EDI is shown read-only; every other flag is editable through the bound check box.
            box->setEnabled(QLatin1String(column) != QLatin1String("EDI")); // set by the call-off import only
            lay->addWidget(box);
        }
        lay->addStretch(1);
        m_pages->addTab(page, QStringLiteral("Weiteres"));
    }

    // Every switch of the main tabs goes to TabChanged, so only the visible tab's query stays
    // open.
    connect(m_pages, &QTabWidget::currentChanged, this, [this](int index) { Run([&] { TabChanged(index); }); });
    connect(&m_data->Articles(), &Dataset::currentRowChanged, this, [this] { UpdateTabImages(); });
    connect(&m_data->Articles(), &Dataset::rowsReset, this, [this] { UpdateTabImages(); });

    auto* groundLay = new QVBoxLayout(ground);
    groundLay->addWidget(m_grid, 3);
    groundLay->addWidget(m_pages, 2);

    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(tool);
    lay->addWidget(ground, 1);

    // The shell receives the window's panels, list, print button, quick search edits, main query
    // and transaction.
    WindowParts parts;
    parts.toolPanel = tool;
    parts.groundPanel = ground;
    parts.printButton = print;
    parts.mainGrid = m_grid;
    parts.searchEdits = {m_goto, quickNr};
    parts.mainQuery = &m_data->Articles();
    parts.transaction = &WindowTransaction(connection);
    SetupConventions(parts);

    // The processing text and the open-orders question follow every save of an article or of
    // its standard times.
    for (TOBK_Query* q : {&m_data->Articles(), m_tabs->QueryOf(ArticleTab::Fertigung, FertigungPage::Verarbeitung)}) {
        auto before = q->afterPost;
        q->afterPost = [this, before](Dataset& d) {
            if (before)
                before(d);
            ScheduleAfterSave();
        };
    }

    // The articles are opened first; then the visible tab's query follows the current article and
    // the icons are set. The initialised flags are raised only after that.
    m_data->Open();
    TabChanged(m_pages->currentIndex());
    UpdateTabImages();
    m_source->setFocused();
    m_data->initialised = true;
    Initialized = true;
}

bool TSonderpreise::Right(const QString& id) const
{
    // Checks one right id for the host's user against the host's rights table.
    return rights::HasRight(m_host.Rights(), m_host.UserName(), id);
}

TSonderpreise_Setbaum* TSonderpreise::SetTree() const
{
    return m_setTree.data();
}

// Writes the new grid to `grid` for the caller. An optional `above` widget is moved onto the page
// above the grid's search stack.
QWidget* TSonderpreise::GridPage(TOBK_Grid*& grid, TOBK_Query* query, QWidget* above)
{
    auto* page = new QWidget(m_pages);
    grid = new TOBK_Grid(page);
    grid->setDataSource(new TOBK_DataSource(query, this));
    auto* lay = new QVBoxLayout(page);
    if (above) {
        above->setParent(page);
        lay->addWidget(above);
    }
    lay->addWidget(SearchStack(grid, query));
    return page;
}

// The stack takes the grid's parent, with the grid at index 0 and the search panel at 1. Enter in
// the panel runs ApplySearch for the whole list.
QWidget* TSonderpreise::SearchStack(TOBK_Grid* grid, TOBK_Query* query)
{
    // While the tab's query is searched its grid gives way to the search row.
    auto* stack = new QStackedWidget(grid->parentWidget());
    auto* panel = new TabSearchPanel(*m_tabs, *query, [this] { Run([this] { m_tabs->ApplySearch(); }); }, stack);
    stack->addWidget(grid);
    stack->addWidget(panel);
    // The panel is rebuilt each time the query enters search state; any other state shows the grid
    // again.
    connect(query, &Dataset::stateChanged, stack, [stack, grid, panel](DatasetState state) {
        if (state == DatasetState::Search) {
            panel->Rebuild();
            stack->setCurrentWidget(panel);
        } else {
            stack->setCurrentWidget(grid);
        }
    });
    return stack;
}

void TSonderpreise::TabChanged(int index)
{
    // Only the query of the visible tab (and "Fertigung" sub-tab) is open.
    if (index < 0 || index >= kArticleTabCount)
        return;
    // m_fertigung can still be null while the window is being built. Sub-tab index 1 is
    // "Verarbeitung"; anything else means "Produktion".
    const auto page = m_fertigung && m_fertigung->currentIndex() == 1 ? FertigungPage::Verarbeitung
                                                                      : FertigungPage::Produktion;
    m_tabs->Show(ArticleTab(index), page);
    if (ArticleTab(index) == ArticleTab::Artikeltext)
        UpdateTextPreview();
}

void TSonderpreise::UpdateTabImages()
{
    // Image 5 on every tab that has data for the current article.
    const QIcon mark = style()->standardIcon(QStyle::SP_FileDialogInfoView);
    // Tab index i is cast to ArticleTab, which holds because the pages were added in the enum's
    // order.
    for (int i = 0; i < m_pages->count() && i < kArticleTabCount; ++i)
        m_pages->setTabIcon(i, m_tabs->HasData(ArticleTab(i)) ? mark : QIcon());
    // The preview also follows article changes while "Artikeltext" is visible.
    if (m_pages->currentIndex() == int(ArticleTab::Artikeltext))
        UpdateTextPreview();
}

void TSonderpreise::UpdateTextPreview()
{
    // Plain text: whatever the article text holds is shown as it stands.
    if (m_preview)
        m_preview->setPlainText(m_tabs->TextPreview());
}

void TSonderpreise::ShowSetTree(bool references)
{
    Run([&] {
        const int nr = m_data->Articles().value(QStringLiteral("NR")).toInt();
        // Only one set tree is shown at a time: an open one is closed before the new one is made.
        if (m_setTree)
            m_setTree->close();
        m_setTree = new TSonderpreise_Setbaum(
            m_data->Articles().transaction().fb(), nr, references,
            [this](int article) { Run([&] {
                // The tree's callback first looks for the article in the loaded list. If the
                // current filter hides it, GotoArticle searches by its number.
                if (!m_data->Articles().locate({QStringLiteral("NR")}, {article}))
                    m_data->GotoArticle(QString::number(article));
            }); },
            this);
        m_setTree->show();
    });
}

void TSonderpreise::PrintSheet()
{
    const int nr = m_data->Articles().value(QStringLiteral("NR")).toInt();
    // The sheet is prepared in its own transaction on the articles' database, not in the window
    // transaction.
    kv::fb::Transaction tx(m_data->Articles().connection().database());
    kv::report::PreparedReport pages = PrepareArticleSheet(tx, nr);
    auto reports = services::Need<services::IReportCalls>(QStringLiteral("KordaReport"));
    reports->SetCustomReport(std::move(pages));
    reports->CustomPreview(QStringLiteral("Artikelstammblatt %1").arg(nr));
}

void TSonderpreise::ScheduleAfterSave()
{
    // The guarded pointer makes both timers do nothing if the window is gone before they fire.
    QPointer<TSonderpreise> self(this);
    // The dimension update runs after 10 ms. The open-orders question follows after 500 ms; a yes
    // opens the orders window (kind 103) for the article.
    QTimer::singleShot(10, this, [self] {
        if (self)
            self->Run([&] { self->m_data->AfterSaveDimensions(); });
    });
    QTimer::singleShot(500, this, [self] {
        if (!self)
            return;
        self->Run([&] {
            if (self->m_data->OpenOrdersQuestion())
                services::Need<services::IWindowCalls>(QStringLiteral("Fenster"))
                    ->Zeige_Fenster(103, self->m_data->Articles().value(QStringLiteral("NR")).toString());
        });
    });
}

void TSonderpreise::changeEvent(QEvent* event)
{
    // Rights are read again whenever the window becomes active.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && m_data) {
        m_data->ReadRights();
        m_tabs->ApplyRights();
    }
    TMdiChildForm::changeEvent(event);
}

} // namespace kv::sales::articles
