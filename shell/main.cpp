// Program entry: takes over the terminal and runs Kestrin; it takes no arguments.
#include "platform/console.h"
#include "shell/start_up.h"

int main() {
  if (!startConsole()) return 1;
  setTerminationAction(exitProgram);
  runProgram();
}
