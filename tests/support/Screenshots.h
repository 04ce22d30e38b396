// Screenshots that tests keep for a person to look at: with ORBVAULT_SCREENSHOTS set to a folder,
// the tests that take them save PNG files there; without it they save nothing.
#pragma once

#include <cstdlib>
#include <string>

// The folder named by ORBVAULT_SCREENSHOTS, or "" when screenshots are not kept.
inline std::string ScreenshotFolder()
{
    const char* folder = std::getenv("ORBVAULT_SCREENSHOTS");
    return folder ? folder : "";
}

// Saves the screen as the display server shows it (not what the toolkit last drew) as <name>.png in
// the screenshot folder; false only when screenshots are kept and saving failed.
inline bool SaveScreen(const std::string& name)
{
    const std::string folder = ScreenshotFolder();
    if (folder.empty())
        return true;
    const std::string command = "import -window root '" + folder + "/" + name + ".png'";
    return std::system(command.c_str()) == 0;
}
