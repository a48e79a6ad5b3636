// Video memory and cursor state.
#include "platform/windows/screen.h"

#include "platform/windows/screen_state.h"

#include <algorithm>

ScreenCells screenCells{};
CursorState screenCursor{};

namespace {
bool biosOutput = false;
}  // namespace

CursorState screenCursorState() { return screenCursor; }

void setBiosOutput(bool on) { biosOutput = on; }

void toggleBiosOutput() { biosOutput = !biosOutput; }

void putScreenImage(const unsigned char* image) {
  for (size_t i = 0; i < screenCells.size(); ++i) screenCells[i] = Cell{image[2 * i], image[2 * i + 1]};
}

Cell& cellAt(int row, int column) { return screenCells[row * screenColumns + column]; }

bool onScreen(int row, int column) {
  return row >= 0 && row < screenRows && column >= 0 && column < screenColumns;
}

void putCell(int row, int column, unsigned char character, TextAttribute attribute) {
  if (onScreen(row, column)) cellAt(row, column) = Cell{character, attribute};
}

void printAt(int row, int column, std::string_view text, TextAttribute attribute) {
  for (unsigned char c : text) putCell(row, column++, c, attribute);
}

void fillScreen(Cell cell) { screenCells.fill(cell); }

void setCursorPosition(int row, int column) {
  screenCursor.row = std::clamp(row, 0, screenRows - 1);
  screenCursor.column = std::clamp(column, 0, screenColumns - 1);
}

void setCursorShape(CursorShape shape) { screenCursor.shape = shape; }

void saveScreen(SavedScreen& into) { into = screenCells; }

void restoreScreen(const SavedScreen& from) { screenCells = from; }
