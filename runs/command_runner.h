// Running an outside command line with the board file closed and the screen saved, and the
// Drop to DOS operation.
#pragma once
#include <string_view>

// Closes KESTRIN.DAT, saves the screen, clears it, runs the line through the command
// interpreter, and puts everything back. showExitHint writes "Type EXIT to return...." first.
void runCommand(std::string_view commandLine, bool showExitHint);
// Clears every cell to a blank in the attribute of the cell under the cursor, cursor at 0, 0;
// light grey on black where that attribute's colours are the same (text would be invisible).
void clearScreen();
void dropToDos();
