#include "zmodem_offers.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {
constexpr char ZPAD = '*', ZDLE = 0x18;
constexpr char ZBIN = 'A', ZHEX = 'B', ZBIN32 = 'C';
constexpr unsigned char ZSINIT = 2, ZACK = 3, ZFILE = 4, ZSKIP = 5;
// An offer's subpacket holds the name, the size, the date and the mode: a few hundred bytes.
constexpr size_t offerMost = 2048;

// An offer is judged; a header that is none of an offer passes; what could be an offer but
// cannot be read as one is dropped, so that rz never acts on a name Pelko has not judged.
enum class Parse { needMore, notAnOffer, offer, unreadable };

bool lineNoise(unsigned char c) { return (c & 0x7F) == 0x11 || (c & 0x7F) == 0x13; }

// Reads the bytes of a binary header or a subpacket from text[at] as rz does: XON and XOFF are
// ignored, and ZDLE escapes a byte. `end` gets the frame-end character (ZCRCE to ZCRCW) when
// one comes instead of a byte. An escape that rz would read in a way of its own (CAN after
// ZDLE among them) makes the frame unreadable.
struct EscapedReader {
  std::string_view text;
  size_t at;
  Parse next(unsigned char& byte, char* end) {
    bool escaped = false;
    for (;; ++at) {
      if (at >= text.size()) return Parse::needMore;
      const auto c = static_cast<unsigned char>(text[at]);
      if (lineNoise(c)) continue;
      if (!escaped && c == static_cast<unsigned char>(ZDLE)) {
        escaped = true;
        continue;
      }
      ++at;
      if (!escaped) {
        byte = c;
      } else if (c >= 'h' && c <= 'k' && end != nullptr) {
        *end = static_cast<char>(c);
      } else if (c == 'l' || c == 'm') {
        byte = c == 'l' ? 0x7F : 0xFF;
      } else if ((c & 0x60) == 0x40) {
        byte = c ^ 0x40;
      } else {
        return Parse::unreadable;
      }
      return Parse::offer;
    }
  }
};

int hexDigit(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The start of a header at text[0]: pads, ZDLE and the format, with XON and XOFF ignored. Its
// format, with `at` just past it, or 0 when this is no header. The bytes are taken exactly:
// in a file's data a bare ZDLE never stands, so nothing there is taken for a header. (rz also
// takes pads and ZDLE with the high bit set between frames; what it takes so is still judged
// once it is received, and rz itself refuses paths.)
char headerStart(std::string_view text, size_t& at, bool& more) {
  more = false;
  for (at = 0; at < text.size() && (text[at] == ZPAD || lineNoise(static_cast<unsigned char>(text[at]))); ++at) {
  }
  if (at >= text.size()) return more = true, 0;
  if (text[at] != ZDLE) return 0;
  for (++at; at < text.size() && lineNoise(static_cast<unsigned char>(text[at])); ++at) {
  }
  if (at >= text.size()) return more = true, 0;
  const char format = text[at++];
  return format == ZBIN || format == ZHEX || format == ZBIN32 || format == 'D' ? format : 0;
}

// The header's five bytes and its check, after its start.
Parse headerBytes(std::string_view text, size_t& at, char format, std::string& bytes) {
  const size_t length = format == ZBIN32 ? 9 : 7;
  bytes.clear();
  if (format == ZHEX) {
    for (int high = -1; bytes.size() < length; ++at) {
      if (at >= text.size()) return Parse::needMore;
      const auto c = static_cast<unsigned char>(text[at]);
      if (lineNoise(c)) continue;
      const int digit = hexDigit(c);
      if (digit < 0) return Parse::unreadable;
      if (high < 0) high = digit;
      else bytes += static_cast<char>(high << 4 | digit), high = -1;
    }
    for (int ends = 0; ends < 3 && at < text.size() && text[at] != '\0' && std::strchr("\r\n\x8a\x11", text[at]) != nullptr; ++ends) {
      ++at;
    }
    return Parse::offer;
  }
  EscapedReader reader{text, at};
  while (bytes.size() < length) {
    unsigned char byte = 0;
    const Parse read = reader.next(byte, nullptr);
    if (read != Parse::offer) return read;
    bytes += static_cast<char>(byte);
  }
  at = reader.at;
  return Parse::offer;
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

// A frame with a subpacket at text[0] that rz must not see unjudged: a file offer (ZFILE), or
// a ZSINIT, which could make rz read what follows in a way of its own (control escaping). Its
// type, its length and (for an offer) the file's name.
Parse parseOffer(std::string_view text, unsigned char& type, size_t& length, std::string& name, long long& size) {
  size_t at = 0;
  bool more = false;
  const char format = headerStart(text, at, more);
  if (format == 0) return more ? Parse::needMore : Parse::notAnOffer;
  if (format == 'D') return Parse::unreadable;  // packed headers: no sender needs them with rz
  std::string header;
  const Parse read = headerBytes(text, at, format, header);
  if (read != Parse::offer) return read;
  type = static_cast<unsigned char>(header[0]);
  if (type != ZFILE && type != ZSINIT) return Parse::notAnOffer;
  const bool crc32 = format == ZBIN32;
  if (!checked(std::string_view(header).substr(0, 5), std::string_view(header).substr(5), crc32)) return Parse::unreadable;
  EscapedReader reader{text, at};
  std::string data;
  char end = 0;
  while (end == 0) {
    unsigned char byte = 0;
    const Parse next = reader.next(byte, &end);
    if (next != Parse::offer) return next;
    if (end == 0) data += static_cast<char>(byte);
    if (data.size() > offerMost) return Parse::unreadable;
  }
  std::string check;
  while (check.size() < (crc32 ? 4u : 2u)) {
    unsigned char byte = 0;
    const Parse next = reader.next(byte, nullptr);
    if (next != Parse::offer) return next;
    check += static_cast<char>(byte);
  }
  if (!checked(data + end, check, crc32)) return Parse::unreadable;
  length = reader.at;
  const size_t nul = data.find('\0');
  name = data.substr(0, nul);
  const std::string digits = nul == std::string::npos ? "" : data.substr(nul + 1, 18);
  const size_t count = std::min(digits.find_first_not_of("0123456789"), digits.size());
  size = count == 0 ? -1 : std::stoll(digits.substr(0, count));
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
  std::snprintf(text, sizeof text, "**\x18" "B%02x00000000%04x\r\x8a", type, crc);
  return std::string(text) + (type == ZACK ? "" : "\x11");  // XON follows all but ZACK and ZFIN
}

void filterOffers(OfferFilter& filter, std::string_view received, std::string& out, std::string& answers) {
  // What could be an offer but is longer than this is unreadable.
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
    unsigned char type = 0;
    std::string name;
    long long size = -1;
    Parse parse = parseOffer(candidate, type, length, name, size);
    if (parse == Parse::needMore && candidate.size() < window) {
      filter.held = work.substr(at);  // held until it is known for an offer or not
      return;
    }
    if (parse == Parse::needMore) parse = Parse::unreadable;  // longer than any offer
    if (parse == Parse::notAnOffer) {
      out += work[at++];
      continue;
    }
    if (parse == Parse::unreadable) {
      // Its pad goes, so rz cannot take what follows for a header; the next pad is looked at
      // in turn.
      if (at == 0 || work[at - 1] != ZPAD) filter.skipped("", "a file offer that Pelko cannot read");
      ++at;
      continue;
    }
    at += length;
    if (type == ZSINIT) {
      answers += zmodemHexHeader(ZACK);  // taken, and kept from rz
      continue;
    }
    if (const std::string reason = filter.refusal(name); !reason.empty()) {
      answers += zmodemHexHeader(ZSKIP);
      filter.skipped(name, reason);
    } else {
      out.append(work, at - length, length);
      if (filter.taken) filter.taken(name, size);
    }
  }
  if (at < work.size()) out.append(work, at);
}

void releaseOffers(OfferFilter& filter, std::string& out) {
  out += filter.held;
  filter.held.clear();
}
