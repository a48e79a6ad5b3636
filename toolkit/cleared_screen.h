// The whole screen handed over to something that writes on it as on a console (an outside
// program, the credits image): saved, cleared, and put back exactly afterwards.
#pragma once
#include <functional>

// Clears every cell to a blank in the attribute of the cell under the cursor, cursor at 0, 0;
// light grey on black where that attribute's colours are the same (text would be invisible).
void clearScreen();
// Saves the screen, clears it, runs the work, and restores the screen exactly.
void withClearedScreen(const std::function<void()>& work);
