// Text windows: a stack of rectangles over the screen, each with a border, attributes, a text
// cursor, a title and an optional shadow. Closing a window puts back what it covered.
#pragma once
#include <string_view>
#include <vector>

#include "platform/windows/attributes.h"

using WindowHandle = int;

// Border types: 0 single, 1 double, 2 single horizontal / double vertical,
// 3 double horizontal / single vertical, 4 half blocks, 5 none.
using BorderType = int;
// The border types, each drawn from CP437 line characters.
constexpr BorderType singleLine = 0;
constexpr BorderType doubleLine = 1;
constexpr BorderType doubleSides = 2;  // single horizontal, double vertical lines
constexpr BorderType doubleTopAndBottom = 3;  // double horizontal, single vertical lines
constexpr BorderType halfBlocks = 4;
constexpr BorderType noBorder = 5;

constexpr int titleLeft = 1;
constexpr int titleCentred = 2;

// Opens a window (screen coordinates, inclusive) and makes it active. 0 on failure, with
// toolkitStatus 5 (bad rectangle) or 9 (bad border type): the caller says what it does then
// (toolkit/window_open.h names the two choices).
[[nodiscard]] WindowHandle openWindow(int top, int left, int bottom, int right, BorderType border,
                        TextAttribute borderAttr, TextAttribute windowAttr);
// Closes the active window; the one below becomes active. False when none is open.
bool closeWindow();
// Closes every window, newest first: toolkitStatus 0 when one was open, 4 when none was.
void closeAllWindows();
// Brings a window to the top and makes it active.
bool activateWindow(WindowHandle handle);
WindowHandle activeWindow();
int openWindowCount();
// The handles of the open windows, from the bottom of the stack to the top.
std::vector<WindowHandle> openWindowHandles();
// Moves the active window's bottom-right corner, keeping its inside text where it stays inside.
void resizeWindow(int bottom, int right);

// A title on the top border (an empty text leaves the plain border).
void setWindowTitle(std::string_view title, int position, TextAttribute attr);
// Text on the top or bottom border, offset columns right of the window's left column.
void windowBorderMessage(bool bottom, int offset, std::string_view text, TextAttribute attr);
// The active window's shadow: one row down and two columns right, attribute 0x07, blink kept.
void addShadow();
// Blanks the inside in the window attribute and puts the cursor at its top left.
void clearWindow();

// Text at an inside position, cut at the right edge (toolkitStatus 8).
void windowPrint(int row, int column, std::string_view text, TextAttribute attr);
// The same with an attribute already made for the display: not mapped for monochrome again.
void windowPrintAsShown(int row, int column, std::string_view text, TextAttribute attr);
// Text centred on an inside row; a text wider than the inside is not written (toolkitStatus 8).
void windowCentre(int row, std::string_view text, TextAttribute attr);
// Writes at the cursor in the text attribute: line feed, carriage return, backspace, tab, bell,
// and Esc 'A' followed by an attribute byte, which makes that byte the text attribute.
void windowWrite(std::string_view text);
// One character at the cursor in the text attribute, without moving the cursor.
void windowPutCharacter(char character);
void windowGotoXY(int row, int column);
void setWindowTextAttr(TextAttribute attr);

// Geometry and state of the active window, for the toolkit components.
struct WindowGeometry {
  int top, left, bottom, right;      // outer corners
  int insideTop, insideLeft, insideBottom, insideRight;
  BorderType border;
  TextAttribute borderAttr, windowAttr, textAttr;
  int cursorRow, cursorColumn;       // inside coordinates
};
bool activeWindowGeometry(WindowGeometry& geometry);

// The help category the active window remembers; setting it also makes it current.
void setWindowHelpCategory(int category);

// The bottom-border line character of a border type (for markers drawn on the border).
unsigned char borderBottomLine(BorderType border);
