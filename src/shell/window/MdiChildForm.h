#pragma once
// TMdiChildForm: base of every business window. Components are found by their object name
// ("ToolPanel", "GroundPanel", "Drucken", "Edit1".."Edit4", "Lohnscheinsuche", "LocateButton",
// "obk_query1", "Formstorage1"); missing ones are skipped.
#include <QDateTime>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QWidget>

class QAbstractButton;
class QComboBox;
class QLineEdit;

namespace kv {

class Dataset;
class IniFile;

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

    // Call after the derived window built its components: applies the conventions.
    void SetupConventions();

    bool HasPrintButton() const { return m_hasPrint; }
    bool TablePrintAllowed() const { return m_hasTablePrint; }
    bool NoScaling() const { return m_noScaling; }
    QWidget* ToolPanel() const { return m_toolPanel; }
    QWidget* GroundPanel() const;

    void druck();
    void Suche();
    void PrepSuche();
    void CloseForm();

    // Zoom in percent; stored per window class under "FormZoomScaleFactor".
    int ZoomFactor() const { return m_zoom; }
    void SetZoomFactor(int factor); // stores it and scales the window's font
    // The window's font at its zoom factor (with "Skalierung" on); the font it was built with is the base.
    void ApplyZoom();
    void LoadZoom();

    // The main query for deep links; "obk_query1" unless a derived window names another.
    virtual Dataset* MainQuery() const;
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
    QLineEdit* searchEdit(const char* name) const;
    QAbstractButton* button(const char* name) const;
    bool focusable(QWidget* w) const;
    QString keyColumn(Dataset& q) const;

    QWidget* m_toolPanel = nullptr;
    bool m_hasPrint = false;
    bool m_hasTablePrint = false;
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
