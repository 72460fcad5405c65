#pragma once
// The scrollable, editable dataset behind grids and edits.
//
// States: Inactive -> (open) Browse <-> Edit / Insert / Search.
// Rows are fetched on demand in pages through a forward cursor. Only a window of rows stays
// in memory (maxResidentRows); a row that fell out of the window is read again with
// "first n skip m" of the same statement. Per row the dataset keeps a slot of 16 bytes
// (its position in the server's result and a pointer to the resident values).
//
// Posting generates insert/update/delete statements for `updateTable()` from its primary
// key (or keyFields()), with the changed columns only and all values bound; the posted row
// is read again. Windows may give their own edit/insert/delete SQL with ":COLUMN" and
// ":OLD_COLUMN" parameters instead.
//
// Errors: a database error raised by an operation goes to the connection's error hook,
// which may translate it and turn it into a silent DatasetAbort; either way the dataset
// stays in the state it had before the failing step (a failed post keeps the edit open).
#include "platform/dataset/Field.h"
#include "platform/dataset/SqlParts.h"
#include "platform/firebird/Statement.h"

#include "base/Error.h"

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

namespace kv {

class TOBK_Connection;
class TOBK_Transaction;

enum class DatasetState { Inactive, Browse, Edit, Insert, Search };

// Ends an operation without a further message (the message, if any, was shown already).
class DatasetAbort : public kv::Error {
public:
    DatasetAbort() : kv::Error(QString()) {}
};

// A position that survives refreshes: the key values of the row (or its row number for
// datasets without a key).
struct Bookmark {
    QVariantList key;
    int row = -1;
    bool isValid() const { return row >= 0 || !key.isEmpty(); }
};

class Dataset : public QObject {
    Q_OBJECT
public:
    using Event = std::function<void(Dataset&)>;

    // Without a transaction the connection's default one is used. A dataset must not be used
    // after its connection is gone; one that outlives its window transaction is closed and
    // moves to the default transaction.
    explicit Dataset(TOBK_Connection& connection, TOBK_Transaction* transaction = nullptr,
                     QObject* parent = nullptr);
    ~Dataset() override;

    TOBK_Connection& connection() const { return m_connection; }
    TOBK_Transaction& transaction() const { return *m_transaction; }

    // ---- SQL
    void setSql(const QString& sql);         // full statement; closes the dataset
    QString sql() const { return m_sqlText; } // as designed
    const SqlParts& sqlParts() const { return m_parts; }
    void setSqlWhere(const QString& condition); // replaces the designed where condition
    // Columns or positions, each with asc/desc and nulls first/last (isPlainOrdering); anything
    // else throws kv::Error and the ordering in force stays. Takes effect on the next open/refresh.
    void setOrderBy(const QString& columns);
    // The where part that filters set (SetValidityFilter); empty clears it.
    void setFilterWhere(const QString& condition);
    QString filterWhere() const { return m_filterWhere; }
    // The statement as it is sent: designed where, filter, master link and search conditions.
    QString effectiveSql(bool withOrder = true) const;
    // Parameters by name (":name" in the SQL). Kept across open/close.
    void setParam(const QString& name, const QVariant& value);
    QVariant param(const QString& name) const { return m_params.value(name.toUpper()); }
    QVariantMap effectiveParams() const;

    // ---- Updating
    void setUpdateTable(const QString& table) { m_updateTable = table; }
    QString updateTable() const { return m_updateTable; }
    // Key columns of the update table; read from the primary key when not set.
    void setKeyFields(const QStringList& fields) { m_keyFields = fields; }
    QStringList keyFields() const; // after open: the resolved key
    // The key column gets gen_id(generator, 1) when an insert starts.
    void setKeyGenerator(const QString& field, const QString& generator);
    void setEditSql(const QString& sql) { m_editSql = sql; }
    void setInsertSql(const QString& sql) { m_insertSql = sql; }
    void setDeleteSql(const QString& sql) { m_deleteSql = sql; }
    // Lock the row in the database when an edit starts (a dummy update of its key).
    void setPessimisticLock(bool on) { m_pessimisticLock = on; }
    bool pessimisticLock() const { return m_pessimisticLock; }
    void setReadOnly(bool on) { m_readOnly = on; }
    bool isReadOnly() const { return m_readOnly; }
    bool canModify() const;
    // Ask before delete; empty text: no question.
    void setDeleteConfirmation(const QString& text) { m_deleteConfirmation = text; }
    QString deleteConfirmation() const { return m_deleteConfirmation; }

    // ---- Paging
    void setPageSize(int rows) { m_pageSize = qMax(1, rows); }
    int pageSize() const { return m_pageSize; }
    void setMaxResidentRows(int rows) { m_maxResident = qMax(m_pageSize * 2, rows); }
    int residentRowCount() const { return m_resident; }

    // ---- Life cycle
    void prepare();   // prepares and builds the fields without fetching
    bool isPrepared() const { return m_statement != nullptr; }
    void open();
    void close();
    void refresh();   // reopens and keeps the current row (by key)
    bool isActive() const { return m_state != DatasetState::Inactive; }
    DatasetState state() const { return m_state; }
    bool isEditing() const { return m_state == DatasetState::Edit || m_state == DatasetState::Insert; }

    // ---- Rows
    int rowCount() const { return int(m_slots.size()); } // fetched so far (plus inserted)
    bool allFetched() const { return m_eof; }
    int fetchMore(int rows);      // fetches up to `rows` more; returns how many came
    void fetchAll();
    qint64 recordCount();         // "select count(*)" over the same conditions
    int currentRow() const { return m_current; }
    bool isEmpty() const { return m_slots.empty(); }
    bool setCurrentRow(int row);  // fetches as needed; false when the row does not exist
    bool first() { return setCurrentRow(0); }
    bool next();
    bool prior();
    bool last();
    bool bof() const { return m_bof; }
    bool eof() const { return m_eofFlag; }
    // Searches fetched rows, then fetches on until found; positions on the row.
    bool locate(const QStringList& fields, const QVariantList& values, bool caseInsensitive = false);
    Bookmark bookmark() const;
    bool gotoBookmark(const Bookmark& mark);
    // Value of any row (reads an evicted row again). For grids.
    QVariant valueAt(int row, int field);

    // ---- Fields
    int fieldCount() const { return int(m_fields.size()); }
    Field& field(int index) const { return *m_fields[index]; }
    Field* findField(const QString& name) const;
    Field& fieldByName(const QString& name) const; // throws kv::Error
    // A calculated field: computed by onCalcFields for each row, never posted. Declare
    // calculated fields before the first open: adding one makes the fields anew.
    void addCalculatedField(const QString& name, kv::fb::SqlType type = kv::fb::SqlType::VarText);
    QVariant value(const QString& name) const { return fieldByName(name).value(); }
    void setValue(const QString& name, const QVariant& v) { fieldByName(name).setValue(v); }
    bool isModified() const;        // edit buffer differs from the row
    QStringList changedFields() const;
    // Field lists as "name=value" lines, applied to the fields on every open after the
    // connection's dictionary.
    QStringList fieldsDisplayLabel, fieldsDisplayFormat, fieldsDisplayWidth, fieldsAlignment,
        fieldsVisible, fieldsReadOnly, fieldsTrimming;
    QStringList fieldsIndex; // field order of views (names)
    // Computed columns (expressions, sub-selects) have no table column a search condition could
    // name: "FIELD=alias.column" gives a searched one the real column of the from list it shows.
    QStringList fieldsRealColumn;

    // ---- Editing
    void edit();
    void insert();   // at the current row
    void append();   // at the end
    void post();
    void cancel();
    void deleteRecord();
    // Checks for "before post" handlers: shows the text as a warning and aborts the post.
    [[noreturn]] void refuse(const QString& germanMessage);

    // ---- Search (query by example)
    void enterSearch();          // state Search; criteria stay as they were
    void setCriterion(const QString& field, const QString& text);
    QString criterion(const QString& field) const;
    QMap<QString, QString> criteria() const { return m_criteria; }
    void clearCriteria();
    void applySearch();          // back to Browse with the criteria as conditions; reopens
    void cancelSearch();         // back to Browse; the criteria in force stay
    QString searchWhere() const { return m_searchWhere; }
    // Stored criteria: "CTL.<form>.<component>=<value>" lines. componentOf / fieldOf map
    // between the window's search components and field names; unmapped entries are skipped.
    QStringList storeCriteria(const QString& form, const std::function<QString(const QString& field)>& componentOf) const;
    void restoreCriteria(const QStringList& lines, const std::function<QString(const QString& component)>& fieldOf);

    // ---- Master-detail
    // Links "detailcolumn=mastercolumn", each side optionally qualified by its table. The
    // detail follows the master's current row and new detail rows get the master's values.
    void setMaster(Dataset* master, const QStringList& keyLinks);
    Dataset* master() const { return m_master; }

    // ---- Events
    Event beforeOpen, afterOpen, beforeClose, afterClose, beforeScroll, afterScroll,
        beforeInsert, afterInsert, beforeEdit, afterEdit, beforePost, afterPost,
        beforeDelete, afterDelete, beforeCancel, afterCancel, onNewRecord;
    Event onCalcFields; // reads/writes calculated fields of the current row

Q_SIGNALS:
    void stateChanged(kv::DatasetState state);
    void currentRowChanged(int row);
    void rowsReset();                       // opened, closed, refreshed
    void rowsAppended(int first, int last); // fetched
    void rowInserted(int row);
    void rowRemoved(int row);
    void rowChanged(int row);               // posted, or edit buffer changed
    void fieldChanged(int row, int field);

protected:
    // Hooks for TOBK_Query (connection events).
    virtual void doBeforeOpen() {}
    virtual void doBeforeClose() {}

private:
    struct Slot {
        int source = -1;                   // position in the server's result, -1 when inserted here
        std::shared_ptr<QVariantList> values; // null when evicted
    };

    void setState(DatasetState s);
    void buildFields();
    void resolveKey();
    bool fetchRows(int count);
    QVariantList readRow(const kv::fb::Row& row) const;
    void evictFar();
    void reload(int row);
    QVariantList& rowValues(int row);
    const QVariantList* currentValues() const;
    void calcFields(QVariantList& values);
    void openCursor();
    void startRows();
    void invalidateStatement();
    void closeCursor();
    void followMaster();
    QStringList masterConditions() const;
    void rebuildSearchWhere();
    QString columnExpr(const Field& f) const;
    void runPost();
    void runGeneratedUpdate();
    void runGeneratedInsert();
    void runCustom(const QString& sql, const QVariantList& values);
    void rereadCurrent(const QVariantList& key);
    QVariantList keyValues(const QVariantList& values) const;
    void lockCurrent();
    void releaseLock(bool commit);
    void setFieldValue(Field& f, const QVariant& v);
    QVariant fieldValue(int index) const;
    void detachCursor();  // before a hard commit/rollback of the transaction
    friend class Field;
    friend class TOBK_Transaction;

    TOBK_Connection& m_connection;
    TOBK_Transaction* m_transaction;
    QString m_sqlText;
    SqlParts m_parts;
    QString m_filterWhere;
    QString m_searchWhere;
    QVariantMap m_searchParams;
    QVariantMap m_params;
    QString m_updateTable;
    QStringList m_keyFields;
    QStringList m_resolvedKey;
    QString m_keyGenField, m_keyGenerator;
    QString m_editSql, m_insertSql, m_deleteSql;
    bool m_pessimisticLock = false;
    bool m_readOnly = false;
    QString m_deleteConfirmation;
    int m_pageSize = 100;
    int m_maxResident = 5000;

    DatasetState m_state = DatasetState::Inactive;
    DatasetState m_stateBeforeSearch = DatasetState::Inactive;
    QVariantList* m_calcTarget = nullptr; // row being calculated by onCalcFields
    int m_lowMark = 0;                    // rows below are evicted (eviction scan start)
    QVariantList m_lastMasterValues;      // master key values the detail shows
    std::unique_ptr<kv::fb::Statement> m_statement;
    std::unique_ptr<kv::fb::Cursor> m_cursor;
    std::vector<std::unique_ptr<Field>> m_fields;
    QStringList m_calcNames;
    QList<kv::fb::SqlType> m_calcTypes;
    std::vector<Slot> m_slots;
    int m_fetchedFromServer = 0;
    int m_resident = 0;
    bool m_eof = true;
    int m_current = -1;
    bool m_bof = true;
    bool m_eofFlag = true;
    bool m_calculating = false;

    QVariantList m_editBuffer;
    QVariantList m_editOriginal;
    int m_insertRow = -1;      // row index the inserted record will take
    std::unique_ptr<class LockHolder> m_lock;

    QMap<QString, QString> m_criteria; // upper-case field name -> text
    QMap<QString, QString> m_criteriaBefore;

    QPointer<Dataset> m_master;
    QList<QPair<QString, QString>> m_links; // detail column, master column (unqualified)
    QList<QPair<QString, QString>> m_linksQualified; // detail table (may be empty), column
    QMetaObject::Connection m_masterScroll, m_masterReset, m_masterRow;
};

} // namespace kv

Q_DECLARE_METATYPE(kv::DatasetState)
