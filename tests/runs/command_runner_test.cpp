// Outside commands: the screen handed over and taken back, Drop to DOS, KESTRIN.DAT closed.
#include "runs/command_runner.h"
#include "toolkit/cleared_screen.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "boards/board_file.h"
#include "boards/board_list.h"
#include "platform/terminal/key_codes.h"
#include "platform/windows/screen.h"
#include "platform/windows/screen_state.h"
#include "shell/main_menu.h"
#include "support/headless.h"
#include "support/program_test.h"
#include "toolkit/palette.h"

namespace {
// The override hides the base version, so that has to be called explicitly, and it runs before the
// configuration is written.
struct CommandRunner : ProgramTest {
  void SetUp() override {
    ProgramTest::SetUp();
    writeDefaultConfig();
  }
};

TEST_F(CommandRunner, DropToDosShowsTheHintAndBringsTheScreenBackExactly) {
  setenv("SHELL", "/bin/sh", 1);
  headlessType("d");
  EXPECT_EQ(runKestrin(), -1);
  const ScreenCells& atChild = headlessScreenAtChild();
  EXPECT_EQ(cellsText(atChild, 0, 0, 22), "Type EXIT to return....");
  EXPECT_EQ(cellsText(atChild, 1, 0, 79), std::string(80, ' '));
  EXPECT_EQ(headlessOutput(), " \bType EXIT to return....\n");
  EXPECT_EQ(headlessChildRuns(), 1);
  EXPECT_TRUE(allAttr(13 + 4, 55, 13 + 4, 69, selectionBar));  // the bar on "  Drop to DOS  "
  EXPECT_EQ(screenText(17, 55, 69), "  Drop to DOS  ");
  EXPECT_EQ(screenCursor.shape, CursorShape::Hidden);
}

TEST_F(CommandRunner, ScreenAndBoardFileAreBackAfterACommand) {
  showMainScreen();
  const ScreenCells before = screenCells;
  setCursorPosition(3, 2);
  runCommand("true", false);
  EXPECT_EQ(screenCells, before);
  // Exactly one descriptor: the file has been opened again after the command, and no second handle
  // was left behind.
  EXPECT_EQ(openDescriptorsOf(directory + "/KESTRIN.DAT"), 1);
  EXPECT_EQ(screenCursor.shape, CursorShape::Hidden);
}

TEST_F(CommandRunner, BoardFileIsClosedWhileTheCommandRuns) {
  showMainScreen();
  // $PPID is the process that started the script, and its fd directory in /proc lists the files it
  // holds open. grep -c prints the number of matching lines, so 0 means the board file was closed
  // at that moment.
  writeBytes("count", "#!/bin/sh\nls -l /proc/$PPID/fd | grep -c KESTRIN.DAT > COUNT.TXT\n");
  chmod((directory + "/count").c_str(), 0755);
  runCommand("count", false);
  EXPECT_EQ(fileBytes("COUNT.TXT"), "0\n");
}

TEST_F(CommandRunner, ChangeFromOutsideIsReadNextButTheListShowsTheOldEntries) {
  showMainScreen();
  std::string other = fileBytes("KESTRIN.DAT");
  // Exactly six bytes are replaced by six, so the file keeps its size and later fields do not
  // move. The explicit length is needed to include the terminating zero, at which the string would
  // otherwise end.
  other.replace(136, 6, std::string("Outer\0", 6));
  writeBytes("OTHER.DAT", other);
  runCommand("cp OTHER.DAT KESTRIN.DAT", false);
  EXPECT_EQ(screenText(3, 7, 23), "Harbor Lights BBS");
  // Reading the record goes to the reopened file and sees the new name. The list on the screen
  // keeps the old one until buildBoardList draws it again.
  readBoard(1);
  EXPECT_STREQ(boardRecord.name, "Outer");
  buildBoardList();
  EXPECT_EQ(screenText(3, 7, 11), "Outer");
}

TEST_F(CommandRunner, ClearScreenUsesTheAttributeUnderTheCursor) {
  fillScreen(Cell{'x', 0x1F});
  // Only this one cell has the attribute 0x4E, so a cleared screen full of it shows that the
  // colour was taken from under the cursor and not from the cells around it.
  cellAt(4, 4) = Cell{'y', 0x4E};
  setCursorPosition(4, 4);
  clearScreen();
  for (const Cell& cell : screenCells) ASSERT_EQ(cell, (Cell{' ', 0x4E}));
  EXPECT_EQ(screenCursor.row, 0);
  EXPECT_EQ(screenCursor.column, 0);
}
}  // namespace
