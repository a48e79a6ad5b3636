// The window stack over the screen cells.
#include "platform/windows/window.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "platform/terminal/console.h"
#include "platform/windows/help_category.h"
#include "platform/windows/screen.h"
#include "platform/windows/status.h"

namespace {
struct Window {
  WindowHandle handle = 0;
  int top = 0, left = 0, bottom = 0, right = 0;
  BorderType border = 0;
  TextAttribute borderAttr = 0, windowAttr = 0, textAttr = 0;
  bool shadow = false;
  std::vector<Cell> under;  // the cells the window (and its shadow) covers, in footprint order
  int cursorRow = 0, cursorColumn = 0;
  bool pendingScroll = false;  // a line ended on the bottom row: scroll before the next character
  std::string title;
  int titlePosition = 0;
  TextAttribute titleAttr = 0;
  HelpCategory helpCategory = 0;
};

// Top-left, top, top-right, left, right, bottom-left, bottom, bottom-right of each border type.
constexpr std::array<std::array<unsigned char, 8>, 5> borderCharacters = {{
    {0xDA, 0xC4, 0xBF, 0xB3, 0xB3, 0xC0, 0xC4, 0xD9},
    {0xC9, 0xCD, 0xBB, 0xBA, 0xBA, 0xC8, 0xCD, 0xBC},
    {0xD6, 0xC4, 0xB7, 0xBA, 0xBA, 0xD3, 0xC4, 0xBD},
    {0xD5, 0xCD, 0xB8, 0xB3, 0xB3, 0xD4, 0xCD, 0xBE},
    {0xDC, 0xDC, 0xDC, 0xDD, 0xDE, 0xDF, 0xDF, 0xDF},
}};

std::vector<Window> windows;  // the stack, active window last
WindowHandle lastHandle = 0;

int borderWidth(const Window& w) { return w.border == noBorder ? 0 : 1; }
int insideTop(const Window& w) { return w.top + borderWidth(w); }
int insideLeft(const Window& w) { return w.left + borderWidth(w); }
int insideBottom(const Window& w) { return w.bottom - borderWidth(w); }
int insideRight(const Window& w) { return w.right - borderWidth(w); }
int insideWidth(const Window& w) { return insideRight(w) - insideLeft(w) + 1; }
int insideHeight(const Window& w) { return insideBottom(w) - insideTop(w) + 1; }

// The shadow's cells: two columns right of the window from its second row, then the row below
// it from its third column, clipped to the screen.
template <typename F>
void forEachShadowCell(const Window& w, F f) {
  for (int row = w.top + 1; row <= w.bottom; ++row) {
    for (int column = w.right + 1; column <= w.right + 2; ++column) {
      if (onScreen(row, column)) f(row, column);
    }
  }
  if (w.bottom + 1 < screenRows) {
    for (int column = w.left + 2; column <= w.right + 2; ++column) {
      if (onScreen(w.bottom + 1, column)) f(w.bottom + 1, column);
    }
  }
}

// The cells a window covers: its rectangle row by row, then its shadow.
template <typename F>
void forEachFootprintCell(const Window& w, bool withShadow, F f) {
  for (int row = w.top; row <= w.bottom; ++row) {
    for (int column = w.left; column <= w.right; ++column) f(row, column);
  }
  if (withShadow) forEachShadowCell(w, f);
}

std::vector<Cell> captureFootprint(const Window& w) {
  std::vector<Cell> cells;
  forEachFootprintCell(w, w.shadow, [&](int row, int column) { cells.push_back(cellAt(row, column)); });
  return cells;
}

void paintFootprint(const Window& w, const std::vector<Cell>& cells) {
  size_t i = 0;
  forEachFootprintCell(w, w.shadow, [&](int row, int column) {
    if (i < cells.size()) cellAt(row, column) = cells[i++];
  });
}

void placeHardwareCursor(const Window& w) {
  setCursorPosition(insideTop(w) + w.cursorRow, insideLeft(w) + w.cursorColumn);
}

void drawTitle(const Window& w) {
  if (w.border == noBorder || w.title.empty()) return;
  const int width = insideWidth(w);
  const std::string_view title = std::string_view(w.title).substr(0, static_cast<size_t>(std::max(width, 0)));
  const int length = static_cast<int>(title.size());
  int start = insideLeft(w);
  if (w.titlePosition == titleCentred) {
    if (length <= width - 2) start += width / 2 - length / 2;
  } else {
    start = length <= width - 3 ? w.left + 2 : w.left + 1;
  }
  printAt(w.top, start, title, w.titleAttr);
}

void drawBorder(const Window& w) {
  if (w.border == noBorder) return;
  const auto& c = borderCharacters[static_cast<size_t>(w.border)];
  const TextAttribute a = w.borderAttr;
  putCell(w.top, w.left, c[0], a);
  putCell(w.top, w.right, c[2], a);
  putCell(w.bottom, w.left, c[5], a);
  putCell(w.bottom, w.right, c[7], a);
  for (int column = w.left + 1; column < w.right; ++column) {
    putCell(w.top, column, c[1], a);
    putCell(w.bottom, column, c[6], a);
  }
  for (int row = w.top + 1; row < w.bottom; ++row) {
    putCell(row, w.left, c[3], a);
    putCell(row, w.right, c[4], a);
  }
  drawTitle(w);
}

void fillInside(const Window& w) {
  for (int row = insideTop(w); row <= insideBottom(w); ++row) {
    for (int column = insideLeft(w); column <= insideRight(w); ++column) {
      cellAt(row, column) = Cell{' ', w.windowAttr};
    }
  }
}

void applyShadow(Window& w) {
  forEachShadowCell(w, [&](int row, int column) {
    Cell& cell = cellAt(row, column);
    w.under.push_back(cell);
    cell.attribute = static_cast<TextAttribute>((cell.attribute & 0x80) | 0x07);
  });
  w.shadow = true;
}

// Puts back the cells under the shadow and forgets them.
void removeShadow(Window& w) {
  if (!w.shadow) return;
  const size_t rectangle = static_cast<size_t>((w.bottom - w.top + 1) * (w.right - w.left + 1));
  size_t i = rectangle;
  forEachShadowCell(w, [&](int row, int column) { cellAt(row, column) = w.under[i++]; });
  w.under.resize(rectangle);
  w.shadow = false;
}

// The window below has come to the top: its remembered help category becomes current.
void becameActive(const Window& w) {
  if (w.helpCategory != 0) currentHelpCategory = w.helpCategory;
  placeHardwareCursor(w);
}

Window* active() { return windows.empty() ? nullptr : &windows.back(); }

// The active window, or none with toolkitStatus 4.
Window* activeOrStatus() {
  if (windows.empty()) toolkitStatus = statusNoActiveWindow;
  return active();
}

bool insideHolds(const Window& w, int row, int column) {
  return row >= 0 && row < insideHeight(w) && column >= 0 && column < insideWidth(w);
}
}  // namespace

WindowHandle openWindow(int top, int left, int bottom, int right, BorderType border,
                        TextAttribute borderAttr, TextAttribute windowAttr) {
  if (border < 0 || border > noBorder) {
    toolkitStatus = statusBadBoxType;
    return 0;
  }
  const int minimum = border == noBorder ? 0 : 2;
  if (!onScreen(top, left) || !onScreen(bottom, right) || bottom - top < minimum || right - left < minimum) {
    toolkitStatus = statusBadCoordinates;
    return 0;
  }
  Window w;
  w.handle = ++lastHandle;
  w.top = top;
  w.left = left;
  w.bottom = bottom;
  w.right = right;
  w.border = border;
  w.borderAttr = displayAttr(borderAttr);
  w.windowAttr = displayAttr(windowAttr);
  w.textAttr = w.windowAttr;
  w.under = captureFootprint(w);
  drawBorder(w);
  fillInside(w);
  placeHardwareCursor(w);
  windows.push_back(std::move(w));
  toolkitStatus = statusOk;
  return windows.back().handle;
}

bool closeWindow() {
  if (windows.empty()) {
    toolkitStatus = statusNoActiveWindow;
    return false;
  }
  paintFootprint(windows.back(), windows.back().under);
  windows.pop_back();
  if (!windows.empty()) becameActive(windows.back());
  toolkitStatus = statusOk;
  return true;
}

void closeAllWindows() {
  const bool any = !windows.empty();
  while (!windows.empty()) closeWindow();
  toolkitStatus = any ? statusOk : statusNoActiveWindow;
}

bool activateWindow(WindowHandle handle) {
  auto found = std::find_if(windows.begin(), windows.end(), [handle](const Window& w) { return w.handle == handle; });
  if (found == windows.end()) {
    toolkitStatus = statusNoActiveWindow;
    return false;
  }
  const size_t index = static_cast<size_t>(found - windows.begin());
  if (index + 1 < windows.size()) {
    // Lift the windows off the screen down to this one, keeping what each shows, then lay the
    // others back in their order and this one on top.
    std::vector<std::vector<Cell>> images(windows.size());
    for (size_t i = windows.size(); i-- > index;) {
      images[i] = captureFootprint(windows[i]);
      paintFootprint(windows[i], windows[i].under);
    }
    Window lifted = std::move(windows[index]);
    std::vector<Cell> liftedImage = std::move(images[index]);
    windows.erase(windows.begin() + static_cast<long>(index));
    images.erase(images.begin() + static_cast<long>(index));
    for (size_t i = index; i < windows.size(); ++i) {
      windows[i].under = captureFootprint(windows[i]);
      paintFootprint(windows[i], images[i]);
    }
    lifted.under = captureFootprint(lifted);
    paintFootprint(lifted, liftedImage);
    windows.push_back(std::move(lifted));
  }
  becameActive(windows.back());
  toolkitStatus = statusOk;
  return true;
}

WindowHandle activeWindow() { return windows.empty() ? 0 : windows.back().handle; }

int openWindowCount() { return static_cast<int>(windows.size()); }

std::vector<WindowHandle> openWindowHandles() {
  std::vector<WindowHandle> handles;
  for (const Window& w : windows) handles.push_back(w.handle);
  return handles;
}

void resizeWindow(int bottom, int right) {
  Window* w = activeOrStatus();
  if (w == nullptr) return;
  if (!onScreen(bottom, right) || bottom - w->top < 2 * borderWidth(*w) || right - w->left < 2 * borderWidth(*w)) {
    toolkitStatus = statusBadCoordinates;
    return;
  }
  const bool hadShadow = w->shadow;
  removeShadow(*w);
  const Window old = *w;
  auto inOld = [&](int row, int column) { return row <= old.bottom && column <= old.right; };
  auto oldIndex = [&](int row, int column) {
    return static_cast<size_t>((row - old.top) * (old.right - old.left + 1) + (column - old.left));
  };
  // What lay under the removed part comes back.
  forEachFootprintCell(old, false, [&](int row, int column) {
    if (row > bottom || column > right) cellAt(row, column) = old.under[oldIndex(row, column)];
  });
  w->bottom = bottom;
  w->right = right;
  std::vector<Cell> under;
  forEachFootprintCell(*w, false, [&](int row, int column) {
    if (inOld(row, column)) {
      under.push_back(old.under[oldIndex(row, column)]);
      const bool oldInside = row >= insideTop(old) && row <= insideBottom(old) &&
                             column >= insideLeft(old) && column <= insideRight(old);
      if (!oldInside) cellAt(row, column) = Cell{' ', w->windowAttr};  // the old border goes
    } else {
      under.push_back(cellAt(row, column));
      cellAt(row, column) = Cell{' ', w->windowAttr};
    }
  });
  w->under = std::move(under);
  w->cursorRow = std::min(w->cursorRow, insideHeight(*w) - 1);
  w->cursorColumn = std::min(w->cursorColumn, insideWidth(*w) - 1);
  drawBorder(*w);
  if (hadShadow) applyShadow(*w);
  toolkitStatus = statusOk;
}

void setWindowTitle(std::string_view title, int position, TextAttribute attr) {
  Window* w = activeOrStatus();
  if (w == nullptr) return;
  w->title = std::string(title);
  w->titlePosition = position;
  w->titleAttr = displayAttr(attr);
  drawBorder(*w);
  toolkitStatus = statusOk;
}

void windowBorderMessage(bool bottom, int offset, std::string_view text, TextAttribute attr) {
  Window* w = active();
  if (w == nullptr || w->border == noBorder) {
    toolkitStatus = w == nullptr ? statusNoActiveWindow : statusNoBorder;
    return;
  }
  const int row = bottom ? w->bottom : w->top;
  const int start = w->left + offset;
  const int room = std::max(0, w->right - start);
  printAt(row, start, text.substr(0, static_cast<size_t>(room)), displayAttr(attr));
  toolkitStatus = static_cast<int>(text.size()) > room ? statusTooLong : statusOk;
}

void addShadow() {
  Window* w = activeOrStatus();
  if (w == nullptr) return;
  if (!w->shadow) applyShadow(*w);
  toolkitStatus = statusOk;
}

void clearWindow() {
  Window* w = activeOrStatus();
  if (w == nullptr) return;
  fillInside(*w);
  w->cursorRow = w->cursorColumn = 0;
  w->pendingScroll = false;
  placeHardwareCursor(*w);
  toolkitStatus = statusOk;
}

void windowPrint(int row, int column, std::string_view text, TextAttribute attr) {
  windowPrintAsShown(row, column, text, displayAttr(attr));
}

void windowPrintAsShown(int row, int column, std::string_view text, TextAttribute attr) {
  Window* w = activeOrStatus();
  if (w == nullptr) return;
  if (!insideHolds(*w, row, column)) {
    toolkitStatus = statusBadCoordinates;
    return;
  }
  const size_t room = static_cast<size_t>(insideWidth(*w) - column);
  printAt(insideTop(*w) + row, insideLeft(*w) + column, text.substr(0, room), attr);
  toolkitStatus = text.size() > room ? statusTooLong : statusOk;
}

void windowCentre(int row, std::string_view text, TextAttribute attr) {
  Window* w = activeOrStatus();
  if (w == nullptr) return;
  const int width = insideWidth(*w);
  const int length = static_cast<int>(text.size());
  if (length > width) {
    toolkitStatus = statusTooLong;
    return;
  }
  windowPrint(row, width / 2 - length / 2, text, attr);
}

void windowWrite(std::string_view text) {
  Window* w = activeOrStatus();
  if (w == nullptr) return;
  const int width = insideWidth(*w);
  const int height = insideHeight(*w);
  auto scrollUp = [&] {
    for (int row = insideTop(*w); row < insideBottom(*w); ++row) {
      for (int column = insideLeft(*w); column <= insideRight(*w); ++column) cellAt(row, column) = cellAt(row + 1, column);
    }
    for (int column = insideLeft(*w); column <= insideRight(*w); ++column) {
      cellAt(insideBottom(*w), column) = Cell{' ', w->windowAttr};
    }
  };
  // A line that ends on the bottom row scrolls the inside only when more text follows, so a
  // text that fills the window exactly stays whole.
  auto newLine = [&] {
    w->cursorColumn = 0;
    if (w->pendingScroll) scrollUp();
    w->pendingScroll = w->cursorRow + 1 >= height;
    if (!w->pendingScroll) ++w->cursorRow;
  };
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == 0x1B && i + 2 < text.size() && text[i + 1] == 'A') {
      w->textAttr = displayAttr(static_cast<TextAttribute>(text[i + 2]));
      i += 2;
    } else if (c == '\n') {
      newLine();
    } else if (c == '\r') {
      w->cursorColumn = 0;
    } else if (c == '\b') {
      if (w->cursorColumn > 0) --w->cursorColumn;
    } else if (c == '\t') {
      w->cursorColumn = (w->cursorColumn / 8 + 1) * 8;
      if (w->cursorColumn >= width) newLine();
    } else if (c == '\a') {
      writeStandardOutput("\a");
    } else {
      if (w->pendingScroll) {
        scrollUp();
        w->pendingScroll = false;
      }
      cellAt(insideTop(*w) + w->cursorRow, insideLeft(*w) + w->cursorColumn) = Cell{c, w->textAttr};
      if (++w->cursorColumn >= width) newLine();
    }
  }
  placeHardwareCursor(*w);
  toolkitStatus = statusOk;
}

void windowPutCharacter(char character) {
  Window* w = activeOrStatus();
  if (w == nullptr) return;
  cellAt(insideTop(*w) + w->cursorRow, insideLeft(*w) + w->cursorColumn) =
      Cell{static_cast<unsigned char>(character), w->textAttr};
  toolkitStatus = statusOk;
}

void windowGotoXY(int row, int column) {
  Window* w = activeOrStatus();
  if (w == nullptr) return;
  if (!insideHolds(*w, row, column)) {
    toolkitStatus = statusBadCoordinates;
    return;
  }
  w->cursorRow = row;
  w->cursorColumn = column;
  w->pendingScroll = false;
  placeHardwareCursor(*w);
  toolkitStatus = statusOk;
}

void setWindowTextAttr(TextAttribute attr) {
  if (Window* w = active()) w->textAttr = displayAttr(attr);
}

bool activeWindowGeometry(WindowGeometry& g) {
  const Window* w = active();
  if (w == nullptr) return false;
  g = WindowGeometry{w->top, w->left, w->bottom, w->right, insideTop(*w), insideLeft(*w),
                     insideBottom(*w), insideRight(*w), w->border, w->borderAttr, w->windowAttr,
                     w->textAttr, w->cursorRow, w->cursorColumn};
  return true;
}

void setWindowHelpCategory(int category) {
  if (Window* w = active()) w->helpCategory = category;
}

unsigned char borderBottomLine(BorderType border) {
  return border >= 0 && border < noBorder ? borderCharacters[static_cast<size_t>(border)][6] : ' ';
}
