#include "data/services/ServiceRegistry.h"
#include "MainFormFixture.h"

#include "shell/mainform/DeepLinks.h"
#include "shell/mainform/MainFormTexts.h"
#include "shell/mainform/UsageStats.h"

using namespace kv::mainform;
using kvtest::MainFormDb;

TEST(DeepLinks, Parsing)
{
    // The scheme matches without regard to case, caption and arguments are percent-decoded so an
    // encoded slash stays inside one argument, and a trailing slash adds no empty argument. An
    // empty caption or a different scheme gives no link.
    struct Case { const char* link; bool ok; const char* caption; QStringList args; };
    const Case cases[] = {
        {"kordavent://Aufträge/4711", true, "Aufträge", {"4711"}},
        {"KORDAVENT://VK: Kunde/10/20/", true, "VK: Kunde", {"10", "20"}},
        {"kordavent://VK%3A%20Kunde/a%2Fb", true, "VK: Kunde", {"a/b"}},
        {"kordavent://Lager", true, "Lager", {}},
        {"kordavent://", false, "", {}},
        {"kordavent:///4711", false, "", {}},
        {"http://Aufträge/1", false, "", {}},
        {"", false, "", {}},
    };
    for (const Case& c : cases) {
        const auto link = ParseDeepLink(QString::fromUtf8(c.link));
        ASSERT_EQ(link.has_value(), c.ok) << c.link;
        if (link) {
            EXPECT_EQ(link->caption, QString::fromUtf8(c.caption)) << c.link;
            EXPECT_EQ(link->args, c.args) << c.link;
        }
    }
}

// BuildLink looks up the module by tag, gives a fixed message for an unknown tag, and encodes its
// arguments, so a/b survives a round trip through ParseDeepLink.
TEST(DeepLinks, OnlyGrantedModulesOpenLastLinkFirst)
{
    kv::rights::TOBK_RightManager rights;
    struct Row { const char* id; const char* caption; int tag; bool granted; };
    for (const Row& r : {Row{"001", "Aufträge", 10, true}, Row{"002", "Kunden", 11, true}, Row{"003", "Lohn", 12, false}}) {
        auto& p = rights.Policies.Add();
        p.ID = QString::fromUtf8(r.id);
        p.Caption = QString::fromUtf8(r.caption);
        p.Tag = r.tag;
        p.Granted = r.granted;
    }
    EXPECT_EQ(BuildLink(rights, 10, {"4711"}), QStringLiteral("kordavent://Aufträge/4711"));
    EXPECT_EQ(BuildLink(rights, 99, {}), QStringLiteral("Kein Link möglich."));
    EXPECT_EQ(ParseDeepLink(BuildLink(rights, 11, {"a/b"}))->args, QStringList{"a/b"});

    // OpenPendingLinks works from the last link to the first and matches captions without case.
    // Here KUNDEN/4 opens tag 11 and aufträge/1 opens tag 10, while Unbekannt and the ungranted
    // Lohn are skipped. The queue is emptied either way.
    QStringList queue{"kordavent://aufträge/1", "kordavent://Lohn/2", "kordavent://Unbekannt/3", "kordavent://KUNDEN/4"};
    QList<QPair<int, QStringList>> opened;
    const QList<int> tags = OpenPendingLinks(queue, rights, QStringLiteral("MEIER"),
                                             [&](int tag, const QStringList& args) { opened.append({tag, args}); });
    EXPECT_EQ(tags, (QList<int>{11, 10}));
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[0].second, QStringList{"4"});
    EXPECT_TRUE(queue.isEmpty());

    queue = QStringList{"kordavent://Lohn/2"};
    // Under user SYSDBA the ungranted module Lohn opens as well, giving tag 12.
    EXPECT_EQ(OpenPendingLinks(queue, rights, QStringLiteral("SYSDBA"), [](int, const QStringList&) {}), QList<int>{12});
}

TEST_F(MainFormDb, UsageStatisticsAreWrittenAtClose)
{
    const QDateTime start(QDate(2026, 3, 2), QTime(8, 0));
    TUsageStats stats(start);
    stats.Add(0, 10, QStringLiteral("Aufträge"));
    stats.Add(1, 77, QStringLiteral("Lieferschein d'Or"));
    stats.Add(0, 10, QStringLiteral("Aufträge"));
    // Add counts repeats of the same type and number: the two Aufträge calls give one line with
    // count 2, and lines keep their first-added order.
    EXPECT_EQ(stats.CoverageText(), QStringLiteral("0-10 Aufträge (2)\n1-77 Lieferschein d'Or (1)"));

    const TUsageSession session{412, QStringLiteral("meier"), QStringLiteral("PC-07"), false};
    // The session row stores elapsed whole minutes: 125*60+59 seconds gives 125, dropping the 59
    // seconds. A successful write empties the entry list.
    EXPECT_TRUE(stats.Write(*db, session, start.addSecs(125 * 60 + 59)));
    EXPECT_TRUE(stats.Entries().empty());

    kv::fb::Transaction tx(*db);
    kv::fb::Cursor c(tx, QStringLiteral("select cov_typ, cov_nr, cov_name, cov_count from t_kv_coverage order by nr"));
    QStringList got;
    while (c.next())
        got << QStringLiteral("%1|%2|%3|%4").arg(c.asInt64(0)).arg(c.asInt64(1)).arg(c.asString(2)).arg(c.asInt64(3));
    // The session row has type 9 and number -11, its name from SessionName and its count in
    // minutes.
    EXPECT_EQ(got, (QStringList{"0|10|Aufträge|2", "1|77|Lieferschein d'Or|1", "9|-11|R412:meier (KV-Login)@PC-07|125"}));

    // The flag chooses SSO over KV-Login in the session name R<nr>:<user> (...)@<host>.
    EXPECT_EQ(TUsageStats::SessionName({412, "m", "pc", true}), QStringLiteral("R412:m (SSO)@pc"));
}

TEST(UsageStatistics, FailuresAreIgnoredAndTheListIsCleared)
{
    // Writing into a database without t_kv_coverage fails with false, but the entries are cleared
    // anyway.
    auto db = kvtest::TestDatabase::connect(kvtest::TestDatabase::empty()); // no t_kv_coverage
    TUsageStats stats;
    stats.Add(0, 1, QStringLiteral("x"));
    EXPECT_FALSE(stats.Write(*db, {}));
    EXPECT_TRUE(stats.Entries().empty());
}

// Each light has a fixed button text, colour, default hint and request code. StatusRequest puts
// the code, a run of spaces and then the address.
TEST(StatusButtons, ColoursHintsAndRequests)
{
    struct Case { TStatusType type; const char* button; int r, g, b; const char* emptyHint; const char* code; };
    const Case cases[] = {
        {TStatusType::Edi, "EDI", 0xFF, 0x80, 0x40, "Keine EDI-Daten.", "92"},
        {TStatusType::OpenTrans, "OT", 0x88, 0xFF, 0xC4, "Keine OT-Mails.", "93"},
        {TStatusType::Fakturierung, "Fakt.", 0x5C, 0xAA, 0xE0, "Keine aktive Fakturierung.", "94"},
    };
    for (const Case& c : cases) {
        const TStatusLook on = StatusLook(c.type, QStringLiteral("3 Dateien"));
        EXPECT_EQ(on.button, QString::fromUtf8(c.button));
        EXPECT_EQ(on.colour, QColor(c.r, c.g, c.b)) << c.button;
        EXPECT_EQ(on.hint, QStringLiteral("3 Dateien"));
        const TStatusLook off = StatusLook(c.type, {});
        EXPECT_FALSE(off.colour.isValid());
        EXPECT_EQ(off.hint, QString::fromUtf8(c.emptyHint));
        EXPECT_EQ(StatusRequest(c.type, QStringLiteral("10.0.0.5")), QString::fromUtf8(c.code) + QStringLiteral("        10.0.0.5"));
    }
}

TEST(MainFormTexts, RecordInfoFontAndModules)
{
    // Change count 1 reads Geändert and 0 reads Angelegt, while a false first flag gives an empty
    // text.
    EXPECT_EQ(RecordInfoText(true, 1, QStringLiteral("01.02.2026"), QStringLiteral("MEIER")),
              QStringLiteral("  Geändert am: 01.02.2026  von: MEIER  "));
    EXPECT_EQ(RecordInfoText(true, 0, QStringLiteral("01.02.2026"), QStringLiteral("MEIER")),
              QStringLiteral("  Angelegt am: 01.02.2026  von: MEIER  "));
    EXPECT_EQ(RecordInfoText(false, 1, {}, {}), QString());
    // NextFontSize steps 7 and 8 both to 9, and 10 to 11.
    EXPECT_EQ(NextFontSize(7), 9);
    EXPECT_EQ(NextFontSize(8), 9);
    EXPECT_EQ(NextFontSize(10), 11);
    EXPECT_EQ(kv::services::NotAvailableText(QStringLiteral("Preiskalkulation")),
              QStringLiteral("Modul Preiskalkulation ist in dieser Version noch nicht verfügbar."));
    EXPECT_EQ(RecordCountText(QStringLiteral("Tabelle X\n\n"), 12), QStringLiteral("Tabelle X\n\nAnzahl der Datensätze: 12"));
    EXPECT_EQ(RecordCountText({}, -1), QStringLiteral("Fehler beim Berechnen der Anzahl!"));
    // The list is split at commas with blanks trimmed and empty items dropped, so V01, V02,,V03
    // gives three entries.
    const auto v = VFilterEntries(QStringLiteral("V01, V02,,V03"));
    ASSERT_EQ(v.size(), 3u);
    EXPECT_EQ(v[1].value, QStringLiteral("V02"));
}
