// Program entry: takes over the terminal and runs Kestrin; it takes no arguments.
#include "platform/platform.h"
#include "shell/installed_data.h"
#include "shell/start_up.h"

int main() {
  provideMissingDataFiles();
  addStandInsToPath();
  loadDriveTable();  // its warnings go to standard error before the screen is taken
  if (!startConsole()) return 1;
  runProgram();
}
