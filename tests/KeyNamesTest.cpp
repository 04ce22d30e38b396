// Names of key codes as the key buttons show them.
#include "utility.h"

#include <gtest/gtest.h>

#include <wx/defs.h>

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
        { WXK_BACK, "Back" },
        { WXK_TAB, "Tab" },
        { WXK_RETURN, "Return" },
        { WXK_ESCAPE, "Escape" },
        { WXK_SPACE, "Space" },
        { WXK_DELETE, "Delete" },
        { WXK_START, "Windows" },
        { WXK_CLEAR, "Clear" },
        { WXK_LEFT, "Left" },
        { WXK_RIGHT, "Right" },
        { WXK_NUMPAD0, "Num Pad 0" },
        { WXK_DIVIDE, "/" },
        { WXK_F1, "F1" },
        { WXK_F5, "F5" },
        { WXK_F24, "F24" },
        { WXK_NUMLOCK, "Num Lock" },
        { WXK_NUMPAD_ENTER, "Num Pad Enter" },
        { WXK_NUMPAD_EQUAL, "Num Pad =" },
        { WXK_NUMPAD_DIVIDE, "Num Pad /" },
        { WXK_WINDOWS_LEFT, "Windows Left" },
        // The code the toolkit gives the raw Control key on macOS; GTK leaves it unnamed.
        { WXK_WINDOWS_MENU + 1, "Command" },
        // Letters and digits arrive as their upper-case characters.
        { '1', "1" },
        { 'A', "A" },
        { 'Z', "Z" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(wxString::FromUTF8(c.name), GetKeyCodeName(c.code)) << c.code;
}

TEST(KeyNamesTest, CodesWithoutAnEntryAreShownAsTheirCharacter)
{
    // Mouse buttons and hardware keys the table leaves out, and a letter of another alphabet.
    for (int code :
        { int(WXK_LBUTTON), int(WXK_RBUTTON), int(WXK_CANCEL), int(WXK_MBUTTON), int(WXK_SPECIAL1), 0x00E9 })
    {
        wxString name = GetKeyCodeName(code);
        ASSERT_EQ(1u, name.length()) << code;
        EXPECT_EQ(static_cast<wxUniChar::value_type>(code), name[0].GetValue()) << code;
    }
    // A damaged settings file may hold a code that is no character at all.
    for (int code : { 0, -1, -300, 0xD800, 0x110000, 0x7FFFFFFF })
        EXPECT_EQ("?", GetKeyCodeName(code)) << code;
}
} // namespace
