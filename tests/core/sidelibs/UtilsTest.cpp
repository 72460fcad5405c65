/*
 * Table-driven checks of the mail address validator and of the reader for bracketed sections in
 * note text, plus a check that the interface object gives the same answers. The address table
 * covers quoted local parts and bracketed address literals. It also covers rejected forms such as
 * bare IPv4 domains, single-label domains, non-ASCII letters, embedded line breaks and leading
 * spaces. A separate test probes the length limits right at their edges.
 */
#include "core/utils/KV_Utils.h"

#include <gtest/gtest.h>

using kv::IsValidMailAddress;

namespace {

// One row of the parameter table: the raw UTF-8 address and whether the validator must accept it.
struct AddressCase {
    const char* address;
    bool valid;
};

class MailAddressTest : public ::testing::TestWithParam<AddressCase> {};

TEST_P(MailAddressTest, FollowsAddrSpec)
{
    const AddressCase c = GetParam();
    // The address is streamed into the failure message so a failing row can be told apart from the
    // others in the table.
    EXPECT_EQ(IsValidMailAddress(QString::fromUtf8(c.address)), c.valid) << c.address;
}

INSTANTIATE_TEST_SUITE_P(
    Table, MailAddressTest,
    ::testing::Values(
        AddressCase{"info@kordavent.de", true},
        AddressCase{"Max.Mustermann@verpackung.example.com", true},
        AddressCase{"a+b-c_d@x-y.de", true},
        AddressCase{"!#$%&'*+-/=?^_`{|}~@example.org", true},
        AddressCase{"\"Max Mustermann\"@example.de", true},
        AddressCase{"\"a\\\"b\"@example.de", true},
        AddressCase{"\"a@b\"@example.de", true},
        AddressCase{"user@[192.168.0.1]", true},
        AddressCase{"user@[IPv6:2001:db8::1]", true},
        AddressCase{"", false},
        AddressCase{"ohne-at.de", false},
        AddressCase{"@example.de", false},
        AddressCase{"user@", false},
        AddressCase{".user@example.de", false},
        AddressCase{"user.@example.de", false},
        AddressCase{"us..er@example.de", false},
        AddressCase{"us er@example.de", false},
        AddressCase{"us(er@example.de", false},
        AddressCase{"user@localhost", false},
        AddressCase{"user@-example.de", false},
        AddressCase{"user@example-.de", false},
        AddressCase{"user@exa_mple.de", false},
        AddressCase{"user@example..de", false},
        AddressCase{"user@example.de.", false},
        AddressCase{"user@1.2.3.4", false},
        AddressCase{"user@[1.2.3]", false},
        AddressCase{"user@[999.1.1.1]", false},
        AddressCase{"user@[IPv6:zz::1]", false},
        AddressCase{"a@b@example.de", false},
        AddressCase{"\"unclosed@example.de", false},
        AddressCase{"\"a\"b\"@example.de", false},
        AddressCase{"müller@example.de", false},
        AddressCase{"user@exämple.de", false},
        AddressCase{"user@example.de\r\nBcc: x@y.de", false},
        AddressCase{" user@example.de", false}));

// Each pair sits on either side of a limit: a 64-character local part passes and 65 fails; a
// 63-character domain label passes and 64 fails.
TEST(MailAddressLengths, LocalPartAndDomainLimits)
{
    const QString local64(64, u'a');
    EXPECT_TRUE(IsValidMailAddress(local64 + QStringLiteral("@example.de")));
    EXPECT_FALSE(IsValidMailAddress(local64 + QStringLiteral("a@example.de")));

    const QString label63(63, u'b');
    EXPECT_TRUE(IsValidMailAddress(QStringLiteral("x@") + label63 + QStringLiteral(".de")));
    EXPECT_FALSE(IsValidMailAddress(QStringLiteral("x@") + label63 + QStringLiteral("b.de")));

    // Four labels of 63 make a domain of 255 characters: allowed alone, but the whole
    // address would exceed what an SMTP path may carry.
    const QString longDomain = label63 + u'.' + label63 + u'.' + label63 + u'.' + QString(59, u'c') + QStringLiteral(".de");
    EXPECT_FALSE(IsValidMailAddress(QStringLiteral("x@") + longDomain));
    // Three labels of 63, three dots, 53 c's and ".de" give 189 + 3 + 53 + 3 = 248 characters.
    // With "xyzab@" the address is 254 characters long and passes; "xyzabc@" makes 255 and fails.
    const QString domain250 = label63 + u'.' + label63 + u'.' + label63 + u'.' + QString(53, u'c') + QStringLiteral(".de");
    ASSERT_EQ(domain250.size(), 248);
    EXPECT_TRUE(IsValidMailAddress(QStringLiteral("xyzab@") + domain250));
    EXPECT_FALSE(IsValidMailAddress(QStringLiteral("xyzabc@") + domain250));
}

TEST(TextSection, ReturnsLinesOfTheNamedSectionOnly)
{
    const QString notes = QStringLiteral(
        "Allgemeine Notiz\r\n"
        "[LS]\r\n"
        "Lieferschein 2-fach\r\n"
        "  Rampe 4\r\n"
        "\r\n"
        "[AVIS]\r\n"
        "avis@kunde.de\r\n"
        "[RE]\r\n"
        "per Post");
    // The text before the first header belongs to no section, and the blank line before [AVIS] is
    // not part of the LS result. Leading spaces of a line are kept, and "avis" finds [AVIS], so
    // names match regardless of case.
    EXPECT_EQ(kv::TextSection(QStringLiteral("LS"), notes),
              (QStringList{QStringLiteral("Lieferschein 2-fach"), QStringLiteral("  Rampe 4")}));
    EXPECT_EQ(kv::TextSection(QStringLiteral("avis"), notes), QStringList{QStringLiteral("avis@kunde.de")});
    EXPECT_EQ(kv::TextSection(QStringLiteral("RE"), notes), QStringList{QStringLiteral("per Post")});
    EXPECT_TRUE(kv::TextSection(QStringLiteral("FEHLT"), notes).isEmpty());
    EXPECT_TRUE(kv::TextSection(QStringLiteral("LS"), QString()).isEmpty());
    // A name that only starts like another section is a different section.
    EXPECT_TRUE(kv::TextSection(QStringLiteral("L"), notes).isEmpty());
}

TEST(TextSection, InterfaceGivesTheSameResults)
{
    // The interface is reached through a reference from KV_UtilsIntf. Here the section text is
    // split on bare \n rather than \r\n.
    kv::IKV_Utils& utils = kv::KV_UtilsIntf();
    EXPECT_TRUE(utils.MailAdresseOk(QStringLiteral("a@b.de")));
    EXPECT_FALSE(utils.MailAdresseOk(QStringLiteral("a@b")));
    EXPECT_EQ(utils.Sektion(QStringLiteral("LS"), QStringLiteral("[LS]\nx\n[AVIS]\ny")), QStringList{QStringLiteral("x")});
}

} // namespace
