// Running toolkit menus: bar movement, hot letters, select actions and descriptions.
#include "platform/windows/menu.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/dos/ascii.h"
#include "platform/terminal/key_codes.h"
#include "platform/terminal/keyboard.h"
#include "platform/windows/screen.h"
#include "platform/windows/status.h"

namespace {
struct MenuItem {
  int row = 0, column = 0;
  std::string text;
  char hotLetter = 0;
  int tag = 0;
  MenuAction selectAction;
  HelpCategory helpCategory = 0;
  bool hasDescription = false;
  int descriptionRow = 0, descriptionColumn = 0;
  TextAttribute descriptionAttr = 0;
  std::string description;
};

struct MenuDefinition {
  bool ownWindow = true;  // false: drawn in the active window, both bar directions, letters only move
  int top = 0, left = 0, bottom = 0, right = 0;
  BorderType border = 0;
  TextAttribute borderAttr = 0, windowAttr = 0;
  void (*openAction)() = nullptr;
  std::vector<MenuItem> items;
  bool ended = false;
  bool valid = false;
  int initialTag = 0;
  int layout = menuVertical;
  TextAttribute textAttr = 0, hotLetterAttr = 0, barAttr = 0;
};

std::vector<MenuDefinition> pendingMenus;

int itemMiddle2(const MenuItem& item) { return 2 * item.column + static_cast<int>(item.text.size()); }

bool readingOrderLess(const MenuItem& a, const MenuItem& b) {
  return a.row != b.row ? a.row < b.row : a.column < b.column;
}

std::vector<size_t> readingOrder(const MenuDefinition& menu) {
  std::vector<size_t> order(menu.items.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    return readingOrderLess(menu.items[a], menu.items[b]);
  });
  return order;
}

// The menu's attributes are mapped for the display once, when it is ended.
void drawItem(const MenuDefinition& menu, const MenuItem& item, bool withBar) {
  windowPrintAsShown(item.row, item.column, item.text, withBar ? menu.barAttr : menu.textAttr);
  if (withBar) return;
  const size_t hot = item.text.find(item.hotLetter);
  if (item.hotLetter != 0 && hot != std::string::npos) {
    windowPrintAsShown(item.row, item.column + static_cast<int>(hot), std::string_view(&item.text[hot], 1), menu.hotLetterAttr);
  }
}

void showBar(const MenuDefinition& menu, size_t current) {
  const MenuItem& item = menu.items[current];
  drawItem(menu, item, true);
  currentHelpCategory = item.helpCategory;
  WindowGeometry g{};
  if (item.hasDescription && activeWindowGeometry(g)) {
    const int width = g.insideRight - g.insideLeft + 1;
    windowPrint(item.descriptionRow, 0, std::string(static_cast<size_t>(width), ' '), g.windowAttr);
    windowPrint(item.descriptionRow, item.descriptionColumn, item.description, item.descriptionAttr);
  }
  windowGotoXY(item.row, item.column);
}

// How far an item lies from the current one across: a menu of its own window compares their
// middles; a menu in the active window (the help's cross-references) compares the current
// item's column with the item's span (0 inside it, else the distance to its nearer end).
int acrossDistance(const MenuDefinition& menu, const MenuItem& current, const MenuItem& item) {
  if (menu.ownWindow) return std::abs(itemMiddle2(item) - itemMiddle2(current));
  const int right = item.column + std::max(static_cast<int>(item.text.size()) - 1, 0);
  return current.column < item.column ? item.column - current.column : current.column > right ? current.column - right : 0;
}

// The item on the nearest row above (direction -1) or below (+1), wrapping, that lies nearest
// the current one across; on equal distance the first in the menu's order.
size_t verticalNeighbour(const MenuDefinition& menu, size_t current, int direction) {
  const int row = menu.items[current].row;
  int targetRow = -1;
  for (const MenuItem& item : menu.items) {
    const bool beyond = direction < 0 ? item.row < row : item.row > row;
    if (beyond && (targetRow < 0 || (direction < 0 ? item.row > targetRow : item.row < targetRow))) targetRow = item.row;
  }
  if (targetRow < 0) {  // wrap to the bottom (going up) or the top (going down)
    for (const MenuItem& item : menu.items) {
      if (targetRow < 0 || (direction < 0 ? item.row > targetRow : item.row < targetRow)) targetRow = item.row;
    }
  }
  size_t best = current;
  int bestDistance = -1;
  for (size_t i = 0; i < menu.items.size(); ++i) {
    if (menu.items[i].row != targetRow) continue;
    const int distance = acrossDistance(menu, menu.items[current], menu.items[i]);
    if (bestDistance < 0 || distance < bestDistance) {
      best = i;
      bestDistance = distance;
    }
  }
  return best;
}

size_t readingNeighbour(const MenuDefinition& menu, size_t current, int direction) {
  const std::vector<size_t> order = readingOrder(menu);
  const size_t at = static_cast<size_t>(std::find(order.begin(), order.end(), current) - order.begin());
  const size_t n = order.size();
  return order[static_cast<size_t>(static_cast<long>(at + n) + direction) % n];
}

// The next item after the current one, in the order added and wrapping, with that hot letter.
int findHotLetter(const MenuDefinition& menu, size_t current, int character) {
  const size_t n = menu.items.size();
  for (size_t step = 1; step <= n; ++step) {
    const size_t i = (current + step) % n;
    if (asciiLower(static_cast<int>(static_cast<unsigned char>(menu.items[i].hotLetter))) == asciiLower(character)) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace

void beginMenu(int top, int left, int bottom, int right, BorderType border, TextAttribute borderAttr,
               TextAttribute windowAttr, void (*openAction)()) {
  MenuDefinition menu;
  menu.top = top;
  menu.left = left;
  menu.bottom = bottom;
  menu.right = right;
  menu.border = border;
  menu.borderAttr = borderAttr;
  menu.windowAttr = windowAttr;
  menu.openAction = openAction;
  pendingMenus.push_back(std::move(menu));
  toolkitStatus = statusOk;
}

void beginMenuInActiveWindow() {
  MenuDefinition menu;
  menu.ownWindow = false;
  pendingMenus.push_back(std::move(menu));
  toolkitStatus = statusOk;
}

void addMenuItem(int row, int column, std::string_view text, char hotLetter, int tag,
                 MenuAction selectAction, HelpCategory helpCategory) {
  if (pendingMenus.empty()) {
    toolkitStatus = statusNoMenuBegin;
    return;
  }
  MenuItem item;
  item.row = row;
  item.column = column;
  item.text = std::string(text);
  item.hotLetter = hotLetter;
  item.tag = tag;
  item.selectAction = std::move(selectAction);
  item.helpCategory = helpCategory;
  pendingMenus.back().items.push_back(std::move(item));
  toolkitStatus = statusOk;
}

void addMenuDescription(int row, int column, TextAttribute attr, std::string_view text) {
  if (pendingMenus.empty() || pendingMenus.back().items.empty()) {
    toolkitStatus = statusNoItems;
    return;
  }
  MenuItem& item = pendingMenus.back().items.back();
  item.hasDescription = true;
  item.descriptionRow = row;
  item.descriptionColumn = column;
  item.descriptionAttr = displayAttr(attr);
  item.description = std::string(text);
  toolkitStatus = statusOk;
}

void endMenu(int initialTag, int layout, TextAttribute textAttr, TextAttribute hotLetterAttr, TextAttribute barAttr) {
  if (pendingMenus.empty()) {
    toolkitStatus = statusNoMenuBegin;
    return;
  }
  MenuDefinition& menu = pendingMenus.back();
  menu.ended = true;
  menu.initialTag = initialTag;
  menu.layout = layout;
  menu.textAttr = displayAttr(textAttr);
  menu.hotLetterAttr = displayAttr(hotLetterAttr);
  menu.barAttr = displayAttr(barAttr);
  const bool hasTag = std::any_of(menu.items.begin(), menu.items.end(),
                                  [&](const MenuItem& item) { return item.tag == initialTag; });
  menu.valid = !menu.items.empty() && hasTag;
  toolkitStatus = menu.items.empty() ? statusNoItems : hasTag ? statusOk : statusBadTag;
}

void setMenuBarAttrAsGiven(TextAttribute barAttr) {
  if (!pendingMenus.empty()) pendingMenus.back().barAttr = barAttr;
}

int runMenu() {
  if (pendingMenus.empty()) {
    toolkitStatus = statusNoMenu;
    return -1;
  }
  const MenuDefinition menu = std::move(pendingMenus.back());
  pendingMenus.pop_back();
  if (!menu.ended || !menu.valid) {
    toolkitStatus = statusNoMenuEnd;
    return -1;
  }
  WindowHandle window = activeWindow();
  if (menu.ownWindow) {
    window = openWindow(menu.top, menu.left, menu.bottom, menu.right, menu.border, menu.borderAttr, menu.windowAttr);
    if (window == 0) return -1;
    if (menu.openAction != nullptr) menu.openAction();
  }
  auto closeMenuWindow = [&] {
    if (menu.ownWindow) closeWindow();
  };
  for (const MenuItem& item : menu.items) drawItem(menu, item, false);
  size_t current = 0;
  while (menu.items[current].tag != menu.initialTag) ++current;
  const bool upDown = menu.layout == menuVertical || !menu.ownWindow;
  const bool leftRight = menu.layout == menuHorizontal || !menu.ownWindow;
  for (;;) {
    showBar(menu, current);
    const int key = readKey();
    size_t next = current;
    bool choose = false;
    if (key == keyEsc) {
      drawItem(menu, menu.items[current], false);
      closeMenuWindow();
      toolkitStatus = statusEscape;
      return -1;
    } else if (key == keyEnter) {
      choose = true;
    } else if (key == keyUp || key == keyDown) {
      if (upDown) next = verticalNeighbour(menu, current, key == keyUp ? -1 : 1);
    } else if (key == keyLeft || key == keyRight) {
      if (leftRight) next = readingNeighbour(menu, current, key == keyLeft ? -1 : 1);
    } else if (key == keyHome || key == keyEnd) {
      const std::vector<size_t> order = readingOrder(menu);
      next = key == keyHome ? order.front() : order.back();
    } else if (keyCharacter(key) != 0) {
      const int found = findHotLetter(menu, current, keyCharacter(key));
      if (found >= 0) {
        next = static_cast<size_t>(found);
        choose = menu.ownWindow;
      }
    }
    if (next != current) {
      drawItem(menu, menu.items[current], false);
      current = next;
      showBar(menu, current);
    }
    if (!choose) continue;
    const MenuItem& item = menu.items[current];
    if (!item.selectAction) {
      drawItem(menu, item, false);
      closeMenuWindow();
      toolkitStatus = statusOk;
      return item.tag;
    }
    item.selectAction();
    activateWindow(window);
    currentHelpCategory = item.helpCategory;
  }
}
