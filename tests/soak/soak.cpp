// The monkey test: the real program on the headless console, driven by a seeded random stream
// of every key it knows, hot keys included, with the outside programs replaced by a recorder.
// After each key it checks that no window is left open that the current operation does not
// own and that KESTRIN.DAT and KESTRIN.CFG have sizes the operations explain. A failure prints
// the seed and the keys that led to it.
//
// usage: kestrin_soak KEYS SEED HELPFILE
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "boards/board_file.h"
#include "boards/board_list.h"
#include "boards/config_file.h"
#include "platform/dos/dos_paths.h"
#include "platform/windows/help_category.h"
#include "platform/terminal/key_codes.h"
#include "platform/terminal/keyboard.h"
#include "platform/windows/screen.h"
#include "platform/windows/status.h"
#include "platform/windows/window.h"
#include "runs/attempts.h"
#include "shell/main_menu.h"
#include "shell/start_up.h"
#include "support/headless.h"
#include "toolkit/help_context.h"

namespace {
std::mt19937 generator;
long long keysLeft = 0;
long long keysSent = 0;
unsigned seed = 0;
std::deque<int> recent;  // the keys that led to where the program is

constexpr int specialKeys[] = {
    keyEnter, keyEnter, keyEnter, keyEsc, keyTab, keyShiftTab, keyUp, keyDown, keyLeft, keyRight,
    keyHome, keyEnd, keyPgUp, keyPgDn, keyIns, keyDel, keyBackspace, keyCtrlBackspace, keyCtrlEnter,
    keyCtrlLeft, keyCtrlRight, keyCtrlHome, keyCtrlEnd, keyCtrlT, keyCtrlU, keyCtrlY, keyCtrlR,
    keyCtrlD, keyAltDown, keyCtrlM, keyF1, keyF1, keyF2, keyF3, keyF4, keyAltF1, keyDown | keyMouseMotion,
};

[[noreturn]] void fail(const std::string& why) {
  std::fprintf(stderr, "soak failure after %lld keys (seed %u): %s\nlast keys:", keysSent, seed, why.c_str());
  for (int k : recent) std::fprintf(stderr, " %04X", k);
  std::fprintf(stderr, "\n");
  std::exit(1);
}

long long sizeOf(const char* name) {
  struct stat info{};
  return stat(name, &info) == 0 ? info.st_size : -1;
}

void checkInvariants() {
  if (openWindowCount() > 8) fail("too many windows open: " + std::to_string(openWindowCount()));
  WindowGeometry g{};
  // The main menu waiting with anything but the background and the board list under it.
  if (activeWindowGeometry(g) && g.top == 8 && g.left == 50 && g.bottom == 20 && g.right == 74 &&
      openWindowCount() != 3) {
    fail("main menu over " + std::to_string(openWindowCount() - 1) + " windows");
  }
  const long long dat = sizeOf("KESTRIN.DAT");
  if (dat != 2067 && (dat % 159 != 0 || dat < 2067 || dat > 30 * 159)) fail("KESTRIN.DAT of " + std::to_string(dat) + " bytes");
  const long long cfg = sizeOf("KESTRIN.CFG");
  if (cfg != 147 && cfg != -1) fail("KESTRIN.CFG of " + std::to_string(cfg) + " bytes");
}

int nextKey() {
  checkInvariants();
  if (keysLeft-- <= 0) return -1;
  const unsigned pick = generator() % 100;
  int key = 0;
  if (pick < 45) {
    key = specialKeys[generator() % (sizeof specialKeys / sizeof specialKeys[0])];
  } else if (pick < 75) {
    key = keyForCharacter(static_cast<unsigned char>("VGTPRCMDBKYN1234567890 "[generator() % 23]));
  } else if (pick < 97) {
    key = keyForCharacter(static_cast<unsigned char>(' ' + generator() % 95));
  } else {
    key = pick == 97 ? keyCtrlC : keyForCharacter('q');  // endings, then a new start
  }
  ++keysSent;
  recent.push_back(key);
  if (recent.size() > 40) recent.pop_front();
  if (keysSent % 20000 == 0) std::printf("soak: %lld keys\n", keysSent);
  return key;
}

void writeRecorder(const std::string& directory, const char* name) {
  const std::string path = directory + "/" + name;
  std::ofstream(path) << "#!/bin/sh\necho \"" << name << " $*\" >> RUNS.LOG\nexit $(( $$ % 2 ))\n";
  chmod(path.c_str(), 0755);
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: kestrin_soak KEYS SEED HELPFILE\n");
    return 2;
  }
  keysLeft = std::atoll(argv[1]);
  seed = static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10));
  generator.seed(seed);
  char pattern[] = "/tmp/kestrin-soak-XXXXXX";
  const std::string directory = mkdtemp(pattern);
  std::filesystem::copy_file(argv[3], directory + "/KESTRIN.HLP");
  std::filesystem::create_directories(directory + "/bin");
  std::filesystem::create_directories(directory + "/PELKO/LISTS");
  std::ofstream(directory + "/PELKO/LISTS/NEW.TXT") << "list\n";
  std::ofstream(directory + "/PELKO/OLD.ZIP") << "zip\n";
  std::ofstream(directory + "/KESTRIN.DOC") << "doc\n";
  for (const char* tool : {"pelko", "list", "pkunzip"}) writeRecorder(directory + "/bin", tool);
  setenv("PATH", (directory + "/bin:/usr/bin:/bin").c_str(), 1);
  setenv("SHELL", "/bin/true", 1);
  if (chdir(directory.c_str()) != 0) return 1;
  std::printf("soak: %lld keys, seed %u, in %s\n", keysLeft, seed, directory.c_str());
  startHeadlessConsole();
  setHeadlessKeySource(nextKey);
  int starts = 0;
  for (;;) {
    resetProgram();
    startHeadlessConsole();
    ++starts;
    try {
      runProgram();
    } catch (const ProgramEnded& ended) {
      if (ended.status != 0) fail("exit status " + std::to_string(ended.status));
      continue;
    } catch (const HeadlessKeysExhausted&) {
      break;
    } catch (const std::exception& e) {
      fail(std::string("exception: ") + e.what());
    }
  }
  std::ifstream log("RUNS.LOG");
  int outsideRuns = 0;
  for (std::string line; std::getline(log, line);) ++outsideRuns;
  std::printf("soak: %lld keys in %d runs of the program, %d outside runs, 1 passed, 0 failed\n", keysSent, starts,
              outsideRuns);
  std::filesystem::remove_all(directory);
  return 0;
}
