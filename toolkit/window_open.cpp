#include "toolkit/window_open.h"

void endUnlessOpened(WindowHandle opened) {
  if (opened == 0) terminateProgram();
}

void goOnUnlessOpened(WindowHandle) {}
