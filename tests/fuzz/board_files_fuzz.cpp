// Fuzzes KESTRIN.DAT and KESTRIN.CFG as Kestrin reads them: the input split into the two
// files, the board list built, both pickers listed, the status lines drawn. The files must come
// out unchanged and no line may be longer than its buffer.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "boards/board_file.h"
#include "boards/board_list.h"
#include "boards/config_file.h"
#include "boards/status_line_text.h"
#include "platform/dos/dos_paths.h"
#include "platform/terminal/key_codes.h"
#include "platform/windows/window.h"
#include "shell/main_menu.h"
#include "shell/start_up.h"
#include "shell/status_lines.h"
#include "support/headless.h"
#include "work_directory.h"

namespace {
std::string read(const char* name) {
  std::ifstream in(name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  enterWorkDirectory();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const size_t split = size == 0 ? 0 : data[0] * size / 256;
  const std::string dat = bytes.substr(0, split), cfg = bytes.substr(split);
  std::ofstream("KESTRIN.DAT", std::ios::binary | std::ios::trunc) << dat;
  std::ofstream("KESTRIN.CFG", std::ios::binary | std::ios::trunc) << cfg;
  startHeadlessConsole();
  resetProgram();
  if (openWindow(0, 0, 24, 79, 3, 0x71, 0x1F) == 0) abort();
  createMissingBoardFile();
  buildBoardList();
  drawStatusLines();
  for (const DisplayLine& line : boardLines) {
    if (std::memchr(line.data(), 0, line.size()) == nullptr) abort();
  }
  headlessKeys({keyEnd, keyPgUp, keyEnter, keyDown, keyEnter});
  pickBoard(BoardPickKind::GetList);
  pickRetryBoard();
  closeBoardFile();
  if (read("KESTRIN.DAT") != dat || read("KESTRIN.CFG") != cfg) abort();
  return 0;
}
