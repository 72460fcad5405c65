#pragma once
// TOBK_Query: the program's query class, base of every window query. Adds the layout and
// lookup properties of the program to Dataset and calls the connection's
// BeforeOBKQueryOpen / BeforeOBKQueryClose hooks.
#include "platform/dataset/Dataset.h"

#include <QList>
#include <QStringList>

namespace kv {

// A lookup definition of one field (the selection window itself lives in the widget layer).
struct TOBK_LookupField {
    QString FieldName;               // column of the owning query (case-insensitive)
    QString Caption = QStringLiteral("Auswahl ");
    QString SearchField;             // column of the lookup query whose value is returned
    QString ResultField;             // for range and multiple choices (SearchField when empty)
    bool ShowAllAlways = true;
    bool StoreChanged = false;
    int PreparedQueryNr = 0;         // 1 customers, 2 articles, 0 own SQL
    QString QuerySql;                // the lookup query's SQL
    QString Lookup_Result;           // the text last chosen
    std::function<void(TOBK_LookupField&, class TOBK_Query&)> OnOBKAssignQueryEvent;
};

// One query profile: caption, fixed-layout flag, lines.
struct TOBK_QProfile {
    QString caption;
    bool fixedLayout = false;
    QStringList lines;
};

class TOBK_Query : public Dataset {
    Q_OBJECT
public:
    explicit TOBK_Query(TOBK_Connection& connection, TOBK_Transaction* transaction = nullptr,
                        QObject* parent = nullptr);

    static QString deleteConfirmationText() { return QStringLiteral("Markierten Datensatz wirklich löschen?"); }

    // Title and update table.
    QString TableName() const { return updateTable(); }
    void setTableName(const QString& name) { setUpdateTable(name); }

    QList<TOBK_LookupField> LookupFields;
    int LookupCount() const { return int(LookupFields.size()); }
    TOBK_LookupField* lookupFor(const QString& fieldName);

    int LMS_CurrProfile = -1;
    QList<TOBK_QProfile> LMS_Profiles;
    QStringList FieldsVisual;        // columns the layout dialog may offer (all when empty)
    bool FieldsVisualFix = false;    // no stored user layout is loaded or saved
    int OrderingItemNo = 1;
    int Tag = 0;

    // The designed layout as remembered on first open: lines "FieldsAlignment=...",
    // "FieldsDisplayLabel=", "FieldsDisplayWidth=", "FieldsIndex=", "FieldsVisible=",
    // "OrderingItemNo=".
    QString designedLayout() const { return m_designedLayout; }
    void restoreDesignedLayout();

protected:
    void doBeforeOpen() override;
    void doBeforeClose() override;

private:
    QString m_designedLayout;
    bool m_layoutRemembered = false;
};

// View 1: only the records valid today ("Today" between gueltig_von and gueltig_bis);
// any other view: all records. An open query is refreshed.
void SetValidityFilter(Dataset& query, int view);

// Comma texts of layout lists: items with blanks, commas or quotes are double-quoted.
QString commaText(const QStringList& items);
QStringList fromCommaText(const QString& text);

} // namespace kv
