// Help categories: the current one, the stack of saved ones, and whether help is defined.
#pragma once
#include <array>

#include "platform/platform.h"

constexpr int helpStackSize = 20;

extern std::array<HelpCategory, helpStackSize> helpStack;
extern int helpStackDepth;
// Set once help has been registered; before that the category operations fail with status 20.
extern bool helpDefined;

// No category saved, help not registered (tests and restarts).
void resetHelpContext();
// Makes the category current and stores it in the active window.
void setHelpCategory(HelpCategory category);
// Saves the current category on the stack, then sets the new one (status 21 when full).
void pushHelpCategory(HelpCategory category);
// Makes the top of the stack current again and removes it (status 22 when empty).
void popHelpCategory();
