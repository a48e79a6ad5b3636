// Toolkit menus driven by scripted keys: bar movement, hot letters, actions and statuses.
#include "platform/windows/menu.h"
#include "platform/windows/screen_state.h"

#include <gtest/gtest.h>

#include "platform/windows/help_category.h"
#include "platform/terminal/key_codes.h"
#include "platform/windows/screen.h"
#include "platform/windows/status.h"
#include "support/headless.h"
#include "support/screen_text.h"

namespace {
using Menus = HeadlessTest;

// Each text is padded to 15 characters, so the bar covers columns 55 to 69 on every row. The order
// has to match mainLetters, as both are read with the same index.
const char* mainItems[] = {"View File List ", " Get New List  ", "   Tag U/L     ", "  Pelko Files  ",
                           "  Retry Pelko  ", "Configure Stuff", "     Misc.     ", "  Drop to DOS  ",
                           "     Quit      "};
// Each letter serves as hot letter and as tag of the item with the same index. They are all
// different, so a result or a bar position names exactly one item.
const char mainLetters[] = "VGTPRCMDQ";

// The border takes one cell, so item i, placed at inside row i + 1 and column 4, stands at screen
// row 10 + i, column 55. Its help category is 7 + i. With a null action, choosing an item closes
// the menu and returns its tag; otherwise the same action runs for each item.
void buildMainMenu(int initialTag, MenuAction action = nullptr) {
  beginMenu(8, 50, 20, 74, 3, 0x6E, 0x4F, addShadow);
  for (int i = 0; i < 9; ++i) addMenuItem(i + 1, 4, mainItems[i], mainLetters[i], mainLetters[i], action, 7 + i);
  endMenu(initialTag, menuVertical, 0x4F, 0x4E, 0x30);
}

// The tag of the item that has the bar, read off the screen.
char barItem() {
  // 0x30 is the bar attribute given to endMenu, and column 55 is the first cell of each item. If
  // no row has it, the result is 0, which is no item's tag.
  for (int i = 0; i < 9; ++i) {
    if (attrAt(10 + i, 55) == 0x30) return mainLetters[i];
  }
  return 0;
}

// The three items share inside row 0, and each description belongs to the item added just before
// it. All descriptions start at inside row 1, column 5, which is screen row 11, column 25, so
// showing one has to wipe what the previous one left.
void buildHorizontalMenu() {
  beginMenu(9, 19, 12, 61, 3, 0x6E, 0x4F, addShadow);
  addMenuItem(0, 1, "Tag Files", 'T', 'T', nullptr, 28);
  addMenuDescription(1, 5, 0x4E, "Tag Files for Upload");
  addMenuItem(0, 12, "View Tags", 'V', 'V', nullptr, 29);
  addMenuDescription(1, 5, 0x4E, "View Upload File List");
  addMenuItem(0, 23, "Delete Tags", 'D', 'D', nullptr, 30);
  addMenuDescription(1, 5, 0x4E, "Delete Upload File List");
  endMenu('T', menuHorizontal, 0x4F, 0x4E, 0x30);
}

TEST_F(Menus, EscClosesTheMenuWithStatusOne) {
  // A copy of the whole screen, so that the comparison at the end also catches leftovers of the
  // shadow outside the window.
  const ScreenCells before = screenCells;
  buildMainMenu('V');
  headlessKeys({keyEsc});
  EXPECT_EQ(runMenu(), -1);
  EXPECT_EQ(toolkitStatus, statusEscape);
  EXPECT_EQ(openWindowCount(), 0);
  EXPECT_EQ(screenCells, before);
}

// The screen is read while the menu waits for a key that the script does not have.
TEST_F(Menus, ItemsShowHotLettersAndTheBarStandsOnTheInitialTag) {
  buildMainMenu('R');
  // The script is empty, so the first wait for a key throws and leaves the menu open with its bar
  // drawn. Tests that end a menu in this way have to close its window themselves.
  EXPECT_THROW(runMenu(), HeadlessKeysExhausted);
  EXPECT_EQ(screenText(11, 55, 69), " Get New List  ");
  EXPECT_EQ(attrAt(11, 56), 0x4E);  // G
  EXPECT_EQ(attrAt(11, 57), 0x4F);
  EXPECT_EQ(attrAt(10, 55), 0x4E);  // V, the first character
  EXPECT_EQ(barItem(), 'R');
  EXPECT_TRUE(allAttr(14, 55, 14, 69, 0x30));
  // R has index 4, which gives category 7 + 4 = 11 and screen row 10 + 4 = 14.
  EXPECT_EQ(currentHelpCategory, 11);
  EXPECT_EQ(screenCursor.row, 14);  // the cursor stands on the bar
  EXPECT_EQ(screenCursor.column, 55);
  EXPECT_EQ(attrAt(21, 53), 0x07);  // the shadow
  closeAllWindows();
}

TEST_F(Menus, UpAndDownWrapAroundTheRows) {
  buildMainMenu('V');
  headlessKeys({keyUp});
  EXPECT_THROW(runMenu(), HeadlessKeysExhausted);
  EXPECT_EQ(barItem(), 'Q');
  closeAllWindows();
  buildMainMenu('Q');
  // From Q the first Down wraps to V and the second goes on to G. The Left and Right pair has to
  // leave the bar there, as the menu has a single column.
  headlessKeys({keyDown, keyDown, keyLeft, keyRight});
  EXPECT_THROW(runMenu(), HeadlessKeysExhausted);
  EXPECT_EQ(barItem(), 'G');
  closeAllWindows();
}

TEST_F(Menus, HomeEndAndEnterChooseByReadingOrder) {
  buildMainMenu('P');
  // Starting from P, in the middle, neither End nor Home can pass by leaving the bar where it was.
  headlessKeys({keyEnd, keyEnter});
  EXPECT_EQ(runMenu(), 'Q');
  EXPECT_EQ(toolkitStatus, statusOk);
  buildMainMenu('P');
  headlessKeys({keyHome, keyEnter});
  EXPECT_EQ(runMenu(), 'V');
}

TEST_F(Menus, HotLetterChoosesAtOnceInEitherCaseAndOtherLettersDoNothing) {
  buildMainMenu('V');
  // The z belongs to no item and is ignored. The small q then matches Q and ends the menu without
  // Enter.
  headlessType("zq");
  EXPECT_EQ(runMenu(), 'Q');
  buildMainMenu('V');
  headlessType("D");
  EXPECT_EQ(runMenu(), 'D');
  EXPECT_EQ(openWindowCount(), 0);
}

// Three items share the letter A, so numeric tags tell them apart. From Apple (tag 2) the search
// passes Beta and stops at Avocado, tag 4. Had it begun at the top or at the current item, the
// result would be 1 or 2.
TEST_F(Menus, HotLetterSearchStartsAfterTheCurrentItemAndWraps) {
  beginMenu(0, 0, 6, 20, 3, 0x6E, 0x4F, nullptr);
  addMenuItem(0, 1, "Alpha", 'A', 1, nullptr, 0);
  addMenuItem(1, 1, "Apple", 'A', 2, nullptr, 0);
  addMenuItem(2, 1, "Beta", 'B', 3, nullptr, 0);
  addMenuItem(3, 1, "Avocado", 'A', 4, nullptr, 0);
  endMenu(2, menuVertical, 0x4F, 0x4E, 0x30);
  headlessType("a");
  EXPECT_EQ(runMenu(), 4);
  beginMenu(0, 0, 6, 20, 3, 0x6E, 0x4F, nullptr);
  addMenuItem(0, 1, "Alpha", 'A', 1, nullptr, 0);
  addMenuItem(1, 1, "Beta", 'B', 3, nullptr, 0);
  endMenu(1, menuVertical, 0x4F, 0x4E, 0x30);
  headlessType("a");  // only the current item has it: the search ends with it
  EXPECT_EQ(runMenu(), 1);
}

TEST_F(Menus, SelectActionRunsWithTheMenuOpenAndTheMenuGoesOn) {
  int runs = 0;
  int windowsDuringAction = 0;
  buildMainMenu('V', [&] {
    ++runs;
    windowsDuringAction = openWindowCount();
    currentHelpCategory = 99;
    EXPECT_NE(openWindow(0, 0, 5, 5, 0, 0x07, 0x07), 0);  // the action's own window, closed by it
    closeWindow();
  });
  headlessKeys({keyDown, keyEnter});
  EXPECT_THROW(runMenu(), HeadlessKeysExhausted);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(windowsDuringAction, 1);
  EXPECT_EQ(barItem(), 'G');
  EXPECT_EQ(currentHelpCategory, 8);
  closeAllWindows();
}

TEST_F(Menus, HorizontalMenuMovesInReadingOrderAndShowsDescriptions) {
  buildHorizontalMenu();
  // Left from the first item wraps to the last, so the bar and the description of Delete Tags are
  // expected.
  headlessKeys({keyLeft});
  EXPECT_THROW(runMenu(), HeadlessKeysExhausted);
  EXPECT_EQ(screenText(11, 20, 60), "     Delete Upload File List             ");
  EXPECT_EQ(attrAt(11, 25), 0x4E);
  EXPECT_TRUE(allAttr(10, 43, 10, 53, 0x30));
  EXPECT_EQ(currentHelpCategory, 30);
  closeAllWindows();
  buildHorizontalMenu();
  headlessKeys({keyRight, keyUp, keyDown});
  EXPECT_THROW(runMenu(), HeadlessKeysExhausted);
  EXPECT_EQ(screenText(11, 25, 47), "View Upload File List  ");  // the longer text before it is cleared
  closeAllWindows();
  buildHorizontalMenu();
  // Three steps to the right go from T to V to D and wrap back to T.
  headlessKeys({keyRight, keyRight, keyRight, keyEnter});
  EXPECT_EQ(runMenu(), 'T');
}

TEST_F(Menus, MissingInitialTagFailsAtTheEndAndAtTheRun) {
  // No item has the tag Z. endMenu reports that, and the later runMenu treats the menu as never
  // finished: it returns -1 with a status of its own and opens no window.
  buildMainMenu('Z');
  EXPECT_EQ(toolkitStatus, statusBadTag);
  EXPECT_EQ(runMenu(), -1);
  EXPECT_EQ(toolkitStatus, statusNoMenuEnd);
  EXPECT_EQ(openWindowCount(), 0);
}

TEST_F(Menus, NestedMenuInsideASelectAction) {
  int inner = 0;
  beginMenu(0, 0, 4, 20, 3, 0x6E, 0x4F, nullptr);
  addMenuItem(0, 1, "Outer", 'O', 'O', [&] {
    // This menu is built and run while the outer one is still inside runMenu, so building it must
    // not overwrite the data of the running menu. The first Enter chooses Outer, the second
    // chooses Inner, and q then reaches the outer menu again.
    beginMenu(5, 5, 9, 30, 3, 0x6E, 0x4F, nullptr);
    addMenuItem(0, 1, "Inner", 'I', 'I', nullptr, 0);
    endMenu('I', menuVertical, 0x4F, 0x4E, 0x30);
    inner = runMenu();
  }, 0);
  addMenuItem(1, 1, "Quit", 'Q', 'Q', nullptr, 0);
  endMenu('O', menuVertical, 0x4F, 0x4E, 0x30);
  headlessKeys({keyEnter, keyEnter});
  headlessType("q");
  EXPECT_EQ(runMenu(), 'Q');
  EXPECT_EQ(inner, 'I');
}
}  // namespace
