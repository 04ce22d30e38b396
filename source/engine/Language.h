// The language the game speaks: the player's choice or the desktop's, read from gettext catalogues.
#pragma once

#include <string>

#include "string/TextMarks.h"

#include <wx/string.h>

// One language the game ships: its catalogue code ("" for English, the language of the message ids)
// and its name in its own words, as the settings menu lists it.
struct GameLanguage
{
    const char* code;
    const char* name;
};

// The languages in the order of the settings menu's choice (after "System"); English first.
constexpr int kGameLanguageCount = 9;
extern const GameLanguage kGameLanguages[kGameLanguageCount];

// TranslateNoop marks a text for the catalogues without translating it (tables translated where they
// are shown).

// The code of the shipped language the desktop asks for, read as gettext reads it: the locale is the
// first set of lcAll, lcMessages, lang; a C or POSIX locale (or none) is English and ignores language;
// otherwise the colon-separated list in language, then the locale, is tried in turn. "" (English)
// when none is shipped. Any argument may be null.
std::string Language_FromEnvironment(
    const char* language, const char* lcAll, const char* lcMessages, const char* lang);

// Sets the folder that holds <code>/LC_MESSAGES/orbvault.mo for every language.
void Language_SetLocaleFolder(const std::string& folder);

// Puts a language in force: choice 0 follows the desktop's variables, 1 to kGameLanguageCount picks
// kGameLanguages[choice - 1]; any other value follows the desktop. A missing or damaged catalogue
// leaves English in force.
void Language_Apply(int choice);

// The code of the language in force ("" for English).
const char* Language_Current();

// The text of msgid in the language in force, in UTF-8; msgid itself when the catalogue has none. The
// pointer stays valid for the life of the process.
const char* Translate(const char* msgid);

// Translate's text as a toolkit string.
wxString TranslatedText(const char* msgid);

// The label of a dialog's Cancel button: empty (the toolkit's own) in English, else the catalogue's,
// which does not depend on the toolkit finding its catalogues for an installed system locale.
wxString CancelButtonLabel();
