#pragma once
// TStammdaten: one master-data table per module number (800-990) in a grid with search
// panel and update bar. The plant calendar (910) adds "Erzeuge Feiertage".
#include "shell/window/MdiChildForm.h"

#include <QObject>

namespace kv {

class TOBK_Connection;
class TOBK_DataSource;
class TOBK_Grid;
class TOBK_Query;
class TOBK_SearchPanel;
class TOBK_UpdateBar;

// The window's data: the table's query.
class TStammdatenData : public QObject {
    Q_OBJECT
public:
    // Throws kv::Error when the module has no table.
    TStammdatenData(int module, TOBK_Connection& connection, bool canEdit, QObject* parent = nullptr);
    int Module() const { return m_module; }
    QString Table() const { return m_table; }
    TOBK_Query& Query() const { return *m_query; }
    TOBK_Connection& Connection() const { return m_connection; }
    void Open();
    // The plant calendar's holiday generation (module 910 only).
    void ErzeugeFeiertage(QWidget* owner, const QDate& today);

private:
    int m_module;
    QString m_table;
    TOBK_Connection& m_connection;
    TOBK_Query* m_query;
};

class TStammdaten : public TMdiChildForm {
    Q_OBJECT
public:
    TStammdaten(int module, TOBK_Connection& connection, bool canEdit, QWidget* parent = nullptr);
    TStammdatenData& Data() const { return *m_data; }
    TOBK_Grid* Grid() const { return m_grid; }
    TOBK_SearchPanel* SearchPanel() const { return m_searchPanel; }
    TOBK_UpdateBar* UpdateBar() const { return m_updateBar; }
    bool ShowRecord(int kind, const QStringList& lines) override;

private:
    TStammdatenData* m_data;
    TOBK_DataSource* m_source;
    TOBK_Grid* m_grid;
    TOBK_SearchPanel* m_searchPanel;
    TOBK_UpdateBar* m_updateBar;
};

} // namespace kv
