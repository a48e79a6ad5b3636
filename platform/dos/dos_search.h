// DOS file searches: the entries of a directory whose DOS names match a wildcard pattern, in
// the order the host lists them, as find-first and find-next would return them one by one.
#pragma once
#include <cstddef>
#include <string_view>
#include <vector>

#include "platform/dos/dos_names.h"

// The pattern is a DOS path whose last component may hold "*" and "?". Ordinary files are
// always found (read-only and archive ones too); directories, hidden and system entries only
// when their attribute is asked for. False when the directory cannot be found.
bool findFiles(std::string_view dosPattern, unsigned char attributes, std::vector<DosEntry>& found,
               size_t limit = static_cast<size_t>(-1));
// The file picker's listing in one pass of the directory: its subdirectories ("." and ".."
// first unless it is a drive root) and the files that match the pattern, hidden ones left out,
// at most limit of each, in the order the host lists them. False when the directory is not there.
bool findDirectoriesAndFiles(std::string_view dosPattern, size_t limit, std::vector<DosEntry>& directories,
                             std::vector<DosEntry>& files);
