/*
 * Checks FilterSections, which keeps the lines of a note meant for one reader and returns each
 * kept line ended by CRLF. Note() builds a sample with shared, per-reader and trailing parts. The
 * tests cover reader matching, a line holding only a non-breaking space, where a header may carry
 * text, line endings, and calls from many threads at once.
 */
#include "data/services/Sections.h"

#include <QList>
#include <QtConcurrent/QtConcurrentMap>

#include <gtest/gtest.h>

using namespace kv;

namespace {

const QString NB(QChar(0xA0));

// Ends each line with CRLF, the form FilterSections returns, so expectations can be written as
// plain lists.
QString Lines(const QStringList& lines)
{
    QString s;
    for (const QString& l : lines)
        s += l + QStringLiteral("\r\n");
    return s;
}

// Before any header, a shared "[]" part, customer, internal and terminal parts, a 0xA0 block.
QString Note()
{
    return QStringList{QStringLiteral("für alle"),
                       QStringLiteral("[EXT]"), QStringLiteral("nur Kunde"),
                       QStringLiteral("[int,pp]"), QStringLiteral("intern und Planung"),
                       QStringLiteral("[]"), QStringLiteral("wieder alle"),
                       NB, QStringLiteral("Schlauchtext"),
                       QStringLiteral("[!]"), QStringLiteral("Zeiterfassung")}
        .join(QStringLiteral("\r\n"));
}

// Reader names match headers without regard to letter case, a header may list several readers
// separated by commas, and "[]" returns to text for everyone. The non-breaking-space line hides
// the following tube text from every reader, and the line itself is dropped. Only reader "!" sees
// the part under "[!]". A reader named in no header, or an empty one, sees just the shared lines.
TEST(FilterSections, ReadersTable)
{
    const struct {
        const char* reader;
        QStringList lines;
    } cases[] = {
        {"EXT", {"für alle", "nur Kunde", "wieder alle"}},
        {"ext", {"für alle", "nur Kunde", "wieder alle"}},
        {"INT", {"für alle", "intern und Planung", "wieder alle"}},
        {"PP", {"für alle", "intern und Planung", "wieder alle"}},
        {"!", {"für alle", "wieder alle", "Zeiterfassung"}},
        {"LS", {"für alle", "wieder alle"}},
        {"", {"für alle", "wieder alle"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FilterSections(Note(), QString::fromUtf8(c.reader)), Lines(c.lines)) << c.reader;
}

// After the non-breaking-space line, nothing is kept until a header names the reader. For LS,
// everything up to "[AB,LS]" is dropped; for AB, lines are kept again from "[AB]". A line holding
// the space plus other text is ordinary.
TEST(FilterSections, NbspLineEndsKeepingUntilAMatchingHeader)
{
    const QString text = QStringLiteral("a\n") + NB + QStringLiteral("\nweg\nauch weg\n[AB]\nnur AB\n[AB,LS]\nAB und LS\n");
    EXPECT_EQ(FilterSections(text, QStringLiteral("LS")), Lines({"a", "AB und LS"}));
    EXPECT_EQ(FilterSections(text, QStringLiteral("AB")), Lines({"a", "nur AB", "AB und LS"}));
    // A line with text besides the 0xA0 is an ordinary line.
    EXPECT_EQ(FilterSections(NB + QStringLiteral("x\nb"), QStringLiteral("LS")), Lines({NB + "x", "b"}));
}

// Only the text inside the brackets is matched, so "für LS" after "[AB]" does not select LS. A
// header without a closing bracket selects nobody, and "[] Hinweis" opens a part for all readers.
// Header lines themselves never reach the output.
TEST(FilterSections, HeaderMatchesOnlyBeforeItsBracket)
{
    EXPECT_EQ(FilterSections(QStringLiteral("[AB] für LS\nx"), QStringLiteral("LS")), QString());
    EXPECT_EQ(FilterSections(QStringLiteral("[LS offen\nx"), QStringLiteral("LS")), QString());
    EXPECT_EQ(FilterSections(QStringLiteral("[] Hinweis\nx"), QStringLiteral("LS")), Lines({"x"}));
}

// Empty input gives an empty string. Empty lines are kept, and a lone CR separates lines just as
// LF and CRLF do; the output uses CRLF.
TEST(FilterSections, EmptyTextAndLineEndings)
{
    EXPECT_EQ(FilterSections(QString(), QStringLiteral("EXT")), QString());
    EXPECT_EQ(FilterSections(QStringLiteral("a\r\n\r\nb\r\n"), QStringLiteral("EXT")), Lines({"a", "", "b"}));
    EXPECT_EQ(FilterSections(QStringLiteral("a\rb"), QStringLiteral("EXT")), Lines({"a", "b"}));
}

// Runs 400 calls through the thread pool, cycling over the four reader kinds. Each result must
// equal the single-thread expectation for its kind, so concurrent calls must not disturb one
// another.
TEST(FilterSections, SameResultsFromManyThreads)
{
    const QStringList kinds{"EXT", "INT", "!", ""};
    const QStringList expected{Lines({"für alle", "nur Kunde", "wieder alle"}),
                               Lines({"für alle", "intern und Planung", "wieder alle"}),
                               Lines({"für alle", "wieder alle", "Zeiterfassung"}), Lines({"für alle", "wieder alle"})};
    QList<QString> readers;
    for (int i = 0; i < 400; ++i)
        readers << kinds.at(i % 4);
    // blockingMapped keeps input order, so results[i] belongs to readers[i] and its kind is i % 4.
    const QList<QString> results = QtConcurrent::blockingMapped(readers, [](const QString& r) {
        return FilterSections(Note(), r);
    });
    for (int i = 0; i < readers.size(); ++i)
        ASSERT_EQ(results[i], expected.at(i % 4)) << i;
}

} // namespace
