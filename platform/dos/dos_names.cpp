// Attributes, directory listings, and the DOS names of a whole directory settled at once.
#include "platform/dos/dos_names.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <strings.h>
#include <unordered_set>

#include "platform/dos/ascii.h"
#include "platform/dos/directory_reader.h"
#include "platform/dos/mapped_memory.h"

namespace {
using Keys = MappedVector<uint64_t>;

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

// One pass over a host directory: visit(name, isDirectory) for every regular file and
// directory, in a thread of its own where the directory is big. The name is valid during the
// call, and ended by a NUL.
template <typename Visit>
bool visitHostEntries(const std::string& hostDirectory, size_t expectedEntries, Visit visit) {
  return readEntries(hostDirectory, expectedEntries > 4096, [&](const EntryBatch& batch) {
    size_t at = 0;
    for (size_t i = 0; i < batch.directories.size(); ++i) {
      const size_t end = batch.names.find('\0', at);
      visit(std::string_view(batch.names).substr(at, end - at), static_cast<bool>(batch.directories[i]));
      at = end + 1;
    }
  });
}

// The hashes an alias is made from, of a name and of each of its beginnings: a name that shares
// its beginning with the one before it is hashed only from where they part.
struct NameHashes {
  std::array<uint32_t, 256> narrow{narrowHashStart};
  std::array<uint64_t, 256> wide{wideHashStart};
  size_t length = 0;

  void follow(std::string_view name, size_t shared) {
    for (size_t k = shared; k < name.size(); ++k) {
      narrow[k + 1] = narrow[k];
      wide[k + 1] = wide[k];
      hashStep(narrow[k + 1], wide[k + 1], static_cast<unsigned char>(name[k]));
    }
    length = name.size();
  }
  AliasSeed seed(std::string_view name) const { return aliasSeed(name, narrow[length], wide[length]); }
};

// The entries of one read in the order the host lists them, each name kept as what it does not
// share with the name before it: the lengths of the beginning and of the end it shares, the
// length of the middle, a byte each (a host name is at most 255 bytes), then the middle. Names
// of one directory share much (a camera's share all but a few digits), so this takes a third of
// their bytes or less. Read back in order only.
struct HostEntries {
  MappedString packed;
  std::vector<bool> directories;
  std::string last;
  NameHashes lastHashes;
  size_t common = 0;  // how many bytes every name begins with (those of the first and the rest)

  explicit HostEntries(size_t expectedEntries) {
    packed.reserve(expectedEntries * 12);
    directories.reserve(expectedEntries);
  }

  size_t size() const { return directories.size(); }
  // Keeps the entry; the hashes of its name.
  const NameHashes& add(std::string_view name, bool directory) {
    const size_t most = std::min({name.size(), last.size(), size_t{254}});
    size_t front = 0, back = 0;
    while (front < most && name[front] == last[front]) ++front;
    while (back < most - front && name[name.size() - 1 - back] == last[last.size() - 1 - back]) ++back;
    const size_t middle = std::min(name.size() - front - back, size_t{255});
    packed.push_back(static_cast<char>(front));
    packed.push_back(static_cast<char>(back));
    packed.push_back(static_cast<char>(middle));
    packed.append(name.substr(front, middle));
    last.assign(name.substr(0, front + middle + back));
    directories.push_back(directory);
    lastHashes.follow(last, front);
    common = directories.size() == 1 ? name.size() : std::min(common, front);
    return lastHashes;
  }
  // visit(index, name, isDirectory, hashes) for each entry in order.
  template <typename Visit>
  void forEach(Visit visit) const {
    char buffers[2][256];
    char *name = buffers[0], *next = buffers[1];
    size_t length = 0, at = 0;
    NameHashes hashes;
    for (size_t i = 0; i < size(); ++i) {
      const auto front = static_cast<unsigned char>(packed[at]), back = static_cast<unsigned char>(packed[at + 1]),
                 middle = static_cast<unsigned char>(packed[at + 2]);
      std::copy(name, name + front, next);
      packed.copy(next + front, middle, at + 3);
      std::copy(name + length - back, name + length, next + front + middle);
      length = front + middle + back;
      std::swap(name, next);
      at += 3 + middle;
      hashes.follow(std::string_view(name, length), front);
      visit(i, std::string_view(name, length), directories[i], hashes);
    }
  }
};

// Keys are sorted only to find equal ones, so they are sorted mixed (a one-to-one mix spreads
// keys that share their first characters): most significant byte first, in place, so that a
// directory's keys take no second buffer and the work is linear in their number.
uint64_t mixed(uint64_t key) {
  key = (key ^ (key >> 30)) * 0xBF58476D1CE4E5B9ull;
  key = (key ^ (key >> 27)) * 0x94D049BB133111EBull;
  return key ^ (key >> 31);
}

void sortKeys(uint64_t* first, uint64_t* last, int shift = 56) {
  if (last - first < 64 || shift < 0) return std::sort(first, last);
  std::array<size_t, 256> count{};
  for (const uint64_t* p = first; p < last; ++p) ++count[(*p >> shift) & 0xFF];
  std::array<uint64_t*, 256> head{}, end{};
  uint64_t* at = first;
  for (size_t b = 0; b < 256; ++b) head[b] = at, at += count[b], end[b] = at;
  for (size_t b = 0; b < 256; ++b) {
    while (head[b] < end[b]) {  // each key is swapped to its bucket's next free place
      uint64_t key = *head[b];
      for (size_t to = (key >> shift) & 0xFF; to != b; to = (key >> shift) & 0xFF) std::swap(key, *head[to]++);
      *head[b]++ = key;
    }
  }
  for (size_t b = 0; b < 256; ++b) sortKeys(end[b] - count[b], end[b], shift - 8);
}

bool holds(const Keys& sorted, uint64_t key) { return std::binary_search(sorted.begin(), sorted.end(), key); }

// Which sorted keys occur more than once, each once.
Keys repeated(const Keys& sorted) {
  Keys out;
  for (size_t i = 1; i < sorted.size(); ++i) {
    if (sorted[i] == sorted[i - 1] && (out.empty() || out.back() != sorted[i])) out.push_back(sorted[i]);
  }
  return out;
}

// What one read of a directory found out while it was read: the mixed keys of the names that
// are 8.3 names when upper-cased, and of the three-digit aliases of the rest. Room for them is
// kept from what the directory's size says of its entries: only what is written takes memory,
// and the keys are not copied as they grow.
struct FirstLook {
  Keys uppers, aliases;
  explicit FirstLook(size_t expectedEntries) { aliases.reserve(expectedEntries); }
  // The DOS name the entry has unless a twin or a tie shows up.
  std::string add(std::string_view name, const NameHashes& hashes) {
    if (upperIsValid83(name)) {
      uppers.push_back(mixed(upperNameKey(name)));
      return asciiUpperCase(name);
    }
    const AliasSeed seed = hashes.seed(name);
    aliases.push_back(mixed(aliasKey(seed, shortestHash)));
    return aliasText(seed, shortestHash);
  }
};

// The DOS names of a whole directory. A name shows as itself where it is an 8.3 name with no
// case twin; every other takes the first alias, from three digits up, that no name shown as
// itself and no alias of a name before it in byte order has taken. Aliases of two widths never
// equal, so that comes to this, a width at a time: of the names that take an alias of that width
// and share one, the first in byte order has it unless a name shown as itself does, and the rest
// go on to the next width. Seven digits tie only past billions of names; those are settled
// one by one, in byte order, with the next free value.
struct Settled {
  MappedVector<unsigned char> width;  // 0 where the name shows as itself; none kept without a tie
  std::vector<std::pair<uint32_t, unsigned long long>> bumps;

  std::string dosName(size_t index, std::string_view name, const NameHashes& hashes) const {
    const unsigned w = !width.empty() ? width[index] : upperIsValid83(name) ? 0 : shortestHash;
    if (w == 0) return asciiUpperCase(name);
    unsigned long long bump = 0;
    for (const auto& [at, value] : bumps) bump = at == index ? value : bump;
    return aliasText(hashes.seed(name), w, bump);
  }
};

// The keys that tie at one width, each at a place of its own in a table three quarters full or
// less, found by its low bits (mixed keys are spread evenly); a key of 0 marks a free place (no
// name's key mixes to 0). Each place holds the first of its names in byte order so far.
struct TiedKeys {
  static constexpr uint32_t none = UINT32_MAX, shownAsItself = UINT32_MAX - 1;
  struct Place {
    uint64_t key = 0;
    uint32_t first = none;  // the entry, or shownAsItself where such a name has the key
    uint32_t name = 0;      // where its name is in names (its length, then its bytes, less the
                            // beginning every name of the directory shares)
  };
  MappedVector<Place> places;
  MappedString names;
  // Thirty-two bits for each place, a key marking the one its high bits choose: most keys that
  // tie with none are told by their bit alone, without a look at the table (bigger than the
  // caches).
  MappedVector<uint64_t> marks;
  unsigned markShift = 64;

  // Three quarters full at most; room for a name of each key.
  explicit TiedKeys(size_t count) : places(std::bit_ceil(count + count / 3 + 1)), marks(std::max<size_t>(1, places.size() / 2)) {
    names.reserve(count * 32);
    markShift = static_cast<unsigned>(64 - std::countr_zero(marks.size() * 64));
  }
  Place& at(uint64_t key) {
    size_t i = key & (places.size() - 1);
    while (places[i].key != 0 && places[i].key != key) i = (i + 1) & (places.size() - 1);
    return places[i];
  }
  void mark(uint64_t key) {
    const uint64_t bit = markShift < 64 ? key >> markShift : 0;
    marks[bit / 64] |= uint64_t{1} << (bit % 64);
  }
  bool mayHold(uint64_t key) const {
    const uint64_t bit = markShift < 64 ? key >> markShift : 0;
    return (marks[bit / 64] >> (bit % 64)) & 1;
  }
  std::string_view nameOf(const Place& place) const {
    return std::string_view(names).substr(place.name + 1, static_cast<unsigned char>(names[place.name]));
  }
  // The entry is the first of its key's names so far; its name takes the place of the one it
  // follows where it fits (the names of one key are mostly of one length).
  void takeFirst(Place& place, uint32_t entry, std::string_view name) {
    const bool fits = place.first != none && static_cast<unsigned char>(names[place.name]) >= name.size();
    if (!fits) {
      place.name = static_cast<uint32_t>(names.size());
      names.append(name.size() + 1, '\0');
    }
    names[place.name] = static_cast<char>(name.size());
    names.replace(place.name + 1, name.size(), name);
    place.first = entry;
  }
};

// Of the names that take an alias of this width (keys: their keys, sorted): which share a key
// with one another or with a name shown as itself, and, where no name shown as itself has it,
// the first of each in byte order. The rest of them take the next width; their keys of that
// width, sorted, are left in keys. False when none ties.
bool settleWidth(const HostEntries& entries, const Keys& shown, unsigned width, Keys& keys,
                 Settled& settled) {
  Keys tied = repeated(keys);
  const size_t repeats = tied.size();
  for (size_t k = 0, u = 0; k < keys.size(); ++k) {  // both sorted: one walk
    while (u < shown.size() && shown[u] < keys[k]) ++u;
    if (u < shown.size() && shown[u] == keys[k] && (k == 0 || keys[k - 1] != keys[k])) tied.push_back(keys[k]);
  }
  const size_t count = keys.size();
  keys = Keys();  // given back (assigning {} would keep its room)
  if (tied.empty()) return false;
  TiedKeys table(tied.size());
  for (size_t k = 0; k < tied.size(); ++k) {
    TiedKeys::Place& place = table.at(tied[k]);
    place.key = tied[k];
    table.mark(tied[k]);
    if (k >= repeats) place.first = TiedKeys::shownAsItself;
  }
  tied = Keys();
  const bool further = width + 1 < widestHash;  // the widest are settled one by one, not by key
  if (further) keys.reserve(count);
  // The table is larger than the caches: each name's place is asked for some names ahead of
  // its turn, so that the waits for memory overlap. The first of a key is the same in any order.
  // Names are kept and compared without the beginning that every name of the directory shares.
  struct Pending {
    uint64_t key, next;
    uint32_t entry;
    unsigned char length;
    char name[255];
  };
  constexpr size_t ahead = 16;
  std::array<Pending, ahead> pending;
  size_t seen = 0, judged = 0;
  const auto judge = [&](const Pending& p) {
    if (!table.mayHold(p.key)) return;
    TiedKeys::Place& place = table.at(p.key);
    if (place.key == 0) return;
    const std::string_view name(p.name, p.length);
    settled.width[p.entry] = static_cast<unsigned char>(width + 1);
    if (further) keys.push_back(p.next);
    if (place.first == TiedKeys::shownAsItself || (place.first != TiedKeys::none && name >= table.nameOf(place))) return;
    table.takeFirst(place, p.entry, name);
  };
  entries.forEach([&](size_t i, std::string_view name, bool, const NameHashes& hashes) {
    if (settled.width[i] != width) return;
    if (seen - judged == pending.size()) judge(pending[judged++ % pending.size()]);
    Pending& p = pending[seen++ % pending.size()];
    const AliasSeed seed = hashes.seed(name);
    p.key = mixed(aliasKey(seed, width));
    p.next = further ? mixed(aliasKey(seed, width + 1)) : 0;
    p.entry = static_cast<uint32_t>(i);
    p.length = static_cast<unsigned char>(name.copy(p.name, sizeof p.name, entries.common));
    if (table.mayHold(p.key)) __builtin_prefetch(&table.places[p.key & (table.places.size() - 1)]);
  });
  while (judged < seen) judge(pending[judged++ % pending.size()]);
  // The first of each key keeps it: its key of the next width is not among the rest's.
  Keys kept;
  for (const TiedKeys::Place& place : table.places) {
    if (place.key == 0 || place.first >= TiedKeys::shownAsItself) continue;
    settled.width[place.first] = static_cast<unsigned char>(width);
    if (further) kept.push_back(mixed(aliasKey(aliasSeed(entries.last.substr(0, entries.common) + std::string(table.nameOf(place))), width + 1)));
  }
  sortKeys(keys.data(), keys.data() + keys.size());
  sortKeys(kept.data(), kept.data() + kept.size());
  size_t out = 0;
  for (size_t k = 0, w = 0; k < keys.size(); ++k) {
    while (w < kept.size() && kept[w] < keys[k]) ++w;
    if (w < kept.size() && kept[w] == keys[k]) ++w;
    else keys[out++] = keys[k];
  }
  keys.resize(out);
  return true;
}

// The names that still tie at seven digits, in byte order, each with the next free value.
void settleWidest(const HostEntries& entries, const Keys& shown, Settled& settled) {
  std::vector<std::pair<std::string, uint32_t>> widest;
  entries.forEach([&](size_t i, std::string_view name, bool, const NameHashes&) {
    if (settled.width[i] == widestHash) widest.emplace_back(name, static_cast<uint32_t>(i));
  });
  std::sort(widest.begin(), widest.end());
  std::unordered_set<uint64_t> taken;
  for (const auto& [name, i] : widest) {
    const AliasSeed seed = aliasSeed(name);
    unsigned long long bump = 0;
    while (holds(shown, mixed(aliasKey(seed, widestHash, bump))) || !taken.insert(mixed(aliasKey(seed, widestHash, bump))).second) ++bump;
    if (bump > 0) settled.bumps.emplace_back(i, bump);
  }
}

// Settles the names of a directory from what its read found: nothing to keep where no twin and
// no tie turned up (nearly always), else the width of every name's alias.
Settled settle(const HostEntries& entries, FirstLook& look) {
  Settled settled;
  sortKeys(look.uppers.data(), look.uppers.data() + look.uppers.size());
  sortKeys(look.aliases.data(), look.aliases.data() + look.aliases.size());
  const Keys twins = repeated(look.uppers);
  bool ties = !twins.empty() || std::adjacent_find(look.aliases.begin(), look.aliases.end()) != look.aliases.end();
  for (size_t a = 0, u = 0; !ties && a < look.aliases.size(); ++a) {
    while (u < look.uppers.size() && look.uppers[u] < look.aliases[a]) ++u;
    ties = u < look.uppers.size() && look.uppers[u] == look.aliases[a];
  }
  if (!ties) return settled;
  Keys& shown = look.uppers;  // the names shown as themselves
  shown.erase(std::remove_if(shown.begin(), shown.end(), [&](uint64_t key) { return holds(twins, key); }), shown.end());
  Keys& keys = look.aliases;  // of the names that take an alias, twins too
  settled.width.assign(entries.size(), 0);
  entries.forEach([&](size_t i, std::string_view name, bool, const NameHashes& hashes) {
    if (upperIsValid83(name) && !holds(twins, mixed(upperNameKey(name)))) return;
    settled.width[i] = shortestHash;
    if (upperIsValid83(name)) keys.push_back(mixed(aliasKey(hashes.seed(name), shortestHash)));
  });
  if (!twins.empty()) sortKeys(keys.data(), keys.data() + keys.size());
  unsigned width = shortestHash;
  while (width < widestHash && settleWidth(entries, shown, width, keys, settled)) ++width;
  if (width == widestHash) settleWidest(entries, shown, settled);
  return settled;
}

// What a directory's size says of how many entries it has, at most: each takes 20 bytes or more
// on the common file systems. 0 where it says nothing.
size_t expectedEntries(const std::string& hostDirectory) {
  struct stat info{};
  if (stat(hostDirectory.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return 0;
  return std::min<size_t>(static_cast<size_t>(info.st_size) / 20, size_t{1} << 26);
}

// One read of a directory, its names settled; false when it cannot be read.
bool readSettled(const std::string& hostDirectory, HostEntries& entries, Settled& settled) {
  FirstLook look(entries.directories.capacity());
  const bool read = visitHostEntries(hostDirectory, entries.directories.capacity(), [&](std::string_view name, bool directory) {
    (void)look.add(name, entries.add(name, directory));
  });
  if (read) settled = settle(entries, look);
  return read;
}

unsigned char attributesOfEntry(const std::string& hostDirectory, std::string_view name) {
  struct stat info{};
  if (stat((hostDirectory + "/" + std::string(name)).c_str(), &info) != 0) return 0;
  return attributesOf(name, info);
}
}  // namespace

bool listHostDirectory(const std::string& hostDirectory, bool driveRoot, std::vector<DosEntry>& entries) {
  entries.clear();
  if (!driveRoot) {
    entries.push_back({".", ".", attrDirectory});
    entries.push_back({"..", "..", attrDirectory});
  }
  HostEntries found(expectedEntries(hostDirectory));
  Settled settled;
  if (!readSettled(hostDirectory, found, settled)) return false;
  found.forEach([&](size_t i, std::string_view name, bool, const NameHashes& hashes) {
    entries.push_back({settled.dosName(i, name, hashes), std::string(name), attributesOfEntry(hostDirectory, name)});
  });
  return true;
}

bool searchHostDirectory(const std::string& hostDirectory, bool driveRoot, size_t limit,
                         const std::function<int(const DosEntry&)>& take, const std::function<void()>& startOver,
                         std::vector<DosEntry>& kept) {
  kept.clear();
  bool taking = limit > 0;
  DosEntry entry;  // each name offered in turn, its strings' room kept from one to the next
  const auto offer = [&](std::string_view dosName, std::string_view hostName, unsigned char attributes) {
    entry.dosName.assign(dosName);
    entry.hostName.assign(hostName);
    entry.attributes = attributes;
    const int verdict = take(entry);
    taking = verdict >= 0;
    if (verdict <= 0) return;
    kept.push_back(entry);
    if (hostName != "." && hostName != "..") kept.back().attributes = attributesOfEntry(hostDirectory, entry.hostName);
    taking = kept.size() < limit;
  };
  // The attributes that a take can judge without a stat; the rest only for what is kept.
  const auto quick = [](std::string_view name, bool directory) {
    return static_cast<unsigned char>((directory ? attrDirectory : attrArchive) | (name[0] == '.' ? attrHidden : 0));
  };
  const auto offerDots = [&] {
    for (const char* name : {".", ".."}) {
      if (!driveRoot && taking) offer(name, name, attrDirectory);
    }
  };
  offerDots();
  // One pass: each name is offered under the DOS name it has unless it has a case twin or its
  // alias ties, while what tells is gathered and the names are kept, packed.
  HostEntries found(expectedEntries(hostDirectory));
  FirstLook look(found.directories.capacity());
  const bool read = visitHostEntries(hostDirectory, found.directories.capacity(), [&](std::string_view name, bool directory) {
    const std::string dosName = look.add(name, found.add(name, directory));
    if (taking) offer(dosName, name, quick(name, directory));
  });
  if (!read) {
    kept.clear();
    startOver();
    if (!driveRoot) kept = {{".", ".", attrDirectory}, {"..", "..", attrDirectory}};
    return false;
  }
  const Settled settled = settle(found, look);
  if (settled.width.empty()) return true;
  // Rare: offered again from the first, under the names settled for the whole directory.
  kept.clear();
  startOver();
  taking = limit > 0;
  offerDots();
  found.forEach([&](size_t i, std::string_view name, bool directory, const NameHashes& hashes) {
    if (taking) offer(settled.dosName(i, name, hashes), name, quick(name, directory));
  });
  return true;
}

std::string findHostEntry(const std::string& hostDirectory, std::string_view dosName) {
  if (dosName.empty()) return {};
  const std::string name(dosName);
  struct stat info{};
  if (lstat((hostDirectory + "/" + name).c_str(), &info) == 0) return name;
  // The entry whose DOS name this is; else the one whose name is this one without regard to case
  // (the first in byte order when case twins share it); else an alias the entry was shown under
  // before (while a case twin was there).
  std::string caseMatch, shownBefore;
  if (name.find('~') == std::string::npos) {
    const bool read = visitHostEntries(hostDirectory, expectedEntries(hostDirectory), [&](std::string_view entry, bool) {
      if (strcasecmp(entry.data(), name.c_str()) == 0 && (caseMatch.empty() || entry < caseMatch)) caseMatch = entry;
    });
    return read ? caseMatch : std::string();
  }
  HostEntries found(expectedEntries(hostDirectory));
  Settled settled;
  if (!readSettled(hostDirectory, found, settled)) return {};
  std::string match;
  found.forEach([&](size_t i, std::string_view entry, bool, const NameHashes& hashes) {
    if (!match.empty()) return;
    const std::string host(entry);
    if (strcasecmp(settled.dosName(i, entry, hashes).c_str(), name.c_str()) == 0) match = host;
    if (strcasecmp(host.c_str(), name.c_str()) == 0 && (caseMatch.empty() || host < caseMatch)) caseMatch = host;
    if (shownBefore.empty() && strcasecmp(aliasText(hashes.seed(entry), shortestHash).c_str(), name.c_str()) == 0) shownBefore = host;
  });
  return !match.empty() ? match : !caseMatch.empty() ? caseMatch : shownBefore;
}

std::string dosNameOf(const std::string& hostDirectory, std::string_view hostName) {
  HostEntries found(expectedEntries(hostDirectory));
  Settled settled;
  if (!readSettled(hostDirectory, found, settled)) return {};
  std::string dosName;
  found.forEach([&](size_t i, std::string_view name, bool, const NameHashes& hashes) {
    if (dosName.empty() && name == hostName) dosName = settled.dosName(i, name, hashes);
  });
  return dosName;
}
