#pragma once
// TOBK_SearchPanel: one search edit per field of the data source's dataset. Typing sets the
// column's search criterion; Enter applies the search. Fields listed in EditLinks get an
// ellipsis button that calls OnEditButton (usually the lookup call).
#include "platform/dataset/DataSource.h"
#include "platform/dataset/Dataset.h"
#include <QPointer>
#include <QWidget>

#include <functional>

class QGridLayout;
class QLineEdit;

namespace kv {

class Dataset;
class TOBK_DataSource;

class TOBK_SearchPanel : public QWidget {
    Q_OBJECT
public:
    explicit TOBK_SearchPanel(QWidget* parent = nullptr);

    void setDataSource(TOBK_DataSource* source);
    TOBK_DataSource* dataSource() const { return m_source; }
    Dataset* dataset() const;

    // The fields offered (all visible fields when empty), and per row how many edits.
    QStringList Fields;
    int Columns = 3;
    QStringList EditLinks;
    std::function<void(TOBK_SearchPanel&, const QString& field, QLineEdit* edit)> OnEditButton;

    void rebuild();
    QLineEdit* searchEdit(const QString& field) const;
    QStringList fieldNames() const;

Q_SIGNALS:
    void searchApplied();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void showCriteria();
    QPointer<TOBK_DataSource> m_source;
    QPointer<Dataset> m_dataset;
    QList<QMetaObject::Connection> m_conns;
    QGridLayout* m_layout;
    QList<QLineEdit*> m_edits;
};

} // namespace kv
