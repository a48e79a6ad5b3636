// Program entry: takes over the terminal and runs Kestrin in the current directory, which
// holds its set-up. --help and --version answer and end before anything is touched.
#include <iostream>
#include <string_view>

#include "platform/platform.h"
#include "shell/installed_data.h"
#include "shell/start_up.h"

namespace {
constexpr const char* usage =
    "usage: kestrin            start Kestrin on the set-up in the current directory\n"
    "                          (KESTRIN.DAT, KESTRIN.CFG, KESTRIN.HLP: made or\n"
    "                          copied in when missing)\n"
    "       kestrin --help     this text\n"
    "       kestrin --version  the version\n"
    "See kestrin(1).\n";

// What is wrong with a command line that is neither of the two options alone.
std::string_view fault(int argc, char** argv, std::string_view& argument) {
  argument = argv[1];
  const bool known = argument == "--help" || argument == "-h" || argument == "--version";
  if (known && argc > 2) argument = argv[2];
  return !known && argument.starts_with('-') ? "unknown option " : "unexpected argument ";
}
}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) {
    const std::string_view argument = argv[1];
    if (argc == 2 && (argument == "--help" || argument == "-h")) {
      std::cout << usage;
      return 0;
    }
    if (argc == 2 && argument == "--version") {
      std::cout << "Kestrin v" KESTRIN_RELEASE "\n";
      return 0;
    }
    std::string_view wrong;
    const std::string_view what = fault(argc, argv, wrong);
    std::cerr << "kestrin: " << what << wrong << "\n" << usage;
    return 2;
  }
  provideMissingDataFiles();
  addStandInsToPath();
  loadDriveTable();  // its warnings go to standard error before the screen is taken
  if (!startConsole()) return 1;
  runProgram();
}
