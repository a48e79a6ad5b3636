// Reading the headless screen back for assertions.
#include "support/screen_text.h"

#include "platform/terminal/console.h"
#include "platform/dos/cp437.h"
#include "platform/windows/help_category.h"
#include "platform/terminal/keyboard.h"
#include "platform/windows/screen.h"
#include "platform/windows/screen_state.h"
#include "platform/windows/status.h"
#include "platform/windows/window.h"
#include "support/headless.h"

// Turns ranges of screen cells into UTF-8 text and attribute checks that assertions can compare.
// Live-screen and saved-copy reading share one path: cells lie row after row, so row 1, column 2
// is index screenColumns + 2. Both end columns are included, and the text can have more bytes than
// columns, since a frame character takes several.
std::string cellsText(const ScreenCells& cells, int row, int left, int right) {
  std::string text;
  for (int column = left; column <= right; ++column) {
    text += cp437ToUtf8(cells[static_cast<size_t>(row * screenColumns + column)].character);
  }
  return text;
}

std::string screenText(int row, int left, int right) { return cellsText(screenCells, row, left, right); }

std::vector<std::string> screenLines(int top, int left, int bottom, int right) {
  std::vector<std::string> lines;
  for (int row = top; row <= bottom; ++row) lines.push_back(screenText(row, left, right));
  return lines;
}

// The raw CP437 code, not the UTF-8 that screenText gives.
unsigned char charAt(int row, int column) { return cellAt(row, column).character; }

TextAttribute attrAt(int row, int column) { return cellAt(row, column).attribute; }

// Stops at the first cell that differs. Corners are included, and a rectangle with bottom above
// top gives true.
bool allAttr(int top, int left, int bottom, int right, TextAttribute attr) {
  for (int row = top; row <= bottom; ++row) {
    for (int column = left; column <= right; ++column) {
      if (attrAt(row, column) != attr) return false;
    }
  }
  return true;
}

void freshToolkit() {
  resetToolkitState();  // first: closing the windows a test before left puts back what they covered
  startHeadlessConsole();
}
