// Drives, current directories and case-insensitive resolution of DOS paths.
#include "platform/dos/dos_paths.h"

#include <dirent.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/dos/ascii.h"
#include "platform/dos/dos_names.h"

namespace {
struct Drive {
  std::string hostRoot;             // empty: no such drive
  std::vector<std::string> cwd;     // host names of the components below the root
  std::vector<std::string> cwdDos;  // the same as DOS names
};

std::array<Drive, 26> drives;
bool loaded = false;
char current = 'C';
// The entry a picker just chose, by its absolute DOS path in upper case and its host path: the
// next resolution of it needs no pass over a directory of perhaps a million names.
std::string rememberedDos, rememberedHost;

Drive* driveFor(char letter) {
  letter = asciiUpper(letter);
  if (letter < 'A' || letter > 'Z') return nullptr;
  Drive& d = drives[static_cast<size_t>(letter - 'A')];
  return d.hostRoot.empty() ? nullptr : &d;
}

std::string joinHost(const std::string& root, const std::vector<std::string>& components) {
  std::string path = root;
  for (const std::string& c : components) path += "/" + c;
  return path;
}

void warnAboutDrive(std::string_view entry, const char* why) {
  std::fprintf(stderr, "kestrin: KESTRIN_DRIVES entry \"%.*s\" ignored: %s\n", static_cast<int>(entry.size()), entry.data(), why);
}

struct SplitPath {
  Drive* drive = nullptr;
  std::vector<std::string> components;  // DOS names, "." and ".." applied
};

// Splits a DOS path into its drive and the components below the root, starting from the
// drive's current directory (hostStart, with its DOS names in dosStart) when it is relative.
bool splitPath(std::string_view path, SplitPath& split, std::vector<std::string>* hostStart,
               std::vector<std::string>* dosStart = nullptr) {
  loadDriveTable();
  char letter = current;
  if (path.size() >= 2 && path[1] == ':') {
    letter = path[0];
    path.remove_prefix(2);
  }
  split.drive = driveFor(letter);
  if (split.drive == nullptr) return false;
  const bool absolute = !path.empty() && path[0] == '\\';
  std::vector<std::string> components;
  if (!absolute && hostStart != nullptr) *hostStart = split.drive->cwd;
  if (!absolute && dosStart != nullptr) *dosStart = split.drive->cwdDos;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('\\', start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view part = path.substr(start, end - start);
    if (part.find('/') != std::string_view::npos || part.find('\0') != std::string_view::npos) return false;
    if (part == "..") {
      if (!components.empty()) {
        components.pop_back();
      } else if (hostStart != nullptr && !hostStart->empty()) {
        hostStart->pop_back();
        if (dosStart != nullptr && !dosStart->empty()) dosStart->pop_back();
      }
    } else if (!part.empty() && part != ".") {
      components.emplace_back(part);
    }
    start = end + 1;
  }
  split.components = std::move(components);
  return true;
}

// Resolves the components one by one below the root; the last may be missing when allowed.
std::string resolve(std::string_view dosPath, bool lastMayBeMissing) {
  struct stat info{};
  if (!rememberedDos.empty() && asciiUpperCase(absoluteDosPath(dosPath)) == rememberedDos &&
      lstat(rememberedHost.c_str(), &info) == 0) {
    return rememberedHost;
  }
  SplitPath split;
  std::vector<std::string> host;
  if (!splitPath(dosPath, split, &host)) return {};
  std::string path = joinHost(split.drive->hostRoot, host);
  for (size_t i = 0; i < split.components.size(); ++i) {
    const std::string found = findHostEntry(path, split.components[i]);
    const bool last = i + 1 == split.components.size();
    if (found.empty()) {
      if (!(last && lastMayBeMissing) || !isDirectory(path)) return {};
      return path + "/" + asciiUpperCase(split.components[i]);
    }
    path += "/" + found;
  }
  return path;
}
}  // namespace

bool isDirectory(const std::string& host) {
  struct stat info{};
  return stat(host.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

void loadDriveTable() {
  if (loaded) return;
  loaded = true;
  char cwd[PATH_MAX];
  drives[2].hostRoot = getcwd(cwd, sizeof cwd) != nullptr ? cwd : ".";
  if (const char* more = std::getenv("KESTRIN_DRIVES")) {
    std::string_view list(more);
    while (!list.empty()) {
      const size_t end = std::min(list.find(';'), list.size());
      const std::string_view entry = list.substr(0, end);
      const char letter = entry.empty() ? 0 : asciiUpper(entry[0]);
      if (letter == 'C' && entry.size() > 1 && entry[1] == '=') {
        warnAboutDrive(entry, "C: is always the directory Kestrin was started in");
      } else if (entry.size() > 2 && entry[1] == '=' && letter >= 'A' && letter <= 'Z' && isDirectory(std::string(entry.substr(2)))) {
        drives[static_cast<size_t>(letter - 'A')].hostRoot = entry.substr(2);
      } else if (!entry.empty()) {
        warnAboutDrive(entry, "not a letter, '=' and an existing directory");
      }
      list.remove_prefix(std::min(end + 1, list.size()));
    }
  }
  current = 'C';
}

void resetDriveTable() {
  drives = {};
  loaded = false;
  current = 'C';
  rememberedDos.clear();
}

void rememberHostPath(std::string_view dosPath, const std::string& hostPath) {
  rememberedDos = asciiUpperCase(absoluteDosPath(dosPath));
  rememberedHost = hostPath;
}

char currentDrive() {
  loadDriveTable();
  return current;
}

bool driveExists(char letter) {
  loadDriveTable();
  return driveFor(letter) != nullptr;
}

bool setCurrentDrive(char letter) {
  if (!driveExists(letter)) return false;
  current = asciiUpper(letter);
  return true;
}

std::string currentDirectory(char drive) {
  loadDriveTable();
  const Drive* d = driveFor(drive);
  if (d == nullptr) return {};
  std::string path = std::string(1, asciiUpper(drive)) + ":\\";
  for (size_t i = 0; i < d->cwdDos.size(); ++i) path += (i == 0 ? "" : "\\") + d->cwdDos[i];
  return path;
}

bool changeDirectory(std::string_view dosPath) {
  SplitPath split;
  std::vector<std::string> host, dos;
  if (!splitPath(dosPath, split, &host, &dos)) return false;
  std::string path = joinHost(split.drive->hostRoot, host);
  for (const std::string& component : split.components) {
    const std::string found = findHostEntry(path, component);
    if (found.empty() || !isDirectory(path + "/" + found)) return false;
    dos.push_back(dosNameOf(path, found));
    path += "/" + found;
    host.push_back(found);
  }
  if (!isDirectory(path)) return false;
  split.drive->cwd = std::move(host);
  split.drive->cwdDos = std::move(dos);
  return true;
}

std::string absoluteDosPath(std::string_view dosPath) {
  SplitPath split;
  std::vector<std::string> host, dos;
  if (!splitPath(dosPath, split, &host, &dos)) return {};
  const char letter = static_cast<char>('A' + (split.drive - drives.data()));
  std::string path = std::string(1, letter) + ":";
  for (const std::string& c : dos) path += "\\" + c;
  for (const std::string& c : split.components) path += "\\" + c;
  if (path.size() == 2) path += "\\";
  return path;
}

std::string resolveExisting(std::string_view dosPath) { return resolve(dosPath, false); }

std::string resolveForCreation(std::string_view dosPath) { return resolve(dosPath, true); }

std::string hostCurrentDirectory() {
  loadDriveTable();
  const Drive* d = driveFor(current);
  return d == nullptr ? std::string(".") : joinHost(d->hostRoot, d->cwd);
}
