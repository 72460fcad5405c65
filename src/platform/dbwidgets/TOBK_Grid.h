#pragma once
// TOBK_Grid: the grid of every business window, a table view over a dataset model.
// Rows alternate between 16316664 and the window colour; the current row takes the
// connection's GridFocusedColor while the grid's data source has the focus and
// GridUnFocusedColor otherwise; the ordering column is blended while browsing; check-box
// columns toggle between the field's two values; the "..." button in the top-left corner
// opens the layout dialog; columns with trimming flags get a sum/count footer.
#include "platform/dataset/DataSource.h"
#include "platform/dataset/Dataset.h"
#include "platform/dbwidgets/GridLayoutDialog.h"
#include "platform/dbwidgets/TOBK_SearchPanel.h"

#include <QPointer>
#include <QTableView>

#include <functional>

class QToolButton;

namespace kv {

class Dataset;
class DatasetModel;
class Field;
class TOBK_DataSource;
class TOBK_Query;
class TOBK_SearchPanel;

class TOBK_Grid : public QTableView {
    Q_OBJECT
public:
    static constexpr int kDefaultCurrentRowColor = 10930928;
    static constexpr int kDefaultCurrentRowColor2 = 15793151;

    explicit TOBK_Grid(QWidget* parent = nullptr);
    ~TOBK_Grid() override;

    void setDataSource(TOBK_DataSource* source);
    TOBK_DataSource* dataSource() const { return m_source; }
    Dataset* dataset() const;
    TOBK_Query* query() const;
    DatasetModel* datasetModel() const { return m_model; }

    // Colours (BGR). A current-row colour other than the two defaults is used as it is.
    int CurrentRowColor = kDefaultCurrentRowColor;
    QColor orderingColor = QColor(255, 243, 205);
    // Column whose cells are blended while browsing (the current ordering).
    void setOrderingField(const QString& field);
    QString orderingField() const { return m_orderingField; }

    // Rows marked by a selection window (shown in the marking colour).
    std::function<bool(int row)> rowMarked;
    QColor markColor = QColor(255, 214, 153);

    // The background a cell is painted with.
    QColor cellBackground(int row, int column) const;

    // Layout dialog captions and the "..." button.
    TGridLayoutModify GridLayoutModify;
    QToolButton* layoutButton() const { return m_layoutButton; }
    // Opens the layout dialog (the button's action); returns the dialog's result.
    int openLayoutDialog();

    // Fields whose cells get an ellipsis button, and what the button does.
    QStringList EditLinks;
    std::function<void(TOBK_Grid&, const QString& field)> OnEditButton;
    // Every lookup field of the query becomes an edit link; the search panel gets the same links.
    void setupLinks(bool lookupLinks);
    void setSearchPanel(TOBK_SearchPanel* panel) { m_searchPanel = panel; }
    TOBK_SearchPanel* searchPanel() const { return m_searchPanel; }

    // Footer texts (sum and/or count of the trimmed columns over the whole result).
    QString footerText(int column) const;
    bool hasFooter() const;
    void refreshFooter();

    // The field of the selected column.
    Field* selectedField() const;

protected:
    void focusInEvent(QFocusEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void updateGeometries() override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void rebind();
    void followDataset();
    void placeFooter();
    void applyWidths();

    QPointer<TOBK_DataSource> m_source;
    DatasetModel* m_model = nullptr;
    QList<QMetaObject::Connection> m_conns;
    QString m_orderingField;
    QToolButton* m_layoutButton = nullptr;
    QWidget* m_footer = nullptr;
    QMap<int, QString> m_footerTexts;
    QPointer<TOBK_SearchPanel> m_searchPanel;
    bool m_syncing = false;
};

} // namespace kv
