// Fuzzes the help file: any bytes as KESTRIN.HLP, looked up by number and by name, read line by
// line and page by page, and shown in the help window with a fixed script of keys.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/terminal/key_codes.h"
#include "platform/windows/window.h"
#include "support/headless.h"
#include "toolkit/help.h"
#include "toolkit/help_file.h"
#include "work_directory.h"

namespace {
void parse(const std::string& bytes) {
  HelpFile file;
  file.bytes = bytes;
  for (int number : {0, 1, 2, 7, 33, -1, 32767}) {
    if (!findHelpCategory(file, number)) continue;
    const size_t start = file.position;
    std::string line;
    for (int i = 0; i < 200 && readHelpLine(file, line); ++i) {
      if (line.empty() || line.size() > helpLineLimit) abort();
    }
    for (int page : {-1, 0, 1, 3, 100}) findHelpPage(file, start, page);
  }
  findHelpCategory(file, std::string_view("One"));
  findHelpCategory(file, std::string_view(""));
}

void view(const std::string& bytes) {
  std::ofstream("KESTRIN.HLP", std::ios::binary | std::ios::trunc) << bytes;
  startHeadlessConsole();
  while (openWindowCount() > 0) closeWindow();
  currentHelpCategory = bytes.empty() ? 1 : static_cast<unsigned char>(bytes.back()) % 8;
  headlessKeys({keyPgDn, keyEnter, keyPgDn, keyRight, keyEnter, keyPgUp, keyDown, keyEnter, keyEsc});
  try {
    showHelp();
  } catch (const HeadlessKeysExhausted&) {
  }
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  enterWorkDirectory();
  defineHelp("KESTRIN.HLP", keyF1, 0x4E, 0x40, 0x4F, 0x1F, addShadow);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  parse(bytes);
  view(bytes);
  return 0;
}
