/*
 * Forms candidate data folders in order of preference and returns the first that exists on disk.
 * PrefixOf recovers the install prefix from the executable's folder, and Join appends the data
 * folders to it. The path helpers work on text alone; IsFolder is the step that asks the file
 * system.
 */
#include "util/InstallPaths.h"

#include <sys/stat.h>

#include <vector>

namespace
{

bool IsFolder(const std::string& path)
{
    struct stat info;
    return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string TrimSlashes(std::string path)
{
    // Stops at one character so that the root "/" survives.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

std::string Folder(const std::string& path)
{
    const size_t slash = path.rfind('/');
    // A bare file name has no folder part and is taken as relative to the current directory.
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string Join(const std::string& a, const std::string& b)
{
    // Avoids a double slash when joining to the root.
    if (a.empty() || a == "/")
        return "/" + b;
    return a + "/" + b;
}

// The prefix whose bin folder is folder, or "" when folder does not end in binDir.
std::string PrefixOf(const std::string& folder, const std::string& binDir)
{
    const std::string bin = TrimSlashes(binDir);
    // An absolute folder or "." cannot be taken off the end of a path to leave a prefix.
    if (bin.empty() || bin[0] == '/' || bin == ".")
        return "";
    // The match must start right after a slash: with "bin", "/opt/bin" gives "/opt" but
    // "/opt/mybin" gives nothing.
    if (folder.size() <= bin.size() || folder.compare(folder.size() - bin.size(), bin.size(), bin) != 0
        || folder[folder.size() - bin.size() - 1] != '/')
        return "";
    const std::string prefix = folder.substr(0, folder.size() - bin.size() - 1);
    // "/bin" leaves no text before its slash, which means the root; returning "" would signal no
    // match.
    return prefix.empty() ? "/" : prefix;
}

} // namespace

std::string ResolveDataFolder(const std::string& executablePath, const std::string& binDir,
    const std::string& dataDir, const std::string& fullDataDir, const std::string& name)
{
    std::vector<std::string> candidates;
    const std::string folder = TrimSlashes(Folder(executablePath));
    const std::string data = TrimSlashes(dataDir);
    // An absolute dataDir is used directly, wherever the executable lies.
    if (!data.empty() && data[0] == '/')
    {
        candidates.push_back(Join(data, name));
    }
    else if (!data.empty())
    {
        const std::string prefix = PrefixOf(folder, binDir);
        if (!prefix.empty())
            candidates.push_back(Join(Join(prefix, data), name));
    }
    const std::string buildPrefix = PrefixOf(folder, "bin");
    if (!buildPrefix.empty())
        candidates.push_back(Join(Join(buildPrefix, "share"), name));
    if (!fullDataDir.empty())
        candidates.push_back(Join(TrimSlashes(fullDataDir), name));

    for (const std::string& candidate : candidates)
        if (IsFolder(candidate))
            return candidate;
    return candidates.empty() ? std::string() : candidates.front();
}
