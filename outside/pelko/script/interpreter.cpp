// The script's steps run on a call: the capture of the new-file list and the transfers, with the
// waits and sends of script/waits.cpp.
#include "script/call.h"

#include "exit_codes.h"
#include "files/transcript.h"
#include "files/work_files.h"
#include "platform/dos/host_files.h"
#include "stop_signals.h"
#include "script/waits.h"
#include "zmodem/zmodem.h"

namespace {
// What sz sends first: the start of its ZRQINIT header.
constexpr char zmodemStart[] = "**\x18" "B00";

// The call's own directory beside the downloads, where the receiver writes (and a part waits
// to be resumed); empty, having said why, when it cannot be made.
std::string receivingDirectory(const Call& call) {
  const DownloadRules& rules = call.downloads;
  std::string directory = resumeDirectory(rules.directoryHost, call.number, call.files,
                                          [&rules](const std::string& name) { return offerRefusal(rules, name).empty(); });
  if (directory.empty()) say("Cannot write in " + rules.directoryDos + " - check the download directory (pelko config).");
  return directory;
}

// YMODEM or XMODEM: rz in the protocol's mode starts at once (the receiver opens these), and
// what it leaves is judged and settled as ZMODEM's files are. Neither can resume: a transfer
// that breaks leaves nothing. XMODEM's file takes the one name asked for.
int receiveByBlocks(Call& call) {
  const DownloadRules& rules = call.downloads;
  const std::string privateDirectory = receivingDirectory(call);
  if (privateDirectory.empty()) return exitCannotWrite;
  const bool xmodem = call.protocol == "XMODEM";
  ZmodemTransfer transfer{{"rz", xmodem ? "--xmodem" : "--ymodem", "--binary", "--keep-uppercase", "--restricted", "--quiet"},
                          privateDirectory, true, call.transferIdleSeconds, nullptr};
  transfer.zmodem = false;
  if (xmodem) transfer.program.push_back(call.files);
  const RelayReport report = relayZmodem(call.link, call.pending, transfer);
  screenAfterTransfer(call);
  removeExecution(privateDirectory);
  if (report.end != RelayEnd::done) {
    say("The transfer failed: " + report.why + "; " + call.protocol + " cannot resume, so nothing of it was kept.");
    removeWorkDirectory(privateDirectory);
    return exitTransferFailed;
  }
  if (xmodem) say("(XMODEM gives no file size: " + shownText(call.files) + " may end in up to 127 bytes of padding.)");
  return settleReceived(rules, privateDirectory, true, {}, call.received);
}

int receiveFiles(Call& call, const Step& step) {
  if (call.protocol != "ZMODEM") return receiveByBlocks(call);
  std::vector<std::string> targets{zmodemStart};
  if (!step.text.empty()) targets.push_back(step.text);
  size_t which = 0;
  const int waited = waitFor(call, targets, Matching::shown, nullptr, call.timeoutSeconds, which, "the board to start sending by ZMODEM");
  if (waited != exitSuccess) return waited;
  if (which == 1) {
    say("The board has nothing to send.");
    return exitSuccess;
  }
  call.pending.insert(0, zmodemStart);
  const DownloadRules& rules = call.downloads;
  const std::string privateDirectory = receivingDirectory(call);
  if (privateDirectory.empty()) return exitCannotWrite;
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
  screenAfterTransfer(call);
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
  if (call.protocol != "ZMODEM") {  // YMODEM or XMODEM: sz in that mode, file data not read
    const bool xmodem = call.protocol == "XMODEM";
    transfer.program.insert(transfer.program.begin() + 1, xmodem ? "--xmodem" : "--ymodem");
    transfer.zmodem = false;
    // XMODEM ends with EOT; a YMODEM batch with a header block whose name is empty (SOH 00 FF,
    // a NUL first, 133 bytes with its CRC).
    transfer.lastWords = xmodem ? std::string(1, '\x04') : std::string("\x01\x00\xff\x00", 4);
    transfer.lastWordsLength = xmodem ? 1 : 133;
  }
  transfer.program.insert(transfer.program.end(), call.uploads.begin(), call.uploads.end());
  for (const std::string& file : call.uploads) transfer.sendingBytes += hostFileSize(file);
  const RelayReport report = relayZmodem(call.link, call.pending, transfer);
  screenAfterTransfer(call);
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
  const Matching matching = step.raw ? Matching::raw : Matching::shown;
  int result = waitFor(call, {step.text}, matching, nullptr, seconds, which);
  if (result == exitSuccess) result = waitFor(call, {step.until}, matching, &list, seconds, which);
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
      return waitFor(call, {step.text}, step.raw ? Matching::raw : Matching::shown, nullptr,
                     step.seconds > 0 ? step.seconds : call.timeoutSeconds, which);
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

