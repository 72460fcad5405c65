#pragma once
// The customer articles window ("Artikel", module 13): the article list with its lookups and
// grey inactive rows, the thirteen tabs below it, the "&Artikel" menu, the article sheet and the
// quick search edits. Rules in TSonderpreiseData and ArticleTabsData.
#include "shell/window/MdiChildForm.h"

#include <QColor>
#include <QPointer>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;
class QToolButton;

namespace kv {
class IModuleHost;
class TOBK_Connection;
class TOBK_DataSource;
class TOBK_Grid;
class TOBK_Query;
} // namespace kv

namespace kv::sales::articles {

class ArticleTabsData;
class TSonderpreise_Setbaum;
class TSonderpreiseData;

class TSonderpreise : public TMdiChildForm {
    Q_OBJECT
public:
    TSonderpreise(TOBK_Connection& connection, IModuleHost& host, QWidget* parent = nullptr);

    static inline const QColor kInactiveColor = QColor(0xC0, 0xC0, 0xC0); // light grey
    static inline const QColor kBadPeriodColor = QColor(0xC0, 0x00, 0x00);

    TSonderpreiseData& Data() const { return *m_data; }
    ArticleTabsData& Tabs() const { return *m_tabs; }
    TOBK_Grid* Grid() const { return m_grid; }
    TOBK_Grid* ScalesGrid() const { return m_scalesGrid; }
    TOBK_Grid* BlanketGrid() const { return m_blanketGrid; }
    QTabWidget* Pages() const { return m_pages; }
    QTabWidget* FertigungPages() const { return m_fertigung; }
    QPlainTextEdit* TextPreview() const { return m_preview; }
    TSonderpreise_Setbaum* SetTree() const;
    // "Drucken": the article sheet into the report preview.
    void PrintSheet();
    // After an article or its standard times are saved: the processing text 10 ms later, the
    // open-orders question 500 ms later.
    void ScheduleAfterSave();
    QToolButton* ActiveOnlyButton() const { return m_activeOnly; }
    QLineEdit* GotoEdit() const { return m_goto; }

protected:
    void changeEvent(QEvent* event) override;

private:
    template <class F>
    void Run(F&& command);
    bool Right(const QString& id) const;
    void TabChanged(int index);
    void ShowSetTree(bool references);
    void UpdateTabImages();
    void UpdateTextPreview();
    QWidget* GridPage(TOBK_Grid*& grid, TOBK_Query* query, QWidget* above = nullptr);
    QWidget* SearchStack(TOBK_Grid* grid, TOBK_Query* query);

    IModuleHost& m_host;
    TSonderpreiseData* m_data = nullptr;
    TOBK_DataSource* m_source = nullptr;
    ArticleTabsData* m_tabs = nullptr;
    TOBK_Grid* m_grid = nullptr;
    TOBK_Grid* m_scalesGrid = nullptr;
    TOBK_Grid* m_setGrid = nullptr;
    TOBK_Grid* m_blanketGrid = nullptr;
    TOBK_Grid* m_pictureGrid = nullptr;
    TOBK_Grid* m_documentGrid = nullptr;
    QTabWidget* m_pages = nullptr;
    QTabWidget* m_fertigung = nullptr;
    QPlainTextEdit* m_preview = nullptr;
    QLabel* m_picture = nullptr;
    QPointer<TSonderpreise_Setbaum> m_setTree;
    QToolButton* m_activeOnly = nullptr;
    QLineEdit* m_goto = nullptr;
};

} // namespace kv::sales::articles
