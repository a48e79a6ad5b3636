// Code page 437: each byte's glyph as a Unicode code point and as UTF-8, and the way back.
#include "platform/dos/cp437.h"

#include <array>

namespace {

struct Utf8Table {
  std::array<std::array<char, 4>, 256> bytes{};
  std::array<unsigned char, 256> lengths{};
};

constexpr Utf8Table buildUtf8Table() {
  Utf8Table table{};
  for (int i = 0; i < 256; ++i) {
    const char32_t c = cp437Glyphs[i];
    auto& out = table.bytes[i];
    if (c < 0x80) {
      out[0] = static_cast<char>(c);
      table.lengths[i] = 1;
    } else if (c < 0x800) {
      out[0] = static_cast<char>(0xC0 | (c >> 6));
      out[1] = static_cast<char>(0x80 | (c & 0x3F));
      table.lengths[i] = 2;
    } else {
      out[0] = static_cast<char>(0xE0 | (c >> 12));
      out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out[2] = static_cast<char>(0x80 | (c & 0x3F));
      table.lengths[i] = 3;
    }
  }
  return table;
}
constexpr Utf8Table utf8Table = buildUtf8Table();
}  // namespace

std::string_view cp437ToUtf8(unsigned char byte) {
  return std::string_view(utf8Table.bytes[byte].data(), utf8Table.lengths[byte]);
}

int unicodeToCp437(char32_t codePoint) {
  if (codePoint >= 0x20 && codePoint < 0x7F) return static_cast<int>(codePoint);
  for (int i = 0x80; i < 256; ++i) {
    if (cp437Glyphs[i] == codePoint) return i;
  }
  for (int i = 1; i < 0x20; ++i) {
    if (cp437Glyphs[i] == codePoint) return i;
  }
  return codePoint == 0x2302 ? 0x7F : -1;
}
