// The frame around every outside command.
#include "runs/command_runner.h"

#include "boards/board_file.h"
#include "platform/console.h"
#include "platform/programs.h"
#include "platform/screen.h"
#include "platform/user_shell.h"
#include "shell/main_menu.h"

void clearScreen() {
  TextAttribute attribute = cellAt(screenCursor.row, screenCursor.column).attribute;
  if ((attribute & 0x0F) == (attribute >> 4 & 0x07)) attribute = 0x07;  // never an invisible screen
  fillScreen(Cell{' ', attribute});
  setCursorPosition(0, 0);
}

void runCommand(std::string_view commandLine, bool showExitHint) {
  closeBoardFile();
  setCursorShape(CursorShape::Underline);
  SavedScreen saved;
  saveScreen(saved);
  writeStandardOutput(" \b");
  clearScreen();
  // A shell that cannot be taught EXIT is told of as it is.
  if (showExitHint) writeStandardOutput(userShellLearnsExit() ? "Type EXIT to return....\n" : "Type exit to return....\n");
  runCommandLine(commandLine);
  restoreScreen(saved);
  setCursorShape(CursorShape::Hidden);
  openBoardFile();
}

void dropToDos() {
  lastChoice = 'D';
  runCommand("COMMAND", true);
}
