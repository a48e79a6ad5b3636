// Fuzzes what Pelko reads from files other editors wrote: the input split into PELKO.CFG, a
// board script, the password file and the SSH host keys; the whole input is also a board's
// bytes on the screen that waits read. Every fault it names reaches the terminal as printable
// text, no message quotes more than a line's worth of the file, and the reading never blocks.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "transport/host_keys.h"
#include "platform/dos/dos_paths.h"
#include "script/screen_text.h"
#include "script/script.h"
#include "files/secrets.h"
#include "settings.h"
#include "terminal_output.h"
#include "files/transcript.h"
#include "work_directory.h"

namespace {
constexpr size_t messageMost = 400;
int output = -1;

void write(const char* name, const std::string& bytes, mode_t mode) {
  std::ofstream(name, std::ios::binary | std::ios::trunc) << bytes;
  chmod(name, mode);
}

void show(const std::vector<std::string>& errors) {
  for (const std::string& error : errors) {
    if (error.size() > messageMost) abort();
    say(error);
  }
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  enterWorkDirectory();
  output = catchStandardOutput();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  // The four files, separated by the first three NUL-NUL pairs of the input.
  const std::string input(reinterpret_cast<const char*>(bytes), size);
  const size_t first = input.find(std::string(2, '\0'));
  const size_t second = first == std::string::npos ? std::string::npos : input.find(std::string(2, '\0'), first + 2);
  const std::string settingsText = input.substr(0, first);
  const std::string scriptText = first == std::string::npos ? "" : input.substr(first + 2, second - first - 2);
  const size_t third = second == std::string::npos ? std::string::npos : input.find(std::string(2, '\0'), second + 2);
  const std::string passwords = second == std::string::npos ? "" : input.substr(second + 2, third - second - 2);
  const std::string hostKeys = third == std::string::npos ? "" : input.substr(third + 2);

  write("PELKO.CFG", settingsText, 0644);
  write("B.SCR", scriptText, 0644);
  write("PELKO.PWD", passwords, 0600);
  resetDriveTable();
  Settings settings;
  std::vector<std::string> errors;
  loadSettings(settings, errors);
  show(errors);
  for (const PhoneBookEntry& entry : settings.phoneBook) {
    errors.clear();
    Script script;
    checkEntry(entry, script, errors);
    show(errors);
    std::string password, why;
    if (readPassword("C:\\PELKO.PWD", entry.number, password, why)) {
      hideInTranscript(password);
      say("checked " + entry.number + " with " + password);
      hideInTranscript("");
    } else {
      show({why});
    }
  }
  errors.clear();
  Script script;
  parseScript(scriptText, script, errors);
  show(errors);
  for (const auto& section : script.sections) {
    for (const Step& step : section) {
      say(masked(step.source));
      // The texts as a wait matches them: no control byte but a line end and a tab.
      for (const bool utf8 : {false, true}) {
        for (const char c : shownForm(step.text, utf8) + shownForm(step.until, utf8)) {
          if (static_cast<unsigned char>(c) < 0x20 && c != '\n' && c != '\t') abort();
        }
      }
    }
  }
  // The whole input as a board's bytes, on the screen a wait reads: the row stays within its
  // bound and never holds a control byte, the screenful within 24 rows.
  for (const bool utf8 : {false, true}) {
    ScreenText screen;
    screen.utf8 = utf8;
    for (const char c : input) {
      feedScreenText(screen, static_cast<unsigned char>(c));
      if (screen.row.size() > 1024 || screen.screenful.size() > 24 || screen.taken > screen.row.size() + 1024) abort();
    }
    for (const char c : screenfulText(screen)) {
      if (static_cast<unsigned char>(c) < 0x20 && c != '\n' && c != '\t') abort();
    }
  }
  for (const char* host : {"127.0.0.1", "[127.0.0.1]:2222", "bbs.example.org"}) {
    for (const std::string& key : knownKeysFor(hostKeys, host)) say("known for " + std::string(host) + ": " + key);
  }
  checkPrintableOutput(output);
  return 0;
}
