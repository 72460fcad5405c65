/*
 * Builds and runs the launcher window. In login mode it lists the databases from OnGetDBNames as
 * checkable tiles and hands the credentials to OnCheckLogin. Once logged in, it shows the
 * profiles, categories and entries of TMenuModel in the chosen view. Signals and the event filter
 * change the model; LoadCategories, LoadItems and showEntries then rebuild the widgets from it,
 * with m_filling raised so the widgets' own change signals do not feed back. Opening an entry
 * stores the position in the TOBK_LMS component and reports the policy index through
 * OnItemExecute; RestorePosition brings the position back.
 */
#include "shell/launcher/MenuForm.h"

#include "core/helpers/Alerts.h"
#include "core/helpers/GuiHelpers.h"
#include "shell/launcher/MenuFormOptions.h"
#include "shell/launcher/ObjectLookup.h"
#include "shell/launcher/PolicyImages.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDropEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace kv {

namespace {

// kIdRole holds the entry ID, and it is empty on group headers and database tiles, which is how
// handlers tell real entries apart. kEntryRole holds the index into the model's entry list or into
// m_databases, and kGroupRole marks group header rows.
constexpr int kIdRole = Qt::UserRole;
constexpr int kEntryRole = Qt::UserRole + 1;
constexpr int kGroupRole = Qt::UserRole + 2;

QPushButton* MakeButton(const QString& text, QWidget* parent, bool checkable = false)
{
    auto* button = new QPushButton(text, parent);
    button->setCheckable(checkable);
    // autoDefault is switched off so that a focused button does not become the default button.
    button->setAutoDefault(false);
    return button;
}

} // namespace

TMenuForm1::TMenuForm1(TOBK_LMS& lms, QWidget* parent)
    : QWidget(parent, Qt::Window), m_lms(lms), m_model(lms.Rights(), lms.Profiles())
{
    setObjectName(QStringLiteral("MenuForm1"));
    setWindowTitle(QStringLiteral("KordaMenü"));
    // Qt does not delete the window on close; closeEvent calls deleteLater itself unless the
    // component keeps a static form.
    setAttribute(Qt::WA_DeleteOnClose, false);
    // The model asks for an object choice through the lookup dialog, parented to this window.
    m_model.ChooseObject = [this](const QList<TLookupRow>& rows) { return TObjectLookup::Choose(rows, this); };
    buildUi();
    SetCredentials(lms.UserName(), lms.Password());
    // A window created again after a close keeps the login of the component.
    m_loggedIn = lms.LoggedIn();
}

TMenuForm1::~TMenuForm1() = default;

void TMenuForm1::buildUi()
{
    // The selectors match the object names set below: HeaderPanel, HeaderCaption, CategoryList and
    // StatusLabel.
    setStyleSheet(QStringLiteral(
        "#HeaderPanel { background: qlineargradient(x1:0,y1:0,x2:0,y2:1, stop:0 #4f6f95, stop:1 #34506f); }"
        "#HeaderPanel QLabel { color: white; }"
        "#HeaderCaption { font-size: 15pt; font-weight: bold; }"
        "#CategoryList { background: #eef2f7; border: none; }"
        "#CategoryList::item { padding: 6px 4px; }"
        "#CategoryList::item:selected { background: #c9d8ea; color: black; border-left: 3px solid #34506f; }"
        "#StatusLabel { color: #404040; }"));
    m_headerPanel = new QFrame(this);
    m_headerPanel->setObjectName(QStringLiteral("HeaderPanel"));
    // 64 is the full header height; the ... button switches between 64 and 32.
    m_headerPanel->setFixedHeight(64);
    m_header = new QLabel(m_headerPanel);
    m_header->setObjectName(QStringLiteral("HeaderCaption"));
    m_headerSize = new QToolButton(m_headerPanel);
    m_headerSize->setText(QStringLiteral("..."));
    m_headerSize->setAutoRaise(true);
    auto* profileLabel = new QLabel(QStringLiteral("Profil"), m_headerPanel);
    m_profileLabel = profileLabel;
    m_profiles = new QComboBox(m_headerPanel);
    m_profiles->setMinimumWidth(140);
    auto* headerLayout = new QHBoxLayout(m_headerPanel);
    headerLayout->setContentsMargins(12, 4, 8, 4);
    headerLayout->addWidget(m_header, 1);
    headerLayout->addWidget(profileLabel);
    headerLayout->addWidget(m_profiles);
    headerLayout->addWidget(m_headerSize);

    // Left: categories.
    auto* left = new QWidget(this);
    m_categoryPanel = left;
    m_categoryHeader = new QLabel(QStringLiteral("<b>Kategorien</b>"), left);
    m_categories = new QListWidget(left);
    m_categories->setObjectName(QStringLiteral("CategoryList"));
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->setSpacing(2);
    leftLayout->addWidget(m_categoryHeader);
    leftLayout->addWidget(m_categories);

    // Right: password panel, filter, entries.
    auto* right = new QWidget(this);
    m_passwordPanel = new QWidget(right);
    m_user = new QLineEdit(m_passwordPanel);
    m_user->setObjectName(QStringLiteral("UserEdit"));
    m_password = new QLineEdit(m_passwordPanel);
    m_password->setObjectName(QStringLiteral("PasswordEdit"));
    m_password->setEchoMode(QLineEdit::Password);
    // Checkable: its checked state shows the new-password panel and decides in doLogin whether the
    // new passwords are passed on.
    m_change = MakeButton(QStringLiteral("Ändern"), m_passwordPanel, true);
    m_changePanel = new QWidget(m_passwordPanel);
    m_newPassword = new QLineEdit(m_changePanel);
    m_newPassword->setEchoMode(QLineEdit::Password);
    m_newPassword2 = new QLineEdit(m_changePanel);
    m_newPassword2->setEchoMode(QLineEdit::Password);
    auto* changeLayout = new QGridLayout(m_changePanel);
    changeLayout->setContentsMargins(0, 0, 0, 0);
    changeLayout->addWidget(new QLabel(QStringLiteral("Neues Passwort"), m_changePanel), 0, 0);
    changeLayout->addWidget(m_newPassword, 0, 1);
    changeLayout->addWidget(new QLabel(QStringLiteral("Passwort wiederholen"), m_changePanel), 1, 0);
    changeLayout->addWidget(m_newPassword2, 1, 1);
    auto* pwLayout = new QGridLayout(m_passwordPanel);
    pwLayout->setContentsMargins(4, 8, 4, 8);
    pwLayout->addWidget(new QLabel(QStringLiteral("Benutzer"), m_passwordPanel), 0, 0);
    pwLayout->addWidget(m_user, 0, 1, 1, 2);
    pwLayout->addWidget(new QLabel(QStringLiteral("Passwort"), m_passwordPanel), 1, 0);
    pwLayout->addWidget(m_password, 1, 1);
    pwLayout->addWidget(m_change, 1, 2);
    pwLayout->addWidget(m_changePanel, 2, 0, 1, 3);
    m_changePanel->hide();

    m_filterPanel = new QWidget(right);
    m_filter = new QLineEdit(m_filterPanel);
    m_filter->setPlaceholderText(QStringLiteral("Schnellfilter"));
    m_filter->setClearButtonEnabled(true);
    // The trailing action switches to the list of all entries and keeps the typed filter text.
    QAction* allAction = m_filter->addAction(style()->standardIcon(QStyle::SP_FileDialogListView),
                                             QLineEdit::TrailingPosition);
    allAction->setToolTip(QStringLiteral("In allen Einträgen suchen"));
    m_search = MakeButton(QStringLiteral("Suche..."), m_filterPanel);
    auto* filterLayout = new QHBoxLayout(m_filterPanel);
    filterLayout->setContentsMargins(0, 0, 0, 0);
    filterLayout->addWidget(m_filter, 1);
    filterLayout->addWidget(m_search);

    m_items = new QListWidget(right);
    m_items->setObjectName(QStringLiteral("ItemList"));
    m_items->setWordWrap(true);
    m_items->setUniformItemSizes(false);
    m_details = new QTreeWidget(right);
    m_details->setObjectName(QStringLiteral("DetailList"));
    // The columns follow the list built in showEntries: caption, description, Kategorie name,
    // Bereich name (under Gruppe) and the entry ID, which stays hidden.
    m_details->setHeaderLabels({QStringLiteral("Titel "), QStringLiteral("Bezeichnung "), QStringLiteral("Kategorie"),
                                QStringLiteral("Gruppe"), QStringLiteral("Daten")});
    m_details->header()->resizeSection(0, 200);
    m_details->header()->resizeSection(1, 300);
    m_details->header()->resizeSection(2, 300);
    m_details->header()->resizeSection(3, 100);
    m_details->setColumnHidden(4, true);
    // applyView switches by widget, not by index.
    m_views = new QStackedWidget(right);
    m_views->addWidget(m_items);
    m_views->addWidget(m_details);

    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->setSpacing(4);
    rightLayout->addWidget(m_passwordPanel);
    rightLayout->addWidget(m_filterPanel);
    rightLayout->addWidget(m_views, 1);

    auto* splitter = new QSplitter(this);
    splitter->addWidget(left);
    splitter->addWidget(right);
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    // 150 and 350 are only the starting widths; the stretch factors give extra width to the entry
    // side, and neither side can be collapsed.
    splitter->setSizes({150, 350});
    splitter->setChildrenCollapsible(false);

    // Customising bar.
    m_editBar = new QWidget(this);
    m_add = MakeButton(QStringLiteral("Eintrag hinzufügen"), m_editBar);
    m_edit = MakeButton(QStringLiteral("Eintrag bearbeiten"), m_editBar);
    m_delete = MakeButton(QStringLiteral("Eintrag löschen"), m_editBar);
    auto* editLayout = new QHBoxLayout(m_editBar);
    editLayout->setContentsMargins(0, 0, 0, 0);
    editLayout->addWidget(m_add);
    editLayout->addWidget(m_edit);
    editLayout->addWidget(m_delete);
    editLayout->addStretch();

    // Command bar.
    m_open = MakeButton(QStringLiteral("Öffnen"), this);
    m_open->setDefault(true);
    // Anmelden and Anpassen are checkable so their state shows the mode; updateButtons keeps
    // Anmelden checked and disabled during the login.
    m_login = MakeButton(QStringLiteral("Anmelden"), this, true);
    m_customise = MakeButton(QStringLiteral("Anpassen"), this, true);
    m_viewButton = MakeButton(QStringLiteral("Ansicht"), this);
    m_shortCut = MakeButton(QStringLiteral("Symbolleiste"), this);
    m_shortCut->setToolTip(QStringLiteral("Kategorie als Symbolleiste"));
    auto* commands = new QHBoxLayout;
    commands->addWidget(m_login);
    commands->addWidget(m_customise);
    commands->addWidget(m_viewButton);
    commands->addWidget(m_shortCut);
    commands->addStretch();
    commands->addWidget(m_open);

    m_status = new QLabel(QStringLiteral(" "), this);
    m_status->setObjectName(QStringLiteral("StatusLabel"));
    m_status->setWordWrap(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 6);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(8, 4, 8, 0);
    body->addWidget(splitter, 1);
    body->addWidget(m_editBar);
    body->addLayout(commands);
    body->addWidget(m_status);
    layout->addWidget(m_headerPanel);
    layout->addLayout(body, 1);

    // The view options popup reports back through SetView and SetGrouping.
    m_options = new TMenuForm1Options(this);
    m_options->OnView = [this](int view) { SetView(view); };
    m_options->OnGrouping = [this](int column) { SetGrouping(column); };

    // Wiring.
    connect(m_open, &QPushButton::clicked, this, &TMenuForm1::PressOpen);
    connect(m_login, &QPushButton::clicked, this, [this] { LoginMode(); });
    connect(m_customise, &QPushButton::toggled, this, &TMenuForm1::SetCustomising);
    // The popup gets the current view and grouping so it can show them as chosen.
    connect(m_viewButton, &QPushButton::clicked, this,
            [this] { m_options->Popup(m_viewButton, int(m_model.View), m_model.Grouping); });
    connect(m_shortCut, &QPushButton::clicked, this, &TMenuForm1::toggleShortCut);
    // FillProfiles shows this button only when OnPortal is set.
    connect(m_search, &QPushButton::clicked, this, [this] {
        if (m_lms.OnPortal)
            m_lms.OnPortal();
    });
    connect(m_add, &QPushButton::clicked, this, &TMenuForm1::addCommand);
    connect(m_edit, &QPushButton::clicked, this, &TMenuForm1::editCommand);
    connect(m_delete, &QPushButton::clicked, this, &TMenuForm1::deleteCommand);
    // The new-password panel follows the toggle, and typing in either new field checks Ändern so
    // the typed passwords are used.
    connect(m_change, &QPushButton::toggled, m_changePanel, &QWidget::setVisible);
    for (QLineEdit* edit : {m_newPassword, m_newPassword2})
        connect(edit, &QLineEdit::textEdited, this, [this] { m_change->setChecked(true); });
    // Each click switches the header between 32 and 64 pixels high.
    connect(m_headerSize, &QToolButton::clicked, this,
            [this] { m_headerPanel->setFixedHeight(m_headerPanel->height() == 32 ? 64 : 32); });
    // Clearing and refilling the combo also emits this signal, so m_filling and login mode block
    // it. A real profile change restarts at category 0 through LoadCategories(true).
    connect(m_profiles, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (m_filling || m_loginMode || index < 0)
            return;
        m_model.SetProfile(index);
        LoadCategories(true);
    });
    // A real category change resets the entry index to 0 through LoadItems(true).
    connect(m_categories, &QListWidget::currentRowChanged, this, [this](int row) {
        if (m_filling || m_loginMode || row < 0)
            return;
        m_model.SetCategory(row);
        LoadItems(true);
    });
    // A double click on a category adds a category, and only while customising.
    connect(m_categories, &QListWidget::itemDoubleClicked, this, [this] {
        if (m_model.Customising() && m_model.Add(TMenuModel::Target::Category))
            LoadCategories();
    });
    // The text goes straight into the model; showEntries then selects the model's first visible
    // entry.
    connect(m_filter, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (m_filling)
            return;
        m_model.Filter = text;
        showEntries();
    });
    connect(allAction, &QAction::triggered, this, [this] {
        // The "Alle" list: profile 0 and its last category, the filter text is kept.
        const QString text = m_filter->text();
        m_model.SetProfile(0);
        // Example: five categories give index 4, and with no categories max keeps the index at 0.
        m_model.SetCategory(std::max(int(m_model.CategoryNames().size()) - 1, 0));
        LoadCategories();
        // LoadCategories clears the filter through LoadItems, so the text is put back afterwards,
        // which filters again.
        m_filter->setText(text);
    });
    connect(m_items, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        // In login mode a click checks this database tile and unchecks all others.
        if (m_loginMode)
            checkDatabase(item);
    });
    connect(m_items, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        // Only real entries open: database tiles and group headers carry no ID, and in login mode
        // a double click does nothing.
        if (!item->data(kIdRole).isNull() && !m_loginMode)
            PressOpen();
    });
    connect(m_details, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        // Group rows in the tree carry no ID and are ignored.
        if (!item->data(0, kIdRole).isNull())
            PressOpen();
    });
    connect(m_items, &QListWidget::currentItemChanged, this, [this] { updateButtons(); });
    connect(m_details, &QTreeWidget::currentItemChanged, this, [this] { updateButtons(); });

    // The filter takes Enter, focus changes and drops from these widgets. The viewports need it
    // too, because drops arrive there.
    for (QWidget* w : std::initializer_list<QWidget*>{m_user, m_password, m_filter, m_items, m_details, m_profiles,
                                                      m_categories})
        w->installEventFilter(this);
    m_items->viewport()->installEventFilter(this);
    m_categories->viewport()->installEventFilter(this);
}

QIcon TMenuForm1::entryIcon(int imageIndex, bool large) const
{
    // Without small pictures the large ones are used for the small size as well; an index outside
    // the list gives an empty icon.
    const QList<QPixmap>& images = large || m_lms.SmallImages.isEmpty() ? m_lms.LargeImages : m_lms.SmallImages;
    if (imageIndex >= 0 && imageIndex < images.size())
        return QIcon(images[imageIndex]);
    return {};
}

void TMenuForm1::SetCredentials(const QString& user, const QString& password)
{
    m_user->setText(user);
    m_password->setText(password);
}

void TMenuForm1::SetStatus(const QString& text)
{
    m_status->setText(text);
}

void TMenuForm1::LoginMode()
{
    m_loginMode = true;
    // m_filling stays raised while the profile, category and entry widgets are cleared, so their
    // change handlers ignore it.
    m_filling = true;
    if (m_model.Customising()) {
        m_customise->setChecked(false);
    }
    m_profiles->clear();
    m_header->setText(QStringLiteral("Anmeldung"));
    m_categories->clear();
    m_items->clear();
    m_details->clear();
    m_views->setCurrentWidget(m_items);
    m_model.Filter.clear();
    m_filter->clear();
    m_filling = false;

    m_databases.clear();
    // Two detail lines by default; OnGetDBNames may ask for three, which adds Detail2 to each
    // tile.
    m_detailLines = 2;
    if (m_lms.OnGetDBNames)
        m_lms.OnGetDBNames(this, m_databases, m_detailLines);
    if (m_lms.OnBeforeLogin) {
        m_lms.OnBeforeLogin(m_lms);
        // OnBeforeLogin may change the component's user name. The user edit is refreshed from it,
        // while the typed password is kept.
        SetCredentials(m_lms.UserName(), m_password->text());
    }
    // Tiles with two or three detail lines.
    m_items->setViewMode(QListView::ListMode);
    m_items->setFlow(QListView::TopToBottom);
    m_items->setWrapping(false);
    m_items->setIconSize(QSize(40, 40));
    const QPixmap picture = DatabasePicture(40);
    for (int i = 0; i < m_databases.size(); ++i) {
        const TDatabaseEntry& db = m_databases[i];
        QString text = db.Caption + QLatin1Char('\n') + db.Detail1;
        if (m_detailLines >= 3)
            text += QLatin1Char('\n') + db.Detail2;
        // Example: with three lines the text is caption, Detail1 and Detail2 and the tile is 56
        // pixels high; with two lines it is 46.
        auto* item = new QListWidgetItem(QIcon(picture), text, m_items);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        // The index into m_databases, which checkDatabase uses to mirror the check state.
        item->setData(kEntryRole, i);
        item->setSizeHint(QSize(0, m_detailLines >= 3 ? 56 : 46));
    }
    // The first database entry is checked.
    checkDatabase(m_items->item(0));

    m_filterPanel->hide();
    m_passwordPanel->show();
    m_categoryHeader->hide();
    m_categoryPanel->hide();
    m_profileLabel->hide();
    m_profiles->hide();
    // With a known user and no password the focus goes straight to the password edit.
    if (!m_user->text().isEmpty() && m_password->text().isEmpty())
        m_password->setFocus();
    else
        m_user->setFocus();
    updateButtons();
}

void TMenuForm1::checkDatabase(QListWidgetItem* checked)
{
    // Exactly one tile ends up checked, or none when checked is null as with no databases at all.
    // m_databases mirrors this through kEntryRole, and doLogin reads its Checked flags.
    for (int i = 0; i < m_items->count(); ++i)
        m_items->item(i)->setCheckState(m_items->item(i) == checked ? Qt::Checked : Qt::Unchecked);
    for (int i = 0; i < m_databases.size(); ++i)
        m_databases[i].Checked = checked && checked->data(kEntryRole).toInt() == i;
    if (checked)
        m_items->setCurrentItem(checked);
}

void TMenuForm1::PressOpen()
{
    // Open has three meanings: login check, adding an entry while customising, or starting the
    // selected entry.
    if (m_loginMode) {
        doLogin();
        return;
    }
    if (m_model.Customising()) {
        if (m_model.Add(TMenuModel::Target::Entry))
            LoadCategories();
        return;
    }
    executeEntry();
}

void TMenuForm1::doLogin()
{
    // Repainting is suspended during the check and the rebinding of the model, and switched on
    // again after it.
    setUpdatesEnabled(false);
    const QString user = m_user->text();
    const QString password = m_password->text();
    m_lms.SetUserName(user);
    m_lms.SetPassword(password);
    // The new passwords go out only when Ändern is checked; otherwise earlier values in the
    // component are cleared.
    if (m_change->isChecked()) {
        m_lms.NewPassword = m_newPassword->text();
        m_lms.NewPassword2 = m_newPassword2->text();
    } else {
        m_lms.NewPassword.clear();
        m_lms.NewPassword2.clear();
    }
    // The last checked database wins: its Caption becomes DBRealName and its Detail2 DatabaseName.
    for (const TDatabaseEntry& db : m_databases) {
        if (db.Checked) {
            m_lms.DBRealName = db.Caption;
            m_lms.DatabaseName = db.Detail2;
        }
    }
    bool loggedIn = false;
    // Without a login check nobody gets in: there is no password to compare with.
    if (m_lms.OnCheckLogin) {
        // Any exception from the handler counts as a failed login.
        try {
            m_lms.OnCheckLogin(this, m_lms.UserName(), loggedIn, m_lms.NewPassword2, m_lms.NewPassword,
                               m_lms.DBRealName, m_lms.DatabaseName, m_lms.Password());
        } catch (...) {
            // The handler reports its own failures.
            loggedIn = false;
        }
    }
    // Rebound after the check, because Rights() and Profiles() return the main window's lists once
    // their pointers are set.
    m_model.Bind(m_lms.Rights(), m_lms.Profiles());
    m_model.LargeImageCount = int(m_lms.LargeImages.size());
    setUpdatesEnabled(true);

    // The new-password fields are emptied after every attempt, successful or not.
    m_changePanel->hide();
    m_change->setChecked(false);
    m_newPassword->clear();
    m_newPassword2->clear();
    if (loggedIn) {
        m_failedLogins = 0;
        m_loggedIn = true;
        m_loginMode = false;
        m_login->setChecked(false);
        m_passwordPanel->hide();
        m_lms.SetLoggedIn(true);
        RestorePosition();
        FillProfiles();
        // A module number given in AutoModul is opened right after the login.
        if (!m_lms.AutoModul.isEmpty())
            executeEntry();
        return;
    }
    m_loggedIn = false;
    m_lms.SetLoggedIn(false);
    m_passwordPanel->show();
    // m_failedLogins is reset only by a successful login. Example: the first failure shows 2
    // attempts left and the second 1. The third shows 0, announces the end and calls Terminate(1).
    ++m_failedLogins;
    QApplication::beep();
    SetStatus(QStringLiteral("  Sie haben noch %1 Versuche für die Anmeldung!").arg(3 - m_failedLogins));
    if (m_failedLogins >= 3) {
        AlertForm(this)->Error(QStringLiteral("Die Anwendung wird beendet!"));
        m_lms.Terminate(1);
        return;
    }
    // The password is selected so that the next attempt replaces it by typing.
    m_password->selectAll();
    m_password->setFocus();
}

void TMenuForm1::RestorePosition()
{
    m_model.Bind(m_lms.Rights(), m_lms.Profiles());
    m_model.Restore(m_lms.LastProfileIndex, m_lms.LastKategorieIndex, m_lms.LastItemIndex);
    // Out-of-range stored views are clamped: 9 becomes 4 and -1 becomes 0.
    m_model.View = TItemView(std::clamp(m_lms.LastItemView, 0, 4));
    // A stored grouping that GroupingRow does not know falls back to kGroupNone.
    m_model.Grouping = GroupingRow(m_lms.LastItemSort) >= 0 ? m_lms.LastItemSort : kGroupNone;
    m_model.ShortCutProfileIndex = m_lms.ShortCutProfileIndex;
    m_model.ShortCutKategorieIndex = m_lms.ShortCutKategorieIndex;
}

void TMenuForm1::FillProfiles()
{
    m_loginMode = false;
    // The combo is filled under m_filling, so its index change does not call SetProfile.
    m_filling = true;
    m_model.LargeImageCount = int(m_lms.LargeImages.size());
    m_profiles->clear();
    m_profiles->addItems(m_model.ProfileCaptions());
    m_profiles->setCurrentIndex(m_model.ProfileIndex());
    m_filling = false;
    // The search button appears only when a portal handler exists.
    m_search->setVisible(bool(m_lms.OnPortal));
    m_passwordPanel->hide();
    m_categoryPanel->show();
    m_profileLabel->show();
    m_profiles->show();
    LoadCategories();
}

void TMenuForm1::LoadCategories(bool profileChanged)
{
    // A new profile always starts at its first category.
    if (profileChanged)
        m_model.SetCategory(0);
    m_filling = true;
    // The combo is rebuilt only when it does not show the model's profile.
    if (m_profiles->currentIndex() != m_model.ProfileIndex()) {
        m_profiles->clear();
        m_profiles->addItems(m_model.ProfileCaptions());
        m_profiles->setCurrentIndex(m_model.ProfileIndex());
    }
    m_categories->clear();
    m_categories->addItems(m_model.CategoryNames());
    m_categories->setCurrentRow(m_model.CategoryIndex());
    m_filling = false;
    // false keeps the remembered entry index; showEntries clamps it to the list.
    LoadItems(false);
}

void TMenuForm1::LoadItems(bool categoryChanged)
{
    m_filterPanel->show();
    m_headerPanel->show();
    m_filling = true;
    // Every category load starts without a filter.
    m_filter->clear();
    m_model.Filter.clear();
    m_filling = false;
    m_header->setText(m_model.Header());
    if (categoryChanged)
        m_model.SetItemIndex(0);
    applyView();
    showEntries();
    updateButtons();
}

void TMenuForm1::applyView()
{
    // Customising always uses the Standard list; the chosen view returns when customising ends.
    const TItemView view = m_model.Customising() ? TItemView::Standard : m_model.View;
    // The icon size follows the height of the first large picture, and 48 when there are none.
    const int large = m_lms.LargeImages.isEmpty() ? 48 : m_lms.LargeImages.first().height();
    m_views->setCurrentWidget(view == TItemView::Detailliste ? static_cast<QWidget*>(m_details) : m_items);
    // Each view starts from a top-to-bottom, non-wrapping list without a grid, so settings of the
    // previous view do not carry over.
    m_items->setWrapping(false);
    m_items->setFlow(QListView::TopToBottom);
    m_items->setGridSize(QSize());
    switch (view) {
    case TItemView::Standard:
        m_items->setViewMode(QListView::ListMode);
        m_items->setIconSize(QSize(large, large));
        break;
    case TItemView::Symbole:
        m_items->setViewMode(QListView::IconMode);
        m_items->setFlow(QListView::LeftToRight);
        m_items->setWrapping(true);
        m_items->setIconSize(QSize(large, large));
        m_items->setSpacing(4);
        break;
    case TItemView::KompaktVertikal:
        m_items->setViewMode(QListView::ListMode);
        m_items->setIconSize(QSize(24, 24));
        break;
    case TItemView::KompaktHorizontal:
        m_items->setViewMode(QListView::ListMode);
        m_items->setFlow(QListView::LeftToRight);
        m_items->setWrapping(true);
        m_items->setIconSize(QSize(24, 24));
        m_items->setGridSize(QSize(170, 30));
        break;
    case TItemView::Detailliste:
        m_details->setIconSize(QSize(24, 24));
        break;
    }
    // Rows can be dragged only while customising. The drop itself is taken over in eventFilter and
    // dropOn.
    m_items->setMovement(m_model.Customising() ? QListView::Snap : QListView::Static);
    m_items->setDragDropMode(m_model.Customising() ? QAbstractItemView::InternalMove : QAbstractItemView::NoDragDrop);
    m_categories->setDragDropMode(m_model.Customising() ? QAbstractItemView::InternalMove
                                                        : QAbstractItemView::NoDragDrop);
}

void TMenuForm1::showEntries()
{
    const QList<TMenuEntry> entries = m_model.Entries();
    const QList<TMenuGroup> groups = m_model.Groups();
    const TItemView view = m_model.Customising() ? TItemView::Standard : m_model.View;
    const int large = m_lms.LargeImages.isEmpty() ? 48 : m_lms.LargeImages.first().height();
    m_filling = true;
    m_items->clear();
    m_details->clear();
    QListWidgetItem* firstItem = nullptr;
    QTreeWidgetItem* firstRow = nullptr;
    QListWidgetItem* wantedItem = nullptr;
    QTreeWidgetItem* wantedRow = nullptr;
    // Without a filter this is the remembered entry clamped into the list, so index 12 with 5
    // entries gives 4. With a filter it is the model's first visible entry.
    const int wanted = m_model.Filter.isEmpty() ? std::clamp(m_model.ItemIndex(), 0, int(entries.size()) - 1)
                                                : m_model.FirstVisible();
    // Groups list indices into entries. A group with an empty title adds no header row, and its
    // entries go directly under the tree root.
    for (const TMenuGroup& group : groups) {
        QTreeWidgetItem* parent = nullptr;
        if (!group.Title.isEmpty()) {
            auto* header = new QListWidgetItem(group.Title, m_items);
            // Header rows cannot be selected or clicked; kGroupRole marks them.
            header->setFlags(Qt::NoItemFlags);
            QFont font = header->font();
            font.setBold(true);
            header->setFont(font);
            header->setForeground(QColor(0x34, 0x50, 0x6f));
            header->setData(kGroupRole, true);
            // The header is the viewport width less 8 pixels, at least 200, so it spans a whole
            // row in the wrapping views.
            header->setSizeHint(QSize(std::max(m_items->viewport()->width() - 8, 200), 26));
            parent = new QTreeWidgetItem(m_details, {group.Title});
            parent->setFlags(Qt::ItemIsEnabled);
            parent->setFirstColumnSpanned(true);
            parent->setFont(0, font);
            parent->setExpanded(true);
        }
        for (int index : group.Entries) {
            const TMenuEntry& e = entries[index];
            // Only the Standard view shows two-line tiles of caption and description; the other
            // views show the caption alone.
            const bool tile = view == TItemView::Standard;
            const QString text = tile ? e.Caption + QLatin1Char('\n') + e.Description : e.Caption;
            // Large pictures are used for the views up to Symbole in TItemView's order, and small
            // pictures for the rest.
            auto* item = new QListWidgetItem(entryIcon(e.ImageIndex, view <= TItemView::Symbole), text, m_items);
            item->setData(kIdRole, e.ID);
            item->setData(kEntryRole, index);
            item->setToolTip(e.Description);
            if (tile)
                item->setSizeHint(QSize(0, large + 12));
            else if (view == TItemView::Symbole)
                item->setSizeHint(QSize(large + 64, large + 40));
            // Kategorie and Bereich keys are 1-based: 0 leaves the column empty, and key 3 shows
            // the name at index 2.
            const QStringList columns{e.Caption, e.Description,
                                      e.KategorieKey > 0 ? m_lms.Rights().Kategorie(e.KategorieKey - 1) : QString(),
                                      e.BereichKey > 0 ? m_lms.Rights().Bereich(e.BereichKey - 1) : QString(), e.ID};
            auto* row = parent ? new QTreeWidgetItem(parent, columns) : new QTreeWidgetItem(m_details, columns);
            row->setIcon(0, entryIcon(e.ImageIndex, false));
            row->setData(0, kIdRole, e.ID);
            row->setData(0, kEntryRole, index);
            if (!firstItem) {
                firstItem = item;
                firstRow = row;
            }
            if (index == wanted) {
                wantedItem = item;
                wantedRow = row;
            }
        }
    }
    m_details->expandAll();
    // When the wanted entry is not shown, for example because it is filtered out, the first shown
    // entry is selected instead.
    QListWidgetItem* select = wantedItem ? wantedItem : firstItem;
    QTreeWidgetItem* selectRow = wantedRow ? wantedRow : firstRow;
    if (select) {
        m_items->setCurrentItem(select);
        m_items->scrollToItem(select);
        m_details->setCurrentItem(selectRow);
        // The model's item index follows what is actually selected.
        m_model.SetItemIndex(select->data(kEntryRole).toInt());
    }
    m_filling = false;
}

void TMenuForm1::SelectEntry(int entryIndex)
{
    for (int i = 0; i < m_items->count(); ++i) {
        QListWidgetItem* item = m_items->item(i);
        // Header rows are skipped; an index that is not shown leaves the widgets' selection alone
        // but still sets the model's index.
        if (!item->data(kIdRole).isNull() && item->data(kEntryRole).toInt() == entryIndex)
            m_items->setCurrentItem(item);
    }
    for (QTreeWidgetItemIterator it(m_details); *it; ++it)
        if (!(*it)->data(0, kIdRole).isNull() && (*it)->data(0, kEntryRole).toInt() == entryIndex)
            m_details->setCurrentItem(*it);
    m_model.SetItemIndex(entryIndex);
}

QString TMenuForm1::SelectedEntryId() const
{
    // The view on screen decides which widget is read. In login mode the list has only database
    // tiles, so the result is empty.
    if (m_views->currentWidget() == m_details) {
        QTreeWidgetItem* row = m_details->currentItem();
        return row ? row->data(0, kIdRole).toString() : QString();
    }
    QListWidgetItem* item = m_items->currentItem();
    return item && !m_loginMode ? item->data(kIdRole).toString() : QString();
}

void TMenuForm1::ClearSelection()
{
    m_items->clearSelection();
    m_details->clearSelection();
}

void TMenuForm1::rememberPosition()
{
    m_lms.LastProfileIndex = m_model.ProfileIndex();
    m_lms.LastKategorieIndex = m_model.CategoryIndex();
    // The position within its group when grouped.
    int item = m_model.ItemIndex();
    // Example: entry 7 in a group listing {5, 7, 9} is stored as 1 when grouped, and as 7 without
    // grouping.
    for (const TMenuGroup& group : m_model.Groups())
        if (group.Entries.contains(m_model.ItemIndex()))
            item = int(group.Entries.indexOf(m_model.ItemIndex()));
    m_lms.LastItemIndex = m_model.Grouping == kGroupNone ? m_model.ItemIndex() : item;
    m_lms.LastItemView = int(m_model.View);
    m_lms.LastItemSort = m_model.Grouping;
    m_lms.ShortCutProfileIndex = m_model.ShortCutProfileIndex;
    m_lms.ShortCutKategorieIndex = m_model.ShortCutKategorieIndex;
}

void TMenuForm1::executeEntry()
{
    // A pending AutoModul is turned into its policy index and cleared, so it opens only once.
    if (!m_lms.AutoModul.isEmpty()) {
        m_lms.SelectedIndex = m_lms.AutoModulIndex();
        m_lms.AutoModul.clear();
    } else {
        const QString id = SelectedEntryId();
        if (id.isEmpty())
            return;
        const QList<TMenuEntry> entries = m_model.Entries();
        // The model's item index is set to the matching entry so that rememberPosition stores it.
        // The policy index is what OnItemExecute receives.
        for (int i = 0; i < entries.size(); ++i)
            if (entries[i].ID == id)
                m_model.SetItemIndex(i);
        m_lms.SelectedIndex = m_model.PolicyIndexOf(id);
    }
    rememberPosition();
    if (m_lms.OnItemExecute)
        m_lms.OnItemExecute(m_lms.SelectedIndex);
    // A docked launcher stays open after opening an entry.
    if (!m_lms.Docked)
        close();
}

void TMenuForm1::SetView(int view)
{
    // Out-of-range views are clamped; during the login only the model value changes.
    m_model.View = TItemView(std::clamp(view, 0, 4));
    if (!m_loginMode) {
        applyView();
        showEntries();
    }
}

void TMenuForm1::SetGrouping(int column)
{
    // Unknown columns fall back to kGroupNone.
    m_model.Grouping = GroupingRow(column) >= 0 ? column : kGroupNone;
    if (!m_loginMode)
        showEntries();
}

void TMenuForm1::SetCustomising(bool on)
{
    // When the call comes from the toggled signal, the button already matches and the rest runs
    // once.
    if (m_customise->isChecked() != on) {
        m_customise->setChecked(on); // comes back here through toggled
        return;
    }
    // Asking for the current mode again does nothing.
    if (on == m_model.Customising())
        return;
    if (on) {
        m_model.BeginCustomise();
        m_profiles->setFocus();
        m_target = TMenuModel::Target::Profile;
    } else if (m_model.EndCustomise() && m_lms.OnChangeLayout) {
        m_lms.OnChangeLayout();
    }
    // FillProfiles rebuilds all widgets for the new mode.
    if (!m_loginMode)
        FillProfiles();
}

TMenuModel::Target TMenuForm1::FocusTarget() const
{
    return m_target;
}

void TMenuForm1::addCommand()
{
    // An added item needs only the categories and entries reloaded.
    if (m_model.Add(m_target))
        LoadCategories();
}

void TMenuForm1::editCommand()
{
    // Edit and delete refill everything from the profile combo down.
    if (m_model.Edit(m_target))
        FillProfiles();
}

void TMenuForm1::deleteCommand()
{
    if (m_model.Delete(m_target, SelectedEntryId()))
        FillProfiles();
}

void TMenuForm1::toggleShortCut()
{
    // An empty result means nothing changed. Otherwise the component keeps the new short-cut
    // indices and the header is redrawn.
    const auto text = m_model.ToggleShortCut();
    if (!text)
        return;
    m_lms.ShortCutProfileIndex = m_model.ShortCutProfileIndex;
    m_lms.ShortCutKategorieIndex = m_model.ShortCutKategorieIndex;
    m_header->setText(m_model.Header());
    if (m_lms.OnSetShortCut)
        m_lms.OnSetShortCut(*text);
}

void TMenuForm1::updateButtons()
{
    const bool customising = m_model.Customising();
    // During the login only Open and the password change stay usable, and Anmelden stays checked.
    if (m_loginMode) {
        m_login->setVisible(true);
        m_login->setChecked(true);
        m_login->setEnabled(false);
        m_customise->setEnabled(false);
        m_change->setVisible(true);
        m_profiles->setEnabled(false);
        m_open->setEnabled(true);
        m_viewButton->setEnabled(false);
        m_shortCut->setEnabled(false);
        m_editBar->hide();
        m_categoryHeader->hide();
        return;
    }
    // Open needs a selected entry, except while customising, where it adds one.
    m_open->setEnabled(!SelectedEntryId().isEmpty() || customising);
    m_login->setEnabled(true);
    // The login switch is offered only with SwitchLogin and outside customising.
    m_login->setVisible(m_lms.SwitchLogin && !customising);
    m_customise->setEnabled(true);
    m_change->setVisible(false);
    m_profiles->setEnabled(true);
    m_viewButton->setEnabled(!customising);
    m_shortCut->setEnabled(!customising && m_model.CategoryNames().size() > 0);
    m_editBar->setVisible(customising);
    m_categoryHeader->setVisible(customising);
    // Fixed items cannot be edited or deleted, and on them only profiles can still be added.
    const bool fixed = m_model.IsFixed();
    m_edit->setEnabled(!fixed);
    m_delete->setEnabled(!fixed);
    m_add->setEnabled(!fixed || m_target == TMenuModel::Target::Profile);
}

bool TMenuForm1::dropOn(QWidget* viewport, QObject* receiver, QDropEvent* event)
{
    // Outside customising the drop is passed on unhandled.
    if (!m_model.Customising())
        return false;
    // A drop on the list itself is mapped into viewport coordinates, so itemAt sees the same point
    // either way.
    const QPoint at = receiver == viewport ? event->position().toPoint()
                                           : viewport->mapFrom(static_cast<QWidget*>(receiver), event->position().toPoint());
    // Qt must not move the rows itself: the line is changed and the list reloaded.
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
    if (viewport == m_categories->viewport()) {
        QListWidgetItem* target = m_categories->itemAt(at);
        // A drop below the last category moves the current category to the end.
        DropCategory(m_categories->currentRow(), target ? m_categories->row(target) : m_categories->count() - 1);
    } else {
        QListWidgetItem* target = m_items->itemAt(at);
        // A drop on no entry or on a header passes an empty beforeId to MoveEntry.
        DropEntry(SelectedEntryId(), target ? target->data(kIdRole).toString() : QString());
    }
    return true;
}

bool TMenuForm1::DropCategory(int from, int to)
{
    if (!m_model.MoveCategory(from, to))
        return false;
    // The reload is deferred through DelayedCall, so the list is not rebuilt while it is still
    // handling its own drop event.
    DelayedCall(100, this, [this] { LoadCategories(); });
    return true;
}

bool TMenuForm1::DropEntry(const QString& id, const QString& beforeId)
{
    if (id.isEmpty() || !m_model.MoveEntry(id, beforeId))
        return false;
    DelayedCall(100, this, [this] { LoadCategories(); });
    return true;
}

bool TMenuForm1::eventFilter(QObject* watched, QEvent* event)
{
    // Drops arrive at the viewport, or at the list when the viewport does not take them.
    if (event->type() == QEvent::Drop) {
        // Both the list and its viewport are watched, and either one may receive the drop.
        if (watched == m_items || watched == m_items->viewport())
            return dropOn(m_items->viewport(), watched, static_cast<QDropEvent*>(event));
        if (watched == m_categories || watched == m_categories->viewport())
            return dropOn(m_categories->viewport(), watched, static_cast<QDropEvent*>(event));
    }
    if (event->type() == QEvent::FocusIn) {
        // The widget that got focus decides what Add, Edit and Delete work on.
        if (watched == m_profiles)
            m_target = TMenuModel::Target::Profile;
        else if (watched == m_categories)
            m_target = TMenuModel::Target::Category;
        else if (watched == m_items || watched == m_details)
            m_target = TMenuModel::Target::Entry;
        if (!m_loginMode)
            updateButtons();
        // Focus events are only watched and never consumed.
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    // Enter in the user edit moves on to an empty password, or logs in when a password is already
    // typed.
    if (watched == m_user && enter) {
        if (m_password->text().isEmpty())
            m_password->setFocus();
        else
            PressOpen();
        return true;
    }
    if (watched == m_password && enter) {
        PressOpen();
        return true;
    }
    if (watched == m_filter) {
        // Enter or Down in the filter moves the focus into the visible list.
        if (enter || key->key() == Qt::Key_Down) {
            m_views->currentWidget()->setFocus();
            return true;
        }
        return false;
    }
    if ((watched == m_items || watched == m_details) && !m_loginMode) {
        if (enter) {
            PressOpen();
            return true;
        }
        // A printable key starts the quick filter with that character.
        if (key->key() >= 65 && key->key() <= 122 && !key->text().isEmpty()
            && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            // Setting the text replaces any earlier filter with this one character, and
            // textChanged then filters again.
            m_filter->setFocus();
            m_filter->setText(key->text());
            return true;
        }
    }
    return false;
}

void TMenuForm1::keyPressEvent(QKeyEvent* event)
{
    // Escape closes the window, except during the login or while the options popup is open.
    if (event->key() == Qt::Key_Escape && !m_loginMode && !m_options->isVisible()) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TMenuForm1::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The show event fires on every activation, not only on the first one.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && m_lms.OnMenuWindowShow)
        m_lms.OnMenuWindowShow();
    // Deactivation closes the window, unless a dialog of its own or the options popup took the focus.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow() && isVisible() && m_loggedIn
        && !m_loginMode && !m_lms.Docked && !m_model.Customising() && !m_options->isVisible()
        && !QApplication::activeModalWidget() && !QApplication::activePopupWidget())
        DelayedCall(0, this, [this] {
            // The check is repeated after the event queue has run, because a dialog or popup
            // opened in the meantime keeps the window open.
            if (!isActiveWindow() && isVisible() && !QApplication::activeModalWidget())
                close();
        });
}

void TMenuForm1::closeEvent(QCloseEvent* event)
{
    // Without a login the window stays open.
    if (!m_loggedIn) {
        // Without a login the window cannot be closed, so the login cannot be skipped.
        event->ignore();
        return;
    }
    // Customising is ended first, so changes still raise OnChangeLayout before the close is
    // reported.
    if (m_model.Customising())
        SetCustomising(false);
    m_lms.FormClosing(this);
    event->accept();
    // With StaticForm the hidden window is kept for the next Execute; otherwise it is deleted and
    // the component's QPointer becomes null.
    if (!m_lms.StaticForm)
        deleteLater();
}

} // namespace kv
