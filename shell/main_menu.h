// The main menu, the program's resting state, and the ways back to it.
#pragma once

// The tag of the main-menu item that gets the bar when the menu is shown next.
extern char lastChoice;

// Thrown to leave an operation for the main menu, which is then built afresh.
struct BackToMainMenu {};

// Shows the main menu and runs what is chosen; the program ends from inside it.
[[noreturn]] void mainMenu();
// Takes the main menu's window off the screen for the operation that runs now; the menu is
// shown afresh when the operation ends.
void takeMainMenuOffScreen();
// Leaves the operation that runs now: its windows are closed and the main menu comes back.
[[noreturn]] void returnToMainMenu();
// The user backed out: clears quitAfterRun, then returns to the main menu.
[[noreturn]] void cancelOperation();
