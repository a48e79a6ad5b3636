#include "files/downloads.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <map>
#include <set>

#include "platform/dos/ascii.h"
#include "platform/dos/dos_paths.h"
#include "platform/dos/dos_wildcards.h"
#include "platform/dos/host_files.h"
#include "exit_codes.h"
#include "files/transcript.h"
#include "files/work_files.h"

namespace {
constexpr int freeNamesMost = 999;

std::string realDirectory(const std::string& host) {
  char real[PATH_MAX];
  return realpath(host.c_str(), real) == nullptr ? host : std::string(real);
}

// The N-th free name for a name that is taken: up to 8 characters of its stem with ~N, and its
// extension, as DOS would shorten it (WANTED.TXT, WANTED~1.TXT, ...).
std::string numberedName(const std::string& name, int number) {
  const size_t dot = name.rfind('.');
  const std::string stem = name.substr(0, dot == 0 ? std::string::npos : dot);
  const std::string extension = dot == 0 || dot == std::string::npos ? "" : name.substr(dot);
  const std::string tail = "~" + std::to_string(number);
  return stem.substr(0, 8 > tail.size() ? 8 - tail.size() : 1) + tail + extension;
}

// Moves the file into the directory under its name, or under the first free numbered one when
// that is taken: the name it took, or empty when it could not be moved.
std::string moveToFreeName(const std::string& from, const std::string& directory, const std::string& name) {
  for (int number = 0; number <= freeNamesMost; ++number) {
    const std::string tried = number == 0 ? name : numberedName(name, number);
    if (moveWithoutReplacing(from, directory + "/" + tried)) return tried;
    if (errno != EEXIST) break;
  }
  return "";
}
}  // namespace

bool requestMatches(const std::string& name, const std::string& pattern) {
  if (matchesDosPattern(name, pattern) || asciiUpperCase(name) == asciiUpperCase(pattern)) return true;
  const size_t dot = name.rfind('.');
  const std::string stem = name.substr(0, dot), extension = dot == std::string::npos ? "" : name.substr(dot + 1);
  return matchesDosPattern(stem.substr(0, 8) + (extension.empty() ? "" : "." + extension.substr(0, 3)), pattern);
}

std::vector<std::string> namesInDirectory(const std::string& directoryHost, const std::vector<std::string>& dosPaths) {
  std::vector<std::string> names;
  const std::string directory = realDirectory(directoryHost);
  for (const std::string& dos : dosPaths) {
    const std::string host = resolveForCreation(dos);
    const size_t slash = host.rfind('/');
    if (host.empty() || slash == std::string::npos) continue;
    if (realDirectory(host.substr(0, slash == 0 ? 1 : slash)) == directory) names.push_back(asciiUpperCase(host.substr(slash + 1)));
  }
  return names;
}

std::string storedName(const std::string& boardName) {
  std::string name = boardName;
  for (char& c : name) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '_';
  }
  return name;
}

std::string offerRefusal(const DownloadRules& rules, const std::string& boardName) {
  if (boardName.empty() || boardName.find('/') != std::string::npos) return "not a plain file name";
  if (boardName[0] == '.') return "a hidden name";
  const std::string name = storedName(boardName);
  if (std::find(rules.protectedNames.begin(), rules.protectedNames.end(), asciiUpperCase(name)) != rules.protectedNames.end()) {
    return "it would land on " + rules.directoryDos + asciiUpperCase(name) + ", which no board may send";
  }
  for (const std::string& pattern : rules.patterns) {
    if (requestMatches(name, pattern)) return "";
  }
  return "not asked for";
}

namespace {
// The bytes a file system has left for the user.
long long roomLeft(const std::string& directory) {
  struct statvfs info;
  return statvfs(directory.c_str(), &info) == 0 ? static_cast<long long>(info.f_bavail) * static_cast<long long>(info.f_frsize) : -1;
}

// A file shorter than announced, said so: exitCannotWrite where the disk has no room for the
// rest, else exitTransferFailed.
int cameShort(const DownloadRules& rules, const std::string& privateDirectory, const Offer& offer, long long have) {
  if (const std::string noRoom = noRoomFor(rules, privateDirectory, offer); !noRoom.empty()) {
    say(noRoom);
    return exitCannotWrite;
  }
  say(shownText(offer.name) + " came short: " + countedText(have) + " of " + countedText(offer.size) +
      " bytes; the part is kept apart, for the next attempt to resume.");
  return exitTransferFailed;
}
}  // namespace

std::string noRoomFor(const DownloadRules& rules, const std::string& privateDirectory, const Offer& offer) {
  struct stat info;
  const long long have = lstat((privateDirectory + "/" + offer.name).c_str(), &info) == 0 ? info.st_size : 0;
  const long long room = roomLeft(privateDirectory);
  if (offer.size < 0 || have >= offer.size || room < 0 || room >= offer.size - have) return "";
  return "No room in " + rules.directoryDos + " for " + shownText(offer.name) + ": " + countedText(have) + " of " +
         countedText(offer.size) + " bytes written" + (have > 0 ? "; the part is kept apart." : ".");
}

int settleReceived(const DownloadRules& rules, const std::string& privateDirectory, bool keep, const std::vector<Offer>& offers,
                   std::vector<std::string>& received) {
  std::map<std::string, struct stat> files;  // what rz left, by name
  DIR* dir = keep ? opendir(privateDirectory.c_str()) : nullptr;
  while (dirent* entry = dir != nullptr ? readdir(dir) : nullptr) {
    struct stat info;
    if (entry->d_name[0] != '.' &&  // Pelko's own, for resuming: no board can send a hidden name
        fstatat(dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode)) {
      files.emplace(entry->d_name, info);
    }
  }
  if (dir != nullptr) closedir(dir);
  std::vector<Offer> order;  // as the board offered them, then any others
  std::set<std::string> ordered;
  for (const Offer& offer : offers) {
    if (files.count(offer.name) != 0 && ordered.insert(offer.name).second) order.push_back(offer);
  }
  for (const auto& file : files) {
    if (ordered.insert(file.first).second) order.push_back({file.first, -1});
  }
  int result = exitSuccess;
  bool partsLeft = false;
  for (const Offer& offer : order) {
    const std::string& boardName = offer.name;
    const struct stat& info = files.at(boardName);
    if (const std::string refusal = offerRefusal(rules, boardName); !refusal.empty()) {
      say("Refused " + shownText(boardName) + ": " + refusal + ".");
      continue;
    }
    if (info.st_size < offer.size) {
      const int fault = cameShort(rules, privateDirectory, offer, info.st_size);
      if (result != exitCannotWrite) result = fault;
      partsLeft = true;
      continue;
    }
    const std::string from = privateDirectory + "/" + boardName;
    const std::string name = storedName(boardName);
    const std::string saved = moveToFreeName(from, rules.directoryHost, name);
    if (saved.empty()) {
      say("Could not keep " + shownText(boardName) + " in " + rules.directoryDos);
      result = exitCannotWrite;
      continue;
    }
    say("Received " + shownText(boardName) + ", " + std::to_string(info.st_size) + " bytes, saved as " +
        rules.directoryDos + shownText(saved) +
        (saved != name ? " (" + rules.directoryDos + shownText(name) + " is there already and was kept)" : ""));
    received.push_back(name);
  }
  if (!partsLeft) removeWorkDirectory(privateDirectory);
  return result;
}
