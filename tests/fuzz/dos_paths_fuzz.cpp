// Fuzzes DOS path resolution and wildcard matching in a small directory tree: whatever the
// path, it resolves inside the drive or not at all, and changing directory keeps the current
// directory a DOS path of the drive.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/dos/dos_names.h"
#include "platform/dos/dos_paths.h"
#include "platform/dos/dos_wildcards.h"
#include "work_directory.h"

namespace {
std::string root;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  root = enterWorkDirectory();
  mkdir("pelko", 0777);
  mkdir("pelko/Long Name Dir", 0777);
  mkdir("dir.zip", 0777);
  for (const char* f : {"KESTRIN.DAT", "pelko/a.lst", "pelko/Long Name Dir/x y.txt", "readme", "README"}) std::ofstream{f};
  symlink("loop", "loop");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const size_t bar = std::min(input.find('|'), input.size());
  const std::string path = input.substr(0, bar), pattern = input.substr(std::min(bar + 1, input.size()));
  for (const std::string& host : {resolveExisting(path), resolveForCreation(path)}) {
    if (!host.empty() && host.compare(0, root.size(), root) != 0) abort();
  }
  const std::string absolute = absoluteDosPath(path);
  if (!absolute.empty() && (absolute.size() < 3 || absolute[1] != ':' || absolute[2] != '\\')) abort();
  if (changeDirectory(path) && currentDirectory('C').compare(0, 3, "C:\\") != 0) abort();
  changeDirectory("C:\\");
  matchesDosPattern(path, pattern);
  isValid83(path);
  return 0;
}
