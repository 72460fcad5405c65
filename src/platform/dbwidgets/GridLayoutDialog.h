#pragma once
// The layout dialog "Tabellen-Ansicht" of a grid: one row per offered column with label,
// width, alignment, sum and count options and visibility; rows are reordered with the
// buttons or Ctrl+Up/Ctrl+Down. OK writes the six layout lists of the query anew in row
// order; Cancel restores them exactly. The dataset is refreshed either way.
#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

class QTableWidget;

namespace kv {

class TOBK_Query;

// Captions of the dialog (the grid carries them).
struct TGridLayoutModify {
    QString Button = QStringLiteral("...");
    QString FieldName = QStringLiteral("Feldname");
    QString Label = QStringLiteral("Bezeichnung");
    QString Width = QStringLiteral("Breite");
    QString Alignment = QStringLiteral("Ausrichtung");
    QString Edit = QStringLiteral("Bearbeiten");
    QString Number = QStringLiteral("Nr.");
    QString Sum = QStringLiteral(" ");
    QString Count = QStringLiteral(" ");
};

// One row of the dialog.
struct TFieldProp {
    QString fieldName;
    QString label;
    int width = 0;
    QChar alignment = u'L'; // 'L', 'R' or 'C'
    bool sum = false;
    bool count = false;
    bool numeric = false;   // sum allowed
    bool visible = true;
    bool operator==(const TFieldProp&) const = default;
};

// The rows the dialog offers for an open (or prepared) query, in the current column order.
QList<TFieldProp> layoutRows(TOBK_Query& query);
// Writes the six lists of the query from the rows (in their order).
void applyLayoutRows(TOBK_Query& query, const QList<TFieldProp>& rows);

// The six lists, to put back after a cancel.
struct LayoutLists {
    QStringList alignment, label, width, index, visible, trimming;
    static LayoutLists of(const TOBK_Query& query);
    void restore(TOBK_Query& query) const;
    bool operator==(const LayoutLists&) const = default;
};

class TGridLayoutDialog : public QDialog {
    Q_OBJECT
public:
    TGridLayoutDialog(TOBK_Query& query, const TGridLayoutModify& captions, QWidget* parent = nullptr);

    QTableWidget* table() const { return m_table; }
    QList<TFieldProp> rows() const;   // as edited
    void moveRow(int from, int to);
    bool isEmpty() const { return m_rows.isEmpty(); }

    static QString caption(const TOBK_Query& query);
    static QString nothingOffered() { return QStringLiteral("In dieser Tabelle sind keine Einstellungen vorgesehen."); }

    // Shows the dialog for the query and applies or restores; returns the dialog result
    // (Rejected without a dialog when nothing is offered).
    static int edit(TOBK_Query& query, const TGridLayoutModify& captions, QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void fill();
    QTableWidget* m_table;
    QList<TFieldProp> m_rows;
};

} // namespace kv
