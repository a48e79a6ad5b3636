// The error box.
#include "toolkit/error_box.h"

#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/window.h"

void showErrorBox(std::string_view name, std::string_view message) {
  writeStandardOutput("\a");
  if (openWindow(3, 19, 10, 61, 1, 0x4E, 0x4E) == 0) terminateProgram();
  setWindowTitle("[ ERROR ! ]", titleCentred, 0x4E);
  setWindowTextAttr(0x4F);
  windowCentre(1, name, 0x4F);
  windowCentre(2, message, 0x4F);
  windowPrint(3, 2, "Please check your directories.", 0x4F);
  windowCentre(5, "Hit Any Key to Continue", 0x4F);
  readConsoleKey();
  closeWindow();
}

void showNotFound(std::string_view name) { showErrorBox(name, "Was not found."); }
