// The colour each role of the screens shows: the one place a test names colours by value. A
// role changed on purpose changes here, and every screen test that names the role follows.
#include "toolkit/palette.h"

#include <gtest/gtest.h>

namespace {
TEST(Palette, EachRoleShowsItsColour) {
  const struct {
    const char* role;
    TextAttribute attribute, shown;
  } roles[] = {
      {"screen frame: blue on grey", screenFrame, 0x71},
      {"window text: white on blue", windowText, 0x1F},
      {"dialog frame: yellow on brown", dialogFrame, 0x6E},
      {"dialog title: yellow on red", dialogTitle, 0x4E},
      {"dialog heading: yellow on blue", dialogHeading, 0x1E},
      {"menu text: white on red", menuText, 0x4F},
      {"menu hot letter: yellow on red", menuHotLetter, 0x4E},
      {"selection bar: black on cyan", selectionBar, 0x30},
      {"form field: black on cyan", formField, 0x30},
      {"form field being edited: white on red", formFieldEditing, 0x4F},
      {"hidden field: black on black", hiddenField, 0x00},
      {"hidden field being edited: black on cyan", hiddenFieldEditing, 0x30},
      {"question window: white on brown", questionWindow, 0x6F},
      {"countdown: white on red", countdownText, 0x4F},
      {"error frame: yellow on red", errorFrame, 0x4E},
      {"error text: white on red", errorText, 0x4F},
      {"help window: yellow on red", helpWindow, 0x4E},
      {"help text: black on red", helpText, 0x40},
      {"help reference: white on red", helpReference, 0x4F},
      {"help selected reference: white on blue", helpSelectedReference, 0x1F},
      {"plain text: grey on black", plainText, 0x07},
  };
  for (const auto& r : roles) EXPECT_EQ(r.attribute, r.shown) << r.role;
}
}  // namespace
