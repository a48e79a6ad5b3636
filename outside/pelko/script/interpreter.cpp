// The script's steps run on a call: waits that answer the standing "on" texts, sends, the
// capture of the new-file list, and the transfers.
#include "script/call.h"

#include <algorithm>
#include <cstring>

#include "exit_codes.h"
#include "files/transcript.h"
#include "files/work_files.h"
#include "platform/terminal/clock.h"
#include "platform/dos/host_files.h"
#include "stop_signals.h"
#include "zmodem/zmodem.h"

namespace {
// What a timeout quotes of the board's last words, and what is kept to cut that from.
constexpr size_t lastSeenShown = 120, lastSeenKept = 4096;
// What sz sends first: the start of its ZRQINIT header.
constexpr char zmodemStart[] = "**\x18" "B00";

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

}  // namespace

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

