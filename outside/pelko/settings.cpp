#include "settings.h"

#include <algorithm>

#include "platform/dos_paths.h"
#include "link.h"
#include "text_file.h"

namespace {
// A list is saved under a plain DOS name in the list directory, never elsewhere.
bool plainDosName(const std::string& name) {
  const size_t dot = name.find('.');
  const std::string stem = name.substr(0, dot);
  const std::string extension = dot == std::string::npos ? "" : name.substr(dot + 1);
  auto fits = [](const std::string& part, size_t most) {
    return part.size() <= most && part.find_first_of("\\/:*?\"<>|. ") == std::string::npos;
  };
  return !stem.empty() && fits(stem, 8) && fits(extension, 3);
}
}  // namespace

std::string withBackslash(std::string directory) {
  if (!directory.empty() && directory.back() != '\\') directory += '\\';
  return directory;
}

namespace {
// An address that holds two colons or more and no bracket: an IPv6 address written bare.
bool bareIpv6(std::string_view address) {
  return address.find('[') == std::string_view::npos && std::count(address.begin(), address.end(), ':') >= 2 + (address.rfind("ssh://", 0) == 0);
}

// A whole number from min to max, or -1.
long numberIn(const std::string& value, long min, long max) {
  if (value.empty() || value.size() > 9 || value.find_first_not_of("0123456789") != std::string::npos) return -1;
  const long number = std::stol(value);
  return number >= min && number <= max ? number : -1;
}

// The numbers of the top of PELKO.CFG: the list limit in kilobytes, the idle time and the call
// limit in seconds.
bool setNumber(Settings& settings, const std::string& key, const std::string& value, std::string& why) {
  if (key == "LISTLIMIT") {
    const long kilobytes = numberIn(value, 1, 1024 * 1024);
    if (kilobytes < 0) why = "LISTLIMIT=" + quotedPart(value) + " is not 1 to 1048576 (kilobytes)";
    else settings.listLimit = static_cast<size_t>(kilobytes) * 1024;
  } else if (key == "CONNECTTIME") {
    const long seconds = numberIn(value, 1, 600);
    if (seconds < 0) why = "CONNECTTIME=" + quotedPart(value) + " is not 1 to 600 (seconds)";
    else settings.connectSeconds = static_cast<int>(seconds);
  } else if (key == "CALLLIMIT") {
    const long seconds = numberIn(value, 0, 86400);
    if (seconds < 0) why = "CALLLIMIT=" + quotedPart(value) + " is not 0 (no limit) to 86400 (seconds)";
    else settings.callLimitSeconds = static_cast<int>(seconds);
  } else {
    const long seconds = numberIn(value, 5, 3600);
    if (seconds < 0) why = "TRANSFERIDLE=" + quotedPart(value) + " is not 5 to 3600 (seconds)";
    else settings.transferIdleSeconds = static_cast<int>(seconds);
  }
  return why.empty();
}
}  // namespace

bool parseSettings(const std::string& text, Settings& settings, std::vector<std::string>& errors) {
  const size_t errorsBefore = errors.size();
  int lineNumber = 0;
  PhoneBookEntry* entry = nullptr;
  bool inBoards = false;
  std::vector<std::string> keysSeen;  // of the top, or of the current section
  for (const std::string& raw : textLines(text)) {
    ++lineNumber;
    const std::string line = trimmed(raw);
    const std::string where = std::string(settingsFile) + ":" + std::to_string(lineNumber) + ": ";
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    if (line[0] == '[') {
      inBoards = true;
      keysSeen.clear();
      const std::string number = line.size() > 2 && line.back() == ']' ? line.substr(1, line.size() - 2) : "";
      if (number.empty() || number.size() > 14 || number.find_first_of(std::string(" \t[]\0", 5)) != std::string::npos) {
        errors.push_back(where + "a board's section is its number in brackets, up to 14 characters: [1-503-555-0142]");
        entry = nullptr;
      } else if (findBoard(settings, number) != nullptr) {
        errors.push_back(where + "the board " + number + " has a section already");
        entry = nullptr;
      } else {
        settings.phoneBook.push_back(PhoneBookEntry{number, "", "", "", "", "", lineNumber});
        entry = &settings.phoneBook.back();
      }
      continue;
    }
    const size_t equals = line.find('=');
    if (equals == std::string::npos) {
      errors.push_back(where + "expected KEY=VALUE, not \"" + quotedPart(line) + "\"");
      continue;
    }
    const std::string key = trimmed(line.substr(0, equals));
    const std::string value = trimmed(line.substr(equals + 1));
    std::string* slot = nullptr;
    bool number = false;
    if (inBoards && entry == nullptr) continue;  // inside a section already reported
    if (!inBoards) {
      if (key == "LISTS") slot = &settings.lists;
      else if (key == "DOWNLOADS") slot = &settings.downloads;
      else if (key == "BOARDS") slot = &settings.boards;
      else if (key == "PASSWORDS") slot = &settings.passwords;
      else if (key == "HOSTKEYS") slot = &settings.hostKeys;
      else number = key == "LISTLIMIT" || key == "TRANSFERIDLE" || key == "CALLLIMIT" || key == "CONNECTTIME";
    } else {
      if (key == "ADDRESS") slot = &entry->address;
      else if (key == "USER") slot = &entry->user;
      else if (key == "SCRIPT") slot = &entry->script;
      else if (key == "LIST") slot = &entry->list;
      else if (key == "KEY") slot = &entry->key;
    }
    std::string why;
    if (slot == nullptr && !number) {
      errors.push_back(where + "unknown setting " + quotedPart(key) +
                       (entry != nullptr ? " for a board (ADDRESS, USER, SCRIPT, LIST, KEY)"
                                         : " (LISTS, DOWNLOADS, BOARDS, PASSWORDS, HOSTKEYS, LISTLIMIT, TRANSFERIDLE, CALLLIMIT, CONNECTTIME come before the boards)"));
    } else if (std::find(keysSeen.begin(), keysSeen.end(), key) != keysSeen.end()) {
      errors.push_back(where + key + " is set twice" + (entry != nullptr ? " for the board " + entry->number : ""));
    } else if (value.empty()) {
      errors.push_back(where + key + " has no value");
    } else if (value.find('\0') != std::string::npos) {
      errors.push_back(where + key + " holds a NUL byte");
    } else if (number && !setNumber(settings, key, value, why)) {
      errors.push_back(where + why);
    } else if (slot != nullptr) {
      *slot = value;
    }
    keysSeen.push_back(key);
  }
  settings.lists = withBackslash(settings.lists);
  settings.downloads = withBackslash(settings.downloads);
  settings.boards = withBackslash(settings.boards);
  return errors.size() == errorsBefore;
}

bool loadSettings(Settings& settings, std::vector<std::string>& errors) {
  const std::string host = resolveExisting(settingsFile);
  if (host.empty()) return true;
  std::string text, why;
  if (!readText(host, text, why)) {
    errors.push_back(std::string(settingsFile) + " " + why);
    return false;
  }
  return parseSettings(text, settings, errors);
}

bool loadBoardScript(const PhoneBookEntry& entry, Script& script, std::vector<std::string>& errors) {
  std::string text;
  const std::string host = resolveExisting(entry.script);
  std::string why = "was not found";
  if (host.empty() || !readText(host, text, why)) {
    errors.push_back(std::string(settingsFile) + ":" + std::to_string(entry.line) + ": [" + entry.number +
                     "] SCRIPT=" + entry.script + " " + why);
    return false;
  }
  std::vector<std::string> faults;
  const bool parsed = parseScript(text, script, faults);
  for (const std::string& fault : faults) errors.push_back(entry.script + ":" + fault);
  return parsed;
}

const PhoneBookEntry* findBoard(const Settings& settings, const std::string& number) {
  for (const PhoneBookEntry& entry : settings.phoneBook) {
    if (entry.number == number) return &entry;
  }
  return nullptr;
}

void checkEntry(const PhoneBookEntry& entry, Script& script, std::vector<std::string>& errors) {
  const std::string where = std::string(settingsFile) + ":" + std::to_string(entry.line) + ": [" + entry.number + "] ";
  BoardAddress address;
  if (entry.address.empty()) errors.push_back(where + "needs ADDRESS=host[:port] or ssh://host[:port]");
  else if (!parseBoardAddress(entry.address, address))
    errors.push_back(where + "ADDRESS=" + quotedPart(entry.address) + " is not host[:port] nor ssh://host[:port]" +
                     (bareIpv6(entry.address) ? " (an IPv6 address goes in brackets: [::1]:2323)" : ""));
  if (!entry.key.empty() && address.transport != Transport::ssh) errors.push_back(where + "KEY= is for SSH boards (ADDRESS=ssh://...)");
  if (!entry.key.empty() && resolveExisting(entry.key).empty()) errors.push_back(where + "KEY=" + quotedPart(entry.key) + " was not found");
  if (entry.list.empty()) errors.push_back(where + "needs LIST=, the name its new-file list is saved under");
  else if (!plainDosName(entry.list)) errors.push_back(where + "LIST=" + quotedPart(entry.list) + " must be a plain 8.3 name such as NEWFILES.TXT");
  if (entry.script.empty()) {
    errors.push_back(where + "needs SCRIPT=, the file of its login script");
    return;
  }
  if (!loadBoardScript(entry, script, errors)) return;
  if (!sectionHas(script, listSteps, StepKind::capture)) {
    errors.push_back(entry.script + ": the [list] section needs a capture step for the new-file list");
  }
  if (usesPlaceholder(script, "{user}") && entry.user.empty()) errors.push_back(where + "its script sends {user}: needs USER=");
}

std::string settingsTemplate() {
  return "; PELKO.CFG - where Pelko puts what it fetches, and its phone book.\r\n"
         "; Lines starting with ; are comments.  Paths are DOS paths, as Kestrin names files.\r\n"
         ";\r\n"
         "; The new-file lists (keep this the same as Kestrin's list directory):\r\n"
         "LISTS=C:\\PELKO\\\r\n"
         "; The downloaded files:\r\n"
         "DOWNLOADS=C:\\PELKO\\FILES\\\r\n"
         "; The demo's simulated boards, one folder per number:\r\n"
         "BOARDS=C:\\BBS\\\r\n"
         "; The passwords, one NUMBER=PASSWORD line per board.  Only you may read this file:\r\n"
         "; chmod 600 it, or Pelko refuses it.\r\n"
         "PASSWORDS=C:\\PELKO.PWD\r\n"
         "; The host keys of the SSH boards, as OpenSSH's known_hosts has them (plain or hashed\r\n"
         "; lines).  A board whose key is not here is refused: \"pelko trust NUMBER\" adds it.\r\n"
         "HOSTKEYS=C:\\PELKO.HKY\r\n"
         "; The most a new-file list may hold, in kilobytes (a board that never ends its list\r\n"
         "; is cut off there), and the seconds a transfer may go without new file data:\r\n"
         "LISTLIMIT=16384\r\n"
         "TRANSFERIDLE=60\r\n"
         "; The most seconds one call may take, however the board behaves (0 for no limit), so\r\n"
         "; that one slow board cannot hold a night of calls:\r\n"
         "CALLLIMIT=0\r\n"
         "; The seconds to reach a board: its connection, and for SSH its key exchange:\r\n"
         "CONNECTTIME=20\r\n"
         ";\r\n"
         "; One section per board you call over telnet or SSH, headed by its number exactly as it\r\n"
         "; stands in Kestrin's board directory:\r\n"
         ";\r\n"
         "; [1-503-555-0142]\r\n"
         "; ADDRESS=bbs.example.org:23       host, and the port when it is not 23; for SSH\r\n"
         ";                                  ssh://bbs.example.org (the port when not 22)\r\n"
         "; USER=JANE DOE                    what the script sends for {user}\r\n"
         "; SCRIPT=C:\\PELKO\\EXAMPLE.SCR      its login script (see \"man pelko\")\r\n"
         "; LIST=EXAMPLE.TXT                 the name its new-file list is saved under\r\n"
         "; KEY=C:\\PELKO\\EXAMPLE.KEY         for SSH: a private key (yours alone) instead of the\r\n"
         ";                                  password\r\n";
}
