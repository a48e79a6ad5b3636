// 8.3 names and the short aliases of host names that are none: STEM~HHH.EXT, made from a hash
// of the host name alone. A DOS name also packs exactly into 64 bits (a key), so that a whole
// directory's names can be told apart by numbers, with no string kept for each.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

bool isValid83(std::string_view name);
// True when the name in upper case is a valid 8.3 name.
bool upperIsValid83(std::string_view name);

// The widths of an alias's hash: three base-36 digits first, as every alias had them; where
// that one is taken in the directory, four, five, six, then seven, each with one stem character
// fewer, so that the alias stays eight characters. Aliases of two widths never equal: the tilde
// stands at another place from the end.
constexpr unsigned shortestHash = 3, widestHash = 7;

// What the aliases of one host name are made of, worked out once: its stem and extension made
// valid, and the two hashes of the whole name.
struct AliasSeed {
  char stem[8];
  char extension[3];
  unsigned char stemLength = 0, extensionLength = 0;
  uint32_t narrowHash = 0;  // FNV-1a of 32 bits, for three digits, as it always was
  uint64_t wideHash = 0;    // FNV-1a of 64 bits, for the wider ones
  uint64_t extensionKey = 0;  // what the extension adds to an alias's key
};
AliasSeed aliasSeed(std::string_view hostName);
// The same, with the two hashes of the name already worked out (hashStep over its bytes from
// the starting values): names that share their beginning share the hashes of it.
AliasSeed aliasSeed(std::string_view hostName, uint32_t narrowHash, uint64_t wideHash);
constexpr uint32_t narrowHashStart = 2166136261u;
constexpr uint64_t wideHashStart = 14695981039346656037ull;
inline void hashStep(uint32_t& narrowHash, uint64_t& wideHash, unsigned char c) {
  narrowHash = (narrowHash ^ c) * 16777619u;
  wideHash = (wideHash ^ c) * 1099511628211ull;
}

// The alias of a host name: up to 7 - width characters of its stem, a tilde and `width` base-36
// digits of a hash of the whole name (moved on by bump), and up to three of its extension.
std::string hostAlias(std::string_view hostName, unsigned width = shortestHash, unsigned long long bump = 0);
std::string aliasText(const AliasSeed& seed, unsigned width, unsigned long long bump = 0);
uint64_t aliasKey(const AliasSeed& seed, unsigned width, unsigned long long bump = 0);
// The key of a valid 8.3 name as it shows (in upper case); equal keys are equal names.
uint64_t dosNameKey(std::string_view dosName);
// The key of a host name that is a valid 8.3 name when upper-cased, as it would show.
uint64_t upperNameKey(std::string_view hostName);
