// Windows on the headless screen: borders, titles, shadows, stacking, resizing and text.
#include "platform/windows/screen_state.h"
#include "platform/windows/window.h"

#include <gtest/gtest.h>

#include "platform/windows/help_category.h"
#include "platform/windows/screen.h"
#include "platform/windows/status.h"
#include "support/screen_text.h"

namespace {
using Windows = HeadlessTest;

// Expected picture of a window of three rows by four columns, one string per row.
struct BorderCase {
  BorderType type;
  std::vector<std::string> lines;
};

TEST_F(Windows, EachBorderTypeDrawsItsCharactersInTheBorderAttribute) {
  const BorderCase cases[] = {
      {0, {"┌──┐", "│  │", "└──┘"}},
      {1, {"╔══╗", "║  ║", "╚══╝"}},
      {2, {"╓──╖", "║  ║", "╙──╜"}},
      {3, {"╒══╕", "│  │", "╘══╛"}},
      {4, {"▄▄▄▄", "▌  ▐", "▀▀▀▀"}},
      {5, {"    ", "    ", "    "}},
  };
  for (const BorderCase& c : cases) {
    // The dots make it visible which cells the window covers and whether closing puts them back.
    fillScreen(Cell{'.', 0x07});
    ASSERT_NE(openWindow(5, 10, 7, 13, c.type, 0x71, 0x1F), 0) << c.type;
    EXPECT_EQ(screenLines(5, 10, 7, 13), c.lines) << "type " << c.type;
    // Without a border the whole rectangle belongs to the inside, so even its edge has the inside
    // attribute.
    if (c.type == noBorder) {
      EXPECT_TRUE(allAttr(5, 10, 7, 13, 0x1F));
    } else {
      EXPECT_TRUE(allAttr(5, 10, 5, 13, 0x71) && allAttr(7, 10, 7, 13, 0x71));
      EXPECT_EQ(attrAt(6, 10), 0x71);
      EXPECT_TRUE(allAttr(6, 11, 6, 12, 0x1F));
    }
    closeWindow();
    EXPECT_EQ(screenText(6, 10, 13), "....");
  }
}

TEST_F(Windows, OpenFailuresReportTheirStatus) {
  // Border types run from 0 to 5, and a return value of 0 means that no window was opened.
  EXPECT_EQ(openWindow(5, 10, 7, 13, 6, 0x71, 0x1F), 0);
  EXPECT_EQ(toolkitStatus, statusBadBoxType);
  // Rows 5 and 6 are both taken by the border, which leaves no row inside.
  EXPECT_EQ(openWindow(5, 10, 6, 13, 0, 0x71, 0x1F), 0);
  EXPECT_EQ(toolkitStatus, statusBadCoordinates);
  // The last screen column is 79, so a right edge of 80 is refused rather than cut.
  EXPECT_EQ(openWindow(5, 70, 7, 80, 0, 0x71, 0x1F), 0);
  EXPECT_EQ(toolkitStatus, statusBadCoordinates);
  EXPECT_EQ(openWindowCount(), 0);
}

TEST_F(Windows, HandlesCountUpFromOne) {
  const WindowHandle first = openWindow(0, 0, 4, 4, 0, 0x07, 0x07);
  const WindowHandle second = openWindow(0, 0, 4, 4, 0, 0x07, 0x07);
  EXPECT_GT(first, 0);
  EXPECT_EQ(second, first + 1);
}

TEST_F(Windows, TitlesArePlacedByLengthAndPosition) {
  // Inside width 10 (columns 1 to 10).
  struct Case {
    const char* title;
    int position;
    const char* row;
  };
  const Case cases[] = {
      {"abcdefg", titleLeft, "╒═abcdefg══╕"},      // 3 shorter than the inside: two right of the corner
      {"abcdefgh", titleLeft, "╒abcdefgh══╕"},     // only 2 shorter: one right of the corner
      {"abcdefghijkl", titleLeft, "╒abcdefghij╕"}, // too long: cut to the inside width
      {"abcd", titleCentred, "╒═══abcd═══╕"},      // 10 / 2 - 4 / 2 = 3
      {"abcdefghi", titleCentred, "╒abcdefghi═╕"}, // less than 2 shorter: at the inside's left
      {"abcdefghijklm", titleCentred, "╒abcdefghij╕"},
      {"", titleCentred, "╒══════════╕"},
  };
  for (const Case& c : cases) {
    EXPECT_NE(openWindow(2, 0, 4, 11, 3, 0x71, 0x1F), 0);
    setWindowTitle("xxxxxxxxxx", titleLeft, 0x4E);
    setWindowTitle(c.title, c.position, 0x4E);  // the border is redrawn under the new title
    EXPECT_EQ(screenText(2, 0, 11), c.row) << c.title;
    closeWindow();
  }
  EXPECT_NE(openWindow(2, 0, 4, 11, 3, 0x71, 0x1F), 0);
  setWindowTitle("abcd", titleCentred, 0x4E);
  EXPECT_EQ(attrAt(2, 3), 0x71);
  EXPECT_TRUE(allAttr(2, 4, 2, 7, 0x4E));
  EXPECT_EQ(attrAt(2, 8), 0x71);
}

TEST_F(Windows, ShadowDarkensCellsBelowAndRightKeepingCharactersAndBlink) {
  for (int row = 0; row < 25; ++row) {
    for (int column = 0; column < 80; ++column) cellAt(row, column) = Cell{'x', 0x9E};
  }
  const ScreenCells before = screenCells;
  EXPECT_NE(openWindow(5, 10, 8, 20, 0, 0x6E, 0x6E), 0);
  addShadow();
  // Two columns right of the window, rows 6 to 8; the row below, columns 12 to 22.
  EXPECT_TRUE(allAttr(6, 21, 8, 22, 0x87));
  EXPECT_TRUE(allAttr(9, 12, 9, 22, 0x87));
  EXPECT_EQ(attrAt(5, 21), 0x9E);
  EXPECT_EQ(attrAt(9, 11), 0x9E);
  EXPECT_EQ(attrAt(10, 12), 0x9E);
  EXPECT_EQ(screenText(9, 12, 22), "xxxxxxxxxxx");
  closeWindow();
  EXPECT_EQ(screenCells, before);
}

TEST_F(Windows, ShadowIsClippedAtTheScreenEdge) {
  const ScreenCells before = screenCells;
  EXPECT_NE(openWindow(20, 70, 24, 79, 0, 0x6E, 0x6E), 0);
  addShadow();
  closeWindow();
  EXPECT_EQ(screenCells, before);
}

TEST_F(Windows, ActivatingALowerWindowBringsItToTheTop) {
  fillScreen(Cell{'.', 0x07});
  const WindowHandle lower = openWindow(2, 2, 6, 12, 0, 0x1F, 0x1F);
  windowPrint(1, 1, "LOWER", 0x1F);
  EXPECT_NE(openWindow(4, 8, 8, 18, 1, 0x4E, 0x4E), 0);
  windowPrint(1, 1, "UPPER", 0x4E);
  EXPECT_EQ(charAt(4, 8), 0xC9);  // the upper window covers the lower one's corner
  ASSERT_TRUE(activateWindow(lower));
  EXPECT_EQ(activeWindow(), lower);
  EXPECT_EQ(screenText(6, 12, 14), "┘ER");  // the lower window's corner is on top now
  closeWindow();
  EXPECT_EQ(charAt(4, 8), 0xC9);
  EXPECT_EQ(screenText(3, 3, 7), ".....");
  closeWindow();
  EXPECT_EQ(screenText(5, 9, 13), ".....");
}

TEST_F(Windows, UncoveredWindowMakesItsHelpCategoryCurrent) {
  EXPECT_NE(openWindow(0, 0, 5, 20, 3, 0x1F, 0x1F), 0);
  setWindowHelpCategory(2);
  EXPECT_NE(openWindow(2, 2, 4, 10, 3, 0x1F, 0x1F), 0);
  currentHelpCategory = 9;
  closeWindow();
  EXPECT_EQ(currentHelpCategory, 2);
}

TEST_F(Windows, WideningAndNarrowingKeepsTheTextAndRestoresWhatWasUnder) {
  fillScreen(Cell{'.', 0x07});
  EXPECT_NE(openWindow(1, 1, 23, 47, 3, 0x71, 0x1F), 0);
  setWindowTitle("TITLE", titleLeft, 0x71);
  windowPrint(1, 0, "kept text", 0x1F);
  const ScreenCells narrow = screenCells;
  resizeWindow(23, 78);
  EXPECT_EQ(screenText(1, 1, 9), "╒═TITLE══");
  EXPECT_EQ(charAt(1, 78), 0xB8);
  EXPECT_EQ(charAt(23, 78), 0xBE);
  EXPECT_EQ(charAt(10, 47), ' ');  // the old right border is blanked
  EXPECT_EQ(attrAt(10, 47), 0x1F);
  EXPECT_EQ(screenText(3, 2, 10), "kept text");
  EXPECT_TRUE(allAttr(2, 48, 22, 77, 0x1F));
  resizeWindow(23, 47);
  EXPECT_EQ(screenCells, narrow);
  closeWindow();
  EXPECT_EQ(screenText(10, 0, 79), std::string(80, '.'));
}

TEST_F(Windows, PrintCutsAtTheRightEdgeAndCentreRefusesTooLong) {
  EXPECT_NE(openWindow(0, 0, 4, 11, 0, 0x1F, 0x1F), 0);
  windowPrint(0, 6, "abcdef", 0x4E);
  EXPECT_EQ(toolkitStatus, statusTooLong);
  EXPECT_EQ(screenText(1, 1, 11), "      abcd│");
  windowCentre(1, "xyz", 0x4E);
  EXPECT_EQ(toolkitStatus, statusOk);
  EXPECT_EQ(screenText(2, 1, 10), "    xyz   ");  // 10 / 2 - 3 / 2 = 4
  windowCentre(2, "abcdefghijk", 0x4E);
  EXPECT_EQ(toolkitStatus, statusTooLong);
  EXPECT_EQ(screenText(3, 1, 10), "          ");
}

TEST_F(Windows, EscapeAwareWriterSwitchesAttributesAndMovesTheCursor) {
  EXPECT_NE(openWindow(9, 26, 13, 55, 0, 0x6F, 0x6F), 0);
  windowWrite("\n Quit Kestrin after this? \x1b" "A\x6E" "Y\b");
  EXPECT_EQ(screenText(11, 27, 54), " Quit Kestrin after this? Y ");
  EXPECT_TRUE(allAttr(11, 27, 11, 52, 0x6F));
  EXPECT_EQ(attrAt(11, 53), 0x6E);
  EXPECT_EQ(screenCursor.row, 11);
  EXPECT_EQ(screenCursor.column, 53);
}

TEST_F(Windows, WriterWrapsAndScrollsTheInside) {
  EXPECT_NE(openWindow(0, 0, 3, 5, 0, 0x40, 0x40), 0);
  windowWrite("abcdefg\nhi\njk");
  EXPECT_EQ(screenLines(1, 1, 2, 4), (std::vector<std::string>{"hi  ", "jk  "}));
}

TEST_F(Windows, CloseAllReportsWhetherAnyWasOpen) {
  EXPECT_NE(openWindow(0, 0, 4, 4, 0, 0x07, 0x07), 0);
  closeAllWindows();
  EXPECT_EQ(toolkitStatus, statusOk);
  closeAllWindows();
  EXPECT_EQ(toolkitStatus, statusNoActiveWindow);
}
}  // namespace
