// What a caller does when a window cannot open, said by name at the open: the program ends,
// where the open is checked, or the operation goes on without it (its writes then reach the
// window below), where it is not.
#pragma once
#include "platform/platform.h"

// Ends the program (through the orderly exit) when the window did not open.
void endUnlessOpened(WindowHandle opened);
// Goes on whether or not the window opened.
void goOnUnlessOpened(WindowHandle opened);
