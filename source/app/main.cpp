#include "KestrelApplication.h"
#include "KestrelVersion.h"
#include "Lifecycle.h"

#include <cstdio>
#include <cstring>

wxIMPLEMENT_APP_NO_MAIN(CKestrelApplication);

namespace
{
// The exit code of a command line the game does not understand, as command-line tools use it.
constexpr int kExitUsage = 2;

const char kUsage[] = "Usage: orbvault [--help | --version]\n";

// Answers --help and --version before the toolkit starts, so that they work without a display, and
// turns down anything else: the game takes no other options, and the toolkit's own would start it
// with a surprise. Returns the exit code, or -1 when the game is to start.
int AnswerInfoOption(int argc, char** argv)
{
    if (argc < 2)
        return -1;
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0)
    {
        std::printf("%s %s\n", kApplicationFriendlyName, kApplicationVersion);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0)
    {
        std::printf("%s"
                    "\n"
                    "%s %s: drop bubbles round a small world and free the trapped stars.\n"
                    "The game runs full screen; hold Alt while it starts to choose the display mode\n"
                    "again. Ctrl+Q quits (during play it opens the pause menu).\n"
                    "\n"
                    "  --help     show this text and exit\n"
                    "  --version  show the version and exit\n"
                    "\n"
                    "Settings and progress: $XDG_CONFIG_HOME/%s.conf\n"
                    "(~/.config/%s.conf when XDG_CONFIG_HOME is not set).\n",
            kUsage, kApplicationFriendlyName, kApplicationVersion, kPrefAppName, kPrefAppName);
        return 0;
    }
    const char* odd = argv[1];
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") != 0 && std::strcmp(argv[i], "--version") != 0)
        {
            odd = argv[i];
            break;
        }
    if (odd[0] == '-')
        std::fprintf(stderr, "orbvault: unknown option '%s'\n", odd);
    else
        std::fprintf(stderr, "orbvault: unexpected argument '%s'\n", odd);
    std::fprintf(stderr, "%sTry 'orbvault --help' for more information.\n", kUsage);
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
