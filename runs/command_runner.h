// Running an outside command line with the board file closed and the screen saved, and the
// Drop to DOS operation.
#pragma once
#include <functional>
#include <string_view>

// Closes KESTRIN.DAT, saves the screen, clears it, runs the line through the command
// interpreter, and puts everything back. showExitHint writes "Type EXIT to return...." first.
void runCommand(std::string_view commandLine, bool showExitHint);
// The frame of every outside run: KESTRIN.DAT closed, the screen saved and cleared, the normal
// cursor; afterwards the screen exactly as it was, the cursor hidden, the file open again.
void runOutside(const std::function<void()>& work);
void dropToDos();
