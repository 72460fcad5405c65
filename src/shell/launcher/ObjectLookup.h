#pragma once
// "Objekt auswählen": picks the module for a new launcher entry.
#include "shell/launcher/MenuModel.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTreeWidget;

namespace kv {

class TObjectLookup : public QDialog {
    Q_OBJECT
public:
    explicit TObjectLookup(const QList<TLookupRow>& rows, QWidget* parent = nullptr);

    // The ID of the chosen row; empty when none is chosen.
    QString SelectedID() const;
    // Runs the dialog; the chosen ID or empty when cancelled.
    static QString Choose(const QList<TLookupRow>& rows, QWidget* parent = nullptr);

    QTreeWidget* List() const { return m_list; }
    QPushButton* SelectButton() const { return m_select; }
    QPushButton* CancelButton() const { return m_cancel; }
    QLabel* CountLabel() const { return m_count; }

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void updateButtons();

    QTreeWidget* m_list = nullptr;
    QPushButton* m_select = nullptr;
    QPushButton* m_cancel = nullptr;
    QLabel* m_count = nullptr;
    int m_style = 0;
};

} // namespace kv
