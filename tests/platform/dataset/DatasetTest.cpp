/*
 * Tests for the dataset layer against the demo database, whose t_kunden holds six customers. The
 * groups cover opening and paging, locate and bookmarks, editing and posting, inserts with
 * generated or trigger-assigned keys, delete confirmation, field rules, master-detail, search
 * mode, the close questions of transactions, locks across connections, the bounded window of
 * resident rows, query hooks, the focused data source and the item model. Each test drives
 * fixture-owned queries through the Browse, Edit, Insert and Search states. Results are checked
 * through the dataset and through a separate connection that sees only committed rows. The
 * scripted prompts answer questions in the order the answers were queued.
 */
#include "DatasetFixture.h"

#include "platform/dataset/DataSource.h"
#include "platform/dataset/DatasetModel.h"
#include "platform/firebird/Decimal.h"
#include "platform/firebird/FbError.h"

#include <QSignalSpy>

using kv::DatasetState;

namespace {

// Returns all six demo customers in number order. name_gross is filled by a database trigger, and
// rabatt has scale 2.
const char* kCustomers = "select k.nr, k.name, k.ort, k.name_gross, k.telefon, k.rabatt from t_kunden k order by k.nr";

} // namespace

// ---------------------------------------------------------------- opening and scrolling

TEST_F(DatasetTest, OpensWithFieldsMetadataAndFetchesPagesOnDemand)
{
    // With a page size of 2, open fetches only the first page. recordCount then counts all six
    // rows without fetching any more of them.
    auto& q = query(kCustomers, "t_kunden");
    q.setPageSize(2);
    q.open();
    EXPECT_EQ(q.state(), DatasetState::Browse);
    EXPECT_EQ(q.rowCount(), 2);
    EXPECT_FALSE(q.allFetched());
    EXPECT_EQ(q.recordCount(), 6);
    EXPECT_EQ(q.rowCount(), 2) << "counting must not fetch";

    // Field metadata comes from the table: NR is the primary key and not nullable, and its
    // relation is T_KUNDEN. name has no domain, so domain() is empty.
    const kv::Field& nr = q.fieldByName("NR");
    EXPECT_TRUE(nr.isKey());
    EXPECT_FALSE(nr.nullable());
    EXPECT_EQ(nr.relation().toUpper().toStdString(), "T_KUNDEN");
    EXPECT_EQ(q.fieldByName("rabatt").scale(), 2);
    EXPECT_EQ(q.keyFields(), QStringList{"NR"});
    EXPECT_EQ(q.fieldByName("name").domain().toStdString(), "");

    EXPECT_EQ(q.value("nr").toInt(), 100001);
    // Row 4 lies in the third page of two rows, so two more pages are fetched and all six rows are
    // resident.
    EXPECT_TRUE(q.setCurrentRow(4));
    EXPECT_EQ(q.rowCount(), 6);
    EXPECT_EQ(q.value("nr").toInt(), 300001);
    // Row 5 is the last: the first next reaches it, and the second fails and sets eof.
    EXPECT_TRUE(q.next());
    EXPECT_FALSE(q.next());
    EXPECT_TRUE(q.eof());
    EXPECT_TRUE(q.allFetched());
}

TEST_F(DatasetTest, LocateBookmarkAndRefreshKeepTheRow)
{
    // A page size of 1 forces locate and gotoBookmark to fetch rows beyond the ones already read.
    auto& q = query(kCustomers, "t_kunden");
    q.setPageSize(1);
    q.open();
    // With the trailing true, lower-case "wien" matches the stored place name.
    ASSERT_TRUE(q.locate({"ort"}, {"wien"}, true));
    EXPECT_EQ(q.value("nr").toInt(), 300001);
    const kv::Bookmark mark = q.bookmark();
    // The bookmark holds the row's key values, here the single NR.
    EXPECT_EQ(mark.key, QVariantList{300001});
    EXPECT_FALSE(q.locate({"nr"}, {12345}));

    // Another connection commits a new phone number; refresh re-reads the current row and shows
    // it.
    execCommitted("update t_kunden set telefon = '0800' where nr = 300001");
    q.first();
    ASSERT_TRUE(q.gotoBookmark(mark));
    q.refresh();
    EXPECT_EQ(q.value("nr").toInt(), 300001);
    EXPECT_EQ(q.value("telefon").toString().toStdString(), "0800");
}

TEST_F(DatasetTest, ParametersAndValidityFilter)
{
    // The :kdnr parameter is bound by name before open; customer 100001 has two shipping
    // addresses.
    auto& q = query("select nr, kdnr, name from t_versandadressen where kdnr = :kdnr order by nr", "t_versandadressen");
    q.setParam("kdnr", 100001);
    q.open();
    EXPECT_EQ(q.recordCount(), 2);
    // Address 2 stops being valid in 2020, so the filter leaves one row.
    execCommitted("update t_versandadressen set gueltig_bis = '31.12.2020' where kdnr = 100001 and nr = 2");
    // Mode 1 adds a "Today between gueltig_von and gueltig_bis" condition and reopens the query;
    // mode 0 removes the condition again.
    kv::SetValidityFilter(q, 1);
    EXPECT_TRUE(q.isActive());
    EXPECT_EQ(q.rowCount(), 1);
    EXPECT_TRUE(q.effectiveSql().contains("\"Today\" between gueltig_von and gueltig_bis"));
    kv::SetValidityFilter(q, 0);
    EXPECT_EQ(q.rowCount(), 2);
    EXPECT_FALSE(q.effectiveSql().contains("Today"));
}

// ---------------------------------------------------------------- editing

TEST_F(DatasetTest, EditPostWritesOnlyChangedColumnsAndRereadsTheRow)
{
    auto& q = query(kCustomers, "t_kunden");
    q.open();
    ASSERT_TRUE(q.locate({"nr"}, {100002}));
    q.edit();
    EXPECT_EQ(q.state(), DatasetState::Edit);
    // Setting a field to its own value, even an exact decimal, counts as no change.
    q.setValue("rabatt", q.value("rabatt")); // same exact decimal: no change
    q.setValue("telefon", q.value("telefon"));
    EXPECT_TRUE(q.changedFields().isEmpty());
    q.setValue("name", "Maschinenbau Weser SE");
    EXPECT_EQ(q.changedFields(), QStringList{"NAME"});

    // Someone else changes another column meanwhile; our post must not write it back.
    execCommitted("update t_kunden set telefon = '05261-1' where nr = 100002");
    // The update writes only NAME, so the phone number committed meanwhile survives. Afterwards
    // the row is read again from the database.
    q.post();
    EXPECT_EQ(q.state(), DatasetState::Browse);
    EXPECT_EQ(committed("select name from t_kunden where nr = 100002").toString().toStdString(), "Maschinenbau Weser SE");
    EXPECT_EQ(committed("select telefon from t_kunden where nr = 100002").toString().toStdString(), "05261-1");
    // Re-read: the trigger's shadow column and the other user's change are visible.
    EXPECT_EQ(q.value("name_gross").toString().toStdString(), "MASCHINENBAU WESER SE");
    EXPECT_EQ(q.value("telefon").toString().toStdString(), "05261-1");
}

TEST_F(DatasetTest, CancelRestoresEditAndRemovesInsertedRow)
{
    auto& q = query(kCustomers, "t_kunden");
    q.open();
    // fetchAll makes the row count final (6) before the insert is counted.
    q.fetchAll();
    const QString before = q.value("name").toString();
    q.edit();
    q.setValue("name", "weg");
    EXPECT_EQ(q.value("name").toString().toStdString(), "weg");
    q.cancel();
    EXPECT_EQ(q.state(), DatasetState::Browse);
    EXPECT_EQ(q.value("name").toString(), before);

    // The inserted row takes the current position (row 2) and raises the count to 7. cancel
    // removes it, emits rowRemoved once and writes nothing.
    q.setCurrentRow(2);
    QSignalSpy removed(&q, &kv::Dataset::rowRemoved);
    q.insert();
    EXPECT_EQ(q.state(), DatasetState::Insert);
    EXPECT_EQ(q.rowCount(), 7);
    EXPECT_EQ(q.currentRow(), 2);
    q.cancel();
    EXPECT_EQ(q.rowCount(), 6);
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(committed("select count(*) from t_kunden").toInt(), 6);
}

TEST_F(DatasetTest, InsertDrawsKeyFromGeneratorWithDefaultsAndEvents)
{
    auto& q = query("select a.nr, a.auftragsnr, a.kdnr, a.name, a.wrg, a.auftragswert_eur from t_auftrag a order by a.nr",
                    "t_auftrag");
    // nr is drawn from the generator at append. It is expected to equal the generator's committed
    // value read just before, plus one.
    q.setKeyGenerator("nr", "gen_auftrag_nr");
    QStringList events;
    // The hooks run in this order: beforeInsert, then onNewRecord on the blank row, then
    // afterPost. onNewRecord can fill fields such as the currency.
    q.beforeInsert = [&](kv::Dataset&) { events << "beforeInsert"; };
    q.onNewRecord = [&](kv::Dataset& d) {
        events << "newRecord";
        d.setValue("wrg", "EUR");
    };
    q.afterPost = [&](kv::Dataset&) { events << "afterPost"; };
    q.open();
    // The default is set on the opened field and shows up in the next appended row.
    q.fieldByName("kdnr").defaultValue = 100001;
    const qint64 genBefore = committed("select gen_id(gen_auftrag_nr, 0) from rdb$database").toLongLong();
    q.append();
    const qint64 nr = q.value("nr").toLongLong();
    EXPECT_EQ(nr, genBefore + 1);
    EXPECT_EQ(q.value("kdnr").toInt(), 100001);
    q.setValue("auftragsnr", 99001);
    q.setValue("name", "Neukunde");
    q.post();
    EXPECT_EQ(events, (QStringList{"beforeInsert", "newRecord", "afterPost"}));
    EXPECT_EQ(committed(QString("select name from t_auftrag where nr = %1").arg(nr)).toString().toStdString(), "Neukunde");
    EXPECT_EQ(committed(QString("select wrg from t_auftrag where nr = %1").arg(nr)).toString().toStdString(), "EUR");
    // The appended row sits at the end and stays there after post.
    EXPECT_EQ(q.currentRow(), q.rowCount() - 1);
    EXPECT_EQ(q.value("auftragsnr").toInt(), 99001);
}

TEST_F(DatasetTest, InsertTakesKeyAssignedByTriggerThroughReturning)
{
    // No key generator is set: the trigger assigns id and name_gross on insert, and post reads
    // them back.
    auto& q = query("select v.id, v.kdnr, v.nr, v.name, v.name_gross from t_versandadressen v", "t_versandadressen");
    q.open();
    q.insert();
    q.setValue("kdnr", 100002);
    q.setValue("nr", 9);
    q.setValue("name", "Lager Ost");
    q.post();
    EXPECT_FALSE(q.value("id").isNull());
    EXPECT_EQ(q.value("name_gross").toString().toStdString(), "LAGER OST");
}

TEST_F(DatasetTest, DeleteAsksFirstAndNoKeepsTheRow)
{
    auto& q = query("select nr, kdnr, name from t_versandadressen order by id", "t_versandadressen");
    // The key is set to kdnr plus nr, so delete works without the id column in the select.
    q.setKeyFields({"kdnr", "nr"});
    q.open();
    // The answers are queued No, then Yes: the first delete keeps all four rows, and the second
    // removes the first row by id. Both ask the same question.
    prompts.No().Yes();
    q.deleteRecord();
    EXPECT_EQ(q.rowCount(), 4);
    q.deleteRecord();
    EXPECT_EQ(q.rowCount(), 3);
    EXPECT_EQ(prompts.texts(kv::PromptKind::Confirmation), (QStringList{"Markierten Datensatz wirklich löschen?", "Markierten Datensatz wirklich löschen?"}));
    EXPECT_EQ(committed("select count(*) from t_versandadressen").toInt(), 3);
    EXPECT_EQ(committed("select count(*) from t_versandadressen where kdnr = 100001 and nr = 1").toInt(), 0);
}

TEST_F(DatasetTest, BeforePostRefusalWarnsAndKeepsTheEditOpen)
{
    auto& q = query(kCustomers, "t_kunden");
    // refuse shows its text as a warning and makes post throw DatasetAbort. The state stays Edit,
    // so the value can be corrected and posted again.
    q.beforePost = [](kv::Dataset& d) {
        if (d.value("name").toString().trimmed().isEmpty()) d.refuse("Bitte geben Sie einen Namen ein!");
    };
    q.open();
    q.edit();
    q.setValue("name", "");
    EXPECT_THROW(q.post(), kv::DatasetAbort);
    EXPECT_EQ(q.state(), DatasetState::Edit);
    EXPECT_EQ(prompts.texts(kv::PromptKind::Warning), QStringList{"Bitte geben Sie einen Namen ein!"});
    q.setValue("name", "Autoteile Nord GmbH");
    q.post();
    EXPECT_EQ(committed("select name from t_kunden where nr = 100001").toString().toStdString(), "Autoteile Nord GmbH");
}

TEST_F(DatasetTest, DatabaseErrorOnPostReachesHookAndKeepsTheInsertOpen)
{
    auto& q = query(kCustomers, "t_kunden");
    QList<long> seen;
    // The handler sees each database error. Returning Abort turns the error into DatasetAbort, and
    // the insert stays open for a new key.
    conn->errorHandler = [&](const kv::fb::FbError& e) {
        seen << e.code();
        return kv::ErrorAction::Abort;
    };
    q.open();
    q.insert();
    q.setValue("nr", 100001); // exists
    q.setValue("name", "Doppelt");
    EXPECT_THROW(q.post(), kv::DatasetAbort);
    ASSERT_EQ(seen.size(), 1);
    // A duplicate key can be reported under either code, so both are accepted.
    EXPECT_TRUE(seen[0] == kv::fb::isc::unique_key_violation || seen[0] == kv::fb::isc::no_dup) << seen[0];
    EXPECT_EQ(q.state(), DatasetState::Insert);
    q.setValue("nr", 100099);
    q.post();
    EXPECT_EQ(committed("select name from t_kunden where nr = 100099").toString().toStdString(), "Doppelt");
}

TEST_F(DatasetTest, FieldRulesValidateChangeAndCalculate)
{
    auto& q = query("select p.nr, p.auftragsnr, p.bestellmenge, p.preis from t_auftrags_pos p order by p.nr", "t_auftrags_pos");
    // wert is calculated: onCalcFields recomputes it from quantity times price, and setting it
    // directly throws.
    q.addCalculatedField("wert", kv::fb::SqlType::Double);
    q.onCalcFields = [](kv::Dataset& d) {
        d.setValue("wert", d.fieldByName("bestellmenge").asDouble() * d.fieldByName("preis").asDouble());
    };
    q.open();
    // A throwing validator rejects the value before it is stored, so the quantity stays at 6000.
    q.fieldByName("bestellmenge").onValidate = [](kv::Field&, const QVariant& v) {
        if (v.toDouble() < 0) throw kv::Error("Menge darf nicht negativ sein.");
    };
    int changes = 0;
    // onChange counts only values actually stored; one price change gives 1.
    q.fieldByName("preis").onChange = [&](kv::Field&) { ++changes; };
    const double price = q.fieldByName("preis").asDouble();
    EXPECT_DOUBLE_EQ(q.value("wert").toDouble(), 6000 * price);
    q.edit();
    EXPECT_THROW(q.setValue("bestellmenge", -1), kv::Error);
    EXPECT_DOUBLE_EQ(q.fieldByName("bestellmenge").asDouble(), 6000);
    q.setValue("bestellmenge", 10);
    q.setValue("preis", 2.5);
    EXPECT_EQ(changes, 1);
    // 10 × 2.5 = 25: the calculated field follows each setValue, before any post.
    EXPECT_DOUBLE_EQ(q.value("wert").toDouble(), 25.0);
    EXPECT_THROW(q.setValue("wert", 1), kv::Error);
    q.post();
    EXPECT_DOUBLE_EQ(q.value("wert").toDouble(), 25.0);
    EXPECT_EQ(committed("select bestellmenge from t_auftrags_pos where nr = 1").toDouble(), 10.0);
}

// ---------------------------------------------------------------- master-detail

TEST_F(DatasetTest, DetailFollowsMasterAndInsertsWithMasterKey)
{
    auto& orders = query("select a.nr, a.auftragsnr, a.name from t_auftrag a order by a.nr", "t_auftrag");
    auto& pos = query("select p.nr, p.auftragsnr, p.posnr, p.bestellmenge from t_auftrags_pos p order by p.posnr", "t_auftrags_pos");
    // The link reads "detail column = master column". The detail SQL gains "p.auftragsnr =
    // :KV_M0", bound to the master's current nr, and a move of the master reloads the detail.
    pos.setMaster(&orders, {"t_auftrags_pos.auftragsnr=T_Auftrag.nr"});
    pos.setKeyGenerator("nr", "gen_auftrags_pos_nr");
    orders.open();
    pos.open();
    EXPECT_EQ(pos.rowCount(), 2);
    EXPECT_TRUE(pos.effectiveSql().contains("p.auftragsnr = :KV_M0"));
    // Order 2 has one position.
    orders.next();
    EXPECT_EQ(pos.rowCount(), 1);
    EXPECT_EQ(pos.value("auftragsnr").toInt(), 2);

    // append takes the master key from the current order (2) into auftragsnr.
    pos.append();
    EXPECT_EQ(pos.value("auftragsnr").toInt(), 2);
    pos.setValue("posnr", 2);
    pos.post();
    EXPECT_EQ(committed("select count(*) from t_auftrags_pos where auftragsnr = 2").toInt(), 2);

    orders.first();
    EXPECT_EQ(pos.rowCount(), 2);
    // Order 2 now shows two rows: the posted position is read with it.
    orders.setCurrentRow(1);
    EXPECT_EQ(pos.rowCount(), 2);
    EXPECT_EQ(pos.recordCount(), 2);

    // A new order shows no positions; once posted, its own positions follow it.
    orders.setKeyGenerator("nr", "gen_auftrag_nr");
    // An appended, unposted order shows no positions. Once posted, its generated nr becomes the
    // key that new positions take.
    orders.append();
    EXPECT_EQ(pos.rowCount(), 0);
    orders.setValue("auftragsnr", 99002);
    orders.post();
    const int newOrder = orders.value("nr").toInt();
    pos.insert();
    EXPECT_EQ(pos.value("auftragsnr").toInt(), newOrder);
    pos.setValue("posnr", 1);
    pos.post();
    orders.first();
    EXPECT_EQ(pos.rowCount(), 2);
    // The last order is the new one, with its single position.
    orders.last();
    EXPECT_EQ(pos.rowCount(), 1);
    EXPECT_EQ(committed(QString("select count(*) from t_auftrags_pos where auftragsnr = %1").arg(newOrder)).toInt(), 1);
}

// ---------------------------------------------------------------- search

TEST_F(DatasetTest, ComputedColumnsAreSearchedThroughTheRealColumnTheQueryNames)
{
    // Demo orders: 1 and 3 of GmbHs (100001, 300001) with representative Berger (10), 2 of an
    // AG with Lang (20). The sub-select reads t_vertreter, which only the second statement joins
    // (as vv, for the real column); t_auftrag has a "name" column of its own.
    const QString select = "select a.nr, (select v.name from t_vertreter v where v.nr = a.vertreter1) as vertretername,"
                           " a.kdnr + 0 as kunde, kk.name as kundenname"
                           " from t_auftrag a join t_kunden kk on kk.nr = a.kdnr";
    // Both variants share the select; only the second joins t_vertreter as vv, which gives the
    // representative's name a real column.
    const QString plain = select + " order by a.nr";
    const QString joined = select + " left join t_vertreter vv on vv.nr = a.vertreter1 order by a.nr";
    struct Case {
        QString sql, field, criterion, realColumn; // realColumn empty: none given
        QList<int> listed;                         // empty: the search is refused
    };
    // A computed column can be searched only when fieldsRealColumn maps it to a plain column name;
    // otherwise applySearch throws with the field name upper-cased. kundenname comes from a joined
    // table and needs no mapping. An expression as the mapping is refused.
    const Case cases[] = {
        {plain, "kunde", "100002", "", {}},
        {plain, "kunde", "100002", "KUNDE=a.kdnr", {2}},
        {plain, "kunde", ">100001", "KUNDE=a.kdnr", {2, 3}},
        {plain, "vertretername", "berger", "", {}}, // not the order's own "name"
        {joined, "vertretername", "berger", "VERTRETERNAME=vv.name", {1, 3}},
        {plain, "kundenname", "*gmbh", "", {1, 3}}, // a joined column is real already
        // Only a column name counts: an expression stays refused.
        {plain, "kunde", "100002", "KUNDE=a.kdnr or 1=1", {}},
        {plain, "kunde", "100002", "KUNDE=a.kdnr+0", {}},
    };
    for (const Case& c : cases) {
        auto& q = query(c.sql, "t_auftrag");
        if (!c.realColumn.isEmpty()) q.fieldsRealColumn = {c.realColumn};
        q.open();
        q.enterSearch();
        q.setCriterion(c.field, c.criterion);
        const std::string label = (c.field + " " + c.criterion + " " + c.realColumn).toStdString();
        if (c.listed.isEmpty()) {
            try {
                q.applySearch();
                ADD_FAILURE() << "searched " << label;
            } catch (const kv::Error& e) {
                EXPECT_EQ(e.message(), QString("Nach dem Feld %1 kann nicht gesucht werden.").arg(c.field.toUpper()))
                    << label;
            }
            continue;
        }
        q.applySearch();
        // The criterion without its first character must not appear in the SQL, which shows it
        // went in as a parameter. ">100001" checks for "100001", and "*gmbh" checks for "gmbh".
        EXPECT_FALSE(q.effectiveSql().contains(c.criterion.mid(1), Qt::CaseInsensitive)) << label; // bound
        QList<int> listed;
        // Walks rows until setCurrentRow fails and collects each order number.
        for (int row = 0; q.setCurrentRow(row); ++row) listed << q.value("nr").toInt();
        EXPECT_EQ(listed, c.listed) << label;
    }
}

TEST_F(DatasetTest, SearchModeUsesShadowColumnsAndBoundParameters)
{
    auto& q = query(kCustomers, "t_kunden");
    q.open();
    // searchColumn sends criteria for name to name_gross.
    q.fieldByName("name").searchColumn = "name_gross";
    q.enterSearch();
    EXPECT_EQ(q.state(), DatasetState::Search);
    // In Search state a field's value is the criterion text, kept as typed.
    q.fieldByName("name").setValue("*gmbh");
    EXPECT_EQ(q.fieldByName("name").value().toString().toStdString(), "*gmbh");
    q.setCriterion("nr", "<300000");
    q.applySearch();
    EXPECT_EQ(q.state(), DatasetState::Browse);
    // The criterion becomes a LIKE on the search column with a bound parameter.
    EXPECT_TRUE(q.searchWhere().contains("k.name_gross like :KV_S"));
    EXPECT_FALSE(q.effectiveSql().contains("gmbh", Qt::CaseInsensitive));
    // Both criteria apply together: number below 300000 and a name ending in GmbH.
    EXPECT_EQ(q.recordCount(), 2); // Autoteile Süd GmbH, Elektro Franken GmbH
    q.fetchAll();
    for (int i = 0; i < q.rowCount(); ++i) {
        q.setCurrentRow(i);
        EXPECT_TRUE(q.value("name").toString().endsWith("GmbH"));
    }

    // Dates typed the German way.
    auto& orders = query("select a.nr, a.auftragsdatum from t_auftrag a order by a.nr", "t_auftrag");
    // The query has never been opened; applySearch opens it with the criterion.
    orders.enterSearch();
    // The date is typed as dd.mm.yyyy; two demo orders match, the first of them nr 2.
    orders.setCriterion("auftragsdatum", ">=01.02.2026");
    orders.applySearch();
    EXPECT_EQ(orders.recordCount(), 2);
    EXPECT_EQ(orders.value("nr").toInt(), 2);

    // Text search without shadow column compares upper case.
    q.enterSearch();
    // The earlier criteria stay after enterSearch, so they are cleared first.
    q.clearCriteria();
    // Without a shadow column, both sides are compared in upper case, so "wIEN" matches one
    // customer.
    q.setCriterion("ort", "wIEN");
    q.applySearch();
    EXPECT_EQ(q.rowCount(), 1);

    // A bad criterion keeps the search open; cancel restores the criteria in force.
    q.enterSearch();
    // cancelSearch restores the criteria in force before enterSearch: the bad nr criterion is
    // dropped, and ort's survives.
    q.setCriterion("nr", "abc");
    EXPECT_THROW(q.applySearch(), kv::Error);
    EXPECT_EQ(q.state(), DatasetState::Search);
    q.cancelSearch();
    EXPECT_EQ(q.state(), DatasetState::Browse);
    EXPECT_EQ(q.criterion("nr").toStdString(), "");
    EXPECT_EQ(q.criterion("ort").toStdString(), "wIEN");
}

TEST_F(DatasetTest, CriteriaLinesStoreAndRestore)
{
    auto& q = query("select s.nr, s.kdnr, s.artikelnr from t_sonderpreise s order by s.nr", "t_sonderpreise");
    // prepare makes the fields known without opening, so criteria can be set.
    q.prepare();
    const QMap<QString, QString> components{{"KDNR", "IB_EditKdnr"}, {"ARTIKELNR", "IB_EditArtikelnr"}};
    // Lines read CTL.form.component=criterion. The callback maps a component back to its field
    // through a reverse QMap lookup, which is empty for unknown names. The unknown component and
    // the line without CTL are therefore skipped.
    q.restoreCriteria({"CTL.Sonderpreise.IB_EditKdnr=100001", "CTL.Sonderpreise.Unbekannt=5", "Kein CTL",
                       "CTL.Sonderpreise.IB_EditArtikelnr=BETWEEN 100 AND 200"},
                      [&](const QString& comp) { return components.key(comp); });
    EXPECT_EQ(q.criterion("kdnr").toStdString(), "100001");
    EXPECT_EQ(q.criterion("artikelnr").toStdString(), "BETWEEN 100 AND 200");
    // The stored lines come out with artikelnr first, not in the order they were restored.
    const QStringList stored =
        q.storeCriteria("Sonderpreise", [&](const QString& field) { return components.value(field.toUpper()); });
    EXPECT_EQ(stored, (QStringList{"CTL.Sonderpreise.IB_EditArtikelnr=BETWEEN 100 AND 200",
                                   "CTL.Sonderpreise.IB_EditKdnr=100001"}));
    // applySearch opens the prepared query with both criteria, and the count is compared with
    // plain SQL.
    q.applySearch();
    EXPECT_TRUE(q.isActive());
    EXPECT_EQ(q.recordCount(),
              committed("select count(*) from t_sonderpreise where kdnr = 100001 and artikelnr between 100 and 200").toLongLong());
}

// ---------------------------------------------------------------- transactions and locks

TEST_F(DatasetTest, SnapshotTransactionAsksOnCloseYesCommitsNoRollsBackCancelStays)
{
    kv::fb::TransactionOptions o;
    o.isolation = kv::fb::Isolation::Snapshot;
    kv::TOBK_Transaction tr(*conn, o);
    auto& q = query(kCustomers, "t_kunden", &tr);
    q.open();
    // With nothing pending, closeQuery returns true without asking.
    EXPECT_TRUE(tr.closeQuery()) << "nothing pending: no question";
    EXPECT_TRUE(prompts.texts(kv::PromptKind::Confirmation).isEmpty());

    auto change = [&](const char* name) {
        q.first();
        q.edit();
        q.setValue("name", name);
        q.post();
    };
    // Inside the snapshot transaction a posted change is pending but not committed.
    change("Erste Änderung");
    EXPECT_TRUE(tr.hasPendingChanges());
    EXPECT_NE(committed("select name from t_kunden where nr = 100001").toString().toStdString(), "Erste Änderung");

    // Answers Cancel, then Yes. The first closeQuery returns false and the change stays pending;
    // the second commits, and the query stays open.
    prompts.Cancel().Yes();
    EXPECT_FALSE(tr.closeQuery());
    EXPECT_TRUE(tr.hasPendingChanges());
    EXPECT_TRUE(tr.closeQuery());
    EXPECT_EQ(committed("select name from t_kunden where nr = 100001").toString().toStdString(), "Erste Änderung");
    EXPECT_TRUE(q.isActive());
    EXPECT_EQ(q.value("name").toString().toStdString(), "Erste Änderung");

    change("Zweite Änderung");
    // No rolls the change back, and the dataset shows the committed name again.
    prompts.No();
    EXPECT_TRUE(tr.closeQuery());
    EXPECT_EQ(committed("select name from t_kunden where nr = 100001").toString().toStdString(), "Erste Änderung");
    EXPECT_EQ(q.value("name").toString().toStdString(), "Erste Änderung");

    const QString question = "Einige Änderungen am Datenbestand wurden noch nicht gespeichert.\n\n"
                             "Sollen die Änderungen zuvor gespeichert werden?";
    EXPECT_EQ(prompts.texts(kv::PromptKind::Confirmation), (QStringList{question, question, question}));
    EXPECT_EQ(askedWithCancel(), (QList<bool>{true, true, true}));
}

TEST_F(DatasetTest, CloseQuestionCoversEditsNotYetPosted)
{
    // Window with automatic commit: an open edit is the only thing that can be lost.
    auto& q = query(kCustomers, "t_kunden");
    q.open();
    q.edit();
    // An edit with no changed field asks nothing.
    EXPECT_TRUE(conn->defaultTransaction().closeQuery()) << "unchanged edit: no question";
    q.setValue("name", "Nicht verloren");
    // Cancel keeps the edit open. Yes posts it, and with the default transaction that also commits
    // it.
    prompts.Cancel().Yes();
    EXPECT_FALSE(conn->defaultTransaction().closeQuery());
    EXPECT_EQ(q.state(), DatasetState::Edit);
    EXPECT_TRUE(conn->defaultTransaction().closeQuery());
    EXPECT_EQ(q.state(), DatasetState::Browse);
    EXPECT_EQ(committed("select name from t_kunden where nr = 100001").toString().toStdString(), "Nicht verloren");

    // Explicit transaction: yes posts the open edit and commits it.
    kv::fb::TransactionOptions o;
    // In an explicit snapshot transaction, Yes both posts the open edit and commits it.
    o.isolation = kv::fb::Isolation::Snapshot;
    kv::TOBK_Transaction tr(*conn, o);
    auto& s = query(kCustomers, "t_kunden", &tr);
    s.open();
    s.edit();
    s.setValue("ort", "Ingolstadt-Nord");
    prompts.Yes();
    EXPECT_TRUE(tr.closeQuery());
    EXPECT_EQ(committed("select ort from t_kunden where nr = 100001").toString().toStdString(), "Ingolstadt-Nord");
    // Three questions in total: Cancel and Yes on the first query, then Yes on the second.
    EXPECT_EQ(prompts.texts(kv::PromptKind::Confirmation).size(), 3);
}

TEST_F(DatasetTest, ExplicitEditSqlBindsNewAndOldValues)
{
    auto& q = query(kCustomers, "t_kunden");
    execCommitted("insert into t_kunden (nr, name) values (100050, 'Neu')");
    // :nr and :name bind the new values and :old_nr the value before the edit, so the key itself
    // can change.
    q.setEditSql("update t_kunden set nr = :nr, name = :name || ' (geändert)' where nr = :old_nr");
    q.open();
    ASSERT_TRUE(q.locate({"nr"}, {100050}));
    q.edit();
    q.setValue("nr", 100009);
    q.setValue("name", "Autoteile");
    q.post();
    EXPECT_EQ(committed("select name from t_kunden where nr = 100009").toString().toStdString(), "Autoteile (geändert)");
    EXPECT_EQ(committed("select count(*) from t_kunden where nr = 100050").toInt(), 0);
    // The row read back after post shows the suffix that the edit SQL added.
    EXPECT_EQ(q.value("name").toString().toStdString(), "Autoteile (geändert)");
}

TEST_F(DatasetTest, LockConflictBetweenTwoConnectionsReachesErrorHook)
{
    auto otherDb = kvtest::TestDatabase::connect(path);
    kv::TOBK_Connection other(*otherDb);
    // The two queries sit on separate database connections, so they behave like two users.
    kv::TOBK_Query a(*conn), b(other);
    for (kv::TOBK_Query* q : {&a, &b}) {
        q->setSql(kCustomers);
        q->setTableName("t_kunden");
        // With pessimistic locking, edit locks the row in the database at once.
        q->setPessimisticLock(true);
        q->open();
    }
    QList<long> seen;
    // Raise lets the database error leave b.edit() after the hook has seen it once.
    other.errorHandler = [&](const kv::fb::FbError& e) {
        seen << e.code();
        return kv::ErrorAction::Raise;
    };
    a.edit();
    try {
        b.edit();
        FAIL() << "second edit must fail";
    } catch (const kv::fb::FbError& e) {
        // Depending on how the lock wait ends, the error is a lock conflict or a deadlock.
        EXPECT_TRUE(e.hasCode(kv::fb::isc::lock_conflict) || e.hasCode(kv::fb::isc::deadlock)) << e.message().toStdString();
    }
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(b.state(), DatasetState::Browse);

    // The lock holds until the first user posts; then the row is free again.
    a.setValue("name", "Gesperrt bearbeitet");
    // Posting releases a's lock, so b can edit after refreshing.
    a.post();
    // Refresh first, so b's edit starts from the committed name.
    b.refresh();
    b.edit();
    EXPECT_EQ(b.value("name").toString().toStdString(), "Gesperrt bearbeitet");
    b.cancel();
}

TEST_F(DatasetTest, LockInAnExplicitTransactionHoldsUntilCommit)
{
    kv::fb::TransactionOptions o;
    o.isolation = kv::fb::Isolation::ReadCommitted;
    // wait = false makes a conflicting update fail at once instead of waiting.
    o.wait = false;
    kv::TOBK_Transaction tr(*conn, o);
    auto& a = query(kCustomers, "t_kunden", &tr);
    a.setPessimisticLock(true);
    a.open();
    a.edit();
    a.setValue("ort", "Gesperrt");
    // The posted update stays uncommitted in tr, so the row stays locked until commit.
    a.post();

    auto otherDb = kvtest::TestDatabase::connect(path);
    kv::TOBK_Connection other(*otherDb);
    kv::TOBK_Query b(other);
    b.setSql(kCustomers);
    b.setTableName("t_kunden");
    b.open();
    b.edit();
    b.setValue("ort", "Zweiter");
    // b has no pessimistic lock, so the conflict appears only at post, and the edit stays open.
    EXPECT_THROW(b.post(), kv::fb::FbError) << "the first window has not committed yet";
    EXPECT_EQ(b.state(), DatasetState::Edit);
    tr.commit();
    // Cancel, then refresh, drops b's stale edit and shows the committed "Gesperrt" before editing
    // again.
    b.cancel();
    b.refresh();
    EXPECT_EQ(b.value("ort").toString().toStdString(), "Gesperrt");
    b.edit();
    b.setValue("ort", "Zweiter");
    b.post();
    EXPECT_EQ(committed("select ort from t_kunden where nr = 100001").toString().toStdString(), "Zweiter");
}

// ---------------------------------------------------------------- paging memory

TEST_F(DatasetTest, LongResultKeepsAWindowOfRowsAndReadsEvictedRowsAgain)
{
    // The table and its 3000 rows are created on the test's own copy, so other tests never see
    // them.
    db->executeImmediate("create table t_lang (nr integer not null primary key, txt varchar(20))");
    {
        kv::fb::Transaction tr(*db);
        kv::fb::Statement(tr, "execute block as declare i integer = 0; begin while (i < 3000) do begin "
                              "insert into t_lang values (:i, 'Zeile ' || :i); i = i + 1; end end")
            .execute();
        tr.commit();
    }
    auto& q = query("select nr, txt from t_lang order by nr", "t_lang");
    // Pages of 100 rows, with at most 400 resident: scrolling forward evicts older rows.
    q.setPageSize(100);
    q.setMaxResidentRows(400);
    q.open();
    int maxResident = 0;
    int n = 0;
    do {
        EXPECT_EQ(q.value("nr").toInt(), n);
        maxResident = std::max(maxResident, q.residentRowCount());
        ++n;
    } while (q.next());
    EXPECT_EQ(n, 3000);
    EXPECT_LE(maxResident, 400);
    // And back to the start row by row: pages are read again, the window stays bounded.
    while (q.prior()) {
        // n is one past the current row when the loop starts, so after each prior the row is n -
        // 1. The loop ends at row 0 with n = 1. Going back, the check allows one page above the
        // limit.
        --n;
        ASSERT_EQ(q.value("nr").toInt(), n - 1);
        maxResident = std::max(maxResident, q.residentRowCount());
    }
    EXPECT_EQ(n, 1);
    EXPECT_LE(maxResident, 400 + 100);
    // Back to the start: evicted rows come again with their values.
    ASSERT_TRUE(q.first());
    // Evicted rows are read again with their values; valueAt can read any row by number.
    EXPECT_EQ(q.value("txt").toString().toStdString(), "Zeile 0");
    EXPECT_EQ(q.valueAt(1234, 1).toString().toStdString(), "Zeile 1234");
    q.setCurrentRow(1500);
    q.edit();
    q.setValue("txt", "geändert");
    q.post();
    // An edit to a row that was read again keeps its new value.
    EXPECT_EQ(q.valueAt(1500, 1).toString().toStdString(), "geändert");
    EXPECT_LE(q.residentRowCount(), 400 + 100);
}

// ---------------------------------------------------------------- query, data source, model

TEST_F(DatasetTest, QueryHooksDictionaryAndLayout)
{
    // The hooks get the query on each open and close, here logging its table name.
    QStringList calls;
    conn->BeforeOBKQueryOpen = [&](kv::TOBK_Query& q) { calls << "open:" + q.TableName(); };
    conn->BeforeOBKQueryClose = [&](kv::TOBK_Query& q) { calls << "close:" + q.TableName(); };
    // The dictionary runs for every field at open and can set display format, visibility, search
    // column, or a check box by domain.
    conn->fieldDictionary = [](kv::Field& f) {
        if (f.fieldName().compare("rabatt", Qt::CaseInsensitive) == 0) f.displayFormat = "#,##0.00";
        if (f.fieldName().compare("name_gross", Qt::CaseInsensitive) == 0) f.visible = false;
        if (f.fullName().compare("t_kunden.name", Qt::CaseInsensitive) == 0) f.searchColumn = "Name_GROSS";
        if (f.domain() == "D_BOOLEAN") f.checkBox = true;
    };
    auto& q = query("select k.nr, k.name, k.ort, k.name_gross, k.rabatt, k.ausland from t_kunden k", "t_kunden");
    // Entries are "field=label" and match field names regardless of case.
    q.fieldsDisplayLabel = {"NR=Nr.", "name=Name"};
    // "C" centres the column horizontally.
    q.fieldsAlignment = {"ort=C"};
    q.open();
    q.close();
    EXPECT_EQ(calls, (QStringList{"open:t_kunden", "close:t_kunden"}));
    q.open();
    EXPECT_EQ(q.fieldByName("nr").displayLabel.toStdString(), "Nr.");
    EXPECT_EQ(q.fieldByName("ort").effectiveAlignment(), Qt::AlignHCenter | Qt::AlignVCenter);
    EXPECT_EQ(q.fieldByName("name").searchColumn.toStdString(), "Name_GROSS");
    EXPECT_EQ(q.fieldByName("ausland").domain().toStdString(), "D_BOOLEAN");
    EXPECT_TRUE(q.fieldByName("ausland").checkBox);
    EXPECT_FALSE(q.fieldByName("rabatt").checkBox);
    EXPECT_EQ(q.deleteConfirmation().toStdString(), "Markierten Datensatz wirklich löschen?");
    // designedLayout keeps these lists as comma text; restoreDesignedLayout brings back the labels
    // after they were cleared.
    EXPECT_TRUE(q.designedLayout().contains("FieldsDisplayLabel=NR=Nr.,name=Name"));
    EXPECT_TRUE(q.designedLayout().contains("FieldsAlignment=ort=C"));
    EXPECT_EQ(conn->GridFocusedColor, 10339566);
    EXPECT_EQ(conn->GridUnFocusedColor, 11390449);
    q.fieldsDisplayLabel.clear();
    q.restoreDesignedLayout();
    EXPECT_EQ(q.fieldsDisplayLabel, (QStringList{"NR=Nr.", "name=Name"}));
    // commaText and fromCommaText round-trip entries with spaces, commas, quotes and an empty
    // entry.
    EXPECT_EQ(kv::fromCommaText(kv::commaText({"a=b c", "x,y", "q\"q", ""})),
              (QStringList{"a=b c", "x,y", "q\"q", ""}));
}

TEST_F(DatasetTest, RequiredColumnsOfTheSavedTableOnlyAreChecked)
{
    // As the column dictionary marks the plant and the position number.
    conn->fieldDictionary = [](kv::Field& f) {
        // werk comes from the joined t_auftrag. Required is enforced only for columns of the saved
        // table t_auftrags_pos.
        for (const char* name : {"werk", "posnr"})
            if (f.fieldName().compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                f.required = true;
    };
    auto& q = query("select p.nr, p.auftragsnr, p.posnr, a.werk from t_auftrags_pos p"
                    " join t_auftrag a on a.nr = p.auftragsnr order by p.nr",
                    "t_auftrags_pos");
    q.setKeyFields({"NR"});
    q.open();
    ASSERT_TRUE(q.fieldByName("werk").required);
    q.append();
    q.setValue("NR", 9001);
    q.setValue("AUFTRAGSNR", 1);
    // The warning names the missing field in upper case, and post throws without writing.
    EXPECT_THROW(q.post(), kv::DatasetAbort); // the position's own number is missing
    EXPECT_EQ(prompts.texts(kv::PromptKind::Warning).value(0).toStdString(),
              "Bitte füllen Sie das Feld \"POSNR\" aus.");
    q.setValue("POSNR", 9);
    q.post(); // the order's plant is not the position's to fill
    EXPECT_EQ(committed("select posnr from t_auftrags_pos where nr = 9001").toInt(), 9);
}

TEST_F(DatasetTest, FocusedDataSourceIsProcessWide)
{
    auto& q = query(kCustomers, "t_kunden");
    // Two data sources on the same query compete for a single focus slot shared by the whole
    // process.
    kv::TOBK_DataSource a(&q), b(&q);
    QSignalSpy spy(&kv::DataSourceFocus::instance(), &kv::DataSourceFocus::focusedChanged);
    a.setFocused();
    EXPECT_TRUE(a.isFocused());
    b.setFocused();
    EXPECT_FALSE(a.isFocused());
    EXPECT_EQ(kv::TOBK_DataSource::focused(), &b);
    // Each focus change emits focusedChanged once, so two changes give 2.
    EXPECT_EQ(spy.count(), 2);
    {
        // A focused source going out of scope leaves no source focused.
        kv::TOBK_DataSource c(&q);
        c.setFocused();
    }
    EXPECT_EQ(kv::TOBK_DataSource::focused(), nullptr);
}

TEST_F(DatasetTest, ModelFetchesMoreFormatsAndEditsThroughTheDataset)
{
    // nr is hidden, so the model shows three of the four columns.
    conn->fieldDictionary = [](kv::Field& f) {
        if (f.fieldName().compare("preis", Qt::CaseInsensitive) == 0) f.displayFormat = "#,##0.00";
        if (f.fieldName().compare("lager", Qt::CaseInsensitive) == 0) f.checkBox = true;
        if (f.fieldName().compare("nr", Qt::CaseInsensitive) == 0) f.visible = false;
    };
    execCommitted("update t_auftrags_pos set preis = 1234.5 where nr = 1");
    auto& q = query("select p.nr, p.posnr, p.preis, p.lager from t_auftrags_pos p order by p.nr", "t_auftrags_pos");
    // The model starts with one page of 2 rows. fetchMore reads the next page, and a second
    // fetchMore finds no more rows, since there are four positions.
    q.setPageSize(2);
    q.open();
    kv::DatasetModel model(&q);
    EXPECT_EQ(model.columnCount(), 3);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString().toStdString(), "POSNR");
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_TRUE(model.canFetchMore({}));
    model.fetchMore({});
    EXPECT_EQ(model.rowCount(), 4);
    model.fetchMore({});
    EXPECT_FALSE(model.canFetchMore({}));
    EXPECT_EQ(model.rowCount(), 4);

    const QModelIndex price = model.index(0, model.columnOfField("preis"));
    // "#,##0.00" turns 1234.5 into "1.234,50" with German separators, and the number is
    // right-aligned.
    EXPECT_EQ(model.data(price).toString().toStdString(), "1.234,50");
    EXPECT_EQ(model.data(price, Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));
    const QModelIndex lager = model.index(1, model.columnOfField("lager"));
    EXPECT_EQ(model.data(lager, Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    EXPECT_TRUE(model.flags(lager) & Qt::ItemIsUserCheckable);

    // Setting a check state on row 1 moves the dataset to that row and into Edit.
    ASSERT_TRUE(model.setData(lager, Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(q.state(), DatasetState::Edit);
    EXPECT_EQ(q.currentRow(), 1);
    EXPECT_EQ(model.data(lager, Qt::CheckStateRole).toInt(), int(Qt::Checked));
    q.post();
    EXPECT_EQ(committed("select lager from t_auftrags_pos where nr = 2").toInt(), 1);

    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    // An insert through the dataset inserts a model row with one rowsInserted; cancel removes it.
    q.insert();
    EXPECT_EQ(model.rowCount(), 5);
    EXPECT_EQ(inserted.count(), 1);
    q.cancel();
    EXPECT_EQ(model.rowCount(), 4);
}

// A table's key and domains are read once per connection and reused by its later datasets;
// another connection reads them itself and so sees a change made meanwhile.
TEST_F(DatasetTest, TableMetadataIsKeptPerConnection)
{
    struct Case {
        const char* name;
        const char* create;
        QStringList keyBefore;
        QString domainBefore; // of column C
        QStringList alter;
        QStringList keyAfter;
        QString domainAfter;
    };
    const Case cases[] = {
        {"key moved to another column",
         "create table t_meta1 (a integer not null, b integer not null, c d_Boolean, constraint pk_meta1 primary key (a))",
         {"A"}, "D_BOOLEAN",
         {"alter table t_meta1 drop constraint pk_meta1", "alter table t_meta1 add constraint pk_meta1b primary key (b)"},
         {"B"}, "D_BOOLEAN"},
        {"key of two columns in key order, domain dropped",
         "create table t_meta2 (a integer not null, b integer not null, c d_Boolean, constraint pk_meta2 primary key (b, a))",
         {"B", "A"}, "D_BOOLEAN",
         {"alter table t_meta2 alter column c type integer"},
         {"B", "A"}, ""},
        {"domain given",
         "create table t_meta3 (a integer not null, b integer not null, c smallint, constraint pk_meta3 primary key (a))",
         {"A"}, "",
         {"alter table t_meta3 alter column c type d_Boolean"},
         {"A"}, "D_BOOLEAN"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The third word of "create table t_metaN (...)" is the table name.
        const QString table = QString::fromLatin1(c.create).section(u' ', 2, 2);
        execCommitted(QString::fromLatin1(c.create));
        auto read = [&](kv::TOBK_Connection& connection) {
            kv::TOBK_Query q(connection);
            q.setSql(QStringLiteral("select a, b, c from ") + table);
            q.setTableName(table);
            q.open();
            std::pair<QStringList, QString> out{q.keyFields(), q.fieldByName("c").domain()};
            q.close();
            return out;
        };
        EXPECT_EQ(read(*conn), std::make_pair(c.keyBefore, c.domainBefore));
        for (const QString& sql : c.alter) execCommitted(sql);
        // The same connection still returns the cached key and domain, though the table has
        // changed.
        EXPECT_EQ(read(*conn), std::make_pair(c.keyBefore, c.domainBefore)) << "same connection: kept";
        auto otherDb = kvtest::TestDatabase::connect(path);
        kv::TOBK_Connection other(*otherDb);
        EXPECT_EQ(read(other), std::make_pair(c.keyAfter, c.domainAfter)) << "new connection";
        conn->clearMetadataCache(); // as a new attachment of the shared connection does
        EXPECT_EQ(read(*conn), std::make_pair(c.keyAfter, c.domainAfter)) << "after clearing";
    }
}
