// The three horizontal sub-menus of the main menu (Configure Stuff, Tag U/L, Misc.): one row
// of items in a window of their own, in the colours they share.
#pragma once
#include <span>

#include "platform/platform.h"

struct SubMenuItem {
  int column;
  const char* text;  // its first letter chooses it and is its tag
  HelpCategory helpCategory;
  const char* description;  // shown on the row below while the item has the bar, or none
};

// Runs the sub-menu with the bar first on its first item; the tag chosen, or -1 for Esc.
int runSubMenu(int top, int left, int bottom, int right, std::span<const SubMenuItem> items);
