#include "Language.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <unordered_map>

#include <wx/filename.h>
#include <wx/log.h>
#include <wx/translation.h>

const GameLanguage kGameLanguages[kGameLanguageCount] = {
    { "", "English" },
    { "de", "Deutsch" },
    { "fr", "Français" },
    { "es", "Español" },
    { "it", "Italiano" },
    { "pt_BR", "Português (Brasil)" },
    { "nl", "Nederlands" },
    { "pl", "Polski" },
    { "ru", "Русский" },
};

namespace
{

const char kDomain[] = "orbvault";

// The shipped code for one locale name such as "de_AT.UTF-8@euro"; null when none is shipped. Every
// Portuguese speaker gets the Brazilian catalogue, which reads far better to them than English.
const char* ShippedCode(std::string name)
{
    name = name.substr(0, name.find_first_of(".@"));
    const std::string base = name.substr(0, name.find('_'));
    if (base == "en")
        return "";
    if (base == "pt")
        return "pt_BR";
    for (const GameLanguage& language : kGameLanguages)
        if (language.code[0] != '\0' && base == language.code)
            return language.code;
    return nullptr;
}

bool IsSet(const char* value)
{
    return value != nullptr && value[0] != '\0';
}

// The texts of one language, converted once; the map's nodes never move, so the pointers handed out
// stay valid.
struct Catalogue
{
    // Kept for the life of the process (the toolkit does not export what deleting one takes).
    wxMsgCatalog* messages = nullptr;
    std::unordered_map<std::string, std::string> texts;
};

struct LanguageState
{
    std::string folder;
    std::string current;
    std::map<std::string, Catalogue> catalogues;
};

LanguageState& State()
{
    static LanguageState state;
    return state;
}

} // namespace

std::string Language_FromEnvironment(
    const char* language, const char* lcAll, const char* lcMessages, const char* lang)
{
    const char* locale = IsSet(lcAll) ? lcAll : IsSet(lcMessages) ? lcMessages : IsSet(lang) ? lang : nullptr;
    if (locale == nullptr || std::strcmp(locale, "C") == 0 || std::strncmp(locale, "C.", 2) == 0
        || std::strcmp(locale, "POSIX") == 0)
        return "";
    std::string candidates = IsSet(language) ? std::string(language) + ":" + locale : std::string(locale);
    size_t start = 0;
    while (start <= candidates.size())
    {
        size_t end = candidates.find(':', start);
        if (end == std::string::npos)
            end = candidates.size();
        if (end > start)
            if (const char* code = ShippedCode(candidates.substr(start, end - start)))
                return code;
        start = end + 1;
    }
    return "";
}

void Language_SetLocaleFolder(const std::string& folder)
{
    State().folder = folder;
}

void Language_Apply(int choice)
{
    LanguageState& state = State();
    std::string code = (choice >= 1 && choice <= kGameLanguageCount)
        ? kGameLanguages[choice - 1].code
        : Language_FromEnvironment(
            std::getenv("LANGUAGE"), std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG"));
    if (!code.empty() && state.catalogues.find(code) == state.catalogues.end())
    {
        const wxString path
            = wxString::FromUTF8(state.folder + "/" + code + "/LC_MESSAGES/" + kDomain + ".mo");
        wxMsgCatalog* messages = nullptr;
        if (wxFileName::FileExists(path))
        {
            // A damaged catalogue is not the player's trouble: the game speaks English instead.
            wxLogNull noLog;
            messages = wxMsgCatalog::CreateFromFile(path, kDomain);
        }
        if (messages != nullptr)
            state.catalogues[code].messages = messages;
    }
    if (!code.empty() && state.catalogues.find(code) == state.catalogues.end())
        code.clear();
    state.current = code;
}

const char* Language_Current()
{
    return State().current.c_str();
}

const char* Translate(const char* msgid)
{
    LanguageState& state = State();
    if (state.current.empty() || msgid == nullptr || msgid[0] == '\0')
        return msgid;
    Catalogue& catalogue = state.catalogues[state.current];
    auto found = catalogue.texts.find(msgid);
    if (found == catalogue.texts.end())
    {
        // An untranslated text is not kept: msgid may be the caller's own buffer.
        const wxString* text = catalogue.messages->GetString(wxString::FromUTF8(msgid));
        if (text == nullptr || text->empty())
            return msgid;
        found = catalogue.texts.emplace(msgid, std::string(text->utf8_str())).first;
    }
    return found->second.c_str();
}

wxString TranslatedText(const char* msgid)
{
    return wxString::FromUTF8(Translate(msgid));
}

wxString CancelButtonLabel()
{
    if (Language_Current()[0] == '\0')
        return wxString();
    return TranslatedText("&Cancel");
}
