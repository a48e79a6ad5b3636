// Building and running a horizontal sub-menu.
#include "toolkit/sub_menu.h"

#include "platform/platform.h"
#include "toolkit/palette.h"

int runSubMenu(int top, int left, int bottom, int right, std::span<const SubMenuItem> items) {
  beginMenu(top, left, bottom, right, doubleTopAndBottom, dialogFrame, menuText, addShadow);
  for (const SubMenuItem& item : items) {
    addMenuItem(0, item.column, item.text, item.text[0], item.text[0], nullptr, item.helpCategory);
    if (item.description != nullptr) addMenuDescription(1, 5, menuHotLetter, item.description);
  }
  endMenu(items[0].text[0], menuHorizontal, menuText, menuHotLetter, selectionBar);
  return runMenu();
}
