// Code page 437 text as UTF-8, a piece at a time: line ends become line feeds (a CR LF split
// between two pieces too), Ctrl-Z ends the text, control characters other than tab show as
// their CP437 glyphs. And whether a text needs it: less shows printable ASCII, tabs and line
// ends as the conversion would (it drops the CR of a CR LF itself).
#pragma once
#include <array>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/dos/cp437.h"

struct Cp437Converter {
  bool afterCarriageReturn = false;
  bool ended = false;

  // The bytes that stay as they are: printable ASCII, tab and line feed. Runs of them are
  // copied whole, as most of a list is.
  static constexpr std::array<bool, 256> unchanged = [] {
    std::array<bool, 256> table{};
    for (int c = 0x20; c < 0x7F; ++c) table[static_cast<size_t>(c)] = true;
    table['\t'] = table['\n'] = true;
    return table;
  }();

  // How many bytes from the start stay as they are: eight at a time while none is below 0x20
  // or above 0x7E (a list is mostly such runs), then one at a time.
  static size_t unchangedRun(const unsigned char* bytes, size_t n) {
    constexpr uint64_t ones = 0x0101010101010101ull, highBits = 0x8080808080808080ull;
    size_t i = 0;
    for (uint64_t word; i + 8 <= n; i += 8) {
      std::memcpy(&word, bytes + i, 8);
      const bool control = ((word - 0x20 * ones) & ~word & highBits) != 0;
      const bool deleteOrHigh = ((word | (word + ones)) & highBits) != 0;
      if (control || deleteOrHigh) break;
    }
    while (i < n && unchanged[bytes[i]]) ++i;
    return i;
  }

  // out(text, length) for each part of the converted text, in order.
  template <typename Out>
  void run(const unsigned char* bytes, size_t n, Out out) {
    size_t i = 0;
    while (i < n && !ended) {
      if (afterCarriageReturn && bytes[i] == '\n') ++i;  // the line feed of a CR LF
      afterCarriageReturn = false;
      const size_t run = i + unchangedRun(bytes + i, n - i);
      out(reinterpret_cast<const char*>(bytes + i), run - i);
      if (run == n) return;
      const unsigned char c = bytes[run];
      if (c == 0x1A) {
        ended = true;
      } else if (c == '\r') {
        out("\n", 1);
        afterCarriageReturn = true;
      } else {
        const std::string_view glyph = cp437ToUtf8(c);
        out(glyph.data(), glyph.size());
      }
      i = run + 1;
    }
  }
  void convert(const unsigned char* bytes, size_t n, std::string& out) {
    run(bytes, n, [&](const char* text, size_t length) { out.append(text, length); });
  }
  // The length of the converted text.
  uint64_t measure(const unsigned char* bytes, size_t n) {
    uint64_t length = 0;
    run(bytes, n, [&](const char*, size_t part) { length += part; });
    return length;
  }
};

// Whether less shows a text as the conversion would, a piece at a time: a CR is fine only
// before a line feed.
struct PlainCheck {
  bool afterCarriageReturn = false, plain = true;

  void feed(const unsigned char* bytes, size_t size) {
    for (size_t i = 0; plain && i < size; ++i) {
      if (!afterCarriageReturn) i += Cp437Converter::unchangedRun(bytes + i, size - i);
      if (i == size) break;
      plain = afterCarriageReturn ? bytes[i] == '\n' : bytes[i] == '\r';
      afterCarriageReturn = !afterCarriageReturn;
    }
  }
  bool finished() const { return plain && !afterCarriageReturn; }
};
