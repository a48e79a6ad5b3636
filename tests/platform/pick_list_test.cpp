// The pick list: column layout, scrolling, keys and results.
#include "platform/windows/pick_list.h"
#include "platform/windows/screen_state.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/terminal/key_codes.h"
#include "platform/terminal/keyboard.h"
#include "platform/windows/screen.h"
#include "platform/windows/status.h"
#include "support/headless.h"
#include "support/screen_text.h"

namespace {
using PickLists = HeadlessTest;

// The views point into the strings in owned, so owned is complete before the first view is taken
// and must not change afterwards. A copy of this struct would hold views into the strings of the
// original, so pass it by reference.
struct Strings {
  std::vector<std::string> owned;
  std::vector<std::string_view> views;
  explicit Strings(std::vector<std::string> s) : owned(std::move(s)) {
    for (const auto& x : owned) views.push_back(x);
  }
};

// Each line is 44 characters long: the number padded to 5, the name padded to 29 in total, then 15
// for the phone number and its blank. From column 2 that fills columns 2 to 45, which the tests
// rely on.
Strings boardLines() {
  std::vector<std::string> lines;
  for (int k = 1; k <= 30; ++k) {
    std::string line = " " + std::to_string(k) + ". ";
    line.resize(5, ' ');
    line += "Board " + std::to_string(k);
    line.resize(29, ' ');
    line += "0-000-000-0000 ";
    lines.push_back(line);
  }
  return Strings(lines);
}

// Names are 12 characters long for indexes up to 9999. A longer number would make 4 -
// number.size() wrap around, as it is unsigned.
Strings fileNames(int count) {
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) {
    std::string number = std::to_string(i);
    names.push_back("FILE" + std::string(4 - number.size(), '0') + number + ".TXT");
  }
  return Strings(names);
}

// A right edge of -1 lets the list work out its own width. Without a border, rows 3 to 22 show 20
// of the 30 lines, leaving 10 to scroll.
int pickBoards(const Strings& s) {
  return pickList(3, 2, 22, -1, noBorder, 0x1F, 0x1F, 0x30, s.views, 0, nullptr);
}

// The border leaves rows 8 to 15 and columns 10 to 66: 8 rows and 57 columns. With three names to
// a row, 30 names need 10 rows, so two of them start out of sight.
int pickFiles(const Strings& s) {
  return pickList(7, 9, 16, 67, 0, 0x6E, 0x1F, 0x30, s.views, 0, nullptr);
}

TEST_F(PickLists, BoardLinesStandInOneColumnAtTheLeftEdgeOfAnAutomaticWindow) {
  const Strings s = boardLines();
  EXPECT_THROW(pickBoards(s), HeadlessKeysExhausted);
  EXPECT_EQ(screenText(3, 2, 45), s.owned[0]);
  EXPECT_TRUE(allAttr(3, 2, 3, 45, 0x30));
  // The last visible row is the 20th, so it shows index 19.
  EXPECT_EQ(screenText(22, 2, 45), s.owned[19]);
  EXPECT_TRUE(allAttr(4, 2, 22, 45, 0x1F));
  EXPECT_EQ(charAt(3, 46), ' ');  // the window ends at column 45
  EXPECT_EQ(attrAt(3, 46), 0x07);
  closeAllWindows();
}

TEST_F(PickLists, FileNamesStandInThreeSpacedColumns) {
  const Strings s = fileNames(30);
  EXPECT_THROW(pickFiles(s), HeadlessKeysExhausted);
  // Inside 57 wide: 3 columns of 12, spare 21, spacing 5, shift 0: columns 5, 22, 39.
  EXPECT_EQ(screenText(8, 10, 66),
            "     FILE0000.TXT     FILE0001.TXT     FILE0002.TXT      ");
  EXPECT_TRUE(allAttr(8, 15, 8, 26, 0x30));
  // Entries run across the rows: the eighth row starts with index 7 * 3 = 21.
  EXPECT_EQ(screenText(15, 15, 26), "FILE0021.TXT");
  closeAllWindows();
}

TEST_F(PickLists, ArrowsMoveWithoutWrapAndScrollTheWindow) {
  const Strings s = fileNames(30);
  // Left and Up do nothing on the first entry. Right then leads to index 1, and Down adds the
  // three columns, giving 4.
  headlessKeys({keyLeft, keyUp, keyRight, keyDown, keyEnter});
  EXPECT_EQ(pickFiles(s), 4);
  // End goes to index 29, the last entry; Right and Down have nowhere to go from there.
  headlessKeys({keyEnd, keyRight, keyDown, keyEnter});
  EXPECT_EQ(pickFiles(s), 29);
  // Down from the last full row onto the partial one scrolls: row 8 of 10 comes into view.
  headlessKeys({keyDown, keyDown, keyDown, keyDown, keyDown, keyDown, keyDown, keyDown});
  EXPECT_THROW(pickFiles(s), HeadlessKeysExhausted);
  // Eight steps down reach row index 8, whose first entry is 8 * 3 = 24. The window has scrolled
  // by one row, so its top row now starts with index 3.
  EXPECT_EQ(screenText(15, 15, 26), "FILE0024.TXT");
  EXPECT_EQ(screenText(8, 15, 26), "FILE0003.TXT");
  closeAllWindows();
}

TEST_F(PickLists, PageKeysScrollByAWindowFullAndStopAtTheEnds) {
  const Strings s = boardLines();
  // PgUp has no effect at the top. Down gives index 1, and PgDn can scroll only the 10 hidden
  // rows, not a full 20, so the choice is 1 + 10 = 11.
  headlessKeys({keyPgUp, keyDown, keyPgDn, keyEnter});
  EXPECT_EQ(pickBoards(s), 11);  // entry 2 moved down by the 10 rows that were left
  // The first PgDn uses up the 10 hidden rows; the second finds the window at the end and leaves
  // the choice at 10.
  headlessKeys({keyPgDn, keyPgDn, keyEnter});
  EXPECT_EQ(pickBoards(s), 10);
  // The way back is limited in the same manner: 29 - 10 = 19.
  headlessKeys({keyEnd, keyPgUp, keyEnter});
  EXPECT_EQ(pickBoards(s), 19);
}

TEST_F(PickLists, PrintableKeyFindsTheNextStringByItsFirstCharacter) {
  const Strings s({"apple", "Banana", "avocado", "cherry", "bean"});
  const auto pick = [&] { return pickList(0, 0, 10, -1, 0, 0x1F, 0x1F, 0x30, s.views, 0, nullptr); };
  headlessType("b");
  headlessKeys({keyEnter});
  EXPECT_EQ(pick(), 1);
  // From "apple" the three keys go to "Banana", "bean" and "Banana" again. Case does not matter.
  headlessType("bbb");
  headlessKeys({keyEnter});
  EXPECT_EQ(pick(), 1);  // wraps from "bean" back to "Banana"
  // The a leads to "avocado"; no string starts with z, so the choice stays there.
  headlessType("az");
  headlessKeys({keyEnter});
  EXPECT_EQ(pick(), 2);
  headlessType("a");
  headlessKeys({keyEnter});
  EXPECT_EQ(pick(), 2);  // from "apple" the next a... is "avocado"
}

TEST_F(PickLists, EscReturnsMinusOneAndRestoresTheScreen) {
  const ScreenCells before = screenCells;
  const Strings s = boardLines();
  headlessKeys({keyDown, keyEsc});
  EXPECT_EQ(pickBoards(s), -1);
  EXPECT_EQ(toolkitStatus, statusEscape);
  EXPECT_EQ(screenCells, before);
  EXPECT_EQ(openWindowCount(), 0);
}

TEST_F(PickLists, WindowNarrowerThanTheLongestStringOpensNothing) {
  const Strings s = boardLines();
  // Columns 2 to 40 give 39 cells for lines of 44. The result is -1, as after Esc, so a caller has
  // to look at the status to tell the two apart.
  EXPECT_EQ(pickList(3, 2, 22, 40, noBorder, 0x1F, 0x1F, 0x30, s.views, 0, nullptr), -1);
  EXPECT_EQ(toolkitStatus, statusTooLong);
  EXPECT_EQ(openWindowCount(), 0);
}

TEST_F(PickLists, HotKeyActionCanEndTheListWithoutAChoice) {
  const Strings s = fileNames(5);
  int opened = 0;
  bindHotKey(keyCtrlD, endPickList);
  headlessKeys({keyRight, keyCtrlD});
  // The list reads its keys through the hot keys, so the bound endPickList runs while the list is
  // waiting and makes it close without a choice. The last argument runs once for the list,
  // although two keys were read.
  EXPECT_EQ(pickList(7, 9, 16, 67, 0, 0x6E, 0x1F, 0x30, s.views, 0, [&] { ++opened; }), -1);
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(openWindowCount(), 0);
}
}  // namespace
