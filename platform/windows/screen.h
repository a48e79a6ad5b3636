// The 80 x 25 video memory: one CP437 character and one attribute per cell, and the cursor.
// Every window operation reads and writes these cells; the terminal layer shows them.
#pragma once
#include <array>
#include <string_view>
#include <span>

#include "platform/windows/attributes.h"

constexpr int screenRows = 25;
constexpr int screenColumns = 80;

struct Cell {
  unsigned char character = ' ';
  TextAttribute attribute = 0x07;
  bool operator==(const Cell&) const = default;
};

using ScreenCells = std::array<Cell, screenRows * screenColumns>;

enum class CursorShape { Hidden, Underline, Block };

struct CursorState {
  int row = 0;
  int column = 0;
  CursorShape shape = CursorShape::Underline;
};

// The cursor as the program last placed and shaped it.
CursorState screenCursorState();
// Alt-F1 switch between direct and BIOS-style output. Both write the same cells, so the screen
// looks the same either way; the choice is kept for the user's toggle.
void setBiosOutput(bool on);
void toggleBiosOutput();
// Fills the whole screen from an image of 4000 bytes: character and attribute of each cell.
void putScreenImage(const unsigned char* image);

Cell& cellAt(int row, int column);
bool onScreen(int row, int column);
void putCell(int row, int column, unsigned char character, TextAttribute attribute);
// Text at an absolute position, cut at the right edge of the screen.
void printAt(int row, int column, std::string_view text, TextAttribute attribute);
void fillScreen(Cell cell);

void setCursorPosition(int row, int column);
void setCursorShape(CursorShape shape);

// A whole-screen copy, taken and put back in one step.
using SavedScreen = ScreenCells;
void saveScreen(SavedScreen& into);
void restoreScreen(const SavedScreen& from);
