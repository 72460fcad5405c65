// The orders window's commands against a real database: article sets, copy, close, filtered
// close, the searches with hostile input and the pickup number.
#include "OrderFixture.h"

#include "platform/dataset/Dataset.h"
#include "platform/firebird/Statement.h"
#include "platform/firebird/Transaction.h"
#include "sales/services/ArticleSetWalker.h"

using kv::sales::orders::TAuftragData;
namespace build = kvtest::build;
using kvtest::exec;

namespace {

using TOBK_LookupFieldCopy = kv::TOBK_LookupField;

class AuftragCommandsTest : public kvtest::OrderFixture {
protected:
    // Renders each position of an order as "posnr/upos/quantity/closed", sorted by posnr and then
    // upos and joined by blanks. It reads through committed(), so only saved rows appear. A
    // missing upos leaves the middle part empty, so a plain first position with quantity 6000
    // reads "1//6000/0".
    QString lines(int orderNr)
    {
        return committed("select list(posnr || '/' || coalesce(upos, '') || '/' || cast(bestellmenge as integer) || '/' || abschluss, ' ')"
                         " from (select * from t_auftrags_pos where auftragsnr = ? order by posnr, upos)",
                         {orderNr});
    }
};

TEST_F(AuftragCommandsTest, SetRebuildReplacesTheComponentsAndACycleWritesNothing)
{
    const auto o = build::order(*db, {.positions = {{}}});
    auto item = [&] { return build::customerArticle(*db, {.kdnr = o.kdnr}).nr; };
    // Four customer articles form a two-level set: set holds a and b, and b in turn holds c.
    const int set = item(), a = item(), b = item(), c = item();
    build::setComponent(*db, {.set = set, .component = a, .menge = 2});
    build::setComponent(*db, {.set = set, .component = b, .menge = 1});
    build::setComponent(*db, {.set = b, .component = c, .menge = 3});
    // The set header as position 2, with a component left over from an older rebuild.
    exec(*db, "insert into t_auftrags_pos (nr, auftragsnr, posnr, upos, sonpr_nr, bestellmenge) "
              "values (gen_id(gen_auftrags_pos_nr, 1), ?, 2, 'ES01P+', ?, 100)", {o.nr, set});
    // The IS09P row for a is a leftover component. A correct rebuild must remove it rather than
    // keep it next to the new rows.
    exec(*db, "insert into t_auftrags_pos (nr, auftragsnr, posnr, upos, sonpr_nr, bestellmenge) "
              "values (gen_id(gen_auftrags_pos_nr, 1), ?, 2, 'IS09P', ?, 1)", {o.nr, a});
    open();
    ASSERT_TRUE(at(o.nr));
    ASSERT_TRUE(positions().locate({"UPOS"}, {"ES01P+"}));
    // Worked numbers: the header quantity 100 times menge 2 for a gives IS02P 200, b at menge 1
    // gives IS03+P 100, and c under b at menge 3 gives IS04 300. Position 1 is untouched and the
    // stale IS09P row is gone.
    EXPECT_TRUE(data->RebuildSet());
    EXPECT_EQ(lines(o.nr), "1//6000/0 2/ES01P+/100/0 2/IS02P/200/0 2/IS03+P/100/0 2/IS04/300/1");
    // The IS04 row carries c's article number, so the nested component was resolved down to c
    // itself.
    EXPECT_EQ(committed("select artikelnr from t_auftrags_pos where auftragsnr = ? and upos = 'IS04'", {o.nr}),
              committed("select artikelnr from t_sonderpreise where nr = ?", {c}));

    // c contains the set again: the rebuild stops with the path and leaves the rows as they were.
    build::setComponent(*db, {.set = c, .component = set, .menge = 1});
    // The snapshot is taken after the back edge from c to set exists, so a refused rebuild can be
    // compared row for row.
    const QString before = lines(o.nr);
    ASSERT_TRUE(positions().locate({"UPOS"}, {"ES01P+"}));
    EXPECT_FALSE(data->RebuildSet());
    EXPECT_EQ(lines(o.nr), before);
    // Exactly one error is expected: the cycle path set, b, c, set in walking order. This also
    // shows that the first rebuild raised no error.
    EXPECT_EQ(prompts.texts(kv::PromptKind::Error),
              QStringList{kv::sales::ArticleSetWalker::CycleText({set, b, c, set})});
}

TEST_F(AuftragCommandsTest, SetArticleOnANewPositionGetsItsCodeAndIsExpandedAfterSaving)
{
    // The order starts without positions, so the first appended set header gets posnr 1 and the
    // second gets posnr 2.
    const auto o = build::order(*db, {.positions = {}});
    exec(*db, "update t_auftrag set werk_text = 'Werk Ingolstadt' where nr = ?", {o.nr});
    auto item = [&](int werk) { return build::customerArticle(*db, {.kdnr = o.kdnr, .werk = werk}).nr; };
    // internal is a plant-2 article, while external and part are plant-1 articles. The order's
    // plant text is set so a plant mismatch can be named in the hint.
    const int internal = item(2), external = item(1), part = item(1);
    build::setComponent(*db, {.set = internal, .component = part, .menge = 4});
    build::setComponent(*db, {.set = external, .component = part, .menge = 2});
    // set_extern on external and lagerauftrag on internal are the only differences that decide
    // each header's UPOS code and hint.
    exec(*db, "update t_sonderpreise set set_extern = 1 where nr = ?", {external});
    exec(*db, "update t_sonderpreise set lagerauftrag = 1 where nr = ?", {internal});
    open();
    ASSERT_TRUE(at(o.nr));

    struct Case { int article; const char* upos; const char* hint; const char* lines; };
    const Case cases[] = {
        {internal, "IS01+P",
         "Lagerartikel -> kein Lohnschein!\r\n\r\nACHTUNG -> Artikel ist nicht für Werk Ingolstadt vorgesehen!",
         "1/IS01+P/10/0 1/IS02/40/1"},
        {external, "ES01P+", "", "1/IS01+P/10/0 1/IS02/40/1 2/ES01P+/10/0 2/IS02P/20/0"},
    };
    // The cases share one window in order, so the second case's expected lines still contain the
    // first case's rows.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.upos);
        positions().append();
        positions().setValue("SONPR_NR", c.article);
        EXPECT_EQ(positions().value("UPOS").toString(), QLatin1String(c.upos));
        // Only the internal article is hinted: the stock line comes from lagerauftrag, and the
        // plant warning comes because it is a plant-2 article. The external article leaves the
        // hint empty.
        EXPECT_EQ(data->hint, QString::fromUtf8(c.hint));
        positions().setValue("BESTELLMENGE", 10);
        EXPECT_EQ(positions().value("PREIS").toDouble(), 1100); // the header of a set is priced
        // Yes answers the set-update question asked on post. With quantity 10, part at menge 4
        // expands to IS02 40 under the internal header and at menge 2 to IS02P 20 under the
        // external one.
        prompts.Yes();
        positions().post();
        EXPECT_EQ(lines(o.nr), QLatin1String(c.lines));
    }
    // One question per posted header shows that the expansion is confirmed on every post and not
    // remembered.
    EXPECT_EQ(prompts.texts(), (QStringList{"Artikelset-Positionen aktualisieren?", "Artikelset-Positionen aktualisieren?"}));
}

TEST_F(AuftragCommandsTest, LookupsListArticlesScalesAndShipToAddressesOfTheOrder)
{
    // The second ship-to address has an end of validity in the past; the last assertion checks
    // that it is not offered.
    const auto k = build::customer(*db, {.shipTo = {{.name = "Lager Nord"}, {.name = "Alt", .gueltigBis = {2020, 12, 31}}}});
    auto article = [&](int werk, QList<build::PriceScaleOptions> scales = {build::PriceScaleOptions{}}) {
        return build::customerArticle(*db, {.kdnr = k.nr, .werk = werk, .scales = scales}).nr;
    };
    // a1 gets three scales in unsorted order, one of them with an end date, to check the lookup's
    // ordering and its AKTUELL marker.
    const int a1 = article(1, {{.menge = 5000, .preis = 8}, {.menge = 0, .preis = 10},
                               {.menge = 1000, .preis = 9, .gueltigBis = {2025, 12, 31}}});
    // hidden (anzeige 0) and ediOnly (edi 1, with a call-off at the first ship-to) must stay out
    // of the plain lookup. a2 is a plant-2 article.
    const int a2 = article(2), hidden = article(1), ediOnly = article(1);
    exec(*db, "update t_sonderpreise set anzeige = 0 where nr = ?", {hidden});
    exec(*db, "update t_sonderpreise set edi = 1 where nr = ?", {ediOnly});
    exec(*db, "insert into t_edi_sachnr (nr, kdnr, versand_nr, sonpr_nr) values (1, ?, ?, ?)", {k.nr, k.shipToIds[0], ediOnly});
    // foreignStandard belongs to another customer but carries the standard flag, so it is still
    // offered here.
    const int foreignStandard = build::customerArticle(*db, {.werk = 2}).nr;
    exec(*db, "update t_sonderpreise set standard = 1 where nr = ?", {foreignStandard});
    const auto o = build::order(*db, {.kdnr = k.nr, .positions = {{.sonprNr = a1}}});

    // Copies the lookup definition registered for a field of owner and lets its
    // OnOBKAssignQueryEvent set up a fresh query on the test connection. It then collects one
    // column from every row and returns the values with the definition's SearchField.
    auto rows = [&](kv::TOBK_Query& owner, const char* field, const char* column) {
        kv::TOBK_Query query(*connection);
        TOBK_LookupFieldCopy def = *owner.lookupFor(QLatin1String(field));
        def.OnOBKAssignQueryEvent(def, query);
        query.open();
        QStringList out;
        for (int row = 0; query.setCurrentRow(row); ++row)
            out << query.value(QLatin1String(column)).toString();
        return std::pair{out, def.SearchField};
    };
    struct Case { bool admin; int edi; QStringList nrs; };
    const Case cases[] = {
        {false, 0, {QString::number(a1), QString::number(foreignStandard)}}, // plant 1; standard articles of anyone
        {true, 0, {QString::number(a1), QString::number(a2), QString::number(foreignStandard)}},
        {false, 1, {QString::number(ediOnly)}}, // EDI orders: articles with a call-off only
    };
    // Each case first writes the order's EDI flag to the database, then opens the window with its
    // own user. data.reset() at the end drops the window before the next open.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.admin);
        exec(*db, "update t_auftrag set edi = ? where nr = ?", {c.edi, o.nr});
        kv::sales::orders::OrderUser user;
        user.adminMode = c.admin;
        open(user);
        ASSERT_TRUE(at(o.nr));
        auto [nrs, search] = rows(positions(), "sonpr_nr", "NR");
        // Numeric sorting makes the comparison independent of the row order the lookup delivers.
        std::sort(nrs.begin(), nrs.end(), [](const QString& x, const QString& y) { return x.toInt() < y.toInt(); });
        EXPECT_EQ(nrs, c.nrs);
        EXPECT_EQ(search, "NR");
        data.reset();
    }

    open();
    ASSERT_TRUE(at(o.nr)); // ordered 02.02.2026
    // AKTUELL is "x" for the scales still valid on the order date and empty for the 1000 scale,
    // whose end date has passed.
    const auto [aktuell, priceColumn] = rows(positions(), "preis", "AKTUELL");
    EXPECT_EQ(aktuell, (QStringList{"x", "", "x"})); // quantities 0, 1000 (expired), 5000
    EXPECT_EQ(priceColumn, "PREIS");
    // The same rows read as PREIS give 10, 9, 8 for quantities 0, 1000 and 5000, so the lookup
    // sorts by quantity and not by insertion order.
    EXPECT_EQ(rows(positions(), "preis", "PREIS").first, (QStringList{"10", "9", "8"}));
    EXPECT_EQ(rows(orders(), "v_nr", "NAME").first, QStringList{"Lager Nord"}); // the expired address is not offered
}

TEST_F(AuftragCommandsTest, CopyThreeTimesGivesNewNumbersAndResetsTheMarks)
{
    // The second of the two positions is marked closed, planned and printed, and is coded IS02, to
    // show what copying resets.
    const auto o = build::order(*db, {.positions = {{}, {}}});
    exec(*db, "update t_auftrag set bestaetigung = 1, bestaetigung_datum = '01.02.2026', abschlusstag = 'PO-77', "
              "zeit = '09:30' where nr = ?", {o.nr});
    exec(*db, "update t_auftrags_pos set abschluss = 1, abschluss_datum = '03.02.2026', geplant = 1, ls_gedruckt = 1, "
              "upos = 'IS02' where nr = ?", {o.positionNrs[1]});
    open();
    ASSERT_TRUE(at(o.nr));
    // Field rules do not run while copying: a delivery stop set since does not stop the copy.
    exec(*db, "update t_kunden set lieferstop = 1 where nr = ?", {o.kdnr});
    const QList<int> made = data->CopyOrder(3);
    ASSERT_EQ(made.size(), 3);
    // Copying three times shows no question and no message at all.
    EXPECT_TRUE(prompts.texts().isEmpty());
    QSet<QString> numbers;
    for (int nr : made) {
        SCOPED_TRACE(nr);
        EXPECT_NE(nr, o.nr);
        numbers << committed("select auftragsnr from t_auftrag where nr = ?", {nr});
        // Each copy keeps the customer, abschlusstag and time. It resets the confirmation to 0
        // with no date, leaves termin and fertigwoche empty, and takes the fixture's current day
        // as the order date.
        EXPECT_EQ(committed("select kdnr || '|' || abschlusstag || '|' || zeit || '|' || bestaetigung || '|' || "
                            "coalesce(cast(bestaetigung_datum as varchar(30)), '-') || '|' || coalesce(termin, '-') || '|' || "
                            "coalesce(fertigwoche, '-') || '|' || auftragsdatum from t_auftrag where nr = ?",
                            {nr}),
                  QStringLiteral("%1|PO-77|09:30|0|-|-|-|11-MAR-2026").arg(o.kdnr));
        // The closed IS02 position comes back open with its quantity. The sum of planned, printed
        // and closing dates must be 0 on every copied position.
        EXPECT_EQ(lines(nr), "1//6000/0 2/IS02/6000/0");
        EXPECT_EQ(committed("select sum(geplant) + sum(ls_gedruckt) + count(abschluss_datum) from t_auftrags_pos where auftragsnr = ?", {nr}),
                  "0");
    }
    // Adding the original's auftragsnr and expecting four distinct values proves that each copy
    // drew a new order number.
    numbers << QString::number(o.auftragsnr);
    EXPECT_EQ(numbers.size(), 4);
    // A count of 21 is outside the accepted range, so nothing is created and an empty list comes
    // back.
    EXPECT_EQ(data->CopyOrder(21), QList<int>{}); // 1 to 20 copies only
}

TEST_F(AuftragCommandsTest, CloseAsksThenClosesAndTheListDropsTheOrder)
{
    const auto o = build::order(*db);
    open();
    ASSERT_TRUE(at(o.nr));
    // No on the confirmation leaves the order open in the database.
    prompts.No();
    data->CloseOrder();
    EXPECT_EQ(committed("select abschluss from t_auftrag where nr = ?", {o.nr}), "0");
    prompts.Yes();
    data->CloseOrder();
    EXPECT_EQ(committed("select abschluss || ' ' || abschluss_datum from t_auftrag where nr = ?", {o.nr}), "1 11-MAR-2026");
    // Once closed, the order leaves the current list; SetArchive(true) makes it reachable again.
    EXPECT_FALSE(at(o.nr)); // current orders only
    data->SetArchive(true);
    ASSERT_TRUE(at(o.nr));
    // Closing an order that is already closed asks nothing and only reports it.
    data->CloseOrder();
    // With rights cleared, closing a fresh current order is refused without a question. The
    // expected list therefore holds only two questions, both from the first two calls.
    rights.clear();
    const auto other = build::order(*db);
    data->SetArchive(false);
    ASSERT_TRUE(at(other.nr));
    data->CloseOrder();
    EXPECT_EQ(prompts.texts(),
              (QStringList{"Auftrag jetzt abschließen?", "Auftrag jetzt abschließen?", "Der Auftrag ist bereits abgeschlossen!",
                           "Der Auftrag kann nicht bearbeitet werden!"}));
}

TEST_F(AuftragCommandsTest, FilteredCloseOfThreeThousandOrdersInChunks)
{
    const int kdnr = build::customer(*db).nr;
    {
        // All 3010 orders go through one prepared statement inside one transaction, which is
        // committed once.
        kv::fb::Transaction tx(*db);
        kv::fb::Statement ins(tx, "insert into t_auftrag (nr, auftragsnr, kdnr, werk, abschluss) values "
                                  "(gen_id(gen_auftrag_nr, 1), gen_id(gen_auftrag_klar_nr, 1), ?, ?, 0)");
        for (int i = 0; i < 3010; ++i) {
            ins.setParam(0, kdnr);
            ins.setParam(1, i < 10 ? 2 : 1); // ten orders of plant 2 stay out of the filter
            ins.execute();
        }
        tx.commit();
    }
    open();
    data->SetWerk(1);
    // The grid holds only part of the 3000 filtered orders, so CloseFiltered must close by the
    // filter itself rather than by the loaded rows.
    EXPECT_LT(orders().rowCount(), 3000); // the grid fetched a page only
    // Two answers are scripted: one for the general question and one for the second question,
    // which names the count.
    prompts.Yes().Yes();
    EXPECT_EQ(data->CloseFiltered(), 3000);
    EXPECT_EQ(prompts.texts(), (QStringList{"Alle gefilterten Aufträge jetzt abschließen?",
                                            "Wirklich alle 3000 gefilterten Aufträge jetzt abschließen?"}));
    // All 3000 plant-1 orders carry the closing flag and today's date, and the ten plant-2 orders
    // stay open.
    EXPECT_EQ(committed("select count(*) from t_auftrag where abschluss = 1 and abschluss_datum = '11.03.2026'"), "3000");
    EXPECT_EQ(committed("select count(*) from t_auftrag where abschluss = 0 and werk = 2"), "10");
    // Closed orders drop out of the current list, so the filtered grid is empty afterwards.
    EXPECT_TRUE(orders().isEmpty());

    // Without "001.100." nothing is asked or closed.
    rights.removeAll("001.100.");
    data->SetWerk(0);
    // With the right removed, the call returns 0 and the ten open orders remain open.
    EXPECT_EQ(data->CloseFiltered(), 0);
    EXPECT_EQ(committed("select count(*) from t_auftrag where abschluss = 0"), "10");
}

TEST_F(AuftragCommandsTest, SearchesRefuseHostileInputAndOpenTheArchive)
{
    const auto open1 = build::order(*db);
    const auto closed = build::order(*db);
    exec(*db, "update t_auftrag set abschluss = 1 where nr = ?", {closed.nr});
    const auto note = build::deliveryNote(*db, {.auftragNr = closed.nr});
    exec(*db, "update t_lieferschein set rechnungsnr = 4711 where nr = ?", {note.nr});
    open();
    ASSERT_TRUE(at(open1.nr));

    struct Case { const char* column; const char* text; bool found; const char* message; };
    const Case cases[] = {
        {"auftragsnr", "1 or 1=1", false, "Keine Suche wegen ungültiger Zeichen in der Auftragsnr. \"1 or 1=1\""},
        {"auftragsnr", "12a", false, "Keine Suche wegen ungültiger Zeichen in der Auftragsnr. \"12a\""},
        {"nr", "0; delete from t_auftrag", false,
         "Keine Suche wegen ungültiger Zeichen in der Auftragsnr. \"0; delete from t_auftrag\""},
        {"nr", "999999", false, "Auftrag \"999999\" nicht vorhanden."},
    };
    for (const Case& c : cases) {
        // A local ScriptedPrompts collects this case's messages. Each search fails with exactly
        // one message, and the current row stays on open1.
        kvtest::ScriptedPrompts local;
        EXPECT_FALSE(data->SearchOrder(QLatin1String(c.column), QString::fromUtf8(c.text))) << c.text;
        EXPECT_EQ(local.texts(), QStringList{QString::fromUtf8(c.message)});
        EXPECT_EQ(orders().value("NR").toInt(), open1.nr);
    }
    // A column argument that is not a plain column name throws kv::Error. The table still holds
    // both orders, so nothing ran against it.
    EXPECT_THROW(data->SearchOrder("nr=nr or 1", "1"), kv::Error);
    EXPECT_EQ(committed("select count(*) from t_auftrag"), "2");

    // A closed order: No keeps the archive off, Yes opens it and positions.
    prompts.No();
    // The closed order is outside the current list, so the search asks about the archive. No
    // returns false and leaves the archive off.
    EXPECT_FALSE(data->SearchOrder("auftragsnr", QString::number(closed.auftragsnr)));
    EXPECT_FALSE(data->Archive());
    prompts.Yes();
    EXPECT_TRUE(data->SearchOrder("auftragsnr", QString::number(closed.auftragsnr)));
    EXPECT_TRUE(data->Archive());
    EXPECT_EQ(orders().value("NR").toInt(), closed.nr);

    // The invoice search takes whole numbers only and retries in the archive.
    data->SetArchive(false);
    // "1 or 1=1" and "47.11" are not whole numbers, and 4712 matches no delivery note. All three
    // end in the same not-found message, which echoes the input.
    for (const char* text : {"1 or 1=1", "4712", "47.11"}) {
        kvtest::ScriptedPrompts local;
        EXPECT_FALSE(data->SearchInvoice(QLatin1String(text)));
        EXPECT_EQ(local.texts(), QStringList{QStringLiteral("Rechnungs-Nr. %1 nicht vorhanden!").arg(QLatin1String(text))});
    }
    // Surrounding blanks are accepted. Invoice 4711 sits on the closed order's delivery note, so
    // the search switches the archive on and lands on that order.
    EXPECT_TRUE(data->SearchInvoice(" 4711 "));
    EXPECT_TRUE(data->Archive());
    EXPECT_EQ(orders().value("NR").toInt(), closed.nr);
}

TEST_F(AuftragCommandsTest, QuickSearchOpensTheArchiveOrDropsTheFilterWhenAsked)
{
    const auto a = build::order(*db);
    const auto b = build::order(*db);
    const auto closed = build::order(*db);
    exec(*db, "update t_auftrag set abschluss = 1 where nr = ?", {closed.nr});
    open();
    // The window's filter now admits only a's customer; b lies outside it, which is why b's cases
    // ask to drop the filter.
    data->FilterBy({TAuftragData::KdnrCriterion() + QString::number(a.kdnr)});

    const QString notFound = QStringLiteral("Auftragsnr. nicht gefunden. Bitte überprüfen Sie die Eingabe.");
    const QString dropFilter = QStringLiteral("Diese Filterbedingungen zuvor entfernen?");
    const QString openArchive = QStringLiteral("Auftrag ist bereits abgeschlossen. Archiv öffnen und Suche wiederholen?");
    enum Answer { None, Yes, No };
    struct Case { QString text; Answer answer; bool found; int nr; QStringList shown; bool archive; };
    // The cases share one window in sequence. The No cases leave filter and archive as they were,
    // the fifth drops the filter to reach b, and the last opens the archive. The closed order's
    // question comes alone, without the filter question.
    const Case cases[] = {
        {"999999", None, false, a.nr, {notFound}, false},
        {"1 or 1=1", None, false, a.nr, {notFound}, false},
        {QString::number(b.auftragsnr), No, false, a.nr, {dropFilter, notFound}, false},
        {QString::number(closed.auftragsnr), No, false, a.nr, {openArchive}, false},
        {QString::number(b.auftragsnr), Yes, true, b.nr, {dropFilter}, false},
        {QString::number(closed.auftragsnr), Yes, true, closed.nr, {openArchive}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        kvtest::ScriptedPrompts local;
        if (c.answer == Yes)
            local.Yes();
        if (c.answer == No)
            local.No();
        EXPECT_EQ(data->QuickSearch(c.text), c.found);
        EXPECT_EQ(local.texts(), c.shown);
        EXPECT_EQ(orders().value("NR").toInt(), c.nr);
        EXPECT_EQ(data->Archive(), c.archive);
    }
}

// Criteria searched in the list hide an order as the window's own filter does.
TEST_F(AuftragCommandsTest, QuickSearchOffersToDropSearchedCriteria)
{
    const auto a = build::order(*db);
    const auto b = build::order(*db);
    open();
    // Criteria entered through the grid's own search mode, not FilterBy, are enough to hide b.
    orders().enterSearch();
    orders().setCriterion(QStringLiteral("KDNR"), QString::number(a.kdnr));
    orders().applySearch();
    ASSERT_FALSE(orders().searchWhere().isEmpty());
    ASSERT_FALSE(at(b.nr));

    kvtest::ScriptedPrompts no;
    no.No();
    // No keeps the criteria, so b stays hidden and the not-found message follows the question.
    EXPECT_FALSE(data->QuickSearch(QString::number(b.auftragsnr)));
    EXPECT_EQ(no.texts(), (QStringList{QStringLiteral("Diese Filterbedingungen zuvor entfernen?"),
                                       QStringLiteral("Auftragsnr. nicht gefunden. Bitte überprüfen Sie die Eingabe.")}));
    EXPECT_FALSE(orders().searchWhere().isEmpty()) << "No keeps the criteria";

    kvtest::ScriptedPrompts yes;
    yes.Yes();
    // Yes clears the grid's criteria before searching, so the search reaches b.
    EXPECT_TRUE(data->QuickSearch(QString::number(b.auftragsnr)));
    EXPECT_EQ(yes.texts(), QStringList{QStringLiteral("Diese Filterbedingungen zuvor entfernen?")});
    EXPECT_TRUE(orders().searchWhere().isEmpty());
    EXPECT_EQ(orders().value("NR").toInt(), b.nr);
}

TEST_F(AuftragCommandsTest, PickupNumberIsBoundAndNeedsTheOrderRight)
{
    const auto o = build::order(*db);
    open();
    ASSERT_TRUE(at(o.nr));
    // The text holds quotes, a where clause and a comment marker. Storing it unchanged shows it is
    // bound as a parameter value.
    const QString hostile = QStringLiteral("PU'7\" where 1=1 --");
    prompts.Text(hostile);
    EXPECT_TRUE(data->EnterPickupNumber());
    EXPECT_EQ(committed("select abschlusstag from t_auftrag where nr = ?", {o.nr}), hostile);
    // The input dialog was offered with an empty default, because the order had no pickup number
    // yet.
    EXPECT_EQ(prompts.offered(kv::PromptKind::Input), QStringList{QString()});
    // Exactly one order has a pickup number, so the update touched only the current row.
    EXPECT_EQ(committed("select count(*) from t_auftrag where abschlusstag is not null"), "1");

    rights.clear();
    // Without rights the call returns false. The expected error list holds the message for this
    // call and the one for the closed order below.
    EXPECT_FALSE(data->EnterPickupNumber());
    exec(*db, "update t_auftrag set abschluss = 1 where nr = ?", {o.nr});
    data->SetArchive(true);
    ASSERT_TRUE(at(o.nr));
    EXPECT_FALSE(data->EnterPickupNumber());
    EXPECT_EQ(prompts.texts(kv::PromptKind::Error),
              (QStringList{"Der Auftrag kann nicht bearbeitet werden!",
                           "Dieser Auftrag ist bereits abgeschlossen und kann nicht bearbeitet werden!"}));
}

} // namespace

// An article with a running blanket order shows the contract in the hint panel while its
// position is entered; an expired one shows nothing.
TEST_F(AuftragCommandsTest, RunningBlanketOrderOfTheArticleIsHinted)
{
    // The order starts without positions, so each case appends its own.
    const auto o = build::order(*db, {.positions = {}});
    const int running = build::customerArticle(*db, {.kdnr = o.kdnr}).nr;
    const int expired = build::customerArticle(*db, {.kdnr = o.kdnr}).nr;
    build::blanketOrder(*db, {.sonprNr = running, .name = QStringLiteral("Jahresvertrag"), .menge = 50000});
    // The second blanket order has a period that ended before the window's day.
    build::blanketOrder(*db, {.sonprNr = expired, .startdatum = {2024, 1, 1}, .enddatum = {2024, 12, 31}});
    open();
    // today is set after open and before any position is entered, so the hint is built against
    // this day.
    data->today = QDate(2026, 6, 15);
    ASSERT_TRUE(at(o.nr));
    const struct {
        int article;
        bool hinted;
    } cases[] = {{running, true}, {expired, false}};
    for (const auto& c : cases) {
        positions().append();
        positions().setValue("SONPR_NR", c.article);
        // The running contract appears with its name and start date. The second check shows that
        // the expired article's hint lacks the word entirely.
        EXPECT_EQ(data->hint.contains(QStringLiteral("A C H T U N G:\r\nRahmenauftrag:\tJahresvertrag vom 15.12.25")),
                  c.hinted)
            << data->hint.toStdString();
        EXPECT_EQ(data->hint.contains(QStringLiteral("Rahmenauftrag")), c.hinted) << data->hint.toStdString();
        // cancel discards the appended position, so the next case starts from the same list.
        positions().cancel();
    }
}
