// Program entry: takes over the terminal and runs a small demonstration of the toolkit.
#include <cstdio>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/key_codes.h"
#include "platform/keyboard.h"
#include "platform/menu.h"
#include "platform/screen.h"
#include "platform/window.h"

namespace {
void showClock() {
  const TimeOfDay now = timeOfDay();
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", now.hours % 100, now.minutes % 100, now.seconds % 100);
  printAt(24, 69, text, 0x4F);
}

void quit() {
  closeAllWindows();
  endProcess(0);
}
}  // namespace

int main() {
  if (!startConsole()) return 1;
  setTerminationAction(quit);
  bindHotKey(keyCtrlC, quit);
  setCursorShape(CursorShape::Hidden);
  setIdleAction(showClock);
  openWindow(0, 0, 24, 79, 3, 0x71, 0x1F);
  windowPrint(2, 56, "Kestrin v1.6b", 0x1F);
  beginMenu(8, 50, 20, 74, 3, 0x6E, 0x4F, addShadow);
  addMenuItem(1, 4, "     Quit      ", 'Q', 'Q', nullptr, 14);
  endMenu('Q', menuVertical, 0, 2, 0x4F, 0x4E, 0x4F, 0x30);
  runMenu();
  quit();
}
