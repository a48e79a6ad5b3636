// Start order, start-up and exit.
#include "shell/start_up.h"

#include <string>

#include "boards/board_file.h"
#include "boards/board_list.h"
#include "boards/config_file.h"
#include "boards/status_line_text.h"
#include "files/credits_image.h"
#include "files/file_browser.h"
#include "platform/platform.h"
#include "runs/attempts.h"
#include "shell/main_menu.h"
#include "shell/status_lines.h"
#include "toolkit/help.h"
#include "toolkit/help_context.h"
#include "toolkit/operation.h"
#include "toolkit/palette.h"

// Brings the program up, hands control to the main menu and takes everything down again.
// runProgram calls startUp, opens the background, makes missing files, builds the list and enters
// mainMenu, which does not return; the way out is exitProgram. The globals here carry the earlier
// screen and cursor from startUp to exitProgram.
WindowHandle backgroundWindow = 0;
SavedScreen savedDosScreen{};
bool dosScreenSaved = false;
int savedCursorRow = 0;
int savedCursorColumn = 0;

const char* const exitBanner = "Kestrin v" KESTRIN_RELEASE "  *  built with GNU C++ " __VERSION__ "  *  Lindqvist Labs\n";

namespace {
constexpr int startUpTicks = 18;

void createMissingFiles() {
  for (const char* name : {boardFileName, configFileName}) removeStaleTemporaries(name);
  createMissingBoardFile();
  createMissingConfigFile();
}
}  // namespace

void startUp() {
  // Read before anything is drawn, as exitProgram puts the cursor back here.
  savedCursorRow = screenCursorState().row;
  savedCursorColumn = screenCursorState().column;
  setBiosOutput(false);
  setTerminationAction(exitProgram);
  bindHotKey(keyCtrlC, exitProgram);
  bindHotKey(keyAltF1, toggleBiosOutput);
  saveScreen(savedDosScreen);
  dosScreenSaved = true;
  setCursorShape(CursorShape::Hidden);
  defineHelp("KESTRIN.HLP", keyF1, helpWindow, helpText, helpReference, helpSelectedReference, addShadow);
  showCreditsImage();
  delayTicks(startUpTicks);
}

void runProgram() {
  startUp();
  lastChoice = 'V';
  backgroundWindow = openWindow(0, 0, 24, 79, doubleTopAndBottom, screenFrame, windowText);
  windowPrint(2, 56, "Kestrin v" KESTRIN_RELEASE, windowText);
  windowPrint(3, 57, "by Mara Lindqvist", windowText);
  windowPrint(4, 58, "Fido 1:343/72", windowText);
  createMissingFiles();
  buildBoardList();
  drawStatusLines();
  bindHotKey(keyF2, [] { runKeyCommand(0); });
  bindHotKey(keyF3, [] { runKeyCommand(1); });
  bindHotKey(keyF4, [] { runKeyCommand(2); });
  mainMenu();
}

void exitProgram() {
  const int endingSignal = terminationSignal();
  closeBoardFile();
  closeFile(configFile);
  flushKeyboard();
  closeAllWindows();
  setCursorShape(CursorShape::Underline);
  if (dosScreenSaved) restoreScreen(savedDosScreen);
  setCursorPosition(savedCursorRow, savedCursorColumn);
  presentScreen();
  stopConsole();
  writeStandardOutput(exitBanner);
  // The banner's pause is for a user who chose to leave; a signal (a shutdown, a terminal that
  // went) asks for the end now, and nobody is there to read it.
  if (endingSignal == 0) delayTicks(startUpTicks);
  flushKeyboard();  // keys typed while the program ends are dropped, those of the wait too
  if (toolkitStatus != statusOk) {
    writeStandardOutput("\nError:  " + std::string(statusMessage(toolkitStatus)) + "      ");
  }
  // Ended by a signal: 128 + its number, as shells report it, after the same orderly steps but
  // the pause.
  endProcess(endingSignal != 0 ? 128 + endingSignal : 0);
}

void resetProgram() {
  resetToolkitState();
  resetHelpContext();
  resetOperation();
  resetDriveTable();
  forgetDownloads();
  resetBoardFile();
  resetBoardList();
  resetConfigFile();
  resetAttempts();
  resetFileBrowser();
  resetMainMenu();
  backgroundWindow = 0;
  dosScreenSaved = false;
  savedCursorRow = savedCursorColumn = 0;
}
