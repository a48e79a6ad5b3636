// Pelko, the auto-downloader that Kestrin runs: it calls a board, fetches its new-file list or
// the files named, sends the files of an upload list, and ends with exit code 0 when all went
// well. Boards of the phone book in PELKO.CFG are called over telnet and driven by their login
// scripts, with ZMODEM through lrzsz; the demo's boards are simulated from their folders.
#include <signal.h>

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
constexpr const char* helpText =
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
    "   0  success                         6  login refused\n"
    "   1  busy - call again               7  the script timed out\n"
    "   2  wrong command line              8  a transfer failed\n"
    "   3  no connection (or it dropped)   9  configuration error (PELKO.CFG, the\n"
    "                                         script, the password file)\n"
    "   4  a requested file was missing   10  no such board\n"
    "   5  a file could not be written    11  an SSH board's host key is not trusted\n"
    "                                     12  the board sent more than a limit allows\n"
    "                                     13  a file too large for ZMODEM (4 GiB up)\n"
    "\n"
    "See pelko(1) for PELKO.CFG, the script language and the password file.\n";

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
    std::cout << helpText;
    return exitSuccess;
  }
  if (args.size() == 1 && args[0] == "--version") {
    std::cout << "Pelko v" KESTRIN_RELEASE " (of Kestrin)\n";
    return exitSuccess;
  }
  if (args.size() == 1 && (args[0] == "config" || args[0] == "CONFIG")) return configure();
  if (args.size() == 2 && (args[0] == "trust" || args[0] == "TRUST")) return trustBoard(args[1]);
  if (args.size() < 2) {  // a usage error: the usage goes where errors go
    std::cerr << helpText;
    return exitUsage;
  }
  try {
    return call(args[0], std::vector<std::string>(args.begin() + 1, args.end()));
  } catch (const std::bad_alloc&) {
    say("Failed.  Pelko ran out of memory.  Exit code " + std::to_string(exitOverLimit) + ".");
    return exitOverLimit;
  }
}
