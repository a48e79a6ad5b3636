// The program as a user first meets it: start-up, the main screen, the main menu and the exit.
#include <gtest/gtest.h>

#include "platform/terminal/clock.h"
#include "platform/terminal/key_codes.h"
#include "platform/windows/screen.h"
#include "platform/windows/screen_state.h"
#include "platform/windows/window.h"
#include "shell/main_menu.h"
#include "shell/start_up.h"
#include "support/headless.h"
#include "support/program_test.h"
#include "toolkit/palette.h"

namespace {
// Runs the whole program on the headless console and judges it by the screen, the output and the
// exit status it leaves. SetUp writes a default KESTRIN.CFG so that a start goes to the main menu
// and not to the configuration form. Keys are queued before runKestrin; when they run out at a
// wait the run is cut off there with -1, and the screen and windows stay as they were for the
// checks. A program that ends by itself gives its status instead.
struct MainScreen : ProgramTest {
  void SetUp() override {
    ProgramTest::SetUp();
    writeDefaultConfig();
  }
};

// In the order of the rows on the screen, from row 10 down: barOnMainMenu uses the row offset as
// the index here.
const char menuLetters[] = "VGTPRCMDQ";

// The letter of the main-menu item under the bar, read off the screen.
char barOnMainMenu() {
  for (int i = 0; i < 9; ++i) {
    if (allAttr(10 + i, 55, 10 + i, 69, selectionBar)) return menuLetters[i];
  }
  return 0;
}

TEST_F(MainScreen, FirstStartShowsHeaderListAndMenuWithTheBarOnViewFileList) {
  EXPECT_EQ(runKestrin(), -1);
  EXPECT_EQ(screenText(0, 0, 79),
            "╒ [F1 = HELP]  F2> Empty     F3> Empty     F4> Empty     List Utility: List    ╕");
  EXPECT_EQ(screenText(3, 57, 69), "Kestrin v1.6b");
  EXPECT_EQ(screenText(4, 58, 74), "by Mara Lindqvist");
  EXPECT_EQ(screenText(5, 59, 71), "Fido 1:343/72");
  EXPECT_TRUE(allAttr(3, 57, 5, 71, 0x1F));
  EXPECT_EQ(screenText(10, 55, 69), "View File List ");
  EXPECT_EQ(barOnMainMenu(), 'V');
  EXPECT_EQ(screenText(8, 50, 74), "╒═══════════════════════╕");
  EXPECT_EQ(attrAt(8, 50), 0x6E);
  EXPECT_EQ(attrAt(11, 56), 0x4E);  // the hot letter G
  EXPECT_EQ(screenText(3, 2, 45), " 1.  Harbor Lights BBS       1-503-555-0142 ");
  // 2067 is 13 times 159, the step in which the soak test accepts a larger file.
  EXPECT_EQ(fileBytes("KESTRIN.DAT").size(), 2067u);
}

TEST_F(MainScreen, StartUpImageStaysForEighteenTicksAndKeysWaitForTheMenu) {
  // The key has no pause, so it is waiting before the start-up image appears. A flush during
  // start-up would drop it and the run would give -1, not 0.
  headlessType("q");
  const long long start = clockTicks();
  EXPECT_EQ(runKestrin(), 0);
  EXPECT_GE(clockTicks() - start, 36);  // 18 at start-up and 18 at the exit
}

TEST_F(MainScreen, EscAtTheMainMenuEndsWithTheBannerAndTheScreenAsBefore) {
  // A pattern and a cursor place that a blank console does not have, so that a screen merely
  // cleared at the exit fails the comparison.
  fillScreen(Cell{'$', 0x07});
  setCursorPosition(12, 7);
  const ScreenCells dosScreen = screenCells;
  headlessKeys({keyEsc});
  EXPECT_EQ(runKestrin(), 0);
  EXPECT_EQ(headlessOutput(), exitBanner);
  EXPECT_EQ(headlessOutput().find("Error:"), std::string::npos);
  EXPECT_EQ(screenCells, dosScreen);
  EXPECT_EQ(screenCursor.row, 12);
  EXPECT_EQ(screenCursor.column, 7);
  EXPECT_EQ(screenCursor.shape, CursorShape::Underline);
  EXPECT_EQ(openWindowCount(), 0);
}

TEST_F(MainScreen, QuitItemAndCtrlCEndTheProgramInOrder) {
  headlessKeys({keyUp, keyEnter});
  EXPECT_EQ(runKestrin(), 0);
  EXPECT_EQ(headlessOutput(), exitBanner);
  // A second start within one test needs a new directory and an empty script and output. The
  // framework's own TearDown then belongs to this second SetUp.
  TearDown();
  SetUp();
  headlessKeys({keyDown, keyCtrlC});
  EXPECT_EQ(runKestrin(), 0);
  EXPECT_EQ(headlessOutput(), exitBanner);
}

TEST_F(MainScreen, KeysTypedWhileTheProgramEndsAreDropped) {
  // The q ends the program; x, y and z are due at once, so only a flush on the way out can bring
  // the count to zero.
  headlessType("qxyz");
  EXPECT_EQ(runKestrin(), 0);
  EXPECT_EQ(headlessKeysLeft(), 0u);
}

TEST_F(MainScreen, ExitWithNoWindowOpenWritesTheErrorLine) {
  try {
    exitProgram();
  } catch (const ProgramEnded& ended) {
    EXPECT_EQ(ended.status, 0);
  }
  EXPECT_EQ(headlessOutput(), std::string(exitBanner) + "\nError:  No active window      ");
}

TEST_F(MainScreen, TheBarComesBackOnTheItemOfTheLastOperation) {
  struct Case {
    std::string keys;  // what the user types; Esc leaves a picker
    char bar;
  };
  // The d has no Esc behind it because that operation returns to the menu without one. Q is left
  // out, as it ends the program.
  const Case cases[] = {{"g\x1b", 'G'}, {"t\x1b", 'T'}, {"p\x1b", 'P'}, {"r\x1b", 'R'},
                        {"c\x1b", 'C'},  {"m\x1b", 'M'}, {"d", 'D'}, {"v\x1b", 'V'}};
  // Each case starts the program anew with the bar on V, so the bar cannot owe its place to the
  // case before.
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    headlessType(c.keys);
    EXPECT_EQ(runKestrin(), -1);
    EXPECT_EQ(barOnMainMenu(), c.bar) << c.keys;
    EXPECT_EQ(openWindowCount(), 3) << c.keys;  // background, board list, main menu
  }
}

TEST_F(MainScreen, UpOnTheFirstItemWrapsToQuitAndDownOnQuitBack) {
  headlessKeys({keyUp});
  EXPECT_EQ(runKestrin(), -1);
  EXPECT_EQ(barOnMainMenu(), 'Q');
  TearDown();
  SetUp();
  // Up goes from the first item to Q, and Down must then come round to V.
  headlessKeys({keyUp, keyDown});
  EXPECT_EQ(runKestrin(), -1);
  EXPECT_EQ(barOnMainMenu(), 'V');
}

TEST_F(MainScreen, LetterOfNoItemDoesNothing) {
  // Neither letter is in menuLetters. The -1 shows that both were read and the menu went on
  // waiting.
  headlessType("xz");
  EXPECT_EQ(runKestrin(), -1);
  EXPECT_EQ(barOnMainMenu(), 'V');
}
}  // namespace
