// Where a board's side of a transfer ends: after its ZFIN, and the "OO" of a sending board.
#include "transfer_end.h"

namespace {
// A hex header starts ZPAD ZPAD ZDLE 'B', and a ZFIN's type is "08". ZDLE never stands bare
// inside data subpackets, so this text cannot come from a file's bytes.
constexpr char finHeader[] = "**\x18" "B08";
constexpr int finHeaderLength = 6;
// "08", 8 hex digits of flags and 4 of CRC follow "**\x18B", then CR and LF (or LF | 0x80).
constexpr int finLineLength = 4 + 2 + 8 + 4 + 2;
}  // namespace

size_t TransferEnd::scan(const std::string& chunk) {
  for (size_t i = 0; i < chunk.size(); ++i) {
    if (!finSeen && matched == 0) {  // nothing begun: on to the next pad, which every header starts with
      i = chunk.find(finHeader[0], i);
      if (i == std::string::npos) return std::string::npos;
    }
    const char c = chunk[i];
    if (finSeen) {
      ++afterFin;
      if (receiving) {
        if (afterFin <= finLineLength || (c == '\x11' && os == 0)) continue;  // the ZFIN line, an XON
        if (c == 'O' && ++os == 2) return i + 1;
        if (c == 'O') continue;
        owedOs = 2 - os;
        return i;
      } else if (afterFin == finLineLength) {
        return i + 1 < chunk.size() && chunk[i + 1] == '\x11' ? i + 2 : i + 1;  // and its XON
      }
      continue;
    }
    if (c == finHeader[matched]) {
      if (++matched == finHeaderLength) {
        finSeen = true;
        afterFin = finHeaderLength;
      }
    } else {
      matched = c == '*' ? (matched >= 2 ? 2 : 1) : 0;
    }
  }
  return std::string::npos;
}
