// Pelko's exit codes, the one list of them: `pelko --help` lists them from here, Kestrin sizes
// its table of their meanings by it, and a test holds pelko(1) and PELKO.DOC to it. Kestrin
// takes 0 as success and calls again on anything else.
#pragma once
#include <array>
#include <string_view>

enum ExitCode : int {
  exitSuccess = 0,
  exitBusy = 1,            // the board said it is busy
  exitUsage = 2,           // a wrong command line
  exitNoConnection = 3,    // refused, unreachable, or the line dropped outside a transfer
  exitFileMissing = 4,     // a requested file, the upload list or one of its files was not there
  exitCannotWrite = 5,     // a list or a download could not be written
  exitLoginRefused = 6,    // the board refused the login
  exitScriptTimeout = 7,   // the board did not send what the script waited for in time
  exitTransferFailed = 8,  // a ZMODEM transfer broke or failed
  exitConfigError = 9,     // PELKO.CFG, a script or the password file is wrong
  exitNoSuchBoard = 10,    // the number is neither a demo board nor in the phone book
  exitHostKey = 11,        // an SSH board's host key is not trusted (unknown or changed)
  exitOverLimit = 12,      // the board sent more than a limit allows (a list past LISTLIMIT=)
  exitTooLarge = 13,       // a requested file is too large for ZMODEM (4 GiB or more): no call can fetch it
};
constexpr int exitCodeCount = exitTooLarge + 1;

// Each code in a few words, as `pelko --help` lists them.
constexpr std::array<std::string_view, exitCodeCount> exitCodeWords = {
    "success",
    "busy - call again",
    "wrong command line",
    "no connection (or it dropped)",
    "a requested file was missing",
    "a file could not be written",
    "login refused",
    "the script timed out",
    "a transfer failed",
    "configuration error (PELKO.CFG, the script, the password file)",
    "no such board",
    "an SSH board's host key is not trusted",
    "the board sent more than a limit allows",
    "a file too large for ZMODEM (4 GiB up)",
};
