// 8.3 names, aliases, attributes and directory listings.
#include "platform/dos/dos_names.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <unordered_set>
#include <strings.h>

#include "platform/dos/ascii.h"

namespace {
constexpr std::string_view allowedPunctuation = "!#$%&'()-@^_`{}~";

// The characters of an 8.3 name, as a table: every name of a directory is checked.
constexpr std::array<bool, 256> allowedTable = [] {
  std::array<bool, 256> table{};
  for (int c = 'A'; c <= 'Z'; ++c) table[static_cast<size_t>(c)] = true;
  for (int c = '0'; c <= '9'; ++c) table[static_cast<size_t>(c)] = true;
  for (char c : allowedPunctuation) table[static_cast<unsigned char>(c)] = true;
  return table;
}();

bool allowed(char c) { return allowedTable[static_cast<unsigned char>(c)]; }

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

// Read-only when the user cannot write it, judged from the mode bits (one stat per entry). The
// user is asked for each time, not kept: a child that became another user judges as that user.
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

constexpr std::string_view base36 = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
// The widths of an alias's hash: three base-36 digits first, as every alias had them; where
// that one is taken in the directory, four, five, six, then seven, each with one stem character
// fewer, so that the alias stays eight characters.
constexpr unsigned shortestHash = 3, widestHash = 7;

// The alias of a host name: up to 7 - width characters of its stem, a tilde and `width` base-36
// digits of a hash of the whole name (moved on by bump), and up to three of its extension. It
// depends on the host name alone, so it names the same file whatever else its directory holds.
// The three-digit hash is FNV-1a of 32 bits, as it always was; the wider ones take 64.
std::string hostAlias(std::string_view hostName, unsigned width = shortestHash, unsigned long long bump = 0) {
  unsigned long long spread = 1, digits = 0;
  for (unsigned i = 0; i < width; ++i) spread *= base36.size();
  if (width == shortestHash) {
    unsigned hash = 2166136261u;  // FNV-1a
    for (unsigned char c : hostName) hash = (hash ^ c) * 16777619u;
    digits = (hash % spread + bump) % spread;
  } else {
    unsigned long long hash = 14695981039346656037ull;
    for (unsigned char c : hostName) hash = (hash ^ c) * 1099511628211ull;
    digits = (hash % spread + bump) % spread;
  }
  std::string tail(width + 1, '~');
  for (size_t i = width; i > 0; --i, digits /= base36.size()) tail[i] = base36[digits % base36.size()];
  std::string stem, extension;
  aliasParts(hostName, stem, extension);
  return stem.substr(0, 7 - width) + tail + (extension.empty() ? "" : "." + extension);
}

uint64_t upperHash(std::string_view name) {
  uint64_t hash = 14695981039346656037ull;  // FNV-1a
  for (char c : name) hash = (hash ^ static_cast<unsigned char>(asciiUpper(c))) * 1099511628211ull;
  return hash;
}

bool holds(const std::vector<uint64_t>& sorted, uint64_t hash) { return std::binary_search(sorted.begin(), sorted.end(), hash); }

// True when the name in upper case is a valid 8.3 name (made without a string of its own).
bool upperIsValid83(std::string_view name) {
  if (name.size() > 12) return false;
  char upper[12];
  for (size_t i = 0; i < name.size(); ++i) upper[i] = asciiUpper(name[i]);
  return isValid83(std::string_view(upper, name.size()));
}

// One pass over a host directory: visit(name, isDirectory) for every regular file and
// directory, "." and ".." left out. The file system's entry type is used where it gives one;
// links and unknown types are followed with a stat, and broken links, FIFOs, sockets and
// devices are left out. The name is a NUL-terminated string valid during the call.
template <typename Visit>
bool visitHostEntries(const std::string& hostDirectory, Visit visit) {
  DIR* dir = opendir(hostDirectory.c_str());
  if (dir == nullptr) return false;
  const int fd = dirfd(dir);
  while (dirent* d = readdir(dir)) {
    const std::string_view name = d->d_name;
    if (name == "." || name == "..") continue;
    unsigned char type = d->d_type;
    if (type == DT_LNK || type == DT_UNKNOWN) {
      struct stat info{};
      if (fstatat(fd, d->d_name, &info, 0) != 0) continue;  // broken links and loops
      type = S_ISDIR(info.st_mode) ? DT_DIR : S_ISREG(info.st_mode) ? DT_REG : DT_UNKNOWN;
    }
    if (type == DT_DIR || type == DT_REG) visit(name, type == DT_DIR);
  }
  closedir(dir);
  return true;
}

// The entries of one read, packed: the names one after another, each ended by a NUL (a few
// bytes an entry, not a string object each), and which of them are directories.
struct HostEntries {
  std::string names;
  std::vector<uint32_t> starts;
  std::vector<bool> directories;
  size_t size() const { return starts.size(); }
  const char* cName(size_t i) const { return names.data() + starts[i]; }
  std::string_view name(size_t i) const {
    const size_t end = i + 1 < starts.size() ? starts[i + 1] - 1 : names.size() - 1;
    return std::string_view(names).substr(starts[i], end - starts[i]);
  }
};

bool readHostEntries(const std::string& hostDirectory, HostEntries& out) {
  out = HostEntries{};
  return visitHostEntries(hostDirectory, [&](std::string_view name, bool directory) {
    out.starts.push_back(static_cast<uint32_t>(out.names.size()));
    out.names.append(name);
    out.names.push_back('\0');
    out.directories.push_back(directory);
  });
}

// Sorts hashes a byte at a time, the lowest first: linear in their number, where a comparison
// sort of a million hashes costs a good part of reading their directory.
void sortHashes(std::vector<uint64_t>& hashes) {
  if (hashes.size() < 1024) return std::sort(hashes.begin(), hashes.end());
  std::vector<uint64_t> sorted(hashes.size());
  for (unsigned shift = 0; shift < 64; shift += 8) {
    std::array<size_t, 257> next{};
    for (const uint64_t hash : hashes) ++next[((hash >> shift) & 0xFF) + 1];
    for (size_t i = 1; i < next.size(); ++i) next[i] += next[i - 1];
    for (const uint64_t hash : hashes) sorted[next[(hash >> shift) & 0xFF]++] = hash;
    hashes.swap(sorted);
  }
}

// What naming one entry needs to know of its whole directory, from hashes alone: which upper-
// case names occur more than once (case twins get aliases), and whether any alias may tie with
// another or with a name shown as itself (then every name comes from the full assignment).
struct NamingFacts {
  std::vector<uint64_t> twins;  // the upper-case hashes of case twins, sorted: nearly always none
  bool ties = false;
};

bool showsAsItself(const NamingFacts& facts, std::string_view name) {
  return upperIsValid83(name) && !holds(facts.twins, upperHash(name));
}

// Gathers the facts a name at a time while the directory is read: a hash of every name in upper
// case, and one of the alias of every name that is no 8.3 name. No name is kept, and the work
// for a name does not depend on how many there are.
struct FactsGatherer {
  std::vector<uint64_t> uppers, aliases;

  void add(std::string_view name) {
    uppers.push_back(upperHash(name));
    if (!upperIsValid83(name)) aliases.push_back(upperHash(hostAlias(name)));
  }

  // Sorting and one walk: twins are equal neighbours; an alias ties when it equals another or
  // the upper case of any name (a name that cannot show as itself never equals an alias, so
  // that is only ever a name shown as itself, or a twin: then the full assignment decides).
  NamingFacts finish() {
    NamingFacts facts;
    sortHashes(uppers);
    for (size_t i = 1; i < uppers.size(); ++i) {
      if (uppers[i] == uppers[i - 1] && (facts.twins.empty() || facts.twins.back() != uppers[i])) facts.twins.push_back(uppers[i]);
    }
    sortHashes(aliases);
    facts.ties = !facts.twins.empty() || std::adjacent_find(aliases.begin(), aliases.end()) != aliases.end();
    for (size_t a = 0, u = 0; !facts.ties && a < aliases.size(); ++a) {
      while (u < uppers.size() && uppers[u] < aliases[a]) ++u;
      facts.ties = u < uppers.size() && uppers[u] == aliases[a];
    }
    return facts;
  }
};

NamingFacts namingFacts(const HostEntries& entries) {
  FactsGatherer gatherer;
  for (size_t i = 0; i < entries.size(); ++i) gatherer.add(entries.name(i));
  return gatherer.finish();
}

// The DOS name of an entry: itself in upper case where it can, else its alias.
std::string plainDosName(const NamingFacts& facts, std::string_view name) {
  return showsAsItself(facts, name) ? asciiUpperCase(name) : hostAlias(name);
}

// Gives every entry its DOS name: itself in upper case where it can, else its alias. Two names
// whose aliases tie (or an alias that is a real 8.3 name there) are settled in byte order: the
// later one takes the alias with the next wider hash (a few tries at most, however many names
// share a stem).
void assignDosNames(std::vector<DosEntry>& entries, const NamingFacts& facts) {
  std::unordered_set<std::string> taken;
  std::vector<size_t> needAlias;
  for (size_t i = 0; i < entries.size(); ++i) {
    DosEntry& e = entries[i];
    const std::string upper = asciiUpperCase(e.hostName);
    if (e.hostName == "." || e.hostName == ".." || !facts.ties) {
      e.dosName = e.hostName == "." || e.hostName == ".." ? upper : plainDosName(facts, e.hostName);
    } else if (showsAsItself(facts, e.hostName)) {
      e.dosName = upper;
      taken.insert(upper);
    } else {
      needAlias.push_back(i);
    }
  }
  std::sort(needAlias.begin(), needAlias.end(), [&](size_t a, size_t b) { return entries[a].hostName < entries[b].hostName; });
  for (size_t i : needAlias) {
    std::string alias = hostAlias(entries[i].hostName);
    for (unsigned width = shortestHash + 1; taken.count(alias) != 0 && width <= widestHash; ++width) {
      alias = hostAlias(entries[i].hostName, width);
    }
    // Seven digits tie only past billions of names; then the next free value, as before.
    for (unsigned long long bump = 1; taken.count(alias) != 0; ++bump) alias = hostAlias(entries[i].hostName, widestHash, bump);
    taken.insert(alias);
    entries[i].dosName = alias;
  }
}

unsigned char attributesOfEntry(const std::string& hostDirectory, std::string_view name) {
  struct stat info{};
  if (stat((hostDirectory + "/" + std::string(name)).c_str(), &info) != 0) return 0;
  return attributesOf(name, info);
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
  if (!driveRoot) {
    entries.push_back({".", ".", attrDirectory});
    entries.push_back({"..", "..", attrDirectory});
  }
  HostEntries found;
  if (!readHostEntries(hostDirectory, found)) return false;
  for (size_t i = 0; i < found.size(); ++i) {
    entries.push_back({std::string(), std::string(found.name(i)), attributesOfEntry(hostDirectory, found.name(i))});
  }
  assignDosNames(entries, namingFacts(found));
  return true;
}

bool searchHostDirectory(const std::string& hostDirectory, bool driveRoot, size_t limit,
                         const std::function<int(const DosEntry&)>& take, const std::function<void()>& startOver,
                         std::vector<DosEntry>& kept) {
  kept.clear();
  bool taking = limit > 0;
  const auto offer = [&](DosEntry entry, bool withStat) {
    const int verdict = take(entry);
    taking = verdict >= 0;
    if (verdict <= 0) return;
    if (withStat) entry.attributes = attributesOfEntry(hostDirectory, entry.hostName);
    kept.push_back(std::move(entry));
    taking = kept.size() < limit;
  };
  if (!driveRoot) {
    for (const char* name : {".", ".."}) {
      if (taking) offer({name, name, attrDirectory}, false);
    }
  }
  // One pass: each name is offered under the DOS name it has unless it has a case twin or its
  // alias ties, while the facts that tell are gathered; the rest of the directory is only hashed.
  FactsGatherer gatherer;
  const NamingFacts untied;  // no twin and no tie, as the names are offered
  const bool read = visitHostEntries(hostDirectory, [&](std::string_view name, bool directory) {
    gatherer.add(name);
    if (!taking) return;
    // The attributes that a take can judge without a stat; the rest only for what is kept.
    const unsigned char quick = (directory ? attrDirectory : attrArchive) | (name[0] == '.' ? attrHidden : 0);
    offer({plainDosName(untied, name), std::string(name), quick}, true);
  });
  if (!read || gatherer.finish().ties) {  // rare: offered again, the names from the full assignment
    kept.clear();
    startOver();
    std::vector<DosEntry> all;
    if (!listHostDirectory(hostDirectory, driveRoot, all)) {
      if (!driveRoot) kept = {{".", ".", attrDirectory}, {"..", "..", attrDirectory}};
      return false;
    }
    taking = limit > 0;
    for (DosEntry& e : all) {
      if (!taking) break;
      offer(std::move(e), false);
    }
  }
  return true;
}

std::string findHostEntry(const std::string& hostDirectory, std::string_view dosName) {
  if (dosName.empty()) return {};
  const std::string name(dosName);
  struct stat info{};
  if (lstat((hostDirectory + "/" + name).c_str(), &info) == 0) return name;
  if (name.find('~') == std::string::npos) {
    // No alias: the entry whose name is this one without regard to case (the first in byte
    // order when case twins share it), found in one pass of the directory.
    std::string caseMatch;
    const bool read = visitHostEntries(hostDirectory, [&](std::string_view entry, bool) {
      if (strcasecmp(entry.data(), name.c_str()) == 0 && (caseMatch.empty() || entry < caseMatch)) caseMatch = entry;
    });
    return read ? caseMatch : std::string();
  }
  std::vector<DosEntry> entries;
  if (!listHostDirectory(hostDirectory, true, entries)) return {};
  std::string caseMatch;
  for (const DosEntry& e : entries) {
    if (strcasecmp(e.dosName.c_str(), name.c_str()) == 0) return e.hostName;
    if (strcasecmp(e.hostName.c_str(), name.c_str()) == 0 && (caseMatch.empty() || e.hostName < caseMatch)) caseMatch = e.hostName;
  }
  if (!caseMatch.empty()) return caseMatch;
  // An alias the entry was shown under before (while a case twin was there) still names it.
  for (const DosEntry& e : entries) {
    if (strcasecmp(hostAlias(e.hostName).c_str(), name.c_str()) == 0) return e.hostName;
  }
  return {};
}

std::string dosNameOf(const std::string& hostDirectory, std::string_view hostName) {
  HostEntries found;
  if (!readHostEntries(hostDirectory, found)) return {};
  size_t at = 0;
  while (at < found.size() && found.name(at) != hostName) ++at;
  if (at == found.size()) return {};
  const NamingFacts facts = namingFacts(found);
  if (!facts.ties) return plainDosName(facts, hostName);
  std::vector<DosEntry> entries;
  listHostDirectory(hostDirectory, true, entries);
  for (const DosEntry& e : entries) {
    if (e.hostName == hostName) return e.dosName;
  }
  return {};
}
