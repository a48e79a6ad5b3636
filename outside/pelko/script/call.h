// A call under way, as the script's steps see it: the line, what the board sent and no step
// has taken yet, the standing "on" answers, and what the steps fill in and read.
#pragma once
#include <string>
#include <vector>

#include "files/downloads.h"
#include "script/screen_text.h"
#include "script/script.h"
#include "transport/link.h"

// A standing "on" text: the reply it gets, or the failure it ends the call with.
struct Trigger {
  std::string text, reply;
  Failure failure = Failure::none;
};

struct Call {
  Link link;
  std::string pending;  // received and not yet consumed by a step
  std::string lastSeen;  // the end of what the board sent (raw), for a timeout's message
  ScreenText screen;     // what the board's bytes show, fed as far as `fed` bytes of pending
  size_t fed = 0;
  std::string shownSince;  // the rows ended since the last match, each with an LF (bounded)
  std::vector<Trigger> triggers;
  int timeoutSeconds = 30;
  size_t listLimit = 0;
  int transferIdleSeconds = 60;
  std::string user, password, files;
  std::string keyPassphrase;  // a key file's, from the password file
  std::string quotedFiles;  // the names quoted for a Unix shell, their wildcards left to it
  std::string listDos, listHost;
  DownloadRules downloads;
  std::vector<std::string> uploads;  // host paths
  std::vector<std::string> received;
  std::vector<std::string> tooLarge;  // offered, but too large for ZMODEM
  std::string scriptName;  // the script's DOS path, to say where a call stopped
  std::string number;      // the board's, for its resume directory
  std::string protocol = "ZMODEM";  // how files move: ZMODEM, YMODEM or XMODEM
};

// Runs the section's steps, saying each; the exit code of the first that fails (having said
// where the call stopped), else 0.
int runSection(Call& call, const Script& script, ScriptSection section);
// A name as a Unix shell takes it whole: in single quotes, but for the wildcards * and ?, which
// the shell is left to expand (my file*.txt is 'my file'*'.txt').
std::string shellQuoted(const std::string& name);
