// Runs Kestrin on the headless console in a copy of a demo directory, types the given keys,
// and writes the screen's cells (4000 bytes: character and attribute) when it waits for more.
// scripts/render-screenshot turns the cells into a PNG for the README.
//
// usage: screen_cells DEMO_DIRECTORY HELP_FILE OUTPUT [KEYS]
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/windows/screen.h"
#include "platform/windows/screen_state.h"
#include "shell/start_up.h"
#include "support/headless.h"

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: screen_cells DEMO_DIRECTORY HELP_FILE OUTPUT [KEYS]\n");
    return 2;
  }
  const std::string output = std::filesystem::absolute(argv[3]).string();
  char pattern[] = "/tmp/kestrin-shot-XXXXXX";
  const std::string directory = mkdtemp(pattern);
  std::filesystem::copy(argv[1], directory, std::filesystem::copy_options::recursive);
  std::filesystem::copy_file(argv[2], directory + "/KESTRIN.HLP");
  std::string config(147, '\0');
  config.replace(0, 4, "List");
  for (size_t at : {9, 18, 27, 36, 61, 86}) config.replace(at, 5, "Empty");
  config.replace(9, 5, "Shell").replace(36, 7, "COMMAND");
  config.replace(111, 9, "C:\\PELKO\\");
  std::ofstream(directory + "/KESTRIN.CFG", std::ios::binary) << config;
  if (chdir(directory.c_str()) != 0) return 1;
  startHeadlessConsole(21 * 3600 + 47 * 60);
  headlessType(argc > 4 ? argv[4] : "");
  try {
    runProgram();
  } catch (const HeadlessKeysExhausted&) {
  }
  std::ofstream out(output, std::ios::binary);
  for (const Cell& cell : screenCells) out << cell.character << cell.attribute;
  std::filesystem::remove_all(directory);
  return 0;
}
