#pragma once
// The rules of the undo of a customer's last price update ("letzte Preisaktualisierung
// zurücknehmen"): what the update archived and created, the scales it replaced, and the run in
// the dialog's own snapshot transaction, kept only when the user agrees on closing.
#include <QDate>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <memory>

namespace kv::fb {
class Connection;
class Transaction;
} // namespace kv::fb

namespace kv::sales::priceupdate {

class TPreisKalkRueckData : public QObject {
    Q_OBJECT
public:
    static QString LastUpdateSql();    // the date of the customer's last update, and the customer
    static QString ArchiveRowsSql();   // archive rows of customer and date
    static QString CreatedScalesSql(); // scales the update created that are valid today
    static QString ReplacedScaleSql(); // the scale a created one replaced
    static QString CloseQuestion() { return QStringLiteral("Alle angezeigten Änderungen jetzt speichern?"); }

    TPreisKalkRueckData(kv::fb::Connection& db, int kdnr, QObject* parent = nullptr);
    ~TPreisKalkRueckData() override;

    QDate today = QDate::currentDate(); // tests pin it
    // Reads everything anew in the dialog's transaction.
    void Load();

    bool HasUpdate() const { return m_date.isValid(); }
    QDate UpdateDate() const { return m_date; }
    QString Title() const;
    QString ArchiveCaption() const;
    QString CreatedCaption() const;
    static QString ReplacedCaption() { return QStringLiteral("folgende Preisvereinbarungen werden wieder aktiviert:"); }
    // Rows with upper-case column names.
    const QList<QVariantMap>& ArchiveRows() const { return m_archive; }
    const QList<QVariantMap>& CreatedScales() const { return m_created; }
    const QList<QVariantMap>& ReplacedScales() const { return m_replaced; }

    // "Ausführen": deletes the archive rows and created scales and gives each replaced scale the
    // deleted one's last day, in the dialog's transaction. False (nothing kept) on a failure.
    bool Execute();
    bool Executed() const { return m_executed; }
    bool HasPendingChanges() const { return m_pending; }
    // The close question when there is uncommitted work: yes commits, no rolls back, cancel
    // keeps the dialog (false).
    bool CanClose();

private:
    kv::fb::Connection& m_db;
    int m_kdnr;
    std::unique_ptr<kv::fb::Transaction> m_tx;
    QDate m_date;
    QString m_customerName;
    QList<QVariantMap> m_archive;
    QList<QVariantMap> m_created;
    QList<QVariantMap> m_replaced;
    bool m_executed = false;
    bool m_pending = false;
};

} // namespace kv::sales::priceupdate
