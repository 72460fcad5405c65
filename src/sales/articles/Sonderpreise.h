#pragma once
// The customer articles window ("Artikel", module 13): the article list, the "Preise" tab with
// the price scales and the "Artikelset" tab, the "&Artikel" menu and the quick search edits.
// Rules in TSonderpreiseData.
#include "shell/window/MdiChildForm.h"

class QLineEdit;
class QTabWidget;
class QToolButton;

namespace kv {
class IModuleHost;
class TOBK_Connection;
class TOBK_DataSource;
class TOBK_Grid;
} // namespace kv

namespace kv::sales::articles {

class TSonderpreiseData;

class TSonderpreise : public TMdiChildForm {
    Q_OBJECT
public:
    TSonderpreise(TOBK_Connection& connection, IModuleHost& host, QWidget* parent = nullptr);

    TSonderpreiseData& Data() const { return *m_data; }
    TOBK_Grid* Grid() const { return m_grid; }
    TOBK_Grid* ScalesGrid() const { return m_scalesGrid; }
    QTabWidget* Pages() const { return m_pages; }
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

    IModuleHost& m_host;
    TSonderpreiseData* m_data = nullptr;
    TOBK_DataSource* m_source = nullptr;
    TOBK_DataSource* m_scalesSource = nullptr;
    TOBK_DataSource* m_setSource = nullptr;
    TOBK_Grid* m_grid = nullptr;
    TOBK_Grid* m_scalesGrid = nullptr;
    TOBK_Grid* m_setGrid = nullptr;
    QTabWidget* m_pages = nullptr;
    QToolButton* m_activeOnly = nullptr;
    QLineEdit* m_goto = nullptr;
};

} // namespace kv::sales::articles
