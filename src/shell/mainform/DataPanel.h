#pragma once
// The main window's data panel: navigation, update and search bars for the focused data
// source, the info panel with the dataset's state colour and its filter conditions, the
// "Datensatz"/"Tabelle" menu entries that mirror the bars, the record info of the footer and
// the record count.
#include <QColor>
#include <QHash>
#include <QPointer>
#include <QWidget>

class QAction;
class QLabel;
class QMenu;

namespace kv {

class TOBK_DataBar;
class TOBK_DataSource;
class TOBK_NavigationBar;
class TOBK_SearchBar;
class TOBK_UpdateBar;

class TDataPanel : public QWidget {
    Q_OBJECT
public:
    explicit TDataPanel(QWidget* parent = nullptr);

    // Adds the entries that mirror the bars' buttons (they follow the buttons' state).
    void BuildMenus(QMenu* datensatz, QMenu* tabelle);
    // The footer label that shows who changed the current record when; shown while `shown`.
    void SetRecordInfoLabel(QLabel* label) { m_recordInfo = label; }
    void SetRecordInfoShown(bool shown);

    void Bind(TOBK_DataSource* source);
    TOBK_DataSource* Source() const { return m_sourceGuard ? m_source : nullptr; }
    void Reset();

    QString RecordInfo() const;
    // "Aktive Filterbedingungen:" and the criteria of the bound data source.
    QString InfoHint() const;
    // The info panel's colour for the bound dataset's state (invalid: window colour).
    QColor InfoColour() const { return m_infoColour; }
    // Record count of the bound (else the focused) data source, shown and returned.
    QString RecordCount();

signals:
    // The bound dataset went into search mode: the window shows its mask page.
    void searchStarted();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAction* mirror(QMenu* menu, TOBK_DataBar* bar, const QString& button);
    void updateRecordInfo();
    void updateFilterHint();
    void updateStateColour();

    TOBK_NavigationBar* m_nav = nullptr;
    TOBK_UpdateBar* m_update = nullptr;
    TOBK_SearchBar* m_search = nullptr;
    QLabel* m_info = nullptr;
    QLabel* m_recordInfo = nullptr;
    bool m_recordInfoShown = true;
    QColor m_infoColour;
    QHash<QObject*, QAction*> m_mirrors;
    // The source may go with its window before the panel hears of it.
    TOBK_DataSource* m_source = nullptr;
    QPointer<QObject> m_sourceGuard;
};

} // namespace kv
