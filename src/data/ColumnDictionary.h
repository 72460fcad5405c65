#pragma once
// The column dictionary of the shared connection: labels, display formats, check-box
// values, alignment, widths, visibility, defaults and search columns that every dataset
// on the connection takes for its columns. Entries name a column ("kdnr"), a
// "table.column" or a domain ("d_Boolean"); names ignore case.
#include <QString>
#include <QVariant>
#include <vector>

namespace kv {

struct ColumnSettings {
    QString label;
    QString displayFormat;     // FormatFloat / FormatDateTime mask
    int displayWidth = 0;      // 0: the dataset's own
    bool leftAligned = false;
    bool hidden = false;
    bool readOnly = false;
    bool upperCase = false;
    bool checkBox = false;
    QVariant checkedValue;     // with checkBox
    QVariant uncheckedValue;
    bool required = false;     // a required check box has no third state
    QString searchColumn;      // the upper-case shadow column searched instead
    QVariant defaultValue;     // for new records
    bool dateOnly = false;     // d_date
    bool timeOnly = false;     // d_time
};

class ColumnDictionary {
public:
    static ColumnDictionary& instance();

    // The settings for one column of a dataset; table and domain may be empty.
    ColumnSettings lookup(const QString& table, const QString& column, const QString& domain = {}) const;

    // The label of "Werk" names the main plant ("Werk Hamburg").
    void setMainPlantLocation(const QString& location) { m_mainPlant = location; }

private:
    QString m_mainPlant;
};

namespace columns {
struct LabelEntry {
    const char* column;
    QString label;
};
const std::vector<LabelEntry>& Labels();
} // namespace columns

} // namespace kv
