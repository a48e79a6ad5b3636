#include "session.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "exit_codes.h"
#include "monotonic.h"
#include "platform/dos_paths.h"
#include "platform/dos_wildcards.h"
#include "script.h"
#include "secrets.h"
#include "stop_signals.h"
#include "telnet.h"
#include "transcript.h"
#include "upload_list.h"
#include "zmodem.h"

namespace {
constexpr int connectSeconds = 20;
constexpr int transferIdleSeconds = 60;
// What sz sends first: the start of its ZRQINIT header.
constexpr char zmodemStart[] = "**\x18" "B00";

struct Trigger {
  std::string text, reply, failure;
};

struct Call {
  Telnet link;
  std::string pending;  // received and not yet consumed by a step
  std::string lastSeen;  // the end of what the board sent, for a timeout's message
  std::vector<Trigger> triggers;
  int timeoutSeconds = 30;
  std::string user, password, files;
  std::string listDos, listHost;
  std::string downloadsDos, downloadsHost;
  std::vector<std::string> uploads;  // host paths
  std::vector<std::string> received;
  std::string scriptName;  // the script's DOS path, to say where a call stopped
};

std::string expanded(const Call& call, std::string text) {
  const std::pair<const char*, const std::string*> fills[] = {
      {"{user}", &call.user}, {"{password}", &call.password}, {"{files}", &call.files}};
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
  if (call.lastSeen.size() > 120) call.lastSeen.erase(0, call.lastSeen.size() - 120);
  call.pending.erase(0, length);
}

int failureCode(const std::string& failure) {
  if (failure == "busy") return exitBusy;
  if (failure == "refused") return exitLoginRefused;
  return exitFileMissing;
}

// Waits until one of the targets comes, answering the standing "on" texts on the way. What is
// passed over goes to sink when there is one (a capture), without the "on" texts. A timeout
// names what was awaited: the first target, or `awaited` when it is given.
int waitFor(Call& call, const std::vector<std::string>& targets, std::string* sink, int seconds, size_t& which,
            const std::string& awaited = "") {
  const long long deadline = monotonicMs() + seconds * 1000LL;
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
      if (!trigger.failure.empty()) {
        say("The board sent \"" + shownText(trigger.text) + "\": " +
            (trigger.failure == "busy" ? "busy." : trigger.failure == "refused" ? "login refused." : "file missing."));
        return failureCode(trigger.failure);
      }
      say("  on \"" + shownText(trigger.text) + "\": sent \"" + shownText(trigger.reply) + "\"");
      if (!telnetWrite(call.link, expanded(call, trigger.reply))) return exitNoConnection;
      continue;
    }
    if (call.pending.size() >= longest) consume(call, call.pending.size() - (longest - 1), sink);
    const long long left = deadline - monotonicMs();
    const ReadResult read =
        left > 0 ? telnetRead(call.link, call.pending, static_cast<int>(std::min(left, 250LL))) : ReadResult::timeout;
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
      say("The board last sent: \"" + shownText(call.lastSeen) + "\"");
      return exitScriptTimeout;
    }
  }
}

bool replaceWholeFile(const std::string& host, const std::string& bytes) {
  const std::string temporary = host + ".pelko-part";
  const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool written = static_cast<size_t>(write(fd, bytes.data(), bytes.size())) == bytes.size() && fsync(fd) == 0;
  written = close(fd) == 0 && written && rename(temporary.c_str(), host.c_str()) == 0;
  if (!written) unlink(temporary.c_str());
  return written;
}

long long sizeOf(const std::string& host) {
  struct stat info;
  return stat(host.c_str(), &info) == 0 ? static_cast<long long>(info.st_size) : -1;
}

// Every regular file that rz left in its private directory, moved into the download directory,
// or (when the transfer failed) removed; the directory goes too.
int settleReceived(Call& call, const std::string& privateDirectory, bool keep) {
  int result = exitSuccess;
  if (DIR* dir = opendir(privateDirectory.c_str())) {
    while (dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      if (name == "." || name == "..") continue;
      const std::string from = privateDirectory + "/" + name;
      struct stat info;
      const bool regular = lstat(from.c_str(), &info) == 0 && S_ISREG(info.st_mode);
      if (keep && regular && rename(from.c_str(), (call.downloadsHost + "/" + name).c_str()) == 0) {
        say("Received " + shownText(name) + ", " + std::to_string(info.st_size) + " bytes, saved as " +
            call.downloadsDos + shownText(name));
        call.received.push_back(name);
        continue;
      }
      if (keep) {
        say("Could not keep " + shownText(name) + " in " + call.downloadsDos);
        result = exitCannotWrite;
      }
      unlink(from.c_str());
    }
    closedir(dir);
  }
  rmdir(privateDirectory.c_str());
  return result;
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
  std::string privateDirectory = call.downloadsHost + "/.pelko-XXXXXX";
  if (mkdtemp(privateDirectory.data()) == nullptr) {
    say("Cannot write in " + call.downloadsDos + " - check the download directory (pelko config).");
    return exitCannotWrite;
  }
  std::string why;
  // Binary, upper case kept, no remote commands, no paths: what the board names lands here.
  const bool done = relayZmodem(call.link, call.pending, {"rz", "--binary", "--keep-uppercase", "--restricted", "--quiet"},
                                privateDirectory, true, transferIdleSeconds, why);
  const int settled = settleReceived(call, privateDirectory, done);
  if (!done) {
    say("The transfer failed: " + why + "; nothing of it was kept.");
    return exitTransferFailed;
  }
  return settled;
}

int sendFiles(Call& call) {
  if (call.uploads.empty()) {
    say("Nothing to upload.");
    return exitSuccess;
  }
  std::vector<std::string> program{"sz", "--binary", "--quiet"};
  program.insert(program.end(), call.uploads.begin(), call.uploads.end());
  std::string why;
  if (!relayZmodem(call.link, call.pending, program, ".", false, transferIdleSeconds, why)) {
    say("The upload failed: " + why + ".");
    return exitTransferFailed;
  }
  for (const std::string& file : call.uploads) {
    say("Sent " + shownText(file.substr(file.rfind('/') + 1)) + ", " + std::to_string(sizeOf(file)) + " bytes");
  }
  return exitSuccess;
}

int capture(Call& call, const Step& step) {
  const int seconds = step.seconds > 0 ? step.seconds : call.timeoutSeconds;
  size_t which = 0;
  std::string list;
  int result = waitFor(call, {step.text}, nullptr, seconds, which);
  if (result == exitSuccess) result = waitFor(call, {step.second}, &list, seconds, which);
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
    case StepKind::send:
      return telnetWrite(call.link, expanded(call, step.text)) ? exitSuccess : exitNoConnection;
    case StepKind::capture: return capture(call, step);
    case StepKind::zreceive: return receiveFiles(call, step);
    case StepKind::zsend: return sendFiles(call);
    case StepKind::onSend: call.triggers.push_back({step.text, step.second, ""}); return exitSuccess;
    case StepKind::onFail: call.triggers.push_back({step.text, "", step.second}); return exitSuccess;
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
  call.downloadsDos = settings.downloads;
  call.downloadsHost = resolveExisting(settings.downloads);
  if (wantsList && (call.listHost.empty() || !isDirectory(resolveExisting(settings.lists)))) {
    say("Cannot write " + call.listDos + " - check the list directory (pelko config).");
    return exitCannotWrite;
  }
  if (!downloads.empty() && (call.downloadsHost.empty() || !isDirectory(call.downloadsHost))) {
    say("Cannot write in " + settings.downloads + " - check the download directory (pelko config).");
    return exitCannotWrite;
  }
  for (const std::string& name : downloads) call.files += (call.files.empty() ? "" : " ") + name;
  call.user = entry.user;
  if (usesPlaceholder(script, "{password}")) {
    std::string why;
    if (!readPassword(settings.passwords, entry.number, call.password, why)) {
      say(why);
      return exitConfigError;
    }
    hideInTranscript(call.password);
  }
  return exitSuccess;
}

// Each requested name must have brought at least one file.
int checkReceived(const Call& call, const std::vector<std::string>& downloads) {
  int result = exitSuccess;
  for (const std::string& pattern : downloads) {
    bool found = false;
    for (const std::string& name : call.received) found = found || matchesDosPattern(name, pattern);
    if (!found) {
      say("Not received: " + shownText(pattern));
      result = exitFileMissing;
    }
  }
  return result;
}
}  // namespace

int callRealBoard(const Settings& settings, const PhoneBookEntry& entry, const std::vector<std::string>& requests) {
  std::string commandLine = entry.number;
  for (const std::string& request : requests) commandLine += " " + request;
  startCallLog(commandLine);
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
  std::vector<std::string> downloads;
  bool wantsList = false, wantsUpload = false;
  int result = prepare(call, settings, entry, script, requests, downloads, wantsList, wantsUpload);
  if (result != exitSuccess) return result;

  std::string host, why;
  int port = 23;
  splitAddress(entry.address, host, port);
  say("Calling " + entry.number + " at " + entry.address + " ...");
  if (!telnetConnect(call.link, host, port, connectSeconds, why)) {
    say("No connection: " + why + ".");
    return exitNoConnection;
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
  if ((result == exitSuccess || result == exitFileMissing || result == exitCannotWrite) && !call.link.closed) {
    const int loggedOff = runSection(call, script, logoffSteps);
    if (result == exitSuccess && loggedOff != exitSuccess && loggedOff != exitNoConnection) result = loggedOff;
  }
  telnetClose(call.link);
  say(result == exitSuccess ? "Done.  Exit code 0." : "Failed.  Exit code " + std::to_string(result) + ".");
  return result;
}
