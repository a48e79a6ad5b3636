// The two status lines over the background window's border rows, the clock, and the user
// commands on F2, F3 and F4.
#pragma once

// Reads KESTRIN.CFG afresh and draws rows 0 and 24.
void drawStatusLines();
// Draws them from the record in memory.
void paintStatusLines();
// The idle action: the time of day at row 24, column 69.
void showClock();
// Runs user command n (0 to 2 for F2 to F4).
void runKeyCommand(int n);
