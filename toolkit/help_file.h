// Reading KESTRIN.HLP (its layout: toolkit/help_format.h). Everything is read from a copy of
// the file in memory, so no offset or line in it can lead outside the bytes.
#pragma once
#include <string>
#include <string_view>

#include "toolkit/help_format.h"

struct HelpFile {
  std::string bytes;
  size_t position = 0;
};

// Loads a help file by its DOS name; false when it cannot be opened.
bool loadHelpFile(std::string_view dosName, HelpFile& file);
// The next line, up to and including its line feed and at most 79 bytes; false at the end.
bool readHelpLine(HelpFile& file, std::string& line);
// Positions the file at the text of a category found by number, or by name without regard
// to the case of ASCII letters. False when the header or the category is missing.
bool findHelpCategory(HelpFile& file, int number);
bool findHelpCategory(HelpFile& file, std::string_view name);

enum class HelpLineKind { Shown, PageEnd, CategoryEnd };
HelpLineKind helpLineKind(std::string_view line);
// Positions the file at page n of the category starting at start; the page reached (the last
// one when the category has fewer pages).
int findHelpPage(HelpFile& file, size_t start, int n);
