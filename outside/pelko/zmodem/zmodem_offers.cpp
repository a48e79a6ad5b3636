#include "zmodem/zmodem_offers.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {
using namespace zmodem;
// An offer's subpacket holds the name, the size, the date and the mode: a few hundred bytes.
constexpr size_t offerMost = 2048;
// ZMODEM's offsets are 32 bits: a file of this size or more cannot be carried whole.
constexpr long long zmodemSizeMost = 1LL << 32;

// A frame with a subpacket at text[0] that rz must not see unjudged: a file offer (ZFILE), or
// a ZSINIT, which could make rz read what follows in a way of its own (control escaping). Its
// type, its length and (for an offer) the file's name.
Read parseOffer(std::string_view text, unsigned char& type, size_t& length, std::string& name, long long& size,
                size_t& trailer, size_t& subpacket) {
  size_t at = 0;
  bool more = false;
  const char format = headerStart(text, at, more);
  if (format == 0) return more ? Read::needMore : Read::no;
  if (format == 'D') return Read::unreadable;  // packed headers: no sender needs them with rz
  std::string header;
  trailer = std::string_view::npos;
  const Read read = headerBytes(text, at, format, header, format == ZHEX ? &trailer : nullptr);
  if (read != Read::yes) return read;
  type = static_cast<unsigned char>(header[0]);
  if (type != ZFILE && type != ZSINIT) return Read::no;
  const bool crc32 = format == ZBIN32;
  if (!checked(std::string_view(header).substr(0, 5), std::string_view(header).substr(5), crc32)) return Read::unreadable;
  subpacket = at;
  EscapedReader reader{text, at};
  std::string data;
  char end = 0;
  while (end == 0) {
    unsigned char byte = 0;
    const Read next = reader.next(byte, &end);
    if (next != Read::yes) return next;
    if (end == 0) data += static_cast<char>(byte);
    if (data.size() > offerMost) return Read::unreadable;
  }
  std::string check;
  while (check.size() < (crc32 ? 4u : 2u)) {
    unsigned char byte = 0;
    const Read next = reader.next(byte, nullptr);
    if (next != Read::yes) return next;
    check += static_cast<char>(byte);
  }
  if (!checked(data + end, check, crc32)) return Read::unreadable;
  length = reader.at;
  const size_t nul = data.find('\0');
  name = data.substr(0, nul);
  const std::string digits = nul == std::string::npos ? "" : data.substr(nul + 1, 18);
  const size_t count = std::min(digits.find_first_not_of("0123456789"), digits.size());
  size = count == 0 ? -1 : std::stoll(digits.substr(0, count));
  return Read::yes;
}
}  // namespace

void filterOffers(OfferFilter& filter, std::string_view received, std::string& out, std::string& answers) {
  // What could be an offer but is longer than this is unreadable.
  constexpr size_t window = offerMost * 2 + 32;
  std::string work = std::move(filter.held);
  work.append(received);
  filter.held.clear();
  // What goes on to rz, which the file data follows as rz reads it.
  const auto passBytes = [&](std::string_view bytes) {
    out.append(bytes);
    trackFileData(filter.fileData, bytes);
  };
  const auto pass = [&](size_t from, size_t length) { passBytes(std::string_view(work).substr(from, length)); };
  size_t at = 0;
  while (at < work.size()) {
    const size_t pad = findPad(work, at);
    if (pad == std::string::npos) break;
    pass(at, pad - at);
    at = pad;
    const std::string_view candidate = std::string_view(work).substr(at, window);
    size_t length = 0;
    unsigned char type = 0;
    std::string name;
    long long size = -1;
    size_t trailer = 0, subpacket = 0;
    Read parse = parseOffer(candidate, type, length, name, size, trailer, subpacket);
    if (parse == Read::needMore && candidate.size() < window) {
      filter.held = work.substr(at);  // held until it is known for an offer or not
      return;
    }
    if (parse == Read::needMore) parse = Read::unreadable;  // longer than any offer
    // Inside a data subpacket rz reads bytes, not headers: only a whole offer is taken out
    // there (rz would read one once a broken subpacket sent it back to looking for headers).
    if (parse == Read::no || (parse == Read::unreadable && filter.fileData.offset >= 0)) {
      pass(at++, 1);
      continue;
    }
    if (parse == Read::unreadable) {
      // Its pad goes, so rz cannot take what follows for a header; the next pad is looked at
      // in turn.
      if (at == 0 || (work[at - 1] & 0x7F) != ZPAD) filter.skipped("", "a file offer that Pelko cannot read");
      ++at;
      continue;
    }
    at += length;
    if (type == ZSINIT) {
      answers += zmodemHexHeader(ZACK);  // taken, and kept from rz
      continue;
    }
    std::string reason = filter.refusal(name);
    if (reason.empty() && size >= zmodemSizeMost) {
      reason = "it is " + std::to_string(size) + " bytes, more than ZMODEM can carry (under 4 GiB)";
      filter.tooLarge.push_back(name);
    }
    if (!reason.empty()) {
      answers += zmodemHexHeader(ZSKIP);
      filter.skipped(name, reason);
      continue;
    }
    const size_t start = at - length;
    if (trailer == std::string_view::npos) {
      pass(start, length);
    } else {  // what rz takes after a hex header, as it takes it whatever the timing
      passBytes(work.substr(start, trailer) + "\r\x8a" + work.substr(start + subpacket, length - subpacket));
    }
    if (filter.taken) filter.taken(name, size);
  }
  if (at < work.size()) pass(at, work.size() - at);
}

void releaseOffers(OfferFilter& filter, std::string& out) {
  out += filter.held;
  filter.held.clear();
}
