#pragma once
// The widget gallery: every data-aware widget on the demo company's customers, built the way
// each business window is built (parts named once, rules in TWidgetGalleryData, prompts through
// kv::Prompts(), print through the report service). kordavent-gallery shows it; it is also the
// living example of the window contract (docs/ARCHITECTURE.md).
#include "shell/window/MdiChildForm.h"

class QLineEdit;
class QPushButton;

namespace kv {
class TOBK_Connection;
class TOBK_DataSource;
class TOBK_Grid;
class TOBK_LookupEdit;
class TOBK_SearchPanel;
}

namespace kv::gallery {

class TWidgetGalleryData;

// The module number of the gallery in the module table (no right in the catalogue grants it
// in the program; kordavent-gallery and the tests open it).
inline constexpr int kGalleryModule = 9000;

class TWidgetGallery : public TMdiChildForm {
    Q_OBJECT
public:
    explicit TWidgetGallery(TOBK_Connection& connection, QWidget* parent = nullptr);

    TWidgetGalleryData& Data() const { return *m_data; }
    TOBK_Grid* Grid() const { return m_grid; }
    QLineEdit* NameSearch() const { return m_nameSearch; }

private:
    TWidgetGalleryData* m_data = nullptr;
    TOBK_DataSource* m_source = nullptr;
    TOBK_Grid* m_grid = nullptr;
    TOBK_SearchPanel* m_panel = nullptr;
    TOBK_LookupEdit* m_lookupEdit = nullptr;
    QLineEdit* m_nameSearch = nullptr;
};

} // namespace kv::gallery
