/*
 * Checks how the game picks its language and looks up texts. The choice from the environment is
 * tested through plain arguments, so the real variables play no part there. The other tests work
 * on process-wide state: each sets the catalogue folder first, then applies a choice, then
 * translates, and so does not depend on what an earlier test left behind.
 */
#include "Language.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

TEST(Language, FollowsTheDesktopVariablesAsGettextDoes)
{
    struct Case
    {
        // Null stands for an unset variable, and an empty expected code means the built-in
        // English.
        const char *language, *lc_all, *lc_messages, *lang, *expected;
    } cases[] = {
        { nullptr, nullptr, nullptr, nullptr, "" },
        { nullptr, nullptr, nullptr, "C", "" },
        { nullptr, nullptr, nullptr, "C.UTF-8", "" },
        { nullptr, nullptr, nullptr, "POSIX", "" },
        // A C locale ignores LANGUAGE, as gettext does: LANG=C plays exactly as the game always has.
        { "de", nullptr, nullptr, "C", "" },
        { nullptr, nullptr, nullptr, "de_DE.UTF-8", "de" },
        { nullptr, nullptr, nullptr, "de_AT@euro", "de" },
        { nullptr, nullptr, nullptr, "ru_RU.UTF-8", "ru" },
        { nullptr, nullptr, nullptr, "pt_BR.UTF-8", "pt_BR" },
        { nullptr, nullptr, nullptr, "pt_PT.UTF-8", "pt_BR" },
        { nullptr, nullptr, nullptr, "ja_JP.UTF-8", "" },
        { nullptr, nullptr, nullptr, "en_GB.UTF-8", "" },
        // LC_ALL over LC_MESSAGES over LANG; empty values do not count.
        { nullptr, "fr_FR.UTF-8", "it_IT.UTF-8", "de_DE.UTF-8", "fr" },
        { nullptr, "", "it_IT.UTF-8", "de_DE.UTF-8", "it" },
        { nullptr, nullptr, "", "nl_NL.UTF-8", "nl" },
        // LANGUAGE's list comes first, in order, skipping what is not shipped.
        { "ja:pl:de", nullptr, nullptr, "es_ES.UTF-8", "pl" },
        { "ja::", nullptr, nullptr, "es_ES.UTF-8", "es" },
        { "en:de", nullptr, nullptr, "de_DE.UTF-8", "" },
    };
    // Null values print as a dash, because a null char pointer must not be streamed.
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, Language_FromEnvironment(c.language, c.lc_all, c.lc_messages, c.lang))
            << (c.language ? c.language : "-") << " " << (c.lc_all ? c.lc_all : "-") << " "
            << (c.lc_messages ? c.lc_messages : "-") << " " << (c.lang ? c.lang : "-");
}

TEST(Language, ChoiceIndexesTheShippedLanguagesAfterSystem)
{
    Language_SetLocaleFolder(ORBVAULT_LOCALE_DIR);
    // Choices start at 1 while the table starts at 0, so choice 2 is kGameLanguages[1].
    for (int choice = 1; choice <= kGameLanguageCount; ++choice)
    {
        Language_Apply(choice);
        EXPECT_STREQ(kGameLanguages[choice - 1].code, Language_Current()) << choice;
    }
    Language_Apply(2);
    EXPECT_STREQ("Spielen", Translate("Play"));
    // The comma operator applies the language before the lookup, within one argument. The %1 must
    // survive translation, as it is filled in later.
    EXPECT_STREQ("Сначала пройдите уровень %1", (Language_Apply(9), Translate("Complete Level %1 First")));
    // A text the catalogue lacks (a new one, not yet translated) stays English.
    const char* fresh = "A text no catalogue has";
    // This compares addresses, not text: an unknown text returns the very pointer passed in.
    EXPECT_EQ(fresh, Translate(fresh));
    Language_Apply(1);
    EXPECT_STREQ("Play", Translate("Play"));
}

TEST(Language, PointersStayValidAcrossChanges)
{
    Language_SetLocaleFolder(ORBVAULT_LOCALE_DIR);
    Language_Apply(3);
    const char* french = Translate("Settings");
    Language_Apply(2);
    // The result is dropped; the call only makes a German lookup happen between the two French
    // ones.
    Translate("Settings");
    Language_Apply(3);
    // The same address must come back, so a language's texts have to stay in memory while another
    // is active.
    EXPECT_EQ(french, Translate("Settings"));
    EXPECT_STREQ("Réglages", french);
}

TEST(Language, MissingOrDamagedCataloguesLeaveEnglish)
{
    // mkdtemp writes the final name over the X's, so this must be a writable array.
    char folder[] = "/tmp/ov-locale-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(folder));
    const std::string base(folder);
    mkdir((base + "/nl").c_str(), 0700);
    mkdir((base + "/nl/LC_MESSAGES").c_str(), 0700);
    const std::string mo = base + "/nl/LC_MESSAGES/orbvault.mo";
    FILE* f = std::fopen(mo.c_str(), "wb");
    ASSERT_NE(nullptr, f);
    std::fputs("\xde\x12\x04\x95 not a catalogue at all", f);
    std::fclose(f);

    Language_SetLocaleFolder(base);
    Language_Apply(7); // Nederlands: damaged
    EXPECT_STREQ("", Language_Current());
    EXPECT_STREQ("Play", Translate("Play"));
    Language_Apply(8); // Polski: missing
    EXPECT_STREQ("", Language_Current());
    // Nothing is asserted about the result, since it depends on the desktop running the test; the
    // calls only have to return.
    Language_Apply(42); // out of range: follows the desktop
    Language_Apply(-1);

    // rmdir removes only empty folders, so the file goes first and the folders follow from the
    // inside out.
    std::remove(mo.c_str());
    rmdir((base + "/nl/LC_MESSAGES").c_str());
    rmdir((base + "/nl").c_str());
    rmdir(folder);
}
