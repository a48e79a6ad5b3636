// The Misc. sub-menu with the credits and the two documents.
#pragma once
#include <string_view>

void miscMenu();
// Shows a file of the current directory through the viewer (" List NAME"), or the error box
// with its shown name when the file is not there.
void showDocument(const char* fileName, const char* shownName);
// The credits image until a key is pressed; the screen comes back exactly.
void showCredits();
