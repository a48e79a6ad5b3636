#include "zmodem/zmodem_frames.h"

#include <cstdio>
#include <cstring>

namespace zmodem {
namespace {
int hexDigit(unsigned char c) {
  c &= 0x7F;  // rz reads a hex header's digits without their high bit
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

unsigned char seven(char c) { return static_cast<unsigned char>(c) & 0x7F; }
}  // namespace

size_t findPad(std::string_view text, size_t from) {
  if (from >= text.size()) return std::string_view::npos;
  const char* start = text.data() + from;
  const auto* plain = static_cast<const char*>(std::memchr(start, ZPAD, text.size() - from));
  const size_t before = plain == nullptr ? text.size() - from : static_cast<size_t>(plain - start);
  const auto* high = static_cast<const char*>(std::memchr(start, ZPAD | 0x80, before));
  const char* found = high != nullptr ? high : plain;
  return found == nullptr ? std::string_view::npos : static_cast<size_t>(found - text.data());
}

size_t countLineNoise(std::string_view text) {
  // XON and XOFF with or without the high bit are the bytes that are 0x11 once 0x82 is masked
  // off: one test a byte, which the compiler does many bytes at a time.
  size_t count = 0;
  for (const char c : text) count += (static_cast<unsigned char>(c) & 0x7D) == 0x11;
  return count;
}

Read EscapedReader::next(unsigned char& byte, char* end) {
  bool escaped = false;
  for (;; ++at) {
    if (at >= text.size()) return Read::needMore;
    const auto c = static_cast<unsigned char>(text[at]);
    if (lineNoise(c)) continue;
    if (!escaped && c == static_cast<unsigned char>(ZDLE)) {
      escaped = true;
      continue;
    }
    ++at;
    if (!escaped) {
      byte = c;
    } else if (c >= ZCRCE && c <= ZCRCW && end != nullptr) {
      *end = static_cast<char>(c);
    } else if (c == 'l' || c == 'm') {
      byte = c == 'l' ? 0x7F : 0xFF;
    } else if ((c & 0x60) == 0x40) {
      byte = c ^ 0x40;
    } else {
      return Read::unreadable;
    }
    return Read::yes;
  }
}

char headerStart(std::string_view text, size_t& at, bool& more) {
  more = false;
  if (text.empty()) return more = true, 0;
  if (seven(text[0]) != ZPAD) return 0;
  for (at = 1; at < text.size() && (seven(text[at]) == ZPAD || lineNoise(static_cast<unsigned char>(text[at]))); ++at) {
  }
  if (at >= text.size()) return more = true, 0;
  if (seven(text[at]) != ZDLE) return 0;
  for (++at; at < text.size() && lineNoise(static_cast<unsigned char>(text[at])); ++at) {
  }
  if (at >= text.size()) return more = true, 0;
  const char format = static_cast<char>(seven(text[at++]));
  return format == ZBIN || format == ZHEX || format == ZBIN32 || format == 'D' ? format : 0;
}

Read headerBytes(std::string_view text, size_t& at, char format, std::string& bytes, size_t* trailer) {
  const size_t length = format == ZBIN32 ? 9 : 7;
  bytes.clear();
  if (format == ZHEX) {
    for (int high = -1; bytes.size() < length; ++at) {
      if (at >= text.size()) return Read::needMore;
      const auto c = static_cast<unsigned char>(text[at]);
      if (lineNoise(c)) continue;
      const int digit = hexDigit(c);
      if (digit < 0) return Read::unreadable;
      if (high < 0) high = digit;
      else bytes += static_cast<char>(high << 4 | digit), high = -1;
    }
    // rz takes one byte after a hex header, and one more when the first is a CR.
    if (trailer != nullptr) *trailer = at;
    if (at >= text.size()) return Read::needMore;
    if (seven(text[at++]) == '\r') {
      if (at >= text.size()) return Read::needMore;
      ++at;
    }
    return Read::yes;
  }
  EscapedReader reader{text, at};
  while (bytes.size() < length) {
    unsigned char byte = 0;
    const Read read = reader.next(byte, nullptr);
    if (read != Read::yes) return read;
    bytes += static_cast<char>(byte);
  }
  at = reader.at;
  return Read::yes;
}

bool checked(std::string_view covered, std::string_view check, bool crc32) {
  unsigned sent = 0;
  if (crc32) {
    for (int i = 3; i >= 0; --i) sent = sent << 8 | static_cast<unsigned char>(check[static_cast<size_t>(i)]);
    return ~zmodemCrc32(covered) == sent;
  }
  sent = static_cast<unsigned char>(check[0]) << 8 | static_cast<unsigned char>(check[1]);
  return zmodemCrc16(covered) == sent;
}
}  // namespace zmodem

unsigned zmodemCrc16(std::string_view bytes, unsigned crc) {
  for (const char byte : bytes) {
    crc ^= static_cast<unsigned>(static_cast<unsigned char>(byte)) << 8;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x8000 ? crc << 1 ^ 0x1021 : crc << 1) & 0xFFFF;
  }
  return crc;
}

unsigned zmodemCrc32(std::string_view bytes, unsigned crc) {
  for (const char byte : bytes) {
    crc ^= static_cast<unsigned char>(byte);
    for (int bit = 0; bit < 8; ++bit) crc = crc & 1 ? crc >> 1 ^ 0xEDB88320u : crc >> 1;
  }
  return crc;
}

std::string zmodemHexHeader(unsigned char type) {
  const std::string bytes{static_cast<char>(type), 0, 0, 0, 0};
  const unsigned crc = zmodemCrc16(bytes);
  char text[32];
  std::snprintf(text, sizeof text, "**\x18" "B%02x00000000%04x\r\x8a", type, crc);
  return std::string(text) + (type == zmodem::ZACK ? "" : "\x11");  // XON follows all but ZACK and ZFIN
}
