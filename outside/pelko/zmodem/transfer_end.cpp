// Where a board's side of a transfer ends: after its ZFIN, and the "OO" of a sending board.
#include "zmodem/transfer_end.h"

#include "zmodem/zmodem_frames.h"

namespace {
// A hex header starts ZPAD ZPAD ZDLE 'B', and a ZFIN's type is "08"; rz reads each of them
// without its high bit, and so does this. ZDLE never stands bare inside data subpackets, and
// with the high bit (which lrzsz's sz leaves unescaped) it needs four more bytes of a header
// around it, so this text does not come from a file's bytes but by a board's own design.
constexpr char finHeader[] = "**\x18" "B08";
constexpr int finHeaderLength = 6;
// "08", 8 hex digits of flags and 4 of CRC follow "**\x18B", then CR and LF (or LF | 0x80).
constexpr int finLineLength = 4 + 2 + 8 + 4 + 2;
}  // namespace

size_t TransferEnd::scan(const std::string& chunk) {
  for (size_t i = 0; i < chunk.size(); ++i) {
    if (!finSeen && matched == 0) {  // nothing begun: on to the next pad, which every header starts with
      i = zmodem::findPad(chunk, i);
      if (i == std::string::npos) return std::string::npos;
    }
    const char c = chunk[i], seven = static_cast<char>(c & 0x7F);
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
    if (seven == finHeader[matched]) {
      if (++matched == finHeaderLength) {
        finSeen = true;
        afterFin = finHeaderLength;
      }
    } else {
      matched = seven == '*' ? (matched >= 2 ? 2 : 1) : 0;
    }
  }
  return std::string::npos;
}
