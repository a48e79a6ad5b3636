// Mask parsing and the characters each mask class accepts.
#include "toolkit/field_mask.h"

#include <gtest/gtest.h>

namespace {
// Tests the mask parser by its result and the character classes by samples. Parsing splits a mask
// into positions, which take typed characters, and literals, which only occupy columns; the tests
// check both kinds and then ask which characters a position or class accepts. Each parse gets a
// new ParsedMask, so nothing carries over from one mask to the next.
struct MaskCase {
  const char* mask;
  size_t width;
  int displayLength;
};

TEST(FieldMask, ValidMasksOfTheCallers) {
  // Width counts positions, and displayLength adds the literals and the point: "###.##" has 5 and
  // 6. The telephone mask has 3 + 3 + 4 = 10 positions and 4 literal characters, hence 14. Blanks
  // between the parts count for neither.
  const MaskCase cases[] = {
      {"< 1234567890>< 1234567890>< 1234567890>", 3, 3},
      {"TTTTTTTTTTTTTT", 14, 14},
      {"MMMMMMMM", 8, 8},
      {"WWWWWWWW", 8, 8},
      {"???????????????????????????????????", 35, 35},
      {"'(' ### ') ' ###\"-\"####", 10, 14},
      {"###.##", 5, 6},
      {"[ ]X X", 3, 3},
  };
  for (const MaskCase& c : cases) {
    ParsedMask parsed;
    // Stops the test on a refused mask, before its positions are looked at.
    ASSERT_TRUE(parseMask(c.mask, parsed)) << c.mask;
    EXPECT_EQ(parsed.positions.size(), c.width) << c.mask;
    EXPECT_EQ(parsed.displayLength, c.displayLength) << c.mask;
  }
}

TEST(FieldMask, LiteralsAndThePointHaveTheirColumns) {
  ParsedMask parsed;
  // The columns run: ( at 0, digits at 1 and 2, ) at 3, the point at 4 and the last digit at 5.
  // The point is stored among the literals.
  ASSERT_TRUE(parseMask("'(' ## ')'.#", parsed));
  ASSERT_EQ(parsed.literals.size(), 3u);
  EXPECT_EQ(parsed.literals[0].character, '(');
  EXPECT_EQ(parsed.literals[0].column, 0);
  EXPECT_EQ(parsed.positions[1].column, 2);
  EXPECT_EQ(parsed.literals[1].column, 3);
  EXPECT_EQ(parsed.literals[2].character, '.');
  EXPECT_EQ(parsed.positions[2].column, 5);
}

TEST(FieldMask, InvalidMasks) {
  // The reasons for refusal are a mask with no position, a letter that is no class, a quote or set
  // left open, and a second point.
  for (const char* mask : {"", "   ", "'abc'", ".", "##x", "#a", "'abc", "\"ab", "<123", "[ab", "#.#.#", "##~"}) {
    ParsedMask parsed;
    EXPECT_FALSE(parseMask(mask, parsed)) << mask;
  }
}

TEST(FieldMask, SetMembersAreLiteralAndEndAtTheFirstClose) {
  ParsedMask parsed;
  // Inside a set a quote opens no literal and a blank counts as a member; likewise the < between
  // square brackets opens no set.
  ASSERT_TRUE(parseMask("<a \">[<]", parsed));
  ASSERT_EQ(parsed.positions.size(), 2u);
  EXPECT_EQ(parsed.positions[0].members, "a \"");
  EXPECT_EQ(parsed.positions[1].members, "<");
  EXPECT_FALSE(parseMask("<a>>", parsed));  // the second ">" stands alone
}

struct ClassCase {
  char letter;
  const char* accepted;
  const char* refused;
};

TEST(FieldMask, EveryClassAgainstCharactersInsideAndOutsideIt) {
  // A, U, L and M take letters of either case. W differs from F in these samples by taking * and ?
  // as well.
  const ClassCase cases[] = {
      {'#', "0123456789", " a+-."},
      {'9', "0123456789+-.", " a/"},
      {'%', "0123456789 ", "a-"},
      {'*', " !~azAZ09", "\x1f\x7f\x80"},
      {'?', " a\x01\xff", ""},
      {'A', "azAZ ", "09-\x80"},
      {'U', "azAZ ", "09"},
      {'L', "azAZ ", "09"},
      {'M', "azAZ ", "09"},
      {'X', "azAZ09 ", "-."},
      {'P', "azAZ09 ", "-."},
      {'H', "09afAF", "gG "},
      {'D', "09-/", " a."},
      {'T', "09 ()-", "a+."},
      {'Y', "YNyn", "xX "},
      {'F', "aZ0 .:\\-_!", "*?;,=+<>|/[]\""},
      {'W', "aZ0 .:\\*?", ";,=+<>|/[]\""},
  };
  for (const ClassCase& c : cases) {
    // The cast keeps codes from 0x80 up positive where char is signed. The samples end at their
    // NUL, so the NUL itself is not tried.
    for (const char* p = c.accepted; *p != 0; ++p) EXPECT_TRUE(classAccepts(c.letter, static_cast<unsigned char>(*p))) << c.letter << " " << *p;
    for (const char* p = c.refused; *p != 0; ++p) EXPECT_FALSE(classAccepts(c.letter, static_cast<unsigned char>(*p))) << c.letter << " " << *p;
  }
}

TEST(FieldMask, SetsAcceptListedOrUnlistedCharacters) {
  ParsedMask parsed;
  // Angle brackets list what is accepted, square brackets what is refused: b fails at the second
  // position and d passes.
  ASSERT_TRUE(parseMask("< 1234567890>[abc]", parsed));
  EXPECT_TRUE(positionAccepts(parsed.positions[0], ' '));
  EXPECT_TRUE(positionAccepts(parsed.positions[0], '7'));
  EXPECT_FALSE(positionAccepts(parsed.positions[0], 'a'));
  EXPECT_FALSE(positionAccepts(parsed.positions[1], 'b'));
  EXPECT_TRUE(positionAccepts(parsed.positions[1], 'd'));
}
}  // namespace
