// The main menu, the program's resting state, and the ways back to it.
#pragma once

// The tag of the main-menu item that gets the bar when the menu is shown next.
extern char lastChoice;

// The bar on View File List, no base windows known (tests and restarts).
void resetMainMenu();
// Shows the main menu and runs what is chosen; the program ends from inside it.
[[noreturn]] void mainMenu();
