// The price update's rules against a real database: what a run writes for each action, the
// checks before it, the admin's script, a run that fails halfway, marks and settings.
#include "PriceUpdateFixture.h"

#include "core/Config.h"
#include "platform/dataset/TOBK_Query.h"
#include "support/TempDir.h"

#include <QLocale>

namespace kvtest {
namespace {

using build::PriceScaleOptions;
using kv::fb::Decimal;
using kv::sales::priceupdate::PriceAction;
using kv::sales::priceupdate::PriceUpdateSettings;
using kv::sales::priceupdate::TPreisKalkData;

// The run window shared by every test: one year from 1 July, so each successor scale below runs
// 01.07.2026 to 30.06.2027 and each replaced scale ends 30.06.2026, the day before kFirst.
const QDate kFirst(2026, 7, 1);
const QDate kLast(2027, 6, 30);

// Runs the price-update rules in data for the fixture's customer kunde, with questions answered
// through prompts; scales() and archive() read one article's rows back as pipe-joined strings.
class PreisKalkDataTest : public PriceUpdateFixture {
protected:
    // Called after the articles are built, so SetCustomer lists them before any of them is marked.
    void prepare(PriceAction action, Decimal percent, const QString& comment)
    {
        data->SetCustomer(kunde);
        data->firstDay = kFirst;
        data->lastDay = kLast;
        data->action = action;
        data->percent = percent;
        data->comment = comment;
    }
};

// One run: the scales an article starts with, the run's inputs, the rows expected afterwards in
// the order scales() and archive() return them, and the statement count that Execute returns and
// the success message repeats.
struct RunCase {
    const char* name;
    QList<PriceScaleOptions> before;
    PriceAction action;
    Decimal percent;
    QString comment;
    // When true, the default locale is German during Execute only; the expected rows show that
    // written numbers keep '.' while the vermerk has its ',' either way.
    bool germanLocale;
    QStringList scalesAfter;  // "menge|preis|freihauspreis|rabatt|kein_rabatt|vermerk|von|bis"
    QStringList archiveAfter; // "datum|notiz|differenz|archiv"
    // One archive insert unless PricesOnly, plus one update ending it and one insert of its
    // successor for each scale still valid on kFirst; ArchiveOnly writes only the archive row, so
    // 1 + 2 × 2 = 5 in the first case.
    int statements;
};

TEST_F(PreisKalkDataTest, RunWritesArchiveAndSuccessorScalesPerAction)
{
    const QDate open(2099, 12, 31);
    // Worked numbers: 10 % on 120/130 gives 132/143, 5 % on 110 gives 115.5, -2.5 % on 100 gives
    // 97.5, 1.5 % on 200 gives 203; the vermerk is the percent with two decimals and a comma, a
    // space, then the comment, even under the C locale.
    const QList<RunCase> cases{
        {"0 %: successors equal, old scales end the day before",
         {{.menge = 0, .preis = 1100.1234, .freihauspreis = 1150, .gueltigVon = {2026, 1, 1}, .gueltigBis = open},
          {.menge = 5000,
           .preis = 1000.5678,
           .freihauspreis = 1050,
           .gueltigVon = {2026, 1, 1},
           .gueltigBis = open,
           .rabatt = 2.5}},
         PriceAction::PricesAndArchive,
         {0, 2},
         QStringLiteral("Jahrespreis"),
         false,
         {"0.000|1100.1234|1150.0000|0.00|0|<null>|01.01.2026|30.06.2026",
          "5000.000|1000.5678|1050.0000|2.50|0|<null>|01.01.2026|30.06.2026",
          "0.000|1100.1234|1150.0000|0.00|0|0,00% Jahrespreis|01.07.2026|30.06.2027",
          "5000.000|1000.5678|1050.0000|2.50|0|0,00% Jahrespreis|01.07.2026|30.06.2027"},
         {"01.07.2026|Jahrespreis|0.00|1"},
         5},
        {"a scale ending before the first day is left alone",
         {{.preis = 100, .freihauspreis = 110, .gueltigVon = {2025, 1, 1}, .gueltigBis = {2026, 6, 15}},
          {.preis = 120, .freihauspreis = 130, .gueltigVon = {2026, 6, 16}, .gueltigBis = open}},
         PriceAction::PricesAndArchive,
         {1000, 2},
         QString(),
         false,
         {"0.000|100.0000|110.0000|0.00|0|<null>|01.01.2025|15.06.2026",
          "0.000|120.0000|130.0000|0.00|0|<null>|16.06.2026|30.06.2026",
          "0.000|132.0000|143.0000|0.00|0|10,00% |01.07.2026|30.06.2027"},
         {"01.07.2026||10.00|1"},
         3},
        {"a scale starting after the first day is ended before its start and still succeeded",
         {{.preis = 100, .freihauspreis = 110, .gueltigVon = {2026, 8, 1}, .gueltigBis = open}},
         PriceAction::PricesOnly,
         {0, 2},
         QStringLiteral("x"),
         false,
         {"0.000|100.0000|110.0000|0.00|0|<null>|01.08.2026|30.06.2026",
          "0.000|100.0000|110.0000|0.00|0|0,00% x|01.07.2026|30.06.2027"},
         {},
         2},
        {"Nur Archiv writes only an archive row with archiv 0",
         {{.preis = 100, .freihauspreis = 110, .gueltigVon = {2026, 1, 1}, .gueltigBis = open}},
         PriceAction::ArchiveOnly,
         {500, 2},
         QStringLiteral("nur notiert"),
         false,
         {"0.000|100.0000|110.0000|0.00|0|<null>|01.01.2026|31.12.2099"},
         {"01.07.2026|nur notiert|5.00|0"},
         1},
        {"Nur Preise writes no archive row",
         {{.preis = 100, .freihauspreis = 110, .gueltigVon = {2026, 1, 1}, .gueltigBis = open, .keinRabatt = true}},
         PriceAction::PricesOnly,
         {500, 2},
         QStringLiteral("Index"),
         false,
         {"0.000|100.0000|110.0000|0.00|1|<null>|01.01.2026|30.06.2026",
          "0.000|105.0000|115.5000|0.00|1|5,00% Index|01.07.2026|30.06.2027"},
         {},
         2},
        {"3 % on four-decimal prices: rounded to the column, quantity and discount exact",
         {{.menge = 2.125,
           .preis = 1.2345,
           .freihauspreis = 0.005,
           .gueltigVon = {2026, 1, 1},
           .gueltigBis = open,
           .rabatt = 2.75}},
         PriceAction::PricesAndArchive,
         {300, 2},
         QStringLiteral("Erhöhung"),
         false,
         {"2.125|1.2345|0.0050|2.75|0|<null>|01.01.2026|30.06.2026",
          "2.125|1.2715|0.0052|2.75|0|3,00% Erhöhung|01.07.2026|30.06.2027"},
         {"01.07.2026|Erhöhung|3.00|1"},
         3},
        {"a comment with quotes goes in unchanged",
         {{.preis = 100, .freihauspreis = 110, .gueltigVon = {2026, 1, 1}, .gueltigBis = open}},
         PriceAction::PricesAndArchive,
         {-250, 2},
         QStringLiteral("Kunde's \"Sonder\"preis'; --"),
         false,
         {"0.000|100.0000|110.0000|0.00|0|<null>|01.01.2026|30.06.2026",
          "0.000|97.5000|107.2500|0.00|0|-2,50% Kunde's \"Sonder\"preis'; --|01.07.2026|30.06.2027"},
         {"01.07.2026|Kunde's \"Sonder\"preis'; --|-2.50|1"},
         3},
        {"a workstation with \",\" as decimal separator",
         {{.menge = 1000.5, .preis = 200, .freihauspreis = 0, .gueltigVon = {2026, 1, 1}, .gueltigBis = open}},
         PriceAction::PricesAndArchive,
         {150, 2},
         QStringLiteral("Komma"),
         true,
         {"1000.500|200.0000|0.0000|0.00|0|<null>|01.01.2026|30.06.2026",
          "1000.500|203.0000|0.0000|0.00|0|1,50% Komma|01.07.2026|30.06.2027"},
         {"01.07.2026|Komma|1.50|1"},
         3},
    };
    // Captures the default locale so a German case can restore it before the rows are read and
    // before the next case runs.
    const QLocale before;
    for (const RunCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.germanLocale)
            QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        // Each case builds its own article, so cases share the database but not rows; a successful
        // run clears its marks, so only this article is marked.
        const int nr = article(c.before);
        prepare(c.action, c.percent, c.comment);
        data->SetMarked(nr, true);
        // Answers the summary question with yes; Execute asks it before writing anything.
        prompts.Yes();
        EXPECT_EQ(data->Execute(), c.statements);
        QLocale::setDefault(before);

        EXPECT_EQ(scales(nr), c.scalesAfter);
        EXPECT_EQ(archive(nr), c.archiveAfter);
        // The last prompt is the success message, carrying the same count that Execute returned.
        EXPECT_EQ(prompts.texts().last(),
                  QStringLiteral("%1 Preis-Aktionen erfolgreich durchgeführt.").arg(c.statements));
        // A successful run clears every mark.
        EXPECT_EQ(data->MarkedCount(), 0);
    }
}

TEST_F(PreisKalkDataTest, SummaryQuestionListsTheRunAndNoStopsIt)
{
    // Two listed articles with one marked give the summary's "1 von 2"; {325, 2} is 3.25, shown
    // with a comma.
    const int a = article({{.gueltigVon = {2026, 1, 1}}});
    article({{.gueltigVon = {2026, 1, 1}}});
    prepare(PriceAction::ArchiveOnly, {325, 2}, QStringLiteral("Test"));
    data->SetMarked(a, true);
    // No to the summary: nothing is written and the mark stays, so the question is the only
    // prompt.
    prompts.No();
    EXPECT_EQ(data->Execute(), 0);
    ASSERT_EQ(prompts.texts().size(), 1);
    EXPECT_EQ(prompts.texts().first(),
              QStringLiteral("Für Kunden \"Verpackung O'Neill KG\" folgende Aktionen durchführen:\n\n"
                             "- Preisdifferenz: 3,25 %\n- Nur Archiv\n- Änderung ab: 01.07.2026\n"
                             "- 1 von 2 Artikeln aktualisieren"));
    EXPECT_EQ(archive(a), QStringList());
    EXPECT_EQ(data->MarkedCount(), 1);
}

// A run that Execute refuses: the window, whether the article is marked, and the kind and text of
// the prompt that ends it.
struct RefusedCase {
    const char* name;
    QDate first;
    QDate last;
    bool marked;
    // With PricesOnly on a scale that ended on 31.03.2026, no statement is left: no archive row is
    // written and no scale reaches kFirst.
    bool pricesOnlyOnEndedScale;
    kv::PromptKind kind;
    QString text;
};

TEST_F(PreisKalkDataTest, RefusedRunsChangeNothing)
{
    const QString noMarks = QStringLiteral("Für Kunden \"Verpackung O'Neill KG\" folgende Aktionen durchführen:\n\n"
                                           "Keine passenden Artikel zum Ändern gefunden.");
    const QList<RefusedCase> cases{
        {"last day equal to the first", kFirst, kFirst, true, false, kv::PromptKind::Error,
         QStringLiteral("Korrigieren Sie bitte das Gültigkeitsdatum!")},
        {"last day before the first", kFirst, kFirst.addDays(-1), true, false, kv::PromptKind::Error,
         QStringLiteral("Korrigieren Sie bitte das Gültigkeitsdatum!")},
        {"no marks", kFirst, kLast, false, false, kv::PromptKind::Warning, noMarks},
        {"no scale reaches the first day", kFirst, kLast, true, true, kv::PromptKind::Warning,
         QStringLiteral("Die Aktualisierung hat keine Preise betroffen!")},
    };
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.name);
        // In every case the article's one scale ends before kFirst; only the last case depends on
        // that.
        const int nr = article({{.gueltigVon = {2025, 1, 1}, .gueltigBis = {2026, 3, 31}}});
        const QStringList scalesBefore = scales(nr);
        prepare(c.pricesOnlyOnEndedScale ? PriceAction::PricesOnly : PriceAction::PricesAndArchive, {500, 2}, {});
        data->firstDay = c.first;
        data->lastDay = c.last;
        data->SetMarked(nr, c.marked);
        if (c.pricesOnlyOnEndedScale)
            prompts.Yes(); // the summary question comes before the statements are collected
        // Counted before the run, so the assertion below proves the refusal added a prompt rather
        // than reading an older one.
        const int shownBefore = int(prompts.shown().size());
        EXPECT_EQ(data->Execute(), 0);
        ASSERT_GT(prompts.shown().size(), shownBefore);
        // Date errors are Error prompts; an empty selection and an empty run are Warnings, the
        // first under the summary's heading.
        EXPECT_EQ(prompts.shown().last().kind, c.kind);
        EXPECT_EQ(prompts.shown().last().text, c.text);
        EXPECT_EQ(scales(nr), scalesBefore);
        EXPECT_EQ(archive(nr), QStringList());
        // A refused run keeps whatever marks it had.
        EXPECT_EQ(data->MarkedCount(), c.marked ? 1 : 0);
    }
}

TEST_F(PreisKalkDataTest, AdminSeesTheScriptOnTheClipboardFirst)
{
    // In admin mode the whole run is first copied to the clipboard as SQL, and the user is asked
    // before it runs.
    const int nr = article(
        {{.menge = 2.5, .preis = 10.5, .freihauspreis = 11, .gueltigVon = {2026, 1, 1}, .gueltigBis = {2099, 12, 31}}});
    // The scale's own key, which the update statement uses; the archive row's sonpr_nr and the
    // successor's id take the article number instead.
    const int scaleNr = int(scalar(*db, QStringLiteral("select nr from t_sonder_preise where id=?"), {nr}).toInt());
    // German locale during the run: the script still writes numbers with '.', dates as dd.MM.yyyy,
    // and doubles the quote in O'Neill; 10 % on 10.5/11 gives 11.5500/12.1000.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    prepare(PriceAction::PricesAndArchive, {1000, 2}, QStringLiteral("O'Neill"));
    data->adminMode = true;
    data->SetMarked(nr, true);

    const QString script =
        QStringLiteral("insert into t_preisakt (sonpr_nr,datum,notiz,differenz,archiv) values "
                       "(%1,'01.07.2026','O''Neill',10.00,1);\n"
                       "update t_sonder_preise set gueltig_bis='30.06.2026' where nr=%2;\n"
                       "insert into t_sonder_preise (id,menge,preis,freihauspreis,rabatt,wrg,vermerk,kein_rabatt,"
                       "gueltig_von,gueltig_bis) values (%1,2.5,11.5500,12.1000,0,'EUR','10,00% O''Neill',0,"
                       "'01.07.2026','30.06.2027');\n")
            .arg(nr)
            .arg(scaleNr);
    // Yes to the summary and no to running the script: Execute returns 0 and writes nothing, while
    // the clipboard still holds the script.
    prompts.Yes().No(); // the summary, then the script question
    EXPECT_EQ(data->Execute(), 0);
    EXPECT_EQ(clipboard, script);
    EXPECT_EQ(prompts.texts().last(), QStringLiteral("Script ist in der Zwischenablage. Ausführen?"));
    EXPECT_EQ(archive(nr), QStringList());
    EXPECT_EQ(scales(nr).size(), 1);

    // A second run, with both answers yes, executes the same three statements.
    prompts.Yes().Yes();
    EXPECT_EQ(data->Execute(), 3);
    // Sets the C default locale before the rows are read back, so the German default does not stay
    // in force for the check.
    QLocale::setDefault(QLocale(QLocale::C));
    EXPECT_EQ(scales(nr).last(), QStringLiteral("2.500|11.5500|12.1000|0.00|0|10,00% O'Neill|01.07.2026|30.06.2027"));
}

TEST_F(PreisKalkDataTest, AStatementFailingHalfwayLeavesEverythingAsItWas)
{
    // Two marked articles: the first article's statements come earlier in the run and succeed
    // before the failure, so the checks prove they were undone too.
    const int first = article({{.menge = 0, .gueltigVon = {2026, 1, 1}}});
    const int second = article({{.menge = 0, .gueltigVon = {2026, 1, 1}}, {.menge = 5000, .gueltigVon = {2026, 1, 1}}});
    const QStringList firstBefore = scales(first), secondBefore = scales(second);
    // The last statement of the run fails: the successor of the 5000 scale.
    exec(*db, QStringLiteral("create exception e_test_preis 'Testfehler: Staffel gesperrt'"));
    // A before-insert trigger raises the exception only for quantity 5000, so only the second
    // article's 5000 successor fails.
    exec(*db,
         QStringLiteral("create trigger t_test_preis for t_sonder_preise active before insert position 20 as "
                        "begin if (new.menge = 5000) then exception e_test_preis; end"));
    reconnect();
    prepare(PriceAction::PricesAndArchive, {200, 2}, QStringLiteral("Halbzeit"));
    data->SetMarked(first, true);
    data->SetMarked(second, true);

    prompts.Yes();
    // Execute reports 0 and shows an Error prompt with a fixed heading followed by the database's
    // message.
    EXPECT_EQ(data->Execute(), 0);
    ASSERT_FALSE(prompts.shown().isEmpty());
    const ShownPrompt& shown = prompts.shown().last();
    EXPECT_EQ(shown.kind, kv::PromptKind::Error);
    EXPECT_TRUE(shown.text.startsWith(
        QStringLiteral("Die Preisaktualisierung ist fehlgeschlagen. Es wurden keine Preise geändert.\n\n")))
        << shown.text.toStdString();
    EXPECT_TRUE(shown.text.contains(QStringLiteral("Testfehler: Staffel gesperrt"))) << shown.text.toStdString();
    // No success message may appear after the failure.
    for (const QString& t : prompts.texts())
        EXPECT_FALSE(t.contains(QStringLiteral("erfolgreich")));
    EXPECT_EQ(scales(first), firstBefore);
    EXPECT_EQ(scales(second), secondBefore);
    EXPECT_EQ(archive(first), QStringList());
    EXPECT_EQ(archive(second), QStringList());
    EXPECT_EQ(data->MarkedCount(), 2); // the user may correct and run again
}

TEST_F(PreisKalkDataTest, MarksCountAndTheRowStaysAfterARun)
{
    QList<int> nrs;
    // Three articles in one list; the marks are counted against the listed rows.
    for (int i = 0; i < 3; ++i)
        nrs << article({{.gueltigVon = {2026, 1, 1}}});
    prepare(PriceAction::ArchiveOnly, {100, 2}, QStringLiteral("Archiv"));
    kv::TOBK_Query& list = data->Articles();
    EXPECT_EQ(data->CountText(), QStringLiteral("0 von 3 Artikeln ausgewählt."));
    data->MarkAll();
    EXPECT_EQ(data->CountText(), QStringLiteral("3 von 3 Artikeln ausgewählt."));
    data->UnmarkAll();
    // Toggling row 2 twice leaves it unmarked, so only row 0 stays marked.
    data->ToggleRow(0);
    data->ToggleRow(2);
    data->ToggleRow(2);
    EXPECT_EQ(data->CountText(), QStringLiteral("1 von 3 Artikeln ausgewählt."));
    EXPECT_TRUE(data->IsRowMarked(0));
    EXPECT_FALSE(data->IsRowMarked(2));

    // Moves the current row to an unmarked row, to show that a run leaves the current row where it
    // was.
    ASSERT_TRUE(list.setCurrentRow(1));
    const QVariant shownNr = list.value(QStringLiteral("NR"));
    EXPECT_TRUE(list.value(QStringLiteral("LDATUM")).isNull());
    // The number of marked row 0, the only one the status callback should report.
    const int markedNr = list.valueAt(0, list.fieldByName(QStringLiteral("NR")).index()).toInt();
    QStringList status;
    // onStatus receives one text for each processed price number.
    data->onStatus = [&status](const QString& text) { status << text; };
    prompts.Yes();
    // ArchiveOnly on one marked article runs one statement.
    EXPECT_EQ(data->Execute(), 1);
    EXPECT_EQ(status, QStringList{QStringLiteral("Bearbeite Preisnr: %1").arg(markedNr)});
    EXPECT_EQ(data->MarkedCount(), 0);
    EXPECT_EQ(list.value(QStringLiteral("NR")), shownNr);
    // The marked first row now shows the day of its update.
    const int ldatum = list.fieldByName(QStringLiteral("LDATUM")).index();
    // LDATUM of the marked row takes the run's first day, even for an archive-only run.
    EXPECT_EQ(list.valueAt(0, ldatum).toDateTime().date(), kFirst);
    EXPECT_EQ(list.fieldByName(QStringLiteral("LDATUM")).displayLabel, QStringLiteral("Letzte Preisakt."));
}

TEST_F(PreisKalkDataTest, AnotherCustomersArticleIsNotListed)
{
    const int own = article({{.gueltigVon = {2026, 1, 1}}});
    // Another customer's article in the same table must not appear in kunde's list.
    build::customerArticle(*db, {.kdnr = build::customer(*db).nr});
    EXPECT_TRUE(data->SetCustomer(kunde));
    EXPECT_EQ(data->ListedCount(), 1);
    EXPECT_EQ(data->Articles().value(QStringLiteral("NR")).toInt(), own);
    EXPECT_EQ(data->CustomerName(), QStringLiteral("Verpackung O'Neill KG"));
    // An unknown customer number fails and empties the list.
    EXPECT_FALSE(data->SetCustomer(999999));
    EXPECT_EQ(data->ListedCount(), 0);
}

TEST(PreisKalkScaled, RoundsHalfAwayFromZeroToTheColumnScale)
{
    struct Case {
        Decimal price, percent;
        int scale;
        Decimal expected;
    };
    // Decimal{v, s} is v scaled by 10^-s, so {300, 2} is 3 %; the last case is 0.01 %:
    // 99999999999.9999 × 1.0001 = 100009999999.99989999, which rounds to 100009999999.9999, a
    // sixteen-digit value.
    const QList<Case> cases{
        {{12345, 4}, {300, 2}, 4, {12715, 4}},     // 1.2345 * 1.03 = 1.271535
        {{50, 4}, {300, 2}, 4, {52, 4}},           // 0.00515: the half goes up
        {{-50, 4}, {300, 2}, 4, {-52, 4}},         // and away from zero below it
        {{11001234, 4}, {0, 2}, 4, {11001234, 4}}, // 0 % changes nothing
        {{10000, 2}, {-10000, 2}, 2, {0, 2}},      // -100 %
        {{999999999999999, 4}, {1, 2}, 4, {1000099999999999, 4}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TPreisKalkData::Scaled(c.price, c.percent, c.scale).toString(), c.expected.toString())
            << c.price.toString().toStdString() << " " << c.percent.toString().toStdString();
}

TEST(PreisKalkSettings, RoundTripThroughTheUserSettings)
{
    // Writes the settings through a config in a temporary folder, then reads them back with a
    // fallback day.
    TempDir tmp;
    kv::TConfig config(tmp.file(QStringLiteral("Kordavent.cfg")));
    PriceUpdateSettings s;
    s.position = QPoint(140, 75);
    s.customerOrdering = QStringLiteral("NAME");
    s.articleOrdering = QStringLiteral("LDATUM");
    s.firstDay = QDate(2026, 9, 1);
    s.lastDay = QDate(2027, 8, 31);
    s.percent = Decimal{-375, 2};
    s.comment = QStringLiteral("Rohstoff \"Papier\"; O'Neill");
    TPreisKalkData::WriteSettings(config, s);

    // The given date is used only where a stored day is missing or unreadable.
    const PriceUpdateSettings back = TPreisKalkData::ReadSettings(&config, QDate(2030, 1, 1));
    EXPECT_EQ(back.position, s.position);
    EXPECT_EQ(back.customerOrdering, s.customerOrdering);
    EXPECT_EQ(back.articleOrdering, s.articleOrdering);
    EXPECT_EQ(back.firstDay, s.firstDay);
    EXPECT_EQ(back.lastDay, s.lastDay);
    // The percent is stored with '.' and two decimals, as the raw ini value below shows.
    EXPECT_EQ(back.percent.toString(), QStringLiteral("-3.75"));
    EXPECT_EQ(back.comment, s.comment);
    EXPECT_EQ(config.ReadUserIni(QStringLiteral("Preisaktualisierung"), QStringLiteral("Prozent")),
              QStringLiteral("-3.75"));

    // An ordering that is no column of the lists is not taken; missing dates fall back.
    config.WriteUserIni(QStringLiteral("Preisaktualisierung"), QStringLiteral("ArtikelSortierung"),
                        QStringLiteral("nr; delete from t_sonderpreise"));
    // An empty start day falls back to the given date, and an unreadable end day to one year later
    // less a day: 2030-01-01 gives 2030-12-31.
    config.WriteUserIni(QStringLiteral("Preisaktualisierung"), QStringLiteral("GueltigVon"), QString());
    config.WriteUserIni(QStringLiteral("Preisaktualisierung"), QStringLiteral("GueltigBis"), QStringLiteral("kaputt"));
    const PriceUpdateSettings fallback = TPreisKalkData::ReadSettings(&config, QDate(2030, 1, 1));
    EXPECT_EQ(fallback.articleOrdering, QStringLiteral("ARTIKELNR"));
    EXPECT_EQ(fallback.firstDay, QDate(2030, 1, 1));
    EXPECT_EQ(fallback.lastDay, QDate(2030, 12, 31));
}

} // namespace
} // namespace kvtest
