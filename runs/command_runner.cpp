// The frame around every outside command.
#include "runs/command_runner.h"

#include "boards/board_file.h"
#include "platform/platform.h"
#include "toolkit/cleared_screen.h"

void runOutside(const std::function<void()>& work) {
  closeBoardFile();
  setCursorShape(CursorShape::Underline);
  withClearedScreen(work);
  setCursorShape(CursorShape::Hidden);
  openBoardFile();
}

void runCommand(std::string_view commandLine, bool showExitHint) {
  runOutside([&] {
    // A shell that cannot be taught EXIT is told of as it is.
    if (showExitHint) writeStandardOutput(userShellLearnsExit() ? "Type EXIT to return....\n" : "Type exit to return....\n");
    runCommandLine(commandLine);
  });
}

void dropToDos() {
  runCommand("COMMAND", true);
}
