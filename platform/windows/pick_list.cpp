// Pick-list layout, scrolling and keys.
#include "platform/windows/pick_list.h"

#include <algorithm>
#include <string>

#include "platform/dos/ascii.h"
#include "platform/terminal/key_codes.h"
#include "platform/terminal/keyboard.h"
#include "platform/windows/status.h"

namespace {
bool endRequested = false;

struct Layout {
  int count = 0;
  int longest = 0;
  int columns = 1;
  int space = 0;
  int shift = 0;
  int visibleRows = 1;
  int totalRows = 1;
};

Layout computeLayout(std::span<const std::string_view> strings, int width, int height) {
  Layout l;
  l.count = static_cast<int>(strings.size());
  for (std::string_view s : strings) l.longest = std::max(l.longest, static_cast<int>(s.size()));
  l.columns = std::max(1, (width - 2) / (l.longest + 2));
  const int spare = width - l.columns * l.longest;
  l.space = spare / (l.columns + 1);
  l.shift = (spare % (l.columns + 1)) / 2;
  l.visibleRows = height;
  l.totalRows = (l.count + l.columns - 1) / l.columns;
  return l;
}

int entryColumn(const Layout& l, int column) { return column * l.longest + l.space * (column + 1) + l.shift; }

void draw(const Layout& l, std::span<const std::string_view> strings, int topRow, int bar,
          TextAttribute windowAttr, TextAttribute barAttr) {
  for (int row = 0; row < l.visibleRows; ++row) {
    for (int column = 0; column < l.columns; ++column) {
      const int index = (topRow + row) * l.columns + column;
      std::string text(static_cast<size_t>(l.longest), ' ');
      if (index < l.count) text.replace(0, strings[static_cast<size_t>(index)].size(), strings[static_cast<size_t>(index)]);
      windowPrint(row, entryColumn(l, column), text, index == bar ? barAttr : windowAttr);
    }
  }
  const int barRow = bar / l.columns - topRow;
  windowGotoXY(barRow, entryColumn(l, bar % l.columns));
}

// The next string after the bar, wrapping, whose first character is c in either case.
int findByFirstCharacter(std::span<const std::string_view> strings, int bar, int c) {
  const int n = static_cast<int>(strings.size());
  for (int step = 1; step <= n; ++step) {
    const int i = (bar + step) % n;
    const std::string_view s = strings[static_cast<size_t>(i)];
    if (!s.empty() && asciiLower(static_cast<int>(static_cast<unsigned char>(s[0]))) == asciiLower(c)) return i;
  }
  return -1;
}
}  // namespace

// The queued key makes the key reader return to the list, which then sees the request.
void endPickList() {
  endRequested = true;
  queueKey(keyEsc);
}

int pickList(int top, int left, int bottom, int right, BorderType border, TextAttribute borderAttr,
             TextAttribute windowAttr, TextAttribute barAttr, std::span<const std::string_view> strings,
             int initial, const std::function<void()>& openAction) {
  const int frame = border == noBorder ? 0 : 1;
  int longest = 0;
  for (std::string_view s : strings) longest = std::max(longest, static_cast<int>(s.size()));
  if (right < 0) right = std::min(left + longest + 2 * frame - 1, 79);
  if (right - left + 1 - 2 * frame < longest || strings.empty()) {
    toolkitStatus = statusTooLong;
    return -1;
  }
  if (openWindow(top, left, bottom, right, border, borderAttr, windowAttr) == 0) return -1;
  if (openAction) openAction();
  const Layout l = computeLayout(strings, right - left + 1 - 2 * frame, bottom - top + 1 - 2 * frame);
  const TextAttribute shownBar = displayAttr(barAttr);
  const TextAttribute shownWindow = displayAttr(windowAttr);
  int bar = initial >= 0 && initial < l.count ? initial : 0;
  int topRow = 0;
  endRequested = false;
  for (;;) {
    const int barRow = bar / l.columns;
    if (barRow < topRow) topRow = barRow;
    if (barRow >= topRow + l.visibleRows) topRow = barRow - l.visibleRows + 1;
    draw(l, strings, topRow, bar, shownWindow, shownBar);
    const int key = readKey();
    if (endRequested) {
      endRequested = false;
      closeWindow();
      toolkitStatus = statusEscape;
      return -1;
    }
    if (key == keyEnter || key == keyEsc) {
      closeWindow();
      toolkitStatus = key == keyEnter ? statusOk : statusEscape;
      return key == keyEnter ? bar : -1;
    }
    switch (key) {
      case keyUp: if (bar - l.columns >= 0) bar -= l.columns; break;
      case keyDown: if (bar + l.columns < l.count) bar += l.columns; break;
      case keyLeft: if (bar > 0) --bar; break;
      case keyRight: if (bar + 1 < l.count) ++bar; break;
      case keyHome: bar = 0; break;
      case keyEnd: bar = l.count - 1; break;
      case keyPgUp:
        if (topRow > 0) {
          const int newTop = std::max(0, topRow - l.visibleRows);
          bar -= (topRow - newTop) * l.columns;
          topRow = newTop;
        }
        break;
      case keyPgDn:
        if (topRow + l.visibleRows < l.totalRows) {
          const int newTop = std::min(topRow + l.visibleRows, l.totalRows - l.visibleRows);
          bar = std::min(bar + (newTop - topRow) * l.columns, l.count - 1);
          topRow = newTop;
        }
        break;
      default: {
        const int c = keyCharacter(key);
        if (c >= 0x20 && c < 0x7F) {
          const int found = findByFirstCharacter(strings, bar, c);
          if (found >= 0) bar = found;
        }
        break;
      }
    }
  }
}
