// What a console is made of. The program's console is the real terminal; tests plug in a
// headless one of their own (tests/support/headless). The console layer above turns these into
// the DOS-style operations of platform/terminal/console.h.
#pragma once
#include <string_view>

#include "platform/windows/screen.h"

struct ConsoleDriver {
  // Shows the cells and the cursor.
  void (*present)(const ScreenCells& cells, const CursorState& cursor);
  // The next key, or noKeyTimeout when the clock reached deadlineTick (-1: none), or
  // noKeySecond when wakeEachSecond and a second of the clock began.
  int (*waitKey)(long long deadlineTick, bool wakeEachSecond);
  void (*flushInput)();
  // Lets ticks pass without reading keys.
  void (*delay)(long long ticks);
  void (*bell)();
  // Sees everything written to standard output (tests read it back); may be null.
  void (*recordOutput)(std::string_view text);
  // Around an outside program; suspend gets the colour of the cleared screen.
  void (*suspend)(TextAttribute clearedAttr);
  void (*resume)();
  void (*writeWhileSuspended)(std::string_view text);
  // The terminating signal once one has arrived, else 0.
  int (*terminationSignal)();
  // The terminal's descriptor for outside programs, -1 when the console has none.
  int (*terminalDescriptor)();
  // Gives the console back. From then on the screen is not drawn and standard output goes to
  // the process's own (or to recordOutput); delay and flushInput still work, on the terminal
  // that was given back.
  void (*stop)();
  // Ends the process; it does not return (the headless console throws instead).
  void (*end)(int status);
};

// Every console operation from now on runs on this driver.
void useConsoleDriver(const ConsoleDriver& driver);
