// Where an installed program finds the files installed beside it.
#pragma once

#include <string>

// The program's data folder, found from the running executable's path through the install folders it
// was configured with: binDir and dataDir relative to the install prefix (Debian's games layout gives
// "games" and "share/games"), fullDataDir the configured absolute data folder, name the program's own
// folder under it. The first of these that is a folder wins: <prefix>/<dataDir>/<name>, where <prefix>
// is the executable's folder with binDir taken off its end (so any prefix and a DESTDIR staging tree
// work); <folder>/../share/<name> beside a bin/ folder (the build tree); <fullDataDir>/<name>. When
// none is, the first that could be formed.
std::string ResolveDataFolder(const std::string& executablePath, const std::string& binDir,
    const std::string& dataDir, const std::string& fullDataDir, const std::string& name);
