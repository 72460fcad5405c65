/*
 * Tests TOBK_Profiles, which parses text made of bracketed headers, each followed by its lines,
 * into captioned profiles and writes them back, and the profileline helpers, which edit one line
 * of the form name=|id|id. Loading can take every profile or only one by index, and it can either
 * append to or replace what is already held. Saving writes all profiles or one, with CRLF line
 * ends.
 */
#include "data/profiles/Profiles.h"

#include <gtest/gtest.h>

using namespace kv;

namespace {

// Holds a comment and an orphan line before the first header, an empty value line, and a last
// profile with no lines.
const QString kText = QStringLiteral(
    "Kommentar vor dem ersten Profil\r\n"
    "Verwaist=|001\r\n"
    "[Standard]\r\n"
    "Alle=|001|002|003\r\n"
    "[Versand]\r\n"
    "Lieferung=|041|042\r\n"
    "Leer=\r\n"
    "[Einkauf]\r\n");

} // namespace

TEST(ProfilesTest, LinesBeforeTheFirstHeaderAreIgnored)
{
    TOBK_Profiles p;
    p.LoadFromText(kText);
    ASSERT_EQ(p.Count(), 3);
    EXPECT_EQ(p[0].Caption, "Standard");
    EXPECT_EQ(p[0].Lines, QStringList{"Alle=|001|002|003"});
    EXPECT_EQ(p[1].Caption, "Versand");
    EXPECT_EQ(p[1].Lines, (QStringList{"Lieferung=|041|042", "Leer="}));
    EXPECT_EQ(p[2].Caption, "Einkauf");
    EXPECT_TRUE(p[2].Lines.isEmpty());
    EXPECT_FALSE(p[0].FixedLayout);
}

TEST(ProfilesTest, CaptionIsTheTextBetweenFirstAndLastCharacter)
{
    TOBK_Profiles p;
    // A caption is the text between a header's first and last character, so inner brackets stay,
    // and the two-character "[x" and "[]" both give an empty caption.
    p.LoadFromText(QStringLiteral("[Mein [A] Profil]\n[x\n[]\n"));
    ASSERT_EQ(p.Count(), 3);
    EXPECT_EQ(p[0].Caption, "Mein [A] Profil");
    EXPECT_EQ(p[1].Caption, ""); // "[x": the text between first and last character
    EXPECT_EQ(p[2].Caption, "");
}

TEST(ProfilesTest, IndexAndAppendSelectWhatIsRead)
{
    struct Case { int index; bool append; QStringList captions; };
    // Index -1 reads all profiles, and append keeps "Alt" in front; an index past the end reads
    // nothing and, without append, still drops "Alt".
    const Case cases[] = {
        {-1, false, {"Standard", "Versand", "Einkauf"}},
        {1, false, {"Versand"}},
        {1, true, {"Alt", "Versand"}},
        {-1, true, {"Alt", "Standard", "Versand", "Einkauf"}},
        {7, false, {}},
    };
    for (const Case& c : cases) {
        TOBK_Profiles p;
        p.Add("Alt").Lines << "X=|1";
        p.LoadFromText(kText, c.index, c.append);
        QStringList captions;
        for (int i = 0; i < p.Count(); ++i)
            captions << p[i].Caption;
        EXPECT_EQ(captions, c.captions) << "index " << c.index << " append " << c.append;
    }
    TOBK_Profiles one;
    one.LoadFromText(kText, 1);
    // Index 1 reads the second profile with its lines, not just its caption.
    EXPECT_EQ(one[0].Lines, (QStringList{"Lieferung=|041|042", "Leer="}));
}

TEST(ProfilesTest, WriteAllOrOneRoundTrips)
{
    TOBK_Profiles p;
    p.LoadFromText(kText);
    const QString all = p.SaveToText();
    EXPECT_EQ(all, QStringLiteral("[Standard]\r\nAlle=|001|002|003\r\n[Versand]\r\nLieferung=|041|042\r\nLeer=\r\n"
                                  "[Einkauf]\r\n"));
    EXPECT_EQ(p.SaveToText(1), QStringLiteral("[Versand]\r\nLieferung=|041|042\r\nLeer=\r\n"));
    // An index past the end gives empty text.
    EXPECT_EQ(p.SaveToText(5), QString());

    TOBK_Profiles again;
    again.LoadFromText(all);
    ASSERT_EQ(again.Count(), 3);
    EXPECT_EQ(again[1].Lines, p[1].Lines);
    // Saving what was loaded from a save gives the same text again.
    EXPECT_EQ(again.SaveToText(), all);
}

TEST(ProfilesTest, FixedFlagIsNotStored)
{
    TOBK_Profiles p;
    // FixedLayout is set only in memory; the saved text has no place for it, so loading gives
    // false.
    p.Add("Standard").FixedLayout = true;
    TOBK_Profiles q;
    q.LoadFromText(p.SaveToText());
    ASSERT_EQ(q.Count(), 1);
    EXPECT_FALSE(q[0].FixedLayout);
}

TEST(ProfileLineTest, EditsTouchWholeIdsOnly)
{
    // The ids are the items after each | following the =, and blanks around the name are allowed.
    const QString line = QStringLiteral("Verkauf = |001|001.017.|002");
    EXPECT_EQ(profileline::Name(line), "Verkauf");
    EXPECT_EQ(profileline::Ids(line), (QStringList{"001", "001.017.", "002"}));
    EXPECT_TRUE(profileline::Contains(line, "001.017."));
    // Only whole ids match: 001.01 is a prefix of 001.017. and is not found.
    EXPECT_FALSE(profileline::Contains(line, "001.01"));
    // RemoveId keeps the text before = as it is and rebuilds the part after it as |id items, so
    // the blank after = is lost.
    EXPECT_EQ(profileline::RemoveId(line, "001"), "Verkauf =|001.017.|002");
    EXPECT_EQ(profileline::RemoveId(line, "999"), line);
    // MoveId puts the first id in front of the second; with an empty target it goes to the end.
    EXPECT_EQ(profileline::MoveId(line, "002", "001"), "Verkauf =|002|001|001.017.");
    EXPECT_EQ(profileline::MoveId(line, "001", ""), "Verkauf =|001.017.|002|001");
    EXPECT_EQ(profileline::AppendId("Neu=", "003"), "Neu=|003");
    // Rename replaces the text before = and keeps everything after it, including the blank.
    EXPECT_EQ(profileline::Rename(line, "VK"), "VK= |001|001.017.|002");
    EXPECT_TRUE(profileline::Ids("Leer=").isEmpty());
}
