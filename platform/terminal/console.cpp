// The console operations on the driver in use (the real terminal, or a test's headless one),
// and the DOS-style standard output that writes into the cells.
#include "platform/terminal/console.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "platform/windows/attributes.h"
#include "platform/terminal/clock.h"
#include "platform/terminal/console_driver.h"
#include "platform/windows/help_category.h"
#include "platform/terminal/keyboard.h"
#include "platform/windows/screen.h"
#include "platform/windows/screen_state.h"
#include "platform/windows/status.h"
#include "platform/terminal/terminal.h"
#include "platform/windows/window.h"

namespace {
const ConsoleDriver* driver = nullptr;  // none: standard output goes to the process's own
bool released = false;                   // a driver that stays after stop has been stopped
void (*programEnd)() = nullptr;

void scrollScreenUp() {
  const TextAttribute attribute = cellAt(screenRows - 1, 0).attribute;
  for (int row = 1; row < screenRows; ++row) {
    for (int column = 0; column < screenColumns; ++column) cellAt(row - 1, column) = cellAt(row, column);
  }
  for (int column = 0; column < screenColumns; ++column) cellAt(screenRows - 1, column) = Cell{' ', attribute};
}

void newLine(int& row) {
  if (row + 1 < screenRows) {
    ++row;
  } else {
    scrollScreenUp();
  }
}

void writeToProcessOutput(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}
}  // namespace

void useConsoleDriver(const ConsoleDriver& chosen) {
  driver = &chosen;
  released = false;
}

bool startConsole() {
  const char* term = std::getenv("TERM");
  if (term != nullptr && std::string_view(term) == "dumb") {
    std::fputs("Kestrin needs a terminal that can move the cursor; TERM=dumb cannot.\n", stderr);
    return false;
  }
  if (!terminalStart()) {
    std::fputs("Kestrin needs a terminal to run in.\n", stderr);
    return false;
  }
  useConsoleDriver(terminalConsoleDriver());
  const char* noColour = std::getenv("NO_COLOR");
  setMonochromeDisplay(noColour != nullptr && *noColour != 0);
  return true;
}

void stopConsole() {
  if (driver == nullptr || released) return;
  driver->stop();
  released = true;
}

void presentScreen() {
  if (driver != nullptr && !released) driver->present(screenCells, screenCursor);
}

int waitKeyEvent(long long deadlineTick, bool wakeEachSecond) {
  presentScreen();
  return driver != nullptr ? driver->waitKey(deadlineTick, wakeEachSecond) : noKeyTimeout;
}

void flushKeyboard() {
  if (driver != nullptr) driver->flushInput();
}

void delayTicks(long long ticks) {
  presentScreen();
  if (driver != nullptr) driver->delay(ticks);
}

void writeStandardOutput(std::string_view text) {
  if (driver == nullptr) {
    writeToProcessOutput(text);
    return;
  }
  if (driver->recordOutput != nullptr) driver->recordOutput(text);
  if (released) {  // the screen is given back: the text goes where standard output goes
    if (driver->recordOutput == nullptr) writeToProcessOutput(text);
    return;
  }
  int row = screenCursor.row;
  int column = screenCursor.column;
  for (unsigned char c : text) {
    switch (c) {
      case '\n':
        column = 0;
        newLine(row);
        break;
      case '\r': column = 0; break;
      case '\b':
        if (column > 0) --column;
        break;
      case '\a': driver->bell(); break;
      case '\t':
        column = (column / 8 + 1) * 8;
        if (column >= screenColumns) {
          column = 0;
          newLine(row);
        }
        break;
      default:
        cellAt(row, column).character = c;
        if (++column == screenColumns) {
          column = 0;
          newLine(row);
        }
        break;
    }
  }
  setCursorPosition(row, column);
}

void suspendConsole() {
  presentScreen();
  if (driver != nullptr) driver->suspend(cellAt(screenCursor.row, screenCursor.column).attribute);
}

void resumeConsole() {
  if (driver != nullptr) driver->resume();
}

void writeWhileSuspended(std::string_view text) {
  if (driver != nullptr) {
    driver->writeWhileSuspended(text);
  } else {
    writeToProcessOutput(text);
  }
}

int terminationSignal() { return driver != nullptr ? driver->terminationSignal() : 0; }

bool consoleInUse() { return driver != nullptr && !released; }

int consoleTerminalDescriptor() { return driver != nullptr ? driver->terminalDescriptor() : -1; }

void setTerminationAction(void (*action)()) {
  programEnd = action;
  terminalOnTermination(action);
}

void terminateProgram() {
  if (programEnd != nullptr) programEnd();
  endProcess(1);
}

void endProcess(int status) {
  if (driver != nullptr) driver->end(status);
  std::fflush(stdout);
  std::exit(status);
}

void resetToolkitState() {
  closeAllWindows();
  resetKeyboard();
  currentHelpCategory = 0;
  toolkitStatus = 0;
  setMonochromeDisplay(false);
}
