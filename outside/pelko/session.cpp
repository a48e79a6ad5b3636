#include "session.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include "platform/clock.h"
#include "files/downloads.h"
#include "exit_codes.h"
#include "platform/dos_paths.h"
#include "platform/host_files.h"
#include "script/script.h"
#include "files/secrets.h"
#include "stop_signals.h"
#include "transport/link.h"
#include "files/transcript.h"
#include "files/upload_list.h"
#include "files/work_files.h"
#include "zmodem/zmodem.h"

namespace {
// What a timeout quotes of the board's last words, and what is kept to cut that from.
constexpr size_t lastSeenShown = 120, lastSeenKept = 4096;
// What sz sends first: the start of its ZRQINIT header.
constexpr char zmodemStart[] = "**\x18" "B00";

struct Trigger {
  std::string text, reply;
  Failure failure = Failure::none;
};

// What an "on ... fail" text ends the call with: its exit code and the words that say so.
struct FailureEnd {
  int code;
  const char* said;
};
FailureEnd failureEnd(Failure failure) {
  switch (failure) {
    case Failure::busy: return {exitBusy, "busy."};
    case Failure::refused: return {exitLoginRefused, "login refused."};
    default: return {exitFileMissing, "file missing."};
  }
}

struct Call {
  BoardAddress address;
  Link link;
  std::string pending;  // received and not yet consumed by a step
  std::string lastSeen;  // the end of what the board sent (raw), for a timeout's message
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
};

// A name as a Unix shell takes it whole: in single quotes, but for the wildcards * and ?, which
// the shell is left to expand (my file*.txt is 'my file'*'.txt').
std::string shellQuoted(const std::string& name) {
  std::string quoted;
  bool open = false;
  for (const char c : name) {
    const bool wildcard = c == '*' || c == '?';
    if (wildcard == open) {
      quoted += '\'';
      open = !open;
    }
    quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  }
  return open ? quoted + '\'' : quoted;
}

std::string expanded(const Call& call, std::string text) {
  const std::pair<const char*, const std::string*> fills[] = {
      {"{user}", &call.user}, {"{password}", &call.password}, {"{files}", &call.files}, {"{quotedfiles}", &call.quotedFiles}};
  for (const auto& [name, value] : fills) {
    for (size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + value->size())) {
      text.replace(at, std::strlen(name), *value);
    }
  }
  return text;
}

void consume(Call& call, size_t length, std::string* sink) {
  if (sink != nullptr) sink->append(call.pending, 0, length);
  call.lastSeen.append(call.pending, 0, length);
  if (call.lastSeen.size() > lastSeenKept) call.lastSeen.erase(0, call.lastSeen.size() - lastSeenKept);
  call.pending.erase(0, length);
}

// Sends the text within the call's timeout; the exit code, having said what went wrong.
int sendToBoard(Call& call, std::string_view text) {
  switch (linkWrite(call.link, text, call.timeoutSeconds * 1000)) {
    case WriteResult::sent: return exitSuccess;
    case WriteResult::stopped: say("Stopped."); return exitNoConnection;
    case WriteResult::timeout:
      say("The board took nothing that Pelko sent for " + std::to_string(call.timeoutSeconds) + " seconds.");
      return exitScriptTimeout;
    case WriteResult::closed: break;
  }
  say("The board hung up.");
  return exitNoConnection;
}

// Waits until one of the targets comes, answering the standing "on" texts on the way. What is
// passed over goes to sink when there is one (a capture), without the "on" texts. A timeout
// names what was awaited: the first target, or `awaited` when it is given.
int waitFor(Call& call, const std::vector<std::string>& targets, std::string* sink, int seconds, size_t& which,
            const std::string& awaited = "") {
  const long long deadline = monotonicMilliseconds() + seconds * 1000LL;
  size_t longest = 1;
  for (const std::string& t : targets) longest = std::max(longest, t.size());
  for (const Trigger& t : call.triggers) longest = std::max(longest, t.text.size());
  for (;;) {
    size_t bestAt = std::string::npos, bestLength = 0;
    int best = -1;  // a target's index, or -2 - a trigger's
    for (size_t i = 0; i < targets.size(); ++i) {
      const size_t at = call.pending.find(targets[i]);
      if (at < bestAt) bestAt = at, bestLength = targets[i].size(), best = static_cast<int>(i);
    }
    for (size_t i = 0; i < call.triggers.size(); ++i) {
      const size_t at = call.pending.find(call.triggers[i].text);
      if (at < bestAt) bestAt = at, bestLength = call.triggers[i].text.size(), best = -2 - static_cast<int>(i);
    }
    if (best >= 0) {
      consume(call, bestAt, sink);
      consume(call, bestLength, nullptr);
      which = static_cast<size_t>(best);
      return exitSuccess;
    }
    if (best <= -2) {
      const Trigger& trigger = call.triggers[static_cast<size_t>(-2 - best)];
      consume(call, bestAt, sink);
      consume(call, bestLength, nullptr);
      if (trigger.failure != Failure::none) {
        const FailureEnd end = failureEnd(trigger.failure);
        say("The board sent \"" + shownText(trigger.text) + "\": " + end.said);
        return end.code;
      }
      say("  on \"" + shownText(trigger.text) + "\": sent \"" + shownText(trigger.reply) + "\"");
      if (const int sent = sendToBoard(call, expanded(call, trigger.reply)); sent != exitSuccess) return sent;
      continue;
    }
    if (call.pending.size() >= longest) consume(call, call.pending.size() - (longest - 1), sink);
    if (sink != nullptr && sink->size() > call.listLimit) {
      say("The new-file list passed " + std::to_string(call.listLimit / 1024) +
          " KB (LISTLIMIT= in PELKO.CFG) before \"" + shownText(targets[0]) + "\" came; the board may never end it.");
      return exitOverLimit;
    }
    const long long left = deadline - monotonicMilliseconds();
    const ReadResult read =
        left > 0 ? linkRead(call.link, call.pending, static_cast<int>(std::min(left, 250LL))) : ReadResult::timeout;
    if (stopRequested) {
      say("Stopped.");
      return exitNoConnection;
    }
    if (read == ReadResult::closed) {
      say("The board hung up.");
      return exitNoConnection;
    }
    if (read == ReadResult::timeout && left <= 0) {
      consume(call, call.pending.size(), sink);
      say("Timed out after " + std::to_string(seconds) + " seconds waiting for " +
          (awaited.empty() ? "\"" + shownText(targets[0]) + "\"" : awaited) + ".");
      say("The board last sent: \"" + shownText(maskedTail(call.lastSeen, lastSeenShown)) + "\"");
      return exitScriptTimeout;
    }
  }
}

int receiveFiles(Call& call, const Step& step) {
  std::vector<std::string> targets{zmodemStart};
  if (!step.text.empty()) targets.push_back(step.text);
  size_t which = 0;
  const int waited = waitFor(call, targets, nullptr, call.timeoutSeconds, which, "the board to start sending by ZMODEM");
  if (waited != exitSuccess) return waited;
  if (which == 1) {
    say("The board has nothing to send.");
    return exitSuccess;
  }
  call.pending.insert(0, zmodemStart);
  const DownloadRules& rules = call.downloads;
  const std::string privateDirectory = resumeDirectory(rules.directoryHost, call.number, call.files,
                                                       [&rules](const std::string& name) { return offerRefusal(rules, name).empty(); });
  if (privateDirectory.empty()) {
    say("Cannot write in " + call.downloads.directoryDos + " - check the download directory (pelko config).");
    return exitCannotWrite;
  }
  // Binary, upper case kept, no remote commands, no paths: what the board names lands here, and
  // a name Pelko refuses (a path, a hidden name) is skipped before rz sees it. rz runs
  // restricted, which also refuses any file that is there already, unless a part left by an
  // interrupted attempt is to be resumed; it refuses paths either way.
  const bool resuming = holdsParts(privateDirectory);
  const ZmodemTransfer transfer{{"rz", "--binary", "--keep-uppercase", resuming ? "--resume" : "--restricted", "--quiet"},
                                privateDirectory,
                                true,
                                call.transferIdleSeconds,
                                [&rules](const std::string& name) { return offerRefusal(rules, name); }};
  const RelayReport report = relayZmodem(call.link, call.pending, transfer);
  call.tooLarge.insert(call.tooLarge.end(), report.tooLarge.begin(), report.tooLarge.end());
  removeExecution(privateDirectory);
  const bool done = report.end == RelayEnd::done;
  if ((report.end == RelayEnd::programFailed || report.end == RelayEnd::stalled) && report.offersTaken.empty()) {
    // The board offered no file at all (its sender found none of those asked for and gave up,
    // at once or leaving rz to wait): the names that did not come are missing, not a broken
    // transfer.
    say("The board sent no file (" + report.why + ").");
    if (!holdsParts(privateDirectory)) removeWorkDirectory(privateDirectory);
    return exitSuccess;
  }
  // A receiver that ended early on a full disk (rz aborts there) is a file that found no room.
  if (!done && !stopRequested && !report.offersTaken.empty()) {
    if (const std::string noRoom = noRoomFor(rules, privateDirectory, report.offersTaken.back()); !noRoom.empty()) {
      say(noRoom);
      if (!holdsParts(privateDirectory)) removeWorkDirectory(privateDirectory);
      return exitCannotWrite;
    }
  }
  if (!done && !stopRequested) {
    say("The transfer failed: " + report.why +
        (holdsParts(privateDirectory) ? "; what came is kept apart, for the next attempt to resume." : "; nothing came of it."));
    return exitTransferFailed;
  }
  const int settled = settleReceived(rules, privateDirectory, done, report.offersTaken, call.received);
  if (!done) {
    say("The transfer failed: " + report.why + "; nothing of it was kept.");
    return exitTransferFailed;
  }
  return settled;
}

int sendFiles(Call& call) {
  if (call.uploads.empty()) {
    say("Nothing to upload.");
    return exitSuccess;
  }
  ZmodemTransfer transfer{{"sz", "--binary", "--quiet"}, ".", false, call.transferIdleSeconds, nullptr, 0,
                          static_cast<int>(call.uploads.size())};
  transfer.program.insert(transfer.program.end(), call.uploads.begin(), call.uploads.end());
  for (const std::string& file : call.uploads) transfer.sendingBytes += hostFileSize(file);
  const RelayReport report = relayZmodem(call.link, call.pending, transfer);
  if (report.end != RelayEnd::done) {
    say("The upload failed: " + report.why + ".");
    return exitTransferFailed;
  }
  for (const std::string& file : call.uploads) {
    say("Sent " + shownText(file.substr(file.rfind('/') + 1)) + ", " + std::to_string(hostFileSize(file)) + " bytes");
  }
  return exitSuccess;
}

int capture(Call& call, const Step& step) {
  const int seconds = step.seconds > 0 ? step.seconds : call.timeoutSeconds;
  size_t which = 0;
  std::string list;
  int result = waitFor(call, {step.text}, nullptr, seconds, which);
  if (result == exitSuccess) result = waitFor(call, {step.until}, &list, seconds, which);
  if (result != exitSuccess) return result;
  if (!replaceWholeFile(call.listHost, list)) {
    say("Cannot write " + call.listDos + " - check the list directory (pelko config).");
    return exitCannotWrite;
  }
  say("Received the new-file list, " + std::to_string(list.size()) + " bytes, saved as " + call.listDos);
  return exitSuccess;
}

int runStep(Call& call, const Step& step) {
  size_t which = 0;
  switch (step.kind) {
    case StepKind::timeout: call.timeoutSeconds = step.seconds; return exitSuccess;
    case StepKind::wait:
      return waitFor(call, {step.text}, nullptr, step.seconds > 0 ? step.seconds : call.timeoutSeconds, which);
    case StepKind::send: return sendToBoard(call, expanded(call, step.text));
    case StepKind::capture: return capture(call, step);
    case StepKind::zreceive: return receiveFiles(call, step);
    case StepKind::zsend: return sendFiles(call);
    case StepKind::onSend: call.triggers.push_back({step.text, step.reply, Failure::none}); return exitSuccess;
    case StepKind::onFail: call.triggers.push_back({step.text, "", step.failure}); return exitSuccess;
  }
  return exitSuccess;
}

int runSection(Call& call, const Script& script, ScriptSection section) {
  for (const Step& step : script.sections[section]) {
    say("[" + std::string(sectionNames[section]) + "] " + masked(step.source));
    const int result = runStep(call, step);
    if (result != exitSuccess) {
      say("The call stopped at line " + std::to_string(step.line) + " of " + call.scriptName + ".");
      return result;
    }
  }
  return exitSuccess;
}

// The upload list's files as host paths; false (having said which) when one is not there.
bool uploadFiles(const std::string& listDos, std::vector<std::string>& uploads) {
  std::vector<std::string> lines;
  if (!readUploadList(listDos, lines)) {
    say("Upload list not found: " + listDos);
    return false;
  }
  for (const std::string& line : lines) {
    const std::string host = resolveExisting(line);
    struct stat info;
    if (host.empty() || stat(host.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
      say("Upload list " + listDos + ": " + shownText(line) + " was not found.");
      return false;
    }
    uploads.push_back(host);
  }
  return true;
}

// Checks before dialling that the call can do what it is asked; the exit code.
int prepare(Call& call, const Settings& settings, const PhoneBookEntry& entry, const Script& script,
            const std::vector<std::string>& requests, std::vector<std::string>& downloads, bool& wantsList,
            bool& wantsUpload) {
  for (const std::string& request : requests) {
    if (request == "*") wantsList = true;
    else if (request.rfind("^@", 0) == 0) {
      wantsUpload = true;
      if (!uploadFiles(request.substr(2), call.uploads)) return exitFileMissing;
    } else if (!request.empty()) downloads.push_back(request);
  }
  const struct {
    bool wanted;
    ScriptSection section;
    StepKind step;
    const char* what;
  } needs[] = {{wantsList, listSteps, StepKind::capture, "[list] section with a capture step"},
               {!downloads.empty(), downloadSteps, StepKind::zreceive, "[download] section with a zreceive step"},
               {wantsUpload, uploadSteps, StepKind::zsend, "[upload] section with a zsend step"}};
  for (const auto& need : needs) {
    if (need.wanted && !sectionHas(script, need.section, need.step)) {
      say("The script " + entry.script + " has no " + need.what + ".");
      return exitConfigError;
    }
  }
  call.listDos = settings.lists + entry.list;
  call.listHost = resolveForCreation(call.listDos);
  call.listLimit = settings.listLimit;
  call.transferIdleSeconds = settings.transferIdleSeconds;
  DownloadRules& rules = call.downloads;
  rules.directoryDos = settings.downloads;
  rules.directoryHost = resolveExisting(settings.downloads);
  rules.patterns = downloads;
  if (wantsList && (call.listHost.empty() || !isDirectory(resolveExisting(settings.lists)))) {
    say("Cannot write " + call.listDos + " - check the list directory (pelko config).");
    return exitCannotWrite;
  }
  if (!downloads.empty() && (rules.directoryHost.empty() || !isDirectory(rules.directoryHost))) {
    say("Cannot write in " + settings.downloads + " - check the download directory (pelko config).");
    return exitCannotWrite;
  }
  // No board may send a file over the lists, the upload lists, the passwords, the host keys or
  // the settings.
  std::vector<std::string> guarded{call.listDos, settings.lists + "UP.LST", settings.passwords, settings.hostKeys,
                                   settingsFile, "PELKO.LOG", "PELKO.OLD"};
  for (const std::string& request : requests) {
    if (request.rfind("^@", 0) == 0) guarded.push_back(request.substr(2));
  }
  for (const std::string& name : downloads) {
    call.files += (call.files.empty() ? "" : " ") + name;
    call.quotedFiles += (call.quotedFiles.empty() ? "" : " ") + shellQuoted(name);
  }
  if (!rules.directoryHost.empty()) {
    rules.protectedNames = namesInDirectory(rules.directoryHost, guarded);
    // Nor a program that Kestrin or Pelko runs by name, wherever the download directory is.
    for (const char* program : {"PELKO", "LIST", "PKUNZIP"}) {
      for (const char* extension : {"", ".COM", ".EXE"}) rules.protectedNames.push_back(std::string(program) + extension);
    }
    rules.protectedNames.insert(rules.protectedNames.end(), {"RZ", "SZ"});
    removeStaleWork(rules.directoryHost);
    forgetOtherParts(rules.directoryHost, entry.number, call.files);
  }
  if (const std::string lists = resolveExisting(settings.lists); !lists.empty()) removeStaleWork(lists);
  call.user = entry.user;
  parseBoardAddress(entry.address, call.address);  // checked by checkEntry
  if (usesPlaceholder(script, "{password}") || (call.address.transport == Transport::ssh && entry.key.empty())) {
    std::string why;
    if (!readPassword(settings.passwords, entry.number, call.password, why)) {
      say(why);
      return exitConfigError;
    }
    hideInTranscript(call.password);
  }
  if (!entry.key.empty()) {  // a passphrase for the key, where the password file has one
    std::string why;
    bool absent = false;
    if (!readPassword(settings.passwords, entry.number + ".KEY", call.keyPassphrase, why, &absent) && !absent) {
      say(why);
      return exitConfigError;
    }
  }
  return exitSuccess;
}

// Each requested name must have brought at least one file; one that only a file too large
// for ZMODEM answered can never come (13), any other is missing (4).
int checkReceived(const Call& call, const std::vector<std::string>& downloads) {
  int result = exitSuccess;
  const auto matching = [](const std::vector<std::string>& names, const std::string& pattern) {
    return std::any_of(names.begin(), names.end(), [&](const std::string& name) { return requestMatches(name, pattern); });
  };
  for (const std::string& pattern : downloads) {
    if (matching(call.received, pattern)) continue;
    const bool tooLarge = matching(call.tooLarge, pattern);
    say("Not received: " + shownText(pattern) + (tooLarge ? " (too large for ZMODEM: no call can fetch it)" : ""));
    if (result != exitTooLarge) result = tooLarge ? exitTooLarge : exitFileMissing;
  }
  return result;
}

// The call's result as said last: a call cut off at CALLLIMIT= is a timeout, whatever step it
// stopped in.
int finishCall(const Settings& settings, int result) {
  if (callLimitPassed) {
    say("The call took longer than CALLLIMIT= allows (" + std::to_string(settings.callLimitSeconds) + " seconds).");
    result = exitScriptTimeout;
  }
  sayResult(result);
  return result;
}
}  // namespace

SshLogin sshLogin(const Settings& settings, const PhoneBookEntry& entry, const std::string& password,
                  const std::string& keyPassphrase) {
  return SshLogin{entry.user,
                  password,
                  entry.key.empty() ? "" : resolveExisting(entry.key),
                  keyPassphrase,
                  resolveForCreation(settings.hostKeys),
                  entry.key,
                  settings.hostKeys,
                  entry.number,
                  false};
}

int callRealBoard(const Settings& settings, const PhoneBookEntry& entry, const std::vector<std::string>& requests) {
  std::vector<std::string> errors;
  Script script;
  checkEntry(entry, script, errors);
  for (const std::string& error : errors) say(error);
  if (!errors.empty()) {
    say("Run \"pelko config\" to put PELKO.CFG right.");
    return exitConfigError;
  }
  Call call;
  call.scriptName = entry.script;
  call.number = entry.number;
  std::vector<std::string> downloads;
  bool wantsList = false, wantsUpload = false;
  int result = prepare(call, settings, entry, script, requests, downloads, wantsList, wantsUpload);
  if (result != exitSuccess) return result;

  std::string why;
  if (settings.callLimitSeconds > 0) stopAfter(static_cast<unsigned>(settings.callLimitSeconds));
  say("Calling " + entry.number + " at " + entry.address + " ...");
  result = linkConnect(call.link, call.address, sshLogin(settings, entry, call.password, call.keyPassphrase),
                       settings.connectSeconds, why);
  if (result != exitSuccess) {
    say(stopRequested ? "Stopped." : (result == exitNoConnection ? "No connection: " : "Refused: ") + why + ".");
    linkClose(call.link);
    return finishCall(settings, result);
  }
  say("Connected.");
  const struct {
    bool wanted;
    ScriptSection section;
  } order[] = {{true, openingSteps}, {true, loginSteps}, {wantsList, listSteps}, {!downloads.empty(), downloadSteps},
               {wantsUpload, uploadSteps}};
  for (const auto& part : order) {
    if (part.wanted && result == exitSuccess) result = runSection(call, script, part.section);
  }
  if (result == exitSuccess) result = checkReceived(call, downloads);
  // A board that refused, was busy or stopped answering is not asked to log off.
  if ((result == exitSuccess || result == exitFileMissing || result == exitCannotWrite || result == exitTooLarge) &&
      !linkClosed(call.link)) {
    const int loggedOff = runSection(call, script, logoffSteps);
    if (result == exitSuccess && loggedOff != exitSuccess && loggedOff != exitNoConnection) result = loggedOff;
  }
  linkClose(call.link);
  return finishCall(settings, result);
}
