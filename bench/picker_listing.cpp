// Lists a directory of many files through the file picker on the headless console and prints
// the time the listing took and the peak memory of the process.
//
// usage: picker_listing [FILES]   (default 100000, made in a fresh temporary directory)
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/dos_paths.h"
#include "platform/key_codes.h"
#include "support/headless.h"
#include "toolkit/file_picker.h"

int main(int argc, char** argv) {
  const int files = argc > 1 ? std::atoi(argv[1]) : 100000;
  char pattern[] = "/tmp/kestrin-bench-XXXXXX";
  const std::string directory = mkdtemp(pattern);
  std::filesystem::create_directory(directory + "/many");
  for (int i = 0; i < files; ++i) std::ofstream(directory + "/many/F" + std::to_string(i) + ".TXT");
  if (chdir(directory.c_str()) != 0) return 1;
  startHeadlessConsole();
  headlessKeys({keyEnd, keyEnter});
  const auto start = std::chrono::steady_clock::now();
  const std::string chosen = pickFile(7, 9, 16, 67, 0, 0x6E, 0x1F, 0x30, 1, "C:\\MANY\\*.*", nullptr);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("picker on %d files: %.3f s to list, sort, show and choose %s\n", files, seconds, chosen.c_str());
  std::printf("peak memory: %ld KiB\n", usage.ru_maxrss);
  std::filesystem::remove_all(directory);
  return chosen.empty() ? 1 : 0;
}
