// Program entry: takes over the terminal and runs Kestrin; it takes no arguments.
#include "platform/console.h"
#include "platform/installed_data.h"
#include "shell/start_up.h"

int main() {
  provideMissingDataFiles();
  addStandInsToPath();
  if (!startConsole()) return 1;
  runProgram();
}
