// Toolkit menus: begin, add items (each with an optional description), end, run.
// Nested menus may be begun inside a running menu's select action.
#pragma once
#include <functional>
#include <string_view>

#include "platform/windows/attributes.h"
#include "platform/windows/help_category.h"
#include "platform/windows/window.h"

using MenuAction = std::function<void()>;

constexpr int menuHorizontal = 33;
constexpr int menuVertical = 34;

// The menu window and the action run right after it opens (none when empty).
void beginMenu(int top, int left, int bottom, int right, BorderType border, TextAttribute borderAttr,
               TextAttribute windowAttr, void (*openAction)());
// A menu drawn in the active window instead of a window of its own: Up, Down, Left and Right
// all move the bar, and a letter only moves it.
void beginMenuInActiveWindow();
void addMenuItem(int row, int column, std::string_view text, char hotLetter, int tag,
                 MenuAction selectAction, HelpCategory helpCategory);
// The description of the item added last, shown while it has the bar.
void addMenuDescription(int row, int column, TextAttribute attr, std::string_view text);
// toolkitStatus 25 when no item has the initial tag, 14 when there are no items.
void endMenu(int initialTag, int layout, TextAttribute textAttr, TextAttribute hotLetterAttr, TextAttribute barAttr);
// Gives the menu just ended a bar attribute used as it is, not mapped for a monochrome display
// again (one already made for the display, such as the help's reversed one).
void setMenuBarAttrAsGiven(TextAttribute barAttr);
// Runs the menu begun last: the tag of the item chosen (toolkitStatus 0), or -1 (1 for Esc,
// 15 when its end was invalid, 16 when no menu was begun).
int runMenu();
