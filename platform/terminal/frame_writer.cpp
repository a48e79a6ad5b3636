// Diff-based terminal output for the 80 x 25 cell array.
#include "platform/terminal/frame_writer.h"

#include <algorithm>
#include <array>

#include "platform/dos/cp437.h"

namespace {
void appendNumber(std::string& out, int n) { out += std::to_string(n); }

std::string controlSequence(int n, char final) { return "\x1b[" + std::to_string(n) + final; }

// The shortest bytes that take the cursor from a known place on the screen to another:
// along the row by backspaces, a carriage return, CUF or CHA, down by line feeds (output is
// not post-processed, so a line feed keeps the column) or CUD, up by CUU, else CUP.
std::string relativeMove(int fromRow, int fromColumn, int row, int column) {
  std::string vertical;
  if (row > fromRow) vertical = row - fromRow <= 3 ? std::string(static_cast<size_t>(row - fromRow), '\n') : controlSequence(row - fromRow, 'B');
  if (row < fromRow) vertical = controlSequence(fromRow - row, 'A');
  std::string along;
  if (column < fromColumn) {
    along = fromColumn - column <= 4 ? std::string(static_cast<size_t>(fromColumn - column), '\b') : controlSequence(column + 1, 'G');
    if (column == 0) along = "\r";
  } else if (column > fromColumn) {
    along = controlSequence(column + 1, 'G');
    const std::string forward = controlSequence(column - fromColumn, 'C');
    if (forward.size() < along.size()) along = forward;
  }
  return vertical + along;
}

std::string absoluteMove(int row, int column) {
  return "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";
}

// The bytes of the move, or none where the cursor is there already or the next character
// goes there by itself (the wrap after the last column of an 80-column terminal) unless the
// wrap must not be relied on.
std::string moveBytes(const FrameWriter& w, int row, int column, bool byWrap = true) {
  if (byWrap && w.wrapPendingRow >= 0 && row == w.wrapPendingRow + 1 && column == 0) return "";
  if (w.row == row && w.column == column) return "";
  std::string move = absoluteMove(row, column);
  if (w.row >= 0 && w.column >= 0) {
    std::string relative = relativeMove(w.row, w.column, row, column);
    if (relative.size() < move.size()) move = std::move(relative);
  }
  return move;
}

void moveTo(FrameWriter& w, int row, int column, std::string& out) {
  out += moveBytes(w, row, column);
  w.wrapPendingRow = -1;
  w.row = row;
  w.column = column;
}

void addParameter(std::string& sgr, int n) {
  if (!sgr.empty()) sgr += ';';
  appendNumber(sgr, n);
}

// A blank shows only its background: its foreground and blink need not be sent.
bool showsBlank(unsigned char character) { return character == ' ' || character == 0; }

void setColours(FrameWriter& w, TextAttribute attribute, std::string& out, bool blank = false) {
  const int foreground = blank && w.foreground >= 0 ? w.foreground : attribute & 0x0F;
  const int background = (attribute >> 4) & 0x07;
  const int blink = blank && w.blink >= 0 ? w.blink : (attribute & 0x80) ? 1 : 0;
  std::string sgr;
  if (foreground != w.foreground) {
    const bool bright = foreground & 0x08;
    if (w.boldForBright) {
      if (w.foreground < 0 || bright != bool(w.foreground & 0x08)) addParameter(sgr, bright ? 1 : 22);
      addParameter(sgr, 30 + ansiColour(foreground & 7));
    } else {
      addParameter(sgr, (bright ? 90 : 30) + ansiColour(foreground & 7));
    }
  }
  if (background != w.background) addParameter(sgr, 40 + ansiColour(background));
  if (blink != w.blink) addParameter(sgr, blink ? 5 : 25);
  if (sgr.empty()) return;
  out += "\x1b[";
  out += sgr;
  out += 'm';
  w.foreground = foreground;
  w.background = background;
  w.blink = blink;
}

// True when writing the cell needs no colour change.
bool inCurrentColours(const FrameWriter& w, Cell cell) {
  const bool background = ((cell.attribute >> 4) & 0x07) == w.background;
  if (showsBlank(cell.character)) return background;
  return background && (cell.attribute & 0x0F) == w.foreground && ((cell.attribute & 0x80) ? 1 : 0) == w.blink;
}

void writeCell(FrameWriter& w, int row, int column, Cell cell, std::string& out) {
  moveTo(w, row, column, out);
  setColours(w, cell.attribute, out, showsBlank(cell.character));
  out += cp437ToUtf8(cell.character);
  // Past the last column the terminal waits to wrap: the next row's first cell follows by
  // itself where the terminal is 80 columns wide; anything else is moved to explicitly.
  w.column = column + 1 < screenColumns ? column + 1 : -1;
  if (w.column < 0) {
    if (w.wrapsAtScreenEdge && row + 1 < screenRows) w.wrapPendingRow = row;
    w.row = -1;
  }
}

// Unchanged cells between the cursor and the next changed cell on its row are written again
// where that costs fewer bytes than moving over them (no colour change, short glyphs).
void writeGapIfCheaper(FrameWriter& w, const ScreenCells& cells, int row, int column, std::string& out) {
  if (w.row != row || w.column < 0 || w.column >= column) return;
  size_t bytes = 0;
  for (int c = w.column; c < column; ++c) {
    const Cell cell = cells[static_cast<size_t>(row * screenColumns + c)];
    if (!inCurrentColours(w, cell)) return;
    bytes += cp437ToUtf8(cell.character).size();
  }
  if (bytes > moveBytes(w, row, column).size()) return;
  for (int c = w.column; c < column; ++c) out += cp437ToUtf8(cells[static_cast<size_t>(row * screenColumns + c)].character);
  w.column = column;
}

int backgroundOf(Cell cell) { return (cell.attribute >> 4) & 0x07; }

// Two cells look the same when they are equal or both blanks of one background.
bool looksSame(Cell a, Cell b) {
  return a == b || (showsBlank(a.character) && showsBlank(b.character) && backgroundOf(a) == backgroundOf(b));
}

// Where the terminal erases in the current background, a run of blanks of one background from
// the column is erased instead of written when that is shorter: ECH within the row, EL to its
// end. Returns how many cells were erased, 0 when none.
int eraseBlankRun(FrameWriter& w, const ScreenCells& cells, int row, int column, std::string& out) {
  const Cell* line = &cells[static_cast<size_t>(row * screenColumns)];
  if (!w.erasesWithBackground || !showsBlank(line[column].character)) return 0;
  int end = column;
  while (end < screenColumns && showsBlank(line[end].character) && backgroundOf(line[end]) == backgroundOf(line[column])) ++end;
  const int length = end - column;
  const bool toRowEnd = end == screenColumns;
  const std::string erase = toRowEnd ? "\x1b[K" : controlSequence(length, 'X');
  // An erase does not move the cursor, and a wrap still pending would not have happened yet.
  const size_t moveAfter = toRowEnd ? 2 : controlSequence(length, 'C').size();
  const size_t erasing = moveBytes(w, row, column, false).size() + erase.size() + moveAfter;
  if (erasing >= moveBytes(w, row, column).size() + static_cast<size_t>(length)) return 0;
  w.wrapPendingRow = -1;
  moveTo(w, row, column, out);
  setColours(w, line[column].attribute, out, true);
  out += erase;
  return length;
}

// The background of most blanks, which a full repaint erases the screen in.
int mostCommonBlankBackground(const ScreenCells& cells) {
  std::array<int, 8> count{};
  for (const Cell cell : cells) {
    if (showsBlank(cell.character)) ++count[static_cast<size_t>(backgroundOf(cell))];
  }
  return static_cast<int>(std::max_element(count.begin(), count.end()) - count.begin());
}

void placeCursor(FrameWriter& w, const CursorState& cursor, std::string& out) {
  if (cursor.shape == CursorShape::Hidden) {
    if (w.cursorVisible != 0) out += "\x1b[?25l";
    w.cursorVisible = 0;
    return;
  }
  moveTo(w, cursor.row, cursor.column, out);
  if (cursor.shape != w.shape) out += cursor.shape == CursorShape::Block ? "\x1b[2 q" : "\x1b[4 q";
  w.shape = cursor.shape;
  if (w.cursorVisible != 1) out += "\x1b[?25h";
  w.cursorVisible = 1;
}

void resetColourState(FrameWriter& w) { w.foreground = w.background = w.blink = -1; }
}  // namespace

bool termErasesWithBackground(std::string_view term) {
  return term.starts_with("xterm") || term.starts_with("tmux") || term.find("kitty") != std::string_view::npos;
}

int ansiColour(int pcColour) {
  static constexpr int table[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return table[pcColour & 7];
}

void invalidateFrame(FrameWriter& writer) {
  writer.shownValid = false;
  writer.row = writer.column = -1;
  writer.wrapPendingRow = -1;
  writer.cursorVisible = -1;
  writer.shape = CursorShape::Hidden;
  resetColourState(writer);
}

void renderColours(FrameWriter& writer, TextAttribute attribute, std::string& out) {
  setColours(writer, attribute, out);
}

void renderFrame(FrameWriter& w, const ScreenCells& cells, const CursorState& cursor, std::string& out) {
  bool everyCell = !w.shownValid;
  if (everyCell) {
    out += "\x1b[0m";
    resetColourState(w);
    w.blink = 0;  // SGR 0 leaves the terminal's default colours, not blinking
    w.row = w.column = -1;
    w.wrapPendingRow = -1;
    if (w.erasesWithBackground) {  // the screen erased in one background: its blanks are drawn
      w.background = mostCommonBlankBackground(cells);
      out += controlSequence(40 + ansiColour(w.background), 'm');
      w.shown.fill(Cell{' ', static_cast<TextAttribute>(w.background << 4)});
      everyCell = false;
    }
    out += "\x1b[2J";
  }
  for (int row = 0; row < screenRows; ++row) {
    for (int column = 0; column < screenColumns; ++column) {
      const int i = row * screenColumns + column;
      if (!everyCell && looksSame(w.shown[i], cells[i])) continue;
      writeGapIfCheaper(w, cells, row, column, out);
      if (const int erased = eraseBlankRun(w, cells, row, column, out)) {
        column += erased - 1;
        continue;
      }
      writeCell(w, row, column, cells[i], out);
    }
  }
  w.shown = cells;
  w.shownValid = true;
  placeCursor(w, cursor, out);
}

void renderTooSmall(FrameWriter& w, int columns, int rows, std::string& out) {
  out += "\x1b[0m\x1b[2J\x1b[H\x1b[?25l";
  out += "Kestrin needs a terminal of 80 x 25; this one is " + std::to_string(columns) + " x " +
         std::to_string(rows) + ".";
  invalidateFrame(w);
}
