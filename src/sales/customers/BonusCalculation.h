#pragma once
// The customer bonus: the year-end calculation over the customer's bonus rules and the
// archive of marked rules. No widgets; every statement is prepared once with bound values
// and all of one run happens in one transaction.
#include <QDate>
#include <QList>
#include <QString>

class QWidget;

namespace kv::fb {
class Connection;
class Transaction;
} // namespace kv::fb

namespace kv::sales::customers {

// Calculates the rules of customer `kdnr` in `tx` (the caller commits); the number of
// rules written. Turnover comes from the delivery notes' invoice values in each rule's period.
int CalculateBonus(kv::fb::Transaction& tx, int kdnr, const QDate& today);

// Archives the marked rules `ruleNrs` of customer `kdnr` in `tx`: from the first marked
// position F on every rule moves down by the last marked position L; the marked rules
// become informational; copies of them take their old positions, followed by the two
// separator rows at L. False when no marked rule belongs to the customer.
bool ArchiveBonus(kv::fb::Transaction& tx, int kdnr, const QList<int>& ruleNrs);

// "Berechnen...": asks, runs the calculation in a transaction of its own and tells the
// result; a failure rolls everything back and shows the error instead. True when it ran.
bool RunBonusCalculation(kv::fb::Connection& connection, int kdnr, const QDate& today, QWidget* parent = nullptr);
// "Archiv...": asks, archives in a transaction of its own; a failure rolls back and shows it.
bool RunBonusArchive(kv::fb::Connection& connection, int kdnr, const QList<int>& ruleNrs, QWidget* parent = nullptr);

QString BonusCalculationQuestion();
QString BonusArchiveQuestion();

} // namespace kv::sales::customers
