// The error box.
#include "toolkit/error_box.h"

#include "platform/platform.h"
#include "toolkit/palette.h"

void showErrorBox(std::string_view name, std::string_view message, std::string_view advice) {
  writeStandardOutput("\a");
  if (openWindow(3, 19, 10, 61, 1, yellowOnRed, yellowOnRed) == 0) terminateProgram();
  setWindowTitle("[ ERROR ! ]", titleCentred, yellowOnRed);
  setWindowTextAttr(whiteOnRed);
  windowCentre(1, name, whiteOnRed);
  windowCentre(2, message, whiteOnRed);
  windowPrint(3, 2, advice, whiteOnRed);
  windowCentre(5, "Hit Any Key to Continue", whiteOnRed);
  readConsoleKey();
  closeWindow();
}

void showNotFound(std::string_view name) { showErrorBox(name, "Was not found."); }
