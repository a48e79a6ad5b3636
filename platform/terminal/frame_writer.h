// Turns the cell array into terminal output: only the cells that changed since the last frame,
// with cursor moves and colour changes only where they are needed. The colour state and the
// terminal's cursor are remembered between frames.
#pragma once
#include <string>
#include <string_view>

#include "platform/windows/screen.h"

struct FrameWriter {
  ScreenCells shown{};
  bool shownValid = false;   // false: the next frame repaints everything
  int row = -1;              // the terminal's cursor, -1 when not known
  int column = -1;
  int foreground = -1;       // PC colour the terminal draws with, -1 when not known
  int background = -1;
  int blink = -1;
  int cursorVisible = -1;    // what the terminal shows: 1 visible, 0 hidden, -1 not known
  CursorShape shape = CursorShape::Hidden;  // the last DECSCUSR shape sent (Hidden: none sent)
  bool boldForBright = false;  // TERM=linux: bright foregrounds as bold
  // True where TERM says erasing fills with the current background (xterm, tmux, kitty), so
  // runs of blanks are erased rather than written.
  bool erasesWithBackground = false;
  // True when the terminal is exactly 80 columns wide, so that a character written in the last
  // column leaves the next one to go to the start of the row below (auto-wrap).
  bool wrapsAtScreenEdge = false;
  int wrapPendingRow = -1;  // the row whose last column was written last, while wrapsAtScreenEdge
};

// Appends to out the bytes that bring the terminal from what it shows to the cells and cursor.
void renderFrame(FrameWriter& writer, const ScreenCells& cells, const CursorState& cursor, std::string& out);
// The next frame repaints every cell (after a resize or an outside program); the cursor's
// shape and visibility are sent again too.
void invalidateFrame(FrameWriter& writer);
// Appends the colour change to an attribute, if the terminal does not draw in it already.
void renderColours(FrameWriter& writer, TextAttribute attribute, std::string& out);
// The notice shown instead of the screen while the terminal is smaller than 80 x 25.
void renderTooSmall(FrameWriter& writer, int columns, int rows, std::string& out);
// True for the terminals whose erase fills with the current background colour.
bool termErasesWithBackground(std::string_view term);
// The ANSI colour number of a PC colour 0 to 7.
int ansiColour(int pcColour);
