// Decoding one UTF-8 character, for the key reader (bytes as they arrive from the terminal)
// and for texts written in UTF-8 in the source (the credits image, at compile time).
#pragma once
#include <cstddef>

struct Utf8Char {
  enum Kind { Whole, Short, Broken };
  Kind kind = Broken;
  char32_t codePoint = 0;
  size_t length = 1;  // bytes used (Whole), or to drop (Broken); Short: more bytes are needed
};

// The character that starts at bytes[0]: Whole; Short when the bytes end inside it; Broken
// for a byte that starts no character (length 1) or a character broken off by another byte
// (length: the bytes that came of it).
template <typename Byte>
constexpr Utf8Char decodeUtf8Char(const Byte* bytes, size_t n) {
  const unsigned char lead = static_cast<unsigned char>(bytes[0]);
  if (lead < 0x80) return {Utf8Char::Whole, lead, 1};
  size_t length = 0;
  char32_t codePoint = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    codePoint = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    codePoint = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    codePoint = lead & 0x07;
  } else {
    return {Utf8Char::Broken, 0, 1};
  }
  for (size_t i = 1; i < length; ++i) {
    if (i >= n) return {Utf8Char::Short, 0, 0};
    const unsigned char next = static_cast<unsigned char>(bytes[i]);
    if ((next & 0xC0) != 0x80) return {Utf8Char::Broken, 0, i};
    codePoint = (codePoint << 6) | (next & 0x3F);
  }
  return {Utf8Char::Whole, codePoint, length};
}
