// Names of key codes as the key buttons show them.
#include "utility.h"

#include <gtest/gtest.h>

namespace
{
TEST(KeyNamesTest, NamesOfSpecialAndCharacterKeys)
{
    struct Case
    {
        int code;
        const char* name;
    };
    const Case cases[] = {
        { 8, "Back" },
        { 9, "Tab" },
        { 13, "Return" },
        { 27, "Escape" },
        { 32, "Space" },
        { 127, "Delete" },
        { 300, "Windows" },
        { 305, "Clear" },
        { 314, "Left" },
        { 316, "Right" },
        { 324, "Num Pad 0" },
        { 339, "/" },
        { 340, "F1" },
        { 344, "F5" },
        { 363, "F24" },
        { 364, "Num Lock" },
        { 370, "Num Pad Enter" },
        { 386, "Num Pad =" },
        { 392, "Num Pad /" },
        { 393, "Windows Left" },
        { 396, "Command" },
        // Letters and digits arrive as their upper-case characters.
        { 49, "1" },
        { 65, "A" },
        { 90, "Z" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(wxString::FromUTF8(c.name), GetKeyCodeName(c.code)) << c.code;
}

TEST(KeyNamesTest, CodesWithoutAnEntryAreShownAsTheirCharacter)
{
    for (int code : { 301, 302, 303, 304, 397, 0x00E9 })
    {
        wxString name = GetKeyCodeName(code);
        ASSERT_EQ(1u, name.length()) << code;
        EXPECT_EQ(static_cast<wxUniChar::value_type>(code), name[0].GetValue()) << code;
    }
    // A damaged settings file may hold a code that is no character at all.
    for (int code : { 0, -1, -300, 0xD800, 0x110000, 0x7FFFFFFF })
        EXPECT_EQ("?", GetKeyCodeName(code)) << code;
}

TEST(KeyNamesTest, TableRunsInOrderWithoutGaps)
{
    const int leading[] = { 8, 9, 13, 27, 32, 127, 300 };
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(leading[i], kKeyCodeNames[i].code);
    for (int i = 7; i < 99; ++i)
    {
        EXPECT_EQ(305 + i - 7, kKeyCodeNames[i].code) << i;
        ASSERT_NE(nullptr, kKeyCodeNames[i].name);
        EXPECT_STRNE("", kKeyCodeNames[i].name);
    }
    for (int n = 1; n <= 24; ++n)
        EXPECT_EQ(wxString::Format("F%d", n), GetKeyCodeName(339 + n));
}
} // namespace
