// The layout of KESTRIN.HLP, one definition for the program that reads it and the tool that
// builds it: a header line starting "*I", an index of 36-byte records (number, name, text
// offset; number 0 and offset -1 end it), then the category texts, lines ended by line feeds,
// pages ended by "*P" lines and the last page by "*E". In a shown line "^^" is one caret and a
// single "^" opens or closes a cross-reference.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

struct HelpIndexEntry {
  uint16_t number;   // the category, 1 to 65535
  char name[30];     // up to 29 characters and a NUL
  int32_t textOffset;
};
static_assert(sizeof(HelpIndexEntry) == 36);

constexpr std::string_view helpHeaderMark = "*I";
constexpr std::string_view helpPageEnd = "*P";
constexpr std::string_view helpCategoryEnd = "*E";
constexpr char helpReferenceMark = '^';
constexpr size_t helpLineLimit = 79;          // bytes of a stored line, line feed included
constexpr size_t helpReferencesPerPage = 30;  // the ones after that are not live
constexpr size_t helpNameLength = 29;

// Walks a stored line in the caret grammar: shown(c) for every character shown, mark() for
// every single caret (a cross-reference opens or closes there).
template <typename Shown, typename Mark>
void scanHelpLine(std::string_view line, Shown shown, Mark mark) {
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == helpReferenceMark && i + 1 < line.size() && line[i + 1] == helpReferenceMark) {
      shown(helpReferenceMark);
      ++i;
    } else if (line[i] == helpReferenceMark) {
      mark();
    } else {
      shown(line[i]);
    }
  }
}
