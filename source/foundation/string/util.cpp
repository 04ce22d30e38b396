#include "string/util.h"

#include <cstdio>

bool LoadFileAsString(const char* path, std::string& out)
{
    if (path == nullptr)
        return false;
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr)
        return false;
    std::string bytes;
    char block[1024];
    size_t got;
    while ((got = std::fread(block, 1, sizeof block, file)) > 0)
        bytes.append(block, got);
    // A read error (a directory, a failing disk) is not a whole file: report it as unreadable.
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed)
        return false;
    out.swap(bytes);
    return true;
}
