#include "zmodem_offers.h"

#include <cstdio>
#include <cstring>

namespace {
constexpr char ZPAD = '*', ZDLE = 0x18;
constexpr char ZBIN = 'A', ZHEX = 'B', ZBIN32 = 'C';
constexpr unsigned char ZFILE = 4, ZSKIP = 5;
// An offer's subpacket holds the name, the size, the date and the mode: a few hundred bytes.
constexpr size_t offerMost = 2048;

enum class Parse { needMore, notAnOffer, offer };

// Reads ZDLE-escaped bytes of a header or subpacket from text[at]; XON and XOFF are line
// noise that ZMODEM ignores. `end` gets the frame-end character (ZCRCE to ZCRCW) when one
// comes instead of a byte.
struct EscapedReader {
  std::string_view text;
  size_t at;
  Parse next(unsigned char& byte, char* end) {
    for (;;) {
      if (at >= text.size()) return Parse::needMore;
      const auto c = static_cast<unsigned char>(text[at]);
      if ((c & 0x7F) == 0x11 || (c & 0x7F) == 0x13) {
        ++at;
        continue;
      }
      if (c != static_cast<unsigned char>(ZDLE)) {
        byte = c;
        ++at;
        return Parse::offer;
      }
      if (at + 1 >= text.size()) return Parse::needMore;
      const auto e = static_cast<unsigned char>(text[at + 1]);
      at += 2;
      if (e >= 'h' && e <= 'k' && end != nullptr) {
        *end = static_cast<char>(e);
        return Parse::offer;
      }
      if (e == 'l') byte = 0x7F;
      else if (e == 'm') byte = 0xFF;
      else if ((e & 0x60) == 0x40) byte = e ^ 0x40;
      else return Parse::notAnOffer;
      return Parse::offer;
    }
  }
};

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The header at text[0]: its type and, for a ZFILE, how it checks its subpacket.
Parse parseHeader(std::string_view text, size_t& at, bool& crc32) {
  at = text.size() > 1 && text[1] == ZPAD ? 2 : 1;
  if (at + 2 > text.size()) return Parse::needMore;
  if (text[at] != ZDLE) return Parse::notAnOffer;
  const char format = text[at + 1];
  at += 2;
  std::string bytes;
  if (format == ZHEX) {
    for (; bytes.size() < 7; at += 2) {
      if (at + 2 > text.size()) return Parse::needMore;
      const int high = hexDigit(text[at]), low = hexDigit(text[at + 1]);
      if (high < 0 || low < 0) return Parse::notAnOffer;
      bytes += static_cast<char>(high << 4 | low);
      if (static_cast<unsigned char>(bytes[0]) != ZFILE) return Parse::notAnOffer;
    }
    for (int ends = 0; ends < 3 && at < text.size() && std::strchr("\r\n\x8a\x11", text[at]) != nullptr; ++ends) ++at;
    crc32 = false;
    const unsigned sent = static_cast<unsigned char>(bytes[5]) << 8 | static_cast<unsigned char>(bytes[6]);
    return zmodemCrc16(bytes.substr(0, 5)) == sent ? Parse::offer : Parse::notAnOffer;
  }
  if (format != ZBIN && format != ZBIN32) return Parse::notAnOffer;
  crc32 = format == ZBIN32;
  EscapedReader reader{text, at};
  const size_t length = crc32 ? 9 : 7;
  while (bytes.size() < length) {
    unsigned char byte = 0;
    const Parse read = reader.next(byte, nullptr);
    if (read != Parse::offer) return read;
    bytes += static_cast<char>(byte);
    if (static_cast<unsigned char>(bytes[0]) != ZFILE) return Parse::notAnOffer;
  }
  at = reader.at;
  if (crc32) {
    unsigned sent = 0;
    for (int i = 3; i >= 0; --i) sent = sent << 8 | static_cast<unsigned char>(bytes[5 + i]);
    return ~zmodemCrc32(bytes.substr(0, 5)) == sent ? Parse::offer : Parse::notAnOffer;
  }
  const unsigned sent = static_cast<unsigned char>(bytes[5]) << 8 | static_cast<unsigned char>(bytes[6]);
  return zmodemCrc16(bytes.substr(0, 5)) == sent ? Parse::offer : Parse::notAnOffer;
}

// A whole offer at text[0]: its length and the file's name.
Parse parseOffer(std::string_view text, size_t& length, std::string& name) {
  size_t at = 0;
  bool crc32 = false;
  const Parse header = parseHeader(text, at, crc32);
  if (header != Parse::offer) return header;
  EscapedReader reader{text, at};
  std::string data;
  char end = 0;
  while (end == 0) {
    unsigned char byte = 0;
    const Parse read = reader.next(byte, &end);
    if (read != Parse::offer) return read;
    if (end == 0) data += static_cast<char>(byte);
    if (data.size() > offerMost) return Parse::notAnOffer;
  }
  std::string check;
  for (size_t i = 0; i < (crc32 ? 4u : 2u); ++i) {
    unsigned char byte = 0;
    const Parse read = reader.next(byte, nullptr);
    if (read != Parse::offer) return read;
    check += static_cast<char>(byte);
  }
  const std::string covered = data + end;
  unsigned sent = 0;
  if (crc32) {
    for (int i = 3; i >= 0; --i) sent = sent << 8 | static_cast<unsigned char>(check[i]);
    if (~zmodemCrc32(covered) != sent) return Parse::notAnOffer;
  } else {
    sent = static_cast<unsigned char>(check[0]) << 8 | static_cast<unsigned char>(check[1]);
    if (zmodemCrc16(covered) != sent) return Parse::notAnOffer;
  }
  length = reader.at;
  name = data.substr(0, data.find('\0'));
  return Parse::offer;
}
}  // namespace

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
  std::snprintf(text, sizeof text, "**\x18" "B%02x00000000%04x\r\x8a\x11", type, crc);
  return text;
}

void filterOffers(OfferFilter& filter, std::string_view received, std::string& out, std::string& answers) {
  // An offer longer than this is none: its bytes pass on to rz, which judges them itself.
  constexpr size_t window = offerMost * 2 + 32;
  std::string work = std::move(filter.held);
  work.append(received);
  filter.held.clear();
  size_t at = 0;
  while (at < work.size()) {
    const size_t pad = work.find(ZPAD, at);
    if (pad == std::string::npos) break;
    out.append(work, at, pad - at);
    at = pad;
    const std::string_view candidate = std::string_view(work).substr(at, window);
    size_t length = 0;
    std::string name;
    const Parse parse = parseOffer(candidate, length, name);
    if (parse == Parse::needMore && candidate.size() < window) {
      filter.held = work.substr(at);  // held until it is known for an offer or not
      return;
    }
    if (parse != Parse::offer) {
      out += work[at++];
      continue;
    }
    const std::string reason = filter.refusal(name);
    if (reason.empty()) {
      out.append(work, at, length);
    } else {
      answers += zmodemHexHeader(ZSKIP);
      filter.skipped(name, reason);
    }
    at += length;
  }
  if (at < work.size()) out.append(work, at);
}

void releaseOffers(OfferFilter& filter, std::string& out) {
  out += filter.held;
  filter.held.clear();
}
