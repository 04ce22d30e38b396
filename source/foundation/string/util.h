// Small file and string helpers.
#pragma once

#include <string>

// Reads the whole file into out (any bytes, zeros included); false and out untouched if it cannot be
// opened or read.
bool LoadFileAsString(const char* path, std::string& out);
