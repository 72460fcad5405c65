/*
 * Checks how database errors become a TranslatedError: an outcome (go on, abort silently, raise or
 * end the program), a message box type and a German message. Some cases provoke real errors on a
 * fresh test database through the failing helper. Others feed codes and message lines straight
 * into TranslateDatabaseError. A last table checks which status vectors count as database damage
 * and which as page damage.
 */
#include "data/ErrorTranslation.h"
#include "platform/firebird/Validation.h"
#include "platform/firebird/FbError.h"
#include "platform/firebird/Statement.h"
#include "platform/firebird/Transaction.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

using namespace kv;
using kvtest::TestDatabase;

namespace {

// Runs a statement that must fail and returns its translation.
TranslatedError failing(fb::Connection& c, const QString& sql, fb::TransactionOptions options = {})
{
    // Statement and commit run inside the try so that an error at either step is caught. Only
    // FbError is caught, and its code and message lines are all the translation works from.
    fb::Transaction tr(c, options);
    try {
        fb::Statement st(tr, sql);
        st.execute();
        tr.commit();
    } catch (const fb::FbError& e) {
        return TranslateDatabaseError(e.code(), e.lines());
    }
    // Getting here means the statement succeeded, which counts as a test failure; the empty result
    // then also fails the checks of the caller.
    ADD_FAILURE() << "no error from: " << sql.toStdString();
    return {};
}

} // namespace

TEST(ErrorTranslation, RealServerErrors)
{
    const QString path = TestDatabase::fresh();
    auto c = TestDatabase::connect(path);
    {
        // Commits customer 900001, which the foreign key and duplicate cases below refer to.
        fb::Transaction tr(*c);
        fb::Statement(tr, QStringLiteral("insert into t_kunden (nr, name) values (900001, 'Muster')")).execute();
        tr.commit();
    }
    struct Case {
        const char* name;
        QString sql;
        ErrorOutcome outcome;
        QString message;
    };
    const Case cases[] = {
        {"not null", QStringLiteral("insert into t_kunden (nr, name) values (null, 'x')"), ErrorOutcome::AbortSilently,
         QStringLiteral("Ungültiger Wert (*** NULL ***) für das Feld ***NR*** !")},
        {"listed foreign key", QStringLiteral("update t_kunden set vertreter1 = -77 where nr = 900001"), ErrorOutcome::AbortSilently,
         QStringLiteral("Ungültiger Schlüssel für Vertreter 1!")},
        {"listed foreign key 3", QStringLiteral("update t_kunden set versandart = -77 where nr = 900001"), ErrorOutcome::AbortSilently,
         QStringLiteral("Ungültiger Schlüssel für Versandart!")},
        {"customer article without customer", QStringLiteral("insert into t_sonderpreise (nr, kdnr) values (900001, -5)"),
         ErrorOutcome::AbortSilently, QStringLiteral("Ungültige Kundennummer!")},
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.name);
        const TranslatedError t = failing(*c, cs.sql);
        EXPECT_EQ(t.outcome, cs.outcome);
        EXPECT_EQ(t.box, ErrorBox::Error);
        EXPECT_EQ(t.message, cs.message);
    }

    // Inserting the same number again breaks the primary key. The message must list the key
    // fields, so an empty pair of parentheses would mean the field list came out empty.
    const TranslatedError dup = failing(*c, QStringLiteral("insert into t_kunden (nr, name) values (900001, 'doppelt')"));
    EXPECT_EQ(dup.outcome, ErrorOutcome::AbortSilently);
    EXPECT_TRUE(dup.message.startsWith(QStringLiteral("Einen Eintrag mit diesen Parametern gibt es bereits in dieser Tabelle\n\n"
                                                      "oder Sie haben nicht alle Felder für den Schlüssel (")))
        << dup.message.toStdString();
    EXPECT_FALSE(dup.message.contains(QStringLiteral("()")));

    // An unlisted foreign key names itself.
    c->executeImmediate(QStringLiteral("create table t_test_kopf (nr integer not null primary key)"));
    c->executeImmediate(QStringLiteral("create table t_test_pos (nr integer not null primary key, kopf integer, "
                                       "constraint fk_test_pos foreign key (kopf) references t_test_kopf (nr))"));
    const TranslatedError fk = failing(*c, QStringLiteral("insert into t_test_pos (nr, kopf) values (1, 2)"));
    EXPECT_EQ(fk.message, QStringLiteral("Verletzung der referentiellen Integrität (FK_TEST_POS)!"));
}

TEST(ErrorTranslation, LockConflictBetweenTwoConnectionsIsAWarningAndGoesOn)
{
    const QString path = TestDatabase::fresh();
    auto first = TestDatabase::connect(path);
    auto second = TestDatabase::connect(path);
    {
        fb::Transaction tr(*first);
        fb::Statement(tr, QStringLiteral("insert into t_kunden (nr, name) values (900002, 'Lock')")).execute();
        tr.commit();
    }
    // With wait off, the second update reports the conflict at once instead of blocking until the
    // holder ends.
    fb::TransactionOptions noWait;
    noWait.wait = false;
    fb::Transaction holder(*first, noWait);
    fb::Statement(holder, QStringLiteral("update t_kunden set name = 'A' where nr = 900002")).execute();

    const TranslatedError t = failing(*second, QStringLiteral("update t_kunden set name = 'B' where nr = 900002"), noWait);
    EXPECT_EQ(t.outcome, ErrorOutcome::Continue);
    EXPECT_EQ(t.box, ErrorBox::Warning);
    EXPECT_EQ(t.message, QStringLiteral("Datensatz kann zurzeit nicht bearbeitet werden."));
    // Releases the row lock held by the first connection's open transaction.
    holder.rollback();
}

TEST(ErrorTranslation, CodeTable)
{
    struct Case {
        long code;
        QStringList lines;
        ErrorOutcome outcome;
        ErrorBox box;
        QString message;
    };
    // Appended to the message of each EndProgram case in the table below.
    const QString end = QStringLiteral("\n\nDie Anwendung wird beendet.");
    // Some codes give a fixed message and ignore the lines. Others take the column, value or
    // constraint name from the fourth line, or pass the first line on after a prefix. A few give
    // no box at all.
    const Case cases[] = {
        {335544336, {}, ErrorOutcome::Continue, ErrorBox::Warning, QStringLiteral("Datensatz kann zurzeit nicht bearbeitet werden.")},
        // the older servers' wording, by position: fourth line
        {335544347, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                     QStringLiteral("validation error for column Menge, value \"abc\"")},
         ErrorOutcome::AbortSilently, ErrorBox::Error, QStringLiteral("Ungültiger Wert (ABC) für das Feld ***MENGE*** !")},
        {335544352, {}, ErrorOutcome::EndProgram, ErrorBox::Error, QStringLiteral("Keine Zugriffsberechtigung eingerichtet.") + end},
        {335544374, {}, ErrorOutcome::Continue, ErrorBox::None, QString()},
        {335544375, {QStringLiteral("unavailable database")}, ErrorOutcome::AbortSilently, ErrorBox::Error, QStringLiteral("X:unavailable database")},
        {335544466, {QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z"),
                     QStringLiteral("violation of FOREIGN KEY constraint \"FK_Rezepte1\" on table \"T_REZEPTE_POS\"")},
         ErrorOutcome::AbortSilently, ErrorBox::Error, QStringLiteral("Ungültige Artikelnummer!")},
        {335544472, {}, ErrorOutcome::AbortSilently, ErrorBox::None, QString()},
        {335544721, {}, ErrorOutcome::EndProgram, ErrorBox::Error, QStringLiteral("Verbindung zur Datenbank nicht möglich!") + end},
        {335544741, {}, ErrorOutcome::EndProgram, ErrorBox::Error, QStringLiteral("Verbindung zur Datenbank verloren!") + end},
        {335544755, {}, ErrorOutcome::AbortSilently, ErrorBox::Error, QStringLiteral("Wechsel des Passwortes misslungen!")},
        {335544569, {QStringLiteral("Dynamic SQL Error")}, ErrorOutcome::Raise, ErrorBox::None, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // The lines are given directly, so this test needs no database.
        const TranslatedError t = TranslateDatabaseError(c.code, c.lines);
        EXPECT_EQ(t.outcome, c.outcome);
        EXPECT_EQ(t.box, c.box);
        EXPECT_EQ(t.message, c.message);
    }
}

// Damage is found anywhere in the status vector; errors of the statement or the connection are not damage.
TEST(ErrorTranslation, DamageCodes)
{
    // Page damage is the narrower check: an internal consistency check counts as damage but not as
    // page damage.
    const struct {
        QList<long> codes;
        bool damage;
        bool page;  // shown by the engine on a page it read
    } cases[] = {
        {{335544333}, true, false},             // internal consistency check
        {{335544335}, true, true},              // database file appears corrupt
        {{335544403}, true, true},              // page of wrong type
        {{335544405}, true, true},              // database corrupted
        {{335544649}, true, true},              // checksum error on a page
        {{335544650}, true, true},              // unexpected page type
        {{335545043}, true, true},              // page appears encrypted
        {{335544569, 335544403}, true, true},   // behind another main code
        {{}, false, false},
        {{335544569}, false, false},            // dynamic SQL
        {{335544344}, false, false},            // I/O error: a missing file or a share, not damage
        {{335544741}, false, false},            // connection lost
        {{335544323}, false, false},            // not a database at all (a wrong file), nothing to restore
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.codes.value(0));
        EXPECT_EQ(kv::fb::IsDatabaseDamageError(c.codes), c.damage);
        EXPECT_EQ(kv::fb::IsPageDamageError(c.codes), c.page);
    }
}
