// Test helpers: the screen read back as text lines (CP437 shown as UTF-8) and attributes, and a
// fresh headless toolkit for each test.
#pragma once
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/windows/attributes.h"
#include "platform/windows/screen.h"

// Columns left to right of one row, as the user would read them.
std::string screenText(int row, int left = 0, int right = 79);
// The same, read from a saved copy of the screen.
std::string cellsText(const ScreenCells& cells, int row, int left = 0, int right = 79);
// Rows top to bottom of a rectangle.
std::vector<std::string> screenLines(int top, int left, int bottom, int right);
unsigned char charAt(int row, int column);
TextAttribute attrAt(int row, int column);
// True when every cell of the rectangle has the attribute.
bool allAttr(int top, int left, int bottom, int right, TextAttribute attr);

// Closes every window, clears hot keys, the key queue and the idle action, and starts a fresh
// headless console with the fake clock at noon.
void freshToolkit();

struct HeadlessTest : testing::Test {
  void SetUp() override { freshToolkit(); }
};
