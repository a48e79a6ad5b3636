// The 8 + 3 template comparison of DOS file searches.
#include "platform/dos/dos_wildcards.h"

#include <array>

#include "platform/dos/ascii.h"

namespace {
// One part of a name or pattern, blank-padded to its width; "*" fills the rest with "?".
template <size_t N>
std::array<char, N> templateOf(std::string_view part) {
  std::array<char, N> out;
  out.fill(' ');
  for (size_t i = 0; i < N && i < part.size(); ++i) {
    if (part[i] == '*') {
      for (size_t j = i; j < N; ++j) out[j] = '?';
      break;
    }
    out[i] = asciiUpper(part[i]);
  }
  return out;
}

void splitName(std::string_view name, std::string_view& base, std::string_view& extension) {
  const size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || name == "." || name == "..") {
    base = name;
    extension = {};
  } else {
    base = name.substr(0, dot);
    extension = name.substr(dot + 1);
  }
}

template <size_t N>
bool partMatches(std::string_view name, std::string_view pattern) {
  if (name.size() > N) return false;
  const std::array<char, N> p = templateOf<N>(pattern);
  const std::array<char, N> n = templateOf<N>(name);
  for (size_t i = 0; i < N; ++i) {
    if (p[i] != '?' && p[i] != n[i]) return false;
  }
  return true;
}
}  // namespace

bool matchesDosPattern(std::string_view name, std::string_view pattern) {
  std::string_view nameBase, nameExtension, patternBase, patternExtension;
  splitName(name, nameBase, nameExtension);
  splitName(pattern, patternBase, patternExtension);
  return partMatches<8>(nameBase, patternBase) && partMatches<3>(nameExtension, patternExtension);
}
