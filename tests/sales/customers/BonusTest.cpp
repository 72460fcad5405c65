// The customer bonus: calculation, archive, the NAME rule and the pop-up lists.
#include "CustomerFixture.h"

#include "platform/firebird/Transaction.h"
#include "sales/customers/BonusCalculation.h"

using namespace kv::sales::customers;
using kvtest::count;
using kvtest::exec;
using kvtest::scalarText;

namespace {

// One t_kundenbonus row as rules() writes it. von and bis are the turnover bracket and prozent is
// the percentage, and a null QVariant is stored as NULL.
struct RuleRow {
    int pos;
    QString name;
    int info;
    // A nonzero link goes to kdnr_link, so the row counts that customer's sales, as the pool cases
    // show.
    int link; // 0: own rule
    QVariant von, bis, prozent;
    int year;        // period 1.1.–31.12.; 0: inherited
    QVariant umsatz; // typed turnover of info rules
};

// Expected text of one rule after the calculation. It is compared only after both sides are put
// through the same number form.
struct Expect {
    QString umsatz; // "<null>" when empty
    QString bonus;
};

// Customer 100001 owns the rules in most cases, while 100002 and 100003 are the customers it
// pools.
class BonusTest : public kvtest::CustomerFixture {
protected:
    void SetUp() override
    {
        CustomerFixture::SetUp();
        addCustomer(100001, 1, QStringLiteral("Eigener Kunde"));
        addCustomer(100002, 1, QStringLiteral("Filiale Nord"));
        addCustomer(100003, 1, QStringLiteral("Filiale Süd"));
    }
    // Each call writes a new delivery note dated 30 June of the given year, numbered from m_note.
    void sale(int kdnr, int year, double value)
    {
        exec(*db,
             QStringLiteral(
                 "insert into t_lieferschein (nr, kdnr, leistungsdatum, rechnungswert_eur) values (?, ?, ?, ?)"),
             {++m_note, kdnr, QDateTime(QDate(year, 6, 30), QTime(0, 0)), value});
    }
    // Rows are inserted in the given order, and their generated nr values come back in that order,
    // so expected lists can index them by row.
    QList<int> rules(int kdnr, const QList<RuleRow>& rows)
    {
        QList<int> nrs;
        for (const RuleRow& r : rows) {
            // A year of 0 leaves gueltig_von and gueltig_bis NULL, which the cases use for rows
            // that take the period of an earlier row.
            const QVariant von = r.year ? QVariant(QDateTime(QDate(r.year, 1, 1), QTime(0, 0))) : QVariant();
            const QVariant bis = r.year ? QVariant(QDateTime(QDate(r.year, 12, 31), QTime(0, 0))) : QVariant();
            nrs << kvtest::scalar(
                       *db,
                       QStringLiteral("insert into t_kundenbonus (kdnr, pos, name, info, kdnr_link, umsatz_von,"
                                      " umsatz_bis, bonusprozent, gueltig_von, gueltig_bis, umsatz)"
                                      " values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) returning nr"),
                       {kdnr, r.pos, r.name, r.info, r.link ? QVariant(r.link) : QVariant(), r.von, r.bis, r.prozent,
                        von, bis, r.umsatz})
                       .toInt();
        }
        return nrs;
    }
    // The column name is pasted into the SQL text, so only literal column names are passed. A NULL
    // comes back as "<null>".
    QString value(const char* column, int nr)
    {
        return scalarText(*db,
                          QStringLiteral("select ") + QString::fromLatin1(column)
                              + QStringLiteral(" from t_kundenbonus where nr=?"),
                          {nr});
    }
    // Counter for delivery note numbers, so the first note gets 1.
    int m_note = 0;
};

// Case 1: the bracket 10000–50000 at 3 % is inherited by rows 2 and 3. 40000 gives 1200, while
// 60000 lies above the bracket and gets no bonus, yet that row still counts as written. Case 2:
// the own rule gets 50000, the two pools' sum, at 2 %, giving 1000, and the customer's own 99999
// is not counted. Case 4: the info rule's turnover is its typed 12345.6, not the 77777 of sales,
// and only the own rule counts as written.
TEST_F(BonusTest, CalculationOverInheritedValuesAndPools)
{
    const QVariant none;
    struct Case {
        const char* what;
        QList<std::tuple<int, int, double>> sales; // customer, year, invoice value
        QList<RuleRow> rows;
        QList<Expect> expected; // per row
        int written;
    } cases[] = {
        {"inherited bracket 10000-50000 / 3 %",
         {{100001, 2025, 20000}, {100001, 2026, 40000}, {100001, 2024, 60000}},
         {{1, "Bonus", 0, 0, 10000, 50000, 3, 2025, none},
          {2, "Bonus", 0, 0, none, none, none, 2026, none},
          {3, "Bonus", 0, 0, none, none, none, 2024, none}},
         {{"20000", "600"}, {"40000", "1200"}, {"60000", "<null>"}},
         3},
        {"two pools and an own rule, pool inside the bracket",
         {{100002, 2025, 30000}, {100003, 2025, 20000}, {100001, 2025, 99999}},
         {{1, "100002", 0, 100002, 10000, 100000, 2, 2025, none},
          {2, "100003", 0, 100003, none, none, none, 0, none},
          {3, "Bonus", 0, 0, none, none, none, 0, none}},
         {{"30000", "600"}, {"20000", "400"}, {"50000", "1000"}},
         3},
        {"pool outside the bracket stays open for the next own rule",
         {{100002, 2025, 30000}, {100003, 2025, 20000}},
         {{1, "100002", 0, 100002, 10000, 40000, 2, 2025, none},
          {2, "100003", 0, 100003, none, none, none, 0, none},
          {3, "Bonus", 0, 0, none, none, none, 0, none},
          {4, "Bonus", 0, 0, 40000, 100000, 1, 0, none}},
         {{"30000", "300"}, {"20000", "200"}, {"<null>", "<null>"}, {"50000", "500"}},
         4},
        {"a pooled info rule adds its typed turnover",
         {{100002, 2025, 77777}},
         {{1, "100002", 1, 100002, none, none, none, 2025, 12345.6}, {2, "Bonus", 0, 0, 0, 1000000, 5, 0, none}},
         {{"12345.6", "617.3"}, {"12345.6", "617.28"}},
         1},
    };
    for (const Case& c : cases) {
        // Each case starts from empty tables, so rules and sales from an earlier case cannot
        // change its sums.
        exec(*db, QStringLiteral("delete from t_kundenbonus"));
        exec(*db, QStringLiteral("delete from t_lieferschein"));
        for (const auto& [kdnr, year, v] : c.sales)
            sale(kdnr, year, v);
        const QList<int> nrs = rules(100001, c.rows);
        kv::fb::Transaction tx(*db);
        // The calculation day, 15 January 2026, is also what the written rules must carry in
        // stand_der_bearbeitung.
        EXPECT_EQ(CalculateBonus(tx, 100001, QDate(2026, 1, 15)), c.written) << c.what;
        tx.commit();
        for (int i = 0; i < nrs.size(); ++i) {
            auto number = [](const QString& s) { return s == "<null>" ? s : QString::number(s.toDouble()); };
            EXPECT_EQ(number(value("umsatz", nrs[i])), c.expected[i].umsatz) << c.what << " rule " << i + 1;
            EXPECT_EQ(number(value("bonus", nrs[i])), c.expected[i].bonus) << c.what << " rule " << i + 1;
        }
        // Written rules carry the day of the calculation; info rules are left alone.
        EXPECT_EQ(count(*db, QStringLiteral("select count(*) from t_kundenbonus where stand_der_bearbeitung=?"),
                        {QDateTime(QDate(2026, 1, 15), QTime(0, 0))}),
                  c.written)
            << c.what;
    }
}

TEST_F(BonusTest, RunTellsTheResultAndAFailureRollsBack)
{
    const QVariant none;
    sale(100001, 2025, 20000);
    const QList<int> nrs = rules(100001, {{1, "Bonus", 0, 0, 0, 50000, 3, 2025, none}});
    auto conn = kvtest::TestDatabase::connect(path);

    // Answering No to the confirmation makes the run return false and write nothing.
    prompts.No();
    EXPECT_FALSE(RunBonusCalculation(*conn, 100001, QDate(2026, 1, 15)));
    EXPECT_EQ(value("stand_der_bearbeitung", nrs[0]), "<null>");

    prompts.Yes();
    EXPECT_TRUE(RunBonusCalculation(*conn, 100001, QDate(2026, 1, 15)));
    EXPECT_EQ(prompts.texts(kv::PromptKind::Information),
              QStringList{"Es wurden 1 Bonusregeln erfolgreich aktualisiert!"});
    // Each of the two runs so far asked the same question once.
    EXPECT_EQ(prompts.texts(kv::PromptKind::Confirmation), QStringList(2, BonusCalculationQuestion()));

    // No rule to write.
    prompts.Yes();
    // Customer 100002 has no rules: the run still returns true, but it shows a warning instead of
    // the information.
    EXPECT_TRUE(RunBonusCalculation(*conn, 100002, QDate(2026, 1, 15)));
    EXPECT_EQ(prompts.texts(kv::PromptKind::Warning), QStringList{"Es wurden keine Bonusregeln aktualisiert!"});

    // A write the database refuses: nothing stays, the error is shown instead of the result.
    exec(*db, QStringLiteral("delete from t_kundenbonus"));
    const QList<int> two =
        rules(100001, {{1, "Bonus", 0, 0, 0, 50000, 1, 2025, none}, {2, "Bonus", 0, 0, 0, 50000, 9, 2025, none}});
    // The run's connection is closed while the constraint is added and opened anew afterwards.
    conn.reset();
    exec(*db, QStringLiteral("alter table t_kundenbonus add constraint ck_test_bonus check (bonus < 1000)"));
    conn = kvtest::TestDatabase::connect(path);
    prompts.Yes();
    // Rule 2 would get 9 % of 20000, which is 1800 and breaks the constraint. Rule 1, at 200,
    // would pass, yet it stays unwritten too, so the whole run is rolled back.
    EXPECT_FALSE(RunBonusCalculation(*conn, 100001, QDate(2026, 1, 15)));
    EXPECT_EQ(value("stand_der_bearbeitung", two[0]), "<null>");
    EXPECT_EQ(value("bonus", two[0]), "<null>");
    EXPECT_EQ(prompts.texts(kv::PromptKind::Error).size(), 1);
    // Still only the information from the earlier successful run, so a failed run adds none.
    EXPECT_EQ(prompts.texts(kv::PromptKind::Information).size(), 1);
}

// After archiving rules 2 and 3, active copies of them take positions 2 and 3. The originals are
// kept as info rows at 5 and 6, below an empty row and an archive heading at position 3. The later
// rules move from 4 and 5 to 7 and 8.
TEST_F(BonusTest, ArchiveOfAMiddleBlockKeepsTheOtherRulesActive)
{
    const QVariant none;
    // Single and double quotes in the name, remark and note check that the copies carry such text
    // over unchanged.
    const QList<int> nrs = rules(100001,
                                 {{1, "Bonus", 0, 0, 0, 50000, 3, 2025, none},
                                  {2, "Kunde's \"Bonus\"", 0, 0, 100, 200, 0, 2025, 0},
                                  {3, "Staffel", 0, 100002, none, none, 2, 0, none},
                                  {4, "Bonus", 0, 0, none, none, 4, 0, none},
                                  {5, "Info", 1, 0, none, none, none, 0, 5000}});
    exec(*db, QStringLiteral("update t_kundenbonus set bemerkung=?, notiz=? where nr=?"),
         {QStringLiteral("it's"), QStringLiteral("a 'b' \"c\""), nrs[1]});
    prompts.Yes();
    auto conn = kvtest::TestDatabase::connect(path);
    // The numbers are passed out of position order; the result still lists the copies by position.
    ASSERT_TRUE(RunBonusArchive(*conn, 100001, {nrs[2], nrs[1]}));

    QStringList listed;
    kv::fb::Transaction tx(*db);
    kv::fb::Cursor c(tx,
                     QStringLiteral("select nr, pos, name, info, kdnr_link, umsatz_von, umsatz, wurde_modifiziert"
                                    " from t_kundenbonus where kdnr=100001 order by pos, nr"));
    QList<qint64> copies;
    while (c.next()) {
        listed << QStringLiteral("%1 %2 %3").arg(c.asInt64("POS")).arg(c.asString("NAME")).arg(c.asInt64("INFO"));
        // Only the new copies are newer rows at positions up to 3 whose name is neither empty nor
        // the archive heading, and ordering by pos puts the copy of rule 2 first.
        if (!nrs.contains(int(c.asInt64("NR"))) && c.asInt64("POS") <= 3 && !c.asString("NAME").contains("Archiv")
            && !c.asString("NAME").isEmpty())
            copies << c.asInt64("NR");
    }
    EXPECT_EQ(listed,
              (QStringList{"1 Bonus 0", "2 Kunde's \"Bonus\" 0", "3 Staffel 0", "3  1", "3 ** Archiv *** 1",
                           "5 Kunde's \"Bonus\" 1", "6 Staffel 1", "7 Bonus 0", "8 Info 1"}));
    ASSERT_EQ(copies.size(), 2);
    EXPECT_EQ(scalarText(*db, QStringLiteral("select bemerkung from t_kundenbonus where nr=?"), {copies[0]}), "it's");
    EXPECT_EQ(scalarText(*db, QStringLiteral("select notiz from t_kundenbonus where nr=?"), {copies[0]}),
              "a 'b' \"c\"");
    // The copy keeps the typed turnover 0, and the copy of rule 3 keeps its link while
    // wurde_modifiziert is 0.
    EXPECT_EQ(count(*db, QStringLiteral("select count(*) from t_kundenbonus where nr=? and umsatz=0"), {copies[0]}), 1);
    EXPECT_EQ(count(*db, QStringLiteral("select kdnr_link from t_kundenbonus where nr=?"), {copies[1]}), 100002);
    EXPECT_EQ(count(*db, QStringLiteral("select wurde_modifiziert from t_kundenbonus where nr=?"), {copies[1]}), 0);
    EXPECT_EQ(prompts.texts(kv::PromptKind::Confirmation), QStringList{BonusArchiveQuestion()});
}

// Setting NAME to a known customer number links that customer, puts its name into BEMERKUNG,
// clears the bracket and percentage and makes the row a non-info rule. Any other text clears the
// link and leaves the rest as it was. An unknown number also sets the remark "Kdnr nicht
// bekannt!", and a number followed by more text is not taken as a number.
TEST_F(BonusTest, NameTurnsARowIntoAPooledRuleOnlyForACustomerNumber)
{
    struct Case {
        const char* name;
        QVariant link;
        QString bemerkung;
        bool cleared;
    } cases[] = {
        {"100002", 100002, QStringLiteral("Filiale Nord"), true},
        {"abc", QVariant(), QStringLiteral("alt"), false},
        {"999998", QVariant(), QStringLiteral("Kdnr nicht bekannt!"), false},
        {"100002 or 1=1", QVariant(), QStringLiteral("alt"), false},
    };
    const QVariant none;
    // The row starts as an info rule linked to 100003 with a bracket and a percentage, so each
    // effect of the rule shows.
    rules(100001, {{1, "Bonus", 1, 100003, 100, 200, 3, 2025, 5}});
    exec(*db, QStringLiteral("update t_kundenbonus set bemerkung='alt'"));
    auto w = open(1);
    ASSERT_TRUE(w.customers().locate({QStringLiteral("NR")}, {100001}));
    kv::TOBK_Query& bonus = w.data->Bonus();
    ASSERT_EQ(bonus.rowCount(), 1);
    for (const Case& c : cases) {
        bonus.edit();
        bonus.setValue(QStringLiteral("NAME"), QString::fromLatin1(c.name));
        EXPECT_EQ(bonus.value("KDNR_LINK").toInt(), c.link.toInt()) << c.name;
        EXPECT_EQ(bonus.value("KDNR_LINK").isNull(), c.link.isNull()) << c.name;
        EXPECT_EQ(bonus.value("BEMERKUNG").toString(), c.bemerkung) << c.name;
        EXPECT_EQ(bonus.value("UMSATZ_VON").isNull(), c.cleared) << c.name;
        EXPECT_EQ(bonus.value("BONUSPROZENT").isNull(), c.cleared) << c.name;
        EXPECT_EQ(bonus.value("INFO").toInt(), c.cleared ? 0 : 1) << c.name;
        // Cancelling restores the stored row, so each case starts from the same values.
        bonus.cancel();
    }
}

TEST_F(BonusTest, PopupListsNameThePoolingRulesAndThePooledCustomers)
{
    const QVariant none;
    const QList<int> into = rules(100002, {{1, "100001", 0, 100001, none, none, none, 0, none}});
    rules(100001,
          {{1, "100002", 0, 100002, none, none, none, 0, none},
           {2, "100003", 0, 100003, none, none, none, 0, none},
           {3, "100003", 0, 100003, none, none, none, 0, none},
           {4, "Bonus", 0, 0, none, none, none, 0, none}});
    auto w = open(1);
    // Entries take the form "rule nr - owning customer's name", listing rules of other customers
    // whose link points at 100001.
    EXPECT_EQ(w.data->RulesPoolingInto(100001), QStringList{QStringLiteral("%1 - Filiale Nord").arg(into[0])});
    // The two rules linking 100003 give one entry, and the unlinked own rule gives none.
    EXPECT_EQ(w.data->CustomersPooledBy(100001), (QStringList{"100002 - Filiale Nord", "100003 - Filiale Süd"}));
    EXPECT_TRUE(w.data->CustomersPooledBy(100003).isEmpty());
}

} // namespace
