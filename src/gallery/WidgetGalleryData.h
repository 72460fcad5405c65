#pragma once
// The rules of the widget gallery: the customer list of the demo company with its SQL, one
// field rule and its print call. No widgets: tests drive it directly.
#include <QObject>
#include <QString>

namespace kv {
class TOBK_Connection;
class TOBK_Query;
class TOBK_Transaction;
}

namespace kv::gallery {

class TWidgetGalleryData : public QObject {
    Q_OBJECT
public:
    // The list's statement; the window's query uses this text, nothing else repeats it.
    static QString CustomerSql();
    // The report the print button asks the report centre for (the customer list).
    static QString CustomerReportId() { return QStringLiteral("901"); }

    TWidgetGalleryData(TOBK_Connection& connection, TOBK_Transaction& transaction, QObject* parent = nullptr);

    TOBK_Query& Customers() const { return *m_customers; }
    void Open();
    // Quick search: the first customer whose name begins with `text` (any case); false, and the
    // position kept, when there is none.
    bool LocateName(const QString& text);
    // "Drucken": the customer list through the report centre, positioned on the current customer.
    void Print();

private:
    TOBK_Query* m_customers = nullptr;
};

} // namespace kv::gallery
