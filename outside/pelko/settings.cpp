#include "settings.h"

#include <algorithm>

#include "files/text_file.h"
#include "platform/dos/ascii.h"
#include "platform/dos/dos_paths.h"
#include "transport/proxy.h"
#include "transport/transport.h"

namespace {
// A list is saved under a plain DOS name in the list directory, never elsewhere.
bool plainDosName(const std::string& name) {
  // Only the first dot divides the name, so a second one lands in the extension and is refused
  // there: A.B.C gives the extension B.C. NEWFILES.TXT passes with 8 and 3 characters, LIST passes
  // without an extension, and .TXT fails for its empty stem.
  const size_t dot = name.find('.');
  const std::string stem = name.substr(0, dot);
  const std::string extension = dot == std::string::npos ? "" : name.substr(dot + 1);
  auto fits = [](const std::string& part, size_t most) {
    return part.size() <= most && part.find_first_of("\\/:*?\"<>|. ") == std::string::npos;
  };
  return !stem.empty() && fits(stem, 8) && fits(extension, 3);
}
}  // namespace

std::string boardProtocol(const PhoneBookEntry& entry) { return entry.protocol.empty() ? "ZMODEM" : asciiUpperCase(entry.protocol); }

bool utf8Board(const PhoneBookEntry& entry) { return asciiUpperCase(entry.charset) == "UTF-8"; }

// An empty path stays empty instead of turning into the root, and a path that already ends in a
// backslash is returned unchanged, so a second call does no harm.
std::string withBackslash(std::string directory) {
  if (!directory.empty() && directory.back() != '\\') directory += '\\';
  return directory;
}

namespace {
// An address that holds two colons or more and no bracket: an IPv6 address written bare.
bool bareIpv6(std::string_view address) {
  const size_t scheme = address.find("://");
  if (scheme != std::string_view::npos) address.remove_prefix(scheme + 3);
  return address.find('[') == std::string_view::npos && std::count(address.begin(), address.end(), ':') >= 2;
}

// A whole number from min to max, or -1.
long numberIn(const std::string& value, long min, long max) {
  // At most nine digits reach std::stol, so the number cannot overflow a long, and the digit test
  // keeps stol from throwing. As -1 marks a fault, min must not be negative.
  if (value.empty() || value.size() > 9 || value.find_first_not_of("0123456789") != std::string::npos) return -1;
  const long number = std::stol(value);
  return number >= min && number <= max ? number : -1;
}

// The settings of the top of PELKO.CFG, in the template's order: a path, or a whole number
// within bounds (in the unit the message names), each with the comment lines the template puts
// before it.
struct TopSetting {
  const char* key;
  std::string Settings::*path;  // null for a number
  long least, most;
  const char* unit;
  void (*store)(Settings&, long);
  long (*stored)(const Settings&);
  const char* comment;
};
const TopSetting topSettings[] = {
    {"LISTS", &Settings::lists, 0, 0, nullptr, nullptr, nullptr,
     "; The new-file lists (keep this the same as Kestrin's list directory):\r\n"},
    {"DOWNLOADS", &Settings::downloads, 0, 0, nullptr, nullptr, nullptr, "; The downloaded files:\r\n"},
    {"BOARDS", &Settings::boards, 0, 0, nullptr, nullptr, nullptr, "; The demo's simulated boards, one folder per number:\r\n"},
    {"PASSWORDS", &Settings::passwords, 0, 0, nullptr, nullptr, nullptr,
     "; The passwords, one NUMBER=PASSWORD line per board.  Only you may read this file:\r\n"
     "; chmod 600 it, or Pelko refuses it.\r\n"},
    {"HOSTKEYS", &Settings::hostKeys, 0, 0, nullptr, nullptr, nullptr,
     "; The host keys of the SSH boards, as OpenSSH's known_hosts has them (plain or hashed\r\n"
     "; lines).  A board whose key is not here is refused: \"pelko trust NUMBER\" adds it.\r\n"},
    {"LISTLIMIT", nullptr, 1, 1024 * 1024, "kilobytes",
     [](Settings& s, long n) { s.listLimit = static_cast<size_t>(n) * 1024; },
     [](const Settings& s) { return static_cast<long>(s.listLimit / 1024); },
     "; The most a new-file list may hold, in kilobytes (a board that never ends its list\r\n"
     "; is cut off there), and the seconds a transfer may go without new file data:\r\n"},
    {"TRANSFERIDLE", nullptr, 5, 3600, "seconds", [](Settings& s, long n) { s.transferIdleSeconds = static_cast<int>(n); },
     [](const Settings& s) { return static_cast<long>(s.transferIdleSeconds); }, ""},
    {"CALLLIMIT", nullptr, 0, 86400, "seconds", [](Settings& s, long n) { s.callLimitSeconds = static_cast<int>(n); },
     [](const Settings& s) { return static_cast<long>(s.callLimitSeconds); },
     "; The most seconds one call may take, however the board behaves (0 for no limit), so\r\n"
     "; that one slow board cannot hold a night of calls:\r\n"},
    {"CONNECTTIME", nullptr, 1, 600, "seconds", [](Settings& s, long n) { s.connectSeconds = static_cast<int>(n); },
     [](const Settings& s) { return static_cast<long>(s.connectSeconds); },
     "; The seconds to reach a board: its connection, and for SSH its key exchange:\r\n"},
    {"PROXY", &Settings::proxy, 0, 0, nullptr, nullptr, nullptr,
     "; A SOCKS5 proxy that every board is called through, or none: socks5://127.0.0.1:9050\r\n"
     "; for Tor's (.onion boards), whose names the proxy looks up, never Pelko.  Its user\r\n"
     "; name and password, if it wants them, go in the password file as proxy=USER:PASSWORD:\r\n"},
};

// The settings of a board's section, each with the template's example of it and its comment.
struct BoardSetting {
  const char* key;
  std::string PhoneBookEntry::*value;
  const char* example;
  const char* comment;  // its lines after the first begin ";" and the column of the first
};
const BoardSetting boardSettings[] = {
    {"ADDRESS", &PhoneBookEntry::address, "bbs.example.org:23",
     "host, and the port when it is not 23 (telnet); or\r\n"
     ";                                  ssh://bbs.example.org (the port when not 22),\r\n"
     ";                                  rlogin://bbs.example.org (when not 513),\r\n"
     ";                                  raw://bbs.example.org:PORT (no negotiation),\r\n"
     ";                                  telnets://bbs.example.org (TLS, when not 992),\r\n"
     ";                                  wss://bbs.example.org/PATH (a WebSocket, 443)"},
    {"USER", &PhoneBookEntry::user, "JANE DOE", "what the script sends for {user}"},
    {"SCRIPT", &PhoneBookEntry::script, "C:\\PELKO\\EXAMPLE.SCR", "its login script (see \"man pelko\")"},
    {"LIST", &PhoneBookEntry::list, "EXAMPLE.TXT", "the name its new-file list is saved under"},
    {"KEY", &PhoneBookEntry::key, "C:\\PELKO\\EXAMPLE.KEY",
     "for SSH: a private key (yours alone) instead of the\r\n"
     ";                                  password"},
    {"CHARSET", &PhoneBookEntry::charset, "CP437", "what its text is in: CP437, or UTF-8"},
    {"PROTOCOL", &PhoneBookEntry::protocol, "ZMODEM",
     "how it moves files: ZMODEM, YMODEM (names, no\r\n"
     ";                                  resume) or XMODEM (one file, no name)"},
    {"PROXY", &PhoneBookEntry::proxy, "none",
     "its own proxy (socks5://HOST:PORT), or none to call\r\n"
     ";                                  it directly; the top's PROXY= when not given"},
};

// The keys of a table, for a message: "A, B, C".
template <typename Table>
std::string keysOf(const Table& table) {
  std::string keys;
  for (const auto& setting : table) keys += std::string(keys.empty() ? "" : ", ") + setting.key;
  return keys;
}

// A number of the top: stored, or why it is not one.
bool setNumber(Settings& settings, const TopSetting& setting, const std::string& value, std::string& why) {
  const long number = numberIn(value, setting.least, setting.most);
  if (number < 0) {
    why = std::string(setting.key) + "=" + quotedPart(value) + " is not " +
          (setting.least == 0 ? "0 (no limit)" : std::to_string(setting.least)) + " to " + std::to_string(setting.most) + " (" +
          setting.unit + ")";
    return false;
  }
  setting.store(settings, number);
  return true;
}

// A board's section head, "[NUMBER]": its new entry, or null (having said why) for a head that
// cannot be one.
PhoneBookEntry* newSection(Settings& settings, const std::string& line, int lineNumber, const std::string& where,
                           std::vector<std::string>& errors) {
  const std::string number = line.size() > 2 && line.back() == ']' ? line.substr(1, line.size() - 2) : "";
  if (number.empty() || number.size() > 14 || number.find_first_of(std::string(" \t[]\0", 5)) != std::string::npos) {
    errors.push_back(where + "a board's section is its number in brackets, up to 14 characters: [1-503-555-0142]");
    return nullptr;
  }
  if (findBoard(settings, number) != nullptr) {
    errors.push_back(where + "the board " + number + " has a section already");
    return nullptr;
  }
  settings.phoneBook.push_back(PhoneBookEntry{number, "", "", "", "", "", "", "", "", lineNumber, {}});
  return &settings.phoneBook.back();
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
      entry = newSection(settings, line, lineNumber, where, errors);
      continue;
    }
    const size_t equals = line.find('=');
    if (equals == std::string::npos) {
      errors.push_back(where + "expected KEY=VALUE, not \"" + quotedPart(line) + "\"");
      continue;
    }
    const std::string key = trimmed(line.substr(0, equals));
    const std::string value = trimmed(line.substr(equals + 1));
    if (inBoards && entry == nullptr) continue;  // inside a section already reported
    std::string* slot = nullptr;
    const TopSetting* number = nullptr;
    if (!inBoards) {
      for (const TopSetting& setting : topSettings) {
        if (key != setting.key) continue;
        if (setting.path != nullptr) slot = &(settings.*setting.path);
        else number = &setting;
      }
    } else {
      for (const BoardSetting& setting : boardSettings) {
        if (key == setting.key) slot = &(entry->*setting.value);
      }
    }
    std::string why;
    if (slot == nullptr && number == nullptr) {
      errors.push_back(where + "unknown setting " + quotedPart(key) +
                       (entry != nullptr ? " for a board (" + keysOf(boardSettings) + ")"
                                         : " (" + keysOf(topSettings) + " come before the boards)"));
    } else if (std::find(keysSeen.begin(), keysSeen.end(), key) != keysSeen.end()) {
      errors.push_back(where + key + " is set twice" + (entry != nullptr ? " for the board " + entry->number : ""));
    } else if (value.empty()) {
      errors.push_back(where + key + " has no value");
    } else if (value.find('\0') != std::string::npos) {
      errors.push_back(where + key + " holds a NUL byte");
    } else if (number != nullptr && !setNumber(settings, *number, value, why)) {
      errors.push_back(where + why);
    } else if (slot != nullptr) {
      *slot = value;
    }
    keysSeen.push_back(key);
  }
  for (PhoneBookEntry& board : settings.phoneBook) {
    parseBoardAddress(board.address, board.location);
    if (board.proxy.empty()) board.proxy = settings.proxy;  // the top's, unless its own is given
  }
  settings.lists = withBackslash(settings.lists);
  settings.downloads = withBackslash(settings.downloads);
  settings.boards = withBackslash(settings.boards);
  return errors.size() == errorsBefore;
}

bool loadSettings(Settings& settings, std::vector<std::string>& errors) {
  const std::string host = resolveExisting(settingsFile);
  // Having no file is no fault: settings keeps what it held, which in a fresh Settings is the
  // defaults.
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
  // When the path resolves to nothing, readText is not called and this text becomes the reason.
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

// Numbers are compared as text, so 1-503-555-0142 and 15035550142 are different boards. The
// pointer leads into phoneBook and must not be kept once that vector changes.
const PhoneBookEntry* findBoard(const Settings& settings, const std::string& number) {
  for (const PhoneBookEntry& entry : settings.phoneBook) {
    if (entry.number == number) return &entry;
  }
  return nullptr;
}

void checkEntry(const PhoneBookEntry& entry, Script& script, std::vector<std::string>& errors) {
  const std::string where = std::string(settingsFile) + ":" + std::to_string(entry.line) + ": [" + entry.number + "] ";
  const Transport* transport = entry.location.transport;
  if (entry.address.empty()) errors.push_back(where + "needs ADDRESS=" + addressForms(" or "));
  else if (transport == nullptr)
    errors.push_back(where + "ADDRESS=" + quotedPart(entry.address) + " is not " + addressForms(" nor ") +
                     (bareIpv6(entry.address) ? " (an IPv6 address goes in brackets: [::1]:2323)" : ""));
  if (!entry.key.empty() && (transport == nullptr || !transport->logsIn)) errors.push_back(where + "KEY= is for SSH boards (ADDRESS=ssh://...)");
  if (!entry.key.empty() && resolveExisting(entry.key).empty()) errors.push_back(where + "KEY=" + quotedPart(entry.key) + " was not found");
  if (!entry.charset.empty() && !utf8Board(entry) && asciiUpperCase(entry.charset) != "CP437") {
    errors.push_back(where + "CHARSET=" + quotedPart(entry.charset) + " is CP437 or UTF-8");
  }
  if (const std::string protocol = boardProtocol(entry); protocol != "ZMODEM" && protocol != "YMODEM" && protocol != "XMODEM") {
    errors.push_back(where + "PROTOCOL=" + quotedPart(entry.protocol) + " is ZMODEM, YMODEM or XMODEM" +
                     (protocol == "YMODEM-G" ? " (YMODEM-G wants a receiver that lrzsz does not have)" : ""));
  }
  if (Proxy proxy; !entry.proxy.empty() && !parseProxy(entry.proxy, proxy)) {
    errors.push_back(where + "PROXY=" + quotedPart(entry.proxy) + " is not socks5://HOST:PORT nor none");
  }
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
  const Settings defaults;
  std::string text =
      "; PELKO.CFG - where Pelko puts what it fetches, and its phone book.\r\n"
      "; Lines starting with ; are comments.  Paths are DOS paths, as Kestrin names files.\r\n"
      ";\r\n";
  for (const TopSetting& setting : topSettings) {
    text += std::string(setting.comment) + setting.key + "=" +
            (setting.path != nullptr ? defaults.*setting.path : std::to_string(setting.stored(defaults))) + "\r\n";
  }
  text +=
      ";\r\n"
      "; One section per board you call over telnet or SSH, headed by its number exactly as it\r\n"
      "; stands in Kestrin's board directory:\r\n"
      ";\r\n"
      "; [1-503-555-0142]\r\n";
  constexpr size_t commentColumn = 33;  // where each example's comment starts, after "; "
  for (const BoardSetting& setting : boardSettings) {
    std::string example = std::string(setting.key) + "=" + setting.example;
    example.resize(std::max(example.size() + 1, commentColumn), ' ');
    text += "; " + example + setting.comment + "\r\n";
  }
  return text;
}
