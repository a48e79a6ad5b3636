// The clock on the bottom status line, and the user commands on F2, F3 and F4 (the status lines
// themselves are drawn from the configuration: boards/status_line_text.h).
#pragma once

// The idle action: the time of day at row 24, column 69.
void showClock();
// Runs user command n (0 to 2 for F2 to F4).
void runKeyCommand(int n);
