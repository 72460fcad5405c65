#pragma once
// The rules of "Suchen und Ersetzen": the two column lists of a window (main list and one detail
// list), the values typed for them, the authorisation text that unlocks "Ok", and the run that
// sets the ticked columns on the chosen main rows and their detail rows, all in one transaction.
#include "sales/replace/ReplaceValue.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>

#include <memory>
#include <optional>

class QWidget;

namespace kv {
class Dataset;
}
namespace kv::fb {
class Connection;
class Statement;
class Transaction;
} // namespace kv::fb

namespace kv::sales::replace {

enum class Variant { Orders, Customers, Articles };

// What differs between the windows that use the dialog.
struct VariantInfo {
    QString right;         // the window's right for the command
    QString caption;       // dialog caption
    QString mainList;      // caption of the first list
    QString detailList;    // caption of the second list
    QString mainTable;     // updated by the first list
    QString detailTable;   // updated by the second list
    QString detailKey;     // key column of the detail table
    QString detailRowsSql; // the detail rows of one main row, as the window lists them
    QString question;      // %1: number of rows
    QString result;        // %1: main rows, %2: detail rows
};
const VariantInfo& InfoOf(Variant variant);
// The variant whose command is guarded by `right` ("001.100." …).
std::optional<Variant> VariantOfRight(const QString& right);

enum class List { Main, Detail };

struct ReplaceItem {
    QString column; // upper case, a real column of the list's table
    QString label;  // as the window's query labels it
    QString value;  // typed SQL value; starts as the column itself
    bool ticked = false;
};

// The update of one list: the SQL with placeholders (the row's key last) and the text shown.
struct ListUpdate {
    QString sql;
    QString shown;
    QVariantList params;
    bool isEmpty() const { return sql.isEmpty(); }
};

struct ReplaceCounts {
    int mainRows = 0;
    int detailRows = 0;
};

// The statements of one "Ok", prepared in their own transaction. Nothing is kept unless
// Commit() is called; a failure rolls back.
class ReplaceRun {
public:
    ReplaceRun(kv::fb::Connection& db, const VariantInfo& info, const ListUpdate& main, const ListUpdate& detail);
    ~ReplaceRun();
    ReplaceRun(const ReplaceRun&) = delete;
    ReplaceRun& operator=(const ReplaceRun&) = delete;

    // Runs the updates for these main rows and each of their detail rows. Throws on failure
    // (the transaction is rolled back then).
    ReplaceCounts Apply(const QList<int>& mainRows);
    void Commit();

private:
    std::unique_ptr<kv::fb::Transaction> m_tx;
    std::unique_ptr<kv::fb::Statement> m_main, m_detail, m_detailRows;
    int m_mainKeyIndex = 0, m_detailKeyIndex = 0;
};

class TReplaceData : public QObject {
    Q_OBJECT
public:
    // The lists come from the window's main and detail queries (their columns of the updated
    // tables, with their labels); without a query, from the table's columns.
    TReplaceData(kv::fb::Connection& db, Variant variant, kv::Dataset* mainQuery = nullptr,
                 kv::Dataset* detailQuery = nullptr, QObject* parent = nullptr);
    ~TReplaceData() override;

    Variant GetVariant() const { return m_variant; }
    const VariantInfo& Info() const { return InfoOf(m_variant); }

    const QList<ReplaceItem>& Items(List list) const { return list == List::Main ? m_main : m_detail; }
    // "COLUMN = value", what the dialog shows for the selected item.
    QString ItemText(List list, int index) const;
    void SetValue(List list, int index, const QString& value);
    void SetTicked(List list, int index, bool ticked);
    int IndexOf(List list, const QString& column) const; // -1 when not listed

    // Compares the typed authorisation text with the stored one (by hash); "Ok" follows it.
    bool SetLegitimation(const QString& typed);
    bool OkEnabled() const { return m_okEnabled; }

    // The update of the ticked items of a list (empty when none is ticked). Throws kv::Error
    // naming the item whose value is not allowed.
    ListUpdate BuildUpdate(List list) const;

    // "Ok": shows the statements, asks the variant's question for the marked rows (or all
    // listed rows when none is marked), runs everything in one transaction and reports the
    // result after the commit. True when the change was committed.
    bool Execute(const QList<int>& markedRows, const QList<int>& listedRows, QWidget* parent = nullptr);

    // The key numbers (column NR) of every row the query lists under its present conditions.
    static QList<int> ListedRows(kv::Dataset& query);

signals:
    void okEnabledChanged(bool enabled);

private:
    QList<ReplaceItem>& items(List list) { return list == List::Main ? m_main : m_detail; }
    const TableColumns& columns(List list) const { return list == List::Main ? m_mainColumns : m_detailColumns; }

    kv::fb::Connection& m_db;
    Variant m_variant;
    TableColumns m_mainColumns, m_detailColumns;
    QList<ReplaceItem> m_main, m_detail;
    bool m_okEnabled = false;
};

} // namespace kv::sales::replace
