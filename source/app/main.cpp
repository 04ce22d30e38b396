#include "KestrelApplication.h"
#include "KestrelVersion.h"
#include "Language.h"
#include "Lifecycle.h"
#include "string/format.h"

#include <cstdio>
#include <cstring>
#include <string>

wxIMPLEMENT_APP_NO_MAIN(CKestrelApplication);

namespace
{
// The exit code of a command line the game does not understand, as command-line tools use it.
constexpr int kExitUsage = 2;

const char kUsage[] = TranslateNoop("Usage: orbvault [--help | --version]\n");

// Answers --help and --version before the toolkit starts, so that they work without a display, and
// turns down anything else: the game takes no other options, and the toolkit's own would start it
// with a surprise. Both speak the desktop's language. Returns the exit code, or -1 when the game is
// to start.
int AnswerInfoOption(int argc, char** argv)
{
    if (argc < 2)
        return -1;
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0)
    {
        std::printf("%s %s\n", kApplicationFriendlyName, kApplicationVersion);
        return 0;
    }
    KestrelApplication_UseDesktopLanguage();
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0)
    {
        const std::string help = Translate(kUsage) + std::string("\n")
            + Format(
                Translate("%1 %2: drop bubbles round a small world and free the trapped stars.\n"
                          "The game runs full screen; hold Alt while it starts to choose the display mode\n"
                          "again. Ctrl+Q quits (during play it opens the pause menu).\n"
                          "\n"
                          "  --help     show this text and exit\n"
                          "  --version  show the version and exit\n"
                          "\n"
                          "Settings and progress: $XDG_CONFIG_HOME/%3.conf\n"
                          "(~/.config/%3.conf when XDG_CONFIG_HOME is not set).\n"),
                kApplicationFriendlyName, kApplicationVersion, kPrefAppName);
        std::fputs(help.c_str(), stdout);
        return 0;
    }
    const char* odd = argv[1];
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") != 0 && std::strcmp(argv[i], "--version") != 0)
        {
            odd = argv[i];
            break;
        }
    const std::string complaint = odd[0] == '-'
        ? Format(Translate("orbvault: unknown option '%1'\n"), odd)
        : Format(Translate("orbvault: unexpected argument '%1'\n"), odd);
    std::fputs(complaint.c_str(), stderr);
    std::fputs(Translate(kUsage), stderr);
    std::fputs(Translate("Try 'orbvault --help' for more information.\n"), stderr);
    return kExitUsage;
}

} // namespace

int main(int argc, char** argv)
{
    const int answered = AnswerInfoOption(argc, argv);
    if (answered >= 0)
        return answered;
    PlatformLifecycle_NameProgram(kPrefAppName);
    const int code = wxEntry(argc, argv);
    // The toolkit ends both a declined agreement and a start it could not make (no display) with -1.
    if (code == -1 && !KestrelApplication_AgreementDeclined())
    {
        std::fprintf(
            stderr, "orbvault: Orb Vault could not start: no display could be opened (is DISPLAY set?)\n");
        return kExitStartupFailed;
    }
    return code == -1 ? kExitDeclined : code;
}
