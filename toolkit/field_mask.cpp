// Parsing masks and testing characters against their positions.
#include "toolkit/field_mask.h"

namespace {
// parseMask turns each of these letters into an input position, and each has its case in
// classAccepts. A new letter needs both: without the entry here the mask is invalid, without the
// case the position accepts nothing.
constexpr std::string_view classLetters = "#9%*?AULMXPHDTYFW";

bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool isLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool listed(std::string_view list, unsigned char c) { return list.find(static_cast<char>(c)) != std::string_view::npos; }
}  // namespace

bool classAccepts(char classLetter, unsigned char c) {
  switch (classLetter) {
    case '#': return isDigit(c);
    case '9': return isDigit(c) || c == '+' || c == '-' || c == '.';
    case '%': return isDigit(c) || c == ' ';
    case '*': return c >= ' ' && c <= '~';
    case '?': return true;
    // The four letters accept the same characters; U, L and M differ from A in convertCase, which
    // changes the typed letter before it is tested.
    case 'A': case 'U': case 'L': case 'M': return isLetter(c) || c == ' ';
    case 'X': case 'P': return isLetter(c) || isDigit(c) || c == ' ';
    case 'H': return isDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
    case 'D': return isDigit(c) || c == '-' || c == '/';
    case 'T': return isDigit(c) || c == ' ' || c == '(' || c == ')' || c == '-';
    case 'Y': return c == 'Y' || c == 'N' || c == 'y' || c == 'n';
    case 'F': return !listed("*?;,=+<>|/[]\"", c);
    case 'W': return !listed(";,=+<>|/[]\"", c);
    default: return false;
  }
}

bool positionAccepts(const MaskPosition& position, unsigned char c) {
  switch (position.kind) {
    // The comparison is exact, so case counts: the set <AB> refuses 'a' unless the field converts
    // it to upper case first.
    case MaskPosition::Kind::Set: return listed(position.members, c);
    case MaskPosition::Kind::ExcludedSet: return !listed(position.members, c);
    case MaskPosition::Kind::Class: return classAccepts(position.classLetter, c);
  }
  return false;
}

// Positions and literals draw their columns from one counter. The mask ##"/"## gives positions at
// columns 0, 1, 3 and 4, a literal at 2 and a displayLength of 5, while the field holds 4
// characters.
bool parseMask(std::string_view mask, ParsedMask& parsed) {
  parsed = ParsedMask{};
  bool point = false;
  int column = 0;
  for (size_t i = 0; i < mask.size(); ++i) {
    const char c = mask[i];
    // Blanks in a mask take no column; one that is to be shown must be quoted.
    if (c == ' ') continue;
    if (c == '.') {
      if (point) return false;
      point = true;
      parsed.literals.push_back({'.', column++});
    } else if (c == '"' || c == '\'') {
      const size_t close = mask.find(c, i + 1);
      if (close == std::string_view::npos) return false;
      for (size_t j = i + 1; j < close; ++j) parsed.literals.push_back({mask[j], column++});
      i = close;
    } else if (c == '<' || c == '[') {
      const size_t close = mask.find(c == '<' ? '>' : ']', i + 1);
      if (close == std::string_view::npos) return false;
      MaskPosition position;
      position.kind = c == '<' ? MaskPosition::Kind::Set : MaskPosition::Kind::ExcludedSet;
      position.members = std::string(mask.substr(i + 1, close - i - 1));
      position.column = column++;
      parsed.positions.push_back(std::move(position));
      i = close;
    } else if (classLetters.find(c) != std::string_view::npos) {
      MaskPosition position;
      position.classLetter = c;
      position.column = column++;
      parsed.positions.push_back(std::move(position));
    } else {
      return false;
    }
  }
  parsed.displayLength = column;
  // A mask of literals alone is refused, because the form code takes the last position as the
  // number of positions less one and needs at least one.
  return !parsed.positions.empty();
}
