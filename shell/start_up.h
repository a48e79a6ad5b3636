// The frame of the program: start-up, the main screen with its header, and the orderly exit.
#pragma once

#include "platform/platform.h"

extern WindowHandle backgroundWindow;
extern SavedScreen savedDosScreen;
extern bool dosScreenSaved;
extern int savedCursorRow;
extern int savedCursorColumn;

// The program from start to end: start-up, the main screen, the main menu.
[[noreturn]] void runProgram();
// Prepares keys and screen, saves the DOS screen and shows the start-up image for 18 ticks.
void startUp();
// Every module's state as at program start, with the drive table read afresh from the
// current directory: what a test or a restart begins with.
void resetProgram();
// Ends the program in order with exit status 0.
[[noreturn]] void exitProgram();
// The exit banner written at the end (program, version, compiler, maker).
extern const char* const exitBanner;
