// Dispatches the console operations to the real terminal or to the headless console, and
// keeps the DOS-style standard output that writes into the cells.
#include "platform/console.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "platform/attributes.h"
#include "platform/clock.h"
#include "platform/headless.h"
#include "platform/help_category.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "platform/status.h"
#include "platform/terminal.h"
#include "platform/window.h"

namespace {
enum class ConsoleKind { None, Terminal, Headless };
ConsoleKind kind = ConsoleKind::None;
bool headlessReleased = false;  // the headless console stands for a terminal given back
void (*programEnd)() = nullptr;

// The new bottom row takes the attribute of its own first cell, so the colours there survive the
// scroll. Rows move from the top down because each may be overwritten only after it has been
// copied up.
void scrollScreenUp() {
  const TextAttribute attribute = cellAt(screenRows - 1, 0).attribute;
  for (int row = 1; row < screenRows; ++row) {
    for (int column = 0; column < screenColumns; ++column) cellAt(row - 1, column) = cellAt(row, column);
  }
  for (int column = 0; column < screenColumns; ++column) cellAt(screenRows - 1, column) = Cell{' ', attribute};
}

// On the last row the contents move up and the row number stays, so it never reaches screenRows.
void newLine(int& row) {
  if (row + 1 < screenRows) {
    ++row;
  } else {
    scrollScreenUp();
  }
}

void bell() {
  if (kind == ConsoleKind::Terminal) terminalBell();
}
}  // namespace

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
  kind = ConsoleKind::Terminal;
  const char* noColour = std::getenv("NO_COLOR");
  monochromeDisplay = noColour != nullptr && *noColour != 0;
  return true;
}

void stopConsole() {
  if (kind == ConsoleKind::Headless) {
    headlessReleased = true;
    return;
  }
  if (kind == ConsoleKind::Terminal) terminalStop();
  kind = ConsoleKind::None;
}

bool headlessConsoleInUse() { return kind == ConsoleKind::Headless; }

void presentScreen() {
  if (kind == ConsoleKind::Terminal) terminalPresent(screenCells, screenCursor);
}

int waitKeyEvent(long long deadlineTick, bool wakeEachSecond) {
  presentScreen();
  if (kind == ConsoleKind::Headless) return headlessWaitKey(deadlineTick, wakeEachSecond);
  for (;;) {
    long long timeout = deadlineTick < 0 ? -1 : millisecondsUntilTick(deadlineTick);
    if (wakeEachSecond) {
      const long long toSecond = millisecondsToNextSecond();
      if (timeout < 0 || toSecond < timeout) timeout = toSecond;
    }
    const int key = terminalWaitKey(timeout);
    if (key >= 0) return key;
    if (deadlineTick >= 0 && clockTicks() >= deadlineTick) return noKeyTimeout;
    if (wakeEachSecond) return noKeySecond;
  }
}

void flushKeyboardBuffer() {
  if (kind == ConsoleKind::Terminal) terminalFlushInput();
  if (kind == ConsoleKind::Headless) headlessFlushInput();
}

void delayTicks(long long ticks) {
  presentScreen();
  if (kind == ConsoleKind::Headless) {
    headlessDelay(ticks);
    return;
  }
  const long long milliseconds = ticksToMilliseconds(ticks);
  timespec pause{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000};
  while (nanosleep(&pause, &pause) != 0) {
  }
}

void writeStandardOutput(std::string_view text) {
  if (kind == ConsoleKind::Headless) headlessRecordOutput(text);
  if (kind == ConsoleKind::Headless && headlessReleased) return;
  if (kind == ConsoleKind::None) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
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
      case '\a': bell(); break;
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
  if (kind == ConsoleKind::Terminal) terminalSuspend(cellAt(screenCursor.row, screenCursor.column).attribute);
  if (kind == ConsoleKind::Headless) headlessChildStarted();
}

void resumeConsole() {
  if (kind == ConsoleKind::Terminal) terminalResume();
}

void writeWhileSuspended(std::string_view text) {
  if (kind == ConsoleKind::Headless) {
    headlessRecordOutput(text);
    return;
  }
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

int terminationSignal() { return kind == ConsoleKind::Terminal ? terminalTerminationSignal() : 0; }

void setTerminationAction(void (*action)()) {
  programEnd = action;
  terminalOnTermination(action);
}

void terminateProgram() {
  // Should the action return, the process still ends below with status 1.
  if (programEnd != nullptr) programEnd();
  endProcess(1);
}

void endProcess(int status) {
  if (kind == ConsoleKind::Headless) throw ProgramEnded{status};
  stopConsole();
  std::fflush(stdout);
  std::exit(status);
}

void selectHeadlessConsole() {
  kind = ConsoleKind::Headless;
  headlessReleased = false;
}

void resetToolkitState() {
  closeAllWindows();
  hotKeyTable = HotKeyTable{};
  clearKeyQueue();
  setIdleAction(nullptr);
  currentHelpCategory = 0;
  toolkitStatus = 0;
  monochromeDisplay = false;
}
