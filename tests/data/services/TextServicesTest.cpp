/*
 * Table-driven checks of the text helpers: each case array pairs an input with its expected
 * result, and the loop streams the input after a failed expectation so the failing row is named.
 * The tests pin generation-level extraction, umlaut transliteration, splitting on a separator with
 * an optional release character, reading a value between a name and a terminator, and finding the
 * child of an object tree that is bound to a data field. No state is shared between the tests; the
 * panel test builds its QObject tree on the stack, and the children are deleted with their parent.
 */
#include "data/services/ControlNames.h"
#include "data/services/TextServices.h"

#include <QObject>
#include <QVariant>

#include <gtest/gtest.h>

using namespace kv;

namespace {

// The level follows a marker: "Generationsstand" or "Gen.". The third case has both markers, and
// the level comes from the long one even though it stands later; its trailing "x" is not taken. A
// marker with nothing after it, no marker at all, or a lower-case marker all give an empty level.
TEST(GenerationLevel, Table)
{
    const struct {
        const char* text;
        const char* level;
    } cases[] = {
        {"Generationsstand B02 ab 2025", "B02"},
        {"Zeichnung 4711 Gen. C1", "C1"},
        {"Gen. X99 Generationsstand  A07x", "A07"}, // the long marker wins wherever it stands
        {"Generationsstand", ""},
        {"keine Angabe", ""},
        {"", ""},
        {"generationsstand A01", ""}, // case matters
    };
    for (const auto& c : cases)
        EXPECT_EQ(GenerationLevel(QString::fromUtf8(c.text)), QString::fromUtf8(c.level)) << c.text;
}

// Upper and lower case umlauts become two-letter forms, and ß becomes "ss", wherever they stand.
// Text without them comes back unchanged.
TEST(TransliterateUmlauts, EveryOccurrence)
{
    EXPECT_EQ(TransliterateUmlauts(QStringLiteral("Ärger über Öl, Äpfel, Süßwaren, Füße, Übermaß, öde")),
              u"Aerger ueber Oel, Aepfel, Suesswaren, Fuesse, Uebermass, oede");
    EXPECT_EQ(TransliterateUmlauts(QStringLiteral("Strasse 1")), u"Strasse 1");
}

// Rules pinned here: one trailing separator adds no field ("a+b+" gives a, b), but a doubled
// trailing one adds one empty field. Empty input gives no fields, while a lone "+" gives one empty
// field. A release character keeps the following separator or release character as text. A release
// character before anything else stays in the text.
TEST(SplitFields, Table)
{
    const struct {
        const char* text;
        char separator;
        char release;
        QStringList fields;
    } cases[] = {
        {"a+b+c", '+', 0, {"a", "b", "c"}},
        {"+a+b", '+', 0, {"", "a", "b"}},
        {"a+b+", '+', 0, {"a", "b"}},
        {"a++b", '+', 0, {"a", "", "b"}},
        {"a+b++", '+', 0, {"a", "b", ""}},
        {"", '+', 0, {}},
        {"+", '+', 0, {""}},
        {"abc", '+', 0, {"abc"}},
        {"a?+b+c", '+', '?', {"a+b", "c"}},
        {"a?+b?+", '+', '?', {"a+b+"}},
        {"?+a", '+', '?', {"+a"}},
        {"+?+", '+', '?', {"", "+"}},
        {"a??+b", '+', '?', {"a?", "b"}},   // a released release character stays one
        {"Was?+b", '+', '?', {"Was+b"}},
        {"Was? Nein+b", '+', '?', {"Was? Nein", "b"}}, // a lone release character is kept
        {"a?", '+', '?', {"a?"}},
        {"a?+b", '+', 0, {"a?", "b"}},      // without release character "?" is plain text
        {"UNH:1:ORDERS", ':', '?', {"UNH", "1", "ORDERS"}},
    };
    for (const auto& c : cases) {
        // A zero in the table means no release character, so a null QChar is passed. The "a?+b"
        // row shows that "?" is then plain text.
        const QChar release = c.release ? QChar::fromLatin1(c.release) : QChar();
        EXPECT_EQ(SplitFields(QString::fromUtf8(c.text), QChar::fromLatin1(c.separator), release), c.fields)
            << c.text;
    }
}

// The value is the text from the first occurrence of the name up to the next terminator. "Art
// 12;Los:4711;Los:9" gives 4711. A missing terminator, an empty value, an empty name or an empty
// terminator all give an empty string.
TEST(ValueAfterName, Table)
{
    const struct {
        const char* name;
        const char* terminator;
        const char* text;
        const char* value;
    } cases[] = {
        {"Los:", ";", "Art 12;Los:4711;Los:9", "4711"},
        {"<ID>", "</ID>", "<A><ID>17</ID></A>", "17"},
        {"Los:", ";", "Art 12;Los:4711", ""},  // no terminator after the name
        {"Charge:", ";", "Art 12;Los:4711;", ""},
        {"Los:", ";", "Los:;", ""},
        {"", ";", "a;b", ""},
        {"Los:", "", "Los:1;", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ValueAfterName(QString::fromUtf8(c.name), QString::fromUtf8(c.terminator), QString::fromUtf8(c.text)),
                  QString::fromUtf8(c.value))
            << c.name << " in " << c.text;
}

// The search reaches grandchildren (cbAktiv sits under an inner object) and compares the field
// case-insensitively. It skips objects without the property and gives an empty name for an unknown
// field, an empty field or a null panel.
TEST(SearchPanelControlName, FindsTheBoundControlIgnoringCase)
{
    QObject panel;
    auto* inner = new QObject(&panel);
    // Each child is owned by its parent, so nothing is deleted by hand. A null field leaves the
    // property unset, as for the label.
    auto add = [](QObject* parent, const char* name, const char* field) {
        auto* o = new QObject(parent);
        o->setObjectName(QString::fromLatin1(name));
        if (field)
            o->setProperty(kDataFieldProperty, QString::fromLatin1(field));
    };
    add(&panel, "lblKdnr", nullptr);
    add(&panel, "edKdnr", "KDNR");
    add(inner, "cbAktiv", "aktiv");
    EXPECT_EQ(SearchPanelControlName(&panel, QStringLiteral("kdnr")), u"edKdnr");
    EXPECT_EQ(SearchPanelControlName(&panel, QStringLiteral("AKTIV")), u"cbAktiv");
    EXPECT_EQ(SearchPanelControlName(&panel, QStringLiteral("name")), QString());
    EXPECT_EQ(SearchPanelControlName(&panel, QString()), QString());
    EXPECT_EQ(SearchPanelControlName(nullptr, QStringLiteral("kdnr")), QString());
}

} // namespace
