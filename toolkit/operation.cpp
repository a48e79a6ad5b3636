// Leaving an operation.
#include "toolkit/operation.h"

namespace {
// Leaves an operation by throwing, and remembers the window of the menu it came from, 0 when none
// is known.
WindowHandle operationMenuWindow = 0;
}  // namespace

void returnToMainMenu() { throw BackToMainMenu{}; }

void setOperationMenuWindow(WindowHandle window) { operationMenuWindow = window; }

void takeMainMenuOffScreen() {
  // closeWindow takes no handle, so the menu's window has to be made active first.
  if (activateWindow(operationMenuWindow)) closeWindow();
  operationMenuWindow = 0;
}

void resetOperation() { operationMenuWindow = 0; }
