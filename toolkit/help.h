// Context help on F1: the text of the current help category from the help file, page by page,
// with cross-references to other categories, in a fixed window over everything.
#pragma once
#include <string_view>

#include "platform/platform.h"
#include "toolkit/help_context.h"

// Registers the help: binds the hot key to showHelp and keeps the file name and attributes.
void defineHelp(std::string_view fileName, int hotKey, TextAttribute windowAttr, TextAttribute textAttr,
                TextAttribute selectAttr, TextAttribute barAttr, void (*openAction)());
// The hot key's action: shows the help, with every hot key out of force meanwhile.
void showHelp();
