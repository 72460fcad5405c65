#pragma once
// Walks the components of an article set (t_artikelset) depth first. The walk keeps its path:
// a set that contains itself, directly or through other sets, is refused with kv::Error before
// the caller writes anything. A component used in two branches is visited in each.
#include <QList>
#include <QString>

#include <functional>

namespace kv::fb {
class Transaction;
}

namespace kv::sales {

struct SetNode {
    int sonprNr = 0;       // the component's customer article
    int parentSonprNr = 0;
    double menge = 0;      // per set
    double quantity = 0;   // menge × the parent's quantity
    bool isSet = false;    // has components of its own
    bool external = false; // set_extern
    int level = 1;         // 1 = component of the root
};

// One position line of an expanded set in an order.
struct SetLine {
    int sonprNr = 0;
    double bestellmenge = 0;
    QString upos;          // the code with its running two-digit number
    bool closed = false;   // abschluss 1: the code has no "P"
};

class ArticleSetWalker {
public:
    // The components of `root` with their quantities; `visit` returns false to skip a node's
    // own components. Throws kv::Error naming the cycle.
    static void Walk(kv::fb::Transaction& tx, int root, double quantity,
                     const std::function<bool(const SetNode&)>& visit);

    // The position lines of an order's set header with code `headerUpos` (e.g. "IS01+P").
    static QList<SetLine> OrderLines(kv::fb::Transaction& tx, int root, double quantity, const QString& headerUpos);

    // The code of a component: "ISXX", "+" for a set, "P" when the parent code is empty or
    // starts with "E" and the component is not external.
    static QString ComponentCode(const QString& parentCode, bool isSet, bool external);

    static QString CycleText(const QList<int>& path);
};

} // namespace kv::sales
