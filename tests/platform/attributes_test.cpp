// The monochrome mapping and the colour swap of text attributes.
#include "platform/windows/attributes.h"

#include <gtest/gtest.h>

namespace {
TEST(Attributes, MonochromeMapsByBackgroundAndIntensity) {
  struct Case {
    TextAttribute in, out;
  };
  const Case cases[] = {
      {0x30, 0x70}, {0x6E, 0x70}, {0x71, 0x70}, {0x2F, 0x70}, {0xB0, 0xF0},  // light backgrounds
      {0x1F, 0x0F}, {0x4E, 0x0F}, {0x40, 0x07}, {0x07, 0x07}, {0x08, 0x07},  // dark grey as grey
      {0x9C, 0x8F}, {0x00, 0x07},
  };
  for (const Case& c : cases) EXPECT_EQ(monochromeAttr(c.in), c.out) << int(c.in);
}

TEST(Attributes, ReverseSwapsColoursAndKeepsBlinkAndIntensity) {
  EXPECT_EQ(reverseAttr(0x70), 0x07);
  EXPECT_EQ(reverseAttr(0x0F), 0x78);
  EXPECT_EQ(reverseAttr(0x9E), 0xE9);  // blink and bright kept, brown and blue swapped
}
}  // namespace
