// The Misc. sub-menu with the credits and the two documents, and the existence test.
#pragma once
#include <string_view>

void miscMenu();
// True when a file of that name (in the current directory when relative) can be opened for
// reading; directories and missing files give false.
bool fileExists(std::string_view name);
// Shows a file of the current directory through the viewer (" List NAME"), or the error box
// with its shown name when the file is not there.
void showDocument(const char* fileName, const char* shownName);
// The credits image until a key is pressed; the screen comes back exactly.
void showCredits();
