/*
 * Expands an article set level by level. Walker reads a set's direct components into a list and
 * checks each against the current path. It then hands each component to the visitor and recurses
 * with its quantity, unless the visitor declines or the component has no components of its own.
 * OrderLines numbers every component across all levels and derives its code from its parent's.
 */
#include "sales/services/ArticleSetWalker.h"

#include "base/Error.h"
#include "platform/firebird/Statement.h"
#include "platform/firebird/Transaction.h"

#include <QMap>
#include <QStringList>

namespace kv::sales {

namespace {

// anzahl_position counts the component's own rows in t_artikelset; a count above zero marks it as
// a set.
const QString kComponentsSql = QStringLiteral(
    "select a.set_position, a.menge, a.set_extern,"
    " (select count(*) from t_artikelset a2 where a2.sonpr_nr=a.set_position) as anzahl_position"
    " from t_artikelset a where a.sonpr_nr=:nr order by a.posnr, a.nr");

struct Walker {
    kv::fb::Statement components;
    const std::function<bool(const SetNode&)>& visit;
    QList<int> path;

    // The path starts with the root, so a component equal to the root or to any set above it is a
    // cycle. With path 10, 20 and a component 10, the message names 10 → 20 → 10. The root's
    // components get level 1.
    void Expand(int parent, double quantity)
    {
        // Read the level first: the statement is reused by the deeper levels.
        QList<SetNode> nodes;
        components.setParam(QStringLiteral("nr"), parent);
        {
            kv::fb::Cursor c(components);
            while (c.next()) {
                SetNode n;
                n.sonprNr = int(c.asInt64("SET_POSITION"));
                n.parentSonprNr = parent;
                n.menge = c.asDouble("MENGE");
                n.quantity = n.menge * quantity;
                n.isSet = c.asInt64("ANZAHL_POSITION") > 0;
                n.external = c.asInt64("SET_EXTERN") == 1;
                n.level = int(path.size());
                nodes << n;
            }
        }
        for (const SetNode& n : nodes) {
            if (path.contains(n.sonprNr))
                throw kv::Error(ArticleSetWalker::CycleText(path + QList<int>{n.sonprNr}));
            // A declined node still passes the cycle check, but its own components are never read.
            if (!visit(n) || !n.isSet)
                continue;
            path << n.sonprNr;
            Expand(n.sonprNr, n.quantity);
            path.removeLast();
        }
    }
};

} // namespace

void ArticleSetWalker::Walk(kv::fb::Transaction& tx, int root, double quantity,
                            const std::function<bool(const SetNode&)>& visit)
{
    Walker w{kv::fb::Statement(tx, kComponentsSql), visit, {root}};
    w.Expand(root, quantity);
}

QString ArticleSetWalker::ComponentCode(const QString& parentCode, bool isSet, bool external)
{
    QString code = QStringLiteral("ISXX");
    if (isSet)
        code += QLatin1Char('+');
    if ((parentCode.isEmpty() || parentCode.startsWith(QLatin1Char('E'))) && !external)
        code += QLatin1Char('P');
    return code;
}

QList<SetLine> ArticleSetWalker::OrderLines(kv::fb::Transaction& tx, int root, double quantity, const QString& headerUpos)
{
    QList<SetLine> lines;
    QMap<int, QString> codeOfLevel{{0, headerUpos}}; // the parent code of each depth
    int counter = 0;
    // The header itself has number 01; its components go on from there across all levels.
    if (headerUpos.mid(2, 2).toInt() > 0)
        counter = headerUpos.mid(2, 2).toInt();
    Walk(tx, root, quantity, [&](const SetNode& n) {
        // Because the walk is depth first, the entry one level up is always the current parent's
        // code. Example: header "IS01+P" sets counter to 1, so the first component gets 02. Its
        // code has no "P" because the parent neither is empty nor starts with "E", so the line is
        // closed.
        const QString code = ComponentCode(codeOfLevel.value(n.level - 1), n.isSet, n.external);
        codeOfLevel[n.level] = code;
        ++counter;
        SetLine line;
        line.sonprNr = n.sonprNr;
        line.bestellmenge = n.quantity;
        // The running number has at least two digits; from 100 on it has three.
        line.upos = QString(code).replace(QStringLiteral("XX"), QStringLiteral("%1").arg(counter, 2, 10, QLatin1Char('0')));
        line.closed = !code.contains(QLatin1Char('P'));
        lines << line;
        return true;
    });
    return lines;
}

QString ArticleSetWalker::CycleText(const QList<int>& path)
{
    QStringList names;
    for (int nr : path)
        names << QString::number(nr);
    return QStringLiteral("Das Artikelset enthält sich selbst (%1). Die Set-Positionen wurden nicht aktualisiert!")
        .arg(names.join(QStringLiteral(" → ")));
}

} // namespace kv::sales
