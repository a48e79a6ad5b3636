// Leaving an operation: the way back to the main menu from any depth (the menu closes the
// operation's windows and is built afresh), and the menu's own window, which an operation
// may take off the screen while it runs.
#pragma once

#include <vector>

#include "platform/platform.h"

// Thrown to leave an operation for the main menu.
struct BackToMainMenu {};
[[noreturn]] void returnToMainMenu();

// The window of the menu that the running operation was chosen from (set by that menu).
void setOperationMenuWindow(WindowHandle window);
// Takes that window off the screen for the operation that runs now.
void takeMainMenuOffScreen();
// The windows under every operation (the main screen's), set by the main menu.
void setBaseWindows(const std::vector<WindowHandle>& windows);
// Closes the running operation's own windows, those on top of that menu's window (which stays)
// down to it or to one of the main screen's: what follows is shown over the menu alone.
void closeOperationWindows();
// No menu window known (tests and restarts).
void resetOperation();
