// DOS file searches: the entries of a directory whose DOS names match a wildcard pattern, in
// the order the host lists them, as find-first and find-next would return them one by one.
#pragma once
#include <string_view>
#include <vector>

#include "platform/dos_names.h"

// The pattern is a DOS path whose last component may hold "*" and "?". Ordinary files are
// always found (read-only and archive ones too); directories, hidden and system entries only
// when their attribute is asked for. False when the directory cannot be found.
bool findFiles(std::string_view dosPattern, unsigned char attributes, std::vector<DosEntry>& found);
