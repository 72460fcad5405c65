// The customer window's rules against a real database: numbers, field rules, the save and
// delete checks, rights and the shipping addresses.
#include "CustomerFixture.h"

#include "platform/dataset/Field.h"
#include "platform/firebird/FbError.h"
#include "platform/firebird/Transaction.h"
#include "support/Builders.h"

using kv::sales::customers::TKundenData;
using kvtest::count;
using kvtest::exec;
using kvtest::scalarText;

namespace {

// Adds two helpers to kvtest::CustomerFixture. The tests use the fixture's db connection, its
// scripted prompts, the rights list, the user settings and open(), which gives a window whose data
// member and customers() list are checked.
class KundenDataTest : public kvtest::CustomerFixture {
protected:
    // Runs TKundenData::NextFreeNumber in a transaction of its own on db, for the foreign range
    // when foreign is true and the domestic range otherwise. The table test shows the result is
    // the first unused number after the lowest number taken in that range, or 1 when the range has
    // no rows.
    int nextNumber(bool foreign)
    {
        kv::fb::Transaction tx(*db);
        return TKundenData::NextFreeNumber(tx, foreign);
    }
    // Fills the columns whose absence or unknown value the save check reports (name, place,
    // country code, first representative, shipping type, branch, condition) with accepted values,
    // so a following PostCustomer is not refused; NR and every other column are left as they are.
    void fillValid(kv::TOBK_Query& q)
    {
        q.setValue(QStringLiteral("NAME"), QStringLiteral("Neukunde GmbH"));
        q.setValue(QStringLiteral("ORT"), QStringLiteral("Ingolstadt"));
        q.setValue(QStringLiteral("LKZ"), QStringLiteral("D-"));
        q.setValue(QStringLiteral("VERTRETER1"), 10);
        q.setValue(QStringLiteral("VERSANDART"), 1);
        q.setValue(QStringLiteral("BRANCHE"), 1);
        q.setValue(QStringLiteral("KONDITION"), 1);
    }
};

// Worked cases: 100001 to 100005 give 100006, and 100001 with 100003 give the gap 100002. In the
// foreign range, 300000 and 300001 give 300002. A domestic request with only 300000 and 300002
// present gets 1, and so does a foreign one with only 100001, because each finds its own range
// empty.
TEST_F(KundenDataTest, NextFreeNumberIsTheFirstGapOfTheRange)
{
    struct Case {
        QList<int> existing;
        bool foreign;
        int expected;
    } cases[] = {
        {{100001, 100002, 100003, 100004, 100005}, false, 100006},
        {{100001, 100003}, false, 100002},
        {{100001, 100002, 300000, 300001}, true, 300002},
        {{300000, 300002}, false, 1}, // the domestic range is empty: refused later as <=100000
        {{100001}, true, 1},
    };
    // Emptying the table first keeps the numbers of an earlier case from filling gaps in the next.
    for (const Case& c : cases) {
        exec(*db, QStringLiteral("delete from t_kunden"));
        for (int nr : c.existing)
            addCustomer(nr);
        // The first existing number and the flag label a failing case in the output.
        EXPECT_EQ(nextNumber(c.foreign), c.expected) << c.existing.first() << " foreign " << c.foreign;
    }
}

// NewCustomer asks whether the customer is foreign before it fills the number and defaults. The
// answer picks the range, AUSLAND and the currency default shown, while FIBU starts at 0.
TEST_F(KundenDataTest, NewCustomerAsksForTheRangeAndGetsItsDefaults)
{
    addCustomer(100001);
    addCustomer(300000);
    auto w = open();
    // Answers are consumed in order: Help for the first question, then No for the question asked
    // again after the help text.
    prompts.Help().No();
    ASSERT_TRUE(w.data->NewCustomer());
    EXPECT_EQ(w.customers().value("NR").toInt(), 100002);
    EXPECT_EQ(w.customers().value("WRG").toString(), "DEM");
    EXPECT_EQ(w.customers().value("AUSLAND").toInt(), 0);
    EXPECT_EQ(w.customers().value("FIBU").toInt(), 0);
    // Three prompts: the question with Yes/No/Help buttons, the help information, and the question
    // repeated.
    ASSERT_EQ(prompts.shown().size(), 3);
    EXPECT_EQ(prompts.shown()[0].buttons, kv::PromptButtons::YesNoHelp);
    EXPECT_EQ(prompts.shown()[0].text, "Ist dieser Neu-Kunde ein Auslandskunde?");
    EXPECT_EQ(prompts.shown()[1].kind, kv::PromptKind::Information); // the help, then the question again
    // Discarding the unsaved domestic record lets the second NewCustomer start from the list
    // rather than from a record still in insert state.
    w.customers().cancel();

    // Yes takes the foreign range; 300000 exists, so the offer is 300001.
    prompts.Yes();
    ASSERT_TRUE(w.data->NewCustomer());
    EXPECT_EQ(w.customers().value("NR").toInt(), 300001);
    EXPECT_EQ(w.customers().value("AUSLAND").toInt(), 1);
    fillValid(w.customers());
    // The save check reports 'USTID fehlt' for a record with AUSLAND 1 and no USTID, as the
    // save-check test shows. fillValid sets none, so this foreign record gets one before posting.
    w.customers().setValue(QStringLiteral("USTID"), QStringLiteral("FR123"));
    w.data->PostCustomer();
    // An empty new-customer marker is stored as the zero day.
    EXPECT_EQ(count(*db, QStringLiteral("select count(*) from t_kunden where nr=300001 and neuanlage=?"),
                    {QDateTime(QDate(1899, 12, 30), QTime(0, 0))}),
              1);
    // count() returns the single integer the query yields, here the stored AUSLAND value, not a
    // number of rows. Later tests use it the same way to read ids and numbers.
    EXPECT_EQ(count(*db, QStringLiteral("select ausland from t_kunden where nr=300001")), 1);
}

// Both windows offer 100002 because neither has saved yet. The first post stores it; the second
// post finds it taken and saves under 100003 without any error prompt.
TEST_F(KundenDataTest, TwoWorkstationsRacingForOneNumberBothSave)
{
    addCustomer(100001);
    auto a = open();
    auto b = open();
    // One No per NewCustomer, so both records are domestic.
    prompts.No().No();
    ASSERT_TRUE(a.data->NewCustomer());
    ASSERT_TRUE(b.data->NewCustomer());
    EXPECT_EQ(a.customers().value("NR").toInt(), 100002);
    EXPECT_EQ(b.customers().value("NR").toInt(), 100002);
    fillValid(a.customers());
    fillValid(b.customers());
    a.data->PostCustomer();
    b.data->PostCustomer();
    // After the post, the record in window b shows the number it was stored under, not the one it
    // was offered.
    EXPECT_EQ(b.customers().value("NR").toInt(), 100003);
    EXPECT_EQ(count(*db, QStringLiteral("select count(*) from t_kunden where nr in (100002, 100003)")), 2);
    EXPECT_TRUE(prompts.texts(kv::PromptKind::Error).isEmpty());
}

// The number 100002 is claimed by an insert in another connection's open transaction, which the
// window cannot see. The post still moves on to 100003 instead of saving a second 100002.
TEST_F(KundenDataTest, ANumberTakenByAnUnfinishedSaveElsewhereIsSkipped)
{
    addCustomer(100001);
    auto w = open();
    prompts.No();
    ASSERT_TRUE(w.data->NewCustomer());
    ASSERT_EQ(w.customers().value("NR").toInt(), 100002);
    // Another workstation is saving 100002 right now: not committed, so not yet visible.
    auto other = kvtest::TestDatabase::connect(path);
    // A transaction on a second connection keeps the insert uncommitted until pending.commit()
    // runs after the post.
    kv::fb::Transaction pending(*other);
    kv::fb::Statement(pending, QStringLiteral("insert into t_kunden (nr, name) values (100002, 'Anderswo')")).execute();
    fillValid(w.customers());
    w.data->PostCustomer();
    EXPECT_EQ(w.customers().value("NR").toInt(), 100003);
    // The commit happens only after PostCustomer has returned, so the post did not wait for the
    // other transaction to end.
    pending.commit();
    // list() over the number-ordered derived table yields one text of every row. The other
    // connection's row keeps 100002, and the window's record sits at 100003.
    EXPECT_EQ(scalarText(
                  *db, QStringLiteral("select list(nr || ':' || name, ',') from (select * from t_kunden order by nr)")),
              "100001:Autoteile Süd GmbH,100002:Anderswo,100003:Neukunde GmbH");
}

// Each case changes one column of a freshly added customer whose FIBU is 1, then saves. Telephone
// and discount keep FIBU at 1, while name, second name, street, postcode, place, first
// representative, condition and USTID reset it to 0. Writing KONDITION's current value 1 counts as
// no change and keeps it.
TEST_F(KundenDataTest, AccountingFlagIsClearedByAccountingColumnsOnly)
{
    // This right string is added before any window opens. In the read-only test, the same string
    // together with an EDI row takes VERTRETER1 off the locked columns, and a VERTRETER1 change is
    // among the cases here.
    rights << QStringLiteral("002.002.");
    struct Case {
        const char* column;
        QVariant value;
        int fibuAfter;
    } cases[] = {
        {"TELEFON", QStringLiteral("0841 9999"), 1},
        {"RABATT", 3.5, 1},
        {"NAME", QStringLiteral("Autoteile Nord GmbH"), 0},
        {"NAME2", QStringLiteral("Werk 2"), 0},
        {"STRASSE", QStringLiteral("Hafenstraße 1"), 0},
        {"PLZ", QStringLiteral("85049"), 0},
        {"ORT", QStringLiteral("Gaimersheim"), 0},
        {"VERTRETER1", 11, 0},
        {"KONDITION", 1, 1}, // the same value is no change
        {"KONDITION", 2, 0},
        {"USTID", QStringLiteral("DE811"), 0},
    };
    int nr = 100001;
    for (const Case& c : cases) {
        // Each case gets its own number, so every change starts from an untouched row with FIBU 1.
        addCustomer(nr, 1);
        auto w = open(1);
        ASSERT_TRUE(w.customers().locate({QStringLiteral("NR")}, {nr}));
        w.customers().edit();
        w.customers().setValue(QString::fromLatin1(c.column), c.value);
        w.data->PostCustomer();
        // FIBU is read back from the database, so the reset value must have been written by the
        // post itself.
        EXPECT_EQ(count(*db, QStringLiteral("select fibu from t_kunden where nr=?"), {nr}), c.fibuAfter) << c.column;
        ++nr;
    }
    // While inserting any change clears it.
    auto w = open(1);
    prompts.No();
    ASSERT_TRUE(w.data->NewCustomer());
    // FIBU is forced to 1 on the new record before the change under test.
    w.customers().fieldByName(QStringLiteral("FIBU")).setValue(1);
    // TELEFON keeps FIBU when a stored record is edited, but on a record being inserted it resets
    // FIBU to 0 as soon as the value is set, before any post.
    w.customers().setValue(QStringLiteral("TELEFON"), QStringLiteral("1"));
    EXPECT_EQ(w.customers().value("FIBU").toInt(), 0);
}

// Setting WRG or LKZ looks the code up. A known one is stored upper-cased ('eur' becomes 'EUR',
// 'f-' becomes 'F-'); an unknown one leaves the field null instead of the typed text. 'F' without
// the dash and the text with quotes are both unknown.
TEST_F(KundenDataTest, CurrencyAndCountryAreUpperCasedWhenKnownAndClearedOtherwise)
{
    addCustomer(100001);
    auto w = open();
    // All cases run in the same edit, and each value is read back immediately after it is set.
    w.customers().edit();
    struct Case {
        const char* column;
        const char* typed;
        QVariant expected;
    } cases[] = {
        {"WRG", "eur", QStringLiteral("EUR")}, {"WRG", "xyz", QVariant()},
        {"LKZ", "f-", QStringLiteral("F-")},   {"LKZ", "F", QVariant()},
        {"LKZ", "' or 1=1 --", QVariant()},
    };
    for (const Case& c : cases) {
        w.customers().setValue(QString::fromLatin1(c.column), QString::fromUtf8(c.typed));
        EXPECT_EQ(w.customers().value(QString::fromLatin1(c.column)), c.expected) << c.typed;
    }
}

// A record with many problems is checked as one new record. The post aborts with a single error
// prompt that lists every problem on its own line in a fixed order, and the record stays in edit
// state for correction.
TEST_F(KundenDataTest, SaveCheckListsEveryFaultInOrder)
{
    addCustomer(100001); // not a wholesaler
    // A blank name and an empty place both count as missing.
    exec(*db, QStringLiteral("insert into t_kunden (nr, name, ort) values (950000, ' ', '')"));
    // The faulty values are written by SQL, so no field rule touches them until they are copied
    // into the window. They include 100001 as wholesaler, which is not one, an unknown country
    // code, and fax and mail flags with unusable or empty numbers and addresses.
    exec(*db,
         QStringLiteral("update t_kunden set grosshdlrnr=100001, branche=8,"
                        " kondition=9, lkz='X-', ausland=1, konzern=5, ab_1_fax=1, ab_fax='0841-12',"
                        " re_1_fax=1, re_fax='', ab_1_mail=1, ab_mail='info@example', re_1_mail=1,"
                        " re_mail='info.example.org', ab_3_mail=1, spedinr=4,"
                        " vermerke='[LS]' || ascii_char(10) || 'x' || ascii_char(10) || '[AVIS]' || ascii_char(10)"
                        " || 'versand@kunde.de' || ascii_char(10) || 'kein mail' || ascii_char(10) || ''"
                        " || ascii_char(10) || 'a@@b' || ascii_char(10) || '[RE]' || ascii_char(10) || 'egal'"
                        " where nr=950000"));
    auto w = open(1);
    // Out of every view: the record is checked as a new one would be.
    w.customers().append();
    kv::fb::Transaction tx(*db);
    kv::fb::Cursor row(tx, QStringLiteral("select * from t_kunden where nr=950000"));
    ASSERT_TRUE(row.next());
    // Copies every non-null stored column that the dataset also has into the appended record
    // through setValue, so the field rules run on each value as it is set.
    for (int i = 0; i < row.columnCount(); ++i)
        if (!row.isNull(i) && w.customers().findField(row.columns()[i].name))
            w.customers().setValue(row.columns()[i].name, row.value(i));
    tx.commit();
    // Two more values set in the window, each reported as ungültig.
    w.customers().setValue(QStringLiteral("VERTRETER2"), 99);
    w.customers().setValue(QStringLiteral("VERSANDART"), 7);
    // The failed check aborts the post with DatasetAbort rather than a database error.
    EXPECT_THROW(w.customers().post(), kv::DatasetAbort);
    // The text opens with a heading and a blank line, then one '   -' line per problem. In
    // VERMERKE only the [AVIS] section is checked: 'kein mail' and 'a@@b' give one line each,
    // while the valid address and the empty line give none. 'x' under [LS] and 'egal' under [RE]
    // are not reported.
    const QString expected =
        QStringLiteral("Bitte überprüfen oder korrigieren Sie:\n\n"
                       "   -Kdnr. ungültig (>=900000)\n"
                       "   -Namen fehlt\n"
                       "   -Ort fehlt\n"
                       "   -Großhändler ungültig\n"
                       "   -Vertreter 1 fehlt\n"
                       "   -Vertreter 2 ungültig\n"
                       "   -Versandart ungültig\n"
                       "   -Branche ungültig\n"
                       "   -Konditionen ungültig\n"
                       "   -Lkz. fehlt\n" // the unknown "X-" was cleared by the country rule when it was set

                       "   -USTID fehlt\n"
                       "   -Konzern ungültig\n"
                       "   -Faxnummer AB unzulässig bzw. nicht vereinbart\n"
                       "   -Faxnummer RE unzulässig bzw. nicht vereinbart\n"
                       "   -Mailadresse AB ungültig bzw. nicht vereinbart\n"
                       "   -Mailadresse RE ungültig bzw. nicht vereinbart\n"
                       "   -Spedition ungültig\n"
                       "   -keine gültige Mailadresse unter Vermerke [AVIS]\n"
                       "   -keine gültige Mailadresse unter Vermerke [AVIS]");
    ASSERT_EQ(prompts.texts(kv::PromptKind::Error).size(), 1);
    // trimmed() keeps leading or trailing whitespace of the prompt out of the comparison.
    EXPECT_EQ(prompts.texts(kv::PromptKind::Error).first().trimmed().toStdString(), expected.toStdString());
    // The refusal leaves the appended record in edit state, ready to be corrected and posted
    // again.
    EXPECT_TRUE(w.customers().isEditing());
}

// A number of 900000 or more is refused for everyone. Only a user in admin mode is then asked
// whether to save anyway, and only Yes stores it.
TEST_F(KundenDataTest, NumberAboveTheRangesOnlyTheAdminSavesAfterTheQuestion)
{
    addCustomer(100001);
    // ASSERT inside the lambda returns from the lambda only, so the enclosing test would go on
    // after a failed NewCustomer. The queued No answers its foreign question.
    auto typed900000 = [this](Window& w) {
        prompts.No();
        ASSERT_TRUE(w.data->NewCustomer());
        fillValid(w.customers());
        // The typed NR replaces the offered 100002 after the other columns are valid, so the
        // number is the only problem reported.
        w.customers().setValue(QStringLiteral("NR"), 900000);
    };
    {
        auto w = open(1);
        typed900000(w);
        EXPECT_THROW(w.data->PostCustomer(), kv::DatasetAbort);
        EXPECT_EQ(prompts.texts(kv::PromptKind::Error),
                  QStringList{"Bitte überprüfen oder korrigieren Sie:\n\n   -Kdnr. ungültig (>=900000)"});
        EXPECT_EQ(count(*db, QStringLiteral("select count(*) from t_kunden where nr=900000")), 0);
    }
    // From here on, the user is in admin mode for both attempts.
    user.adminMode = true;
    for (bool yes : {false, true}) {
        auto w = open(1);
        typed900000(w);
        // The answer queued here is for the supervisor warning that follows the error list.
        yes ? prompts.Yes() : prompts.No();
        if (yes)
            w.data->PostCustomer();
        else
            EXPECT_THROW(w.data->PostCustomer(), kv::DatasetAbort);
        EXPECT_EQ(count(*db, QStringLiteral("select count(*) from t_kunden where nr=900000")), yes ? 1 : 0);
    }
    // Both admin attempts show the warning, and prompts collects texts over the whole test, so it
    // holds two identical entries.
    EXPECT_EQ(prompts.texts(kv::PromptKind::Warning),
              QStringList(2, "Sie haben Supervisor-Rechte: Datensatz trotz der angezeigten Fehler speichern?"));
}

TEST_F(KundenDataTest, FaxAndMailSettingsNeedTheirNumberOrAddress)
{
    struct Case {
        const char* column;
        QVariant value;
        const char* flag;
        QString line; // empty: accepted
    } cases[] = {
        {"AB_FAX", QStringLiteral("0841123"), "AB_1_FAX", {}},
        {"AB_FAX", QStringLiteral("0841 123"), "AB_1_FAX", "Faxnummer AB unzulässig bzw. nicht vereinbart"},
        {"RE_FAX", QStringLiteral("+49841"), "RE_1_FAX", "Faxnummer RE unzulässig bzw. nicht vereinbart"},
        {"RE_FAX", QStringLiteral(""), "RE_1_FAX", "Faxnummer RE unzulässig bzw. nicht vereinbart"},
        {"AB_MAIL", QStringLiteral("ab@kunde.de"), "AB_1_MAIL", {}},
        {"AB_MAIL", QStringLiteral("ab@kunde"), "AB_1_MAIL", "Mailadresse AB ungültig bzw. nicht vereinbart"},
        {"RE_MAIL", QStringLiteral("re.kunde.de"), "RE_1_MAIL", "Mailadresse RE ungültig bzw. nicht vereinbart"},
        {"VERTRETER1", 10, "AB_3_MAIL", {}},
        {"VERTRETER1", 11, "RE_3_MAIL", "keine bzw. ungültige Mailadresse Vertreter1 vereinbart (vgl. Vertreterstamm)"},
        {"VERMERKE", QStringLiteral("[AVIS]\nlager@kunde.de\n\neinkauf@kunde.de"), "AB_1_DRUCK", {}},
    };
    user.adminMode = true; // may change the representative
    addCustomer(100001);
    auto w = open(1);
    for (const Case& c : cases) {
        // Every case starts a new edit of the same record and is cancelled at the end, so no flag
        // or value carries into the next case.
        w.customers().edit();
        w.customers().setValue(QString::fromLatin1(c.flag), 1);
        w.customers().setValue(QString::fromLatin1(c.column), c.value);
        // CustomerProblems returns the lines in the '   -' form used in the save prompt, without
        // the heading, and an empty list when nothing is wrong.
        EXPECT_EQ(w.data->CustomerProblems(), c.line.isEmpty() ? QStringList{} : QStringList{"   -" + c.line})
            << c.column << " " << c.value.toString().toStdString();
        w.customers().cancel();
    }
}

// The t_notiz_set row has changes to NAME and LIEFERANTENNR2 of T_KUNDEN logged. Saving with
// LIEFERANTENNR set and LIEFERANTENNR2 empty copies the first into the second. The logged note
// holds that copied value, so the copy is part of the change the log records.
TEST_F(KundenDataTest, EmptySecondSupplierNumberTakesTheFirstAndTheChangeIsLogged)
{
    exec(
        *db,
        QStringLiteral("insert into t_notiz_set (nr, tabname, tabfeld) values (1, 'T_KUNDEN', 'NAME,LIEFERANTENNR2')"));
    addCustomer(100001);
    auto w = open(1);
    w.customers().edit();
    // LIEFERANTENNR2 stays empty; only the first supplier number is typed.
    w.customers().setValue(QStringLiteral("LIEFERANTENNR"), QStringLiteral("L-77"));
    w.customers().setValue(QStringLiteral("NAME"), QStringLiteral("Autoteile West GmbH"));
    w.data->PostCustomer();
    EXPECT_EQ(scalarText(*db, QStringLiteral("select lieferantennr2 from t_kunden where nr=100001")), "L-77");
    const QString note =
        scalarText(*db, QStringLiteral("select notiz from t_notiz_log where tabname='T_KUNDEN' and pknr=100001"));
    EXPECT_TRUE(note.contains("name_neu=Autoteile West GmbH")) << note.toStdString();
    EXPECT_TRUE(note.contains("name_alt=Autoteile Süd GmbH")) << note.toStdString();
    EXPECT_TRUE(note.contains("lieferantennr2_neu=L-77")) << note.toStdString();
}

// Three saves fail in the database with FbError: an edit onto an existing number, an insert with
// an existing number, and a shipping-address edit onto an existing ID. None of them leaves a
// t_notiz_log row, and each corrected retry writes exactly one.
TEST_F(KundenDataTest, AFailedSaveLeavesNoChangeLogRow)
{
    exec(*db, QStringLiteral("insert into t_notiz_set (nr, tabname, tabfeld) values (1, 'T_KUNDEN', 'NAME')"));
    exec(*db, QStringLiteral("insert into t_notiz_set (nr, tabname, tabfeld) values (2, 'T_VERSANDADRESSEN', 'NAME')"));
    addCustomer(100001);
    addCustomer(100002, 0, QStringLiteral("Maschinenbau Weser AG"));
    const QString logRows = QStringLiteral("select count(*) from t_notiz_log");
    auto w = open(1);

    // Edit: the new number is taken by another customer, the database refuses the update.
    ASSERT_TRUE(w.customers().locate({QStringLiteral("NR")}, {100002}));
    w.customers().edit();
    w.customers().setValue(QStringLiteral("NAME"), QStringLiteral("Weser Maschinenbau AG"));
    w.customers().setValue(QStringLiteral("NR"), 100001);
    // The save check passes, so the refusal comes from the database as FbError, not as
    // DatasetAbort.
    EXPECT_THROW(w.data->PostCustomer(), kv::fb::FbError);
    // No log row, although NAME changed: nothing is logged for a save that failed.
    EXPECT_EQ(count(*db, logRows), 0);
    // Corrected, the same edit is saved and logged once.
    w.customers().setValue(QStringLiteral("NR"), 100002);
    w.data->PostCustomer();
    // One row, so the failed attempt added nothing that the retry could duplicate.
    EXPECT_EQ(count(*db, logRows), 1);
    EXPECT_TRUE(scalarText(*db, QStringLiteral("select notiz from t_notiz_log where pknr=100002"))
                    .contains(QStringLiteral("name_neu=Weser Maschinenbau AG")));

    // Insert: a number typed over the offered one that exists already.
    prompts.No();
    ASSERT_TRUE(w.data->NewCustomer());
    // Sets the same columns fillValid sets, then NR last, so the offered number is replaced by the
    // existing 100001.
    for (const auto& [column, value] : {std::pair{"NAME", QVariant(QStringLiteral("Doppelt GmbH"))},
                                        std::pair{"ORT", QVariant(QStringLiteral("Ingolstadt"))},
                                        std::pair{"LKZ", QVariant(QStringLiteral("D-"))},
                                        std::pair{"VERTRETER1", QVariant(10)}, std::pair{"VERSANDART", QVariant(1)},
                                        std::pair{"BRANCHE", QVariant(1)}, std::pair{"KONDITION", QVariant(1)},
                                        std::pair{"NR", QVariant(100001)}})
        w.customers().setValue(QString::fromLatin1(column), value);
    EXPECT_THROW(w.data->PostCustomer(), kv::fb::FbError);
    // Still only the row from the successful edit above.
    EXPECT_EQ(count(*db, logRows), 1);
    // Cancel drops the failed insert before the second window opens.
    w.customers().cancel();

    // Shipping addresses likewise: a key taken by another address refuses the save.
    for (int id : {71, 72})
        exec(*db, QStringLiteral("insert into t_versandadressen (id, kdnr, nr, name, lkz, plz_ort, gueltig_von, gueltig_bis)"
                                 " values (?, 100002, ?, 'Lager', 'D-', '32657 Lemgo', '01.01.2020', '31.12.2099')"),
             {id, id - 70});
    auto v = open(1);
    ASSERT_TRUE(v.customers().locate({QStringLiteral("NR")}, {100002}));
    ASSERT_TRUE(v.data->ShipTo().locate({QStringLiteral("ID")}, {72}));
    v.data->ShipTo().edit();
    v.data->ShipTo().setValue(QStringLiteral("NAME"), QStringLiteral("Lager Nord"));
    // ID 71 belongs to the other address, so the database refuses the update.
    v.data->ShipTo().setValue(QStringLiteral("ID"), 71);
    EXPECT_THROW(v.data->ShipTo().post(), kv::fb::FbError);
    EXPECT_EQ(count(*db, logRows), 1);
    v.data->ShipTo().setValue(QStringLiteral("ID"), 72);
    v.data->ShipTo().post();
    // The log row for the shipping address is keyed by its ID, 72.
    EXPECT_EQ(count(*db, QStringLiteral("select count(*) from t_notiz_log where tabname='T_VERSANDADRESSEN' and pknr=72")), 1);
}

// Each case adds a new customer, optionally an order and an accounting row, and answers the
// confirmation with Yes; an admin facing a refusal gets one more answer. Orders refuse with the
// first text and an accounting row with the second. A refused non-admin cannot delete. For the
// admin, No keeps the customer with orders, and Yes deletes the one in accounting.
TEST_F(KundenDataTest, DeleteIsRefusedWithOrdersOrInAccountingUnlessTheAdminInsists)
{
    struct Case {
        bool order;
        bool inFibu;
        bool admin;
        bool adminAnswer;
        QString refusal;
        bool deleted;
    } cases[] = {
        {false, false, false, false, {}, true},
        {true, false, false, false, "Zum Kunden existieren bereits Aufträge. Kunde kann nicht gelöscht werden!", false},
        {false, true, false, false, "Kunde existiert in der FiBu und kann nicht gelöscht werden!", false},
        {true, false, true, false, "Zum Kunden existieren bereits Aufträge. Kunde kann nicht gelöscht werden!", false},
        {false, true, true, true, "Kunde existiert in der FiBu und kann nicht gelöscht werden!", true},
    };
    int nr = 100001;
    for (const Case& c : cases) {
        addCustomer(nr);
        if (c.order)
            kvtest::build::order(*db, {.kdnr = nr});
        if (c.inFibu)
            exec(*db, QStringLiteral("insert into t_kunden_2fibu (nr, kdnr) values (?, ?)"), {nr, nr});
        user.adminMode = c.admin;
        // A separate ScriptedPrompts per case, whose recorded errors and unused answers are
        // checked for that case alone.
        kvtest::ScriptedPrompts answers;
        answers.Yes(); // "Markierten Datensatz wirklich löschen?"
        if (c.admin && !c.refusal.isEmpty())
            c.adminAnswer ? answers.Yes() : answers.No();
        auto w = open(1);
        ASSERT_TRUE(w.customers().locate({QStringLiteral("NR")}, {nr}));
        // DeleteRefusal gives the same text for admin and non-admin.
        EXPECT_EQ(w.data->DeleteRefusal(), c.refusal) << nr;
        if (c.deleted)
            w.customers().deleteRecord();
        else
            EXPECT_THROW(w.customers().deleteRecord(), kv::DatasetAbort) << nr;
        EXPECT_EQ(count(*db, QStringLiteral("select count(*) from t_kunden where nr=?"), {nr}), c.deleted ? 0 : 1)
            << nr;
        // Each refusal appears as exactly one error prompt, even for the admin who then deletes
        // anyway.
        EXPECT_EQ(answers.texts(kv::PromptKind::Error), c.refusal.isEmpty() ? QStringList{} : QStringList{c.refusal});
        // Every queued answer must be used, the delete confirmation included, also in the cases
        // that end in a refusal.
        EXPECT_EQ(answers.pendingAnswers(), 0) << nr;
        ++nr;
    }
}

// CustomerRights(fibu) yields insert, edit and remove. With the right string, all three are
// granted, but there is no remove when fibu is true; without it, none are. The plant-2 user
// without admin gets edit only and a read-only list. The admin gets all three, even with plant 2,
// no right and fibu true.
TEST_F(KundenDataTest, RightsDecideWhatTheListAllows)
{
    struct Case {
        bool admin;
        bool plant2;
        bool right;
        bool fibu;
        kv::sales::customers::CustomerModify expected;
    } cases[] = {
        {false, false, true, false, {true, true, true}},
        {false, false, true, true, {true, true, false}}, // exported: not deleted
        {false, false, false, false, {false, false, false}},
        {false, true, true, false, {false, true, false}},
        {true, true, false, true, {true, true, true}},
    };
    for (const Case& c : cases) {
        user.adminMode = c.admin;
        user.plant2 = c.plant2;
        // Rights are replaced per case, before the window opens.
        rights = c.right ? QStringList{"002.001."} : QStringList{};
        auto w = open(1);
        const auto r = w.data->CustomerRights(c.fibu);
        EXPECT_EQ(r.insert, c.expected.insert);
        EXPECT_EQ(r.edit, c.expected.edit);
        EXPECT_EQ(r.remove, c.expected.remove);
        // The list itself is read-only exactly for a plant-2 user who is not admin.
        EXPECT_EQ(w.customers().isReadOnly(), c.plant2 && !c.admin);
    }
}

// ReadOnlyColumns is recomputed on each call of the same window. It first returns FIBU and
// VERTRETER1; after an EDI article row for the customer and the right string are added, it returns
// FIBU and both supplier numbers. The admin has no locked columns.
TEST_F(KundenDataTest, ReadOnlyColumnsWhileEditing)
{
    addCustomer(100001);
    auto w = open(1);
    EXPECT_EQ(w.data->ReadOnlyColumns(), (QStringList{"FIBU", "VERTRETER1"}));
    exec(*db, QStringLiteral("insert into t_edi_sachnr (nr, kdnr) values (1, 100001)"));
    rights << QStringLiteral("002.002.");
    EXPECT_EQ(w.data->ReadOnlyColumns(), (QStringList{"FIBU", "LIEFERANTENNR", "LIEFERANTENNR2"}));
    w.customers().edit();
    // The lock is enforced by setValue itself: writing a locked column while editing throws
    // kv::Error.
    EXPECT_THROW(w.customers().setValue(QStringLiteral("LIEFERANTENNR"), QStringLiteral("x")), kv::Error);
    w.customers().cancel();
    user.adminMode = true;
    auto admin = open(1);
    EXPECT_TRUE(admin.data->ReadOnlyColumns().isEmpty());
}

// View 0 shows 100001 and 100004, because 100002 was added with 0 as second argument and 100003
// has a delivery stop. View 1 shows all four, view 3 only the bonus customer, and view 2 only
// 1000007, which is refused until the right string is added. The caption follows the view.
TEST_F(KundenDataTest, ViewsFilterTheListAndProspectsNeedTheirRight)
{
    addCustomer(100001, 1, QStringLiteral("Aktiv"));
    addCustomer(100002, 0, QStringLiteral("Nicht exportiert"));
    addCustomer(100003, 1, QStringLiteral("Gesperrt"));
    exec(*db, QStringLiteral("update t_kunden set lieferstop=1 where nr=100003"));
    addCustomer(100004, 1, QStringLiteral("Mit Bonus"));
    exec(*db, QStringLiteral("insert into t_kundenbonus (kdnr, pos, name) values (100004, 1, 'Bonus')"));
    addCustomer(1000007, 0, QStringLiteral("Interessent"));
    exec(*db, QStringLiteral("update t_kunden set vertreter1=11 where nr=100002"));
    // Walks the rows by index until setCurrentRow returns false, collecting NR in row order.
    auto numbers = [](kv::TOBK_Query& q) {
        QList<int> nrs;
        for (int row = 0; q.setCurrentRow(row); ++row)
            nrs << q.value("NR").toInt();
        return nrs;
    };
    auto w = open(0);
    EXPECT_EQ(numbers(w.customers()), (QList<int>{100001, 100004}));
    EXPECT_EQ(w.data->Caption(), "Kunden");
    ASSERT_TRUE(w.data->SetView(1));
    EXPECT_EQ(numbers(w.customers()), (QList<int>{100001, 100002, 100003, 100004}));
    ASSERT_TRUE(w.data->SetView(3));
    EXPECT_EQ(numbers(w.customers()), (QList<int>{100004}));
    // IST_BONUS is 1 for the customer with a t_kundenbonus row.
    EXPECT_EQ(w.customers().value("IST_BONUS").toInt(), 1);
    // Without the right, SetView(2) returns false.
    EXPECT_FALSE(w.data->SetView(2));
    // The right is added while the window is open, and the next SetView call sees it.
    rights << QStringLiteral("002.011.");
    ASSERT_TRUE(w.data->SetView(2));
    EXPECT_EQ(numbers(w.customers()), (QList<int>{1000007}));
    EXPECT_EQ(w.data->Caption(), "Interessenten");

    // Orderings: the menu's ten, by the column each names.
    EXPECT_EQ(TKundenData::Orderings().size(), 10);
    // Worked orderings over view 1: index 0 sorts by number, and index 1 by name (Aktiv, Gesperrt,
    // Mit Bonus, Nicht exportiert). Index 2 puts Aachen first and Passau last, and index 3 runs
    // from postcode 80331 to 99999.
    exec(*db, QStringLiteral("update t_kunden set ort='Aachen', plz='99999' where nr=100004"));
    exec(*db, QStringLiteral("update t_kunden set ort='Passau', plz='94032' where nr=100002"));
    exec(*db, QStringLiteral("update t_kunden set ort='München', plz='80331' where nr=100003"));
    struct Order {
        int index;
        QList<int> expected;
    } orderings[] = {{0, {100001, 100002, 100003, 100004}},
                     {1, {100001, 100003, 100004, 100002}},
                     {2, {100004, 100001, 100003, 100002}},
                     {3, {100003, 100001, 100002, 100004}}};
    ASSERT_TRUE(w.data->SetView(1));
    // Each ordering's own name labels a failure.
    for (const Order& o : orderings) {
        w.data->SetOrdering(o.index);
        w.customers().refresh();
        EXPECT_EQ(numbers(w.customers()), o.expected) << TKundenData::Orderings()[o.index].toStdString();
    }

    // A representative filter is bound, not written into the statement.
    user.vertreterFilter = QStringLiteral("11");
    auto filtered = open(1);
    EXPECT_TRUE(filtered.customers().sql().contains(" and (f_vertreter(vertreter1, :vfilter)=1)"));
    EXPECT_EQ(numbers(filtered.customers()), (QList<int>{100002}));
    filtered.data->SetOrdering(1);
    // Representative 11 resolves to the name in the fixture's data, also after the ordering has
    // changed.
    EXPECT_EQ(filtered.customers().value("VERTRETER1_NAME").toString(), "Huber");
}

// Each case edits the one shipping address the builder creates, sets one column and expects
// ShipToProblems to give only the listed line. The cutoff needs two-digit hours up to 23: '07:30'
// and '23:59' stay, while '7:30' and '24:00' are reported and are already null after setting. 'f-'
// is accepted, 'XX' is reported as an unknown code and an empty code as missing. Shipping type 5,
// carrier 5 and an end date of 31.12.2019 are each reported.
TEST_F(KundenDataTest, ShippingAddressCutoffLkzAndDates)
{
    struct Case {
        const char* column;
        QVariant value;
        QString line;
        QVariant cutoffAfter;
    } cases[] = {
        {"CUTOFF", QStringLiteral("07:30"), {}, QStringLiteral("07:30")},
        {"CUTOFF", QStringLiteral("23:59"), {}, QStringLiteral("23:59")},
        {"CUTOFF", QStringLiteral("7:30"), "kein gültiges Format (hh:mm) für Cutoff-Zeit", QVariant()},
        {"CUTOFF", QStringLiteral("24:00"), "kein gültiges Format (hh:mm) für Cutoff-Zeit", QVariant()},
        {"LKZ", QStringLiteral("f-"), {}, QVariant()},
        {"LKZ", QStringLiteral("XX"), "Ländercode ungültig", QVariant()},
        {"LKZ", QStringLiteral(""), "Lkz. fehlt", QVariant()},
        {"VERSANDART", 5, "Versandart ungültig", QVariant()},
        {"SPEDINR", 5, "Spedition ungültig", QVariant()},
        {"GUELTIG_BIS", QDateTime(QDate(2019, 12, 31), QTime()), "Zeitintervall Gültigkeit ungültig", QVariant()},
    };
    kvtest::build::customer(*db, {.nr = 100001, .vertreter1 = -1});
    exec(*db, QStringLiteral("update t_kunden set vertreter1=10 where nr=100001"));
    auto w = open(1);
    // The builder made exactly one address for this customer.
    ASSERT_EQ(w.data->ShipTo().rowCount(), 1);
    for (const Case& c : cases) {
        w.data->ShipTo().edit();
        w.data->ShipTo().setValue(QString::fromLatin1(c.column), c.value);
        EXPECT_EQ(w.data->ShipToProblems(), c.line.isEmpty() ? QStringList{} : QStringList{"   -" + c.line})
            << c.column;
        // The address starts without a cutoff, so every case except the valid times expects null.
        EXPECT_EQ(w.data->ShipTo().value("CUTOFF"), c.cutoffAfter) << c.column;
        w.data->ShipTo().cancel();
    }
    // A wrong cutoff refuses the save and is gone afterwards.
    w.data->ShipTo().edit();
    w.data->ShipTo().setValue(QStringLiteral("CUTOFF"), QStringLiteral("7:30"));
    // The refusal comes from ShipTo's own post, as a DatasetAbort with a single error prompt.
    EXPECT_THROW(w.data->ShipTo().post(), kv::DatasetAbort);
    EXPECT_EQ(
        prompts.texts(kv::PromptKind::Error),
        QStringList{"Bitte überprüfen oder korrigieren Sie:\n\n   -kein gültiges Format (hh:mm) für Cutoff-Zeit"});
    EXPECT_TRUE(w.data->ShipTo().value("CUTOFF").isNull());
}

// Changing ABLADESTELLE on an address with EDI 1 asks first. A non-admin answering No keeps 'Tor
// 1' and the mark; answering Yes saves and clears the mark. An admin who answers Yes is then asked
// whether to set the mark again: Yes keeps EDI 1, and No clears it.
TEST_F(KundenDataTest, ChangedEdiAddressLosesItsMarkUnlessTheAdminKeepsIt)
{
    struct Case {
        bool admin;
        QList<bool> answers; // the warning, then the admin's "EDI-Zeichen setzen?"
        bool saved;
        int ediAfter;
    } cases[] = {
        {false, {false}, false, 1},
        {false, {true}, true, 0},
        {true, {true, true}, true, 1},
        {true, {true, false}, true, 0},
    };
    kvtest::build::customer(*db, {.nr = 100001});
    exec(*db, QStringLiteral("update t_versandadressen set edi=1, abladestelle='Tor 1' where kdnr=100001"));
    for (const Case& c : cases) {
        // Reset per case, so every case starts from EDI 1 and 'Tor 1'.
        exec(*db, QStringLiteral("update t_versandadressen set edi=1, abladestelle='Tor 1' where kdnr=100001"));
        user.adminMode = c.admin;
        kvtest::ScriptedPrompts answers;
        for (bool a : c.answers)
            a ? answers.Yes() : answers.No();
        auto w = open(1);
        w.data->ShipTo().edit();
        w.data->ShipTo().setValue(QStringLiteral("ABLADESTELLE"), QStringLiteral("Tor 5"));
        if (c.saved)
            w.data->ShipTo().post();
        else
            EXPECT_THROW(w.data->ShipTo().post(), kv::DatasetAbort);
        EXPECT_EQ(scalarText(*db, QStringLiteral("select abladestelle from t_versandadressen where kdnr=100001")),
                  c.saved ? "Tor 5" : "Tor 1");
        EXPECT_EQ(count(*db, QStringLiteral("select edi from t_versandadressen where kdnr=100001")), c.ediAfter);
        // The scripted answers must all be used up: both of the admin's and the non-admin's single
        // one.
        EXPECT_EQ(answers.pendingAnswers(), 0);
    }
    // Other columns of an EDI address change without the question.
    user.adminMode = false;
    // EDI is set to 1 again because the last case cleared it.
    exec(*db, QStringLiteral("update t_versandadressen set edi=1 where kdnr=100001"));
    auto w = open(1);
    w.data->ShipTo().edit();
    w.data->ShipTo().setValue(QStringLiteral("NAME2"), QStringLiteral("Halle 3"));
    w.data->ShipTo().post();
    EXPECT_EQ(count(*db, QStringLiteral("select edi from t_versandadressen where kdnr=100001")), 1);
    EXPECT_EQ(scalarText(*db, QStringLiteral("select name2 from t_versandadressen where kdnr=100001")), "Halle 3");
}

} // namespace

namespace {

// CopyCustomer copies the customer under the next number of its range, with FIBU 0 and its
// shipping addresses, and moves the list to the copy. CreateWholesalerCustomer turns a
// wholesaler's shipping address into a new customer; it throws kv::Error and writes nothing when
// the address owner is not a wholesaler. MoveShipTo moves an address's orders to another customer
// and throws kv::Error for an unknown target.
TEST_F(KundenDataTest, CopyWholesalerCustomerAndMoveEachInOneTransaction)
{
    addCustomer(100001, 1, QStringLiteral("Großhandel Rhein KG"));
    // Marks 100001 as a wholesaler and gives it values that the copy must carry.
    exec(*db, QStringLiteral("update t_kunden set ist_grosshdlrnr=1, vertreter2=11, ustid='DE8' where nr=100001"));
    exec(
        *db,
        QStringLiteral("insert into t_versandadressen (kdnr, nr, name, strasse, lkz, plz_ort, gueltig_von, gueltig_bis)"
                       " values (100001, 1, 'Baumarkt West', 'Am Hafen 3', 'D-', '47051 Duisburg',"
                       " '01.01.2020', '31.12.2099')"));
    // count() reads the new address's generated ID.
    const int shipToId = count(*db, QStringLiteral("select id from t_versandadressen where kdnr=100001"));
    auto w = open(1);

    // Copy: next number of the range, fibu cleared, shipping addresses along.
    EXPECT_EQ(w.data->CopyCustomer(100001), 100002);
    EXPECT_EQ(w.customers().value("NR").toInt(), 100002); // the list shows the copy
    EXPECT_EQ(scalarText(*db,
                         QStringLiteral("select name || '|' || fibu || '|' || vertreter2 || '|' || ustid"
                                        " from t_kunden where nr=100002")),
              "Großhandel Rhein KG|0|11|DE8");
    EXPECT_EQ(count(*db, QStringLiteral("select count(*) from t_versandadressen where kdnr=100002")), 1);

    // A wholesaler's shipping address becomes a customer supplied through the wholesaler.
    EXPECT_EQ(w.data->CreateWholesalerCustomer(shipToId), 100003);
    // The new customer takes its name from the address and its postcode and place split from
    // '47051 Duisburg'. It gets the source customer 100001 as wholesaler, with representative 10
    // and condition 1.
    EXPECT_EQ(scalarText(*db,
                         QStringLiteral("select name || '|' || plz || '|' || ort || '|' || grosshdlrnr || '|'"
                                        " || vertreter1 || '|' || kondition from t_kunden where nr=100003")),
              "Baumarkt West|47051|Duisburg|100001|10|1");
    // Not a wholesaler: refused, nothing written.
    const int copiedAddress = count(*db, QStringLiteral("select id from t_versandadressen where kdnr=100002"));
    // The copy loses its wholesaler mark, so its copied address can no longer become a customer.
    exec(*db, QStringLiteral("update t_kunden set ist_grosshdlrnr=0 where nr=100002"));
    EXPECT_THROW(w.data->CreateWholesalerCustomer(copiedAddress), kv::Error);
    // Still three customers: the refused call left no row behind.
    EXPECT_EQ(count(*db, QStringLiteral("select count(*) from t_kunden")), 3);

    // Move: the orders of the address and the articles only they use go to the other customer.
    const auto moved = kvtest::build::order(*db, {.kdnr = 100001});
    const auto kept = kvtest::build::order(*db, {.kdnr = 100001});
    // Only the order with address number 1, the number of the moved address, follows it; the other
    // order uses 2.
    exec(*db, QStringLiteral("update t_auftrag set v_nr=1 where nr=?"), {moved.nr});
    exec(*db, QStringLiteral("update t_auftrag set v_nr=2 where nr=?"), {kept.nr});
    const int movedArticle =
        count(*db, QStringLiteral("select sonpr_nr from t_auftrags_pos where auftragsnr=?"), {moved.nr});
    const int keptArticle =
        count(*db, QStringLiteral("select sonpr_nr from t_auftrags_pos where auftragsnr=?"), {kept.nr});
    // The returned 1 matches the single order that was moved.
    EXPECT_EQ(w.data->MoveShipTo(shipToId, 100003), 1);
    EXPECT_EQ(count(*db, QStringLiteral("select kdnr from t_auftrag where nr=?"), {moved.nr}), 100003);
    // The moved order's address number is reset to 0 at the target.
    EXPECT_EQ(count(*db, QStringLiteral("select v_nr from t_auftrag where nr=?"), {moved.nr}), 0);
    EXPECT_EQ(count(*db, QStringLiteral("select kdnr from t_auftrag where nr=?"), {kept.nr}), 100001);
    // The special price of the moved order's article goes with it, while the kept order's stays
    // with 100001.
    EXPECT_EQ(count(*db, QStringLiteral("select kdnr from t_sonderpreise where nr=?"), {movedArticle}), 100003);
    EXPECT_EQ(count(*db, QStringLiteral("select kdnr from t_sonderpreise where nr=?"), {keptArticle}), 100001);
    // An unknown target changes nothing.
    EXPECT_THROW(w.data->MoveShipTo(shipToId, 199999), kv::Error);
}

} // namespace

namespace {

// Twelve invoiced delivery notes of 100 each, four in January 2025 and eight in January 2026, feed
// the detail tabs. The yearly sums come newest first (2026 with 800), and the last ten invoices
// come newest first (5012). The same notes set the list's IST_UMSATZ and LETZTE_RECHNUNG.
TEST_F(KundenDataTest, TabsFollowTheCurrentCustomerAndTheirRights)
{
    using kv::sales::customers::CustomerDetail;
    addCustomer(100001);
    addCustomer(100002);
    for (int i = 1; i <= 12; ++i)
        exec(*db,
             QStringLiteral("insert into t_lieferschein (nr, kdnr, rechnungsnr, rechnungsdatum, leistungsdatum,"
                            " rechnungswert_eur) values (?, 100001, ?, ?, ?, 100)"),
             {i, 5000 + i, QDateTime(QDate(i <= 4 ? 2025 : 2026, 1, i), QTime()),
              QDateTime(QDate(i <= 4 ? 2025 : 2026, 1, i), QTime())});
    auto w = open(1);
    ASSERT_EQ(w.customers().value("NR").toInt(), 100001);
    // Detail returns a reference to the window's dataset for the tab, and these references are
    // checked again after the current customer changes.
    kv::TOBK_Query& years = w.data->Detail(CustomerDetail::YearSums);
    ASSERT_EQ(years.rowCount(), 2);
    EXPECT_EQ(years.value("JAHR").toInt(), 2026);
    EXPECT_EQ(years.value("UMSATZ").toDouble(), 800);
    kv::TOBK_Query& invoices = w.data->Detail(CustomerDetail::LastInvoices);
    EXPECT_EQ(invoices.rowCount(), 10);
    EXPECT_EQ(invoices.value("RECHNUNGSNR").toInt(), 5012);
    EXPECT_EQ(w.customers().value("IST_UMSATZ").toInt(), 1);
    EXPECT_EQ(w.customers().value("LETZTE_RECHNUNG").toDateTime().date(), QDate(2026, 1, 12));

    // News reports linked to the customer; a hidden one is its author's alone.
    exec(*db, QStringLiteral("insert into t_msg_body (nr, msg_hide, msg_subject) values (1, 0, 'Besuch im Werk')"));
    exec(*db, QStringLiteral("insert into t_msg_body (nr, msg_hide, msg_subject) values (2, 1, 'Entwurf')"));
    exec(*db, QStringLiteral("insert into t_nr_link (nr, tabtyp, nr1, nr2) values (901, '1', 1, 100001)"));
    exec(*db, QStringLiteral("insert into t_nr_link (nr, tabtyp, nr1, nr2) values (902, '1', 2, 100001)"));
    exec(*db, QStringLiteral("insert into t_nr_link (nr, tabtyp, nr1, nr2) values (903, 'K', 1, 100001)"));
    kv::TOBK_Query& news = w.data->Detail(CustomerDetail::News);
    // The links were inserted after the window opened, so News is refreshed to see them.
    news.refresh();
    // One row, because link 903 has type 'K' and link 902 points to the hidden message.
    ASSERT_EQ(news.rowCount(), 1);
    EXPECT_EQ(news.value("MSG_SUBJECT").toString(), "Besuch im Werk");

    // The next customer has none.
    ASSERT_TRUE(w.customers().locate({QStringLiteral("NR")}, {100002}));
    EXPECT_EQ(years.rowCount(), 0);
    EXPECT_EQ(invoices.rowCount(), 0);
    EXPECT_EQ(news.rowCount(), 0);

    // A feature takes its key from the generator and the customer from the list.
    kv::TOBK_Query& features = w.data->Detail(CustomerDetail::Features);
    features.append();
    features.setValue(QStringLiteral("MERKMAL1"), QStringLiteral("Palette"));
    features.post();
    // The new feature row gets KDNR 100002, the customer now current in the list.
    EXPECT_EQ(count(*db, QStringLiteral("select kdnr from t_kundenmerkmal where merkmal1='Palette'")), 100002);
    // A link needs its own right; a new one is a customer link.
    kv::TOBK_Query& links = w.data->Detail(CustomerDetail::Links);
    // Without the right, append itself aborts with a warning.
    EXPECT_THROW(links.append(), kv::DatasetAbort);
    EXPECT_EQ(prompts.texts(kv::PromptKind::Warning), QStringList{"Sie haben keine Berechtigung für diese Aktion!"});
    // The right is added to the open window and applies to the next append.
    rights << QStringLiteral("002.007.");
    links.append();
    links.setValue(QStringLiteral("NR2"), 100001);
    links.post();
    // The new link is stored with type 'K', the current customer as NR1 and the typed NR2.
    EXPECT_EQ(
        kvtest::scalarText(*db, QStringLiteral("select tabtyp || nr1 || '-' || nr2 from t_nr_link where nr1=100002")),
        "K100002-100001");

    // The plant-2 user reads articles and features only.
    user.plant2 = true;
    // A new window for the plant-2 user, in which ship-to, articles and features are read-only but
    // the bonus tab is not.
    auto plant2 = open(1);
    EXPECT_TRUE(plant2.data->Detail(CustomerDetail::Articles).isReadOnly());
    EXPECT_TRUE(plant2.data->Detail(CustomerDetail::Features).isReadOnly());
    EXPECT_TRUE(plant2.data->ShipTo().isReadOnly());
    EXPECT_FALSE(plant2.data->Bonus().isReadOnly());
}

} // namespace

namespace {

// An order for store 3 with two delivery notes dated in March 2026, only one of them invoiced. The
// uninvoiced note would fall into the same row if it counted, yet the one row's sum equals the
// invoiced note's positions alone. Per year, the month column disappears and the sum stays the
// same.
TEST_F(KundenDataTest, SalesTabSumsInvoicedDeliveriesPerStoreYearAndMonth)
{
    using kv::sales::customers::CustomerDetail;
    addCustomer(100001);
    const auto order = kvtest::build::order(*db, {.kdnr = 100001});
    exec(*db, QStringLiteral("update t_auftrag set lager=3 where nr=?"), {order.nr});
    const auto invoiced = kvtest::build::deliveryNote(*db, {.auftragNr = order.nr});
    kvtest::build::deliveryNote(*db, {.auftragNr = order.nr}); // not invoiced yet
    exec(*db, QStringLiteral("update t_lieferschein set rechnungsnr=77, leistungsdatum='15.03.2026' where nr=?"),
         {invoiced.nr});
    exec(*db, QStringLiteral("update t_lieferschein set leistungsdatum='16.03.2026' where rechnungsnr is null"));
    // The expected sum is read from the invoiced note's positions.
    const double value =
        kvtest::scalar(*db, QStringLiteral("select sum(wert_eur) from t_liefer_pos where liefernr=?"), {invoiced.nr})
            .toDouble();
    ASSERT_GT(value, 0);
    auto w = open(1);
    kv::TOBK_Query& sales = w.data->Detail(CustomerDetail::Sales);
    ASSERT_EQ(sales.rowCount(), 1);
    EXPECT_EQ(sales.value("LAGERNR").toInt(), 3);
    EXPECT_EQ(sales.value("JAHR").toInt(), 2026);
    EXPECT_EQ(sales.value("MONAT").toInt(), 3);
    EXPECT_DOUBLE_EQ(sales.value("UMSATZ_EUR").toDouble(), value);
    EXPECT_DOUBLE_EQ(sales.value("LIEFERMENGE").toDouble(), 6000);
    // SetSalesPerYear changes the columns of the same Sales dataset in place, so the reference
    // obtained earlier sees the new shape.
    w.data->SetSalesPerYear(true);
    ASSERT_EQ(sales.rowCount(), 1);
    EXPECT_EQ(sales.findField(QStringLiteral("MONAT")), nullptr);
    EXPECT_DOUBLE_EQ(sales.value("UMSATZ_EUR").toDouble(), value);
}

} // namespace
