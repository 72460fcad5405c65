#pragma once
// The lookup mechanism: a field of a query has a selection list; the ellipsis button of a
// lookup edit, a bound edit, a search edit or a grid cell opens the selection window
// TLookUpForm1 and writes the chosen key back.
//
// Results: "einzeln" gives the search field's value, "von-bis" gives
// "BETWEEN first AND last" and "mehrere" gives "in(a , b )" over the marked rows (text
// columns in double quotes, numbers bare, "0" for an empty number).
//
// The selection window's filter binds each typed part as a parameter (":f1", ":f2", ...)
// with "containing", so quotes or "%" in the text never change the statement.
#include "platform/dataset/TOBK_Query.h"

#include <QDialog>
#include <QPointer>

#include <memory>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace kv {

class TOBK_DataSource;
class TOBK_Grid;

// ---- result texts
QString LookupQuote(const QString& value, bool textColumn);
QString LookupRangeResult(const QString& first, const QString& last, bool textColumn);
QString LookupInResult(const QStringList& values, bool textColumn);

enum class LookupChoice { Einzeln, VonBis, Mehrere };

struct LookupPosition {
    LookupChoice choice = LookupChoice::Einzeln;
    QStringList values; // unquoted
};
// Reads a current value: "BETWEEN a AND b", "IN(a , b )" or a single value.
LookupPosition ParseLookupValue(const QString& value);

// ---- built-in lookups (PreparedQueryNr)
struct LookupOrdering {
    QString name;        // "name"
    QString columns;     // "name,ort"
    int linkNo = 0;      // ordering item number the link column selects
};
QString BuiltInLookupName(int nr); // "[keine]", "Kunden kurz (Nr,Name,Ort)", "Artikel kurz"
// Fills the definition (field, caption, search field) and the lookup query for nr > 0.
void PrepareBuiltInLookup(TOBK_LookupField& def, TOBK_Query& lookupQuery);
QList<LookupOrdering> BuiltInOrderings(int nr);

// ---- the selection window
class TLookUpForm1 : public QDialog {
    Q_OBJECT
public:
    // listOnly: "Ok" reads "Schließen" and closes without a result, "Abbruch" hidden.
    TLookUpForm1(TOBK_LookupField& definition, TOBK_Query& lookupQuery, bool listOnly, bool choiceVisible,
                 QWidget* parent = nullptr);
    ~TLookUpForm1() override;

    static QString filterHint()
    {
        return QStringLiteral("Bitte geben Sie eine Filterbedingung ein und/oder \r\ndrücken Sie Enter zur Anzeige passender Einträge!");
    }

    TOBK_Query& query() const { return m_query; }
    TOBK_Grid* grid() const { return m_grid; }
    QLineEdit* searchEdit() const { return m_search; }
    QToolButton* nextButton() const { return m_next; }
    QLineEdit* filterEdit() const { return m_filter; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }
    QCheckBox* storeChangedBox() const { return m_storeChanged; }
    QLabel* hintLabel() const { return m_hint; }
    bool isListOnly() const { return m_listOnly; }
    bool isChoiceVisible() const { return m_choiceVisible; }

    LookupChoice choice() const;
    void setChoice(LookupChoice choice);

    // Opens with all rows, or only prepares and shows the hint.
    void openQuery(bool allRows);
    // Positions on / marks the current value.
    void positionOn(const QString& value);

    // Marks (range and multiple choice), by result-field value.
    void toggleMark(int row);
    bool isMarked(int row) const;
    QStringList markedValues() const; // in row order

    // "Suche": incremental on the ordering column; "!": the next match after the current
    // row. Both beep and return false when nothing matches.
    bool search(const QString& text);
    bool searchNext();
    // "Filter": each part of the text (split at blanks and "*") must be contained in the
    // ordering column; reopens the query.
    void applyFilter(const QString& text);

    QString orderingColumn() const;
    void setOrderingItem(int itemNo);

    // The result after OK (empty when none).
    QString result() const { return m_result; }
    // Keep the query's SQL and lists when the window closes.
    bool KeepQuery = false;

    void done(int r) override;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // The grid's column widths and order into the query's layout lists.
    void storeGridLayout();
    void confirm();
    QString resultValue(int row) const;
    bool resultIsText() const;
    int resultIndex() const;
    QString makeResult() const;

    TOBK_LookupField& m_def;
    TOBK_Query& m_query;
    bool m_listOnly;
    bool m_choiceVisible;
    std::unique_ptr<TOBK_DataSource> m_source;
    TOBK_Grid* m_grid;
    QLineEdit* m_search;
    QToolButton* m_next;
    QLineEdit* m_filter;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    QCheckBox* m_storeChanged;
    QLabel* m_hint;
    QRadioButton* m_choices[3];
    QStringList m_marks;
    QList<LookupOrdering> m_orderings;
    bool m_filtered = false;
    QString m_baseWhere;
    QString m_result;
};

// Runs the selection for one definition of `owner`; returns the chosen text.
std::optional<QString> RunLookupSelection(TOBK_LookupField& definition, TOBK_Query& owner, bool fromLookupEdit,
                                          const QString& value, QWidget* parent = nullptr);

// The handler of every ellipsis button. `control` is a TOBK_LookupEdit, an edit that names
// its column in "dataField" (bound or search edit), or a TOBK_Grid. True when a value was
// chosen and written.
bool LookupCall(TOBK_Query& owner, QWidget* control);

// Runs the window (tests install a hook through WidgetServices::exec).
} // namespace kv
