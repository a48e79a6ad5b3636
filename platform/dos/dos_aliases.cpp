// 8.3 names, aliases and their keys.
#include "platform/dos/dos_aliases.h"

#include <algorithm>
#include <array>

#include "platform/dos/ascii.h"

namespace {
constexpr std::string_view allowedPunctuation = "!#$%&'()-@^_`{}~";

// Each character an 8.3 name may hold, numbered from 1 (0 where it may not): every name of a
// directory is checked, and a key is these numbers in base 53.
constexpr std::array<unsigned char, 256> symbolTable = [] {
  std::array<unsigned char, 256> table{};
  unsigned char next = 1;
  for (int c = 'A'; c <= 'Z'; ++c) table[static_cast<size_t>(c)] = next++;
  for (int c = '0'; c <= '9'; ++c) table[static_cast<size_t>(c)] = next++;
  for (char c : allowedPunctuation) table[static_cast<unsigned char>(c)] = next++;
  return table;
}();
constexpr uint64_t symbols = 53;

bool allowed(char c) { return symbolTable[static_cast<unsigned char>(c)] != 0; }

// Up to `length` characters of a part of a host name in upper case, each one an 8.3 name may
// not hold made '_'.
unsigned char sanitized(std::string_view part, size_t length, char* out) {
  unsigned char n = 0;
  for (char c : part) {
    if (n == length) break;
    const char u = asciiUpper(c);
    out[n++] = allowed(u) ? u : '_';
  }
  return n;
}

// A key is a name's eleven places (eight of the base, three of the extension) in base 53, each
// its symbol or 0: what each place is worth.
constexpr std::array<uint64_t, 11> placeValues = [] {
  std::array<uint64_t, 11> values{};
  uint64_t value = 1;
  for (size_t i = values.size(); i > 0; --i, value *= symbols) values[i - 1] = value;
  return values;
}();

uint64_t symbolAt(std::string_view part, size_t i, size_t place) {
  return i < part.size() ? symbolTable[static_cast<unsigned char>(part[i])] * placeValues[place] : 0;
}

// The key of a name given as its base and extension.
uint64_t keyOf(std::string_view base, std::string_view extension) {
  uint64_t key = 0;
  for (size_t i = 0; i < 8; ++i) key += symbolAt(base, i, i);
  for (size_t i = 0; i < 3; ++i) key += symbolAt(extension, i, 8 + i);
  return key;
}

constexpr std::string_view base36 = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// An alias's stem part, its tilde and its digits, put(place, character) for each: made for each
// width apart, so that the divisions are by numbers known here (a directory's names may all
// need aliases, some of them several times). The number of places.
template <unsigned width, typename Put>
size_t aliasBaseOf(const AliasSeed& seed, unsigned long long bump, Put put) {
  constexpr unsigned long long spread = [] {
    unsigned long long product = 1;
    for (unsigned i = 0; i < width; ++i) product *= base36.size();
    return product;
  }();
  unsigned long long digits = ((width == shortestHash ? seed.narrowHash : seed.wideHash) % spread + bump) % spread;
  const size_t stem = std::min<size_t>(seed.stemLength, 7 - width);
  for (size_t i = 0; i < stem; ++i) put(i, seed.stem[i]);
  put(stem, '~');
  for (size_t i = stem + width; i > stem; --i, digits /= base36.size()) put(i, base36[digits % base36.size()]);
  return stem + width + 1;
}

template <typename Put>
size_t aliasBase(const AliasSeed& seed, unsigned width, unsigned long long bump, Put put) {
  switch (width) {
    case 3: return aliasBaseOf<3>(seed, bump, put);
    case 4: return aliasBaseOf<4>(seed, bump, put);
    case 5: return aliasBaseOf<5>(seed, bump, put);
    case 6: return aliasBaseOf<6>(seed, bump, put);
    default: return aliasBaseOf<7>(seed, bump, put);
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

bool upperIsValid83(std::string_view name) {
  if (name.size() > 12) return false;
  char upper[12];
  for (size_t i = 0; i < name.size(); ++i) upper[i] = asciiUpper(name[i]);
  return isValid83(std::string_view(upper, name.size()));
}

AliasSeed aliasSeed(std::string_view hostName) {
  uint32_t narrow = narrowHashStart;
  uint64_t wide = wideHashStart;
  for (unsigned char c : hostName) hashStep(narrow, wide, c);
  return aliasSeed(hostName, narrow, wide);
}

AliasSeed aliasSeed(std::string_view hostName, uint32_t narrowHash, uint64_t wideHash) {
  AliasSeed seed;
  seed.narrowHash = narrowHash;
  seed.wideHash = wideHash;
  while (!hostName.empty() && hostName.front() == '.') hostName.remove_prefix(1);
  const size_t dot = hostName.rfind('.');
  seed.stemLength = sanitized(hostName.substr(0, dot), 8, seed.stem);
  if (seed.stemLength == 0) seed.stem[seed.stemLength++] = '_';
  if (dot != std::string_view::npos) seed.extensionLength = sanitized(hostName.substr(dot + 1), 3, seed.extension);
  seed.extensionKey = keyOf({}, std::string_view(seed.extension, seed.extensionLength));
  return seed;
}

std::string aliasText(const AliasSeed& seed, unsigned width, unsigned long long bump) {
  char base[8];
  std::string alias(base, aliasBase(seed, width, bump, [&](size_t place, char c) { base[place] = c; }));
  if (seed.extensionLength > 0) alias.append(".").append(seed.extension, seed.extensionLength);
  return alias;
}

std::string hostAlias(std::string_view hostName, unsigned width, unsigned long long bump) {
  return aliasText(aliasSeed(hostName), width, bump);
}

uint64_t aliasKey(const AliasSeed& seed, unsigned width, unsigned long long bump) {
  uint64_t key = seed.extensionKey;
  aliasBase(seed, width, bump, [&](size_t place, char c) { key += symbolTable[static_cast<unsigned char>(c)] * placeValues[place]; });
  return key;
}

uint64_t dosNameKey(std::string_view dosName) {
  const size_t dot = dosName.find('.');
  return keyOf(dosName.substr(0, dot), dot == std::string_view::npos ? std::string_view() : dosName.substr(dot + 1));
}

uint64_t upperNameKey(std::string_view hostName) {
  char upper[12];
  const size_t length = std::min<size_t>(hostName.size(), sizeof upper);
  for (size_t i = 0; i < length; ++i) upper[i] = asciiUpper(hostName[i]);
  return dosNameKey(std::string_view(upper, length));
}
