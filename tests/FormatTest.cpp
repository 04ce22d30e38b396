/*
 * These tests pin down how a format string's % markers expand into text, through both the Format
 * calls that take values directly and the base_format calls that take parameter objects. Bad
 * markers and null formats are expected to yield visible placeholder text. Two helper types with
 * their own stream operators check that formatting calls don't disturb one another.
 */
#include <gtest/gtest.h>

#include <iomanip>
#include <sstream>
#include <string>

#include <wx/string.h>

#include "string/format.h"

namespace
{
TEST(Format, MarkersAndPositionalParameters)
{
    // A marker takes a single character after the percent sign, so "%12" is parameter 1 followed
    // by a literal 2, giving "72". In "%%%1%" the first pair gives "%", then "%1" gives 7, and the
    // final lone percent stays.
    const struct
    {
        const char* format;
        const char* expected;
    } cases[] = {
        { "plain text", "plain text" },
        { "", "" },
        { "%1", "7" },
        { "%1%1", "77" },
        { "%2", "<MISSING PARAM>" },
        { "%0", "<MISSING PARAM>" },
        { "%9", "<MISSING PARAM>" },
        { "100%", "100%" },
        { "%%1", "%1" },
        { "%%", "%" },
        { "%a", "<INVALID PARAM>" },
        { "%-1", "<INVALID PARAM>1" },
        { "%12", "72" },
        { "[%1]%", "[7]%" },
        { "%%%1%", "%7%" },
    };
    const int seven = 7;
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, Format(c.format, seven)) << '"' << c.format << '"';
}

TEST(Format, NullFormat)
{
    EXPECT_EQ("<NULL FORMAT>", Format(nullptr, 1));
    std::ostringstream out;
    out << "x";
    // The first null is the format; the other nine are the parameter slots.
    base_format(
        out, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ("x<NULL FORMAT>", out.str());
}

TEST(Format, ArgumentTypes)
{
    EXPECT_EQ("Best Time: 1:25", Format("Best Time: %1:%2%3", 1, 2, 5));
    EXPECT_EQ("/Game/Easy/HighScore40", Format("/Game/Easy/HighScore%1", 40u));
    EXPECT_EQ("-5 4294967295", Format("%1 %2", -5, 4294967295u));
    // The cast reaches the lowest int, because the literal 2147483648 doesn't fit an int before
    // negation.
    EXPECT_EQ("-2147483648", Format("%1", static_cast<int>(0x80000000u)));

    const wxString directory = wxString::FromUTF8("/usr/share/orb vault/\xc3\xa9t\xc3\xa9");
    const std::string name = "pop";
    EXPECT_EQ("/usr/share/orb vault/\xc3\xa9t\xc3\xa9/pop.wav", Format("%1/%2.wav", directory, name));

    const char* word = "vault";
    EXPECT_EQ("orb vault", Format("orb %1", word));
    EXPECT_EQ("literal", Format("%1", "literal"));
}

TEST(Format, NineParametersInAnyOrder)
{
    EXPECT_EQ("987654321", Format("%9%8%7%6%5%4%3%2%1", 1, 2, 3, 4, 5, 6, 7, 8, 9));
    // The fourth argument has no marker and is silently ignored.
    EXPECT_EQ("a-b-a", Format("%1-%2-%1", "a", std::string("b"), 3u, -4));
    EXPECT_EQ("3", Format("%3", 1, 2, 3));
}

// An argument that changes the stream it is written to, and one that formats as it is written.
struct Hexed
{
    int value;
};
std::ostream& operator<<(std::ostream& out, const Hexed& h)
{
    // Width lasts for one insertion, but hex, fill and precision stay set on the stream.
    return out << std::hex << std::setfill('0') << std::setw(4) << h.value << std::setprecision(2);
}
struct Nested
{
    int value;
};
std::ostream& operator<<(std::ostream& out, const Nested& n)
{
    // This runs a second Format while the outer one is still writing.
    return out << Format("(%1)", n.value);
}

TEST(Format, NoFormatSeesWhatAnotherDidToItsStream)
{
    EXPECT_EQ(Format("%1", Hexed { 255 }), "00ff");
    // Leftover settings from the line above would turn 255 into "ff".
    EXPECT_EQ(Format("%1 %2", 255, 3.14159), "255 3.14159");
    EXPECT_EQ(Format("[%1]%2", Nested { 7 }, 8), "[(7)]8");
    EXPECT_EQ(Format("%1", 1234567), "1234567");
}

TEST(Format, StreamFormWritesIntoTheCallersStream)
{
    const int n = 12;
    const std::string s = "ab";
    TFormatObject<int> p1(n);
    TFormatObject<std::string> p2(s);
    std::ostringstream out;
    out << "<";
    // A null slot reads as a missing parameter, and the "<" already written is kept.
    base_format(out, "%2%1%3", &p1, &p2, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ("<ab12<MISSING PARAM>", out.str());
    EXPECT_EQ(
        "12ab", base_format("%1%2", &p1, &p2, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
}
} // namespace
