/*
 * Calculates a customer's bonus rules and archives marked ones in t_kundenbonus. CalculateBonus
 * walks the rules by pos and nr, carrying period, range and percent downward. It also collects the
 * turnover of linked rules into a pool, which the next own rule whose range fits takes, handing
 * its percent back to each linked rule. ArchiveBonus shifts the rules from the first marked one
 * down, turns the marked ones informational and puts copies at the marked positions. The Run
 * functions confirm first; runInTransaction then commits, or rolls back and shows the error.
 */
#include "sales/customers/BonusCalculation.h"

#include "base/Error.h"
#include "base/Prompts.h"
#include "platform/firebird/Connection.h"
#include "platform/firebird/Statement.h"
#include "platform/firebird/Transaction.h"

#include <QDateTime>
#include <QVariant>

#include <cmath>
#include <utility>
#include <vector>

namespace kv::sales::customers {

namespace {

// One rule row: von, bis and prozent override the inherited values only when above 0, and the
// dates only when not null.
struct Rule {
    qint64 nr = 0;
    bool info = false;
    qint64 link = 0;
    double von = 0, bis = 0, prozent = 0, umsatz = 0;
    QVariant gueltigVon, gueltigBis;
};

// Zero is stored as no value, as the bonus list has always shown it.
QVariant amount(double value)
{
    return value == 0 ? QVariant() : QVariant(value);
}

} // namespace

QString BonusCalculationQuestion()
{
    return QStringLiteral("Es werden nur die Bonusregeln berechnet, die \r\n\r\nnicht als Info gekennzeichnet sind.\n\n"
                          "Wollen Sie die Aktion nun durchführen?");
}

QString BonusArchiveQuestion()
{
    return QStringLiteral(
        "Diese Funktion archiviert alle markierten Zeilen und behält eine Kopie des Bereiches.\r\n\r\n"
        "Markierte Zeile jetzt archivieren? ");
}

int CalculateBonus(kv::fb::Transaction& tx, int kdnr, const QDate& today)
{
    // The rules are read into memory in their own scope, before any statement below writes to
    // t_kundenbonus.
    std::vector<Rule> rules;
    {
        kv::fb::Cursor c(tx,
                         QStringLiteral("select nr, info, kdnr_link, umsatz_von, umsatz_bis, bonusprozent, gueltig_von,"
                                        " gueltig_bis, umsatz from t_kundenbonus where kdnr=? order by pos, nr"),
                         {kdnr});
        while (c.next()) {
            Rule r;
            r.nr = c.asInt64(QStringLiteral("NR"));
            r.info = c.asInt64(QStringLiteral("INFO")) == 1;
            r.link = c.asInt64(QStringLiteral("KDNR_LINK"));
            r.von = c.asDouble(QStringLiteral("UMSATZ_VON"));
            r.bis = c.asDouble(QStringLiteral("UMSATZ_BIS"));
            r.prozent = c.asDouble(QStringLiteral("BONUSPROZENT"));
            r.umsatz = c.asDouble(QStringLiteral("UMSATZ"));
            r.gueltigVon = c.value(QStringLiteral("GUELTIG_VON"));
            r.gueltigBis = c.value(QStringLiteral("GUELTIG_BIS"));
            rules.push_back(r);
        }
    }

    kv::fb::Statement sales(tx,
                            QStringLiteral(" select sum(rechnungswert_eur) from t_lieferschein "
                                           " where kdnr=? and leistungsdatum between ? and ? "));
    kv::fb::Statement write(tx,
                            QStringLiteral("update t_kundenbonus set umsatz=?, bonus=?, stand_der_bearbeitung=?"
                                           " where nr=?"));
    kv::fb::Statement share(tx, QStringLiteral("update t_kundenbonus set bonus=? where nr=?"));
    const QDateTime stand(today, QTime(0, 0));

    // These persist across rules. pool sums linked turnover and is 0 when nothing is pending.
    // pairs remembers each linked rule's rounded turnover for its later share.
    QVariant periodFrom, periodTo;
    double low = 0, high = 0, percent = 0;
    double pool = 0; // -1: the pool went to an own rule
    QList<std::pair<qint64, double>> pairs;
    int written = 0;
    for (const Rule& r : rules) {
        // A rule inherits what it leaves empty from the rules above it.
        if (!r.gueltigVon.isNull())
            periodFrom = r.gueltigVon;
        if (!r.gueltigBis.isNull())
            periodTo = r.gueltigBis;
        if (r.von > 0)
            low = r.von;
        if (r.bis > 0)
            high = r.bis;
        if (r.prozent > 0)
            percent = r.prozent;
        // A rule with kdnr_link counts the linked customer's turnover into the pool; a linked rule
        // after a paid-out pool (-1) starts a new pool at 0.
        const bool pooled = r.link > 0;
        if (pooled && pool == -1)
            pool = 0;

        double turnover = 0, bonus = 0;
        // A linked rule, or an own rule with no pool pending, gets its own turnover: the stored
        // UMSATZ for informational rules, otherwise the summed invoice values of the linked
        // customer or of kdnr in the period.
        if (pooled || pool == 0) {
            if (r.info) {
                turnover = r.umsatz;
            } else {
                sales.setParam(0, pooled ? r.link : qint64(kdnr));
                sales.setParam(1, periodFrom);
                sales.setParam(2, periodTo);
                sales.execute();
                turnover = sales.hasRow() ? sales.asDouble(0) : 0;
            }
            // Both bounds are inclusive: with low 1000, high 5000 and 3 percent, a turnover of
            // 5000 gives a bonus of 150.
            if (low <= turnover && turnover <= high)
                bonus = turnover * percent / 100;
        }
        // An own rule with a pool pending is paid on the pool, not on its own turnover, and a pool
        // outside its range gives 0 and waits for the next own rule. After a payout (-1), low is
        // never below 0, so own rules get no turnover and no bonus until a linked rule starts a
        // new pool.
        if (!pooled && pool != 0)
            bonus = (low <= pool && pool <= high) ? pool * percent / 100 : 0;

        // Informational rules are never written; a linked one still adds its stored turnover to
        // the pool and gets a share later.
        if (r.info) {
            if (pooled) {
                pairs.append({r.nr, std::round(turnover)});
                pool += turnover;
            }
            continue;
        }
        ++written;
        QVariant umsatz = amount(turnover);
        QVariant bonusValue;
        // A linked rule writes its turnover with no bonus here; the own rule that takes the pool
        // sets its bonus later through share.
        if (pooled) {
            pairs.append({r.nr, std::round(turnover)});
            pool += turnover;
        } else if (bonus != 0) {
            bonusValue = bonus;
            // Paying the pool: this rule shows the pool as its turnover, and each remembered
            // linked rule gets its rounded turnover times this rule's percent. For example, linked
            // 1000 and 2500 at 3 percent give 30 and 75, while this rule gets 105.
            if (pool != 0) {
                umsatz = amount(pool);
                pool = -1;
                for (const auto& [nr, t] : pairs) {
                    share.setParam(0, amount(t * percent / 100));
                    share.setParam(1, nr);
                    share.execute();
                }
                pairs.clear();
            }
        }
        write.setParam(0, umsatz);
        write.setParam(1, bonusValue);
        write.setParam(2, stand);
        write.setParam(3, r.nr);
        write.execute();
    }
    return written;
}

bool ArchiveBonus(kv::fb::Transaction& tx, int kdnr, const QList<int>& ruleNrs)
{
    if (ruleNrs.isEmpty())
        return false;
    const QString columns = QStringLiteral(
        "NAME, BEMERKUNG, STAND_DER_BEARBEITUNG, INFO, UMSATZ_VON, UMSATZ_BIS, BONUSPROZENT, GUELTIG_VON, GUELTIG_BIS,"
        " UMSATZ, BONUS, NOTIZ, KDNR_LINK");
    struct Copy {
        qint64 nr;
        int pos;
        QVariantList values;
    };
    QList<Copy> copies;
    {
        kv::fb::Statement read(tx,
                               QStringLiteral("select nr, pos, ") + columns
                                   + QStringLiteral(" from t_kundenbonus where kdnr=? and nr=?"));
        // Numbers that don't exist or belong to another customer are skipped; values keeps the 13
        // listed columns without nr and pos.
        for (int nr : ruleNrs) {
            read.setParam(0, kdnr);
            read.setParam(1, nr);
            read.execute();
            if (!read.hasRow())
                continue;
            Copy c{read.asInt64(QStringLiteral("NR")), int(read.asInt64(QStringLiteral("POS"))), {}};
            for (int i = 2; i < read.columnCount(); ++i)
                c.values << read.value(i);
            copies << c;
        }
    }
    if (copies.isEmpty())
        return false;
    // Sorted by pos then nr, so first and last are the lowest and highest marked positions.
    std::sort(copies.begin(), copies.end(),
              [](const Copy& a, const Copy& b) { return a.pos != b.pos ? a.pos < b.pos : a.nr < b.nr; });
    const int first = copies.first().pos;
    const int last = copies.last().pos;

    // Every rule of the customer at position first or later moves down by last; with 3 and 5
    // marked, pos 3 becomes 8 and pos 5 becomes 10.
    kv::fb::Statement shift(tx, QStringLiteral("update t_kundenbonus set pos=pos+? where kdnr=? and pos>=?"));
    shift.setParam(0, last);
    shift.setParam(1, kdnr);
    shift.setParam(2, first);
    shift.execute();
    // Only the archived rules leave the calculation; the others below keep their kind.
    kv::fb::Statement mark(tx, QStringLiteral("update t_kundenbonus set info=1 where nr=?"));
    for (const Copy& c : copies) {
        mark.setParam(0, c.nr);
        mark.execute();
    }
    // Copies first, then the separators: listed by pos and nr they always follow the last copy.
    kv::fb::Statement copy(tx,
                           QStringLiteral("insert into t_kundenbonus (KDNR, POS, ") + columns
                               + QStringLiteral(", WURDE_MODIFIZIERT) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?,"
                                                " ?, ?, 0)"));
    // Each copy takes its original's old position and the original's INFO value, so it is
    // calculated as before; WURDE_MODIFIZIERT is 0.
    for (const Copy& c : copies) {
        copy.setParam(0, kdnr);
        copy.setParam(1, c.pos);
        for (int i = 0; i < c.values.size(); ++i)
            copy.setParam(2 + i, c.values[i]);
        copy.execute();
    }
    kv::fb::Statement separator(
        tx, QStringLiteral("insert into t_kundenbonus (POS, KDNR, NAME, INFO) values (?, ?, ?, 1)"));
    for (const QString& name : {QString(), QStringLiteral("** Archiv ***")}) {
        separator.setParam(0, last);
        separator.setParam(1, kdnr);
        separator.setParam(2, name);
        separator.execute();
    }
    return true;
}

namespace {

template <class Work>
bool runInTransaction(kv::fb::Connection& connection, QWidget* parent, Work work)
{
    // Only kv::Error is caught here; any other exception leaves the function with the transaction
    // uncommitted.
    kv::fb::Transaction tx(connection);
    try {
        work(tx);
        tx.commit();
        return true;
    } catch (const kv::Error& e) {
        if (tx.isActive())
            tx.rollback();
        Tell(PromptKind::Error, e.message(), parent);
        return false;
    }
}

} // namespace

bool RunBonusCalculation(kv::fb::Connection& connection, int kdnr, const QDate& today, QWidget* parent)
{
    if (Ask(PromptKind::Confirmation, BonusCalculationQuestion(), PromptButtons::YesNo, parent) != PromptAnswer::Yes)
        return false;
    int written = 0;
    if (!runInTransaction(connection, parent,
                          [&](kv::fb::Transaction& tx) { written = CalculateBonus(tx, kdnr, today); }))
        return false;
    if (written > 0)
        Tell(PromptKind::Information, QStringLiteral("Es wurden %1 Bonusregeln erfolgreich aktualisiert!").arg(written),
             parent);
    else
        Tell(PromptKind::Warning, QStringLiteral("Es wurden keine Bonusregeln aktualisiert!"), parent);
    return true;
}

bool RunBonusArchive(kv::fb::Connection& connection, int kdnr, const QList<int>& ruleNrs, QWidget* parent)
{
    if (ruleNrs.isEmpty())
        return false;
    if (Ask(PromptKind::Confirmation, BonusArchiveQuestion(), PromptButtons::YesNo, parent) != PromptAnswer::Yes)
        return false;
    bool archived = false;
    // False when the transaction failed or when none of the numbers belonged to the customer; in
    // that case the unchanged transaction still commits and nothing is shown.
    return runInTransaction(connection, parent,
                            [&](kv::fb::Transaction& tx) { archived = ArchiveBonus(tx, kdnr, ruleNrs); })
        && archived;
}

} // namespace kv::sales::customers
