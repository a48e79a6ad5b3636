#include "commands/config_command.h"

#include <cstdlib>
#include <fstream>
#include <iostream>

#include "exit_codes.h"
#include "platform/dos/dos_paths.h"
#include "platform/programs/programs.h"
#include "script/script.h"
#include "files/secrets.h"
#include "settings.h"
#include "files/text_file.h"
#include "files/transcript.h"

namespace {
// $VISUAL, then $EDITOR, then Debian's choice of editor.
std::string editorCommand() {
  for (const char* name : {"VISUAL", "EDITOR"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return value;
  }
  return "sensible-editor";
}

// The editor command may hold options ("emacs -nw"), so the shell splits it; the file travels
// as an argument, never inside the command text. False when it could not start.
bool runEditor(const std::string& editor, const std::string& file) {
  const int status = runProgram({"/bin/sh", "-c", editor + " \"$1\"", "sh", file});
  return status >= 0 && status != 127;
}

void checkDirectory(const std::string& key, const std::string& dos, std::vector<std::string>& faults) {
  const std::string host = resolveExisting(dos);
  if (host.empty() || !isDirectory(host)) faults.push_back(std::string(settingsFile) + ": " + key + "=" + dos + " is not a directory");
}

bool askAgain() {
  std::cout << "Edit " << settingsFile << " again? (Y/n) " << std::flush;
  std::string answer;
  if (!std::getline(std::cin, answer)) return false;
  return answer.empty() || answer[0] == 'y' || answer[0] == 'Y';
}
// Every fault of PELKO.CFG, the scripts it names and the password file, as "FILE:LINE: what";
// settings holds what was read.
std::vector<std::string> settingsFaults(Settings& settings) {
  std::vector<std::string> faults;
  loadSettings(settings, faults);  // what it could read is checked further
  checkDirectory("LISTS", settings.lists, faults);
  checkDirectory("DOWNLOADS", settings.downloads, faults);
  const std::string hostKeys = resolveExisting(settings.hostKeys);
  std::string text, why;
  if (!hostKeys.empty() && !readText(hostKeys, text, why)) {
    faults.push_back(std::string(settingsFile) + ": HOSTKEYS=" + settings.hostKeys + " " + why);
  }
  for (const PhoneBookEntry& entry : settings.phoneBook) {
    const size_t before = faults.size();
    Script script;
    checkEntry(entry, script, faults);
    if (faults.size() != before) continue;
    std::string password, fault;
    if (usesPlaceholder(script, "{password}") && !readPassword(settings.passwords, entry.number, password, fault)) {
      faults.push_back(std::string(settingsFile) + ":" + std::to_string(entry.line) + ": [" + entry.number + "] " + fault);
    }
  }
  return faults;
}
}  // namespace

int configure() {
  const std::string existing = resolveExisting(settingsFile);
  const std::string host = existing.empty() ? resolveForCreation(settingsFile) : existing;
  if (existing.empty()) {
    std::ofstream out(host, std::ios::binary);
    out << settingsTemplate();
    if (!out) {
      say(std::string("Cannot write ") + settingsFile + ".");
      return exitCannotWrite;
    }
  }
  const std::string editor = editorCommand();
  Settings settings;
  for (;;) {
    if (!runEditor(editor, host)) {
      say("The editor \"" + editor + "\" could not be started; set VISUAL or EDITOR to your editor.");
      return exitConfigError;
    }
    settings = Settings{};
    const std::vector<std::string> faults = settingsFaults(settings);
    if (faults.empty()) break;
    say(std::string(settingsFile) + " has " + std::to_string(faults.size()) + (faults.size() == 1 ? " fault:" : " faults:"));
    for (const std::string& fault : faults) say("  " + fault);
    if (!askAgain()) {
      say(std::string(settingsFile) + " was kept with its faults.");
      return exitConfigError;
    }
  }
  say(std::string(settingsFile) + " is in order: " + std::to_string(settings.phoneBook.size()) +
      " board(s) in the phone book.");
  std::cout << "Press Enter to return." << std::flush;
  std::string line;
  std::getline(std::cin, line);
  return exitSuccess;
}
