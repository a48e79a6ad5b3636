#include "session.h"

#include <sys/stat.h>

#include <algorithm>

#include "files/downloads.h"
#include "exit_codes.h"
#include "platform/dos/dos_paths.h"
#include "script/call.h"
#include "script/script.h"
#include "files/secrets.h"
#include "stop_signals.h"
#include "transport/link.h"
#include "files/transcript.h"
#include "files/upload_list.h"
#include "files/work_files.h"

namespace {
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
  call.screen.utf8 = utf8Board(entry);
  call.protocol = boardProtocol(entry);
  // XMODEM carries no name: it fetches one file, stored under the one name asked for.
  const bool wildcards = std::any_of(downloads.begin(), downloads.end(), [](const std::string& name) {
    return name.find_first_of("*?") != std::string::npos;
  });
  if (call.protocol == "XMODEM" && (downloads.size() > 1 || wildcards || call.uploads.size() > 1)) {
    say("XMODEM moves one file and carries no name: ask for one file by its whole name (no wildcards), or set "
        "PROTOCOL=YMODEM or ZMODEM for the board.");
    return exitUsage;
  }
  if (usesPlaceholder(script, "{password}") || (entry.location.transport->logsIn && entry.key.empty())) {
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

bool connectOptions(const Settings& settings, const PhoneBookEntry& entry, const std::string& password,
                    const std::string& keyPassphrase, ConnectOptions& options, std::string& why) {
  options = ConnectOptions{entry.user,
                           password,
                           entry.key.empty() ? "" : resolveExisting(entry.key),
                           keyPassphrase,
                           resolveForCreation(settings.hostKeys),
                           entry.key,
                           settings.hostKeys,
                           entry.number,
                           false,
                           {}};
  parseProxy(entry.proxy.empty() ? "none" : entry.proxy, options.proxy);  // checked by checkEntry
  if (options.proxy.host.empty()) return true;
  // The proxy's login, where it has one: the board's own line, else the one for every board.
  for (const std::string& key : {entry.number + ".PROXY", std::string("proxy")}) {
    std::string login;
    bool absent = false;
    if (readPassword(settings.passwords, key, login, why, &absent)) {
      const size_t colon = login.find(':');
      options.proxy.user = login.substr(0, colon);
      options.proxy.password = colon == std::string::npos ? "" : login.substr(colon + 1);
      return true;
    }
    if (!absent) return false;
  }
  why.clear();
  return true;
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
  ConnectOptions options;
  if (!connectOptions(settings, entry, call.password, call.keyPassphrase, options, why)) {
    say(why);
    return finishCall(settings, exitConfigError);
  }
  result = linkConnect(call.link, entry.location, options, settings.connectSeconds, why);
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
