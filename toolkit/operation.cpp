// Leaving an operation.
#include "toolkit/operation.h"

#include <algorithm>
#include <vector>

namespace {
WindowHandle operationMenuWindow = 0;
std::vector<WindowHandle> baseWindows;
}  // namespace

void returnToMainMenu() { throw BackToMainMenu{}; }

void setOperationMenuWindow(WindowHandle window) { operationMenuWindow = window; }

void takeMainMenuOffScreen() {
  // closeWindow takes no handle, so the menu's window has to be made active first.
  if (activateWindow(operationMenuWindow)) closeWindow();
  operationMenuWindow = 0;
}

void setBaseWindows(const std::vector<WindowHandle>& windows) { baseWindows = windows; }

void closeOperationWindows() {
  const std::vector<WindowHandle> open = openWindowHandles();
  if (operationMenuWindow == 0 || std::find(open.begin(), open.end(), operationMenuWindow) == open.end()) return;
  for (auto top = open.rbegin(); top != open.rend() && *top != operationMenuWindow; ++top) {
    if (std::find(baseWindows.begin(), baseWindows.end(), *top) != baseWindows.end()) return;
    activateWindow(*top);
    closeWindow();
  }
}

void resetOperation() {
  operationMenuWindow = 0;
  baseWindows.clear();
}
