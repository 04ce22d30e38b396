#include "KestrelApplication.h"
#include "KestrelVersion.h"

#include <cstdio>
#include <cstring>

wxIMPLEMENT_APP_NO_MAIN(CKestrelApplication);

namespace
{

// Answers --help and --version before the toolkit starts, so that they work without a display.
// Returns the exit code, or -1 when the game is to start.
int AnswerInfoOption(int argc, char** argv)
{
    if (argc != 2)
        return -1;
    if (std::strcmp(argv[1], "--version") == 0)
    {
        std::printf("%s %s\n", kApplicationFriendlyName, kApplicationVersion);
        return 0;
    }
    if (std::strcmp(argv[1], "--help") == 0)
    {
        std::printf("Usage: orbvault [--help | --version]\n"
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
            kApplicationFriendlyName, kApplicationVersion, kPrefAppName, kPrefAppName);
        return 0;
    }
    return -1;
}

} // namespace

int main(int argc, char** argv)
{
    const int answered = AnswerInfoOption(argc, argv);
    if (answered >= 0)
        return answered;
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
