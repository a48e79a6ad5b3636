// 8.3 names, aliases, attributes and directory listings.
#include "platform/dos_names.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <strings.h>

#include "platform/ascii.h"

namespace {
constexpr std::string_view allowedPunctuation = "!#$%&'()-@^_`{}~";

bool allowed(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || allowedPunctuation.find(c) != std::string_view::npos;
}

std::string sanitized(std::string_view part, size_t length) {
  std::string out;
  for (char c : part) {
    if (out.size() == length) break;
    const char u = asciiUpper(c);
    out += allowed(u) ? u : '_';
  }
  return out;
}

// The stem and extension an alias is made of.
void aliasParts(std::string_view hostName, std::string& stem, std::string& extension) {
  while (!hostName.empty() && hostName.front() == '.') hostName.remove_prefix(1);
  const size_t dot = hostName.rfind('.');
  const std::string_view base = dot == std::string_view::npos ? hostName : hostName.substr(0, dot);
  const std::string_view ext = dot == std::string_view::npos ? std::string_view() : hostName.substr(dot + 1);
  stem = sanitized(base, 8);
  if (stem.empty()) stem = "_";
  extension = sanitized(ext, 3);
}

// Read-only when the user cannot write it, judged from the mode bits (one stat per entry).
bool writable(const struct stat& info) {
  const uid_t user = geteuid();
  if (user == 0) return true;
  if (info.st_uid == user) return info.st_mode & S_IWUSR;
  return info.st_mode & (S_IWGRP | S_IWOTH);
}

unsigned char attributesOf(std::string_view name, const struct stat& info) {
  unsigned char attributes = 0;
  if (S_ISDIR(info.st_mode)) attributes |= attrDirectory;
  if (S_ISREG(info.st_mode)) attributes |= attrArchive;
  if (!name.empty() && name[0] == '.' && name != "." && name != "..") attributes |= attrHidden;
  if (!writable(info)) attributes |= attrReadOnly;
  return attributes;
}

// The alias of a host name: up to four characters of its stem, a tilde and three base-36
// digits of a hash of the whole name (moved on by bump), and up to three of its extension. It
// depends on the host name alone, so it names the same file whatever else its directory holds.
std::string hostAlias(std::string_view hostName, unsigned bump = 0) {
  constexpr unsigned spread = 36 * 36 * 36;
  unsigned hash = 2166136261u;  // FNV-1a
  for (unsigned char c : hostName) hash = (hash ^ c) * 16777619u;
  unsigned digits = (hash % spread + bump) % spread;
  std::string tail = "~000";
  for (size_t i = 3; i > 0; --i, digits /= 36) tail[i] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"[digits % 36];
  std::string stem, extension;
  aliasParts(hostName, stem, extension);
  return stem.substr(0, 4) + tail + (extension.empty() ? "" : "." + extension);
}

// Gives every entry its DOS name: itself in upper case where it can, else its alias. Two names
// whose aliases tie (or an alias that is a real 8.3 name there) are settled in byte order: the
// later one moves on to the next free hash value.
void assignDosNames(std::vector<DosEntry>& entries) {
  std::unordered_map<std::string, int> upperCount;
  for (const DosEntry& e : entries) ++upperCount[asciiUpperCase(e.hostName)];
  std::unordered_set<std::string> taken;
  std::vector<size_t> needAlias;
  for (size_t i = 0; i < entries.size(); ++i) {
    DosEntry& e = entries[i];
    const std::string upper = asciiUpperCase(e.hostName);
    if (e.hostName == "." || e.hostName == ".." || (isValid83(upper) && upperCount[upper] == 1)) {
      e.dosName = upper;
      taken.insert(upper);
    } else {
      needAlias.push_back(i);
    }
  }
  std::sort(needAlias.begin(), needAlias.end(), [&](size_t a, size_t b) { return entries[a].hostName < entries[b].hostName; });
  for (size_t i : needAlias) {
    unsigned bump = 0;
    std::string alias = hostAlias(entries[i].hostName);
    while (taken.count(alias) != 0) alias = hostAlias(entries[i].hostName, ++bump);
    taken.insert(alias);
    entries[i].dosName = alias;
  }
}
}  // namespace

bool isValid83(std::string_view name) {
  const size_t dot = name.find('.');
  const std::string_view base = name.substr(0, dot);
  const std::string_view ext = dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
  if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
  if (dot != std::string_view::npos && ext.empty()) return false;
  return std::all_of(base.begin(), base.end(), allowed) && std::all_of(ext.begin(), ext.end(), allowed);
}

bool listHostDirectory(const std::string& hostDirectory, bool driveRoot, std::vector<DosEntry>& entries) {
  entries.clear();
  DIR* dir = opendir(hostDirectory.c_str());
  if (!driveRoot) {
    entries.push_back({".", ".", attrDirectory});
    entries.push_back({"..", "..", attrDirectory});
  }
  if (dir == nullptr) return false;
  const int fd = dirfd(dir);
  while (dirent* d = readdir(dir)) {
    const std::string name = d->d_name;
    if (name == "." || name == "..") continue;
    struct stat info{};
    if (fstatat(fd, d->d_name, &info, 0) != 0) continue;  // broken links and loops
    if (!S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) continue;  // FIFOs, sockets, devices
    entries.push_back({std::string(), name, attributesOf(name, info)});
  }
  closedir(dir);
  assignDosNames(entries);
  return true;
}

std::string findHostEntry(const std::string& hostDirectory, std::string_view dosName) {
  if (dosName.empty()) return {};
  const std::string name(dosName);
  struct stat info{};
  if (lstat((hostDirectory + "/" + name).c_str(), &info) == 0) return name;
  std::vector<DosEntry> entries;
  if (!listHostDirectory(hostDirectory, true, entries)) return {};
  std::string caseMatch;
  for (const DosEntry& e : entries) {
    if (strcasecmp(e.dosName.c_str(), name.c_str()) == 0) return e.hostName;
    if (strcasecmp(e.hostName.c_str(), name.c_str()) == 0 && (caseMatch.empty() || e.hostName < caseMatch)) caseMatch = e.hostName;
  }
  if (!caseMatch.empty() || name.find('~') == std::string::npos) return caseMatch;
  // An alias the entry was shown under before (while a case twin was there) still names it.
  for (const DosEntry& e : entries) {
    if (e.hostName != "." && e.hostName != ".." && strcasecmp(hostAlias(e.hostName).c_str(), name.c_str()) == 0) return e.hostName;
  }
  return {};
}

std::string dosNameOf(const std::string& hostDirectory, std::string_view hostName) {
  std::vector<DosEntry> entries;
  if (!listHostDirectory(hostDirectory, true, entries)) return {};
  for (const DosEntry& e : entries) {
    if (e.hostName == hostName) return e.dosName;
  }
  return {};
}
