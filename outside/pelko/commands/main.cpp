// Pelko, the auto-downloader that Kestrin runs: it calls a board, fetches its new-file list or
// the files named, sends the files of an upload list, and ends with exit code 0 when all went
// well. Boards of the phone book in PELKO.CFG are called over telnet and driven by their login
// scripts, with ZMODEM through lrzsz; the demo's boards are simulated from their folders.
#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "commands/config_command.h"
#include "commands/demo_board.h"
#include "exit_codes.h"
#include "session.h"
#include "settings.h"
#include "stop_signals.h"
#include "files/transcript.h"
#include "commands/trust_command.h"

namespace {
constexpr std::string_view helpText =
    "usage: pelko NUMBER *                 fetch the board's new-file list\n"
    "       pelko NUMBER FILE... [^@LIST]  download files (DOS wildcards work);\n"
    "                                      ^@LIST uploads every file the list names\n"
    "       pelko config                   edit PELKO.CFG, then check it\n"
    "       pelko trust NUMBER             show an SSH board's host key; trust it if\n"
    "                                      you say so\n"
    "       pelko --help                   this text\n"
    "       pelko --version                the version\n"
    "\n"
    "NUMBER is looked up as a folder of the demo's boards (BOARDS= in PELKO.CFG),\n"
    "then in the phone book of PELKO.CFG, whose boards are called over telnet or SSH\n"
    "and driven by their scripts.\n"
    "\n"
    "exit codes:\n"
    "%EXIT CODES%"
    "\n"
    "See pelko(1) for PELKO.CFG, the script language and the password file (before\n"
    "it is installed: man -l docs/pelko.1 in the source tree).\n";

// The exit codes in two columns (the first six, then the rest), each fitting 80 columns: a
// code's words that do not fit go on under them.
std::string exitCodesBlock() {
  constexpr int leftCodes = 6;
  constexpr size_t columnWidth = 37, rightWords = 80 - columnWidth - 4;
  std::vector<std::string> right;
  for (int code = leftCodes; code < exitCodeCount; ++code) {
    std::string_view words = exitCodeWords[static_cast<size_t>(code)];
    for (bool first = true; !words.empty(); first = false) {
      size_t cut = words.size() <= rightWords ? words.size() : words.rfind(' ', rightWords);
      if (cut == std::string_view::npos || cut == 0) cut = std::min(words.size(), rightWords);
      char number[8];
      std::snprintf(number, sizeof number, first ? "%2d  " : "    ", code);
      right.push_back(number + std::string(words.substr(0, cut)));
      words.remove_prefix(std::min(words.size(), cut + 1));
    }
  }
  std::string block;
  for (size_t row = 0; row < std::max<size_t>(leftCodes, right.size()); ++row) {
    std::string line(columnWidth, ' ');
    if (row < leftCodes) {
      char left[64];
      std::snprintf(left, sizeof left, "%4zu  %s", row, exitCodeWords[row].data());
      line.replace(0, std::strlen(left), left);
    }
    block += row < right.size() ? line + right[row] : line.substr(0, line.find_last_not_of(' ') + 1);
    block += '\n';
  }
  return block;
}

std::string usageText() {
  std::string text(helpText);
  const size_t at = text.find("%EXIT CODES%");
  return text.replace(at, std::string_view("%EXIT CODES%").size(), exitCodesBlock());
}

int call(const std::string& number, const std::vector<std::string>& requests) {
  Settings settings;
  std::vector<std::string> errors;
  if (!loadSettings(settings, errors)) {
    for (const std::string& error : errors) say(error);
    say("Run \"pelko config\" to put PELKO.CFG right.");
    return exitConfigError;
  }
  std::string commandLine = number;
  for (const std::string& request : requests) commandLine += " " + request;
  startCallLog(commandLine);  // every call, a demo board's too, so its reason can be read afterwards
  if (isDemoBoard(settings, number)) {
    const int result = callDemoBoard(settings, number, requests);
    sayResult(result);  // as a real call ends
    return result;
  }
  if (const PhoneBookEntry* entry = findBoard(settings, number)) return callRealBoard(settings, *entry, requests);
  say("No such board: " + number + " is neither in the phone book of PELKO.CFG nor a folder of " + settings.boards);
  return exitNoSuchBoard;
}
}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  signal(SIGPIPE, SIG_IGN);
  catchStopSignals();
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    std::cout << usageText();
    return exitSuccess;
  }
  if (args.size() == 1 && args[0] == "--version") {
    std::cout << "Pelko v" KESTRIN_RELEASE " (of Kestrin)\n";
    return exitSuccess;
  }
  if (args.size() == 1 && (args[0] == "config" || args[0] == "CONFIG")) return configure();
  if (args.size() == 2 && (args[0] == "trust" || args[0] == "TRUST")) return trustBoard(args[1]);
  if (args.size() < 2) {  // a usage error: the usage goes where errors go
    std::cerr << usageText();
    return exitUsage;
  }
  try {
    return call(args[0], std::vector<std::string>(args.begin() + 1, args.end()));
  } catch (const std::bad_alloc&) {
    say("Failed.  Pelko ran out of memory.  Exit code " + std::to_string(exitOverLimit) + ".");
    return exitOverLimit;
  }
}
