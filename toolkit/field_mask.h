// Format masks of data-entry fields: class letters, sets of allowed or excluded characters,
// quoted literals, the point and blanks, parsed into input positions and display cells.
#pragma once
#include <string>
#include <string_view>
#include <vector>

using FieldMask = const char*;

struct MaskPosition {
  enum class Kind { Class, Set, ExcludedSet } kind = Kind::Class;
  char classLetter = '?';
  std::string members;  // for the two kinds of set
  int column = 0;       // display column of the position, from the field's first column
};

struct MaskLiteral {
  char character;
  int column;
};

struct ParsedMask {
  std::vector<MaskPosition> positions;
  std::vector<MaskLiteral> literals;  // quoted texts and the point
  int displayLength = 0;
};

// False for an invalid mask: another character, an unclosed quote or set, a second point, or
// no input position at all.
bool parseMask(std::string_view mask, ParsedMask& parsed);
// Whether a class letter's position accepts a character.
bool classAccepts(char classLetter, unsigned char c);
// Whether a position accepts a character (class, listed in a set, or not listed in an excluded one).
bool positionAccepts(const MaskPosition& position, unsigned char c);
