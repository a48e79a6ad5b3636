// Leaving an operation.
#include "toolkit/operation.h"

#include <algorithm>
#include <vector>

namespace {
WindowHandle operationMenuWindow = 0;
}  // namespace

void returnToMainMenu() { throw BackToMainMenu{}; }

void setOperationMenuWindow(WindowHandle window) { operationMenuWindow = window; }

void takeMainMenuOffScreen() {
  if (activateWindow(operationMenuWindow)) closeWindow();
  operationMenuWindow = 0;
}

void closeOperationWindows() {
  for (;;) {
    const std::vector<WindowHandle> open = openWindowHandles();
    const auto menu = std::find(open.begin(), open.end(), operationMenuWindow);
    if (operationMenuWindow == 0 || menu == open.end() || menu + 1 == open.end()) return;
    activateWindow(open.back());
    closeWindow();
  }
}

void resetOperation() { operationMenuWindow = 0; }
