// The status lines, the clock and the user commands on F2 to F4.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>

#include "boards/config_file.h"
#include "boards/status_line_text.h"
#include "platform/terminal/clock.h"
#include "platform/terminal/key_codes.h"
#include "platform/terminal/keyboard.h"
#include "platform/windows/window.h"
#include "shell/status_lines.h"
#include "support/headless.h"
#include "support/program_test.h"
#include "toolkit/form.h"

namespace {
// Checks the top and bottom lines of the screen, the clock and the commands on the function keys.
// Some tests call the drawing functions directly after changing KESTRIN.CFG at byte offsets;
// others run the whole program and read the screen afterwards. Time is the fake clock, which moves
// only as the program waits, so the clock readings are exact.
struct StatusLines : ProgramTest {
  void SetUp() override {
    ProgramTest::SetUp();
    writeDefaultConfig();
  }
};

TEST_F(StatusLines, StandAtTheirColumns) {
  // Only one byte is written, a NUL over the E of "Empty"; the letters behind it stay in the file
  // and must not show.
  configure(18, "");         // an empty description shows as eight blanks
  // The longest text that fits: 35 characters and the NUL fill bytes 111 to 146, the last of the
  // 147.
  configure(111, std::string(35, 'D'));
  drawStatusLines();
  EXPECT_EQ(screenText(0, 1, 78), " [F1 = HELP]  F2> Empty     F3>           F4> Empty     List Utility: List    ");
  EXPECT_EQ(screenText(0, 19, 23), "Empty");
  EXPECT_EQ(screenText(0, 47, 51), "Empty");
  EXPECT_EQ(screenText(0, 71, 74), "List");
  EXPECT_EQ(screenText(24, 21, 55), std::string(35, 'D'));
  EXPECT_EQ(screenText(24, 63, 67), "TIME:");
  EXPECT_EQ(screenText(24, 68, 78), std::string(11, ' '));
  EXPECT_TRUE(allAttr(0, 1, 0, 78, 0x4F));
  EXPECT_TRUE(allAttr(24, 1, 24, 78, 0x4F));
  // The shorter text leaves old D's in the file behind its NUL. The line must stop at the NUL and
  // blank the rest: 5 characters and 30 blanks make the 35 columns.
  configure(111, "C:\\X\\");
  drawStatusLines();
  EXPECT_EQ(screenText(24, 1, 78), " Default Directory> C:\\X\\" + std::string(30, ' ') + "       TIME:           ");
}

TEST_F(StatusLines, ClockShowsMidnightAndTheSecondBefore) {
  startHeadlessConsole(0);
  showClock();
  EXPECT_EQ(screenText(24, 69, 76), "00:00:00");
  EXPECT_TRUE(allAttr(24, 69, 24, 76, 0x4F));
  // 86399 is 23 * 3600 + 59 * 60 + 59, the last second of the day.
  startHeadlessConsole(86399);
  showClock();
  EXPECT_EQ(screenText(24, 69, 76), "23:59:59");
}

TEST_F(StatusLines, ClockRunsAtTheMainMenuToTheSecond) {
  // Waiting at start-up uses up part of this pause too, since a headless delay moves the script
  // along with the clock.
  headlessPause(2500);
  headlessKeys({keyDown});
  EXPECT_EQ(runKestrin(), -1);
  // The key comes 2.5 s after the start; the clock showed each second until then.
  EXPECT_EQ(screenText(24, 69, 76), "12:00:02");
}

TEST_F(StatusLines, F3InAFormRunsTheSecondCommandAndTheFormGoesOn) {
  script("mark", "#!/bin/sh\necho ran > MARK.TXT\n");
  configure(61, "mark");
  drawStatusLines();
  bindHotKey(keyF3, [] { runKeyCommand(1); });
  EXPECT_NE(openWindow(5, 5, 10, 60, 3, 0x6E, 0x1F), 0);
  beginForm(0x30, 0x4F);
  char buffer[11] = "";
  defineField(1, 1, buffer, "??????????", NoConversion, BlankField, nullptr, 0);
  headlessType("ab");
  headlessKeys({keyF3});
  headlessType("c");
  headlessKeys({keyEnter});
  readForm();
  EXPECT_STREQ(buffer, "abc       ");
  EXPECT_EQ(fileBytes("MARK.TXT"), "ran\n");
  EXPECT_EQ(openWindowCount(), 1);
}

TEST_F(StatusLines, F2FromTheMainMenuRunsOnAScreenClearedToTheBarColour) {
  headlessKeys({keyF2});
  EXPECT_EQ(runKestrin(), -1);
  // This copy is taken as the outside program starts; by the time runKestrin returns, the live
  // screen shows the menu again.
  const ScreenCells& cleared = headlessScreenAtChild();
  for (const Cell& cell : cleared) ASSERT_EQ(cell.attribute, 0x30);
  EXPECT_EQ(cellsText(cleared, 0, 0, 9), "          ");
  // "Empty" is no program: the interpreter says so and the program carries on.
  EXPECT_EQ(headlessOutput(), " \bBad command or file name\n");
  EXPECT_EQ(screenText(10, 55, 69), "View File List ");
}
}  // namespace
