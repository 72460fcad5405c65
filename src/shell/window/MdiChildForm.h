#pragma once
// TMdiChildForm: base of every business window. A window names its parts once (WindowParts,
// passed to SetupConventions); the base class, the main window and the module manager ask for
// them instead of searching the widget tree by object name.
#include <QDateTime>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QWidget>

#include <memory>

class QAbstractButton;
class QComboBox;
class QLineEdit;
class QTabWidget;

namespace kv {

class Dataset;
class IniFile;
class TOBK_Connection;
class TOBK_Transaction;

// The parts of a business window that others use. Every member may stay empty.
struct WindowParts {
    QWidget* toolPanel = nullptr;            // moves into the main window's tool panel
    int toolPanelHeight = 0;                 // height of the main window's top panel while active (0: 28)
    QWidget* groundPanel = nullptr;          // framed; takes the focus when the window opens
    QAbstractButton* printButton = nullptr;  // the main window's "Drucken" presses it
    QWidget* mainGrid = nullptr;             // "Tabellendruck" prints it
    QList<QLineEdit*> searchEdits;           // quick search: the first, then the second
    QAbstractButton* searchButton = nullptr; // quick search of a window without search edits
    Dataset* mainQuery = nullptr;            // deep links, Zeige_Fenster positioning
    TOBK_Transaction* transaction = nullptr; // closing asks about its pending changes
    QTabWidget* pages = nullptr;             // searching shows its "Maske" page
    QString helpContext;                     // the window's help page (empty: documentation start)
    bool hideDataToolbar = false;            // the window brings its own data bar
};

// Icon, picture and caption set by the main window when it embeds a window.
class IFormEmbeded {
public:
    virtual ~IFormEmbeded() = default;
    virtual void SetFormCaption(const QString& caption) = 0;
    virtual void SetFormIcon(const QIcon& icon) = 0;
    virtual void SetImageIndex(int index) = 0;
    virtual void SetPicture(const QPixmap& picture) = 0;
    virtual QPixmap GetPicture() const = 0;
};

// Module number, link caption and deep links.
class IFormShareSheet {
public:
    virtual ~IFormShareSheet() = default;
    virtual void SetModuleNr(int nr) = 0;
    virtual int GetModuleNr() const = 0;
    virtual void SetLinkCaption(const QString& caption) = 0;
    virtual QString GetLinkCaption() const = 0;
    // "/key=value" and "/?filter=crit1||crit2" of the main query's current state.
    virtual QString LinkArguments(bool withKey, bool withFilter) = 0;
    // Lines "name=value" of a link: applies "?filter" and locates the key.
    virtual void OpenFromLink(const QStringList& lines) = 0;
    virtual bool CanShare() const = 0;
};

class IHelpPageProvider {
public:
    virtual ~IHelpPageProvider() = default;
    virtual QString HelpPage() const = 0;
};

// What a business window needs from the main window. Set once by the main window.
class IChildHost {
public:
    virtual ~IChildHost() = default;
    virtual QWidget* ToolPanelHost() = 0;      // the main window's tool panel
    virtual bool ScalingOn() = 0;              // "Skalierung"
    virtual IniFile* UserSettings() = 0;       // per-user INI; may be null
    virtual void RebindToolbars() = 0;
    virtual void ChildDestroyed(QWidget* child) = 0;
    virtual QColor SearchingColor() = 0;
    virtual QString DocumentationAddress() = 0;
};

class TMdiChildForm : public QWidget, public IFormEmbeded, public IFormShareSheet, public IHelpPageProvider {
    Q_OBJECT
public:
    explicit TMdiChildForm(QWidget* parent = nullptr);
    ~TMdiChildForm() override;

    static void SetHost(IChildHost* host);
    static IChildHost* Host();

    bool Initialized = false;
    bool FullyCreated = false;
    QComboBox* FormZoomBox = nullptr;
    int Tag = 0; // module number once embedded

    // Call after the derived window built its components: takes its parts and applies the
    // conventions (tool panel into the main window's tool panel, or shown in place without one;
    // framed ground panel; quick search; zoom).
    void SetupConventions(WindowParts parts = {});
    const WindowParts& Parts() const { return m_parts; }

    // A transaction of this window alone (read committed, commit after every statement, no
    // waiting for locks), made on first use; its datasets fall back to the default
    // transaction when the window goes. Name it in WindowParts to get the close question.
    TOBK_Transaction& WindowTransaction(TOBK_Connection& connection);

    bool HasPrintButton() const { return m_parts.printButton != nullptr; }
    bool TablePrintAllowed() const { return m_parts.mainGrid != nullptr; }
    bool NoScaling() const { return m_noScaling; }
    QWidget* ToolPanel() const { return m_toolPanelGuard; } // null once it went with the main window
    QWidget* GroundPanel() const { return m_parts.groundPanel; }

    void druck();
    void Suche();
    void PrepSuche();
    void CloseForm();
    // Whether the window may close now: the close question for the window transaction's
    // pending changes. Windows with further checks extend it.
    virtual bool CanClose();

    // Zoom in percent; stored per window class under "FormZoomScaleFactor".
    int ZoomFactor() const { return m_zoom; }
    void SetZoomFactor(int factor); // stores it and scales the window's font
    // The window's font at its zoom factor (with "Skalierung" on); the font it was built with is the base.
    void ApplyZoom();
    void LoadZoom();

    // The main query for deep links (WindowParts::mainQuery).
    virtual Dataset* MainQuery() const { return m_parts.mainQuery; }
    // Positions the window for Zeige_Fenster: "CTL." lines are search criteria applied to the
    // main query, otherwise line 1 is the key to locate. Derived windows refine per kind.
    virtual bool ShowRecord(int kind, const QStringList& lines);
    // Customer number, contact number and the like for the news wizard; empty by default.
    virtual QVariantMap NewsContext() const { return {}; }

    // IFormEmbeded
    void SetFormCaption(const QString& caption) override { setWindowTitle(caption); }
    void SetFormIcon(const QIcon& icon) override { setWindowIcon(icon); }
    void SetImageIndex(int index) override { m_imageIndex = index; }
    int ImageIndex() const { return m_imageIndex; }
    void SetPicture(const QPixmap& picture) override { m_picture = picture; }
    QPixmap GetPicture() const override { return m_picture; }

    // IFormShareSheet
    void SetModuleNr(int nr) override { m_moduleNr = nr; }
    int GetModuleNr() const override { return m_moduleNr; }
    void SetLinkCaption(const QString& caption) override { m_linkCaption = caption; }
    QString GetLinkCaption() const override { return m_linkCaption; }
    QString LinkArguments(bool withKey, bool withFilter) override;
    void OpenFromLink(const QStringList& lines) override;
    bool CanShare() const override { return MainQuery() != nullptr; }

    // IHelpPageProvider
    QString HelpPage() const override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool focusable(QWidget* w) const;
    QString keyColumn(Dataset& q) const;

    WindowParts m_parts;
    QPointer<QWidget> m_toolPanelGuard;
    std::unique_ptr<TOBK_Transaction> m_windowTransaction;
    bool m_noScaling = false;
    int m_zoom = 100;
    int m_imageIndex = 0;
    int m_moduleNr = 0;
    QString m_linkCaption;
    QPixmap m_picture;
};

// A window's class name without namespace ("TStammdaten"): module table, settings section.
QString FormClassName(const QObject* form);

// The banner shown while an invoicing run is active: a panel at the top of `parent`.
QWidget* CreateBillingBanner(QWidget* parent, const QDateTime& now = QDateTime::currentDateTime());
QString BillingBannerText(const QDateTime& now);

} // namespace kv
