// kordavent-batch preis run as a process: the price an order line would get, as text and JSON,
// and the refusals of bad input (exit 2).
#include "support/BatchTool.h"
#include "support/Builders.h"
#include "support/Statements.h"
#include "support/TempDir.h"
#include "support/TestDatabase.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace build = kvtest::build;
using kvtest::ToolRun;

namespace {

// Each test gets a fresh database holding a customer with rabatt 2, a second customer, and one
// article for each customer; only the first customer's article has scales, at quantities 1000 and
// 5000.
class PreisBatchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = kvtest::TestDatabase::fresh();
        // The connection only lives through SetUp, so it is closed before any test starts the tool
        // on the same path.
        auto db = kvtest::TestDatabase::connect(path);
        customer = build::customer(*db, {.rabatt = 2}).nr;
        other = build::customer(*db).nr;
        // The article is for werk 1. Its 1000 scale has preis 10 and no rabatt of its own; its
        // 5000 scale has preis 8.25 and rabatt 3. Their numbers land in article.scaleNrs in that
        // order.
        article = build::customerArticle(*db,
                                         {.kdnr = customer,
                                          .werk = 1,
                                          .scales = {{.menge = 1000, .preis = 10, .freihauspreis = 11},
                                                     {.menge = 5000, .preis = 8.25, .freihauspreis = 9, .rabatt = 3}}});
        // Belongs to the other customer, so asking for it under the first customer must be
        // refused.
        otherArticle = build::customerArticle(*db, {.kdnr = other}).nr;
    }
    ToolRun run(const QStringList& options) const
    {
        // The subcommand and the database path always come first, followed by the caller's
        // options; both temp dirs go to the run.
        return kvtest::runBatchTool(QStringList{QStringLiteral("preis"), path} + options, userData, install);
    }
    // Builds the options for one order line of the first customer's article; the date is in
    // TT.MM.JJJJ form.
    QStringList line(const QString& menge, const QString& datum = QStringLiteral("15.02.2026")) const
    {
        return {QStringLiteral("--kunde"),   QString::number(customer),
                QStringLiteral("--artikel"), QString::number(article.nr),
                QStringLiteral("--menge"),   menge,
                QStringLiteral("--datum"),   datum};
    }

    kvtest::TempDir userData, install;
    QString path;
    int customer = 0, other = 0, otherArticle = 0;
    build::CustomerArticle article;
};

TEST_F(PreisBatchTest, JsonOfTheLinePrice)
{
    struct Case {
        const char* menge;
        const char* want; // the JSON object as the tool prints it
    };
    // 6000 reaches the 5000 scale and gets preis 8.25 with the scale's rabatt 3. 1500,5, with a
    // decimal comma, only reaches 1000, so preis 10 takes the customer's rabatt 2. 500 lies below
    // every scale, giving null values and rabatt 0. %1 and %2 stand for the two scale numbers.
    const Case cases[] = {
        {"6000",
         R"({"preis":8.25,"quelle":{"datum":"Termin","preis":"Preis ab Werk","rabatt":"Staffel","staffel":%2},"rabatt":3,"staffelmenge":5000})"},
        {"1500,5",
         R"({"preis":10,"quelle":{"datum":"Termin","preis":"Preis ab Werk","rabatt":"Kundenrabatt","staffel":%1},"rabatt":2,"staffelmenge":1000})"},
        {"500",
         R"({"preis":null,"quelle":{"datum":"Termin","preis":"keine gültige Staffel","rabatt":"-","staffel":null},"rabatt":0,"staffelmenge":null})"},
    };
    for (const Case& c : cases) {
        const ToolRun r = run(line(QLatin1String(c.menge)) << QStringLiteral("--json"));
        EXPECT_EQ(r.exitCode, 0) << c.menge << r.err.toStdString();
        // An exact string match, so key order and number formatting both count; trimming drops the
        // trailing newline.
        EXPECT_EQ(r.out.trimmed().toStdString(),
                  QString::fromUtf8(c.want)
                      .replace(QStringLiteral("%1"), QString::number(article.scaleNrs[0]))
                      .replace(QStringLiteral("%2"), QString::number(article.scaleNrs[1]))
                      .toStdString())
            << c.menge;
        // The output must also parse as JSON, not only match the text.
        EXPECT_FALSE(QJsonDocument::fromJson(r.out.toUtf8()).isNull()) << c.menge;
    }
}

TEST_F(PreisBatchTest, TextNamesWhereEachValueCameFrom)
{
    // Werk 2 does not match the article's werk 1, yet the run still succeeds and only adds a
    // Hinweis line.
    const ToolRun r = run(line(QStringLiteral("6000")) << QStringLiteral("--werk") << QStringLiteral("2"));
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("Preisdatum: 15.02.2026 (Termin)\n"))) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("Staffelmenge 5000"))) << r.out.toStdString();
    // Text output uses a decimal comma, and rabatt is printed with two decimals.
    EXPECT_TRUE(r.out.contains(QStringLiteral("Preis: 8,25 (Preis ab Werk)\n"))) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("Rabatt: 3,00 (Staffel)\n"))) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QString::fromUtf8("Hinweis: Artikel ist nicht für Werk 2 vorgesehen")))
        << r.out.toStdString();
}

TEST_F(PreisBatchTest, BadInputExitsWithTwo)
{
    struct Case {
        QStringList options;
        QString message;
    };
    const QString a = QString::number(article.nr), k = QString::number(customer);
    // Each case breaks one input: an unknown customer, an unknown article, another customer's
    // article, a non-numeric quantity, an impossible date, or a werk other than 1 or 2.
    const Case cases[] = {
        {{"--kunde", "999999", "--artikel", a, "--menge", "1"}, QStringLiteral("Kunde 999999 nicht gefunden.")},
        {{"--kunde", k, "--artikel", "999999", "--menge", "1"}, QStringLiteral("Artikel 999999 nicht gefunden.")},
        {{"--kunde", k, "--artikel", QString::number(otherArticle), "--menge", "1"},
         QString::fromUtf8("Artikel %1 gehört nicht zum Kunden %2.").arg(otherArticle).arg(customer)},
        {{"--kunde", k, "--artikel", a, "--menge", "viel"}, QStringLiteral("Die Menge \"viel\" ist keine Zahl.")},
        {{"--kunde", k, "--artikel", a, "--menge", "1", "--datum", "31.02.2026"},
         QString::fromUtf8("Das Datum \"31.02.2026\" ist ungültig (TT.MM.JJJJ).")},
        {{"--kunde", k, "--artikel", a, "--menge", "1", "--werk", "3"},
         QStringLiteral("Werk 3 gibt es nicht (1 oder 2).")},
    };
    for (const Case& c : cases) {
        const ToolRun r = run(c.options);
        // Every refusal must exit 2, name the problem on stderr and print nothing to stdout.
        EXPECT_EQ(r.exitCode, 2) << c.message.toStdString();
        EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
    }
}

} // namespace
