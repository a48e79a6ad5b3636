// A stand-in for pkunzip: "pkunzip -c ARCHIVE" writes the contents of every member to standard
// output and "pkunzip -v ARCHIVE" lists the members; Debian's unzip does the work.
#include <unistd.h>

#include <fstream>
#include <iostream>
#include <string>

#include "platform/dos_paths.h"
#include "platform/programs.h"

int main(int argc, char** argv) {
  const std::string option = argc == 3 ? argv[1] : "";
  if (option != "-c" && option != "-C" && option != "-v" && option != "-V") {
    std::cerr << "usage: pkunzip -c ARCHIVE | pkunzip -v ARCHIVE\n";
    return 2;
  }
  std::string archive = argv[2];
  if (!std::ifstream(archive)) archive = resolveExisting(archive);
  if (archive.empty() || !std::ifstream(archive)) {
    std::cerr << "pkunzip: archive not found: " << argv[2] << "\n";
    return 1;
  }
  const std::string unzip = findProgram("unzip", false);
  if (unzip.empty()) {
    std::cerr << "pkunzip: unzip is not installed\n";
    return 1;
  }
  const char* mode = option == "-c" || option == "-C" ? "-c" : "-v";
  execl(unzip.c_str(), "unzip", mode, archive.c_str(), static_cast<char*>(nullptr));
  std::cerr << "pkunzip: cannot start unzip\n";
  return 1;
}
