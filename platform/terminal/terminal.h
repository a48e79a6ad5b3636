// The real terminal: raw mode on /dev/tty, the alternate screen, the extended key and mouse
// reports, SIGWINCH, SIGTERM and SIGHUP through a self-pipe, and a restore at exit and on crashes.
#pragma once
#include <string_view>

#include "platform/windows/screen.h"

#include "platform/terminal/console_driver.h"

bool terminalStart();
// The console driver of the real terminal (after terminalStart).
const ConsoleDriver& terminalConsoleDriver();
void terminalStop();
void terminalPresent(const ScreenCells& cells, const CursorState& cursor);
// The next key within timeoutMilliseconds (-1: no limit), or -1.
int terminalWaitKey(long long timeoutMilliseconds);
void terminalFlushInput();
void terminalBell();
// Runs whenever a terminating signal arrives or the terminal goes away.
void terminalOnTermination(void (*action)());
// Hands the terminal to an outside program: key and mouse reports off, the user's cursor, the
// colour of the cleared screen, cooked mode, SIGINT and SIGQUIT ignored.
void terminalSuspend(TextAttribute clearedAttr);
// Takes it back: raw mode, stale input dropped, the alternate screen again, every cell repainted.
void terminalResume();
// The terminating signal (SIGTERM, SIGHUP, ...) once one has arrived, else 0; the next key
// wait ends the program.
int terminalTerminationSignal();
