// A stand-in for pkunzip: "pkunzip -c ARCHIVE" writes the contents of every member to standard
// output and "pkunzip -v ARCHIVE" lists the members; Debian's unzip does the work. unzip reads
// "[ ] * ?" in an archive's name as wildcards, so it is handed the archive already open, as
// /dev/fd/N: exactly that file, whatever its name holds.
#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <iostream>
#include <string>

#include "platform/dos/dos_paths.h"
#include "platform/programs/programs.h"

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
  const int fd = open(archive.c_str(), O_RDONLY);  // no close-on-exec: unzip opens it again
  if (fd < 0) {
    std::cerr << "pkunzip: cannot open " << argv[2] << "\n";
    return 1;
  }
  const std::string opened = "/dev/fd/" + std::to_string(fd);
  // unzip would name the archive /dev/fd/N: the header names it as it was given instead.
  std::cout << "Archive:  " << argv[2] << std::endl;
  const char* mode = option == "-c" || option == "-C" ? "-qc" : "-qv";
  execl(unzip.c_str(), "unzip", mode, opened.c_str(), static_cast<char*>(nullptr));
  std::cerr << "pkunzip: cannot start unzip\n";
  return 1;
}
