// The tutorial's plates name the keys the player has bound, in every language.
#include "GameTutorial.h"
#include "Language.h"

#include <gtest/gtest.h>

#include <wx/defs.h>

namespace
{
// The chosen language is state shared by the whole process, so each test starts from choice 1,
// whose plates are the English ones, and puts it back afterwards; otherwise the last language a
// test applied would leak into the next one.
struct TutorialPlates : ::testing::Test
{
    void SetUp() override
    {
        Language_SetLocaleFolder(ORBVAULT_LOCALE_DIR);
        Language_Apply(1);
    }
    void TearDown() override { Language_Apply(1); }
};
} // namespace

TEST_F(TutorialPlates, DefaultKeysKeepThePlatesAsTheyAlwaysWere)
{
    // Steps count from 1 and the table from 0: step 1 is compared with kTutorialStrings[0], step 8
    // with kTutorialStrings[7].
    for (int step = 1; step <= 8; ++step)
        EXPECT_EQ(kTutorialStrings[step - 1], TutorialPlateText(step, WXK_LEFT, WXK_RIGHT, WXK_SPACE))
            << step;
    // 0 and 9 lie just outside the steps 1 to 8 and give an empty text.
    EXPECT_EQ("", TutorialPlateText(0, WXK_LEFT, WXK_RIGHT, WXK_SPACE));
    EXPECT_EQ("", TutorialPlateText(9, WXK_LEFT, WXK_RIGHT, WXK_SPACE));
}

TEST_F(TutorialPlates, ReboundKeysAreNamedOnTheirPlates)
{
    // Drop on Left: the drop plate says so, the turning plate still names the arrows.
    EXPECT_EQ(
        "You drop bubbles by clicking the mouse, by pressing the Left key or with a gamepad's A button.\n\n"
        "Try dropping a bubble.",
        TutorialPlateText(4, WXK_LEFT, WXK_RIGHT, WXK_LEFT));
    // Plate 3 depends on the turning keys alone, so sharing Left with the drop leaves its default
    // wording.
    EXPECT_EQ(kTutorialStrings[2], TutorialPlateText(3, WXK_LEFT, WXK_RIGHT, WXK_LEFT));
    EXPECT_EQ(
        "You rotate the Bubble Dropper around the world with the mouse, the A and D keys or a gamepad's "
        "stick or d-pad.\n\nTry rotating the Bubble Dropper to aim at this bubble.",
        TutorialPlateText(3, 'A', 'D', WXK_SPACE));
    // One of the pair rebound is enough to name both.
    EXPECT_NE(std::string::npos, TutorialPlateText(3, WXK_LEFT, WXK_NUMPAD6, WXK_SPACE).find("Num Pad 6"));
    EXPECT_NE(
        std::string::npos, TutorialPlateText(4, WXK_LEFT, WXK_RIGHT, WXK_RETURN).find("the Return key"));
}

TEST_F(TutorialPlates, EveryLanguageNamesTheBoundKeysInItsOwnWords)
{
    Language_Apply(2);
    EXPECT_EQ("Du wirfst Blasen mit einem Mausklick, der Taste Links oder der A-Taste eines Gamepads ab.\n\n"
              "Wirf eine Blase ab.",
        TutorialPlateText(4, WXK_LEFT, WXK_RIGHT, WXK_LEFT));
    Language_Apply(9);
    EXPECT_NE(std::string::npos, TutorialPlateText(4, WXK_LEFT, WXK_RIGHT, WXK_LEFT).find("клавишей Влево"));
    // Choice 1 is left out because its plates are the English strings compared against below.
    for (int choice = 2; choice <= kGameLanguageCount; ++choice)
    {
        Language_Apply(choice);
        for (int step = 1; step <= 8; ++step)
        {
            const std::string plate = TutorialPlateText(step, 'Q', 'E', 'W');
            // A percent sign left in the text would be a placeholder that no key name replaced.
            EXPECT_EQ(std::string::npos, plate.find('%')) << choice << " " << step;
            // On plates 3 and 4 the rebound keys alone change the text; on the others a match
            // would mean a plate left in English.
            EXPECT_NE(kTutorialStrings[step - 1], plate) << choice << " " << step;
        }
        EXPECT_NE(std::string::npos, TutorialPlateText(3, 'Q', 'E', 'W').find('Q')) << choice;
        EXPECT_NE(std::string::npos, TutorialPlateText(4, 'Q', 'E', 'W').find('W')) << choice;
    }
}
