#pragma once
// "Suchen und Ersetzen": the dialog over TReplaceData. Two lists of columns to tick, the value
// of the selected column, the masked authorisation text and "Ok", enabled only while that text
// is right.
#include "sales/replace/ReplaceData.h"

#include <QDialog>

#include <functional>

class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace kv::sales::replace {

class TReplace : public QDialog {
    Q_OBJECT
public:
    TReplace(kv::fb::Connection& db, Variant variant, kv::Dataset* mainQuery = nullptr,
             kv::Dataset* detailQuery = nullptr, QWidget* parent = nullptr);

    TReplaceData& Data() const { return *m_data; }
    // The rows "Ok" works on: the marked ones, else every listed row (asked for only then).
    void SetRows(const QList<int>& marked, std::function<QList<int>()> listed);

    QListWidget* MainList() const { return m_lists[0]; }
    QListWidget* DetailList() const { return m_lists[1]; }
    QLabel* ColumnLabel() const { return m_column; }
    QLineEdit* ValueEdit() const { return m_value; }
    QLineEdit* LegitimationEdit() const { return m_legitimation; }
    QPushButton* OkButton() const { return m_ok; }

private:
    void select(List list, int row);
    void ok();

    TReplaceData* m_data = nullptr;
    QListWidget* m_lists[2] = {nullptr, nullptr};
    QLabel* m_column = nullptr;
    QLineEdit* m_value = nullptr;
    QLineEdit* m_legitimation = nullptr;
    QPushButton* m_ok = nullptr;
    List m_selectedList = List::Main;
    int m_selectedRow = -1;
    QList<int> m_marked;
    std::function<QList<int>()> m_listed;
};

} // namespace kv::sales::replace
