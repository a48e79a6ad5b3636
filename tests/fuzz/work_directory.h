// A fuzz target's own directory to work in, under TMPDIR (the fuzz runs give each target one
// of its own), removed when the run ends; what a crash leaves stays in that TMPDIR alone.
#pragma once
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

inline const char* enterWorkDirectory() {
  static std::string directory;
  const char* tmp = std::getenv("TMPDIR");
  directory = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/kestrin-fuzz-XXXXXX";
  if (mkdtemp(directory.data()) == nullptr || chdir(directory.c_str()) != 0) abort();
  std::atexit([] { std::filesystem::remove_all(directory); });
  return directory.c_str();
}
