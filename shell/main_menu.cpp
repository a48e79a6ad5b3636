// The main menu: nine items, each an operation, built afresh whenever an operation ends.
#include "shell/main_menu.h"

#include <algorithm>
#include <vector>

#include "boards/board_list.h"
#include "boards/config_file.h"
#include "files/documents.h"
#include "files/file_browser.h"
#include "files/upload_list.h"
#include "platform/platform.h"
#include "runs/attempts.h"
#include "runs/command_runner.h"
#include "runs/downloader_operations.h"
#include "shell/configure_menu.h"
#include "shell/start_up.h"
#include "shell/status_lines.h"
#include "toolkit/help_topics.h"
#include "toolkit/operation.h"
#include "toolkit/palette.h"

char lastChoice = 'V';

namespace {
// The windows that stay open under the main menu: the background and the board list.
std::vector<WindowHandle> baseWindows;

struct MainMenuItem {
  const char* text;
  char letter;
  MenuAction operation;
  HelpCategory helpCategory;
};

// What every operation leaves behind, undone on every way out: its windows (every window but
// the base ones, wherever an activation has put them in the stack) and its cursor.
void endOperation() {
  setCursorShape(CursorShape::Hidden);
  for (;;) {
    const std::vector<WindowHandle> open = openWindowHandles();
    auto extra = std::find_if(open.rbegin(), open.rend(), [](WindowHandle w) {
      return std::find(baseWindows.begin(), baseWindows.end(), w) == baseWindows.end();
    });
    if (extra == open.rend()) return;
    activateWindow(*extra);
    closeWindow();
  }
}

void showMainMenu() {
  if (quitAfterRun == 1) shutdownCountdown();
  setIdleAction(showClock);
  const MainMenuItem items[] = {
      {"View File List ", 'V', [] { editFileMask(ViewMode); }, helpViewFileList},
      {" Get New List  ", 'G', getNewList, helpGetNewList},
      {"   Tag U/L     ", 'T', tagUploadMenu, helpTagUL},
      {"  Pelko Files  ", 'P', fetchNamedFiles, helpPelkoFiles},
      {"  Retry Pelko  ", 'R', retryLastRequest, helpRetryPelko},
      {"Configure Stuff", 'C', configureMenu, helpConfigureStuff},
      {"     Misc.     ", 'M', miscMenu, helpMisc},
      {"  Drop to DOS  ", 'D', dropToDos, helpDropToDos},
      {"     Quit      ", 'Q', exitProgram, helpQuit},
  };
  beginMenu(8, 50, 20, 74, doubleTopAndBottom, dialogFrame, menuText, addShadow);
  int row = 1;
  for (const MainMenuItem& item : items) {
    // Every operation ends by handing control back to a fresh main menu, with the bar on it.
    MenuAction operation = item.operation;
    const char letter = item.letter;
    addMenuItem(row++, 4, item.text, letter, letter, [operation, letter] {
      lastChoice = letter;
      setOperationMenuWindow(activeWindow());
      operation();
      returnToMainMenu();
    }, item.helpCategory);
  }
  endMenu(lastChoice, menuVertical, menuText, menuHotLetter, selectionBar);
  runMenu();
}
}  // namespace

void mainMenu() {
  baseWindows = openWindowHandles();
  setBaseWindows(baseWindows);
  for (;;) {
    try {
      refreshBoardList();
      showMainMenu();
      exitProgram();  // Esc, or a menu that could not be run
    } catch (const BackToMainMenu&) {
      endOperation();
    }
  }
}

void resetMainMenu() {
  lastChoice = 'V';
  baseWindows.clear();
}
