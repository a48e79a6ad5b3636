// The error box.
#include "toolkit/error_box.h"

#include "platform/platform.h"
#include "toolkit/palette.h"
#include "toolkit/window_open.h"

void showErrorBox(std::string_view name, std::string_view message, std::string_view advice) {
  writeStandardOutput("\a");
  endUnlessOpened(openWindow(3, 19, 10, 61, doubleLine, errorFrame, errorFrame));
  setWindowTitle("[ ERROR ! ]", titleCentred, errorFrame);
  setWindowTextAttr(errorText);
  windowCentre(1, name, errorText);
  windowCentre(2, message, errorText);
  windowPrint(3, 2, advice, errorText);
  windowCentre(5, "Hit Any Key to Continue", errorText);
  readConsoleKey();
  closeWindow();
}

void showNotFound(std::string_view name) { showErrorBox(name, "Was not found."); }
