// PELKO.CFG: where lists and downloads go, where the demo boards live, the password file, and
// the phone book, one section per board headed by its number exactly as Kestrin passes it:
//
//   LISTS=C:\PELKO\   (the list directory)
//   DOWNLOADS=C:\PELKO\FILES\   (the download directory)
//   BOARDS=C:\BBS\   (the demo's boards)
//   PASSWORDS=C:\PELKO.PWD
//   HOSTKEYS=C:\PELKO.HKY   (the SSH boards' host keys, as OpenSSH's known_hosts has them)
//   LISTLIMIT=16384   (the most a new-file list may hold, in kilobytes)
//   TRANSFERIDLE=60   (seconds a transfer may go without new file data)
//   CALLLIMIT=0   (the most seconds a whole call may take; 0 for no limit)
//   CONNECTTIME=20   (seconds to reach a board: the connection and, for SSH, its key exchange)
//   PROXY=socks5://127.0.0.1:9050   (a SOCKS5 proxy for every board, or none, the default)
//   [1-503-555-0142]
//   ADDRESS=bbs.example.org:23   (or ssh://bbs.example.org[:22] for an SSH board)
//   USER=JANE DOE
//   SCRIPT=C:\PELKO\EXAMPLE.SCR
//   LIST=EXAMPLE.TXT
//   KEY=C:\PELKO\BOARD.KEY   (an SSH board's private key, instead of a password)
//   CHARSET=UTF-8   (what the board's text is in; CP437 when not given)
//   PROXY=none   (this board's own proxy, or none to call it directly)
//   PROTOCOL=ZMODEM   (or YMODEM, XMODEM: how the board moves files)
//
// Lines starting with ; or # are comments. Paths are DOS paths, as Kestrin names files.
#pragma once
#include <string>
#include <vector>

#include "script/script.h"
#include "transport/address.h"

constexpr const char* settingsFile = "PELKO.CFG";

struct PhoneBookEntry {
  std::string number, address, user, script, list;
  std::string key;  // KEY=, an SSH board's private key file (a DOS path), instead of a password
  std::string charset;  // CHARSET=, what the board's text is in: CP437 (or empty) or UTF-8
  std::string proxy;    // PROXY=: socks5://HOST:PORT or none; the top's when the section gives none
  std::string protocol;  // PROTOCOL=: how files move, ZMODEM (or empty), YMODEM or XMODEM
  int line = 0;  // where its section starts
  BoardAddress location;  // ADDRESS= as read with the settings: no transport when it cannot be read
};

struct Settings {
  std::string lists = "C:\\PELKO\\";
  std::string downloads = "C:\\PELKO\\FILES\\";
  std::string boards = "C:\\BBS\\";
  std::string passwords = "C:\\PELKO.PWD";
  std::string hostKeys = "C:\\PELKO.HKY";  // the SSH boards' host keys, in known_hosts form
  size_t listLimit = 16 * 1024 * 1024;
  int transferIdleSeconds = 60;
  int callLimitSeconds = 0;  // 0: none
  int connectSeconds = 20;
  std::string proxy = "none";  // PROXY=, every board's unless its own says otherwise
  std::vector<PhoneBookEntry> phoneBook;
};

// Reads PELKO.CFG (the defaults when there is none); each fault is appended to errors as
// "PELKO.CFG:LINE: what is wrong".
bool loadSettings(Settings& settings, std::vector<std::string>& errors);
// The same for the text of a PELKO.CFG.
bool parseSettings(const std::string& text, Settings& settings, std::vector<std::string>& errors);
// The phone book's entry for the number, or null.
const PhoneBookEntry* findBoard(const Settings& settings, const std::string& number);
// Reads and parses the entry's script; false with its faults ("SCRIPT:LINE: what") in errors.
bool loadBoardScript(const PhoneBookEntry& entry, Script& script, std::vector<std::string>& errors);
// Checks an entry in depth: its address, its list name, its script (read and parsed into
// script) and the user name the script may need. Faults go to errors.
void checkEntry(const PhoneBookEntry& entry, Script& script, std::vector<std::string>& errors);
// The board's transfer protocol as its word: "ZMODEM", "YMODEM" or "XMODEM".
std::string boardProtocol(const PhoneBookEntry& entry);
// The board sends its text in UTF-8 (CHARSET=UTF-8).
bool utf8Board(const PhoneBookEntry& entry);
// A directory path with its closing backslash.
std::string withBackslash(std::string directory);
// The commented PELKO.CFG that "pelko config" starts from.
std::string settingsTemplate();
