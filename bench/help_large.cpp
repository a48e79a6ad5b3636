// Help on a 1 MB help file: one category of about a megabyte, shown from its first page and
// paged through to its last, on the headless console. Prints the times and the peak memory.
//
// usage: help_large
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "memory.h"
#include "platform/key_codes.h"
#include "platform/window.h"
#include "support/headless.h"
#include "toolkit/help.h"

int main() {
  char pattern[] = "/tmp/kestrin-bench-XXXXXX";
  const std::string directory = mkdtemp(pattern);
  if (chdir(directory.c_str()) != 0) return 1;
  std::string text;
  int pages = 0;
  while (text.size() < (1 << 20)) {
    for (int line = 0; line < 17; ++line) text += "Line " + std::to_string(line) + " of a long help page, with ^Other^ in it.\n";
    text += "*P\n";
    ++pages;
  }
  text += "*E\nOther text\n*E\n";
  const std::string header = "*I large\n";
  std::string index(3 * 36, '\0');
  const int16_t one = 1, two = 2;
  const int32_t first = static_cast<int32_t>(header.size() + index.size());
  const int32_t second = static_cast<int32_t>(first + text.size() - 14), end = -1;
  std::memcpy(&index[0], &one, 2);
  std::memcpy(&index[2], "Large", 5);
  std::memcpy(&index[32], &first, 4);
  std::memcpy(&index[36], &two, 2);
  std::memcpy(&index[38], "Other", 5);
  std::memcpy(&index[68], &second, 4);
  std::memcpy(&index[104], &end, 4);
  std::ofstream("KESTRIN.HLP", std::ios::binary) << header << index << text;
  text.clear();
  text.shrink_to_fit();
  resetPeak();  // the peak is the help's, not the making of its file
  const long resting = residentKib();
  startHeadlessConsole();
  defineHelp("KESTRIN.HLP", keyF1, 0x4E, 0x40, 0x4F, 0x1F, addShadow);
  currentHelpCategory = 1;
  headlessKeys({keyEsc});
  auto start = std::chrono::steady_clock::now();
  showHelp();
  const double open = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  for (int i = 0; i < pages; ++i) headlessKeys({keyPgDn});
  headlessKeys({keyEsc});
  start = std::chrono::steady_clock::now();
  showHelp();
  const double paged = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("help on a %zu-byte file: %.4f s to show the first page and close, %.3f s through %d pages\n",
              static_cast<size_t>(std::filesystem::file_size("KESTRIN.HLP")), open, paged, pages);
  std::printf("peak memory: %ld KiB (VmHWM), %ld KiB above the resting size\n", peakKib(), peakKib() - resting);
  std::filesystem::remove_all(directory);
  return 0;
}
