// The set walker on real t_artikelset rows: codes, running numbers, quantities, closed marks,
// a cycle refused with its path, a component in two branches expanded in each.
#include "sales/services/ArticleSetWalker.h"

#include "base/Error.h"
#include "platform/firebird/Transaction.h"
#include "support/Builders.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

using kv::sales::ArticleSetWalker;
using kv::sales::SetLine;
namespace build = kvtest::build;

namespace {

// Each test gets a fresh database and one customer, and every article built belongs to that
// customer.
class ArticleSetWalkerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        db = kvtest::TestDatabase::connect(kvtest::TestDatabase::fresh());
        kdnr = build::customer(*db).nr;
    }
    // Creates a customer article and returns its number, which serves as set or as component.
    int item() { return build::customerArticle(*db, {.kdnr = kdnr}).nr; }
    // Links a component into a set with a quantity per set; external sets the link's setExtern
    // flag.
    void part(int set, int component, double menge, bool external = false)
    {
        build::setComponent(*db, {.set = set, .component = component, .menge = menge, .setExtern = external});
    }
    // Walks from the root with the given quantity and header code, and prints each line as "upos
    // number quantity closed".
    QStringList lines(int root, double quantity, const QString& header)
    {
        kv::fb::Transaction tx(*db);
        QStringList out;
        for (const SetLine& l : ArticleSetWalker::OrderLines(tx, root, quantity, header))
            out << QStringLiteral("%1 %2 %3 %4").arg(l.upos).arg(l.sonprNr).arg(l.bestellmenge).arg(l.closed ? 1 : 0);
        return out;
    }
    std::unique_ptr<kv::fb::Connection> db;
    int kdnr = 0;
};

TEST_F(ArticleSetWalkerTest, NestedSetGivesCodesCounterQuantitiesAndClosedMarks)
{
    const int set = item(), a = item(), b = item(), c = item(), d = item();
    part(set, a, 2);
    part(set, b, 3);        // b is a set itself
    part(b, c, 4);
    part(b, d, 1, true);    // external component
    auto L = [](const char* upos, int nr, double qty, int closed) {
        return QStringLiteral("%1 %2 %3 %4").arg(QLatin1String(upos)).arg(nr).arg(qty).arg(closed);
    };
    struct Case { const char* header; QStringList want; };
    // With quantity 10, a gets 10*2=20, b gets 10*3=30, c gets 30*4=120 and d gets 30*1=30.
    // Running numbers continue from the header's 01 depth first, so b's components follow b, and
    // "+" marks a line that is a set itself.
    const Case cases[] = {
        // internal set: nothing below it is produced on its own
        {"IS01+P", {L("IS02", a, 20, 1), L("IS03+", b, 30, 1), L("IS04", c, 120, 1), L("IS05", d, 30, 1)}},
        // external set: its direct internal components are produced ("P"); deeper levels are not
        {"ES01P+", {L("IS02P", a, 20, 0), L("IS03+P", b, 30, 0), L("IS04", c, 120, 1), L("IS05", d, 30, 1)}},
    };
    for (const Case& k : cases)
        EXPECT_EQ(lines(set, 10, QLatin1String(k.header)), k.want) << k.header;
    // With an empty header, the code takes the ISXX form, and the two flag pairs give the P and +
    // endings.
    EXPECT_EQ(ArticleSetWalker::ComponentCode(QString(), false, false), "ISXXP");
    EXPECT_EQ(ArticleSetWalker::ComponentCode(QString(), true, true), "ISXX+");
}

// With quantity 1 through x, the y1 branch gives z 1*2=2 and leaf 2*5=10, and the y2 branch gives
// z 2*2=4 and leaf 4*5=20. z appears once per branch with its own running number, so a shared
// component is not taken for a cycle.
TEST_F(ArticleSetWalkerTest, ComponentInTwoBranchesExpandsTwice)
{
    const int x = item(), y1 = item(), y2 = item(), z = item(), leaf = item();
    part(x, y1, 1);
    part(x, y2, 2);
    part(y1, z, 2);
    part(y2, z, 2);
    part(z, leaf, 5); // z is a set: the diamond's bottom has components of its own
    EXPECT_EQ(lines(x, 1, "IS01+P"),
              (QStringList{QStringLiteral("IS02+ %1 1 1").arg(y1), QStringLiteral("IS03+ %1 2 1").arg(z),
                           QStringLiteral("IS04 %1 10 1").arg(leaf), QStringLiteral("IS05+ %1 2 1").arg(y2),
                           QStringLiteral("IS06+ %1 4 1").arg(z), QStringLiteral("IS07 %1 20 1").arg(leaf)}));
}

TEST_F(ArticleSetWalkerTest, CycleIsRefusedWithItsPath)
{
    const int a = item(), b = item(), c = item(), self = item();
    part(a, b, 1);
    part(b, c, 1);
    part(c, a, 1);
    part(self, self, 1);
    struct Case { int root; QList<int> path; };
    // Each expected path starts at the root and ends at the article met a second time, which
    // covers a set that contains itself.
    const Case cases[] = {{a, {a, b, c, a}}, {b, {b, c, a, b}}, {self, {self, self}}};
    for (const Case& k : cases) {
        kv::fb::Transaction tx(*db);
        int visited = 0;
        try {
            // The callback returns false from the hundredth node on, so an unnoticed cycle cannot
            // run forever; the check below expects the refusal before that point.
            ArticleSetWalker::Walk(tx, k.root, 1, [&](const kv::sales::SetNode&) { return ++visited < 100; });
            ADD_FAILURE() << "no cycle found from " << k.root;
        } catch (const kv::Error& e) {
            EXPECT_EQ(e.message(), ArticleSetWalker::CycleText(k.path));
        }
        EXPECT_LT(visited, 100);
    }
    // CycleText joins the path with arrows and adds that the set lines were not updated.
    const QString text = ArticleSetWalker::CycleText({a, b, a});
    EXPECT_EQ(text, QStringLiteral("Das Artikelset enthält sich selbst (%1 → %2 → %1). "
                                   "Die Set-Positionen wurden nicht aktualisiert!")
                        .arg(a)
                        .arg(b));
}

} // namespace
