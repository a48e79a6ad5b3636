// Diff-based terminal output for the 80 x 25 cell array.
#include "platform/frame_writer.h"

#include "platform/cp437.h"

namespace {
void appendNumber(std::string& out, int n) { out += std::to_string(n); }

// The bytes of a move to a column of the cursor's row.
size_t columnMoveLength(int column) { return 3 + std::to_string(column + 1).size(); }

void moveTo(FrameWriter& w, int row, int column, std::string& out) {
  const bool wrapsThere = w.wrapPendingRow >= 0 && row == w.wrapPendingRow + 1 && column == 0;
  w.wrapPendingRow = -1;
  if (wrapsThere) {  // the next character goes there by itself
    w.row = row;
    w.column = column;
    return;
  }
  if (w.row == row && w.column == column) return;
  out += "\x1b[";
  if (w.row == row && w.column >= 0) {
    appendNumber(out, column + 1);
    out += 'G';
  } else {
    appendNumber(out, row + 1);
    out += ';';
    appendNumber(out, column + 1);
    out += 'H';
  }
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
  if (bytes > columnMoveLength(column)) return;
  for (int c = w.column; c < column; ++c) out += cp437ToUtf8(cells[static_cast<size_t>(row * screenColumns + c)].character);
  w.column = column;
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
  if (!w.shownValid) {
    out += "\x1b[0m\x1b[2J";
    resetColourState(w);
    w.blink = 0;  // SGR 0 leaves the terminal's default colours, not blinking
    w.row = w.column = -1;
  }
  for (int row = 0; row < screenRows; ++row) {
    for (int column = 0; column < screenColumns; ++column) {
      const int i = row * screenColumns + column;
      if (w.shownValid && w.shown[i] == cells[i]) continue;
      writeGapIfCheaper(w, cells, row, column, out);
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
