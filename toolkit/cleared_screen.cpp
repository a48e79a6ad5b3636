// Saving, clearing and restoring the whole screen around what takes it over.
#include "toolkit/cleared_screen.h"

#include "platform/platform.h"
#include "toolkit/palette.h"

void clearScreen() {
  const CursorState cursor = screenCursorState();
  TextAttribute attribute = cellAt(cursor.row, cursor.column).attribute;
  if ((attribute & 0x0F) == (attribute >> 4 & 0x07)) attribute = plainText;  // never an invisible screen
  fillScreen(Cell{' ', attribute});
  setCursorPosition(0, 0);
}

void withClearedScreen(const std::function<void()>& work) {
  SavedScreen saved;
  saveScreen(saved);
  writeStandardOutput(" \b");
  clearScreen();
  work();
  restoreScreen(saved);
}
