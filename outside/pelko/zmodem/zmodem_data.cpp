#include "zmodem/zmodem_data.h"

#include <algorithm>
#include <cstring>

#include "zmodem/zmodem_frames.h"

namespace {
using namespace zmodem;
// A header is some 30 bytes at most, its pads and line noise aside.
constexpr size_t headerMost = 64;

void advance(FileDataTracker& tracker, long long bytes) {
  const long long end = tracker.offset + bytes;
  if (end > tracker.highest) {
    tracker.forward += end - std::max(tracker.offset, tracker.highest);
    tracker.highest = end;
  }
  tracker.offset = end;
}

// Data bytes of a subpacket up to the next ZDLE: all but XON and XOFF, which rz passes over.
size_t dataRun(FileDataTracker& tracker, std::string_view text, size_t at) {
  const void* found = std::memchr(text.data() + at, ZDLE, text.size() - at);
  const size_t end = found == nullptr ? text.size() : static_cast<size_t>(static_cast<const char*>(found) - text.data());
  advance(tracker, static_cast<long long>(end - at - countLineNoise(text.substr(at, end - at))));
  return end;
}

// Inside a data frame: the bytes from `at`, up to the end of the frame; where it stopped.
size_t readData(FileDataTracker& tracker, std::string_view text, size_t at) {
  while (at < text.size() && tracker.offset >= 0) {
    const auto c = static_cast<unsigned char>(text[at]);
    if (!tracker.escaped) {
      if (c == static_cast<unsigned char>(ZDLE)) {
        tracker.escaped = true;
        ++at;
      } else if (tracker.checkLeft > 0) {
        if (!lineNoise(c)) --tracker.checkLeft;
        ++at;
      } else {
        at = dataRun(tracker, text, at);
        continue;
      }
    } else {
      ++at;
      if (lineNoise(c)) continue;  // rz passes over it after a ZDLE too
      tracker.escaped = false;
      if (tracker.checkLeft > 0) {
        --tracker.checkLeft;
      } else if (c >= ZCRCE && c <= ZCRCW) {
        tracker.checkLeft = tracker.crc32 ? 4 : 2;
        tracker.frameEnds = c == ZCRCE || c == ZCRCW;
        continue;
      } else {
        advance(tracker, 1);
      }
    }
    if (tracker.checkLeft == 0 && tracker.frameEnds) tracker.offset = -1, tracker.frameEnds = false;
  }
  return at;
}

// Outside a data frame: the headers from `at`; where it stopped (at a data frame, or at the
// end, with the start of a header cut off held).
size_t readHeaders(FileDataTracker& tracker, std::string_view text, size_t at) {
  while (at < text.size() && tracker.offset < 0) {
    at = findPad(text, at);
    if (at == std::string_view::npos) return text.size();
    const std::string_view candidate = text.substr(at);
    size_t length = 0;
    bool more = false;
    const char format = headerStart(candidate, length, more);
    std::string header;
    const Read read = format == 0 ? (more ? Read::needMore : Read::no) : headerBytes(candidate, length, format, header);
    if (read == Read::needMore && candidate.size() < headerMost) {
      tracker.held = candidate;
      return text.size();
    }
    if (read != Read::yes || format == 'D' ||
        !checked(std::string_view(header).substr(0, 5), std::string_view(header).substr(5), format == ZBIN32)) {
      ++at;
      continue;
    }
    at += length;
    const auto type = static_cast<unsigned char>(header[0]);
    if (type == ZFILE) {  // the next file, which counts as moving on: its offsets start again
      tracker.highest = 0;
      ++tracker.forward;
    }
    if (type == ZDATA) {
      tracker.offset = 0;
      for (int i = 4; i >= 1; --i) tracker.offset = tracker.offset << 8 | static_cast<unsigned char>(header[static_cast<size_t>(i)]);
      tracker.crc32 = format == ZBIN32;
      tracker.escaped = false;
      tracker.checkLeft = 0;
    }
  }
  return at;
}
}  // namespace

void trackFileData(FileDataTracker& tracker, std::string_view bytes) {
  std::string joined;
  if (!tracker.held.empty()) {
    joined = std::move(tracker.held) + std::string(bytes);
    tracker.held.clear();
    bytes = joined;
  }
  for (size_t at = 0; at < bytes.size();) {
    at = tracker.offset >= 0 ? readData(tracker, bytes, at) : readHeaders(tracker, bytes, at);
  }
}
