#pragma once
// The rules of the price update of a customer's articles ("Preisaktualisierung"): the article
// list with the date of each article's last update, the marks, the inputs, "Ausführen" and the
// per-user settings. No widgets: tests drive it directly.
#include "platform/firebird/Decimal.h"

#include <QDate>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QSet>
#include <QString>
#include <QVariantList>

#include <functional>
#include <memory>

namespace kv {
class IConfig;
class TOBK_Connection;
class TOBK_Query;
} // namespace kv

namespace kv::sales::priceupdate {

enum class PriceAction { PricesAndArchive = 0, ArchiveOnly = 1, PricesOnly = 2 };

// One statement of a run: its SQL text (one of the static texts below) and its bound values.
struct PlannedStatement {
    QString sql;
    QVariantList values;
};

// What is kept in the per-user settings section "Preisaktualisierung".
struct PriceUpdateSettings {
    QPoint position{-1, -1}; // -1: not stored yet
    QString customerOrdering = QStringLiteral("NR");
    QString articleOrdering = QStringLiteral("ARTIKELNR");
    QDate firstDay;
    QDate lastDay;
    kv::fb::Decimal percent{0, 2};
    QString comment;
};

class TPreisKalkData : public QObject {
    Q_OBJECT
public:
    static QString CustomersSql(); // the customer lookup
    static QString ArticlesSql();  // the customer's articles
    static QString ScalesSql();    // scales of an article ending on or after a day
    static QString ArchiveSql();   // one archive row
    static QString EndScaleSql();  // ends an old scale
    static QString NewScaleSql();  // the successor scale
    static QString SettingsSection() { return QStringLiteral("Preisaktualisierung"); }
    static QString ActionText(PriceAction action);
    // The price times (1 + percent / 100), rounded half away from zero to `scale` digits.
    static kv::fb::Decimal Scaled(const kv::fb::Decimal& price, const kv::fb::Decimal& percent, int scale);
    // The statements as a readable script: texts quoted with doubled quotes, numbers with ".",
    // dates as "dd.mm.yyyy", one statement a line.
    static QString Readable(const QList<PlannedStatement>& statements);

    explicit TPreisKalkData(TOBK_Connection& connection, QObject* parent = nullptr);
    ~TPreisKalkData() override;

    TOBK_Query& Articles() const { return *m_articles; }

    // ---- the customer
    // Lists `kdnr`'s articles; false (and an empty list) when there is no such customer.
    bool SetCustomer(int kdnr);
    int Customer() const { return m_kdnr; }
    QString CustomerName() const { return m_customerName; }
    // Lookup rows "nr  name, ort" in the chosen ordering ("NR" or "NAME"), with their numbers.
    QList<std::pair<int, QString>> CustomerChoices() const;

    // ---- marks (by customer article number)
    void ToggleRow(int row);
    void SetMarked(int sonprNr, bool on);
    bool IsMarked(int sonprNr) const { return m_marked.contains(sonprNr); }
    bool IsRowMarked(int row) const;
    void MarkAll();
    void UnmarkAll();
    int MarkedCount() const { return int(m_marked.size()); }
    int ListedCount() const;
    QString CountText() const; // "%d von %d Artikeln ausgewählt."
    void SetArticleOrdering(const QString& column);

    // ---- inputs
    QDate firstDay;
    QDate lastDay;
    kv::fb::Decimal percent{0, 2};
    PriceAction action = PriceAction::PricesAndArchive;
    QString comment;
    QString customerOrdering = QStringLiteral("NR");
    bool adminMode = false; // the script goes to the clipboard and is asked for first
    // The percentage as the user reads it ("3,50"), the start of every new scale's note.
    QString PercentText() const;

    // ---- "Ausführen"
    // The statements for the marked articles, each announced through onStatus.
    QList<PlannedStatement> Plan();
    // Steps 2 to 5 with their questions and messages; the number of statements run, 0 when
    // nothing ran. A failure rolls back every statement and keeps the marks.
    int Execute();
    std::function<void(const QString&)> onStatus;
    std::function<void(const QString&)> toClipboard; // default: the system clipboard

    // ---- settings
    PriceUpdateSettings Settings() const;
    void ApplySettings(const PriceUpdateSettings& s);
    // Without a configuration: the defaults (from today for a year).
    static PriceUpdateSettings ReadSettings(IConfig* config, const QDate& today);
    static void WriteSettings(IConfig& config, const PriceUpdateSettings& s);
    QPoint position{-1, -1}; // kept for the window

private:
    void Reopen();
    TOBK_Connection& m_connection;
    TOBK_Query* m_articles = nullptr;
    QString m_articleOrdering = QStringLiteral("ARTIKELNR");
    int m_kdnr = 0;
    QString m_customerName;
    QSet<int> m_marked;
};

} // namespace kv::sales::priceupdate
