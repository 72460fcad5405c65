#pragma once
// The blanket order window ("Rahmenauftrag", module 14): the contracts per customer article
// with delivered and remaining quantity, the plant chooser, jumps to the orders and the
// customer article, printing. Rules in TRahmenauftragData.
#include "shell/window/MdiChildForm.h"

class QPushButton;

namespace kv {
class TOBK_ComboBox;
class TOBK_Connection;
class TOBK_DataSource;
class TOBK_Grid;
class TOBK_SearchPanel;
} // namespace kv

namespace kv::sales::blanketorders {

class TRahmenauftragData;

class TRahmenauftrag : public TMdiChildForm {
    Q_OBJECT
public:
    explicit TRahmenauftrag(TOBK_Connection& connection, QWidget* parent = nullptr);

    TRahmenauftragData& Data() const { return *m_data; }
    TOBK_Grid* Grid() const { return m_grid; }
    TOBK_ComboBox* PlantChooser() const { return m_plant; }
    QPushButton* ToOrdersButton() const { return m_toOrders; }
    QPushButton* ToArticleButton() const { return m_toArticle; }

private:
    // Runs a command of the rules class; a refusal is shown, not thrown on.
    template <class F>
    void Run(F&& command);

    TRahmenauftragData* m_data = nullptr;
    TOBK_DataSource* m_source = nullptr;
    TOBK_Grid* m_grid = nullptr;
    TOBK_SearchPanel* m_panel = nullptr;
    TOBK_ComboBox* m_plant = nullptr;
    QPushButton* m_toOrders = nullptr;
    QPushButton* m_toArticle = nullptr;
};

} // namespace kv::sales::blanketorders
